// Trigger firing: the once-per-frame latch under the behaviour switches, the
// started-this-frame rule, flow id filters, target hand-over and the fired key.
#include <gtest/gtest.h>

#include "flow/flow_firing.h"
#include "flow/flow_test_util.h"
#include "flow/key_conds.h"

namespace tv::test {
namespace {

struct Switches {
    int c525, c744, c861;
};

class FlowFiringTest : public cWorldTest {
protected:
    // Two sub-steps per frame; stage variable 0 is set to the value of the sub-step's
    // entry before trigger 0 fires.
    // With pausedAtFiring, the flow is paused while sub-step n's trigger fires when
    // element n is set, and goes on before the flow pass.
    int StartsInOneFrame(Switches sw, std::vector<int> varPerSubStep, cFlow flow,
                         std::vector<int> pausedAtFiring = {})
    {
        m_T.Stage().SetSpeedLevel(2);
        m_T.Compat().m_bCompat525 = sw.c525;
        m_T.Compat().m_bCompat744 = sw.c744;
        m_T.Compat().m_bCompat861 = sw.c861;
        cStageWorld& w = m_T.Build();
        cCommandRecorder rec(w);
        cCharaDef def = cTestWorld::CharaDef();
        def.m_vFlows = {flow};
        cChara& c = m_T.AddChara(def, 5, 10);
        c.ClearFlowTriggerFlags();
        for (size_t n = 0; n < varPerSubStep.size(); ++n) {
            w.m_StageVars[0] = varPerSubStep[n];
            cFlowState& fs = c.m_FlowStates[0];
            fs.m_bPaused = n < pausedAtFiring.size() ? pausedAtFiring[n] : 0;
            c.FireTrigger(TRIGGER_ALWAYS);
            fs.m_bPaused = 0;
            RunFlowPass(c, 0);
        }
        return static_cast<int>(rec.m_Calls.size());
    }
};

TEST_F(FlowFiringTest, OncePerFrameLatchUnderTheThreeSwitches)
{
    cFlow f = Flow(0, {Cmd(1, 0)});
    f.m_vConds = {StageVarIs(0, 1)};
    // Conditions false in sub-step 1 and true in sub-step 2.
    const struct {
        Switches sw;
        int starts;
    } rows[] = {
        {{1, 0, 0}, 1}, {{1, 1, 1}, 1},   // no latch
        {{0, 1, 0}, 0}, {{0, 1, 1}, 0},   // counted from the first firing
        {{0, 0, 1}, 0},                   // counted from the first condition test
        {{0, 0, 0}, 1},                   // counted from the start
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.starts, StartsInOneFrame(r.sw, {0, 1}, f)) << r.sw.c525 << r.sw.c744 << r.sw.c861;
}

TEST_F(FlowFiringTest, ABusyFlowIsLatchedByAFiringOnlyWhereTheLatchIsSetOnTheMatch)
{
    // Paused while sub-step 1's trigger fires, free at sub-step 2's: the firing passes
    // over it either way, and only the latch set on the match keeps it from sub-step 2.
    const struct {
        Switches sw;
        int starts;
    } rows[] = {
        {{1, 0, 0}, 1}, {{1, 1, 1}, 1},   // no latch
        {{0, 1, 0}, 0}, {{0, 1, 1}, 0},   // set on the match, busy or not
        {{0, 0, 1}, 1}, {{0, 0, 0}, 1},   // tested after the busy checks
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.starts, StartsInOneFrame(r.sw, {1, 1}, Flow(0, {Cmd(1, 0)}), {1, 0}))
            << r.sw.c525 << r.sw.c744 << r.sw.c861;
}

TEST_F(FlowFiringTest, AFlowThatRanInThisFrameIsNotStartedAgain)
{
    // Started and ended within sub-step 1: not started by sub-step 2, whatever the switches.
    for (Switches sw : {Switches{1, 0, 0}, Switches{0, 1, 0}, Switches{0, 0, 1}, Switches{0, 0, 0}})
        EXPECT_EQ(1, StartsInOneFrame(sw, {1, 1}, Flow(0, {Cmd(1, 0)}))) << sw.c525 << sw.c744 << sw.c861;
}

TEST_F(FlowFiringTest, FlowIdFilter)
{
    cStageWorld& w = m_T.Build();
    cCommandRecorder rec(w);
    cCharaDef def = cTestWorld::CharaDef();
    def.m_vFlows = {Flow(18, {Named(Cmd(1, 1), "0")}), Flow(18, {Named(Cmd(1, 1), "A")}),
                    Flow(18, {Named(Cmd(1, 1), "C")})};
    def.m_vFlows[1].m_byId = 1;
    def.m_vFlows[2].m_byId = 3;
    cChara& c = m_T.AddChara(def, 5, 10);
    c.StartFlowsByTrigger(TRIGGER_DEALT_DAMAGE, nullptr, 3);
    RunFlowPass(c, 0);
    EXPECT_EQ("C", rec.Texts());
    c.ClearFlowTriggerFlags();
    c.StartFlowsByTrigger(TRIGGER_DEALT_DAMAGE, nullptr, 0);
    RunFlowPass(c, 0);
    EXPECT_EQ("C0AC", rec.Texts());   // C still running beside the two started
}

TEST_F(FlowFiringTest, TargetHandOverKeepsTheOldTargetWhenTheConditionsFail)
{
    m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    cFlow f = Flow(TRIGGER_TOUCH_CHARA, {Cmd(1, 1)});
    f.m_byTargetSet = 1;
    f.m_byTargetSlot = 1;                       // target 2
    cCond alive;                                // "exists" on target 2
    alive.m_byKind = 6;
    alive.m_byLeftWho = 2;
    alive.m_byLeftWhat = 4;
    f.m_vConds = {alive};
    def.m_vFlows = {f};
    cChara& me = m_T.AddChara(def, 5, 10);
    cChara& old = m_T.AddChara(cTestWorld::CharaDef(), 7, 10);
    cChara& other = m_T.AddChara(cTestWorld::CharaDef(), 9, 10);
    SetTargetSlot(me, 1, &old, 1);
    other.SetDead(1);
    me.StartFlowsByTrigger(TRIGGER_TOUCH_CHARA, &other, 0);
    EXPECT_FALSE(me.m_FlowStates[0].m_bRunning);
    EXPECT_EQ(&old, me.m_Targets[1]);
    EXPECT_TRUE(other.m_BackLinks.empty());
    EXPECT_EQ(1u, old.m_BackLinks.size());
    other.SetDead(0);
    me.StartFlowsByTrigger(TRIGGER_TOUCH_CHARA, &other, 0);
    EXPECT_TRUE(me.m_FlowStates[0].m_bRunning);
    EXPECT_EQ(&other, me.m_Targets[1]);
    EXPECT_TRUE(old.m_BackLinks.empty());
    EXPECT_EQ((TargetLink{&me, 1}), other.m_BackLinks.at(0));
}

// The conditions hold and only the key conditions fail: the old target comes back
// all the same.
TEST_F(FlowFiringTest, TargetHandOverKeepsTheOldTargetWhenOnlyTheKeysFail)
{
    m_T.Build();
    m_T.AddHero(cTestWorld::CharaDef(), 2, 10);
    cCharaDef def = cTestWorld::CharaDef();
    cFlow f = Flow(TRIGGER_TOUCH_CHARA, {Cmd(1, 1)});
    f.m_byTargetSet = 1;
    f.m_byTargetSlot = 0;
    f.m_byKeyHold = 1;
    cKeyCond button1;
    button1.m_vKeys[11] = 1;
    button1.m_byAnyLength = 1;
    f.m_vKeyConds = {button1};
    def.m_vFlows = {f};
    cChara& me = m_T.AddChara(def, 5, 10);
    cChara& old = m_T.AddChara(cTestWorld::CharaDef(), 7, 10);
    cChara& other = m_T.AddChara(cTestWorld::CharaDef(), 9, 10);
    SetTargetSlot(me, 0, &old, 1);
    m_T.Input("N");
    me.StartFlowsByTrigger(TRIGGER_TOUCH_CHARA, &other, 0);
    EXPECT_FALSE(me.m_FlowStates[0].m_bRunning);
    EXPECT_EQ(&old, me.m_Targets[0]);
    EXPECT_TRUE(other.m_BackLinks.empty());
    m_T.Input("N+1");
    me.StartFlowsByTrigger(TRIGGER_TOUCH_CHARA, &other, 0);
    EXPECT_TRUE(me.m_FlowStates[0].m_bRunning);
    EXPECT_EQ(&other, me.m_Targets[0]);
}

TEST_F(FlowFiringTest, FiringLeavesTheCurrentObjectsAsTheyWereAndRecordsTheHeldDirection)
{
    cStageWorld& w = m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    def.m_vFlows = {Flow(TRIGGER_DAMAGED, {Cmd(1, 1)})};
    cHero& h = m_T.AddHero(def, 2, 10);
    cChara& c = m_T.AddChara(def, 5, 10);
    cFlowState outerFlow;
    cCommandState outerCmd;
    w.m_Cur = {&c, &outerFlow, &outerCmd};   // a firing nested in c's flow pass
    m_T.Input("L L DR");
    h.FireTrigger(TRIGGER_DAMAGED);
    EXPECT_EQ(&c, w.m_Cur.m_pCurChara);
    EXPECT_EQ(&outerFlow, w.m_Cur.m_pCurFlow);
    EXPECT_EQ(&outerCmd, w.m_Cur.m_pCurCmd);
    EXPECT_EQ(8, h.m_FlowStates[0].m_nFiredKey);   // down-right
    m_T.Input("N");
    c.FireTrigger(TRIGGER_DAMAGED);
    EXPECT_EQ(0, c.m_FlowStates[0].m_nFiredKey);
}

} // namespace
} // namespace tv::test
