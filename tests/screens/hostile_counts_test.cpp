// Files whose list counts claim as many elements as the bytes left could hold, with
// nothing behind them: reading such a file fails and takes about the memory of the
// file itself, whatever the count (measured in heap bytes, never in time).
#include <gtest/gtest.h>

#include <functional>

#include "alloc_meter.h"
#include "records/record_test_util.h"
#include "records/replay_ops.h"
#include "records/stage_data.h"
#include "screens/replay_data.h"
#include "screens/save_data.h"
#include "screens/system_data.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

constexpr size_t kPadding = 4u << 20;

Bytes ReplayBytes(cStageData& stage)
{
    cRecordWriter writer;
    stage.SaveToOpenFile(writer, stage);
    cReplayInput input;
    cSaveData snapshot;
    SaveReplayTail(writer, input, snapshot);
    return writer.Bytes();
}

// The file `plain` with the count that `withMore` (the same record with more elements
// in one list) shows at its first differing byte raised to what kPadding bytes
// of 0xFF hold at perElement bytes each; the padding follows the count.
Bytes CraftCount(const Bytes& plain, const Bytes& withMore, size_t perElement)
{
    size_t at = 0;
    while (at < plain.size() && at < withMore.size() && plain[at] == withMore[at]) ++at;
    if (at + 4 > plain.size()) {
        ADD_FAILURE() << "no count word differs";
        return plain;
    }
    Bytes file(plain.begin(), plain.begin() + static_cast<long>(at));
    const Bytes count = cByteBuilder().U32(static_cast<uint32_t>(kPadding / perElement)).Get();
    file.insert(file.end(), count.begin(), count.end());
    file.insert(file.end(), kPadding, 0xFF);
    file.insert(file.end(), plain.begin() + static_cast<long>(at) + 4, plain.end());
    return file;
}

class HostileCounts : public cLoggedGameRootFixture {};

TEST_F(HostileCounts, MemoryStaysNearTheFileSize)
{
    struct sCase {
        const char* name;
        std::function<Bytes()> craft;
        std::function<bool(const std::string&)> load;
    };
    auto replay = [](std::function<void(cStageData&)> addMore, size_t perElement) {
        return [addMore, perElement] {
            cStageData plain, withMore;
            addMore(withMore);
            return CraftCount(ReplayBytes(plain), ReplayBytes(withMore), perElement);
        };
    };
    auto loadReplay = [](const std::string& path) {
        cStageData play, loaded;
        cReplayInput input;
        cSaveData progress;
        return LoadReplayFile(path, play, loaded, input, progress);
    };
    const sCase cases[] = {
        {"replay, character placements", replay([](cStageData& s) { s.m_Charas.emplace_back(); }, 4 + kMinCharaDefBytes),
         loadReplay},
        {"replay, block placements", replay([](cStageData& s) { s.m_Blocks.emplace_back(); }, 4 + kMinBlockDefBytes),
         loadReplay},
        {"replay, item placements", replay([](cStageData& s) { s.m_Items.emplace_back(); }, 4 + kMinItemDefBytes),
         loadReplay},
        {"replay, palette characters", replay([](cStageData& s) { s.m_PaletteCharas.resize(5); }, kMinCharaDefBytes),
         loadReplay},
        {"replay, palette blocks", replay([](cStageData& s) { s.m_PaletteBlocks.resize(5); }, kMinBlockDefBytes),
         loadReplay},
        {"save, stage clear records",
         [] {
             cSaveData plain, withMore;
             withMore.m_ClearRecs.emplace_back();
             return CraftCount(WriteAtCurrent(plain), WriteAtCurrent(withMore), 8);
         },
         [](const std::string& path) { return cSaveData().LoadFromFile(path); }},
        {"system data, texts",
         [] {
             cSystemData plain, withMore;
             withMore.m_Texts.emplace_back();
             return CraftCount(WriteAtCurrent(plain), WriteAtCurrent(withMore), 4);
         },
         [](const std::string& path) { return cSystemData().LoadFromFile(path); }},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.craft();
        m_Dir.WriteFile("crafted.dat", ToString(file));
        const size_t before = HeapInUse();
        ResetHeapPeak();
        EXPECT_FALSE(c.load("crafted.dat"));
        const size_t taken = HeapPeak() - before;
        EXPECT_LE(taken, 2 * file.size()) << taken << " bytes for a file of " << file.size();
    }
}

} // namespace
} // namespace tv::test
