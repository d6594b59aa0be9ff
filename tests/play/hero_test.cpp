// The hero: its three jump modes and the heights of the run-up, the release cut, the
// rules for riders, the change of movement kind with its grace, and the camera
// following it.
#include <list>
#include <memory>

#include <gtest/gtest.h>

#include "play/chara_fixture.h"
#include "play/display_objects.h"
#include "play/item.h"
#include "play/units.h"
#include "records/flow.h"
#include "records/flow_command.h"

namespace tv::test {
namespace {

class HeroTest : public cCharaTest {
protected:
    cHero& Hero(int bx = 5, int by = 5)
    {
        cHero& h = m_T.SetUpHero(cTestWorld::CharaDef(), bx, by);
        EXPECT_EQ((bx + 10) * 32 + 8, h.m_dX);
        EXPECT_EQ((by + 10) * 32 + 8, h.m_dY);
        h.m_bAirborne = 0;
        return h;
    }

    // The jump command: mode, full-height run speed, full height, low speed, low height.
    void JumpCommand(int mode, int duration, double speed, std::vector<int32_t> more = {})
    {
        m_Cmd.m_byType = 10;
        m_Cmd.m_vParams = {mode, 0, 0, 0, 0};
        for (size_t i = 0; i < more.size() && i + 1 < 5; ++i) m_Cmd.m_vParams[i + 1] = more[i];
        m_Cmd.m_wSound = 4;
        m_State = {};
        m_State.m_pCmd = &m_Cmd;
        m_State.m_nDuration = duration;
        m_State.m_nRemaining = duration;
        m_State.m_dSpeed = speed;
    }

    // A running flow with one key condition, answered by the port.
    void KeyFlow(cStageWorld& w)
    {
        m_Flow.m_KeyConds = {&m_Key};
        w.m_Cur.m_pCurFlow = &m_Flow;
    }

    // One sub-step of the jump as the flow pass runs it.
    void Step(cHero& h, bool held)
    {
        m_Port.m_bKeyHeld = held;
        h.m_bJumpDone = 0;
        h.Jump(m_State);
    }

    cFlowCommand m_Cmd;
    cCommandState m_State;
    cFlowState m_Flow;
    cKeyCond m_Key;
};

TEST_F(HeroTest, FixedJumpStartsOnceFromTheGround)
{
    m_T.Build();
    cHero& h = Hero();
    JumpCommand(0, 40, -8);
    Step(h, true);
    EXPECT_EQ(-8.0, h.m_dVY);
    EXPECT_EQ(1, h.m_bJumping);
    EXPECT_EQ(1, m_State.m_bStarted);
    EXPECT_EQ((std::vector<int>{4}), m_T.Audio().m_UserSounds);
    h.m_dVY = -7;
    Step(h, true);
    EXPECT_EQ(-7.0, h.m_dVY);   // no second start
    EXPECT_EQ(2, h.m_nJumpHold);
    // Flying heroes and a second call in one sub-step do nothing.
    h.m_bJumpDone = 1;
    h.Jump(m_State);
    EXPECT_EQ(2, h.m_nJumpHold);
}

TEST_F(HeroTest, ReleaseCutsTheRiseOnce)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero();
    KeyFlow(w);
    JumpCommand(1, 40, -8);
    Step(h, true);
    Step(h, true);
    Step(h, true);
    EXPECT_EQ(3, h.m_nJumpHold);
    EXPECT_EQ(-8.0, h.m_dVY);
    Step(h, false);
    EXPECT_DOUBLE_EQ(-8 * 0.3, h.m_dVY);
    EXPECT_EQ(1, h.m_bJumpRising);
    EXPECT_EQ(0, h.m_nJumpHold);
    Step(h, false);
    EXPECT_DOUBLE_EQ(-8 * 0.3, h.m_dVY);
    // A new press in the air does not start a second jump.
    h.m_bAirborne = 1;
    Step(h, true);
    EXPECT_DOUBLE_EQ(-8 * 0.3, h.m_dVY);
}

TEST_F(HeroTest, NoKeyConditionsCountAsReleased)
{
    m_T.Build();
    cHero& h = Hero();
    JumpCommand(1, 40, -8);
    Step(h, true);
    EXPECT_EQ(0.0, h.m_dVY);
    EXPECT_EQ(0, h.m_nJumpHold);
}

TEST_F(HeroTest, AKeyHeldSinceBeforeTheLandingStartsNothing)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero();
    KeyFlow(w);
    JumpCommand(1, 40, -8);
    h.m_bAirborne = 1;
    Step(h, true);
    Step(h, true);
    h.m_bAirborne = 0;   // landed while the key stays held
    Step(h, true);
    EXPECT_EQ(3, h.m_nJumpHold);
    EXPECT_EQ(0.0, h.m_dVY);
    Step(h, false);
    h.m_bJumpRising = 0; // the block test lands it on every sub-step on the ground
    Step(h, true);       // pressed again: jumps
    EXPECT_EQ(-8.0, h.m_dVY);
}

TEST_F(HeroTest, RunUpHeights)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero();
    KeyFlow(w);
    struct Case {
        double runSpeed;
        int height;
    } cases[] = {{2.0, 4}, {4.0, 6}, {5.0, 6}, {1.0, 2}, {0.5, 2}, {3.0, 5}};
    for (const Case& c : cases) {
        JumpCommand(2, 40, 0, {40, 6, 10, 2});
        h.m_dCarryVX = -c.runSpeed;
        h.m_nJumpHold = 0;
        h.m_bJumping = 0;
        h.m_dVY = 0;
        Step(h, true);
        EXPECT_DOUBLE_EQ(JumpSpeedFromHeight(w.m_Jump, c.height * 16, 0), m_State.m_dSpeed)
            << "run-up " << c.runSpeed;
        EXPECT_EQ(m_State.m_dSpeed, h.m_dVY);
    }
}

TEST_F(HeroTest, ARiderJumpsOnTheLastSubStepOfTheFrame)
{
    for (int oldScale : {0, 1}) {
        m_T.Stage().SetSpeedLevel(2);
        m_T.Compat().m_bCompat845a = oldScale;
        cStageWorld& w = m_T.Build();
        cHero& h = Hero();
        JumpCommand(0, 40, -4);
        h.m_bRiding = 1;
        w.m_nSubStep = 1;
        Step(h, true);
        EXPECT_EQ(0.0, h.m_dVY);
        EXPECT_EQ(1, h.m_bRiding);
        EXPECT_EQ(oldScale, h.m_bJumping);   // the old rule marks the jump at once
        w.m_nSubStep = 2;
        Step(h, true);
        EXPECT_EQ(0, h.m_bRiding);
        EXPECT_EQ(oldScale ? -4 * 1.0199999809265137 : -4.0, h.m_dVY);
    }
}

TEST_F(HeroTest, MovementKindChangeRestoresTheSavedPlaceOnceInTheGrace)
{
    m_T.Build();
    cHero& h = Hero();
    const double x = h.m_dX, y = h.m_dY;
    h.m_dVX = 2;
    h.ChangeMoveKind(MOVEKIND_FLY_STOPPED, 0, 1, 1);
    EXPECT_EQ(1, h.m_bFlying);
    EXPECT_EQ(2, h.m_nGraceSteps);
    EXPECT_EQ(1, h.m_bAirborne);
    EXPECT_EQ(8, h.m_nNoGroundSteps);
    EXPECT_EQ(16, h.m_nW);   // the flying body of the stage
    EXPECT_EQ(16, h.m_nH);
    h.m_dX += 40;
    h.m_dY += 10;
    EXPECT_EQ(1, h.InResizeGrace());
    EXPECT_EQ(x, h.m_dX);
    EXPECT_EQ(y, h.m_dY);
    h.m_dX += 5;
    EXPECT_EQ(1, h.InResizeGrace());
    EXPECT_EQ(x + 5, h.m_dX);     // only once
    h.Update(0);
    h.Update(0);
    EXPECT_EQ(0, h.InResizeGrace());
    // Back on foot: the speeds stop.
    h.m_dVX = 3;
    h.m_dCarryVY = 1;
    h.ChangeMoveKind(MOVEKIND_WALK, 0, 0, 0);
    EXPECT_EQ(0.0, h.m_dVX);
    EXPECT_EQ(0.0, h.m_dCarryVY);
    EXPECT_EQ(24, h.m_nH);
    // The same kind again starts no grace.
    h.m_nGraceSteps = 0;
    h.ChangeMoveKind(MOVEKIND_WALK, 0, 0, 0);
    EXPECT_EQ(0, h.m_nGraceSteps);
}

TEST_F(HeroTest, CameraFollowsTheHeroWithinTheLimits)
{
    m_T.Stage().m_nStageW = 60;
    m_T.Stage().m_nBoundX = 60 * 32;
    cStageWorld& w = m_T.Build();
    cHero& h = Hero(30, 5);
    h.m_dX = 1200;
    h.ClampMoveX();
    EXPECT_EQ(1200.0 - (320 - 8), w.m_ScrollX.m_dPos);
    EXPECT_EQ(1215.0, h.m_dX2);
    h.m_dX = 330;
    h.ClampMoveX();
    EXPECT_EQ(w.m_ScrollX.m_nMin, w.m_ScrollX.m_dPos);
    h.m_dX = 2200;
    h.ClampMoveX();
    EXPECT_EQ(w.m_ScrollX.m_nMax - 640, w.m_ScrollX.m_dPos);
    // An auto-scrolling axis keeps its own position.
    w.m_ScrollX.m_dAutoSpeed = 1;
    w.m_ScrollX.m_bAtLimit = 0;
    w.m_ScrollX.m_dPos = 900;
    h.m_dX = 1200;
    h.ClampMoveX();
    EXPECT_EQ(900.0, w.m_ScrollX.m_dPos);
}

TEST_F(HeroTest, FallingBelowTheStageEndsTheHero)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero();
    h.m_dY = w.m_ScrollY.m_nHi - 10;
    h.m_dVY = 5;
    EXPECT_EQ(7, h.StepY());
}

TEST_F(HeroTest, FloorSpeedFactorChangesTheCommandSpeed)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero();
    h.m_dFriction = 0;
    h.m_dCarryVX = 2;
    h.m_nFloorEffect = 3;
    h.m_nFloorEffectSteps = 1;
    h.m_dFloorFactor = 1.5;
    const double x = h.m_dX;
    EXPECT_EQ(0, h.StepX());
    const double s = 4 / w.m_dSubSteps / w.m_dSubSteps / 60 * (1.5 - 1);
    EXPECT_DOUBLE_EQ(2 + s, h.m_dCarryVX);
    EXPECT_DOUBLE_EQ(x + 2 + s, h.m_dX);
}

TEST_F(HeroTest, ACopyRunsTheFlowsOfItsOwnDefinition)
{
    m_T.Build();
    auto source = std::make_unique<cHero>();
    source->m_Def.m_vFlows.resize(3);
    for (cFlow& f : source->m_Def.m_vFlows) f.m_vCommands.resize(2);
    source->m_FlowStates.resize(3);
    source->RelinkFlowStates();
    for (auto& st : source->m_FlowStates) st.m_Commands.resize(2);
    source->RelinkFlowStates();
    source->m_nJumpHold = 7;
    source->m_ItemsTouched = {4, 9};

    cHero copy;
    copy.CopyState(*source);
    source.reset();
    ASSERT_EQ(3u, copy.m_FlowStates.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(&copy.m_Def.m_vFlows[i], copy.m_FlowStates[i].m_pFlow);
        EXPECT_EQ(&copy.m_Def.m_vFlows[i].m_vCommands[1], copy.m_FlowStates[i].m_Commands[1].m_pCmd);
    }
    EXPECT_EQ(7, copy.m_nJumpHold);
    EXPECT_EQ((std::list<int32_t>{4, 9}), copy.m_ItemsTouched);
}

TEST_F(HeroTest, ItemContactsByIdAndTheScreenRectangle)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero();
    cItem item;
    item.m_nObjectId = 12;
    EXPECT_EQ(1, h.IsNewContact(item));
    h.m_ItemsTouched = {12, 3, 12};
    EXPECT_EQ(0, h.IsNewContact(item));
    h.ForgetContact(item);
    EXPECT_EQ((std::list<int32_t>{3}), h.m_ItemsTouched);

    // The difference is truncated; under auto-scroll each side is truncated first.
    h.m_dX = 500.7;
    w.m_ScrollX.m_dPos = 320.9;
    h.UpdateScreenRect();
    EXPECT_EQ(179 - h.m_nDispOffX, h.m_ScreenRect.m_nLeft);
    w.m_ScrollX.m_dAutoSpeed = 1;
    w.m_ScrollX.m_bAtLimit = 0;
    h.UpdateScreenRect();
    EXPECT_EQ(180 - h.m_nDispOffX, h.m_ScreenRect.m_nLeft);
    EXPECT_EQ(h.m_ScreenRect.m_nLeft + 31, h.m_ScreenRect.m_nRight);
}

TEST_F(HeroTest, ItemCommandsRunInOrderUntilOneEndsTheRun)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero();
    std::vector<cFlowCommand> cmds(4);
    cmds[0].m_byType = 5;
    cmds[1].m_byType = 23;   // the arrange command is not arranged itself
    cmds[2].m_byType = 7;
    cmds[3].m_byType = 9;
    w.m_bItemMsgChain = 1;
    h.m_ItemArrangeQueue.push_back({1, 2});
    m_Port.m_OnItemCommand = [](cHero&, cFlowCommand& c) { return c.m_byType == 7 ? 1 : 0; };
    EXPECT_EQ(1, h.RunItemCommands(cmds));
    EXPECT_EQ((std::vector<int>{5, 23, 7}), m_Port.m_ItemCommands);
    EXPECT_EQ((std::vector<int>{5, 7}), m_Port.m_Arranged);
    EXPECT_TRUE(h.m_ItemArrangeQueue.empty());
    EXPECT_EQ(0, w.m_bItemMsgChain);
    // A command that takes the last HP ends the run with 2 at once.
    m_Port.m_ItemCommands.clear();
    m_Port.m_OnItemCommand = [](cHero& hero, cFlowCommand&) {
        hero.m_nHp = 0;
        return 0;
    };
    EXPECT_EQ(2, h.RunItemCommands(cmds));
    EXPECT_EQ(1u, m_Port.m_ItemCommands.size());
}

TEST_F(HeroTest, ATakenItemShowsItsIconOverTheHero)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero();
    h.ShowItemMessage(2, 14, 1);
    ASSERT_EQ(1u, w.m_Messages.size());
    const cMessageObj& m = w.m_Messages.back();
    EXPECT_EQ(MESSAGE_ICON, m.m_nType);
    EXPECT_EQ(2, m.m_nIconKind);
    EXPECT_EQ(14, m.m_nIconIndex);
    EXPECT_EQ(1, m.m_nIconSub);
    EXPECT_EQ(4, m.m_nPosMode);
    EXPECT_EQ(30, m.m_nFrames);
    EXPECT_EQ(h.Id(), m.m_nCharaId);
    EXPECT_NE(0, m.m_nObjectId);
}

TEST_F(HeroTest, AnUpdateWithoutAJumpMakesTheNextJumpReady)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero();
    h.m_nJumpHold = 5;
    h.m_bJumpReady = 0;
    h.m_bJumpBlocked = 1;
    h.m_bClearDirInput = 1;
    EXPECT_EQ(0, h.Update(0));
    EXPECT_EQ(0, h.m_nJumpHold);
    EXPECT_EQ(1, h.m_bJumpReady);
    EXPECT_EQ(0, h.m_bJumpBlocked);
    EXPECT_EQ(0, h.m_bClearDirInput);
    EXPECT_EQ(1, h.m_nUpdateCount);
    // A jump run by the flows keeps its hold.
    JumpCommand(0, 40, -8);
    m_Port.m_OnPass = [&](cCharaBase& c) { c.Jump(m_State); };
    h.Update(0);
    EXPECT_EQ(1, h.m_nJumpHold);
    EXPECT_EQ(-8.0, h.m_dVY);
    // Out of HP in the pass: the hero ends, and the hand-over is cleared.
    m_Port.m_OnPass = [](cCharaBase& c) { c.m_nHp = 0; };
    EXPECT_EQ(1, h.Update(0));
    EXPECT_EQ(nullptr, w.m_Cur.m_pCurChara);
}

} // namespace
} // namespace tv::test
