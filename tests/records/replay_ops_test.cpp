/*
 * Tests two things: input recordings and the copying of flow states. A recording keeps two input
 * streams apart, each as a list of values and a list of run lengths; Record extends or opens a run
 * and Play hands out one frame per call until a stream ends. Flow states hold pointers into a
 * definition's flow list, so a copied owner must get its states linked to its own list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "records/record_test_util.h"
#include "records/replay_ops.h"

namespace tv::test {
namespace {

using Frame = std::pair<uint16_t, uint16_t>;

// Play returns 0 for a frame and 1 at the end. It moves the recording's position, so a second call
// would go on from there; the limit stops a recording that runs on too long.
std::vector<Frame> PlayAll(cReplayInput& input, size_t limit = 100)
{
    std::vector<Frame> frames;
    uint16_t a = 0, b = 0;
    while (frames.size() < limit && input.Play(a, b) == 0) frames.push_back({a, b});
    return frames;
}

TEST(ReplayInput, RecordsRunsPerStreamAndPlaysThemBack)
{
    // The first stream reads 1 1 2 2 2 1, giving values 1, 2, 1 with runs 2, 3, 1; the second
    // reads 0 0 0 5 5 5, giving 0, 5 with runs 3, 3.
    const std::vector<Frame> frames = {{1, 0}, {1, 0}, {2, 0}, {2, 5}, {2, 5}, {1, 5}};
    cReplayInput input;
    for (const Frame& f : frames) input.Record(f.first, f.second);
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 1}), input.m_Keys1);
    EXPECT_EQ((std::vector<uint32_t>{2, 3, 1}), input.m_Runs1);
    EXPECT_EQ((std::vector<uint16_t>{0, 5}), input.m_Keys2);
    EXPECT_EQ((std::vector<uint32_t>{3, 3}), input.m_Runs2);

    EXPECT_EQ(frames, PlayAll(input));
    uint16_t a = 9, b = 9;
    EXPECT_EQ(1, input.Play(a, b));   // stays at the end
}

TEST(ReplayInput, FileFormRoundTrips)
{
    cReplayInput input;
    input.m_nSeed = 0xDEADBEEF;
    for (uint16_t i = 0; i < 4; ++i) input.Record(i, 7);
    const Bytes bytes = WriteAtCurrent(input);
    // Both value lists, 16 bits an entry, come before both run lists. The first stream changes on
    // each frame, so it has four runs of 1; the second holds 7 throughout and has one run of 4.
    const Bytes expected = cByteBuilder()
                               .U32(870).U32(1).U32(0xDEADBEEF).U32(0)
                               .U32(4).I16(0).I16(1).I16(2).I16(3)
                               .U32(1).I16(7)
                               .U32(4).U32(1).U32(1).U32(1).U32(1)
                               .U32(1).U32(4)
                               .Get();
    EXPECT_EQ(expected, bytes);

    cReplayInput loaded;
    cRecordReader reader = cRecordReader::FromBytes(bytes);
    loaded.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(0xDEADBEEF, loaded.m_nSeed);
    EXPECT_EQ(bytes, WriteAtCurrent(loaded));
}

TEST(ReplayInput, ClearGivesAnEmptyRecordingWithSeedZero)
{
    cReplayInput input;
    input.m_nSeed = 1234;
    for (uint16_t i = 0; i < 5; ++i) input.Record(i, i);
    uint16_t a = 0, b = 0;
    ASSERT_EQ(0, input.Play(a, b));
    ASSERT_EQ(0, input.Play(a, b));   // in the middle of a playback

    input.Clear();
    EXPECT_EQ(1, input.Play(a, b));
    EXPECT_EQ(0u, input.m_nPos1 + input.m_nPos2);
    EXPECT_EQ(0, input.m_nRunDone1 + input.m_nRunDone2);
    EXPECT_EQ(cByteBuilder().U32(870).U32(1).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).Get(),
              WriteAtCurrent(input));

    // Recording starts over at run 1 of a new value, even when it equals an old one.
    input.Record(4, 4);
    // 4 was also the last value before Clear, so a leftover of it would have lengthened an old
    // run.
    EXPECT_EQ((std::vector<uint16_t>{4}), input.m_Keys1);
    EXPECT_EQ((std::vector<uint32_t>{1}), input.m_Runs1);
    EXPECT_EQ((std::vector<Frame>{{4, 4}}), PlayAll(input));
}

TEST(ReplayInput, AssignmentCopiesSeedAndStreamsButNotThePlaybackPosition)
{
    cReplayInput recorded;
    recorded.m_nSeed = 77;
    for (uint16_t i = 0; i < 4; ++i) recorded.Record(i, 9);
    uint16_t a = 0, b = 0;
    ASSERT_EQ(0, recorded.Play(a, b));
    ASSERT_EQ(0, recorded.Play(a, b));

    cReplayInput copy;
    copy = recorded;
    EXPECT_EQ(77u, copy.m_nSeed);
    EXPECT_EQ(recorded.m_Keys1, copy.m_Keys1);
    EXPECT_EQ(recorded.m_Runs2, copy.m_Runs2);
    EXPECT_EQ(0u, copy.m_nPos1);
    // The source stands two frames into its second stream's single run of 4; the copy starts at 0.
    EXPECT_EQ(0, copy.m_nRunDone2);
    EXPECT_EQ((std::vector<Frame>{{0, 9}, {1, 9}, {2, 9}, {3, 9}}), PlayAll(copy));
}

TEST(ReplayInput, DamagedStreamsEndPlaybackSafely)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::vector<uint32_t> runs;
        size_t frames;
    };
    // Playback ends with the shorter list: one run of 2 for three values gives 2 frames. A run of
    // 0 still plays one frame, so two of them give 2.
    const Case cases[] = {
        {"fewer runs than values", {1, 2, 3}, {2}, 2},
        {"more runs than values", {1}, {1, 5, 5}, 1},
        {"zero-frame runs", {1, 2}, {0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cReplayInput input;
        input.m_Keys1 = c.keys;
        input.m_Runs1 = c.runs;
        // Long enough that the first stream decides where playback ends.
        input.m_Keys2 = {0};
        input.m_Runs2 = {1000};
        EXPECT_EQ(c.frames, PlayAll(input).size());
    }

    // A count beyond the file is refused before anything is allocated.
    const Bytes hostile = cByteBuilder().U32(870).U32(1).U32(5).U32(0).U32(0x7FFFFFFF).Get();
    cReplayInput loaded;
    cRecordReader reader = cRecordReader::FromBytes(hostile);
    loaded.Load(reader);
    EXPECT_EQ(RecordError::BadCount, reader.Error());
}

// A flow state as the play code keeps one: the flow it runs and its own index.
struct cTestFlowState {
    // 99 tells a state that was not linked from one linked to flow 0.
    size_t nIndex = 99;
    cFlow* pFlow = nullptr;
    int32_t nTimer = 0;
    void Bind(size_t index, cFlow* flow)
    {
        nIndex = index;
        pFlow = flow;
    }
};

struct cTestHero {
    cCharaDef m_Def;
    std::vector<cTestFlowState> m_States;
    cTestHero() = default;
    // A plain member copy would leave the states pointing at the source's flows. Declaring this
    // constructor also keeps the compiler from making a move constructor, so a growing vector
    // comes through here.
    cTestHero(const cTestHero& source)
    {
        CopyDefinitionAndFlowStates(m_Def, m_States, source.m_Def, source.m_States);
    }
};

TEST(FlowStateCopy, CopiedStatesRunTheCopysOwnFlows)
{
    auto source = std::make_unique<cTestHero>();
    source->m_Def.m_vFlows.resize(3);
    for (size_t i = 0; i < 3; ++i) source->m_Def.m_vFlows[i].m_byTrigger = static_cast<uint8_t>(i + 1);
    source->m_States.resize(4);   // one more state than flows
    for (size_t i = 0; i < 4; ++i) source->m_States[i].nTimer = static_cast<int32_t>(10 + i);
    RelinkFlowStates(source->m_States, source->m_Def);

    cTestHero copy(*source);
    source.reset();   // the copy must not refer to anything of the source

    ASSERT_EQ(4u, copy.m_States.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(i, copy.m_States[i].nIndex);
        EXPECT_EQ(&copy.m_Def.m_vFlows[i], copy.m_States[i].pFlow);
        EXPECT_EQ(i + 1, copy.m_States[i].pFlow->m_byTrigger);
        EXPECT_EQ(static_cast<int32_t>(10 + i), copy.m_States[i].nTimer);
    }
    // The fourth state has no flow to go with it, so its pointer is null.
    EXPECT_EQ(nullptr, copy.m_States[3].pFlow);

    // Copies of copies, as a vector of heroes makes when it grows.
    std::vector<cTestHero> heroes(1, copy);
    heroes.reserve(16);
    EXPECT_EQ(&heroes[0].m_Def.m_vFlows[2], heroes[0].m_States[2].pFlow);
}

} // namespace
} // namespace tv::test
