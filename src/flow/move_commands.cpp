/*
 * Works out, sub-step by sub-step, the push a character gets from its movement command and the way
 * it faces. The steering executors fetch the movement part, compute or reuse a velocity and a turn
 * code, and end in ApplyMoveStep. What must last between runs lives in cCommandState: m_bStarted
 * marks the first-run set-up as done, m_dMoveX, m_dMoveY and m_nTurnCode hold a stored course, and
 * m_nCount counts runs. CalcMoveAngle and CalcMoveOffset have to run before code that reads
 * m_nMoveAngle or the offsets. Stopping, changing direction and jumping bypass ApplyMoveStep and
 * act on the character directly.
 */
#include "flow/move_commands.h"

#include "flow/flow_runtime.h"
#include "play/block_map.h"
#include "play/chara.h"
#include "play/chara_base.h"
#include "play/flow_state.h"
#include "play/motion.h"
#include "play/stage_world.h"
#include "records/flow_command.h"
#include "kernel/int32.h"
#include "kernel/play_math.h"

namespace tv {

namespace {

// Horizontal speeds within this distance of 0 count as no sideways motion, so rounding residue
// cannot flip the facing.
constexpr double kTurnThreshold = 1e-8;

// Null covers both a state without a command and a command without a movement part, so callers
// need a single check.
const cEdMove* MovePart(const cCommandState& s)
{
    return s.m_pCmd ? s.m_pCmd->m_pMove.Get() : nullptr;
}

bool FacingFixed(const cCharaBase& c)
{
    return c.m_Def.m_byFixedFacing != 0;
}

bool FacingRight(const cCharaBase& c)
{
    return c.m_nDir != 0;
}

void ClearScreenHold(cCharaBase& c)
{
    c.m_bHoldScreenX = 0;
    c.m_bHoldScreenY = 0;
}

// The live target of a slot, or null.
cCharaBase* TargetOf(const cCharaBase& c, int nSlot)
{
    if (nSlot < 0 || static_cast<size_t>(nSlot) >= c.m_Targets.size()) return nullptr;
    return c.m_Targets[static_cast<size_t>(nSlot)];
}

// Centre in view coordinates, as the steering services measure it.
double ViewCentreX(const cObjBase& o)
{
    // No scroll position is added, unlike in MoveCentre: a left edge of 100 and a width of 33 give
    // 116.
    return WrapAdd(o.m_ScreenRect.m_nLeft, o.m_nDispW >> 1);
}

// The view keeps pointers to the world's scroll axes, so it must not outlive the world; the
// executors build a new one when they need it.
SteerView ViewOf(const cStageWorld& w)
{
    SteerView v;
    v.m_Scroll = MakeSteerScroll(w.m_ScrollX, w.m_ScrollY, w.m_Compat);
    v.m_pX = &w.m_ScrollX;
    v.m_pY = &w.m_ScrollY;
    return v;
}

// Without a running flow the key reads as 0, the neutral key.
int FiredKey(const cStageWorld& w)
{
    return w.m_Cur.m_pCurFlow ? w.m_Cur.m_pCurFlow->m_nFiredKey : 0;
}

// Steering towards (x, y) with the axes the part leaves on.
void MoveTowardsPoint(cCharaBase& c, cCommandState& s, const cEdMove& m, cCharaBase* pTarget, double x,
                      double y, const SteerView& view)
{
    const int follow = c.m_bFollowView;
    const int snap = m.m_bySnap;
    if (!m.m_byNoX && !m.m_byNoY) {
        MoveToPoint(c, s, pTarget, x, y, follow, snap, view);
    } else if (!m.m_byNoX) {
        MoveToX(c, s, pTarget, x, follow, snap, view);
    } else if (!m.m_byNoY) {
        MoveToY(c, s, pTarget, y, follow, snap, view);
    } else {
        // With both axes barred the stored course is cleared, otherwise the caller would go on
        // applying the velocity left from an earlier aim.
        s.m_dMoveX = s.m_dMoveY = 0;
        s.m_nTurnCode = 0;
    }
}

} // namespace

void MoveCentre(const cCharaBase& c, const cStageWorld& w, double& x, double& y)
{
    x = WrapAdd(c.m_ScreenRect.m_nLeft, c.m_nDispW >> 1) + w.m_ScrollX.m_dPos;
    y = WrapAdd(c.m_ScreenRect.m_nTop, c.m_nDispH >> 1) + w.m_ScrollY.m_dPos;
}

// Angle 350 with 20 per clone and copy index 2 gives 390, stored as 30. Mirrored, the same part
// gives 360 - 390 = -30, which is kept as it is.
void CalcMoveAngle(const cCharaBase& c, cCommandState& s)
{
    const cEdMove* m = MovePart(s);
    if (!m) return;
    int32_t a = WrapAdd(m->m_wAngle, WrapMul(c.m_nCopyIndex, m->m_wAnglePerClone));
    if (m->m_byAngleMirror && c.m_bMirrored == 1) a = WrapSub(360, a);
    // Mirroring an angle of 0 yields 360; wrapping it back to 0 matters because callers take 0 to
    // mean that no angle is set.
    if (a >= 360) a %= 360;   // negative angles stay
    s.m_nMoveAngle = a;
}

// A block is 32 dots, so 3 blocks and 5 dots make 101. On a mirrored character each axis is
// negated only if the part asks for it, giving -101.
void CalcMoveOffset(const cCharaBase& c, cCommandState& s)
{
    const cEdMove* m = MovePart(s);
    if (!m) return;
    int32_t x = WrapAdd(m->m_wTargetDotX, WrapMul(32, m->m_wTargetBlockX));
    int32_t y = WrapAdd(m->m_wTargetDotY, WrapMul(32, m->m_wTargetBlockY));
    if (c.m_bMirrored == 1) {
        if (m->m_byMirrorX) x = WrapSub(0, x);
        if (m->m_byMirrorY) y = WrapSub(0, y);
    }
    s.m_nOffsetX = x;
    s.m_nOffsetY = y;
}

// Codes 0, 1, 4 and 5 depend on the facing: 0 is forward and 1 backward, while 4 means down when
// facing right and up when facing left, with 5 its opposite. Codes not listed in the switch pass
// through unchanged.
int ResolveMoveDirection(const cCharaBase& c, int nCode, int nInputKey, int bInputFlag, int bFlying,
                         uint32_t nReplayVersion)
{
    const bool right = FacingRight(c);
    int d = nCode;
    switch (nCode) {
    case 0: d = right ? 3 : 2; break;
    case 1: d = right ? 2 : 3; break;
    case 4: d = right ? 7 : 6; break;
    case 5: d = right ? 6 : 7; break;
    case 12:
        d = KeyDirToShotDir(nInputKey, bInputFlag != 0, right ? 1 : 0, nReplayVersion);
        // A diagonal key moves a walker sideways; a stored diagonal stays diagonal (a
        // walker then goes at the diagonal's horizontal part).
        if (!bFlying) {
            if (d == 8 || d == 9) d = 2;
            else if (d == 10 || d == 11) d = 3;
        }
        break;
    default: break;
    }
    return d;
}

// Turn codes are 1 for left, 2 for right and 0 for keeping the facing. The vertical part is given
// to flyers only: code 8 at speed 10 gives a flyer about (-7.07, -7.07) and a walker (-7.07, 0).
// An unlisted code gives no velocity and leaves the caller's turn code alone.
void DirectionVelocity(const cCharaBase& c, int nResolved, double s, double& vx, double& vy, int& turn)
{
    vx = vy = 0;
    const bool fly = c.m_bFlying != 0;
    const double k = kMoveDiagonal;
    int t = -1;
    switch (nResolved) {
    case 2: vx = -s; t = 1; break;
    case 3: vx = s; t = 2; break;
    // The flying test governs just the velocity on this line; the turn code is set to 0 for
    // walkers as well.
    case 6: if (fly) vy = -s; t = 0; break;
    case 7: if (fly) vy = s; t = 0; break;
    case 8: vx = -s * k; if (fly) vy = -s * k; t = 1; break;
    case 9: vx = -s * k; if (fly) vy = s * k; t = 1; break;
    case 10: vx = s * k; if (fly) vy = -s * k; t = 2; break;
    case 11: vx = s * k; if (fly) vy = s * k; t = 2; break;
    default: break;
    }
    if (t >= 0 && !FacingFixed(c)) turn = t;
}

// Adds the angle to the heading of the direction code, with 0 pointing left and 90 up, and takes
// the negated cosine and sine because y grows downwards. Code 3 with angle 30 gives 210 degrees,
// so at speed 10 about (8.66, 5): right and down.
void AngleVelocity(const cCharaBase& c, int nResolved, int32_t nAngle, double s, double& vx, double& vy,
                   int& turn)
{
    int base = 0;
    int t = -1;
    switch (nResolved) {
    case 2: base = 0; t = 1; break;
    case 3: base = 180; t = 2; break;
    case 6: base = 90; t = 0; break;
    case 7: base = 270; t = 0; break;
    case 8: base = 45; t = 1; break;
    case 9: base = 315; t = 1; break;
    case 10: base = 135; t = 2; break;
    case 11: base = 225; t = 2; break;
    default: break;
    }
    // The turn follows the direction code, not the rotated velocity: code 2 with an angle of 180
    // moves right but still asks for a turn to the left.
    if (t >= 0 && !FacingFixed(c)) turn = t;
    // An unlisted code leaves the base at 0, so the character still moves along the bare angle,
    // whereas DirectionVelocity would give no motion.
    const double a = (static_cast<int16_t>(nAngle) + base) * kMoveRadPerDeg;
    vx = -PlayCos(a) * s;
    vy = c.m_bFlying ? -PlaySin(a) * s : 0.0;
}

// Takes the distance from the character's centre to the aim point and scales it to m_dSpeed. The
// offsets must already be in the state.
void TargetPointVelocity(cCharaBase& c, cCommandState& st, const cStageWorld& w, double& vx, double& vy,
                         int& turn)
{
    vx = vy = 0;
    const cEdMove* m = MovePart(st);
    if (!m) return;
    double cx = 0, cy = 0;
    MoveCentre(c, w, cx, cy);
    double dx = 0, dy = 0;
    switch (m->m_byCoordMode) {
    case 0:
        dx = st.m_nOffsetX + c.m_dStartX - cx;
        dy = st.m_nOffsetY + c.m_dStartY - cy;
        break;
    case 1:
        // Here the offset is the displacement itself, so neither the centre nor the scroll
        // position enters into it.
        dx = st.m_nOffsetX;
        dy = st.m_nOffsetY;
        break;
    case 2:
        // The border is counted in blocks and 16 reaches the middle of a block: border 2 with
        // offset 96 aims at 64 + 96 + 16 = 176.
        dx = w.m_ScrollX.m_nBorder * 32 + st.m_nOffsetX + 16 - cx;
        dy = w.m_ScrollY.m_nBorder * 32 + st.m_nOffsetY + 16 - cy;
        break;
    case 3:
        // Measured from the present view position: scroll 640, offset 96 and a centre at 700 leave
        // 640 + 96 + 16 - 700 = 52 dots to go.
        dx = w.m_ScrollX.m_dPos + st.m_nOffsetX + 16 - cx;
        dy = w.m_ScrollY.m_dPos + st.m_nOffsetY + 16 - cy;
        break;
    default:
        // No motion, but the turn and arrival rules still apply, to a distance of 0.
        break;
    }
    // An unused axis is dropped before the distance is taken, so the other one gets the full
    // speed. The m_byNoX and m_byNoY bars act after scaling: for (30, 40) at speed 5, barring x
    // leaves vy at 4, while not using x makes it 5.
    if (!m->m_byUseX) dx = 0;
    if (!m->m_byUseY) dy = 0;
    const double s = st.m_dSpeed;
    const double d = PlaySqrt(dx * dx + dy * dy);
    // Already at the target, the velocity stays 0 and a division by zero is avoided.
    if (d != 0.0) {
        vx = m->m_byNoX ? 0.0 : dx / d * s;
        vy = m->m_byNoY ? 0.0 : dy / d * s;
    }
    if (!FacingFixed(c)) turn = vx < -kTurnThreshold ? 1 : (vx > kTurnThreshold ? 2 : 0);
    if (m->m_byArrive && s != 0.0) {
        // The remaining count becomes the distance in steps of the speed: 50 dots at speed 5 give
        // 10. Speed 0 is excluded above because it is the divisor.
        st.m_nRemaining = DoubleToInt(PlayFabs(d) / PlayFabs(s));
        // With less than one step left, a snapping part stops on the axes it steers, so that the
        // last step does not overshoot the target.
        if (m->m_bySnap && st.m_nRemaining < 1) {
            if (m->m_byUseX && !m->m_byNoX) {
                vx = 0;
                turn = 0;
            }
            if (m->m_byUseY && !m->m_byNoY) vy = 0;
        }
    }
}

// Velocities are added rather than assigned, so several commands in one sub-step add up. bForce 1
// lets a turn through even for a fixed facing, but m_byKeepFacing still blocks it. Turn code 0
// changes nothing.
void ApplyMoveStep(cCharaBase& c, double vx, double vy, int turn, const cCommandState& st, const cEdMove& m,
                   int bForce, double dSubSteps)
{
    if ((!FacingFixed(c) || bForce == 1) && m.m_byKeepFacing == 0) {
        if (turn == 1) c.m_nDir = 0;
        else if (turn == 2) c.m_nDir = 1;
    }
    if (!m.m_byInertia) {
        c.m_dVX += vx;
        c.m_dVY += vy;
    } else {
        // With inertia the velocity acts as an acceleration: 6 at 2 sub-steps adds 6 / 2 / 60 =
        // 0.05 per call. Pushing against the carried speed scales that by m_dBrake; otherwise,
        // including at a carried speed of 0, the friction flag is cleared. The result is held
        // within plus or minus m_dMaxSpeed.
        auto axis = [&](double v, double& carried, int32_t& friction) {
            double a = v / dSubSteps / 60;
            if ((carried < 0 && v > 0) || (carried > 0 && v < 0)) a = a * m.m_dBrake;
            else friction = 0;
            carried += a;
            if (carried > st.m_dMaxSpeed) carried = st.m_dMaxSpeed;
            if (carried < -st.m_dMaxSpeed) carried = -st.m_dMaxSpeed;
        };
        axis(vx, c.m_dCarryVX, c.m_bCarryFrictionX);
        axis(vy, c.m_dCarryVY, c.m_bCarryFrictionY);
    }
    // m_bAnimRequest carries the rank of the request: a moving request (2) wins over a
    // standing one (1) within a sub-step.
    if (m.m_byAnimeChoice == 0) {
        // An equal rank is overwritten, so the last of several moving requests stands. The return
        // skips nothing but the animation, since turn and speeds are already applied.
        if (c.m_bAnimRequest > 2) return;
        c.m_bAnimRequest = 2;
        // The requests are 1 for moving on the ground and 3 for moving in flight, with 0 and 2 as
        // their standing counterparts.
        c.m_nAnimRequest = c.m_bFlying ? 3 : 1;
    } else if (m.m_byAnimeChoice == 1) {
        if (c.m_bAnimRequest > 1) return;
        c.m_bAnimRequest = 1;
        c.m_nAnimRequest = c.m_bFlying ? 2 : 0;
    }
}

// The first run fixes the course and later runs repeat it, so a new key, target offset or facing
// does not steer a move already under way, apart from the reversal rule below.
void CmdStraightMove(cCharaBase& c, cCommandState& s)
{
    const cEdMove* m = MovePart(s);
    if (!m) return;
    cStageWorld& w = WorldOf(c);
    ClearScreenHold(c);
    const bool fly = c.m_bFlying != 0;
    if (!s.m_bStarted) {
        s.m_bStarted = 1;
        CalcMoveAngle(c, s);
        if (m->m_byDirMode == 1) CalcMoveOffset(c, s);
        double vx = 0, vy = 0;
        // Starts from the stored code because the velocity helpers leave the turn untouched for a
        // character with a fixed facing.
        int turn = s.m_nTurnCode;
        if (m->m_byDirMode == 0) {
            const int d = ResolveMoveDirection(c, s.m_nMoveDir, FiredKey(w), 1, c.m_bFlying, w.m_nReplayVersion);
            if (s.m_nMoveAngle != 0) AngleVelocity(c, d, s.m_nMoveAngle, s.m_dSpeed, vx, vy, turn);
            else DirectionVelocity(c, d, s.m_dSpeed, vx, vy, turn);
        } else if (m->m_byDirMode == 1) {
            TargetPointVelocity(c, s, w, vx, vy, turn);
        }
        if (!fly) vy = 0;
        s.m_dMoveX = vx;
        s.m_dMoveY = vy;
        s.m_nTurnCode = turn;
    } else {
        if (!fly) s.m_dMoveY = 0;
        const bool modeOk = w.m_Compat.m_bCompat783 ? true : m->m_byDirMode == 0;
        // Reverses the stored course when the facing differs from that of the previous run. Since
        // m_nLastFacing is refreshed at the end of each completed run, one change of facing
        // reverses the course once, not on every sub-step.
        if (m->m_byReverseOnTurn && c.m_Def.m_byFixedFacing == 1 &&
            static_cast<int32_t>(c.m_nDir) != s.m_nLastFacing && modeOk) {
            s.m_dMoveX = -s.m_dMoveX;
            s.m_dMoveY = -s.m_dMoveY;
        }
    }
    double vx = s.m_dMoveX, vy = s.m_dMoveY;
    // The bars act on local copies, so the stored velocity keeps both axes for later runs and for
    // the reversal.
    if (!w.m_Compat.m_bCompat773) {
        if (m->m_byNoX) vx = 0;
        if (m->m_byNoY) vy = 0;
    }
    ApplyMoveStep(c, vx, vy, s.m_nTurnCode, s, *m, 0, w.m_dSubSteps);
    // Recorded after the step because ApplyMoveStep may itself have turned the character.
    s.m_nLastFacing = static_cast<int32_t>(c.m_nDir);
}

// Walks a grounded character forward and picks a turn when a wall stopped its ride or the ground
// ends on one side. The velocity is recomputed from the facing on every run, so nothing is stored
// in the state.
void CmdGroundTurnMove(cCharaBase& c, cCommandState& s)
{
    const cEdMove* m = MovePart(s);
    if (!m || c.m_bFlying) return;
    cStageWorld& w = WorldOf(c);
    ClearScreenHold(c);
    const double sp = s.m_dSpeed;
    double vx = c.FacingSign() * sp;
    int turn = 0;
    // While an impact speed is present the turn checks are skipped and the turn code stays 0.
    if (c.m_dImpactX == 0 && c.m_dImpactY == 0) {
        if (c.m_bPushed) {
            // The ride ended against a wall: turn back, keeping up with the carrier.
            turn = FacingRight(c) ? 1 : 2;
            vx = -vx;
            cChara* carrier = nullptr;
            for (cChara& o : w.m_CharaList) {
                if (o.Id() == c.m_nCarrierId) {
                    carrier = &o;
                    break;
                }
            }
            // Cleared before the carrier check, so the push is handled once even if the carrier no
            // longer exists; in that case this run adds no speed.
            c.m_bPushed = 0;
            if (!carrier) return;
            // dx is how far the carrier has moved from the ride's origin. It counts double when it
            // points the way the character now turns: facing right with a reversed vx of -2, a dx
            // of -3 gives -8, while a dx of 1 gives -1.
            const double dx = carrier->m_dX - c.m_RideOrigin[0];
            if (FacingRight(c)) vx = dx < 0 ? 2 * dx + vx : dx + vx;
            else vx = dx > 0 ? 2 * dx + vx : dx + vx;
        } else {
            cBlockWorld blocks(w.m_BlockMap, w.m_ScrollX, w.m_ScrollY, w.m_nSubSteps, WrapMul(8, w.m_nSubSteps),
                               w.m_Compat);
            // Finds the block row just past m_dY2: 95 + 1.1 becomes 96, and 96 >> 5 is row 3. The
            // clamp keeps the lookup inside the stage at its top and bottom.
            int row = DoubleToInt(c.m_dY2 + 1.1) >> 5;
            if (row < 0) row = 0;
            if (row > w.m_ScrollY.m_nCells - 1) row = w.m_ScrollY.m_nCells - 1;
            const bool left = blocks.Answer(blocks.CellIndex(c.m_CellRect.m_nLeft, row), c.Group()) != 0;
            const bool right = blocks.Answer(blocks.CellIndex(c.m_CellRect.m_nRight, row), c.Group()) != 0;
            const bool plain = sp >= 0 || w.m_Compat.m_bCompat805;
            // When just one side has ground, the turn is towards it; with ground on both sides or
            // neither the facing stays. A negative speed walks backwards, so the facing is swapped
            // to make the motion lead to the ground, unless m_bCompat805 is set.
            if (left && !right) turn = plain ? 1 : 2;
            else if (right && !left) turn = plain ? 2 : 1;
        }
    }
    // Passes 1 for bForce so that the turn also reaches characters with a fixed facing. In the
    // ground check vx still has the old facing's sign; the new facing affects it from the next
    // run.
    ApplyMoveStep(c, vx, 0, turn, s, *m, 1, w.m_dSubSteps);
}

// Builds the circle from two cosine waves a quarter turn apart, one per axis. A walker gets the
// horizontal wave only, and a type value of 0 does nothing.
void CmdCircleMove(cCharaBase& c, cCommandState& s)
{
    const cEdMove* m = MovePart(s);
    if (!m || s.m_nTypeValue == 0) return;
    cStageWorld& w = WorldOf(c);
    ClearScreenHold(c);
    if (!s.m_bStarted) {
        s.m_bStarted = 1;
        s.m_dAngleAcc1 = s.m_dAngleAcc2 = s.m_nStartAngle;
    }
    int sense = s.m_nMoveDir;
    // Senses 2 and 3 depend on the facing and are resolved again on each run without changing the
    // state, so turning round in mid-move reverses the circling.
    if (sense == 2) sense = FacingRight(c) ? 1 : 0;
    else if (sense == 3) sense = FacingRight(c) ? 0 : 1;
    const double sp = s.m_dSpeed;
    const double step = w.m_dSubSteps * sp;
    double vx = 0, vy = 0;
    if (!m->m_byNoX) vx = -(WaveSpeedCos(s.m_nTypeValue, 1, s.m_dAngleAcc1, step, 0, w.m_dSubSteps) * sp);
    // The phases 90 and 270 are half a turn apart, which flips the vertical wave and with it the
    // sense of rotation.
    const double phase = sense != 0 ? 90 : 270;
    if (c.m_bFlying && !m->m_byNoY)
        vy = -(WaveSpeedCos(s.m_nTypeValue, 1, s.m_dAngleAcc2, step, phase, w.m_dSubSteps) * sp);
    ApplyMoveStep(c, vx, vy, 0, s, *m, 0, w.m_dSubSteps);
}

// Aims at the target once, on the first run, and then holds that course even if the target moves.
void CmdChargeMove(cCharaBase& c, cCommandState& s)
{
    const cEdMove* m = MovePart(s);
    if (!m) return;
    cStageWorld& w = WorldOf(c);
    ClearScreenHold(c);
    if (!s.m_bStarted) {
        s.m_bStarted = 1;
        CalcMoveAngle(c, s);
        CalcMoveOffset(c, s);
        cCharaBase* t = TargetOf(c, m->m_byTargetSlot);
        // m_bStarted is already set, so a missing target is not looked for again; later runs go on
        // with a velocity of 0.
        if (!t) {
            s.m_dMoveX = s.m_dMoveY = 0;
            return;
        }
        if (t->Dead()) return;
        const SteerView view = ViewOf(w);
        if (c.m_bFlying) {
            double px = 0, py = 0;
            MoveTargetPoint(*t, px, py, s);
            MoveTowardsPoint(c, s, *m, t, px, py, view);
        } else if (m->m_byNoX) {
            s.m_dMoveX = 0;
        } else {
            int turn = s.m_nTurnCode;
            // Walkers approach along x alone, with both centres measured in view coordinates so
            // that they can be compared.
            ApproachX(s.m_dMoveX, s.m_dMoveY, turn, t, ViewCentreX(c), ViewCentreX(*t) + s.m_nOffsetX, s.m_dSpeed,
                      c.m_bFollowView, 0, view.m_Scroll);
            s.m_nTurnCode = turn;
        }
        if (s.m_nMoveAngle != 0) {
            const double sp = s.m_dSpeed;
            if (!w.m_Compat.m_bCompat728) {
                // Recovers the heading of the aimed velocity, with 0 as left, and rotates it: (4,
                // 0) is 180 degrees, an angle of 30 makes it 210, and at speed 4 the result is
                // about (3.46, 2).
                const int32_t a0 =
                    static_cast<int16_t>(DoubleToInt(PlayAtan2(s.m_dMoveY, s.m_dMoveX) * kMoveDegPerRad + 180));
                const double a = WrapAdd(a0, s.m_nMoveAngle) * kMoveRadPerDeg;
                s.m_dMoveX = -PlayCos(a) * sp;
                if (c.m_bFlying) s.m_dMoveY = -PlaySin(a) * sp;
            } else {
                // This rule swaps the arctangent's arguments and keeps the cosine's sign: the same
                // (4, 0) with angle 30 also reaches 210 but gives about (-3.46, 2). The two
                // branches are therefore not interchangeable.
                const int32_t a0 = DoubleToInt(PlayAtan2(s.m_dMoveX, s.m_dMoveY) * kMoveDegPerRad + 90);
                const double a = WrapAdd(a0, s.m_nMoveAngle) * kMoveRadPerDeg;
                s.m_dMoveX = PlayCos(a) * sp;
                if (c.m_bFlying) s.m_dMoveY = -PlaySin(a) * sp;
            }
        }
    } else if (!c.m_bFlying) {
        s.m_dMoveY = 0;
    }
    ApplyMoveStep(c, s.m_dMoveX, s.m_dMoveY, s.m_nTurnCode, s, *m, 0, w.m_dSubSteps);
}

// Follows the target, with m_nTypeValue as the delay. At 0 it aims afresh on every run; at 10 it
// aims on runs 0, 10, 20 and so on, keeping its course in between.
void CmdHomingMove(cCharaBase& c, cCommandState& s)
{
    const cEdMove* m = MovePart(s);
    if (!m) return;
    cCharaBase* t = TargetOf(c, m->m_byTargetSlot);
    // Leaves before the count advances, so the delay cycle pauses while there is no living target.
    if (!t || t->Dead()) return;
    if (!c.m_bFlying && m->m_byNoX) return;
    cStageWorld& w = WorldOf(c);
    ClearScreenHold(c);
    if (!s.m_bStarted) {
        s.m_bStarted = 1;
        CalcMoveOffset(c, s);
    }
    const SteerView view = ViewOf(w);
    const int32_t n = s.m_nTypeValue;
    // The current aim point of the target.
    auto current = [&](double& px, double& py) {
        if (c.m_bFlying) {
            MoveTargetPoint(*t, px, py, s);
        } else {
            px = ViewCentreX(*t) + s.m_nOffsetX;
            py = 0;
        }
    };
    auto aim = [&](double px, double py) {
        if (c.m_bFlying) MoveTowardsPoint(c, s, *m, t, px, py, view);
        else MoveToX(c, s, t, px, c.m_bFollowView, m->m_bySnap, view);
    };
    double px = 0, py = 0;
    if (n == 0) {
        current(px, py);
        aim(px, py);
    } else if (s.m_nCount == 0) {
        s.m_AimPoints.clear();
        current(px, py);
        s.m_AimPoints.push_back({DoubleToInt(px), DoubleToInt(py)});
        aim(px, py);
    } else if (s.m_nCount % n == 0) {
        // The aim is the point stored one interval earlier. With a type value of 10, run 10 steers
        // to the point of run 0 and stores its own, and run 20 steers to the point of run 10.
        if (!s.m_AimPoints.empty()) {
            const AimPoint oldest = s.m_AimPoints.front();
            aim(oldest.nX, oldest.nY);
        }
        current(px, py);
        s.m_AimPoints.push_back({DoubleToInt(px), DoubleToInt(py)});
        // Dropping the point just used leaves the newest one as the aim for the next interval.
        if (s.m_AimPoints.size() > 1) s.m_AimPoints.pop_front();
    }
    if (!c.m_bFlying) s.m_dMoveY = 0;
    ApplyMoveStep(c, s.m_dMoveX, s.m_dMoveY, s.m_nTurnCode, s, *m, 0, w.m_dSubSteps);
    s.m_nCount = WrapAdd(s.m_nCount, 1);
}

namespace {

// The move back into view on one axis while the view scrolls by itself: the
// auto-scroll speed is added, and only while the view can still scroll that way.
double AvoidScrolling(bool toLow, bool toHigh, int nLowEdge, int nHighEdge, const ScrollAxis& axis, double s)
{
    const int view = axis.m_nView;     // 640 or 480
    const int far = view - 32;         // 608 or 448
    const double c = axis.m_dAutoSpeed;
    const double p = axis.m_dPos;
    const double e = axis.m_nExtent;
    // A margin that grows with the scroll speed, so the character reacts before the moving view
    // leaves it behind: speed 3 gives 4.
    const double lead = PlayFabs(c + 1);
    if (toLow) {
        // Adding the scroll speed makes the step -s relative to the view. With a view of 640,
        // scroll speed 3 and s = 5, a left edge beyond 604 gives 3 - 5 = -2.
        if (nLowEdge > far - lead && p > 0 && c + p <= e - view) return c - s;
    } else if (toHigh) {
        if (nHighEdge < lead + 32 && c + p > 0 && p < e - view) return c + s;
    }
    return 0.0;
}

// The same at rest: a plain step back once the character is a block out of view.
double AvoidAtRest(bool toLow, bool toHigh, int nLowEdge, int nHighEdge, const ScrollAxis& axis, double s)
{
    // In a view of 640 the step back begins once the low edge passes 608; on the other side, once
    // the high edge is below 32.
    if (toLow) return nLowEdge > axis.m_nView - 32 ? -s : 0.0;
    if (toHigh) return nHighEdge < 32 ? s : 0.0;
    return 0.0;
}

} // namespace

// Decides afresh on every run from the current screen rectangle and stores no course. A direction
// code that sets none of the four side flags gives no motion.
void CmdAvoidOffscreenMove(cCharaBase& c, cCommandState& s)
{
    const cEdMove* m = MovePart(s);
    if (!m) return;
    cStageWorld& w = WorldOf(c);
    ClearScreenHold(c);
    const bool right = FacingRight(c);
    int d = m->m_byDirection;
    switch (d) {
    case 0: d = right ? 3 : 2; break;
    case 1: d = right ? 2 : 3; break;
    case 4: d = right ? 7 : 6; break;
    case 5: d = right ? 6 : 7; break;
    default: break;
    }
    const bool left = d == 2 || d == 8 || d == 9;
    const bool rightSide = d == 3 || d == 10 || d == 11;
    const bool up = d == 6 || d == 8 || d == 10;
    const bool down = d == 7 || d == 9 || d == 11;
    const IntRect& r = c.m_ScreenRect;
    const double sp = s.m_dSpeed;
    // The horizontal scroll decides for both axes: at rest (or at its limit) both take
    // the plain step; while it scrolls, each axis reckons with its own scrolling.
    const auto axisRule = w.m_ScrollX.m_dAutoSpeed == 0.0 || w.m_ScrollX.m_bAtLimit ? AvoidAtRest : AvoidScrolling;
    const double vx = axisRule(left, rightSide, r.m_nLeft, r.m_nRight, w.m_ScrollX, sp);
    double vy = axisRule(up, down, r.m_nTop, r.m_nBottom, w.m_ScrollY, sp);
    if (!c.m_bFlying) vy = 0;
    ApplyMoveStep(c, vx, vy, s.m_nTurnCode, s, *m, 0, w.m_dSubSteps);
    s.m_nCount = WrapAdd(s.m_nCount, 1);
}

// Also wipes the speeds that earlier commands added in the same sub-step, so its place in the
// order of commands matters.
void CmdDisableMove(cCharaBase& c, cCommandState& /*s*/)
{
    c.m_dVX = c.m_dVY = 0;
    c.m_dCarryVX = c.m_dCarryVY = 0;
    c.m_dImpactX = c.m_dImpactY = 0;
    ClearScreenHold(c);
    c.m_bMoveSuspended = 1;
}

// Works only on characters with a fixed facing. It acts when the count is 0 and then idles until
// the count wraps, so with 2 sub-steps it acts on every 12th run.
void CmdChangeDirection(cCharaBase& c, cCommandState& s)
{
    if (!FacingFixed(c) || !s.m_pCmd) return;
    cStageWorld& w = WorldOf(c);
    if (s.m_nCount == 0) {
        const cFlowCommand& cmd = *s.m_pCmd;
        w.Audio().PlayUserSound(cmd.m_wSound);
        const int choice = cmd.m_vParams.empty() ? 0 : cmd.m_vParams[0];
        if (choice == 0) {
            c.m_nDir = 0;
        } else if (choice == 1) {
            c.m_nDir = 1;
        } else if (choice >= 2 && choice <= 9) {
            // Choices 2 to 9 pair up by target slot: 2 faces slot 0 and 3 turns away from it, up
            // to 8 and 9 for slot 3.
            cCharaBase* t = TargetOf(c, (choice - 2) / 2);
            // Returns without counting, so the choice is tried again on the next run.
            if (!t) return;
            const double own = c.m_dX + c.m_nW / 2;
            const double other = t->m_dX + t->m_nW / 2;
            // Equal centres count as the target being to the left.
            uint32_t face = other > own ? 1 : 0;
            if (choice % 2 == 1) face = 1 - face;
            c.m_nDir = face;
        } else if (choice == 10 || choice == 11) {
            // No block hit yet: the facing stays.
            if (c.m_nWallSide == 0 || c.m_nWallSide == 1) {
                const uint32_t side = static_cast<uint32_t>(c.m_nWallSide);
                // The wall side uses the same 0 and 1 as m_nDir, so choice 10 takes it directly
                // and 11 takes the opposite.
                c.m_nDir = choice == 10 ? side : 1 - side;
            }
        }
    }
    s.m_nCount = WrapAdd(s.m_nCount, 1);
    if (s.m_nCount >= WrapMul(6, w.m_nSubSteps)) s.m_nCount = 0;
}

void CmdJump(cCharaBase& c, cCommandState& s)
{
    ClearScreenHold(c);
    c.Jump(s);
    // Counted after the call, so Jump sees the number of runs before this one.
    s.m_nCount = WrapAdd(s.m_nCount, 1);
}

} // namespace tv
