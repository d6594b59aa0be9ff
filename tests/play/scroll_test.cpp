/*
 * Checks how a ScrollAxis is built from a stage's size and how its position is then limited, moved
 * and centred. SetUpScrollAxes turns block counts into dots, at 32 dots a block with a border of
 * 10 blocks on either side. SetBounds sets the range m_nMin to m_nMax, and Clamp, Advance and
 * CentreScrollOn keep m_dPos inside it.
 */
#include "play/scroll.h"

#include <gtest/gtest.h>

#include "play/play_geometry.h"

namespace tv {
namespace {

TEST(ScrollSetUp, GeometryOfBothAxes)
{
    cStageData stage = test::TinyStage(30, 18);
    ScrollAxis x, y;
    SetUpScrollAxes(x, y, stage);
    EXPECT_EQ(0, x.m_nAxis);
    EXPECT_EQ(640, x.m_nView);
    EXPECT_EQ(50, x.m_nCells);
    EXPECT_EQ(30 * 32 + 640, x.m_nExtent);
    EXPECT_EQ(320, x.m_nLo);
    EXPECT_EQ(40 * 32, x.m_nHi);
    EXPECT_EQ(6, x.m_nShift);   // 49 needs 6 bits
    EXPECT_EQ(64, x.m_nPitch);
    EXPECT_EQ(320, x.m_nMin);
    EXPECT_EQ(x.m_nHi, x.m_nMax);
    EXPECT_EQ(1, y.m_nAxis);
    EXPECT_EQ(480, y.m_nView);
    EXPECT_EQ(38, y.m_nCells);
    EXPECT_EQ(38, y.m_nPitch);
    EXPECT_EQ(0, y.m_nShift);
    EXPECT_EQ(18 * 32 + 640, y.m_nExtent);
    EXPECT_EQ(28 * 32, y.m_nHi);
}

TEST(ScrollSetUp, RowPitchIsTheSmallestPowerOfTwoAboveWidthPlus19)
{
    // With 20 border cells the highest column index is width + 19, and the pitch must exceed it:
    // width 12 gives index 31 and fits 32, while 13 gives 32 and needs 64.
    const struct { int w, pitch; } cases[] = {{0, 32}, {12, 32}, {13, 64}, {44, 64}, {45, 128}, {100, 128}};
    for (const auto& c : cases) {
        ScrollAxis x, y;
        SetUpScrollAxes(x, y, test::TinyStage(c.w, 15));
        EXPECT_EQ(c.pitch, x.m_nPitch) << "width " << c.w;
        EXPECT_EQ(c.pitch, 1 << x.m_nShift);
    }
}

TEST(ScrollSetUp, HostileSizesStayConsistent)
{
    // A negative width counts as 0, leaving just the 20 border cells, and the height is capped at
    // kMaxStageBlocks before it is multiplied by 32.
    cStageData stage = test::TinyStage(-5, 2000000000);
    stage.m_nBoundX = 99999;   // disagrees with the block count
    stage.m_nBoundY = -7;
    ScrollAxis x, y;
    SetUpScrollAxes(x, y, stage);
    EXPECT_EQ(20, x.m_nCells);
    EXPECT_EQ(640, x.m_nExtent);
    EXPECT_EQ(0, x.m_nHi < 0);
    EXPECT_EQ(kMaxStageBlocks + 20, y.m_nCells);
    EXPECT_EQ(y.m_nCells * 32, y.m_nExtent);
}

ScrollAxis Axis(int view, int min, int max)
{
    ScrollAxis a;
    a.m_nView = view;
    a.m_nMin = min;
    a.m_nMax = max;
    return a;
}

TEST(ScrollClamp, KeepsTheViewInsideTheLimits)
{
    // The position is the view's left edge, so its highest value is max less the view: 1600 - 640
    // = 960. With max 800 that would be 160, below min.
    const struct { double pos; int min, max; double want; int atLimit; } cases[] = {
        {100, 320, 1600, 320, 1},     // before the lower limit
        {320, 320, 1600, 320, 1},     // touching it counts
        {500.5, 320, 1600, 500.5, 0}, // free
        {959.9, 320, 1600, 959.9, 0},
        {960, 320, 1600, 960, 1},     // right edge touching the upper limit
        {5000, 320, 1600, 960, 1},
        {700, 320, 800, 320, 1},      // narrower than the view: the lower limit wins
        {700, 320, 320, 320, 1},
    };
    for (const auto& c : cases) {
        ScrollAxis a = Axis(640, c.min, c.max);
        a.m_dPos = c.pos;
        a.Clamp();
        EXPECT_DOUBLE_EQ(c.want, a.m_dPos) << c.pos << " in " << c.min << ".." << c.max;
        EXPECT_EQ(c.atLimit, a.m_bAtLimit) << c.pos;
    }
}

TEST(ScrollBounds, LimitsCountFromTheStageProper)
{
    ScrollAxis a = Axis(640, 0, 0);
    a.m_nLo = 320;
    a.m_nHi = 3520;
    a.SetBounds(5, 40, 1, 1);
    EXPECT_EQ(320 + 5 * 32, a.m_nMin);
    EXPECT_EQ(320 + 41 * 32, a.m_nMax);   // includes the named block
    // With both flags off the block numbers are ignored and the limits return to m_nLo and m_nHi.
    a.SetBounds(5, 40, 0, 0);
    EXPECT_EQ(320, a.m_nMin);
    EXPECT_EQ(3520, a.m_nMax);
    // Hostile limits stop at the map's edges (border included), so the view's
    // arithmetic on them cannot overflow.
    a.SetBounds(INT32_MIN, INT32_MAX, 1, 1);
    EXPECT_EQ(0, a.m_nMin);
    EXPECT_EQ(3520 + 320, a.m_nMax);
    a.SetBounds(INT32_MIN, INT32_MIN, 1, 1);
    EXPECT_EQ(0, a.m_nMax);
    a.m_dPos = 2000;
    a.Clamp();
    EXPECT_DOUBLE_EQ(0, a.m_dPos);
    // Block 30 starts at 1280 but block 10 ends at 672, so the limits collapse to one point.
    a.SetBounds(30, 10, 1, 1);             // upper below lower
    EXPECT_EQ(a.m_nMin, a.m_nMax);
    a.m_dPos = 2000;
    a.Clamp();
    EXPECT_DOUBLE_EQ(a.m_nMin, a.m_dPos);
}

TEST(ScrollAuto, SpeedPerSubStepAndAdvance)
{
    ScrollAxis a = Axis(640, 320, 3000);
    EXPECT_EQ(0, a.SetAutoScroll(1, 10, 5.0));
    EXPECT_DOUBLE_EQ(10 * 0.1 / 5.0, a.m_dAutoSpeed);
    EXPECT_EQ(1, a.m_bAutoScroll);
    a.m_dPos = 400;
    for (int i = 0; i < 5; ++i) a.Advance();
    EXPECT_NEAR(401.0, a.m_dPos, 1e-9);   // one dot per frame

    // This is -30 dots per sub-step: 401, 371, 341, then 311 is clamped to 320 and stays there.
    a.SetAutoScroll(1, -300, 1.0);        // left until the lower limit
    for (int i = 0; i < 5; ++i) a.Advance();
    EXPECT_DOUBLE_EQ(320, a.m_dPos);
    EXPECT_EQ(1, a.m_bAtLimit);

    a.SetAutoScroll(0, 50, 1.0);
    EXPECT_DOUBLE_EQ(0.0, a.m_dAutoSpeed);
    EXPECT_EQ(0, a.m_bAutoScroll);
}

TEST(ScrollCentre, StartsCentredOnTheBoxAsFarAsTheLimitsAllow)
{
    ScrollAxis a = Axis(640, 320, 3000);
    // Half of 33 is 16 in whole numbers, so the view starts at 696.5.
    CentreScrollOn(a, 1000.5, 33);
    EXPECT_DOUBLE_EQ(1000.5 - 320 + 16, a.m_dPos);
    // Centring would give 330 - 320 + 8 = 18, which the lower limit raises to 320.
    CentreScrollOn(a, 330, 16);
    EXPECT_DOUBLE_EQ(320, a.m_dPos);
}

} // namespace
} // namespace tv
