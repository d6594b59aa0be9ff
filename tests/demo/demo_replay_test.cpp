// A replay of the demo's first stage the way a player makes and watches one: free
// play chosen on the title, the stage played to its flag with scripted input, F1 in
// the tally offering the attempt to the replay save, the file written under its
// proposed name by the program's replay writer, then the title's replay reading it
// back and the play screen playing it: every frame's world state equals the live
// run's, and it ends the same way on the same frame.
#include <gtest/gtest.h>

#include "demo/demo_world.h"
#include "records/replay_ops.h"
#include "screens/game_start.h"
#include "screens/replay_data.h"
#include "screens/save_data.h"

namespace tv::test {
namespace {

class DemoReplay : public cDemoWorld {
protected:
    void TitleRow(int row)
    {
        for (int i = 0; i < 8 && g_MenuCursor.Cur().nRow != row; ++i) Step(kDirDown);
        ASSERT_EQ(g_MenuCursor.Cur().nRow, row);
    }
    // Confirm through the tally until the play screen hands over to the title.
    void LeaveTally()
    {
        for (int n = 0; Play() && Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200; ++n) Press(kButtonConfirm);
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
    }
};

TEST_F(DemoReplay, FirstStageRecordedSavedLoadedAndPlayedBackFrameForFrame)
{
    // The stage dialog names the exact file it chose.
    m_Host.m_fnOpenStage = [] { return LoadStageForFreePlay(demo::kDemoStageFiles[0], false); };
    RunGame([&] {
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
        TitleRow(3);
        Press(kButtonConfirm);
        ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 200));
        EXPECT_EQ(g_GameType, GAMETYPE_FREE);

        std::vector<uint64_t> live;
        PlayScript(DemoStage1Run(), live);
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
        const int32_t nLiveFrames = World()->m_nFrames;
        const double dLiveX = World()->FirstHero()->m_dX;
        const int32_t nLiveScore = g_SaveData.m_nScore;
        ASSERT_EQ(live.size(), static_cast<size_t>(nLiveFrames));

        // F1 in the tally: the current attempt goes to the replay save; the save
        // writes it under the name the program proposes for this stage.
        SetKeyHeld(VK_F1, true);
        Frame();
        SetKeyHeld(VK_F1, false);
        EXPECT_EQ(m_Host.m_vReplaySaves, std::vector<int>{0});
        std::string path;
        ASSERT_TRUE(MakeReplayGameName(path, g_SaveData.m_sStageFile));
        ASSERT_TRUE(SaveReplayFile(path, g_PlayStage, g_LoadedStage, g_ReplayInput, g_ReplaySaveData));
        EXPECT_EQ(path.rfind("user_data\\rpl4\\stage1__", 0), 0u) << path;
        LeaveTally();

        // Nothing of the live run is left in memory: the title's replay reads the file.
        g_ReplayInput.Clear();
        g_PrevReplayInput.Clear();
        g_PlayStage = cStageData();
        g_SaveData.Reset();
        m_Host.m_fnOpenReplay = [&] { return LoadReplayFile(path, g_PlayStage, g_LoadedStage, g_ReplayInput, g_SaveData); };
        m_nNestedFrames = 0;
        TitleRow(4);
        Press(kButtonConfirm);
        EXPECT_EQ(m_Host.m_nOpenReplay, 1);
        ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 200));
        EXPECT_EQ(g_GameType, GAMETYPE_REPLAY);

        std::vector<uint64_t> played;
        PlayScript("N*" + std::to_string(nLiveFrames + 60), played);
        ASSERT_EQ(played.size(), live.size());
        for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(played[i], live[i]) << "frame " << i + 1;
        EXPECT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
        EXPECT_EQ(World()->m_nEndRequest, 1);
        EXPECT_EQ(World()->FirstHero()->m_dX, dLiveX);
        EXPECT_EQ(g_SaveData.m_nScore, nLiveScore);
        EXPECT_FALSE(IsCloseRequested());
    });
}

} // namespace
} // namespace tv::test
