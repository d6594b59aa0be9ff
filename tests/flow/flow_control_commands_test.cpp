#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/command_table.h"
#include "flow/flow_control_commands.h"
#include "flow/flow_runtime.h"
#include "flow/flow_test_util.h"
#include "play/flow_state.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

cFlow IdFlow(int id)
{
    cFlow f = Flow(0, {Cmd(1, 50)});
    f.m_byId = static_cast<uint8_t>(id);
    return f;
}

cFlowCommand FlowOp(int op, int scope, int id = 0, int who = 0)
{
    cFlowCommand c = Cmd(16);
    c.m_vParams = {op, scope, id, who};
    return c;
}

class FlowControlTest : public cWorldTest {
protected:
    void SetUp() override
    {
        cWorldTest::SetUp();
        m_T.Build();
        cCharaDef def = cTestWorld::CharaDef();
        def.m_vFlows = {IdFlow(1), IdFlow(2), IdFlow(1)};
        m_pA = &m_T.AddChara(def, 3, 10);
        m_pB = &m_T.AddChara(def, 8, 10);
        for (cChara* c : {m_pA, m_pB})
            for (cFlowState& fs : c->m_FlowStates) StartFlow(*c, fs);
    }
    // Runs a flow operation as A's flow 0 would.
    void Run(const cFlowCommand& command)
    {
        cStageWorld& w = m_T.World();
        cCurrentGuard guard(w);
        w.m_Cur.m_pCurChara = m_pA;
        w.m_Cur.m_pCurFlow = &m_pA->m_FlowStates[0];
        cFlowCommand c = command;
        cCommandState s;
        s.m_pCmd = &c;
        CharaCommandTable[16](*m_pA, s);
    }
    // Per flow: r running, p paused, h halted, d marked for deletion, - stopped.
    static std::string States(const cCharaBase& c)
    {
        std::string s;
        for (const cFlowState& fs : c.m_FlowStates)
            s += fs.m_bDeleteMark ? 'd' : fs.m_bHalted ? 'h' : fs.m_bPaused ? 'p' : fs.m_bRunning ? 'r' : '-';
        return s;
    }
    cChara* m_pA = nullptr;
    cChara* m_pB = nullptr;
};

TEST_F(FlowControlTest, OperationsByScope)
{
    struct Case {
        int op, scope, id;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, 0, "-rr"}, {1, 1, 0, "r--"}, {1, 2, 1, "-r-"}, {2, 0, 0, "prr"}, {2, 1, 0, "rpp"},
        {4, 0, 0, "drr"}, {4, 2, 1, "drd"}, {5, 1, 0, "rhh"}, {0, 0, 0, "rrr"}, {6, 0, 0, "rrr"},
        {1, 3, 1, "rrr"}, {1, 2, 0, "rrr"},
    };
    for (const Case& c : cases) {
        SetUp();
        Run(FlowOp(c.op, c.scope, c.id));
        EXPECT_EQ(c.expected, States(*m_pA)) << "op " << c.op << " scope " << c.scope;
        EXPECT_EQ(c.op == 4 && c.scope != 3, m_pA->m_bFlowDeletePending != 0);
    }
    // Resume undoes a pause; the flow that was stopped and started again runs afresh.
    Run(FlowOp(2, 1));
    Run(FlowOp(3, 1));
    EXPECT_EQ("rrr", States(*m_pA));
    Run(FlowOp(0, 2, 2));
    EXPECT_EQ("rrr", States(*m_pA));
    EXPECT_EQ(1, m_pA->m_FlowStates[1].m_bBreak);
}

TEST_F(FlowControlTest, DeletingFlowsOfATarget)
{
    // Another character's flows of the id go at once, each of them.
    m_pA->m_Targets[0] = m_pB;
    Run(FlowOp(4, 2, 1, 1));
    ASSERT_EQ(1u, m_pB->m_FlowStates.size());
    EXPECT_EQ(2, m_pB->m_FlowStates[0].FlowId());
    EXPECT_EQ(1u, m_pB->Flows().size());
    // A target slot that names the character itself marks, so its walk stays valid.
    m_pA->m_Targets[1] = m_pA;
    Run(FlowOp(4, 2, 1, 2));
    EXPECT_EQ("drd", States(*m_pA));
    // An empty slot does nothing.
    Run(FlowOp(1, 2, 2, 3));
    EXPECT_EQ(1, m_pA->m_FlowStates[1].m_bRunning);
}

// Starting another character's lettered always-flow: the letter is taken on the
// character whose flow runs the operation, not on the started flow's own; its stop
// marks the letter on its own character.
TEST_F(FlowControlTest, StartingAnotherCharactersLetteredAlwaysFlow)
{
    cFlow lettered = Flow(0, {Cmd(1, 50)}, 3);
    lettered.m_byId = 4;
    m_pB->m_Def.m_vFlows.push_back(lettered);
    InstantiateFlows(*m_pB, m_pB->m_Def.m_vFlows, 0, -1);
    m_pA->m_Targets[0] = m_pB;
    Run(FlowOp(0, 2, 4, 1));
    const cFlowState& started = m_pB->m_FlowStates.back();
    EXPECT_EQ(1, started.m_bRunning);
    EXPECT_EQ(1, m_pA->m_SwitchRunning[3]);
    EXPECT_EQ(1, m_pA->m_SwitchThisFrame[3]);
    EXPECT_EQ(0, m_pB->m_SwitchRunning[3]);
    EXPECT_EQ(0, m_pB->m_SwitchThisFrame[3]);
    Run(FlowOp(1, 2, 4, 1));
    EXPECT_EQ(0, started.m_bRunning);
    EXPECT_EQ(1, m_pB->m_SwitchStopped[3]);
    EXPECT_EQ(0, m_pA->m_SwitchStopped[3]);
}

TEST_F(FlowControlTest, ConditionGate)
{
    cFlowCommand c = FlowOp(1, 1);
    cCondList& gate = c.m_pCondList.Make();
    gate.m_bEnabled = 1;
    gate.m_vConds = {StageVarIs(3, 7)};
    Run(c);
    EXPECT_EQ("rrr", States(*m_pA));
    m_T.World().m_StageVars[3] = 7;
    Run(c);
    EXPECT_EQ("r--", States(*m_pA));
}

TEST_F(FlowControlTest, StageClear)
{
    cStageWorld& w = m_T.World();
    w.m_nArea = 4;
    w.m_ClearPlacement.m_nMapWidth = 10;
    w.m_ClearPlacement.m_nMapHeight = 5;
    cFlowCommand c = Cmd(17);
    c.m_vParams = {0, 0, 1, 12, -3, 1, 7, 8, 2};
    m_pA->m_nDir = 1;
    cCommandState s;
    s.m_pCmd = &c;
    CharaCommandTable[17](*m_pA, s);
    EXPECT_EQ(1, w.m_nEndRequest);
    EXPECT_EQ(5, w.m_nNextStage);
    EXPECT_EQ(9, w.m_ClearPlacement.m_nMapX);
    EXPECT_EQ(0, w.m_ClearPlacement.m_nMapY);
    EXPECT_EQ(1, w.m_ClearPlacement.m_bHeroPos);
    EXPECT_EQ(1, w.m_ClearPlacement.m_nHeroDir);
    EXPECT_EQ(7, w.m_ClearPlacement.m_nHeroX);

    // By path: the extension goes and a point ends the name, the same on a second run.
    for (const char* text : {"stage1.ext", "stage1", "stage1."}) {
        cFlowCommand p = Cmd(2, 0, false, 1);
        p.m_vParams = {2, 0, 0, 0, 0, 0, 0, 0, 0};
        p.m_strText = text;
        EXPECT_EQ(1, FlowCommandTable[2](*m_pA, p));
        EXPECT_EQ("stage1.", w.m_sNextStagePath);
        EXPECT_EQ(4, w.m_nNextStage);
        EXPECT_EQ(1, CmdStageClear(*m_pA, p));
        EXPECT_EQ("stage1.", p.m_strText);
        EXPECT_EQ(0, w.m_ClearPlacement.m_bHeroPos);
    }
    // "As at the clear" is the hero's facing, not that of the character running it.
    cCharaDef heroDef = cTestWorld::CharaDef();
    heroDef.m_byKind = 0;
    cHero& hero = m_T.AddHero(heroDef, 2, 10);
    hero.m_nDir = 0;
    CharaCommandTable[17](*m_pA, s);
    EXPECT_EQ(0, w.m_ClearPlacement.m_nHeroDir);
    hero.m_nDir = 1;
    m_pA->m_nDir = 0;
    CharaCommandTable[17](*m_pA, s);
    EXPECT_EQ(1, w.m_ClearPlacement.m_nHeroDir);

    c.m_vParams = {3};
    CmdStageClear(*m_pA, c);
    EXPECT_EQ(0, w.m_nNextStage);
    c.m_vParams = {1, 12};
    CmdStageClear(*m_pA, c);
    EXPECT_EQ(12, w.m_nNextStage);
}

TEST_F(FlowControlTest, SetTargetKeepsOrClearsWhenNoneFound)
{
    cFlowCommand c = Cmd(21);
    c.m_vParams.assign(16, 0);
    c.m_vParams[1] = 1;   // itself
    CmdSetTarget(*m_pA, c);
    EXPECT_EQ(m_pA, m_pA->m_Targets[0]);
    c.m_vParams[1] = 4;   // the parent: none
    c.m_vParams[15] = 1;
    CmdSetTarget(*m_pA, c);
    EXPECT_EQ(m_pA, m_pA->m_Targets[0]);
    c.m_vParams[15] = 0;
    CmdSetTarget(*m_pA, c);
    EXPECT_EQ(nullptr, m_pA->m_Targets[0]);
    EXPECT_TRUE(m_pA->m_BackLinks.empty());
}

TEST_F(FlowControlTest, SetTargetFindsTheHeroInItsGroup)
{
    cCharaDef heroDef = cTestWorld::CharaDef();
    heroDef.m_byGroup = 2;
    cCharaDef def = cTestWorld::CharaDef();
    def.m_byGroup = 2;
    cChara& far = m_T.AddChara(def, 15, 10);
    cHero& hero = m_T.AddHero(heroDef, 5, 10);
    for (cCharaBase* c : {static_cast<cCharaBase*>(&far), static_cast<cCharaBase*>(&hero), static_cast<cCharaBase*>(m_pA)}) {
        c->m_bAppear = 1;
        c->m_bOnScreen = 1;
        c->RefreshScreenRect();
    }
    struct Case {
        int whom, allGroups;
        const cCharaBase* found;
    };
    const Case cases[] = {
        {2, 0, &hero},   // the nearest of group 2
        {2, 1, &hero},   // the nearest of every group, A itself left out
        {3, 0, &hero},   // the first of group 2: the hero heads the list
    };
    for (const Case& k : cases) {
        cFlowCommand c = Cmd(21);
        c.m_vParams.assign(16, 0);
        c.m_vParams[1] = k.whom;
        c.m_vParams[2] = 2;
        c.m_vParams[3] = k.allGroups;
        c.m_vParams[5] = 1;   // not itself
        CmdSetTarget(*m_pA, c);
        EXPECT_EQ(k.found, m_pA->m_Targets[0]) << k.whom << " " << k.allGroups;
    }
}

TEST_F(FlowControlTest, FlowChangeOfTheHero)
{
    cCharaDef def = cTestWorld::CharaDef();
    def.m_byKind = 0;
    def.m_vFlows = {IdFlow(1), IdFlow(3)};
    cHero& hero = m_T.AddHero(def, 2, 10);
    cStageWorld& w = m_T.World();
    cFlowCommand c = Cmd(1, 0, false, 1);
    c.m_vParams = {1, 2};
    c.m_vFlows = {IdFlow(5)};
    // While the hero's own flows run the change waits for the end of the pass.
    {
        cCurrentGuard guard(w);
        w.m_Cur.m_pCurChara = &hero;
        EXPECT_EQ(0, FlowCommandTable[1](hero, c));
    }
    EXPECT_EQ(1u, hero.m_DeferredFlowCmds.size());
    EXPECT_EQ(2u, hero.m_FlowStates.size());
    RunFlowPass(hero, 0);
    EXPECT_TRUE(hero.m_DeferredFlowCmds.empty());
    // No flow of id 2: the new flows are appended.
    ASSERT_EQ(3u, hero.m_FlowStates.size());
    EXPECT_EQ(5, hero.m_FlowStates[2].FlowId());
    // Replace by id at the first removed position.
    c.m_vParams = {1, 1};
    c.m_vFlows = {IdFlow(7)};
    CmdFlowChange(hero, c);
    ASSERT_EQ(3u, hero.m_FlowStates.size());
    EXPECT_EQ(7, hero.m_FlowStates[0].FlowId());
    // The id is a byte: 256 deletes every flow.
    c.m_vParams = {2, 256};
    CmdFlowChange(hero, c);
    EXPECT_TRUE(hero.m_FlowStates.empty());
    EXPECT_TRUE(hero.Flows().empty());
}

} // namespace
} // namespace tv::test
