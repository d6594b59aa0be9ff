// Steering a character by a movement command: the target point of its offsets, the
// velocity towards a point and the snap onto it on arrival.
#include <gtest/gtest.h>

#include "play/chara_fixture.h"
#include "play/motion.h"
#include "records/flow_command.h"
#include "records/move_shot.h"

namespace tv::test {
namespace {

class MoveToTest : public cCharaTest {
protected:
    // m_ScreenRect is refreshed only after the 32 x 32 display size is set, because the tests take
    // the character's centre as the rectangle's left and top plus 16. The parameter w is not read;
    // the callers have built the world by then.
    cChara& Chara(cStageWorld& w)
    {
        cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 5, 5);
        c.m_nDispW = c.m_nDispH = 32;
        c.m_nDispOffX = 8;
        c.m_nDispOffY = 8;
        c.RefreshScreenRect();
        (void)w;
        return c;
    }

    // The scroll values are computed from the axes at the time of the call, while m_pX and m_pY
    // point into the world, so the view must not outlive it.
    SteerView View(cStageWorld& w)
    {
        SteerView v;
        v.m_Scroll = MakeSteerScroll(w.m_ScrollX, w.m_ScrollY, w.m_Compat);
        v.m_pX = &w.m_ScrollX;
        v.m_pY = &w.m_ScrollY;
        return v;
    }

    // The returned state points at the fixture's m_Cmd, and each call replaces m_pMove. A state
    // made earlier therefore sees the new move, and a test can change the flags of a state it
    // already holds through m_Cmd.
    cCommandState State(double speed, int snap)
    {
        m_Cmd.m_pMove = cValuePtr<cEdMove>(std::make_unique<cEdMove>());
        m_Cmd.m_pMove->m_bySnap = static_cast<uint8_t>(snap);
        cCommandState st;
        st.m_pCmd = &m_Cmd;
        st.m_dSpeed = speed;
        return st;
    }

    cFlowCommand m_Cmd;
};

TEST_F(MoveToTest, TargetPointOnTheAxesTheMoveKeeps)
{
    cStageWorld& w = m_T.Build();
    cChara& c = Chara(w);
    cCommandState st = State(1, 0);
    st.m_nOffsetX = 10;
    st.m_nOffsetY = -4;
    const double cx = c.m_ScreenRect.m_nLeft + 16, cy = c.m_ScreenRect.m_nTop + 16;
    double px = -1, py = -1;
    MoveTargetPoint(c, px, py, st);
    EXPECT_EQ(cx + 10, px);
    EXPECT_EQ(cy - 4, py);
    // A kept-out axis is not written at all, which the -1 put there beforehand shows.
    m_Cmd.m_pMove->m_byNoX = 1;
    px = py = -1;
    MoveTargetPoint(c, px, py, st);
    EXPECT_EQ(-1, px);
    EXPECT_EQ(cy - 4, py);
    // m_byNoX is still 1 here, yet x is written again and only y is left out: with both flags set,
    // m_byNoY wins.
    m_Cmd.m_pMove->m_byNoY = 1;
    px = py = -1;
    MoveTargetPoint(c, px, py, st);
    EXPECT_EQ(cx + 10, px);
    EXPECT_EQ(-1, py);
}

TEST_F(MoveToTest, ArrivalSnapsTheCentreOntoThePointAndStopsTheCommand)
{
    cStageWorld& w = m_T.Build();
    cChara& c = Chara(w);
    const double cx = c.m_ScreenRect.m_nLeft + 16, cy = c.m_ScreenRect.m_nTop + 16;
    cCommandState st = State(5, 1);
    // Far away: a velocity, no snap.
    MoveToPoint(c, st, nullptr, cx + 30, cy + 40, 0, 1, View(w));
    // The way is (30, 40), 50 long, so speed 5 gives 5 * 30 / 50 = 3 and 5 * 40 / 50 = 4.
    EXPECT_DOUBLE_EQ(3, st.m_dMoveX);
    EXPECT_DOUBLE_EQ(4, st.m_dMoveY);
    EXPECT_EQ(TURN_RIGHT, st.m_nTurnCode);
    // Within one step: put on the point, velocity 0.
    const double x = c.m_dX;
    // The way left is the root of 13, about 3.6, which is less than the speed 5.
    MoveToPoint(c, st, nullptr, cx + 3, cy - 2, 0, 1, View(w));
    EXPECT_EQ(x + 3, c.m_dX);
    EXPECT_EQ(0.0, st.m_dMoveX);
    EXPECT_EQ(0.0, st.m_dMoveY);
    // One axis: arrival only with less than a step left.
    c.RefreshScreenRect();
    // The snap moved the character, so the centre has to be read again from the refreshed
    // rectangle.
    const double cx2 = c.m_ScreenRect.m_nLeft + 16;
    cCommandState st2 = State(5, 1);
    // Exactly 5 left at speed 5 is still a full step of -5 and moves nothing; 4 left snaps, taking
    // m_dX from x + 3 to x - 1.
    MoveToX(c, st2, nullptr, cx2 - 5, 0, 1, View(w));
    EXPECT_EQ(-5.0, st2.m_dMoveX);
    MoveToX(c, st2, nullptr, cx2 - 4, 0, 1, View(w));
    EXPECT_EQ(0.0, st2.m_dMoveX);
    EXPECT_EQ(x + 3 - 4, c.m_dX);
}

TEST_F(MoveToTest, ShotPictureSlotUnderTheRenderDevice)
{
    EXPECT_EQ(3, ShotPictureSlot(3, 1, nullptr, 0));
    EXPECT_EQ(3, ShotPictureSlot(3, 0, nullptr, 0));
}

} // namespace
} // namespace tv::test
