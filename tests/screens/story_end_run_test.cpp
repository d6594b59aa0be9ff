// What a story stage's clear ends in, played through the program's screens on an
// editor-made world map (written to data\WorldMap.dat and read back by start-up's
// reader): the title, the world map, the stage played and cleared by its own flow, the
// result and the tally; then the world map again (the stage cleared), the world map at
// the start of the next lap (every stage open again), or the title when the game is
// complete.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "play_run_world.h"
#include "screens_test_util.h"
#include "screens/title_scene.h"
#include "screens/world_map_scene.h"

namespace tv::test {
namespace {

constexpr int kStageNo = 4;
constexpr uint32_t kOpenIcon = 0x2060C0;      // column 0 of the route icons: not cleared
constexpr uint32_t kClearedIcon = 0xC06020;   // column 1: cleared

class StoryEnd : public cPlayRunWorld {
protected:
    // The map of the screen world with one stage route at (10, 7), entered on confirm,
    // whose clear ends in `end`; the walker starts at (9, 7). Its stage clears itself
    // half a second after the start.
    void WriteGame(int32_t end)
    {
        cStageData stage = FloorStage();
        cFlow clear;
        clear.m_byTrigger = 0;
        clear.m_vCommands = {Command(1, {}, 5), Command(17, {3, 0, 0, 0, 0, 0, 0, 0, 0})};
        stage.m_Charas[0].m_vFlows.push_back(clear);
        ASSERT_TRUE(stage.SaveToFile("data/stg4/castle.stg4_870"));

        // Route icons: 32 dots of the open colour, then 32 of the cleared one.
        gfx::cBmpImage icons = Picture(64, 128, kOpenIcon);
        for (int y = 0; y < 128; ++y)
            for (int x = 32; x < 64; ++x) icons.m_vPixels[static_cast<size_t>(y) * 64 + x] = kClearedIcon | 0xFF000000u;
        WritePicture("WorldEvent.bmp", icons);

        cWorldMap map = g_WorldMap;
        map.m_Points.resize(1);
        cMapPoint& point = map.m_Points[0];
        point.m_nX = 10;
        point.m_nY = 7;
        cMapRoute& route = point.m_Routes.at(0);
        route.m_nRouteKind = MAPROUTE_STAGE;
        route.m_nClearFlag = kStageNo;
        route.m_bPassable = 1;
        route.m_nExtra = end;
        route.m_strStageFile = "data\\stg4\\castle.stg4";
        ASSERT_TRUE(map.SaveToFile("data/WorldMap.dat"));
        InvalidatePathCache();
        g_WorldMap.SetDefaults();
        ASSERT_TRUE(LoadWorldMap());
        ASSERT_EQ(g_WorldMap.m_Points.size(), 1u);
        ASSERT_EQ(g_WorldMap.m_Points[0].m_Routes.at(0).m_nExtra, end);
        SetProgressRulesFromGameData();
    }
    // Title: a new game in slot 3.
    void NewGame()
    {
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
        Press(kButtonConfirm);
        Step(kDirDown);
        Step(kDirDown);
        Press(kButtonConfirm);
        ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    }
    // World map: onto the route, into its stage, and play until the clear is tallied.
    void PlayTheStage()
    {
        Step(kDirRight);
        Press(kButtonConfirm);
        Step(kDirUp);   // "ステージに挑む"
        Press(kButtonConfirm);
        ASSERT_EQ(g_SceneManager.m_nRequested, SCENE_PLAY);
        ASSERT_TRUE(RunToState(PLAYSTATE_PLAY, 40));
        EXPECT_EQ(g_SaveData.m_nStageNo, kStageNo);
        ASSERT_TRUE(RunToState(PLAYSTATE_STAGE_OVER, 200)) << "the stage's flow clears it";
        for (int n = 0; Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200; n += 2) Press(kButtonConfirm);
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_EXIT);
    }
    // The route's icon on the world map as shown: the walker's view starts at column 0
    // while it stands at (9, 7) or (10, 7), so the point is drawn at (320, 224).
    uint32_t RouteIconShown()
    {
        Frame();
        DDFlip(60);
        const std::vector<uint32_t> frame = m_Presenter.LastFrame();
        const size_t i = static_cast<size_t>(224 + 4) * 640 + 320 + 4;
        return i < frame.size() ? frame[i] & 0xFFFFFFu : 0xFFFFFFFFu;
    }
};

// Back to the world map: no end kind leaves the stage cleared; the lap's end starts
// the next lap: every stage open again, the walker at the start, and the slot
// autosaved so that "continue" goes on with that lap.
TEST_F(StoryEnd, AClearGoesBackToTheMapOrStartsTheNextLap)
{
    struct Case { int32_t nEnd; int32_t nLap; uint32_t bCleared; int nWalkerX; uint32_t nIcon; };
    const Case cases[] = {
        {MAPROUTE_END_NONE, 0, 1, 10, kClearedIcon},
        {MAPROUTE_END_LAP, 1, 0, 9, kOpenIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nEnd);
        g_SceneManager.DeleteAllScenes();
        g_SceneManager.m_nCurrent = SCENE_TITLE;
        g_SaveData.Reset();
        std::filesystem::remove(m_Dir.Path() / "user_data/story/Story03.dat");
        WriteGame(c.nEnd);
        NewGame();
        ASSERT_EQ(RouteIconShown(), kOpenIcon);
        PlayTheStage();

        ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1, 60));
        EXPECT_EQ(g_SaveData.m_nLap, c.nLap);
        EXPECT_EQ(g_SaveData.m_Flags[kStageNo], c.bCleared);
        EXPECT_EQ(g_SaveData.m_Flags[0], 1u);
        EXPECT_EQ(g_MenuCursor.Cur().nCol, c.nWalkerX);
        EXPECT_EQ(g_MenuCursor.Cur().nRow, 7);
        if (c.nWalkerX == 10) Step(kDirLeft);   // off the point, which it hides
        EXPECT_EQ(RouteIconShown(), c.nIcon);
        ASSERT_EQ(g_SaveData.m_ClearRecs.size(), 1u) << "the best score stays through a lap";

        cSaveData autosaved;
        ASSERT_TRUE(autosaved.LoadFromFile("user_data\\story\\Story03.dat"));
        EXPECT_EQ(autosaved.m_nLap, c.nLap);
        EXPECT_EQ(autosaved.m_Flags[kStageNo], c.bCleared);
        EXPECT_EQ(autosaved.m_nMapX, c.nWalkerX);
        EXPECT_FALSE(IsCloseRequested());
    }
}

// The game's end: a continued game whose last stage is cleared goes back to the title,
// its cursor on "continue", the game type it was played as; nothing is saved.
TEST_F(StoryEnd, TheGamesEndGoesBackToTheTitleOnItsGameType)
{
    WriteGame(MAPROUTE_END_GAME);
    g_SaveData.m_nMapX = 9;
    g_SaveData.m_nMapY = 7;
    g_SaveData.m_nSlot = 0;
    g_SaveData.m_bAutoSave = 1;
    ASSERT_TRUE(g_SaveData.SaveToSlot(0));
    const std::string saved = m_Dir.ReadFile("user_data/story/Story01.dat");
    g_SaveData.Reset();

    ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
    Step(kDirDown);
    Press(kButtonConfirm);   // "つづきから"
    Press(kButtonConfirm);   // slot 1
    ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    ASSERT_EQ(g_GameType, GAMETYPE_CONTINUE);
    PlayTheStage();

    ASSERT_TRUE(RunUntil(SCENE_TITLE, 1, 60));
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_PLAY);
    EXPECT_EQ(g_MenuCursor.Cur().nRow, GAMETYPE_CONTINUE);
    EXPECT_EQ(g_SaveData.m_Flags[kStageNo], 1u);
    EXPECT_EQ(g_SaveData.m_nLap, 0);
    EXPECT_EQ(m_Dir.ReadFile("user_data/story/Story01.dat"), saved);
    // The title's cursor is where the player goes on from: "continue" opens the slots.
    Press(kButtonConfirm);
    EXPECT_EQ(Current<cTitleScene>()->m_nState, 3) << "the slots to continue from";
    EXPECT_FALSE(IsCloseRequested());
}

// Files of the player's that the program cannot read (here: made by a newer program)
// are never written over unseen: each writer, driven as a player would, first keeps
// the old bytes beside the file, says so in one report-log line and one stderr line
// naming both, and writes a file that reads back.
TEST_F(StoryEnd, UnreadableFilesOfThePlayerAreKeptAsideBeforeTheyAreWrittenOver)
{
    WriteGame(MAPROUTE_END_NONE);
    cStageData stage;
    ASSERT_TRUE(stage.LoadFromFile("data\\stg4\\castle.stg4_870"));
    ASSERT_TRUE(stage.SaveToFile("data/stg4/c01-1.stg4_870"));
    InvalidatePathCache();

    cRecordWriter newer(g_DataVersion + 1);
    g_SaveData.Save(newer);
    const std::string unreadable(newer.Bytes().begin(), newer.Bytes().end());

    // From the stage's clear through its result and tally to the screen it ends on.
    auto confirmToTheEnd = [&](int scene) {
        ASSERT_TRUE(RunToState(PLAYSTATE_STAGE_OVER, 240)) << "the stage's flow clears it";
        for (int n = 0; Play() && Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200; n += 2)
            Press(kButtonConfirm);
        ASSERT_TRUE(RunUntil(scene, 1, 60));
    };
    auto readsAsSave = [](const std::string& path) { return cSaveData().LoadFromFile(path); };
    struct Case {
        const char* pszWhat;
        std::string strFile;   // game path
        std::function<void()> fnDrive;
        std::function<bool(const std::string&)> fnReads;
    };
    const Case cases[] = {
        {"a story stage cleared: the autosave into the slot the new game took (shown free)",
         "user_data\\story\\Story03.dat",
         [&] {
             NewGame();
             Step(kDirRight);
             Press(kButtonConfirm);
             Step(kDirUp);   // "ステージに挑む"
             Press(kButtonConfirm);
             confirmToTheEnd(SCENE_WORLD_MAP);
         },
         readsAsSave},
        {"a challenge stage cleared: the challenge progress",
         "user_data\\challenge\\Challenge.dat",
         [&] {
             ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
             for (int i = 0; i < 2; ++i) Step(kDirDown);
             Press(kButtonConfirm);
             ASSERT_TRUE(RunUntil(SCENE_STAGE_SELECT, 1));
             Press(kButtonConfirm);   // the first stage
             confirmToTheEnd(SCENE_STAGE_SELECT);
         },
         readsAsSave},
        {"the options left",
         "user_data\\Option.dat",
         [&] {
             ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
             for (int i = 0; i < 5; ++i) Step(kDirDown);
             Press(kButtonConfirm);
             ASSERT_TRUE(RunUntil(SCENE_OPTION, 1));
             Press(kButtonCancel);
             ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
         },
         [](const std::string& path) { return cOptionData().LoadFromFile(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        g_SceneManager.DeleteAllScenes();
        g_SceneManager.m_nCurrent = SCENE_TITLE;
        g_SaveData.Reset();
        g_GameType = GAMETYPE_NEW_STORY;   // the title's cursor on its first row
        m_Dir.WriteFile(HostName(c.strFile), unreadable);
        const size_t reportFrom = Report().size();
        testing::internal::CaptureStderr();
        c.fnDrive();
        const std::string said = testing::internal::GetCapturedStderr();
        ExpectKeptAside(m_Dir, Report().substr(reportFrom), said, c.strFile, KeptFileName(c.strFile, 0), unreadable);
        EXPECT_TRUE(c.fnReads(c.strFile)) << "the new file reads back";
        EXPECT_FALSE(IsCloseRequested());
    }
}

} // namespace
} // namespace tv::test
