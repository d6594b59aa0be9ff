// The program itself on the demo game, started in a process of its own as a player
// starts it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "demo/demo_game.h"
#include "flow/flow_test_util.h"
#include "records/stage_data.h"
#include "records/stage_test_util.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/u8.h"

namespace tv::test {
namespace {

// The sanitizers reserve terabytes of address space up front: a run under them cannot
// be given a small one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A small machine's share: far more than the demo's stages take, far less than a map
// that kept a whole block definition in each of its cells would.
constexpr size_t kAddressSpace = size_t(1536) << 20;

using DemoProgram = cGameRootFixture;

// The demo's first stage file (12 KB) with its width and height words changed: a map
// that once asked for gigabytes plays in a small address space; a side beyond the
// largest is refused with the out-of-memory message and the failure status.
TEST_F(DemoProgram, AStageFileAskingForAHugeMapPlaysInLittleMemoryOrIsRefused)
{
    std::string error;
    ASSERT_TRUE(demo::WriteDemoGame(m_Dir.Path(), error)) << error;
    cStageData first;
    ASSERT_TRUE(first.LoadFromFile(demo::kDemoStageFiles[0]));
    struct sCase {
        int nWidth, nHeight;
        int nCode;
    } cases[] = {
        {3000, 3000, 0},
        {8192, 1000, 0},
        {8193, 10, 1},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nWidth) + " x " + std::to_string(c.nHeight));
        const std::vector<uint8_t> bytes = StageFileWith(first, [&](cStageData& s) {
            s.m_nStageW = c.nWidth;
            s.m_nStageH = c.nHeight;
        });
        ASSERT_LT(bytes.size(), 16000u);
        m_Dir.WriteFile("data/stg4/huge.stg4_000", std::string(bytes.begin(), bytes.end()));
        cTempDir scratch;
        const sProgramRun run = RunProgram(
            {TV_PROGRAM_PATH,
             {"--headless", "--frames", "30", "--game-dir", m_Dir.Path().string(), "data\\stg4\\huge.stg4_000"},
             {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
             kSanitized ? 0 : kAddressSpace},
            scratch);
        EXPECT_EQ(c.nCode, run.nCode) << run.strErr;
        // Both say it in UTF-8.
        const std::string message = U8(u8"メモリ不足により、ステージの初期設定に失敗しました！");
        const std::string report = m_Dir.ReadFile("Report_Game.txt");
        EXPECT_EQ(c.nCode != 0, run.strErr.find(message) != std::string::npos) << run.strErr;
        EXPECT_EQ(c.nCode != 0, report.find(message) != std::string::npos) << report;
        EXPECT_NE(std::string::npos, report.find("StartUp : ready (free stage)")) << report;
    }
}

// An author's slip in a code command ends play through the checked access: the box (on
// stderr) and the report log name the variable's kind or the missing operand, then the
// stage and the character, and quote the expression so that the author finds it.
TEST_F(DemoProgram, ACodeCommandsBadReferenceNamesTheKindAndQuotesTheExpression)
{
    std::string error;
    ASSERT_TRUE(demo::WriteDemoGame(m_Dir.Path(), error)) << error;
    cStageData first;
    ASSERT_TRUE(first.LoadFromFile(demo::kDemoStageFiles[0]));
    const int hero = first.FindHero();
    ASSERT_GE(hero, 0);
    const std::string heroName = SjisToUtf8Lossy(first.m_Charas[static_cast<size_t>(hero)].m_strName);
    const struct {
        const char* code;
        const char* said;   // what the game refers to
    } cases[] = {
        {"S1000 = 5", "stage variable 1000"},     // stage variables are 0-999
        {"C1 = C1001", "common variable 1001"},   // common ones 0-1000
        {"S1 = ", "expression token 2"},
        {"S1 = S2 +", "expression token 4"},
    };
    // Each in a game folder of its own, all at once: a run plays some seconds first.
    struct sRun {
        cTempDir game, scratch;
        pid_t pid = -1;
    };
    std::vector<sRun> runs(std::size(cases));
    for (size_t i = 0; i < runs.size(); ++i) {
        ASSERT_TRUE(demo::WriteDemoGame(runs[i].game.Path(), error)) << error;
        cStageData stage = first;
        cFlowCommand code = Cmd(37);
        code.m_strText = cases[i].code;
        stage.m_Charas[static_cast<size_t>(hero)].m_vFlows.push_back(Flow(TRIGGER_ALWAYS, {code}));
        cRecordWriter writer;
        stage.Save(writer);
        const std::vector<uint8_t>& bytes = writer.Bytes();
        runs[i].game.WriteFile("data/stg4/code.stg4_000", std::string(bytes.begin(), bytes.end()));
        runs[i].pid = StartProgram({TV_PROGRAM_PATH,
                                    {"--headless", "--frames", "600", "--game-dir", runs[i].game.Path().string(),
                                     "data\\stg4\\code.stg4_000"},
                                    {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}},
                                   runs[i].scratch);
        ASSERT_GT(runs[i].pid, 0);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].code);
        const sProgramRun run = WaitProgram(runs[i].pid, runs[i].scratch);
        EXPECT_EQ(1, run.nCode) << run.strErr;
        const std::string said = std::string("The game refers to ") + cases[i].said + ", which does not exist.\n" +
                                 U8(u8"ステージ (stage): data\\stg4\\code.stg4_000\n") +
                                 U8(u8"キャラクター (character): ") + heroName + "\n" +
                                 U8(u8"式 (expression): \"") + cases[i].code + "\"";
        EXPECT_NE(std::string::npos, run.strErr.find(said)) << said << "\n" << run.strErr;
        const std::string report = runs[i].game.ReadFile("Report_Game.txt");
        EXPECT_NE(std::string::npos, report.find(said)) << said << "\n" << report;
    }
}

} // namespace
} // namespace tv::test
