// The stage select: the listed stages and their paging, the challenge file names,
// a stage that cannot be read, entering a stage and the row remembered for the next
// visit, and the way back to the title.
#include <gtest/gtest.h>

#include "screens/stage_select_scene.h"
#include "screen_world.h"

namespace tv::test {
namespace {

// Starts the stage select in challenge mode from a known state: game mode 1 and 40 empty challenge
// records. The listing tests set the stage counts before they call Select.
class StageSelectScene : public cScreenWorld {
protected:
    void SetUp() override
    {
        cScreenWorld::SetUp();
        // The remembered row and top are statics that outlive a scene. Without this reset, a
        // choice confirmed in one test would move the cursor in the next.
        cStageSelectScene::s_nRememberedRow = 0;
        cStageSelectScene::s_nRememberedTop = 0;
        g_GameType = GAMETYPE_CHALLENGE;
        g_GameMode = 1;
        g_SaveData.m_ChallengeRecs.assign(40, cSaveIntPair());
    }
    void TearDown() override
    {
        cStageSelectScene::s_nRememberedRow = 0;
        cStageSelectScene::s_nRememberedTop = 0;
        cScreenWorld::TearDown();
    }
    cStageSelectScene* Select()
    {
        // The old scenes go first, so the returned pointer is to a new scene and one from an
        // earlier call must not be used again.
        g_SceneManager.DeleteAllScenes();
        g_SceneManager.m_nCurrent = SCENE_STAGE_SELECT;
        EXPECT_TRUE(RunUntil(SCENE_STAGE_SELECT, 1));
        // Empties the sound list so that a later TakeSounds holds only what the test's own presses
        // played.
        TakeSounds();
        return Current<cStageSelectScene>();
    }
    // The row counts from the start of the whole list, not from the top of the visible page.
    int Row() const { return g_MenuCursor.Cur().nRow; }
};

TEST_F(StageSelectScene, ChallengeFileNamesCarryTwoDigitsAndTheAreaPart)
{
    EXPECT_EQ(ChallengeStageFileName(12), "data\\stg4\\c12-1.stg4");
    EXPECT_EQ(ChallengeStageFileName(3), "data\\stg4\\c03-1.stg4");
}

TEST_F(StageSelectScene, OnlyTheOpenStagesAreListed)
{
    g_SystemData.m_bAllChallengeOpen = 0;
    g_SaveData.m_nChallengeOpen = 1;
    cStageSelectScene* select = Select();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(m_vMusic.front(), std::make_pair(2, 0));
    EXPECT_EQ(select->m_nListed, 1);
    EXPECT_EQ(select->m_nRows, 1);
    Step(kDirDown);
    Step(kDirRight);
    EXPECT_EQ(Row(), 0);
    EXPECT_EQ(select->m_nTop, 0);
    EXPECT_EQ(g_SaveData.m_sStageFile, "data\\stg4\\c01.") << "the stage under the cursor";
}

TEST_F(StageSelectScene, TwentyFiveStagesShowTenRowsAndPageByNine)
{
    // From row 0, right gives top 9 and row 9. The next top would be 18 but is held at 25 - 10 =
    // 15, while the row still goes on to 18.
    g_SystemData.m_nChallengeStages = 25;
    cStageSelectScene* select = Select();
    EXPECT_EQ(select->m_nRows, 10);
    Step(kDirRight);
    EXPECT_EQ(select->m_nTop, 9);
    EXPECT_EQ(Row(), 9);
    Step(kDirRight);
    EXPECT_EQ(select->m_nTop, 15) << "the page stops at the end of the list";
    EXPECT_EQ(Row(), 18);
    Step(kDirRight);
    EXPECT_EQ(Row(), 24) << "on the last page right goes to the last stage";
    EXPECT_EQ(select->m_nRows, 10);
    // From top 15 and row 24, left takes nine off both: top 6 and row 15, which is stage 16, at y
    // 160 + 32 * 9 = 448.
    Step(kDirLeft);
    EXPECT_EQ(select->m_nTop, 6);
    EXPECT_EQ(g_MenuCursor.Cur().nY, 160 + 32 * (Row() - 6));
    EXPECT_EQ(g_SaveData.m_sStageFile, "data\\stg4\\c16.");
}

TEST_F(StageSelectScene, StageThatCannotBeReadIsRefusedWithItsMessage)
{
    Select();
    Press(kButtonConfirm);
    EXPECT_EQ(TakeSounds(), std::vector<int>{3});
    ASSERT_EQ(m_pBoxes->Count(), 1u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].m_strText, "ステージファイル data\\stg4\\c01-1.stg4 が読み込めません！");
    EXPECT_EQ(Current<cStageSelectScene>()->m_nState, 1);
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(StageSelectScene, EnteringAStageSetsItUpAndItsRowIsRememberedForTheNextVisit)
{
    WriteStage("data/stg4/c07-1.stg4_870");
    // Index 1 is the game mode chosen in SetUp. With limited lives and a start of 3, entering the
    // stage leaves m_nLives at 2.
    g_SystemData.m_UnlimitedLives[1] = 0;
    g_SystemData.m_StartLives[1] = 3;
    g_SystemData.m_nChallengeStages = 25;
    Select();
    Step(kDirRight);   // row 9
    for (int i = 0; i < 2; ++i) Step(kDirUp);
    for (int i = 0; i < 3; ++i) Step(kDirUp);   // row 4, top 4
    Step(kDirDown);
    Step(kDirDown);    // row 6: stage 7
    ASSERT_EQ(Row(), 6);
    const int top = Current<cStageSelectScene>()->m_nTop;
    Press(kButtonConfirm);
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});
    EXPECT_EQ(g_SceneManager.m_nRequested, SCENE_PLAY);
    EXPECT_EQ(g_SaveData.m_nStageNo, 7);
    EXPECT_EQ(g_SaveData.m_nArea, 1);
    EXPECT_EQ(g_SaveData.m_bAreaStage, 1u);
    EXPECT_EQ(g_SaveData.m_nStartLives, 3);
    EXPECT_EQ(g_SaveData.m_nLives, 2);
    EXPECT_EQ(g_SaveData.m_sStageFile, "data\\stg4\\c07.");
    ASSERT_TRUE(RunUntil(SCENE_PLAY, -1, 10) || g_SceneManager.m_nCurrent == SCENE_PLAY);
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_STAGE_SELECT);

    // This scene is new, so the row and top have to come from the remembered statics.
    cStageSelectScene* again = Select();
    EXPECT_EQ(Row(), 6);
    EXPECT_EQ(again->m_nTop, top);
    EXPECT_EQ(g_MenuCursor.Cur().nY, 160 + 32 * (6 - top));
}

TEST_F(StageSelectScene, CancelReturnsToTheTitle)
{
    Select();
    // Moves off row 0, so that the 0 expected at the end shows the cancelled row was not stored.
    Step(kDirDown);
    Press(kButtonCancel);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
    ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_STAGE_SELECT);
    EXPECT_EQ(cStageSelectScene::s_nRememberedRow, 0) << "only a confirmed choice is remembered";
}

TEST_F(StageSelectScene, RankingButtonsFollowTheChallengeRankingSwitch)
{
    cStageSelectScene* select = Select();
    Press(kButtonRankView);
    EXPECT_EQ(g_SaveData.m_bRankView, 1u);
    EXPECT_EQ(TakeSounds(), std::vector<int>{6});
    Press(kButtonRankGenre);
    EXPECT_EQ(g_SaveData.m_nRankGenre, 1);
    EXPECT_EQ(TakeSounds(), std::vector<int>{6});

    // The view was switched on above; with ranking off for this mode, a press leaves it off and
    // plays nothing.
    g_SystemData.m_GameModes[1].m_bRanking = 0;
    Press(kButtonRankView);
    EXPECT_EQ(g_SaveData.m_bRankView, 0u);
    EXPECT_TRUE(TakeSounds().empty());
    (void)select;
}

} // namespace
} // namespace tv::test
