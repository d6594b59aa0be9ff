// The title screen driven by scripted input: its rows of enabled commands, the game
// type and mode each command sets, the slot lists of new story and continue, the
// file requests of free play and replay, and the screens it hands over to.
#include <gtest/gtest.h>

#include "records/record_test_util.h"
#include "screens/game_start.h"
#include "screens/title_scene.h"
#include "screens/world_map_scene.h"
#include "screen_world.h"

namespace tv::test {
namespace {

// Fixture for the tests below. State codes they rely on: `m_nState` is 1 on the title menu, 2 on
// the slot list of new story and 3 on that of continue. Settings go into the globals before the
// title is brought up.
class TitleScene : public cScreenWorld {
protected:
    // Clears the whole menu first, so the result does not depend on what was enabled before. The
    // kinds are used directly as indices and must lie inside `m_TitleMenu`.
    void EnableOnly(std::initializer_list<int> kinds)
    {
        for (cCmd& cmd : g_SystemData.m_TitleMenu) cmd.m_bEnabled = 0;
        for (int k : kinds) g_SystemData.m_TitleMenu[static_cast<size_t>(k)].m_bEnabled = 1;
    }
    // Uses EXPECT rather than ASSERT because a gtest ASSERT can only return from a void function.
    // The test therefore goes on even when the title did not come up.
    cTitleScene* Title()
    {
        EXPECT_TRUE(RunUntil(SCENE_TITLE, 1));
        return Current<cTitleScene>();
    }
    int Row() const { return g_MenuCursor.Cur().nRow; }
    // From the menu: down `rows` times, then confirm.
    void Choose(int rows)
    {
        // Steps count from the row the cursor is on now, not from the top. Where a test does not
        // narrow the menu, rows equal kinds: 1 continue, 2 challenge, 3 free play, 5 options.
        for (int i = 0; i < rows; ++i) Step(kDirDown);
        Press(kButtonConfirm);
    }
};

TEST_F(TitleScene, RowsAreTheEnabledCommandsInListOrderAndWrap)
{
    // The gap between the two kinds keeps row and kind apart: row 0 is kind 1 and row 1 is kind 6.
    EnableOnly({1, 6});
    cTitleScene* title = Title();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->m_nCount, 2);
    EXPECT_EQ(title->m_Kinds[0], 1);
    EXPECT_EQ(title->m_Kinds[1], 6);
    EXPECT_EQ(m_vMusic.front(), std::make_pair(0, 0)) << "the title's music channel";
    // Bitmap menu: x = 288 - GameMode width / 2.
    EXPECT_EQ(title->m_nMenuX, 288 - 96 / 2);

    Step(kDirDown);
    EXPECT_EQ(Row(), 1);
    Step(kDirDown);
    EXPECT_EQ(Row(), 0) << "down from the last row wraps to the first";
    Step(kDirUp);
    EXPECT_EQ(Row(), 1);
    // The first row is at 240 and rows are 32 apart, so row 1 is at 272.
    EXPECT_EQ(g_MenuCursor.Cur().nY, 240 + 32);

    Press(kButtonCancel);
    EXPECT_EQ(title->m_nState, 1) << "cancel does nothing on the title menu";
    // The list is empty even though three cursor moves came before, so moving adds no sound to it.
    EXPECT_TRUE(TakeSounds().empty());

    Press(kButtonConfirm);   // quit
    EXPECT_EQ(g_GameType, GAMETYPE_QUIT);
    EXPECT_TRUE(IsCloseRequested());
    EXPECT_FALSE(IsFatalCloseRequested());
    // Across these tests sound 1 goes with an accepted choice, 2 with cancel and 3 with a refused
    // slot.
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});
}

TEST_F(TitleScene, CursorStartsOnTheLastChoice)
{
    struct Case {
        std::vector<int> enabled;
        int32_t gameType;
        int wantRow;
    };
    // Options is kind 5. With all seven enabled that is row 5; among 0, 2, 5, 6 it is the third,
    // so row 2. Continue is kind 1, and when it is disabled the number 1 itself serves as the row.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6}, GAMETYPE_OPTIONS, 5},
        {{0, 2, 5, 6}, GAMETYPE_OPTIONS, 2},   // its position among the enabled
        {{0, 2, 6}, GAMETYPE_CONTINUE, 1},     // disabled kind: the row of that number
        {{0, 6}, GAMETYPE_OPTIONS, 5},         // no such row: the first move wraps it
    };
    for (const Case& c : cases) {
        for (cCmd& cmd : g_SystemData.m_TitleMenu) cmd.m_bEnabled = 0;
        for (int k : c.enabled) g_SystemData.m_TitleMenu[static_cast<size_t>(k)].m_bEnabled = 1;
        g_GameType = c.gameType;
        // Dropping the scenes makes the next frame build a new title, which picks its starting row
        // then. The enabled flags and the game type must be set before this.
        g_SceneManager.DeleteAllScenes();
        Frame();
        EXPECT_EQ(Row(), c.wantRow) << c.gameType;
    }
    // Carries on from the last case, so that case must stay last: commands 0 and 6 are enabled and
    // the cursor is on row 5. No key is pressed; running frames is enough to bring the row into
    // range.
    Title();
    Frame();
    EXPECT_EQ(Row(), 0) << "row 5 of a two-row menu wraps to row 0";
}

TEST_F(TitleScene, NewStoryWithoutSlotsGoesStraightToTheMap)
{
    // With slots off, confirming new story skips the slot list of state 2.
    g_SystemData.m_bSaveSlots = 0;
    // The lives settings are indexed by game mode, and new story is mode 0.
    g_SystemData.m_UnlimitedLives[0] = 0;
    g_SystemData.m_StartLives[0] = 3;
    // A leftover from an earlier game, which starting a new one has to wipe.
    g_SaveData.m_nScore = 77;
    Title();
    Press(kButtonConfirm);
    ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    EXPECT_EQ(g_GameType, GAMETYPE_NEW_STORY);
    EXPECT_EQ(g_GameMode, 0);
    EXPECT_EQ(g_RankingEnabled, 1);
    // Slot -1 stands for no slot, and auto-save is off along with it.
    EXPECT_EQ(g_SaveData.m_nSlot, -1);
    EXPECT_EQ(g_SaveData.m_bAutoSave, 0u);
    EXPECT_EQ(g_SaveData.m_nScore, 0) << "a new game's record";
    // The same cell, (9, 7), is the start of a newly made `cWorldMap`.
    EXPECT_EQ(g_SaveData.m_nMapX, 9);
    EXPECT_EQ(g_SaveData.m_nMapY, 7);
    EXPECT_EQ(g_SaveData.m_nStartLives, 3);
    // One less than the starting lives: 3 gives 2.
    EXPECT_EQ(g_SaveData.m_nLives, 2);
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_TITLE);
}

TEST_F(TitleScene, NewStoryTakesAFreeSlotAndRefusesAUsedOne)
{
    // Must be saved before the list is opened for the slot to show as used. Slots count from 0
    // here but from 1 in file names, so slot 1 is Story02.dat.
    g_SaveData.SaveToSlot(0);
    Title();
    Press(kButtonConfirm);
    cTitleScene* title = Current<cTitleScene>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->m_nState, 2);
    EXPECT_EQ(title->m_nRows, 10);
    EXPECT_EQ(g_SaveSlots[0].m_bUsed, 1u);
    TakeSounds();

    Press(kButtonConfirm);   // slot 1 holds a save
    EXPECT_EQ(TakeSounds(), std::vector<int>{3});
    // A refusal leaves the list open, so another slot can be picked without going back to the
    // menu.
    EXPECT_EQ(title->m_nState, 2);

    Step(kDirDown);
    Press(kButtonConfirm);
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});
    // One step down from the used slot 0 gives index 1. Unlike a game without slots, it has
    // auto-save on.
    EXPECT_EQ(g_SaveData.m_nSlot, 1);
    EXPECT_EQ(g_SaveData.m_bAutoSave, 1u);
    EXPECT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
}

TEST_F(TitleScene, ContinueRefusesAnEmptySlotAndCancelGivesTheMenuBack)
{
    Title();
    Choose(1);
    cTitleScene* title = Current<cTitleScene>();
    ASSERT_EQ(title->m_nState, 3);
    TakeSounds();
    Press(kButtonConfirm);
    EXPECT_EQ(TakeSounds(), std::vector<int>{3});
    EXPECT_EQ(title->m_nState, 3);

    Press(kButtonCancel);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
    EXPECT_EQ(title->m_nState, 1);
    EXPECT_EQ(Row(), 1) << "the title menu's cursor comes back as it was";
    // The slot list has its own cursor entry on top of the menu's. Cancel must take it off again,
    // or the depth would stay above 1 and the menu's row would not return.
    EXPECT_EQ(g_MenuCursor.Depth(), 1u);
}

TEST_F(TitleScene, ContinueLoadsTheChosenSlot)
{
    g_SaveData.m_nMapX = 3;
    g_SaveData.m_nMapY = 4;
    g_SaveData.m_nLives = kUnlimitedLives;
    g_SaveData.SaveToSlot(2);
    // Wipes the record in memory, so the 3 and 4 checked below can have come only from the slot
    // file.
    g_SaveData.Reset();
    g_SystemData.m_UnlimitedLives[0] = 0;
    g_SystemData.m_StartLives[0] = 4;
    SetProgressRulesFromGameData();
    Title();
    Choose(1);
    Step(kDirDown);
    Step(kDirDown);
    Press(kButtonConfirm);
    ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    EXPECT_EQ(g_GameType, GAMETYPE_CONTINUE);
    EXPECT_EQ(g_SaveData.m_nMapX, 3);
    EXPECT_EQ(g_SaveData.m_nMapY, 4);
    // The unlimited count gives way to the full starting number, 4, not to one less as in a new
    // game.
    EXPECT_EQ(g_SaveData.m_nLives, 4) << "unlimited lives of a save made under other rules";
}

// A slot whose file cannot be read whole is never played as some other game: the
// player is told, the slot list stays, and neither the record nor the file changes.
TEST_F(TitleScene, ContinueOnADamagedSlotSaysSoAndStaysOnTheList)
{
    g_SaveData.m_nMapX = 3;
    ASSERT_TRUE(g_SaveData.SaveToSlot(1));
    const std::string whole = m_Dir.ReadFile("user_data/story/Story02.dat");
    // Half the file keeps a good beginning, so the damage shows only when reading runs out of
    // data.
    const std::string damaged = whole.substr(0, whole.size() / 2);
    m_Dir.WriteFile("user_data/story/Story02.dat", damaged);
    g_SaveData.Reset();
    // 77 and 5 differ from what the slot holds (map column 3), so even a partly applied load would
    // be noticed.
    g_SaveData.m_nScore = 77;   // the game played before
    g_SaveData.m_nMapX = 5;
    Title();
    Choose(1);
    cTitleScene* title = Current<cTitleScene>();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->m_nState, 3);
    EXPECT_EQ(g_SaveSlots[1].m_bUsed, 1u) << "a damaged file still shows as a used slot";
    Step(kDirDown);
    // Counted just before confirming, so that the one added box is known to come from this choice.
    const size_t boxes = m_pBoxes->Texts().size();
    Press(kButtonConfirm);
    ASSERT_EQ(boxes + 1, m_pBoxes->Texts().size());
    EXPECT_EQ("user_data\\story\\Story02.dat の読み込みに失敗しました！", m_pBoxes->Texts().back());
    // Gives a wrongly requested scene change time to happen before the checks.
    Frames(5);
    EXPECT_EQ(Current<cTitleScene>(), title);
    EXPECT_EQ(title->m_nState, 3) << "still on the slot list";
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 1);
    EXPECT_EQ(g_SaveData.m_nScore, 77);
    EXPECT_EQ(g_SaveData.m_nMapX, 5);
    EXPECT_FALSE(IsCloseRequested());
    EXPECT_EQ(damaged, m_Dir.ReadFile("user_data/story/Story02.dat"));

    // A readable save is still there to be chosen.
    m_Dir.WriteFile("user_data/story/Story01.dat", whole);
    // Cancel leaves the menu cursor on continue, so the next confirm reopens the list. Its cursor
    // then starts on the first row, not on row 1 where it stood.
    Press(kButtonCancel);
    Press(kButtonConfirm);   // continue again: the list is read anew
    Press(kButtonConfirm);   // slot 1
    ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    EXPECT_EQ(g_SaveData.m_nMapX, 3);
}

// A slot file of nothing but zero bytes (what a crash or a full disk leaves) is a
// damaged save, not a save of version 0 that would put the walker at map cell (0, 0):
// continuing it shows the load-failure box, and the file stays as it is.
TEST_F(TitleScene, ContinueOnASlotOfOnlyZeroBytesSaysItCannotBeRead)
{
    ASSERT_TRUE(g_SaveData.SaveToSlot(0));
    // The zeros are as many as the real save had bytes, so the length alone does not give the
    // damage away.
    const std::string zeros(m_Dir.ReadFile("user_data/story/Story01.dat").size(), '\0');
    m_Dir.WriteFile("user_data/story/Story01.dat", zeros);
    g_SaveData.Reset();
    // Column 5 differs from 0, so a load that took the zeros as data would change it.
    g_SaveData.m_nMapX = 5;
    Title();
    Choose(1);
    cTitleScene* title = Current<cTitleScene>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(g_SaveSlots[0].m_bUsed, 1u);
    const size_t boxes = m_pBoxes->Texts().size();
    Press(kButtonConfirm);
    ASSERT_EQ(boxes + 1, m_pBoxes->Texts().size());
    EXPECT_EQ("user_data\\story\\Story01.dat の読み込みに失敗しました！", m_pBoxes->Texts().back());
    Frames(5);
    EXPECT_EQ(Current<cTitleScene>(), title);
    EXPECT_EQ(title->m_nState, 3) << "still on the slot list";
    EXPECT_EQ(g_SaveData.m_nMapX, 5);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two long strings of zero
    // bytes.
    EXPECT_TRUE(zeros == m_Dir.ReadFile("user_data/story/Story01.dat"));
}

// A save of a program that kept 1000 game variables, continued on a map whose route
// tests variable 1000: the variable is there, and the game goes on.
TEST_F(TitleScene, ContinueOnAnOldSaveReachesEveryVariable)
{
    // The save stands on the cell that gets the route below, so the map scene meets that route's
    // test on arrival.
    g_SaveData.m_nMapX = 4;
    g_SaveData.m_nMapY = 5;
    m_Dir.WriteFile("user_data/story/Story01.dat", ToString(WriteAtVersion(g_SaveData, 753)));
    g_SaveData.Reset();
    cMapRoute& route = AddRoute(4, 5);
    route.m_nVarIndex = 1000;
    route.m_nVarCompare = 0;   // equal to
    route.m_nVarValue = 0;
    Title();
    Choose(1);
    Press(kButtonConfirm);
    ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    EXPECT_FALSE(IsCloseRequested());
    // Loading brings both lists up to the current count, the retry copy as well as the live one.
    EXPECT_EQ(static_cast<size_t>(kGameVarCount), g_SaveData.m_Vars.size());
    EXPECT_EQ(static_cast<size_t>(kGameVarCount), g_SaveData.m_RetryVars.size());
    cWorldMapScene* map = Current<cWorldMapScene>();
    ASSERT_NE(map, nullptr);
    // A variable the old save did not hold reads 0, which satisfies the test "equal to 0".
    EXPECT_EQ(&route, map->m_pRoute) << "the route's test of variable 1000 passes";
}

TEST_F(TitleScene, SlotListPagesByNineAndStopsAtTheLastSlot)
{
    Title();
    Choose(1);
    cTitleScene* title = Current<cTitleScene>();
    Step(kDirRight);
    // Ten rows are visible but a page moves nine, so one row stays in view across a page.
    EXPECT_EQ(title->m_nTop, 9);
    EXPECT_EQ(Row(), 9);
    for (int i = 0; i < 12; ++i) Step(kDirRight);
    // Twelve more pages would pass the end. With 99 slots and ten visible rows, the top stops at
    // 99 - 10 = 89 and the cursor at index 98.
    EXPECT_EQ(title->m_nTop, 89);
    EXPECT_EQ(Row(), 98) << "slot 99";
    // Row 98 is 98 - 89 = 9 lines below the top, which gives 160 + 144 = 304.
    EXPECT_EQ(g_MenuCursor.Cur().nY, 160 + 16 * 9);
    Step(kDirLeft);
    EXPECT_EQ(title->m_nTop, 80);
    EXPECT_EQ(Row(), 89);
}

TEST_F(TitleScene, ChallengeStartsAFreshRunWhenItsProgressCannotBeRead)
{
    g_SaveData.m_nScore = 5;
    Title();
    Choose(2);
    ASSERT_TRUE(RunUntil(SCENE_STAGE_SELECT, 1));
    EXPECT_EQ(g_GameType, GAMETYPE_CHALLENGE);
    EXPECT_EQ(g_GameMode, 1);
    // The earlier score of 5 is gone, and the fresh run has its 40 challenge records ready.
    EXPECT_EQ(g_SaveData.m_nScore, 0);
    EXPECT_EQ(g_SaveData.m_ChallengeRecs.size(), 40u);
}

TEST_F(TitleScene, FreePlayAndReplayLeaveOnlyWhenTheDialogLoadedAFile)
{
    Title();
    Choose(3);
    EXPECT_EQ(m_Host.m_nOpenStage, 1);
    // The mode is already 2 although no file was loaded, so it does not show that a free play has
    // begun.
    EXPECT_EQ(g_GameMode, 2);
    EXPECT_EQ(Current<cTitleScene>()->m_nState, 1) << "a cancelled dialog stays on the title";

    m_Host.m_fnOpenReplay = [] { return true; };
    // The cursor still stands on row 3 from free play, so one step down reaches row 4, replay.
    Choose(1);
    EXPECT_EQ(m_Host.m_nOpenReplay, 1);
    EXPECT_EQ(g_GameType, GAMETYPE_REPLAY);
    EXPECT_EQ(g_GameMode, 3);
    EXPECT_EQ(g_RankingEnabled, 0);
    ASSERT_TRUE(RunUntil(SCENE_PLAY, -1, 10) || g_SceneManager.m_nCurrent == SCENE_PLAY);
    Frame();
    EXPECT_NE(g_pPlayScene.load(), nullptr);
}

TEST_F(TitleScene, FreePlayPreparesTheStageTheDialogChose)
{
    // The file on disk carries a version suffix, while the dialog below passes the plain `.stg4`
    // name; loading has to find one from the other.
    WriteStage("data/stg4/own.stg4_870");
    g_SystemData.m_UnlimitedLives[2] = 0;
    g_SystemData.m_StartLives[2] = 9;
    m_Host.m_fnOpenStage = [] { return LoadStageForFreePlay("data\\stg4\\own.stg4", true); };
    Title();
    Choose(3);
    // The play scene is requested but not yet entered. The values below are set by the load
    // itself, before that scene runs.
    EXPECT_EQ(g_SceneManager.m_nRequested, SCENE_PLAY);
    // The extension is cut but its dot is kept.
    EXPECT_EQ(g_SaveData.m_sStageFile, "data\\stg4\\own.");
    EXPECT_EQ(g_SaveData.m_nStageNo, 1);
    EXPECT_EQ(g_SaveData.m_nArea, 1);
    EXPECT_EQ(g_SaveData.m_nStartLives, 9);
    EXPECT_EQ(g_SaveData.m_nLives, 8);
    EXPECT_EQ(g_LoadedStage.m_nStageW, 20);

    // This flag outranks the lives settings: the count becomes unlimited although
    // `m_UnlimitedLives[2]` is still 0.
    g_bFreeStageStart = 1;
    ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\own.stg4", true));
    EXPECT_EQ(g_SaveData.m_nLives, kUnlimitedLives) << "a FreeStage start";
    EXPECT_FALSE(LoadStageForFreePlay("data\\stg4\\none.stg4", true));
}

TEST_F(TitleScene, OptionsAreReachedWithTheirGameType)
{
    Title();
    Choose(5);
    ASSERT_TRUE(RunUntil(SCENE_OPTION, 1));
    EXPECT_EQ(g_GameType, GAMETYPE_OPTIONS);
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_TITLE);
}

TEST_F(TitleScene, TextMenuWindowIsSizedByTheLongestLabel)
{
    // Set before the title comes up, because the text menu's window is created along with it.
    g_SystemData.m_bTitlePictureMenu = 0;
    EnableOnly({0, 6});
    Title();
    ASSERT_EQ(g_ScreenSurfaces.size(), 1u);
    // "しゅうりょう" has six characters.
    EXPECT_EQ(g_ScreenSurfaces[0].nWidth, 32 * 6 + 34);
    // Two rows of 32 plus 2 make 66; the six-character label makes the width 192 + 34 = 226.
    EXPECT_EQ(g_ScreenSurfaces[0].nHeight, 32 * 2 + 2);
    EXPECT_EQ(Current<cTitleScene>()->m_nMenuX, 192);
}

TEST_F(TitleScene, MissingPictureClosesTheWindow)
{
    std::filesystem::remove(m_Dir.Path() / "bmp" / "Title.bmp");
    // Paths are cached, so the removal has to be followed by this for the next lookup to notice
    // it.
    InvalidatePathCache();
    Frame();
    EXPECT_TRUE(IsFatalCloseRequested());
    EXPECT_EQ(m_pBoxes->Count(), 1u);
    // No menu window is drawn from pictures that are not all there: the screen closes.
    EXPECT_TRUE(g_ScreenSurfaces.empty());
}

} // namespace
} // namespace tv::test
