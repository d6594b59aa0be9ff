// The program itself on the demo game, started in a process of its own as a player
// starts it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "demo/demo_game.h"
#include "flow/expression.h"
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

// The demo game in the fixture's folder. Play: the demo's first stage with one more flow
// on the hero that runs a code command every frame, played by the program for 600 frames
// (10 seconds), one run per expression in a game folder of its own, all at once: a run
// plays some seconds first.
class DemoProgram : public cGameRootFixture {
protected:
    struct sCodeRun {
        cTempDir game, scratch;
        pid_t pid = -1;
        sProgramRun run;
        std::string strReport;   // Report_Game.txt
    };

    void SetUp() override
    {
        cGameRootFixture::SetUp();
        std::string error;
        ASSERT_TRUE(demo::WriteDemoGame(m_Dir.Path(), error)) << error;
        ASSERT_TRUE(m_First.LoadFromFile(demo::kDemoStageFiles[0]));
        m_nHero = m_First.FindHero();
        ASSERT_GE(m_nHero, 0);
    }

    std::vector<sCodeRun> Play(const std::vector<std::string>& codes)
    {
        std::vector<sCodeRun> runs(codes.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            std::string error;
            EXPECT_TRUE(demo::WriteDemoGame(runs[i].game.Path(), error)) << error;
            cStageData stage = m_First;
            cFlowCommand code = Cmd(37);
            code.m_strText = codes[i];
            stage.m_Charas[static_cast<size_t>(m_nHero)].m_vFlows.push_back(Flow(TRIGGER_ALWAYS, {code}));
            cRecordWriter writer;
            stage.Save(writer);
            const std::vector<uint8_t>& bytes = writer.Bytes();
            runs[i].game.WriteFile("data/stg4/code.stg4_000", std::string(bytes.begin(), bytes.end()));
            runs[i].pid = StartProgram({TV_PROGRAM_PATH,
                                        {"--headless", "--frames", "600", "--game-dir", runs[i].game.Path().string(),
                                         "data\\stg4\\code.stg4_000"},
                                        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}},
                                       runs[i].scratch);
            EXPECT_GT(runs[i].pid, 0);
        }
        for (sCodeRun& r : runs) {
            if (r.pid <= 0) continue;
            r.run = WaitProgram(r.pid, r.scratch);
            r.strReport = r.game.ReadFile("Report_Game.txt");
        }
        return runs;
    }

    // Where the program says a fault of the hero's code command was met: the stage and
    // the character, then the expression quoted (all in UTF-8).
    std::string Place(const std::string& quoted) const
    {
        return U8(u8"ステージ (stage): data\\stg4\\code.stg4_000\n") + U8(u8"キャラクター (character): ") +
               SjisToUtf8Lossy(m_First.m_Charas[static_cast<size_t>(m_nHero)].m_strName) + "\n" +
               U8(u8"式 (expression): \"") + quoted;
    }

    cStageData m_First;
    int m_nHero = -1;
};

// The demo's first stage file (12 KB) with its width and height words changed: a map
// that once asked for gigabytes plays in a small address space; a side beyond the
// largest is refused with the out-of-memory message and the failure status.
TEST_F(DemoProgram, AStageFileAskingForAHugeMapPlaysInLittleMemoryOrIsRefused)
{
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
        const std::vector<uint8_t> bytes = StageFileWith(m_First, [&](cStageData& s) {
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

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// An author's slip in a code command ends play through the checked access: the box (on
// stderr) and the report log name the variable's kind or the missing operand, then the
// stage and the character, and quote the expression so that the author finds it.
TEST_F(DemoProgram, ACodeCommandsBadReferenceNamesTheKindAndQuotesTheExpression)
{
    const struct {
        const char* code;
        const char* said;   // what the game refers to
    } cases[] = {
        {"S1000 = 5", "stage variable 1000"},     // stage variables are 0-999
        {"C1 = C1001", "common variable 1001"},   // common ones 0-1000
        {"S1 = ", "expression token 2"},
        {"S1 = S2 +", "expression token 4"},
    };
    std::vector<std::string> codes;
    for (const auto& c : cases) codes.push_back(c.code);
    const std::vector<sCodeRun> runs = Play(codes);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].code);
        const sProgramRun& run = runs[i].run;
        EXPECT_EQ(1, run.nCode) << run.strErr;
        const std::string said = std::string("The game refers to ") + cases[i].said + ", which does not exist.\n" +
                                 Place(cases[i].code) + "\"";
        EXPECT_NE(std::string::npos, run.strErr.find(said)) << said << "\n" << run.strErr;
        EXPECT_NE(std::string::npos, runs[i].strReport.find(said)) << said << "\n" << runs[i].strReport;
    }
}

// An expression the evaluator refuses is abandoned and play goes on: its box holds the
// evaluator's own text first, then the stage, the character and the expression quoted,
// as an end's box does. Met every frame, it comes once in the run, not every frame.
TEST_F(DemoProgram, ACodeCommandsExpressionErrorSaysWhereOnceARun)
{
    std::string tooLong = "S1 = 0";
    while (tooLong.size() <= kMaxExprText) tooLong += " + 1";
    const struct {
        std::string code;
        const char8_t* box;   // the box's first line
        std::string quoted;   // after the opening quote
    } cases[] = {
        {"S1 = ((S1", u8"\")\"が見つかりません！", "S1 = ((S1\""},
        {"S1 = rand(1,6", u8"関数 rand で\")\"が見つかりません！", "S1 = rand(1,6\""},
        {"S1 = rand(1)", u8"関数 rand の引数が不正です！", "S1 = rand(1)\""},
        {"S1 = 10 / 0", u8"0除算が行われました！(S1 = 10 / 0)", "S1 = 10 / 0\""},
        {"S1 = 2 = 3", u8"代入先が不正です！", "S1 = 2 = 3\""},
        {"abc.hp = 1", u8"オブジェクト \"abc.\" が認識できません！", "abc.hp = 1\""},
        // Of a text too long to evaluate its start is quoted.
        {tooLong, u8"式が長すぎます！", tooLong.substr(0, 80) + "\"..."},
    };
    std::vector<std::string> codes;
    for (const auto& c : cases) codes.push_back(c.code);
    const std::vector<sCodeRun> runs = Play(codes);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].code.substr(0, 40));
        const sProgramRun& run = runs[i].run;
        EXPECT_EQ(0, run.nCode) << run.strErr;   // the frames ran out: no end
        const std::string box = std::string(U8(cases[i].box)) + "\n" + Place(cases[i].quoted);
        EXPECT_EQ(1u, Occurrences(run.strErr, U8(u8"[エラー] ") + box + "\n")) << box << "\n" << run.strErr;
        EXPECT_EQ(1u, Occurrences(run.strErr, U8(u8"[エラー] "))) << run.strErr;
        EXPECT_EQ(1u, Occurrences(runs[i].strReport, box)) << box << "\n" << runs[i].strReport;
    }
}

} // namespace
} // namespace tv::test
