// The program, run as a player runs it, closed by itself (--frames) at each of the
// frames around the moment a stage's flow starts a wait: the close lands before the
// wait, as it starts, or while it runs, and every one ends the program cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "records/flow.h"
#include "records/stage_data.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

cFlowCommand Command(int nType, std::vector<int32_t> params)
{
    cFlowCommand c;
    c.m_byType = static_cast<uint8_t>(nType);
    c.m_vParams = std::move(params);
    c.m_vParams.resize(18, 0);
    return c;
}

class DemoClose : public cGameRootFixture {
protected:
    void SetUp() override
    {
        cGameRootFixture::SetUp();
        std::string error;
        ASSERT_TRUE(demo::WriteDemoGame(m_Dir.Path(), error)) << error;
    }

    // The demo's first stage, shown at once (no start banners), whose hero's first
    // flow, started with the stage, begins with the waits given.
    void WriteWaitStage(const std::vector<cFlowCommand>& commands)
    {
        cStageData stage;
        ASSERT_TRUE(stage.LoadFromFile(demo::kDemoStageFiles[0]));
        stage.m_bShowStartCaption = 0;
        stage.m_bShowStartMark = 0;
        const int32_t hero = stage.FindHero();
        ASSERT_GE(hero, 0);
        cFlow waits;
        waits.m_byTrigger = 0;
        waits.m_vCommands = commands;
        std::vector<cFlow>& flows = stage.m_Charas[static_cast<size_t>(hero)].m_vFlows;
        flows.insert(flows.begin(), waits);
        ASSERT_TRUE(stage.SaveToFile(kStage));
    }

    // One headless run closed by itself after the given number of frames.
    sProgramRun RunFor(int nFrames)
    {
        cTempDir scratch;
        return RunProgram(TV_PROGRAM_PATH,
                          {"--headless", "--frames", std::to_string(nFrames), "--game-dir", m_Dir.Path().string(),
                           kStage},
                          {"SDL_AUDIODRIVER=dummy"}, scratch);
    }

    static constexpr const char* kStage = "data\\stg4\\wait.stg4";
    static constexpr const char* kHandedOver = "Close : the stage's wait ends first";
};

// A message window of many different characters: drawing it takes the frame that
// shows it long enough for a close asked for after the frame before to land in it.
// waits: 1 the game waits for the button, 0 it goes on (the message goes after 60 frames).
cFlowCommand SlowMessage(int bWaits)
{
    cFlowCommand message = Command(19, {});
    message.m_vParams[6] = bWaits ? 0 : 2;
    message.m_vParams[7] = 10;
    message.m_vParams[8] = bWaits;
    message.m_vParams[14] = 1;
    for (int line = 0; line < 24; ++line) {
        for (int k = 0; k < 24; ++k) {
            message.m_strText += static_cast<char>(0x89 + line);
            message.m_strText += static_cast<char>(0x40 + k * 2);
        }
        message.m_strText += "\n";
    }
    return message;
}

// The wait starts in the stage's first frames; the closes run from frames before it to
// frames into the wait. Whether a close found the wait running shows in the report
// log (the close handed to the wait's loop), so the table is seen to reach both sides.
TEST_F(DemoClose, ACloseAtAnyFrameAroundAWaitsStartEndsTheProgramCleanly)
{
    struct sWait {
        const char* name;
        std::vector<cFlowCommand> commands;
    } waits[] = {
        {"message window", {SlowMessage(1)}},
        // A game wait of 60 frames, after a message that does not wait.
        {"timed wait", {SlowMessage(0), Command(18, {10})}},
    };
    constexpr int kFirstFrame = 6;
    constexpr int kFrames = 10;
    for (const sWait& wait : waits) {
        SCOPED_TRACE(wait.name);
        WriteWaitStage(wait.commands);
        int nHandedOver = 0;
        for (int frame = kFirstFrame; frame < kFirstFrame + kFrames; ++frame) {
            SCOPED_TRACE(frame);
            const sProgramRun run = RunFor(frame);
            EXPECT_EQ(0, run.nSignal) << run.strErr;
            EXPECT_EQ(0, run.nCode) << run.strErr;
            EXPECT_EQ(std::string::npos, run.strErr.find("ERROR")) << run.strErr;
            EXPECT_EQ(std::string::npos, run.strErr.find("runtime error")) << run.strErr;
            if (m_Dir.ReadFile("Report_Game.txt").find(kHandedOver) != std::string::npos) ++nHandedOver;
        }
        // The frames reach from before the wait into it.
        EXPECT_GT(nHandedOver, 0);
        EXPECT_LT(nHandedOver, kFrames);
    }
}

} // namespace
} // namespace tv::test
