/*
 * Works out the velocities that steer objects, along with the span test for hit judging and the
 * slot choice for shot pictures. The MoveTo functions take an object's screen centre, let
 * HomingVelocity or ApproachX and ApproachY turn the command state's speed into a velocity and
 * turn code, and store both back in the state. On arrival they snap the object to the target if
 * the move part asks for it. MakeSteerScroll supplies the drift of the view that the steering
 * corrects for. The wave functions keep their progress in a theta owned by the caller.
 */
#include "play/motion.h"

#include "graphics/dd_core.h"
#include "play/chara_base.h"
#include "play/flow_state.h"
#include "play/obj_base.h"
#include "records/flow_command.h"
#include "records/move_shot.h"
#include "play/scroll.h"
#include "records/compat_switches.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "kernel/play_math.h"

namespace tv {

namespace {

// Solves b * v * v + v = 32 * |d| for v and gives it the sign of d. With b = 1 and d = 1 that is
// (sqrt(129) - 1) / 2, about 5.18. b is a divisor and must not be 0.
double ImpactAxis(double d, double b)
{
    if (d == 0.0) return 0.0;
    const double mag = PlayFabs(d);
    const double v = (PlaySqrt(1.0 + 128.0 * b * mag) - 1.0) / (2.0 * b);
    return d < 0.0 ? -v : v;
}

int TurnOf(double vx)
{
    if (vx < 0.0) return TURN_LEFT;
    if (vx > 0.0) return TURN_RIGHT;
    return TURN_KEEP;
}

} // namespace

// Shares the strength s between the axes by distance: s = 4 with dx = 3 and dy = -1 passes 3 and
// -1 to ImpactAxis. A strength of 0 leaves the speeds as they were, while a distance of 0 on both
// axes clears them.
void ImpactSpeed(double& vx, double& vy, int8_t s, double dx, double dy, double dSubSteps)
{
    if (s == 0) return;
    const double f = PlayFabs(dx) + PlayFabs(dy);
    if (f == 0.0) {
        vx = 0.0;
        vy = 0.0;
        return;
    }
    vx = ImpactAxis(dx * s / f, dSubSteps);
    vy = ImpactAxis(dy * s / f, dSubSteps);
}

// Without lengths the span is just the middle point. A length on one side opens the span to that
// edge and beyond it: a = 100, len = 32, cL = 5, cR = 0 gives 95..116. whole counts only when both
// lengths are 0, and then gives 100..132.
void JudgeSpan(int32_t a, int32_t len, int32_t cL, int32_t cR, int32_t whole, int32_t& lo,
               int32_t& hi)
{
    const int32_t h = len >> 1;
    const int32_t m = WrapAdd(a, h);
    lo = m;
    hi = m;
    if (cL != 0) lo = a;
    if (cR != 0) hi = WrapAdd(m, h);
    lo = WrapSub(lo, cL);
    hi = WrapAdd(hi, cR);
    if (whole == 1 && cL == 0 && cR == 0) {
        lo = a;
        hi = WrapAdd(a, WrapMul(2, h));
    }
}

JudgeSubject JudgeSubjectOf(const cObjBase& o, int bChara, int32_t nId)
{
    JudgeSubject s;
    s.m_bChara = bChara;
    s.m_nId = nId;
    // Where m_dY2 is the last dot inside, as item placement sets it, this is one less than the
    // number of dots; JudgeRange adds the 1 back.
    s.m_nHitHeight = DoubleToInt(o.m_dY2 - o.m_dY);
    s.m_nDispH = o.m_nDispH;
    return s;
}

// Tests the span from JudgeSpan against the target narrowed by tOff: 200..231 with tOff = 4
// becomes 204..227. Both ends are inclusive, so spans that share a single dot hit.
int JudgeRange(int32_t a, int32_t len, int32_t tLo, int32_t tHi, int32_t tOff, int32_t cL,
               int32_t cR, int32_t whole, int vertical, const JudgeSubject& subject,
               const cCompatSwitches& sw)
{
    int32_t lo = 0, hi = 0;
    JudgeSpan(a, len, cL, cR, whole, lo, hi);
    if (subject.m_bChara) {
        // The judging object is named by its id: an address means nothing in a log
        // read after the run.
        WriteErrorLogF("Addr = %u\nnJudgeLeft(Up) = %d, nJudgeRight(Down) = %d\n"
                       "nTargetBltLeft(Up) = %d, nTargetBltRight(Down) = %d, "
                       "nTargetTrueToX(Y) = %d\nnLenghLeft(Up) = %d, nLenghRight(Down) = %d",
                       static_cast<unsigned>(subject.m_nId), lo, hi, tLo, tHi, tOff, cL, cR);
    }
    // The far end stays unnarrowed only in a vertical test without the compatibility switch, when
    // hit height, offset and 1 reach the picture height. With tOff = 4 and m_nDispH = 32, a hit
    // height of 27 gives 32 and keeps tHi, while 20 gives 25 and narrows it.
    int32_t upper = tHi;
    if (sw.m_bCompat733 || !vertical ||
        WrapAdd(WrapAdd(subject.m_nHitHeight, tOff), 1) < subject.m_nDispH)
        upper = WrapSub(tHi, tOff);
    const int32_t lower = WrapAdd(tLo, tOff);
    return (lo <= upper && lower <= hi) ? 1 : 0;
}

namespace {

void AdvanceWave(double& theta, double step, double b)
{
    theta += step;
    // theta runs over 360 * b so that dividing it by the sub-steps gives degrees. A single
    // subtraction is enough as long as one step is shorter than that range.
    if (theta >= 360.0 * b) theta -= 360.0 * b;
}

} // namespace

// The slope of the wave a * sin(w * angle), shared out over the sub-steps. The speed is taken from
// theta before it advances, so the first call uses the caller's starting value.
double WaveSpeedCos(double a, double k, double& theta, double step, double phase,
                    double dSubSteps)
{
    const double w = k * kWaveRadPerDeg;
    const double r = a * w * PlayCos(w * (theta / dSubSteps + phase)) / dSubSteps;
    AdvanceWave(theta, step, dSubSteps);
    return r;
}

// The second derivative of the same wave, a change of speed rather than a speed, which is why it
// is divided by the sub-steps twice.
double WaveSpeedSin(double a, double k, double& theta, double step, double phase,
                    double dSubSteps)
{
    const double w = k * kWaveRadPerDeg;
    const double r = -(a * w * w * PlaySin(w * (theta / dSubSteps + phase)) / dSubSteps) / dSubSteps;
    AdvanceWave(theta, step, dSubSteps);
    return r;
}

SteerScroll MakeSteerScroll(const ScrollAxis& x, const ScrollAxis& y, const cCompatSwitches& sw)
{
    SteerScroll s;
    s.m_dSx = x.AutoScrolling() ? x.m_dAutoSpeed : 0.0;
    s.m_dSy = y.AutoScrolling() ? y.m_dAutoSpeed : 0.0;
    s.m_bCompat214 = sw.m_bCompat214;
    return s;
}

namespace {

// The intercept of a target drifting with the view at (Sx, Sy). False when there is
// no solution; the velocity is then left as it stands.
bool Intercept(double& vx, double& vy, double x, double y, double tx, double ty, double dx,
               double dy, const SteerScroll& s)
{
    const double sx = s.m_dSx;
    const double sy = s.m_dSy;
    // The caller has already set vx and vy to the wanted speed, so only their length matters here.
    // The result keeps that length: speed 5, a target 100 dots below and a drift of 3 to the right
    // give (3, 4), meeting after 25 steps.
    const double u = PlaySqrt(vx * vx + vy * vy);
    const double d = dy * dy;
    const double f = dx * dx;
    const double r = f * (sy * sy) + d * (sx * sx) - 2.0 * dx * dy * sx * sy;
    // Solves for the axis with the longer distance first, because the formulas divide by the
    // square of that distance.
    if (PlayFabs(dy) >= PlayFabs(dx)) {
        if (d == 0.0) return false;
        const double w = f / d + 1.0;
        const double yy = (2.0 * sy * f - 2.0 * dx * dy * sx) / d;
        const double q = yy * yy - 4.0 * w * (r / d - u * u);
        // No real root means that this speed cannot catch the drifting target.
        if (q < 0.0) return false;
        const double root = (-yy - PlaySqrt(q)) / (2.0 * w);
        vy = dy < 0.0 ? root : -root;
        if (sy - vy == 0.0) return false;
        const double time = (y - ty) / (sy - vy);
        if (time == 0.0) return false;
        vx = (dx + time * sx) / time;
    } else {
        const double w = d / f + 1.0;
        const double yy = (2.0 * d * sx - 2.0 * dx * dy * sy) / f;
        const double q = yy * yy - 4.0 * w * (r / f - u * u);
        if (q < 0.0) return false;
        const double root = (-yy - PlaySqrt(q)) / (2.0 * w);
        vx = dx < 0.0 ? root : -root;
        if (sx - vx == 0.0) return false;
        const double time = (x - tx) / (sx - vx);
        if (time == 0.0) return false;
        vy = (dy + time * sy) / time;
    }
    return true;
}

} // namespace

// A negative t flees unless noFlee is set; with noFlee it moves straight away from the target
// along the joining line. The turn code follows the final horizontal velocity, except when
// fleeing, where it is taken before the scroll correction. Fleeing never reports an arrival.
int HomingVelocity(double& vx, double& vy, int& turn, const cObjBase* pTarget, double x,
                   double y, double tx, double ty, double t, int follow, int noFlee,
                   int arrivalTest, const SteerScroll& scroll)
{
    const bool targetFollows = pTarget && pTarget->m_bFollowView;
    if (t < 0.0 && noFlee == 0) {
        const double u = -t * g_dInvSqrt2;
        // Both axes get the same magnitude, so fleeing runs diagonally. On equal coordinates the
        // object goes right and down.
        vx = x < tx ? -u : u;
        vy = y < ty ? -u : u;
        turn = TurnOf(vx);
        bool subtract = false;
        if (scroll.m_bCompat214) {
            vx += scroll.m_dSx;
            vy += scroll.m_dSy;
        } else if (!pTarget) {
        } else if (!targetFollows) {
            subtract = follow != 0;
        } else {
            subtract = follow == 0;
        }
        if (subtract) {
            vx -= scroll.m_dSx;
            vy -= scroll.m_dSy;
        }
        return 0;
    }
    const double dx = tx - x;
    const double dy = ty - y;
    double d = PlaySqrt(dx * dx + dy * dy);
    // Already on the target: dividing by 1 gives a velocity of 0 instead of a division by zero.
    if (d == 0.0) d = 1.0;
    vx = t * dx / d;
    vy = t * dy / d;
    if (scroll.m_bCompat214) {
        vx += scroll.m_dSx;
        vy += scroll.m_dSy;
    } else if (!pTarget) {
    } else if (!targetFollows) {
        vx -= scroll.m_dSx;
        vy -= scroll.m_dSy;
    } else if (follow == 0 && scroll.AnyAxisScrolls()) {
        // Without an intercept the turn code keeps its old value and no arrival is reported.
        if (!Intercept(vx, vy, x, y, tx, ty, dx, dy, scroll)) return 0;
    }
    turn = TurnOf(vx);
    // Arrival is judged on each axis separately: with t = 4, distances of 3 and 4 arrive although
    // the straight distance is 5.
    return (arrivalTest && PlayFabs(dx) <= PlayFabs(t) && PlayFabs(dy) <= PlayFabs(t)) ? 1 : 0;
}

namespace {

bool ApproachAddsScroll(const cObjBase* pTarget, int follow, const SteerScroll& s, double axisSpeed)
{
    // An approach along one axis corrects for scrolling only under the compatibility switch, and
    // only for a mover that does not follow the view towards a target that does.
    return follow == 0 && pTarget && pTarget->m_bFollowView && s.m_bCompat214 && axisSpeed != 0.0;
}

} // namespace

// Equal coordinates count as being past the target, so the object goes left. Arrival needs a
// distance strictly below the speed: with t = 4, a distance of 3 arrives and 4 does not, unlike in
// HomingVelocity. The other axis is stopped.
int ApproachX(double& v, double& other, int& turn, const cObjBase* pTarget, double c,
              double tc, double t, int follow, int arrivalTest, const SteerScroll& scroll)
{
    if (c >= tc) {
        turn = TURN_LEFT;
        v = -t;
    } else {
        turn = TURN_RIGHT;
        v = t;
    }
    if (ApproachAddsScroll(pTarget, follow, scroll, scroll.m_dSx)) v += scroll.m_dSx;
    other = 0.0;
    return (arrivalTest && PlayFabs(t) > PlayFabs(c - tc)) ? 1 : 0;
}

int ApproachY(double& v, double& other, int& turn, const cObjBase* pTarget, double c,
              double tc, double t, int follow, int arrivalTest, const SteerScroll& scroll)
{
    v = c >= tc ? -t : t;
    // A vertical approach gives no facing, so the object keeps the one it has.
    turn = TURN_KEEP;
    if (ApproachAddsScroll(pTarget, follow, scroll, scroll.m_dSy)) v += scroll.m_dSy;
    other = 0.0;
    return (arrivalTest && PlayFabs(t) > PlayFabs(c - tc)) ? 1 : 0;
}

namespace {

void Centre(const cObjBase& o, double& x, double& y)
{
    x = WrapAdd(o.m_ScreenRect.m_nLeft, o.m_nDispW >> 1);
    y = WrapAdd(o.m_ScreenRect.m_nTop, o.m_nDispH >> 1);
}

const cEdMove* MovePart(const cCommandState& st)
{
    return st.m_pCmd ? st.m_pCmd->m_pMove.Get() : nullptr;
}

// A character refreshes its own screen rectangle (the hero's rule differs).
void RefreshRect(cObjBase& o, const SteerView& view)
{
    if (auto* c = dynamic_cast<cCharaBase*>(&o)) {
        c->RefreshScreenRect();
    } else if (view.m_pX && view.m_pY) {
        o.UpdateScreenRect(*view.m_pX, *view.m_pY);
    }
}

// On arrival with the move part's snap: refresh the rectangles (not for inertia
// moves), then the snap slot.
template <class Snap>
void SnapOnArrival(cObjBase& obj, cCommandState& st, cObjBase* pTarget, const SteerView& view, Snap snap)
{
    const cEdMove* move = MovePart(st);
    if (!move || !move->m_bySnap) return;
    if (!move->m_byInertia) {
        RefreshRect(obj, view);
        if (pTarget) RefreshRect(*pTarget, view);
    }
    snap();
}

} // namespace

// Writes only the coordinates the move part leaves free, so the caller must have set px and py
// beforehand. m_byNoY is tested first: with both flags set, px is still written.
void MoveTargetPoint(const cObjBase& obj, double& px, double& py, const cCommandState& st)
{
    double cx = 0, cy = 0;
    Centre(obj, cx, cy);
    const cEdMove* move = MovePart(st);
    const bool noX = move && move->m_byNoX;
    const bool noY = move && move->m_byNoY;
    if (noY) {
        px = cx + st.m_nOffsetX;
    } else if (noX) {
        py = cy + st.m_nOffsetY;
    } else {
        px = cx + st.m_nOffsetX;
        py = cy + st.m_nOffsetY;
    }
}

void MoveToPoint(cObjBase& obj, cCommandState& st, cObjBase* pTarget, double tx, double ty,
                 int follow, int snap, const SteerView& view)
{
    double cx = 0, cy = 0;
    Centre(obj, cx, cy);
    // Goes in with the old turn code because HomingVelocity can return without writing one.
    int turn = st.m_nTurnCode;
    const int arrived = HomingVelocity(st.m_dMoveX, st.m_dMoveY, turn, pTarget, cx, cy, tx, ty,
                                       st.m_dSpeed, follow, 0, snap, view.m_Scroll);
    st.m_nTurnCode = turn;
    if (!arrived) return;
    SnapOnArrival(obj, st, pTarget, view,
                  [&] { obj.SnapCenter(DoubleToInt(tx), DoubleToInt(ty), st); });
}

void MoveToX(cObjBase& obj, cCommandState& st, cObjBase* pTarget, double t, int follow, int snap,
             const SteerView& view)
{
    double cx = 0, cy = 0;
    Centre(obj, cx, cy);
    int turn = st.m_nTurnCode;
    const int arrived = ApproachX(st.m_dMoveX, st.m_dMoveY, turn, pTarget, cx, t, st.m_dSpeed, follow,
                                  snap, view.m_Scroll);
    st.m_nTurnCode = turn;
    if (!arrived) return;
    SnapOnArrival(obj, st, pTarget, view, [&] { obj.SnapCenterX(DoubleToInt(t), st); });
}

void MoveToY(cObjBase& obj, cCommandState& st, cObjBase* pTarget, double t, int follow, int snap,
             const SteerView& view)
{
    double cx = 0, cy = 0;
    Centre(obj, cx, cy);
    int turn = st.m_nTurnCode;
    // The velocity fields are passed in swapped order compared with MoveToX, so that Y gets the
    // speed and X is cleared.
    const int arrived = ApproachY(st.m_dMoveY, st.m_dMoveX, turn, pTarget, cy, t, st.m_dSpeed, follow,
                                  snap, view.m_Scroll);
    st.m_nTurnCode = turn;
    if (!arrived) return;
    SnapOnArrival(obj, st, pTarget, view, [&] { obj.SnapCenterY(DoubleToInt(t), st); });
}

// Chooses between slot n and its partner 18 further on, so 3 pairs with 21. A mirrored shot takes
// the partner only if it holds a surface; an unmirrored one moves to the partner when n holds
// none, without testing the partner. With no lpDDCon or no slots the answer is n.
int ShotPictureSlot(int n, int bMirrored, const DDSURFACEDATA* slots, int nSlotCount)
{
    if (!lpDDCon || !slots) return n;
    auto holds = [&](int i) {
        // The range test comes first, so an index past the slot count is never read.
        return i >= 0 && i < nSlotCount && slots[i].lpDDraw && slots[i].lpDDraw->lpSurface;
    };
    if (bMirrored && holds(n + 18)) return n + 18;
    if (!bMirrored && !holds(n)) return n + 18;
    return n;
}

} // namespace tv
