#include "play/motion.h"

#include <cmath>

#include <gtest/gtest.h>

#include "play/obj_base.h"
#include "records/compat_switches.h"

namespace tv {
namespace {

TEST(Motion, ImpactSpeedSplitsTheStrengthOverTheAxes)
{
    double vx = 7, vy = 7;
    ImpactSpeed(vx, vy, 4, 3.0, 0.0, 1.0);
    EXPECT_DOUBLE_EQ((std::sqrt(513.0) - 1.0) / 2.0, vx);
    EXPECT_NEAR(10.82, vx, 0.01);
    EXPECT_EQ(0.0, vy);

    // Up-left at 45 degrees with two sub-steps: each axis gets half the strength.
    ImpactSpeed(vx, vy, -6, 1.0, 1.0, 2.0);
    const double v = (std::sqrt(1.0 + 128.0 * 2.0 * 3.0) - 1.0) / 4.0;
    EXPECT_DOUBLE_EQ(-v, vx);
    EXPECT_DOUBLE_EQ(-v, vy);

    // Strength 0 leaves the speeds alone; no direction stops both.
    ImpactSpeed(vx, vy, 0, 1.0, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(-v, vx);
    ImpactSpeed(vx, vy, 5, 0.0, 0.0, 1.0);
    EXPECT_EQ(0.0, vx);
    EXPECT_EQ(0.0, vy);
}

TEST(Motion, JudgeSpanCases)
{
    struct Case {
        int a, len, cL, cR, whole, lo, hi;
    } cases[] = {
        {100, 32, 0, 0, 0, 116, 116},  // the centre point
        {100, 32, 0, 0, 1, 100, 132},  // the whole body
        {100, 32, 10, 0, 0, 90, 116},  // left from the start
        {100, 32, 0, 10, 0, 116, 142}, // right from the far end
        {100, 32, 5, 7, 1, 95, 139},   // whole ignored with lengths
        {100, 33, 0, 0, 1, 100, 132},  // odd length halves down
        {-7, 5, 0, 0, 0, -5, -5},
    };
    for (const Case& c : cases) {
        int32_t lo = 0, hi = 0;
        JudgeSpan(c.a, c.len, c.cL, c.cR, c.whole, lo, hi);
        EXPECT_EQ(c.lo, lo) << c.a << " " << c.len << " " << c.cL << " " << c.cR;
        EXPECT_EQ(c.hi, hi) << c.a << " " << c.len << " " << c.cL << " " << c.cR;
    }
}

TEST(Motion, JudgeRangeTargetEnds)
{
    cCompatSwitches sw;
    JudgeSubject subject;
    subject.m_nHitHeight = 23;
    subject.m_nDispH = 32;
    // Span 116..116 against a target 120..150 widened by 4: the lower end is 124.
    EXPECT_EQ(0, JudgeRange(100, 32, 120, 150, 4, 0, 0, 0, 0, subject, sw));
    EXPECT_EQ(1, JudgeRange(100, 32, 112, 150, 4, 0, 0, 0, 0, subject, sw));
    // The upper end drops by the offset horizontally ...
    EXPECT_EQ(0, JudgeRange(100, 32, 80, 118, 4, 0, 0, 0, 0, subject, sw));
    // ... and vertically only for a body shorter than its display (24 + 4 < 32) ...
    EXPECT_EQ(0, JudgeRange(100, 32, 80, 118, 4, 0, 0, 0, 1, subject, sw));
    subject.m_nHitHeight = 31;
    EXPECT_EQ(1, JudgeRange(100, 32, 80, 118, 4, 0, 0, 0, 1, subject, sw));
    // ... or always under the old rule.
    sw.m_bCompat733 = 1;
    EXPECT_EQ(0, JudgeRange(100, 32, 80, 118, 4, 0, 0, 0, 1, subject, sw));

    cObjBase o;
    o.m_dY = 10.5;
    o.m_dY2 = 34.25;
    o.m_nDispH = 32;
    const JudgeSubject fromObj = JudgeSubjectOf(o, 1, 7);
    EXPECT_EQ(23, fromObj.m_nHitHeight);
    EXPECT_EQ(32, fromObj.m_nDispH);
    EXPECT_EQ(7, fromObj.m_nId);
}

TEST(Motion, WaveSpeedsAdvanceAndWrapTheAngle)
{
    double theta = 0;
    const double w = 2 * 0.017453292519943295;
    EXPECT_DOUBLE_EQ(3 * w * std::cos(w * (0 / 2.0 + 10)) / 2.0,
                     WaveSpeedCos(3, 2, theta, 400, 10, 2.0));
    EXPECT_DOUBLE_EQ(400, theta);
    const double s = WaveSpeedSin(3, 2, theta, 400, 10, 2.0);
    EXPECT_DOUBLE_EQ(-(3 * w * w * std::sin(w * (400 / 2.0 + 10)) / 2.0) / 2.0, s);
    EXPECT_DOUBLE_EQ(80, theta); // 800 wrapped at 720
}

TEST(Motion, PerSecondUsesTheWrittenOrder)
{
    EXPECT_EQ(7.0 / 3.0 * 0.016666666666666666, PerSecondToPerStep(7.0, 3.0));
}

SteerScroll Scroll(double sx, double sy, int compat = 0)
{
    SteerScroll s;
    s.m_dSx = sx;
    s.m_dSy = sy;
    s.m_bCompat214 = compat;
    return s;
}

TEST(Motion, HomingApproachAndArrival)
{
    double vx = 0, vy = 0;
    int turn = 9;
    EXPECT_EQ(0, HomingVelocity(vx, vy, turn, nullptr, 0, 0, 30, 40, 5, 0, 0, 1, Scroll(0, 0)));
    EXPECT_DOUBLE_EQ(3, vx);
    EXPECT_DOUBLE_EQ(4, vy);
    EXPECT_EQ(TURN_RIGHT, turn);
    // Arrival includes a distance equal to the speed.
    EXPECT_EQ(1, HomingVelocity(vx, vy, turn, nullptr, 0, 0, -5, 5, 5, 0, 0, 1, Scroll(0, 0)));
    EXPECT_EQ(TURN_LEFT, turn);
    EXPECT_EQ(0, HomingVelocity(vx, vy, turn, nullptr, 0, 0, -5, 5, 5, 0, 0, 0, Scroll(0, 0)));
    // On the point: the distance counts as 1, the velocity is 0, the facing kept.
    turn = 7;
    EXPECT_EQ(1, HomingVelocity(vx, vy, turn, nullptr, 3, 3, 3, 3, 2, 0, 0, 1, Scroll(0, 0)));
    EXPECT_EQ(0.0, vx);
    EXPECT_EQ(TURN_KEEP, turn);
}

TEST(Motion, HomingFleesDiagonallyUnlessTold)
{
    double vx = 0, vy = 0;
    int turn = 0;
    const double u = 4 * 0.7071067811865476;
    // Target up-right: flee down-left, whatever the exact direction.
    EXPECT_EQ(0, HomingVelocity(vx, vy, turn, nullptr, 0, 0, 100, -1, -4, 0, 0, 1, Scroll(0, 0)));
    EXPECT_DOUBLE_EQ(-u, vx);
    EXPECT_DOUBLE_EQ(u, vy);
    EXPECT_EQ(TURN_LEFT, turn);
    // Shots do not flee: a negative speed moves backwards along the line.
    HomingVelocity(vx, vy, turn, nullptr, 0, 0, 3, 4, -5, 0, 1, 0, Scroll(0, 0));
    EXPECT_DOUBLE_EQ(-3, vx);
    EXPECT_DOUBLE_EQ(-4, vy);
}

TEST(Motion, HomingScrollRules)
{
    cObjBase still, drifting;
    drifting.m_bFollowView = 1;
    struct Case {
        const cObjBase* target;
        int follow, compat;
        double speed, vx, vy; // from (0,0) towards (30,40)
    } cases[] = {
        {nullptr, 0, 1, 5, 3 + 1, 4 + 2},    // old rule: add everywhere
        {nullptr, 0, 0, 5, 3, 4},            // no target: nothing
        {&still, 0, 0, 5, 3 - 1, 4 - 2},     // still target: subtract
        {&drifting, 1, 0, 5, 3, 4},          // both follow the view: nothing
        // Flee column.
        {&still, 0, 0, -2, -2 * 0.7071067811865476, -2 * 0.7071067811865476},
        {&still, 1, 0, -2, -2 * 0.7071067811865476 - 1, -2 * 0.7071067811865476 - 2},
        {&drifting, 0, 0, -2, -2 * 0.7071067811865476 - 1, -2 * 0.7071067811865476 - 2},
        {&drifting, 1, 0, -2, -2 * 0.7071067811865476, -2 * 0.7071067811865476},
        {nullptr, 0, 1, -2, -2 * 0.7071067811865476 + 1, -2 * 0.7071067811865476 + 2},
    };
    int i = 0;
    for (const Case& c : cases) {
        double vx = 0, vy = 0;
        int turn = 0;
        HomingVelocity(vx, vy, turn, c.target, 0, 0, 30, 40, c.speed, c.follow, 0, 0,
                       Scroll(1, 2, c.compat));
        EXPECT_DOUBLE_EQ(c.vx, vx) << "case " << i;
        EXPECT_DOUBLE_EQ(c.vy, vy) << "case " << i;
        ++i;
    }
}

TEST(Motion, HomingInterceptsATargetDriftingWithTheView)
{
    cObjBase drifting;
    drifting.m_bFollowView = 1;
    struct Case {
        double x, y, tx, ty, sx, sy, t;
        bool fullSpeed;
    } cases[] = {
        {0, 0, 0, 100, 2, 0, 5, true},     // below, view moving right
        {0, 0, 80, 30, 0, -1, 3, true},    // mostly sideways, view moving up
        // Above: the root taken for a target above (or left) is the other sign's, so
        // the speed is not the asked one; the meeting point still holds.
        {10, 50, -40, -90, 1.5, 0.5, 6, false},
    };
    for (const Case& c : cases) {
        double vx = 0, vy = 0;
        int turn = 0;
        HomingVelocity(vx, vy, turn, &drifting, c.x, c.y, c.tx, c.ty, c.t, 0, 0, 0,
                       Scroll(c.sx, c.sy));
        // A meeting point: both reach the same place at one time.
        if (c.fullSpeed) {
            EXPECT_NEAR(c.t, std::sqrt(vx * vx + vy * vy), 1e-9);
        }
        const double time = std::fabs(c.ty - c.y) >= std::fabs(c.tx - c.x)
                                ? (c.y - c.ty) / (c.sy - vy)
                                : (c.x - c.tx) / (c.sx - vx);
        EXPECT_GT(time, 0);
        EXPECT_NEAR(c.x + vx * time, c.tx + c.sx * time, 1e-6);
        EXPECT_NEAR(c.y + vy * time, c.ty + c.sy * time, 1e-6);
        EXPECT_EQ(vx < 0 ? TURN_LEFT : TURN_RIGHT, turn);
    }
    {
        // The upward case worked by hand: dx = -50, dy = -140.
        const double dx = -50, dy = -140, sx = 1.5, sy = 0.5, t = 6;
        const double d = dy * dy, f = dx * dx;
        const double r = f * (sy * sy) + d * (sx * sx) - 2.0 * dx * dy * sx * sy;
        const double w = f / d + 1.0;
        const double yy = (2.0 * sy * f - 2.0 * dx * dy * sx) / d;
        const double q = yy * yy - 4.0 * w * (r / d - t * t);
        const double wantVy = (-yy - std::sqrt(q)) / (2.0 * w);
        const double time = (50 - -90) / (sy - wantVy);
        double vx = 0, vy = 0;
        int turn = 0;
        HomingVelocity(vx, vy, turn, &drifting, 10, 50, -40, -90, t, 0, 0, 0, Scroll(sx, sy));
        EXPECT_EQ(wantVy, vy);
        EXPECT_EQ((dx + time * sx) / time, vx);
    }
    // Too slow to catch it: the plain velocity stays and the facing is kept.
    double vx = 0, vy = 0;
    int turn = 5;
    EXPECT_EQ(0, HomingVelocity(vx, vy, turn, &drifting, 0, 0, 0, 100, 1, 0, 0, 1, Scroll(3, 0)));
    EXPECT_DOUBLE_EQ(0, vx);
    EXPECT_DOUBLE_EQ(1, vy);
    EXPECT_EQ(5, turn);
}

TEST(Motion, ApproachArrivesOnlyWithinLessThanAStep)
{
    double v = 0, other = 9;
    int turn = 0;
    EXPECT_EQ(0, ApproachX(v, other, turn, nullptr, 10, 15, 5, 0, 1, Scroll(0, 0)));
    EXPECT_EQ(5, v);
    EXPECT_EQ(0, other);
    EXPECT_EQ(TURN_RIGHT, turn);
    EXPECT_EQ(1, ApproachX(v, other, turn, nullptr, 15, 11, 5, 0, 1, Scroll(0, 0)));
    EXPECT_EQ(-5, v);
    EXPECT_EQ(TURN_LEFT, turn);
    // The scroll is added only under the old rule, for a target that follows the view.
    cObjBase drifting;
    drifting.m_bFollowView = 1;
    ApproachX(v, other, turn, &drifting, 0, 100, 5, 0, 0, Scroll(1.5, 0, 1));
    EXPECT_EQ(6.5, v);
    ApproachX(v, other, turn, &drifting, 0, 100, 5, 0, 0, Scroll(1.5, 0, 0));
    EXPECT_EQ(5, v);
    ApproachY(v, other, turn, &drifting, 100, 0, 5, 0, 0, Scroll(0, 2, 1));
    EXPECT_EQ(-3, v);
    EXPECT_EQ(TURN_KEEP, turn);
}

} // namespace
} // namespace tv
