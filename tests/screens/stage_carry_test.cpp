// What one stage hands to the next through the save data: the hero's carried
// statuses (stored at the clear, through a save slot and back, applied by the next
// area's build, partly dropped by a death), and the world-map position and hero start
// that the stage-clear command leaves.
#include <gtest/gtest.h>

#include "flow/flow_control_commands.h"
#include "play/hero.h"
#include "play/play_scene.h"
#include "records/database.h"
#include "records/effect_states.h"
#include "records/flow_command.h"
#include "play_run_world.h"
#include "screens/game_start.h"
#include "screens/play_session.h"

namespace tv::test {
namespace {

constexpr int kKindEffect = 4;
constexpr int kKindHp = 11;
constexpr int kKindMaxHp = 13;
constexpr int kKindLives = 23;

class StageCarry : public cPlayRunWorld {
protected:
    void SetUp() override
    {
        cPlayRunWorld::SetUp();
        g_GameType = GAMETYPE_FREE;
        g_GameMode = 2;
        // Display effects start from their templates, as start-up builds them.
        g_Database.BuildEffectWorkingCopies();
        g_Database.BuildCharaEffectCache();
        g_Database.BuildEffectCache();
    }
    void TearDown() override
    {
        g_CharaEffectStates.clear();
        g_CharaEffectStatesReverse.clear();
        cPlayRunWorld::TearDown();
    }
    // Area n of the stage "carry" (a numbered version, as the next-area look-up finds
    // them): a floor, the hero with max HP nMaxHp, both carry
    // switches on.
    void WriteArea(int n, int nMaxHp)
    {
        cStageData stage = FloorStage();
        stage.m_Charas[0].m_nMaxHp = nMaxHp;
        stage.m_bCarryIn = stage.m_bCarryOut = 1;
        ASSERT_TRUE(stage.SaveToFile("data/stg4/carry-" + std::to_string(n) + ".stg4_870"));
        InvalidatePathCache();
    }
    // The hero dies; true once the retry has built a living hero.
    bool DieAndRetry()
    {
        if (Hero()->OnDeath() != 0) return false;
        for (int i = 0; i < 600; ++i) {
            Frame();
            if (Hero() && !Hero()->Dead()) return true;
        }
        return false;
    }
    // The stage ends as the stage-clear command ends it; the result is confirmed and
    // the tally runs.
    void ClearTo(int nNextArea)
    {
        Play()->World()->m_nNextStage = nNextArea;
        Play()->World()->m_nEndRequest = 1;
        Frame();
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
        for (int n = 0; Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200; n += 2) Press(1);
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_EXIT);
    }
};

class StageCarryCompat : public StageCarry, public ::testing::WithParamInterface<int> {};

// Max HP and HP are carried; max HP is lost on death. A death in the next area drops
// max HP: the retry takes the area's own value again, unless the old behaviour keeps
// the hero placement of the attempt before.
TEST_P(StageCarryCompat, StatusesCrossAClearThroughASaveSlotAndADeath)
{
    const int bKeepPlacement = GetParam();
    WriteArea(1, 10);
    WriteArea(2, 20);
    ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\carry-1.stg4", true));
    g_SaveData.m_nStartLives = 5;
    g_SystemData.m_bCompat827 = bKeepPlacement;
    sProgressRules& rules = ProgressRules();
    rules.m_CarriedStatus.fill(0);
    rules.m_LostOnDeath.fill(0);
    rules.m_CarriedStatus[kKindHp] = rules.m_CarriedStatus[kKindMaxHp] = 1;
    rules.m_CarriedStatus[kKindEffect] = rules.m_CarriedStatus[kKindLives] = 1;
    rules.m_LostOnDeath[kKindMaxHp] = 1;

    EnterPlay();
    EXPECT_EQ(Hero()->m_Def.m_nMaxHp, 10) << "nothing carried yet";
    Hero()->m_Def.m_nMaxHp = 33;
    Hero()->m_nHp = 7;
    // The running display effect's three values (no effect shown, its mode and loop).
    Hero()->m_Effect.m_nMode = 1;
    Hero()->m_Effect.m_bLoop = 1;
    ClearTo(2);
    EXPECT_EQ(g_SaveData.m_bCarriedStatus, 1u);
    EXPECT_EQ(g_SaveData.m_StatusSlots[0].m_Def.m_byCharaEffectMode, 1);
    EXPECT_EQ(g_SaveData.m_StatusSlots[0].m_Def.m_byCharaEffectRepeat, 1);
    EXPECT_EQ(g_SaveData.m_nArea, 2);
    ASSERT_EQ(g_PlayStage.m_Charas[0].m_nMaxHp, 20) << "the next area is loaded";

    // The progress goes through a slot file and comes back before the next area starts.
    ASSERT_TRUE(g_SaveData.SaveToSlot(0));
    g_SaveData.Reset();
    ASSERT_EQ(g_SaveData.m_bCarriedStatus, 0u);
    g_SaveData.LoadFromSlot(0);
    ASSERT_EQ(g_SaveData.m_bCarriedStatus, 1u);

    ASSERT_TRUE(RunToState(PLAYSTATE_PLAY, 30));
    ASSERT_NE(Hero(), nullptr);
    EXPECT_EQ(Play()->World()->m_nArea, 2);
    EXPECT_EQ(Hero()->m_Def.m_nMaxHp, 33);
    EXPECT_EQ(Hero()->m_nHp, 7);
    const int32_t nLives = g_SaveData.m_nLives;
    EXPECT_EQ(nLives, g_SaveData.m_StatusSlots[0].m_nCarried[3]) << "the lives the clear left";

    ASSERT_TRUE(DieAndRetry());
    EXPECT_EQ(g_SaveData.m_CarriedKinds[kKindMaxHp], 0u);
    EXPECT_EQ(Hero()->m_Def.m_nMaxHp, bKeepPlacement ? 33 : 20);
    EXPECT_EQ(Hero()->m_nHp, 7) << "HP is still carried";
    EXPECT_EQ(g_SaveData.m_nLives, nLives) << "lives carried in without loss come back at the retry";
}

INSTANTIATE_TEST_SUITE_P(PlacementRestored, StageCarryCompat, ::testing::Values(0, 1));

// Carried lives go into every build of the next area. A death drops them only when
// their lost-on-death mark is set: then each retry counts on from what the deaths left;
// without it every retry starts with the carried count again.
TEST_F(StageCarry, CarriedLivesAtEveryBuildAndTheirLostOnDeathMark)
{
    for (const bool bLost : {true, false}) {
        SCOPED_TRACE(bLost ? "lost on death" : "kept at death");
        WriteArea(1, 10);
        WriteArea(2, 10);
        ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\carry-1.stg4", true));
        g_SaveData.m_nStartLives = 5;
        sProgressRules& rules = ProgressRules();
        rules.m_CarriedStatus.fill(0);
        rules.m_LostOnDeath.fill(0);
        rules.m_CarriedStatus[kKindLives] = 1;
        rules.m_LostOnDeath[kKindLives] = bLost ? 1 : 0;
        EnterPlay();
        g_SaveData.m_nLives = 7;
        ClearTo(2);
        ASSERT_TRUE(RunToState(PLAYSTATE_PLAY, 30));
        EXPECT_EQ(g_SaveData.m_nLives, 7) << "the lives the clear left";
        for (const int32_t nAfter : {bLost ? 6 : 7, bLost ? 5 : 7}) {
            ASSERT_EQ(Hero()->OnDeath(), 0);
            ASSERT_TRUE(RunToState(PLAYSTATE_START_BANNER, 600));
            ASSERT_TRUE(RunToState(PLAYSTATE_PLAY, 30));
            EXPECT_EQ(g_SaveData.m_nLives, nAfter);
        }
        EXPECT_EQ(g_SaveData.m_CarriedKinds[kKindLives], bLost ? 0u : 1u);
        g_SceneManager.m_nCurrent = SCENE_TITLE;
        Frames(6);
    }
}

// The command's world-map position is kept inside the map, and it and the hero start
// reach the save data as the command runs.
TEST_F(StageCarry, StageClearPlacementReachesTheSaveData)
{
    WriteArea(1, 10);
    ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\carry-1.stg4", true));
    g_WorldMap.m_nWidth = 20;
    g_WorldMap.m_nHeight = 15;
    EnterPlay();
    cStageWorld& w = *Play()->World();
    EXPECT_EQ(w.m_ClearPlacement.m_nMapWidth, 20);
    EXPECT_EQ(w.m_nArea, 1);

    struct Case { int32_t x, y; int32_t wantX, wantY; };
    const Case cases[] = {{50, -4, 19, 0}, {-1, 15, 0, 14}, {6, 7, 6, 7}};
    for (const Case& c : cases) {
        cFlowCommand cmd;
        cmd.m_vParams = {3, 0, 1, c.x, c.y, 1, 4, 6, 2};
        Hero()->m_nDir = 1;
        g_SaveData.m_nMapDir = 3;
        EXPECT_EQ(CmdStageClear(*Hero(), cmd), 1);
        EXPECT_EQ(g_SaveData.m_nMapX, c.wantX) << c.x;
        EXPECT_EQ(g_SaveData.m_nMapY, c.wantY) << c.y;
        EXPECT_EQ(g_SaveData.m_nMapDir, 0);
    }
    EXPECT_EQ(g_SaveData.m_bHeroPos, 1u);
    EXPECT_EQ(g_SaveData.m_nHeroX, 4);
    EXPECT_EQ(g_SaveData.m_nHeroY, 6);
    EXPECT_EQ(g_SaveData.m_nHeroDir, 1) << "the hero's facing at the clear";

    // At the end of the stage itself: without the command's override the progress's
    // own is cleared; the map position stays as the last command left it.
    cFlowCommand plain;
    plain.m_vParams = {3};
    CmdStageClear(*Hero(), plain);
    w.m_nEndRequest = 1;
    Frame();
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
    EXPECT_EQ(g_SaveData.m_bHeroPos, 0u);
    EXPECT_EQ(g_SaveData.m_nMapX, 6);
}

// A death after the command: the save data keeps what the command set, and the retry
// starts the hero where the command said.
TEST_F(StageCarry, ADeathAfterTheStageClearCommandKeepsItsPlacement)
{
    WriteArea(1, 10);
    ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\carry-1.stg4", true));
    g_SaveData.m_nStartLives = 5;
    g_WorldMap.m_nWidth = 20;
    g_WorldMap.m_nHeight = 15;
    EnterPlay();
    const double x0 = Hero()->m_dX;
    cFlowCommand cmd;
    cmd.m_vParams = {3, 0, 1, 6, 7, 1, 8, 3, 0};
    Hero()->m_nDir = 1;
    ASSERT_EQ(CmdStageClear(*Hero(), cmd), 1);
    ASSERT_TRUE(DieAndRetry());
    EXPECT_EQ(g_SaveData.m_nMapX, 6);
    EXPECT_EQ(g_SaveData.m_nMapY, 7);
    EXPECT_EQ(g_SaveData.m_bHeroPos, 1u);
    EXPECT_EQ(g_SaveData.m_nHeroX, 8);
    EXPECT_EQ(g_SaveData.m_nHeroY, 3);
    EXPECT_NE(Hero()->m_dX, x0) << "the retry starts at the command's position";
    EXPECT_EQ(Hero()->m_nDir, 0u) << "facing as the command said";
}

// A stage that ends without the command keeps the hero start the progress had.
TEST_F(StageCarry, AnEndWithoutTheCommandKeepsTheHeroStart)
{
    WriteArea(1, 10);
    ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\carry-1.stg4", true));
    EnterPlay();
    g_SaveData.m_bHeroPos = 1;
    g_SaveData.m_nHeroX = 5;
    Play()->SetStage(1, 0);   // a rebuild reads the override into the world
    Play()->World()->m_nEndRequest = 1;
    Frame();
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
    EXPECT_EQ(g_SaveData.m_bHeroPos, 1u);
    EXPECT_EQ(g_SaveData.m_nHeroX, 5);
}

} // namespace
} // namespace tv::test
