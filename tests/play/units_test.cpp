#include "play/units.h"

#include <cmath>

#include <gtest/gtest.h>

#include "play/obj_base.h"
#include "play/scroll.h"

namespace tv {
namespace {

// A bare object set up as the derived objects set themselves up.
struct cSetUpObj : cObjBase {
    using cObjBase::Setup;
};

JumpPhysics Physics(double subSteps, double frameGravity, int heroScale = 0)
{
    JumpPhysics p;
    p.m_dSubSteps = subSteps;
    p.m_nSubSteps = static_cast<int>(subSteps);
    p.m_dFrameGravity = frameGravity;
    p.m_dGravity = frameGravity / (subSteps * subSteps);
    p.m_bHeroScale = heroScale;
    return p;
}

TEST(Units, HalfBlocksAndFriction)
{
    EXPECT_EQ(-48, HblToDot(-3));
    EXPECT_EQ(127 * 16, HblToDot(127));
    EXPECT_DOUBLE_EQ(0.125, FrictionFromStop(50, 2.0));
    EXPECT_DOUBLE_EQ(0.5, FrictionFromStop(50, 1.0));
}

TEST(Units, JumpSpeedTimeAndDuration)
{
    const JumpPhysics p = Physics(1, 0.4);
    // Height 0 still starts upward with one gravity step.
    EXPECT_DOUBLE_EQ(-0.4, JumpSpeedFromHbl(p, 0, 1));
    const double v = JumpSpeedFromHbl(p, 2, 1);
    EXPECT_DOUBLE_EQ((-0.4 - std::sqrt(0.4 * 256.4)) * 0.5, v);
    EXPECT_NEAR(-5.263, v, 0.001);
    EXPECT_EQ(14, TimeToApex(p, v));
    EXPECT_EQ(3, JumpDuration(p, 2, 1));

    // At 5 sub-steps the same jump takes about five times as many sub-steps and the same time.
    const JumpPhysics p5 = Physics(5, 0.4);
    EXPECT_EQ(68, TimeToApex(p5, JumpSpeedFromHbl(p5, 2, 1)));
    EXPECT_EQ(3, JumpDuration(p5, 2, 1));

    // Below 0 (a run-up height, a stored byte of 128 and more) is the jump of height 0.
    for (double h : {-1.0, -48.0, -2048.0}) EXPECT_DOUBLE_EQ(-0.4, JumpSpeedFromHeight(p, h, 1)) << h;
    EXPECT_DOUBLE_EQ(-0.4, JumpSpeedFromHbl(p, -128, 1));
    EXPECT_EQ(2, TimeToApex(p, JumpSpeedFromHbl(p, -56, 1)));
}

// Whatever sub-step count and gravity reach the units (the stage bounds them, the
// units do not rely on it), a duration is a defined number: an apex saturated at
// INT32_MIN divided by -1 sub-steps stays INT32_MIN.
TEST(Units, JumpDurationOfAnyPhysicsIsDefined)
{
    const JumpPhysics hostile = Physics(-1, -1e300);
    EXPECT_EQ(INT32_MIN, TimeToApex(hostile, JumpSpeedFromHbl(hostile, 2, 1)));
    EXPECT_EQ(INT32_MIN / 6 + 1, JumpDuration(Physics(-1, -1e300), 2, 1));
    EXPECT_EQ(1, JumpDuration(Physics(0, 0.4), 2, 1));
}

TEST(Units, OldHeroScalingSlowsOnlyTheHero)
{
    const JumpPhysics plain = Physics(1, 0.4, 0);
    const JumpPhysics scaled = Physics(1, 0.4, 1);
    const double v = JumpSpeedFromHeight(plain, 64, 0);
    EXPECT_DOUBLE_EQ(v, JumpSpeedFromHeight(scaled, 64, 1));
    EXPECT_DOUBLE_EQ(v * (0.99 - 0.025 * 0.4), JumpSpeedFromHeight(scaled, 64, 0));
}

TEST(Units, BlockPlacementStartsHalfADotRightOfTheCell)
{
    ScrollAxis x;
    x.m_nBorder = 10;
    x.m_nExtent = 640 + 20 * 32;
    x.m_nLo = 320;
    x.m_nHi = 640;
    EXPECT_DOUBLE_EQ(320 + 3 + 0.5, BlockColumnX(0, x, 3));
    EXPECT_DOUBLE_EQ(320 + 64 + 3, BlockRowY(2, x, 3));

    cSetUpObj obj;
    obj.Setup(1, 1, 0, 0, 0, nullptr, 0, 8, 8, 16, 24, 32, 32, 1, 0, 0);
    PlaceOnBlockColumn(obj, 2, 1, x);
    EXPECT_DOUBLE_EQ(384 + 8 + 0.5, obj.m_dX);
    // A giant of scale 3 keeps the centre: two half base widths to the left.
    PlaceOnBlockColumn(obj, 2, 3, x);
    EXPECT_DOUBLE_EQ(384 + 8 + 0.5 - 16, obj.m_dX);
    EXPECT_DOUBLE_EQ(obj.m_dX + obj.m_nW - 1, obj.m_dX2);
}

} // namespace
} // namespace tv
