// Replays of the demo's first stage the way a player makes and watches them: free
// play chosen on the title, the stage played with scripted input, the attempt
// offered to the replay save (F1 the current attempt in the tally, F2 the previous
// one once a death has started the next), the file written under its proposed name
// by the program's replay writer, then the title's replay reading it back and the
// play screen playing it: every frame's world state equals the live run's, and the
// attempt ends the same way on the same frame.
#include <gtest/gtest.h>

#include "demo/demo_world.h"
#include "records/replay_ops.h"
#include "screens/game_start.h"
#include "screens/replay_data.h"
#include "screens/save_data.h"

namespace tv::test {
namespace {

constexpr int kF2Key = 113;

struct sReplayCase {
    const char* pszName;
    std::string strScript;
    int nEndState;      // the play screen's state once the attempt has ended
    bool bPrevious;     // saved as the previous attempt (F2) in the next one's play
    std::string strBefore = {};   // an earlier attempt, played to the hero's death
};

class DemoReplay : public cDemoWorld {
protected:
    void TitleRow(int row)
    {
        for (int i = 0; i < 8 && g_MenuCursor.Cur().nRow != row; ++i) Step(kDirDown);
        ASSERT_EQ(g_MenuCursor.Cur().nRow, row);
    }
    // Back to the title: through the tally after a clear (a replay's tally plays it
    // again); from a running stage the way the pause menu's title choice leaves it.
    void BackToTitle()
    {
        for (int n = 0; Play() && Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200; ++n) Press(kButtonConfirm);
        auto leaving = [this] { return Play() && (Play()->m_nState == PLAYSTATE_EXIT || Play()->m_nState < 0); };
        for (int n = 0; Scene() == SCENE_PLAY && leaving() && n < 40; ++n) Frame();
        if (Scene() == SCENE_PLAY && Play()) {
            Play()->m_nRequested = SCENE_TITLE;
            Play()->m_nState = PLAYSTATE_EXIT;
        }
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
    }
    void RecordAndPlayBack(const sReplayCase& c);
};


// Each case: free play from the title, the attempt played live and saved, then the
// title's replay of the file: every frame of play shows the same world and the same
// picture as the live run did.
void DemoReplay::RecordAndPlayBack(const sReplayCase& c)
{
    SCOPED_TRACE(c.pszName);
    m_Host.m_vReplaySaves.clear();
    m_Host.m_nOpenReplay = 0;
    RunGame([&] {
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
        TitleRow(3);
        Press(kButtonConfirm);
        ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 200));
        EXPECT_EQ(g_GameType, GAMETYPE_FREE);
        if (!c.strBefore.empty()) {
            std::vector<uint64_t> before;
            PlayScript(c.strBefore, before);
            ASSERT_TRUE(World()->FirstHero()->Dead() || Play()->m_nState == PLAYSTATE_START_BANNER);
            ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 400));
        }

        std::vector<uint64_t> live, livePictures;
        PlayScript(c.strScript, live, &livePictures);
        ASSERT_EQ(Play()->m_nState, c.nEndState) << "frames played " << live.size();
        const int32_t nLiveScore = g_SaveData.m_nScore;
        const int32_t nLiveFrames = static_cast<int32_t>(live.size());
        if (c.bPrevious) {
            ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 200));
        }

        // The save key: the attempt goes to the replay save, which writes it
        // under the name the program proposes for this stage.
        SetKeyHeld(c.bPrevious ? kF2Key : VK_F1, true);
        Frame();
        SetKeyHeld(c.bPrevious ? kF2Key : VK_F1, false);
        EXPECT_EQ(m_Host.m_vReplaySaves, std::vector<int>{c.bPrevious ? 1 : 0});
        std::string path;
        ASSERT_TRUE(MakeReplayGameName(path, g_SaveData.m_sStageFile));
        EXPECT_EQ(path.rfind("user_data\\rpl4\\stage1__", 0), 0u) << path;
        ASSERT_TRUE(c.bPrevious ? SaveReplayFile(path, g_PlayStage, g_LoadedStage, g_PrevReplayInput, g_PrevReplaySaveData)
                                : SaveReplayFile(path, g_PlayStage, g_LoadedStage, g_ReplayInput, g_ReplaySaveData));
        BackToTitle();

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

        std::vector<uint64_t> played, playedPictures;
        PlayScript("N*" + std::to_string(nLiveFrames + 60), played, &playedPictures);
        ASSERT_EQ(played.size(), live.size());
        for (size_t i = 0; i < live.size(); ++i) {
            ASSERT_EQ(played[i], live[i]) << "world, frame " << i + 1;
            ASSERT_EQ(playedPictures[i], livePictures[i]) << "picture, frame " << i + 1;
        }
        EXPECT_EQ(Play()->m_nState, c.nEndState);
        EXPECT_EQ(g_SaveData.m_nScore, nLiveScore);
        BackToTitle();
        EXPECT_FALSE(IsCloseRequested());
    });
}

TEST_F(DemoReplay, AttemptsRecordedSavedLoadedAndPlayedBackFrameForFrame)
{
    // The stage dialog names the exact file it chose.
    m_Host.m_fnOpenStage = [] { return LoadStageForFreePlay(demo::kDemoStageFiles[0], false); };
    RecordAndPlayBack({"clear", DemoStage1Run(), PLAYSTATE_STAGE_OVER, false});
    // Over the spring, then into the spikes: the death display, then the retry.
    RecordAndPlayBack({"death and retry", "N*60 R*155 R+1*20 R*200", PLAYSTATE_START_BANNER, true});
}

// Blocks shown by chance: a row of clouds in the sky whose condition compares common
// variable 0 (always 0) with a random 0 or 1, so that every drawn frame draws random
// numbers, the frames of the start caption and mark included. A replay starts with
// other frames before play than its recording (the replay word after the title's
// fade; the recording after a death goes straight to the caption), and still shows
// every frame of play as the recording did.
TEST_F(DemoReplay, BlocksShownByChancePlayBackFrameForFrame)
{
    cStageData stage;
    const std::string file = demo::kDemoStageFiles[0];
    ASSERT_TRUE(stage.LoadFromFile(file));
    stage.m_bShowStartCaption = stage.m_bShowStartMark = 1;
    AddCloudsShownByChance(stage);
    ASSERT_TRUE(stage.SaveToFile(file));
    InvalidatePathCache();
    m_Host.m_fnOpenStage = [&] { return LoadStageForFreePlay(file, false); };
    RecordAndPlayBack({"first attempt", DemoStage1Run(), PLAYSTATE_STAGE_OVER, false});
    RecordAndPlayBack({"after a death", DemoStage1Run(), PLAYSTATE_STAGE_OVER, false, "N*60 R*155 R+1*20 R*200"});
}

} // namespace
} // namespace tv::test
