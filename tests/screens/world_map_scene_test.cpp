// The world map screen: which route of a point is active, the walker's steps and
// refusals, the entry menu and the stage entry set-up, the step back after a stage
// left uncleared, autosave after play, and the way to the map menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "screens/world_map_scene.h"
#include "screen_world.h"

namespace tv::test {
namespace {

// Fixture for tests that drive the world map scene through simulated steps and button presses,
// then read the results from the scene, the menu cursor and g_SaveData. A test first places routes
// and fills g_SaveData, then calls Map(), because the scene takes the walker's cell and the
// arrival conditions from there as it starts. To start again within a test, the scenes are
// deleted, the globals set anew and the scene run once more. The checks rely on m_nState: 1 while
// the walker stands free, 2 while the entry menu is open.
class WorldMapScene : public cScreenWorld {
protected:
    void SetUp() override
    {
        cScreenWorld::SetUp();
        // The tests' routes are laid out around this start cell: (10, 7) is one step right, (8, 7)
        // one step left, and (9, 7) is under the walker.
        g_SaveData.m_nMapX = 9;
        g_SaveData.m_nMapY = 7;
    }
    cWorldMapScene* Map()
    {
        g_SceneManager.m_nCurrent = SCENE_WORLD_MAP;
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
        return Current<cWorldMapScene>();
    }
    CursorPos Cell() const { return g_MenuCursor.Cur(); }
    // A stage route at (x, y) for stage number `stage` whose file exists.
    cMapRoute& StageRoute(int x, int y, int stage, const char* file = "data\\stg4\\forest-1.stg4")
    {
        cMapRoute& r = AddRoute(x, y);
        r.m_nRouteKind = MAPROUTE_STAGE;
        // The stage number doubles as the index of the clear flag, so setting m_Flags[stage] to 1
        // makes this route count as cleared.
        r.m_nClearFlag = stage;
        r.m_strStageFile = file;
        r.m_strCaption = "森";
        return r;
    }
};

TEST_F(WorldMapScene, ActiveRouteIsTheFirstWhoseTestsPass)
{
    // The variable is the left operand and varValue the right: compare 5 with variable 6 and value
    // 7 asks whether 6 < 7, which passes.
    struct Case {
        int32_t needFlag, varIndex, varValue, compare, needScore;
        int32_t var;   // value of variable 5
        bool flag3;    // flag 3 set
        bool passes;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, false, true},
        {-2, 0, 0, 0, 0, 0, false, true},     // no flag test below 1
        {3, 0, 0, 0, 0, 0, false, false},
        {3, 0, 0, 0, 0, 0, true, true},
        {0, 5, 7, 0, 0, 7, false, true},      // =
        {0, 5, 7, 1, 0, 7, false, false},     // not =
        {0, 5, 7, 2, 0, 7, false, true},      // >=
        {0, 5, 7, 3, 0, 8, false, false},     // <=
        {0, 5, 7, 4, 0, 7, false, false},     // >
        {0, 5, 7, 5, 0, 6, false, true},      // <
        {0, 5, 4, 6, 0, -12, false, true},    // divisible on the magnitude
        {0, 5, 0, 6, 0, 5, false, true},      // divisible by 0 passes
        {0, 5, 0, 7, 0, 5, false, false},     // not divisible by 0 fails
        {0, 5, 4, 7, 0, 6, false, true},
        {0, 5, 1, 8, 0, 1, false, false},     // an unknown operator fails
        {0, 0, 0, 0, 500, 0, false, false},   // total score 400 is short
        {0, 0, 0, 0, 400, 0, false, true},
    };
    // The score bound is inclusive: with 400 in total a route needing 400 passes and one needing
    // 500 does not.
    g_SaveData.m_nTotalScore = 400;
    for (const Case& c : cases) {
        cMapPoint point;
        point.m_Routes.assign(1, cMapRoute());
        cMapRoute& r = point.m_Routes[0];
        r.m_nNeedFlag = c.needFlag;
        r.m_nVarIndex = c.varIndex;
        r.m_nVarValue = c.varValue;
        r.m_nVarCompare = c.compare;
        r.m_nNeedScore = c.needScore;
        // Variables and flags are global and outlive a row, so both are written for each row,
        // while the point and its route are built anew.
        g_SaveData.m_Vars[5] = c.var;
        g_SaveData.m_Flags[3] = c.flag3 ? 1 : 0;
        EXPECT_EQ(ActiveMapRoute(&point) != nullptr, c.passes)
            << c.needFlag << " " << c.compare << " " << c.varValue << " " << c.var << " " << c.needScore;
    }
    // Route 0 fails on its flag and routes 1 and 2 both pass, so icon 1 shows that the earlier of
    // two passing routes is chosen.
    cMapPoint point;
    point.m_Routes.assign(3, cMapRoute());
    point.m_Routes[0].m_nNeedFlag = 4;   // not set
    point.m_Routes[1].m_nIcon = 1;
    point.m_Routes[2].m_nIcon = 2;
    ASSERT_NE(ActiveMapRoute(&point), nullptr);
    EXPECT_EQ(ActiveMapRoute(&point)->m_nIcon, 1);
    EXPECT_EQ(ActiveMapRoute(nullptr), nullptr);
}

TEST_F(WorldMapScene, WalkerTurnsWhereItCannotStep)
{
    cMapRoute& wall = AddRoute(9, 6);
    wall.m_nRouteKind = MAPROUTE_BLOCK;
    g_SaveData.m_nMapX = 11;
    g_SaveData.m_nMapY = 7;
    cWorldMapScene* map = Map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(m_vMusic.front(), std::make_pair(1, 0));
    // The view starts 9 columns left of the walker here: 11 - 9 = 2. With 32-pixel cells the
    // cursor is then drawn at (11 - 2) * 32 = 288 and 7 * 32 = 224, as checked below.
    EXPECT_EQ(map->m_nViewX, 2);
    EXPECT_EQ(map->m_nViewY, 0);

    Step(kDirRight);   // rock at x 12
    EXPECT_EQ(Cell().nCol, 11);
    EXPECT_EQ(map->m_nFacing, 3) << "the facing changes even when the step is refused";
    // A refused step still records the cell the walker stands on as the previous one.
    EXPECT_EQ(g_SaveData.m_nPrevMapX, 11);
    EXPECT_EQ(g_SaveData.m_nPrevMapY, 7);
    EXPECT_EQ(Cell().nX, 288);
    EXPECT_EQ(Cell().nY, 224);

    Step(kDirLeft | kDirDown);
    EXPECT_EQ(Cell().nCol, 10) << "left wins over down";
    EXPECT_EQ(Cell().nRow, 7);
    EXPECT_EQ(map->m_nViewX, 1);
    EXPECT_EQ(g_SaveData.m_nMapDir, 2);

    Step(kDirLeft);
    Step(kDirUp);   // the wall route at (9, 6)
    EXPECT_EQ(Cell().nCol, 9);
    EXPECT_EQ(Cell().nRow, 7);
    EXPECT_EQ(map->m_nFacing, 1);

    g_SaveData.m_nMapX = 0;
    g_SaveData.m_nMapY = 0;
    // The position is read when the scene starts, so the running scene has to go first; the old
    // map pointer is replaced along with it.
    g_SceneManager.DeleteAllScenes();
    map = Map();
    Step(kDirLeft);
    Step(kDirUp);
    EXPECT_EQ(Cell().nCol, 0) << "the map's edge holds the walker";
    EXPECT_EQ(Cell().nRow, 0);
}

TEST_F(WorldMapScene, RouteWaitingForConfirmOpensTheEntryMenuOnConfirmOnly)
{
    WriteStage("data/stg4/forest-1.stg4_870");
    cMapRoute& r = StageRoute(10, 7, 3);
    // With this set, arriving leaves the scene in state 1 and the menu waits for confirm; without
    // it, arriving opens the menu.
    r.m_bPassable = 1;
    r.m_nEntryVarFlag = 1;
    r.m_nEntryVar = 5;
    r.m_nEntryValue = 2;
    cWorldMapScene* map = Map();
    Step(kDirRight);
    EXPECT_EQ(map->m_nState, 1);
    // The key is built from the file name and the entry variable: "forest-1.stg4" is cut to
    // "forest", then variable 5 gives "_c005" and value 2 gives "_2".
    EXPECT_EQ(g_SaveData.m_sStageKey, "data\\stg4\\forest_c005_2.") << "the route information";
    // Drops the text drawn so far, so that the search below sees one frame only.
    TakeDrawnText();
    Frame();
    EXPECT_NE(TakeDrawnText().find("森"), std::string::npos) << "the route's name is shown";
    TakeSounds();

    Press(kButtonConfirm);
    EXPECT_EQ(map->m_nState, 2);
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 1) << "the entry menu opens on its second text";
    Press(kButtonConfirm);   // "やっぱりやめる"
    EXPECT_EQ(map->m_nState, 1);
    EXPECT_EQ(Cell().nCol, 10) << "the walker stays on a route that waits for confirm";

    // The menu opens on its second text again, so one step up is needed to reach the entry that
    // starts the stage.
    Press(kButtonConfirm);
    Step(kDirUp);
    Press(kButtonConfirm);   // "ステージに挑む"
    EXPECT_EQ(g_SceneManager.m_nRequested, SCENE_PLAY);
    EXPECT_EQ(g_SaveData.m_pRoute, &g_WorldMap.m_Points[0].m_Routes[0]);
    EXPECT_EQ(g_SaveData.m_nStageNo, 3);
    EXPECT_EQ(g_SaveData.m_nArea, 1);
    EXPECT_EQ(g_SaveData.m_nEntryVar, 5);
    EXPECT_EQ(g_SaveData.m_sStageFile, "data\\stg4\\forest.");
    EXPECT_EQ(g_SaveData.m_bAreaStage, 1u);
    EXPECT_EQ(g_SaveData.m_nStartLives, kUnlimitedLives);
    ASSERT_TRUE(RunUntil(SCENE_PLAY, -1, 10) || g_SceneManager.m_nCurrent == SCENE_PLAY);
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_WORLD_MAP);
}

TEST_F(WorldMapScene, DecliningAMenuOpenedOnArrivalSendsTheWalkerBack)
{
    StageRoute(8, 7, 4, "data\\stg4\\missing.stg4");
    cWorldMapScene* map = Map();
    Step(kDirLeft);
    EXPECT_EQ(map->m_nState, 2) << "a route that does not wait opens its menu at once";
    EXPECT_EQ(m_pBoxes->Count(), 1u) << "the stage that cannot be read is told";
    Step(kDirUp);
    Press(kButtonConfirm);   // "yes" is refused for a stage that did not load
    // SCENE_TITLE is what the request reads when no scene was asked for, so this checks that play
    // was not requested.
    EXPECT_EQ(g_SceneManager.m_nRequested, SCENE_TITLE);
    EXPECT_EQ(map->m_nState, 1);
    EXPECT_EQ(Cell().nCol, 9) << "back on the cell it came from";
    EXPECT_EQ(Cell().nRow, 7);
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(WorldMapScene, ClearedRouteIsEnteredAgainOnlyWhenReenterable)
{
    cMapRoute& r = StageRoute(10, 7, 6);
    g_SaveData.m_Flags[6] = 1;
    cWorldMapScene* map = Map();
    Step(kDirRight);
    Press(kButtonConfirm);
    EXPECT_EQ(map->m_nState, 1) << "cleared and not re-enterable";
    // r refers to the route in the live map, so the change takes effect at the next confirm
    // without restarting the scene.
    r.m_bReenterable = 1;
    Press(kButtonConfirm);
    EXPECT_EQ(map->m_nState, 2);
}

TEST_F(WorldMapScene, LeavingAStageUnclearedStepsBackOnlyWhileTheRouteIsUncleared)
{
    StageRoute(10, 7, 3);
    for (bool cleared : {false, true}) {
        g_SaveData.m_Flags[3] = cleared ? 1 : 0;
        g_SaveData.m_nMapX = 10;
        g_SaveData.m_nMapY = 7;
        g_SaveData.m_nPrevMapX = 9;
        g_SaveData.m_nPrevMapY = 7;
        // The step-back mark is used up in both passes, but only the uncleared one moves the
        // walker from column 10 to the previous column 9.
        g_SaveData.m_bStepBack = 1;
        g_SceneManager.DeleteAllScenes();
        g_SceneManager.m_nPrevious = SCENE_PLAY;
        Map();
        EXPECT_EQ(g_SaveData.m_bStepBack, 0u);
        EXPECT_EQ(Cell().nCol, cleared ? 10 : 9) << cleared;
    }
}

TEST_F(WorldMapScene, StandingOnARouteThatDoesNotWaitEntersItAfterTheFadeUnlessFromTheMapMenu)
{
    WriteStage("data/stg4/forest-1.stg4_870");
    StageRoute(9, 7, 3);
    g_SceneManager.m_nPrevious = SCENE_MAP_MENU;
    Map();
    EXPECT_EQ(g_SceneManager.m_nRequested, SCENE_TITLE) << "back from the map menu: no entry";

    g_SceneManager.DeleteAllScenes();
    // Map() would stop at the world map; here the scene is started by hand and runs on into play
    // with no button pressed.
    g_SceneManager.m_nCurrent = SCENE_WORLD_MAP;
    g_SceneManager.m_nPrevious = SCENE_TITLE;
    ASSERT_TRUE(RunUntil(SCENE_PLAY, -1, 10) || g_SceneManager.m_nCurrent == SCENE_PLAY);
    EXPECT_EQ(g_SaveData.m_nStageNo, 3);
    EXPECT_EQ(g_SaveData.m_nPrevMapX, 9);
    EXPECT_TRUE(m_vSounds.empty()) << "no menu, no confirm sound";
}

TEST_F(WorldMapScene, AutosaveOnlyAfterPlay)
{
    g_SaveData.m_bAutoSave = 1;
    // Slots count from 0 and file names from 1, so slot 3 is saved as Story04.dat.
    g_SaveData.m_nSlot = 3;
    g_SceneManager.m_nPrevious = SCENE_MAP_MENU;
    Map();
    // Checked before the return from play, which creates this very file.
    EXPECT_FALSE(m_Dir.Exists("user_data/story/Story04.dat"));
    g_SceneManager.DeleteAllScenes();
    g_SceneManager.m_nPrevious = SCENE_PLAY;
    Map();
    EXPECT_TRUE(m_Dir.Exists("user_data/story/Story04.dat"));
    EXPECT_EQ(g_SaveSlots[3].m_bUsed, 1u);
    EXPECT_TRUE(m_pBoxes->Texts().empty());
}

// Autosave on in a game that has no slot (or one no slot list holds): coming back
// from play saves nothing and shows no failure.
TEST_F(WorldMapScene, AutosaveWithoutASlotIsQuiet)
{
    // No slot, one past the last slot, and a negative number other than -1.
    for (int slot : {-1, kSaveSlotCount, -7}) {
        SCOPED_TRACE(slot);
        g_SaveData.m_bAutoSave = 1;
        g_SaveData.m_nSlot = slot;
        g_SceneManager.DeleteAllScenes();
        g_SceneManager.m_nPrevious = SCENE_PLAY;
        Map();
        // A few more frames, so that a box or save that came late would be noticed too.
        Frames(3);
        EXPECT_TRUE(m_pBoxes->Texts().empty());
        EXPECT_FALSE(IsCloseRequested());
        // is_empty throws if the folder does not exist, so this check also depends on
        // user_data/story being there.
        EXPECT_TRUE(std::filesystem::is_empty(m_Dir.Path() / "user_data" / "story"));
    }
}

TEST_F(WorldMapScene, UnlimitedLivesShowAsInfinity)
{
    g_SaveData.m_nLives = kUnlimitedLives;
    Map();
    TakeDrawnText();
    Frame();
    EXPECT_NE(TakeDrawnText().find("∞"), std::string::npos);
    // Changed while the scene runs: the next frame must already show the new number.
    g_SaveData.m_nLives = 12;
    Frame();
    EXPECT_NE(TakeDrawnText().find("12"), std::string::npos);
}

TEST_F(WorldMapScene, CancelOpensTheMapMenu)
{
    cWorldMapScene* map = Map();
    // Moves from row 7 to row 8, so that the check of m_nMapY shows the save data following the
    // walker before the menu opens.
    Step(kDirDown);
    TakeSounds();
    Press(kButtonCancel);
    EXPECT_EQ(TakeSounds(), std::vector<int>{4});
    EXPECT_EQ(g_SaveData.m_nMapY, 8);
    ASSERT_TRUE(RunUntil(SCENE_MAP_MENU, 1));
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_WORLD_MAP);
    (void)map;
}

} // namespace
} // namespace tv::test
