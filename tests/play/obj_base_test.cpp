/*
 * Checks the position arithmetic of cObjBase against two scroll axes made from a small stage:
 * clamping, stepping, scaling, screen rectangles and the tests for being on screen or out of the
 * area. The tests put one object on these axes and compare the outcome with numbers worked out by
 * hand. A clamp is what brings the far edges and the cell rectangle in line with the position, so
 * a bare write to m_dX or m_dY needs one before those are read.
 */
#include "play/obj_base.h"

#include <gtest/gtest.h>

#include "play/play_geometry.h"
#include "records/stage_sub.h"

namespace tv {
namespace {

// A bare object set up as the derived objects set themselves up.
struct cSetUpObj : cObjBase {
    using cObjBase::Setup;
};

// A 40 x 30-block stage with its axes; the view at the top-left of the stage proper.
class ObjBaseTest : public ::testing::Test {
protected:
    // The position 320 is ten blocks of 32 dots, the width of the border band that lies before the
    // stage proper on both axes.
    void SetUp() override
    {
        SetUpScrollAxes(m_X, m_Y, test::TinyStage(40, 30));
        m_X.m_dPos = 320;
        m_Y.m_dPos = 320;
        m_Obj.Setup(7, 1, 0, 2, 5, nullptr, 0, 0, 0, 32, 32, 32, 32, 1, 0, 3);
    }
    // Clamps with mode 2, which lets an object stand in the border band but puts it back at the
    // map edge, so a point outside the map does not stay as given.
    void Place(double x, double y)
    {
        m_Obj.m_dX = x;
        m_Obj.m_dY = y;
        m_Obj.ClampX(2, m_X);
        m_Obj.ClampY(2, m_Y);
    }
    ScrollAxis m_X, m_Y;
    cSetUpObj m_Obj;
};

TEST_F(ObjBaseTest, SetupAndMoveKinds)
{
    EXPECT_EQ(7, m_Obj.Id());
    EXPECT_EQ(INT_MAX, m_Obj.m_nLife);
    EXPECT_EQ(3, m_Obj.m_nCopyIndex);
    EXPECT_EQ(32, m_Obj.m_nBaseW);
    const struct { int kind, flying, mode; } kinds[] = {{0, 0, 1}, {1, 1, 0}, {2, 1, 1}, {3, 1, 2}};
    for (const auto& k : kinds) {
        m_Obj.SetMoveKind(k.kind);
        EXPECT_EQ(k.flying, m_Obj.m_bFlying) << k.kind;
        EXPECT_EQ(k.mode, m_Obj.m_cBlockMode) << k.kind;
    }
    m_Obj.SetMoveKind(9);   // unknown kinds change nothing
    // The loop ended on kind 3, so 1 and 2 are the values that have to survive.
    EXPECT_EQ(1, m_Obj.m_bFlying);
    EXPECT_EQ(2, m_Obj.m_cBlockMode);
    EXPECT_EQ(1, m_Obj.FacingSign());
    m_Obj.m_nDir = 7;
    EXPECT_EQ(1, m_Obj.FacingSign());
    m_Obj.m_nDir = 0;
    EXPECT_EQ(-1, m_Obj.FacingSign());
}

TEST_F(ObjBaseTest, GiantScaleKeepsTheHorizontalCentre)
{
    Place(100, 400);
    m_Obj.m_dX2 = -1;   // shows whether an equal scale touches anything
    m_Obj.SetGiant(1, 1, 0, m_X, m_Y);
    EXPECT_DOUBLE_EQ(-1, m_Obj.m_dX2);
    // Placing again replaces the -1 marker in m_dX2 before the real scaling.
    Place(100, 400);
    m_Obj.SetGiant(2, 1, 0, m_X, m_Y);
    EXPECT_EQ(64, m_Obj.m_nW);
    EXPECT_EQ(64, m_Obj.m_nH);
    EXPECT_EQ(64, m_Obj.m_nDispW);
    // The centre is 100 + 16 = 116; half of the new width 64 before it gives 84, and the last
    // column is 84 + 63 = 147.
    EXPECT_DOUBLE_EQ(84, m_Obj.m_dX);
    EXPECT_DOUBLE_EQ(147, m_Obj.m_dX2);
}

TEST_F(ObjBaseTest, ClampXCodes)
{
    const double e = m_X.m_nExtent;
    // Code 3 stands for both map edges. At e - 10 the far edge would be e + 21, past the map, so
    // the object goes back to e - 32.
    const struct { int mode; double x, wantX; int code; } cases[] = {
        {2, -5, 0, 3},                // put back at the map edge
        {2, e - 10, e - 32, 3},
        {2, 100, 100, 2},             // in the border band, before the view-limit test
        {2, 400, 400, 0},
        {1, 100, 320, 0},             // kept inside the stage
        {1, 400, 400, 0},
        {0, 100, 320, 0},             // kept inside the view limits
        {5, -50, -50, 0},             // unknown mode: no clamp
    };
    for (const auto& c : cases) {
        m_Obj.m_dX = c.x;
        EXPECT_EQ(c.code, m_Obj.ClampX(c.mode, m_X)) << c.mode << " " << c.x;
        EXPECT_DOUBLE_EQ(c.wantX, m_Obj.m_dX) << c.mode << " " << c.x;
        EXPECT_DOUBLE_EQ(m_Obj.m_dX + 31, m_Obj.m_dX2);
        // The shift rounds down for negative positions too: -50 lies in cell -2, where a division
        // by 32 would give -1.
        EXPECT_EQ(Trunc(m_Obj.m_dX) >> 5, m_Obj.m_CellRect.m_nLeft);
        EXPECT_EQ(Trunc(m_Obj.m_dX2) >> 5, m_Obj.m_CellRect.m_nRight);
    }
    // Leaving the view limits inside the stage reports 1.
    m_X.SetBounds(5, 25, 1, 1);
    m_Obj.m_dX = 330;
    // 330 is past the 320-dot band, so modes 1 and 2 both get as far as the view limits and agree.
    EXPECT_EQ(1, m_Obj.ClampX(1, m_X));
    EXPECT_EQ(1, m_Obj.ClampX(2, m_X));
}

TEST_F(ObjBaseTest, ClampYTellsTopFromBottomAndLetsTallObjectsHangOut)
{
    const double e = m_Y.m_nExtent;
    // The bottom codes are the top codes plus 3. The bottom band is judged by the lower edge: at e
    // - 336 a 32-dot object ends at e - 305, 15 dots beyond the band's start at e - 320, and
    // reports 5.
    const struct { int h; double y, wantY; int code; } cases[] = {
        {32, -4, 0, 3},
        {32, e, e - 32, 6},           // fell out of the map
        {320, e, e, 0},               // as tall as the band: left below the map
        {320, -40, -40, 0},
        {32, 100, 100, 2},            // top band
        {32, e - 320 - 16, e - 320 - 16, 5},
        {32, 400, 400, 0},
    };
    for (const auto& c : cases) {
        m_Obj.m_nH = c.h;
        m_Obj.m_dY = c.y;
        EXPECT_EQ(c.code, m_Obj.ClampY(2, m_Y)) << c.h << " " << c.y;
        EXPECT_DOUBLE_EQ(c.wantY, m_Obj.m_dY);
        EXPECT_DOUBLE_EQ(m_Obj.m_dY + c.h - 1, m_Obj.m_dY2);
    }
    m_Y.SetBounds(2, 10, 1, 1);
    m_Obj.m_nH = 32;
    m_Obj.m_dY = 330;
    EXPECT_EQ(1, m_Obj.ClampY(1, m_Y));
    m_Obj.m_dY = 320 + 11 * 32 - 10;
    // The top edge is 320 + 352 - 10 = 662 and the lower edge 693; leaving the limits downwards
    // gives 4 instead of 1.
    EXPECT_EQ(4, m_Obj.ClampY(1, m_Y));
}

TEST_F(ObjBaseTest, StepsLimitTheSpeedAndFrictionNeverReverses)
{
    Place(500, 500);
    m_Obj.m_dVX = 18;
    // The limit is written back to the speed as well, so 18 becomes 6 and the object moves from
    // 500 to 506.
    EXPECT_EQ(0, m_Obj.StepX(2, m_X, 6));
    EXPECT_DOUBLE_EQ(506, m_Obj.m_dX);
    EXPECT_DOUBLE_EQ(6, m_Obj.m_dVX);
    m_Obj.m_dVY = -100;
    m_Obj.StepY(2, m_Y, 6);
    EXPECT_DOUBLE_EQ(494, m_Obj.m_dY);
    EXPECT_DOUBLE_EQ(-6, m_Obj.m_dVY);

    m_Obj.m_dFriction = 0.5;
    // Friction takes 0.5 off the size of the speed and stops at 0: 0.3 becomes 0, not -0.2. With
    // the switch at 0 the speed stays as it is.
    const struct { double v, want; int on; } cases[] = {{0.3, 0, 1}, {-0.3, 0, 1}, {2, 1.5, 1}, {-2, -1.5, 1}, {0, 0, 1}, {2, 2, 0}};
    for (const auto& c : cases) {
        double v = c.v;
        m_Obj.ApplyFriction(v, c.on);
        EXPECT_DOUBLE_EQ(c.want, v) << c.v;
    }
    m_Obj.m_bFlying = 0;
    // Clears the -6 left by StepY, so that the first gravity step gives exactly 0.4 and the flying
    // one can be seen to add nothing.
    m_Obj.m_dVY = 0;
    m_Obj.ApplyGravity(0.4);
    EXPECT_DOUBLE_EQ(0.4, m_Obj.m_dVY);
    m_Obj.m_bFlying = 1;
    m_Obj.ApplyGravity(0.4);
    EXPECT_DOUBLE_EQ(0.4, m_Obj.m_dVY);
}

TEST_F(ObjBaseTest, ScreenRectTruncationsByMovement)
{
    m_Obj.m_nDispOffX = m_Obj.m_nDispOffY = 4;
    Place(400.7, 400.7);
    m_X.m_dPos = 320.6;
    m_Y.m_dPos = 320.6;
    m_Obj.m_bFlying = 0;
    m_Obj.UpdateScreenRect(m_X, m_Y);
    // On the ground the offset comes off before truncation and the view position is truncated by
    // itself: 400.7 - 4 - 320 = 76.7, cut to 76.
    EXPECT_EQ(Trunc(396.7 - 320), m_Obj.m_ScreenRect.m_nLeft);   // 76
    EXPECT_EQ(76 + 31, m_Obj.m_ScreenRect.m_nRight);
    m_Obj.m_bFlying = 1;
    m_Obj.UpdateScreenRect(m_X, m_Y);
    // In flight the position and the view are truncated separately, and the offset comes off last.
    EXPECT_EQ(400 - 320 - 4, m_Obj.m_ScreenRect.m_nLeft);
    m_X.m_dAutoSpeed = 1;
    m_Y.m_dAutoSpeed = 1;
    m_Obj.m_bFollowView = 1;
    m_Obj.UpdateScreenRect(m_X, m_Y);
    // An object following the view truncates the difference instead, 80.1 to 80, and its top lies
    // one dot lower than the same sum gives for the left.
    EXPECT_EQ(Trunc(400.7 - 320.6) - 4, m_Obj.m_ScreenRect.m_nLeft);   // 76
    EXPECT_EQ(Trunc(400.7 - 320.6) - 4 + 1, m_Obj.m_ScreenRect.m_nTop);
}

TEST_F(ObjBaseTest, OnScreenInStageAndOutOfArea)
{
    Place(320 + 640, 400);   // just right of the view
    EXPECT_FALSE(m_Obj.IsOnScreen(m_X, m_Y));
    // With true for the horizontal axis, being right of the view no longer counts against the
    // object.
    EXPECT_TRUE(m_Obj.IsOnScreenAxes(m_X, m_Y, true, false));
    Place(320 + 639, 400);
    EXPECT_TRUE(m_Obj.IsOnScreen(m_X, m_Y));
    EXPECT_TRUE(m_Obj.IsInStage(m_X, m_Y, false));
    Place(100, 400);
    EXPECT_FALSE(m_Obj.IsInStage(m_X, m_Y, false));
    EXPECT_TRUE(m_Obj.IsInStage(m_X, m_Y, true));

    cStageBlock rule;
    rule.Set(0, 1, 0, 0, 0, 2, 0, 0);   // right side, two blocks beyond the view
    // Two blocks are 64 dots, so a left edge 63 dots past the view is still inside the area and 64
    // is out.
    Place(320 + 640 + 63, 400);
    EXPECT_EQ(0, m_Obj.OutOfArea(rule, m_X, m_Y));
    Place(320 + 640 + 64, 400);
    EXPECT_EQ(1, m_Obj.OutOfArea(rule, m_X, m_Y));
    m_Obj.m_bOnScreen = 1;                 // on screen is never out, even at the map edge
    Place(0, 0);
    // Placing does not refresh the flag, and OutOfArea goes by the stored value; clearing it below
    // turns the same spot at (0, 0) into an out-of-area one.
    EXPECT_EQ(1, m_Obj.m_bOnScreen);
    EXPECT_EQ(0, m_Obj.OutOfArea(rule, m_X, m_Y));
    m_Obj.m_bOnScreen = 0;
    cStageBlock none;
    EXPECT_EQ(1, m_Obj.OutOfArea(none, m_X, m_Y));   // at the map edge whatever the switches
    Place(600, 600);
    EXPECT_EQ(0, m_Obj.OutOfArea(none, m_X, m_Y));
}

} // namespace
} // namespace tv
