#include <gtest/gtest.h>

#include <vector>

#include "flow/chara_change_commands.h"
#include "flow/command_table.h"
#include "flow/flow_test_util.h"
#include "play/flow_state.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "records/common_palette.h"
#include "records/derived_tables.h"
#include "records/effect_defs.h"
#include "records/item_def.h"
#include "kernel/scene_manager.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

class CharaChangeTest : public cWorldTest {
protected:
    void SetUp() override
    {
        cWorldTest::SetUp();
        m_T.Palette().m_vItems.resize(3);
        m_T.Build();
        cCharaDef def = cTestWorld::CharaDef();
        def.m_byKind = 0;
        m_pHero = &m_T.AddHero(def, 2, 10);
        m_pChara = &m_T.AddChara(cTestWorld::CharaDef(), 5, 10);
    }
    static cFlowCommand With(int type, std::vector<int32_t> params, int kind = 0)
    {
        cFlowCommand c = Cmd(type, 0, false, kind);
        c.m_vParams = std::move(params);
        return c;
    }
    // Effect 1 of the database: cells of 16 x 8, a frame of no time and one of nTime.
    void AddEffect(int nTime)
    {
        std::vector<cEffectDef>& list = m_T.Database().m_EffectList;
        list.resize(2);
        list[1].m_nCellW = 16;
        list[1].m_nCellH = 8;
        list[1].m_Frames.assign(2, cEffectFrame());
        list[1].m_Frames[1].m_nTime = nTime;
        BuildDerivedTables();
    }
    cHero* m_pHero = nullptr;
    cChara* m_pChara = nullptr;
};

TEST_F(CharaChangeTest, TakenItemRunsItsStoredListOnACopyAndEndsTheStage)
{
    // Item 1: a loop of 3 over "add 1 to stage variable 0" (the loop runs as stored, so
    // the block runs once), an arrange that sets the next command's random bounds from
    // stage variable 5, "add a random number to stage variable 1", then a stage clear.
    cFlowCommand add = With(7, {1, 1, 0, 5, 0, 1, 0, 1}, 1);
    cFlowCommand loop = With(24, {3, 1}, 1);
    cFlowCommand arrangeMin = With(23, {22, 0, 0, 1, 5}, 1);
    cFlowCommand arrangeMax = With(23, {22, 1, 0, 1, 5}, 1);
    cFlowCommand addRandom = With(7, {1, 1, 1, 5, 1, 1, 1, 0, 0, 0}, 1);
    cFlowCommand clear = With(2, {3}, 1);
    m_T.Palette().m_vItems[1].m_vCommands = {loop, add, arrangeMin, arrangeMax, addRandom, clear};
    cFlowCommand take = With(25, {0, 1});
    m_T.World().m_StageVars[5] = 7;
    CmdGetItem(*m_pChara, take);
    EXPECT_EQ(1, m_T.World().m_StageVars[0]);
    EXPECT_EQ(7, m_T.World().m_StageVars[1]) << "the arranged bounds reached the command";
    EXPECT_EQ(1, m_T.World().m_nEndRequest);
    // The palette's commands are as stored: the arrange changed only the run's copy.
    const std::vector<cFlowCommand>& stored = m_T.Palette().m_vItems[1].m_vCommands;
    ASSERT_EQ(6u, stored.size());
    EXPECT_EQ(0, stored[4].m_vParams[8]);
    EXPECT_EQ(0, stored[4].m_vParams[9]);
    // Another palette number runs nothing, and a take that ends nothing keeps the clear
    // asked for before it.
    cFlowCommand none = With(25, {2, 1});
    CmdGetItem(*m_pChara, none);
    EXPECT_EQ(1, m_T.World().m_nEndRequest);
    cFlowCommand plain = With(25, {0, 0});
    CmdGetItem(*m_pChara, plain);
    EXPECT_EQ(1, m_T.World().m_nEndRequest);
}

TEST_F(CharaChangeTest, AnItemTakingItselfStopsAtTheDepthLimit)
{
    cFlowCommand add = With(7, {1, 1, 0, 5, 0, 1, 0, 1}, 1);
    cFlowCommand self = With(10, {0, 2}, 1);
    m_T.Palette().m_vItems[2].m_vCommands = {add, self};
    cFlowCommand take = With(25, {0, 2});
    CmdGetItem(*m_pChara, take);
    EXPECT_EQ(kMaxItemTakeDepth, m_T.World().m_StageVars[0]);
}

// An item that takes itself twice would run 2^32 times under the depth limit: the
// frame's budget of takes ends it, and the next frame has a budget of its own.
TEST_F(CharaChangeTest, AnItemTakingItselfTwiceStopsAtTheFramesBudget)
{
    cFlowCommand add = With(7, {1, 1, 0, 5, 0, 1, 0, 1}, 1);
    cFlowCommand self = With(10, {0, 2}, 1);
    m_T.Palette().m_vItems[2].m_vCommands = {add, self, self};
    cFlowCommand take = With(25, {0, 2});
    CmdGetItem(*m_pChara, take);
    EXPECT_EQ(kItemTakesPerFrame, m_T.World().m_StageVars[0]);
    CmdGetItem(*m_pChara, take);
    EXPECT_EQ(kItemTakesPerFrame, m_T.World().m_StageVars[0]) << "the frame's budget is spent";
    m_T.World().m_nFrames += 1;
    CmdGetItem(*m_pChara, take);
    EXPECT_EQ(2 * kItemTakesPerFrame, m_T.World().m_StageVars[0]);
}

TEST_F(CharaChangeTest, GraphicValuesInTheirWidths)
{
    cFlowCommand c = With(26, {0x1FF, 0x18000, 0x1FFFF});
    CmdChangeGraphic(*m_pChara, c);
    EXPECT_EQ(-1, m_pChara->m_nGraphicKind);
    EXPECT_EQ(0xFF, m_pChara->m_Def.m_byGraphicKind);
    EXPECT_EQ(-32768, m_pChara->m_nGraphic);
    EXPECT_EQ(-32768, m_pChara->m_Def.m_wGraphicIndex);
    EXPECT_EQ(-1, m_pChara->m_Def.m_wGraphicFrame);
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

TEST_F(CharaChangeTest, PlayedAnimationsGoFirstKeyedByTheFlow)
{
    const int anime = m_T.AddAnime({1, 2});
    cFlowCommand c = With(28, {anime});
    CmdPlayAnime(*m_pChara, c);   // outside a flow
    cFlowState flow;
    flow.m_nSerial = 42;
    {
        cCurrentGuard guard(m_T.World());
        m_T.World().m_Cur.m_pCurFlow = &flow;
        CmdPlayAnime(*m_pChara, c);
    }
    ASSERT_EQ(2u, m_pChara->m_AttachedAnimes.size());
    EXPECT_EQ(42, m_pChara->m_AttachedAnimes.front().m_nFlowKey);
    EXPECT_EQ(-1, m_pChara->m_AttachedAnimes.back().m_nFlowKey);
    EXPECT_EQ(1u, m_pChara->m_AttachedAnimes.front().m_Player.Table().size());
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

TEST_F(CharaChangeTest, EffectsPlacedSizedAndWaitedFor)
{
    AddEffect(2);
    std::vector<int> waits;
    m_T.World().m_RunWait = [&waits](int kind, int button, int frames, int noMinimum) {
        waits.insert(waits.end(), {kind, button, frames, noMinimum});
        return 1;
    };
    cFlowCommand c = With(29, {1, 0, 0, 0, 3, -2, 150, 0});
    CmdPlayEffect(*m_pChara, c);
    c.m_vParams = {1, 4, 2, 1, 5, 6, 100, 1};
    CmdPlayEffect(*m_pChara, c);
    ASSERT_EQ(2u, m_T.World().m_Effects.size());
    const cEffectObj& centre = m_T.World().m_Effects.front();
    EXPECT_EQ(24, centre.m_nW);
    EXPECT_EQ(12, centre.m_nH);
    EXPECT_DOUBLE_EQ(m_T.World().m_ScrollX.m_dPos + 3 + 320 - 12, centre.m_dX);
    EXPECT_DOUBLE_EQ(m_T.World().m_ScrollY.m_dPos - 2 + 240 - 6, centre.m_dY);
    const cEffectObj& cell = m_T.World().m_Effects.back();
    EXPECT_DOUBLE_EQ(32.0 * (2 + m_T.World().m_ScrollX.m_nBorder) + 5, cell.m_dX);
    // Only the waiting one stops the game, for its frames' times.
    EXPECT_EQ((std::vector<int>{2, 0, 18, 0}), waits);
    // Once a close has reached the play screen nothing is shown, cleared or waited for.
    {
        cPlaySceneBase scene;
        scene.m_bQuit = true;
        cPlaySceneBase* before = g_pPlayScene.exchange(&scene);
        c.m_vParams = {1, 4, 2, 1, 5, 6, 100, 1};
        CmdPlayEffect(*m_pChara, c);
        c.m_vParams = {0};
        CmdPlayEffect(*m_pChara, c);
        g_pPlayScene = before;
    }
    EXPECT_EQ(2u, m_T.World().m_Effects.size());
    EXPECT_EQ(4u, waits.size());
    c.m_vParams = {0};
    CmdPlayEffect(*m_pChara, c);
    EXPECT_TRUE(m_T.World().m_Effects.empty());
    g_EffectCache.clear();
}

// The place kinds of an effect: the screen centre, the executing character's and the
// hero's display centres, a screen cell and a stage cell, each plus the dot offset;
// unknown kinds leave the point at 0.
TEST_F(CharaChangeTest, EffectPlaceKinds)
{
    AddEffect(0);
    cStageWorld& w = m_T.World();
    w.m_ScrollX.m_dPos = 64;
    w.m_ScrollY.m_dPos = 32;
    m_pChara->m_ScreenRect = {100, 50, 132, 82};
    m_pChara->m_nDispW = m_pChara->m_nDispH = 32;
    m_pHero->m_ScreenRect = {200, 150, 232, 182};
    m_pHero->m_nDispW = m_pHero->m_nDispH = 32;
    const int32_t bx = w.m_ScrollX.m_nBorder, by = w.m_ScrollY.m_nBorder;
    struct Case {
        int kind;
        double x, y;
    };
    // 16 x 8 at 100 %; cell (2, 1); offset (5, 6).
    const Case cases[] = {
        {0, 5 + 64 + 320 - 8, 6 + 32 + 240 - 4},
        {1, 5 + 116 + 64 - 8, 6 + 66 + 32 - 4},
        {2, 5 + 216 + 64 - 8, 6 + 166 + 32 - 4},
        {3, 64 + 64 + 5, 32 + 32 + 6},
        {4, 32.0 * (2 + bx) + 5, 32.0 * (1 + by) + 6},
        {7, 0, 0},
    };
    for (const Case& c : cases) {
        w.m_Effects.clear();
        cFlowCommand cmd = With(29, {1, c.kind, 2, 1, 5, 6, 100, 0});
        CmdPlayEffect(*m_pChara, cmd);
        ASSERT_EQ(1u, w.m_Effects.size());
        EXPECT_DOUBLE_EQ(c.x, w.m_Effects.front().m_dX) << "kind " << c.kind;
        EXPECT_DOUBLE_EQ(c.y, w.m_Effects.front().m_dY) << "kind " << c.kind;
    }
    g_EffectCache.clear();
}

} // namespace
} // namespace tv::test
