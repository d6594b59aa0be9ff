// A stage file written by the stage writer, loaded through the stage loader and played
// by the play screen on the game's own records: from the start to a clear and the
// tally, and from the start through a death to the game over and the title.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "base/sjis.h"
#include "kernel/app_flags.h"
#include "play/hero.h"
#include "play_run_world.h"
#include "screens/play_session.h"

namespace tv::test {
namespace {

using PlayRun = cPlayRunWorld;

TEST_F(PlayRun, FreeStageFromTheStartToAClearAndTheTally)
{
    g_GameType = GAMETYPE_FREE;
    g_GameMode = 2;
    WritePlayStage(true);
    EnterPlay();
    Frames(30);
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_PLAY);
    EXPECT_FALSE(Play()->World()->FirstHero()->Dead()) << "the hero stands on the floor";
    EXPECT_EQ(Play()->World()->m_nFrames, 30);
    // What the stage-clear command does: the end request.
    Play()->World()->m_nEndRequest = 1;
    Frame();
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
    EXPECT_NE(std::find(m_vSounds.begin(), m_vSounds.end(), 14), m_vSounds.end());
    EXPECT_GT(g_SaveData.m_nClearTime, 0);
    int n = 0;
    while (Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200) {
        Press(1);
        n += 2;
    }
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_EXIT);
    // A free stage without areas plays again: the screen stays and builds it anew.
    Frames(4);
    EXPECT_EQ(g_SceneManager.m_nCurrent, SCENE_PLAY);
    EXPECT_EQ(g_SaveData.m_bHeroPos, 0u);
    ASSERT_TRUE(RunToState(PLAYSTATE_PLAY, 20));
    EXPECT_EQ(Play()->World()->m_nFrames, 0);
}

TEST_F(PlayRun, StoryStageFromTheStartThroughADeathToTheGameOver)
{
    g_GameType = GAMETYPE_NEW_STORY;
    g_GameMode = 0;
    WritePlayStage(false);
    g_SaveData.m_nStartLives = 1;
    EnterPlay();
    EXPECT_EQ(g_SaveData.m_nLives, 0) << "the first life goes on entry";
    // No floor: the hero falls out of the stage.
    ASSERT_TRUE(RunToState(PLAYSTATE_GAME_OVER, 600));
    EXPECT_NE(std::find(m_vSounds.begin(), m_vSounds.end(), 8), m_vSounds.end());
    Press(1);
    EXPECT_EQ(Play()->m_nState, PLAYSTATE_EXIT);
    Frames(6);
    EXPECT_EQ(g_SceneManager.m_nCurrent, SCENE_TITLE);
}

TEST_F(PlayRun, ADeathWithLivesLeftRebuildsTheStage)
{
    g_GameType = GAMETYPE_NEW_STORY;
    g_GameMode = 0;
    WritePlayStage(false);
    g_SaveData.m_nStartLives = 3;
    EnterPlay();
    // The story's continue menu, then a retry.
    ASSERT_TRUE(RunToState(PLAYSTATE_CONTINUE, 600));
    EXPECT_EQ(g_SaveData.m_nLives, 1);
    Press(1);   // retry, then the start state passes (no banners)
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_PLAY);
    EXPECT_EQ(Play()->World()->m_nFrames, 0) << "a new attempt";
    EXPECT_EQ(g_SaveData.m_nLives, 1);
    EXPECT_FALSE(Play()->World()->FirstHero()->Dead());
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

class cSoundList final : public cPlayAudio {
public:
    void PlaySystemSound(int n) override { m_Sounds.push_back(n); }
    void PlayUserSound(int) override {}
    void RequestStageBgm(int, int) override {}
    std::vector<int> m_Sounds;
};

// A stage stored with speed level 0, which no editor writes (it would run no sub-step
// and divide by zero), plays as level 1: the hero falls as on a stage of level 1, and
// the report says so once.
TEST_F(PlayRun, ASpeedLevelOfZeroPlaysAsLevelOneAndIsReportedOnce)
{
    g_GameType = GAMETYPE_FREE;
    g_GameMode = 2;
    const std::string line = "Stage: a speed level of 0 is played with 1\n";
    std::vector<double> fall[2];
    for (int level : {1, 0}) {
        SCOPED_TRACE(level);
        cStageData stage = FloorStage(false);
        stage.m_nSpeedLevel = level;
        ASSERT_TRUE(stage.SaveToFile("data/stg4/run.stg4"));
        const size_t from = Report().size();
        InvalidatePathCache();
        ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\run.stg4", false));
        EnterPlay();
        for (int f = 0; f < 30 && Hero(); ++f) {
            fall[level].push_back(Hero()->m_dY);
            Frame();
        }
        const std::string report = Report().substr(from);
        const size_t at = report.find(line);
        if (level == 0) {
            ASSERT_NE(std::string::npos, at) << report;
            EXPECT_EQ(std::string::npos, report.find(line, at + 1)) << report;
        } else {
            EXPECT_EQ(std::string::npos, report.find("speed level")) << report;
        }
        g_SceneManager.m_nCurrent = SCENE_TITLE;
        Frames(4);
    }
    ASSERT_EQ(30u, fall[1].size());
    EXPECT_GT(fall[1].back(), fall[1].front() + 10) << "the hero falls";
    EXPECT_EQ(fall[1], fall[0]);
}

TEST(StageScore, TotalsAndExtraLivesByScore)
{
    struct Case { int32_t nOld, nGained, nLives, nStep, bExtend; int32_t nLivesAfter; int nGiven; };
    const Case cases[] = {
        {150, 270, 3, 100, 1, 6, 3},          // 420 / 100 - 150 / 100
        {150, 270, 98, 100, 1, 99, 3},        // never above 99
        {150, 270, kUnlimitedLives, 100, 1, kUnlimitedLives, 0},
        {150, 270, 3, 0, 1, 3, 0},            // no step
        {150, 270, 3, 100, 0, 3, 0},          // switched off
        {0, 99, 3, 100, 1, 3, 0},
    };
    cStageData stage;
    stage.m_nStageW = 20;
    stage.m_nStageH = 15;
    cCompatSwitches compat;
    for (const Case& c : cases) {
        cStageWorld w(stage, compat);
        w.m_nTime = 77;
        w.m_bTimeStopped = 0;
        w.m_nPlayTime = 1234;
        cSaveData save;
        save.m_nScore = c.nOld;
        save.m_nStageScore = c.nGained;
        save.m_nLives = c.nLives;
        cSoundList audio;
        EXPECT_EQ(AddStageScore(save, w, c.bExtend, c.nStep, audio), c.nGiven) << c.nLives;
        EXPECT_EQ(save.m_nLives, c.nLivesAfter);
        EXPECT_EQ(save.m_nScore, c.nOld + c.nGained);
        EXPECT_EQ(save.m_nRestTime, 77);
        EXPECT_EQ(save.m_nClearTime, 1234);
        EXPECT_EQ(audio.m_Sounds, std::vector<int>(static_cast<size_t>(c.nGiven), 15));
    }
    // A stopped timer adds nothing to the remaining time.
    cStageWorld w(stage, compat);
    w.m_nTime = 999;
    w.m_bTimeStopped = 1;
    cSaveData save;
    cSoundList audio;
    AddStageScore(save, w, 0, 0, audio);
    EXPECT_EQ(save.m_nRestTime, 0);
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

TEST_F(PlayRun, RankingPlacesOnlyWhereRankingsAreKept)
{
    g_GameType = GAMETYPE_FREE;
    g_GameMode = 2;
    WritePlayStage(true);
    g_PlayStage.m_ResultLines.assign(5, 1);
    g_SystemData.m_GameModes[2].m_Genres.assign(5, 1);
    g_Ranking.SetDefaults();
    cStageWorld w(g_PlayStage, g_SystemData);
    cCurrentWorldScope scope(w);
    g_SaveData.m_nStageScore = 500;

    // A stage file started without rankings: the values are kept, no place is looked up.
    g_bFreeStageStart = 1;
    g_RankingEnabled = 0;
    cGamePlaySession session;
    session.BeginStageOver(w);
    EXPECT_EQ(session.m_RankValues[0], 500);
    EXPECT_EQ(session.m_RankPlaces, std::vector<int32_t>(5, -1));
    EXPECT_FALSE(session.NewRankEntry());

    // Rankings kept: places in the loaded tables.
    g_bFreeStageStart = 0;
    g_RankingEnabled = 1;
    g_SaveData.m_nScore = 0;
    session.BeginStageOver(w);
    EXPECT_NE(session.m_RankPlaces[0], -1);
    EXPECT_TRUE(session.NewRankEntry());
    EXPECT_TRUE(session.AnyRankPlace());
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

// A cleared free stage registers its entry on the last confirm: a ranking file that
// cannot be written is told in an error box before the ranking is shown, and the
// display still closes on the next press.
TEST_F(PlayRun, ARankingThatCannotBeWrittenIsToldWhenTheEntryIsRegistered)
{
    g_GameType = GAMETYPE_FREE;
    g_GameMode = 2;
    g_RankingEnabled = 1;
    g_SystemData.m_GameModes[2].m_Genres.assign(5, 1);
    g_OptionData.m_nRankEntryMode = 3;   // automatic, under the options' name
    WritePlayStage(true);
    const std::string file = *MakeRankingFileName(2, g_SaveData.m_sStageFile, 0, 0, 0);
    // A folder where the ranking goes: no write there succeeds, root's included.
    std::filesystem::create_directories(m_Dir / "user_data/free/run.rkg");
    InvalidatePathCache();

    // The display runs on a thread of its own and takes its input from the same
    // script: a frame with nothing held, then the press that closes it.
    std::atomic<int> displayPolls{0};
    m_Frame.fnUpdateInput = [this, &displayPolls] {
        const bool display = std::this_thread::get_id() != m_GameThread.load();
        g_PlayerInputs[0].m_wDir = display ? 0 : m_wNextDir;
        g_PlayerInputs[0].m_wButtons = display ? (displayPolls++ == 0 ? 0 : 1) : m_wNextButtons;
    };
    const int32_t wasActive = g_bActive.load();
    g_bActive = 1;
    testing::internal::CaptureStderr();
    int end = -1;
    RunGame([&] {
        EnterPlay();
        Frames(2);
        Play()->World()->m_nEndRequest = 1;
        Frame();
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
        for (int n = 0; Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200; n += 2) Press(1);
        end = Play()->m_nState;
    });
    const std::string said = testing::internal::GetCapturedStderr();
    g_bActive = wasActive;
    ASSERT_EQ(end, PLAYSTATE_EXIT);
    EXPECT_EQ(displayPolls.load(), 2) << "the ranking was shown and closed";
    const std::vector<int> sounds = TakeSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 16), sounds.end()) << "the registration sound";
    const std::string text = file + " にランキングを記録できませんでした！";
    EXPECT_EQ(m_pBoxes->Texts(), std::vector<std::string>{text});
    EXPECT_NE(said.find(SjisToUtf8Lossy(text)), std::string::npos) << said;
    EXPECT_NE(Report().find(SjisToUtf8Lossy(text)), std::string::npos) << Report();
}

TEST_F(PlayRun, PlayLoadsItsPicturesAndTheStageBackgrounds)
{
    g_GameType = GAMETYPE_FREE;
    g_GameMode = 2;
    WritePicture("Sky.bmp", Picture(800, 32, 0x3050A0));
    WritePlayStage(true);
    g_PlayStage.m_Backgrounds.resize(3);
    g_PlayStage.m_Backgrounds[0].m_strFile = "bmp\\Sky.bmp";
    g_PlayStage.m_Backgrounds[0].m_bFillColor = 0;
    g_PlayStage.m_Backgrounds[1].m_strFile = "bmp\\Sky.bmp";
    g_PlayStage.m_Backgrounds[1].m_bFillColor = 1;   // a colour fill has no picture
    g_SurfaceSlots[51] = DDSURFACEDATA{};
    EnterPlay();
    EXPECT_EQ(g_SurfaceSlots[51].nWidth, 256) << "the word picture";
    EXPECT_STREQ(g_SurfaceInfo[55].szFileName, "bmp\\Sky.bmp");
    EXPECT_EQ(g_SurfaceSlots[55].nWidth, 800);
    EXPECT_STREQ(g_SurfaceInfo[56].szFileName, "");
    EXPECT_EQ(g_SurfaceSlots[56].lpDDraw, nullptr);
    EXPECT_STREQ(g_SurfaceInfo[57].szFileName, "");
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(PlayRun, PlayWithoutAPictureItNeedsClosesTheProgram)
{
    g_GameType = GAMETYPE_FREE;
    g_GameMode = 2;
    WritePlayStage(true);
    std::filesystem::remove(m_Dir.Path() / "bmp" / "Word.bmp");
    InvalidatePathCache();
    g_SceneManager.m_nPrevious = SCENE_TITLE;
    g_SceneManager.m_nCurrent = SCENE_PLAY;
    Frames(3);
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(Play()->World(), nullptr) << "no stage is built";
    EXPECT_TRUE(IsCloseRequested());
    EXPECT_GE(m_pBoxes->Count(), 1u);
}

} // namespace
} // namespace tv::test
