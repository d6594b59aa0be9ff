// The placement machine of shots and summons: direction codes, the six formations,
// aiming and the spawn of one object per point.
#include "play/shot_fire.h"

#include <algorithm>

#include "play/chara_base.h"
#include "play/motion.h"
#include "play/stage_world.h"
#include "records/stage_data.h"
#include "play/summons.h"
#include "records/common_palette.h"
#include "records/move_shot.h"
#include "kernel/checked_access.h"
#include "kernel/helpers.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "kernel/play_math.h"

namespace tv {
namespace {

// Turns one fire or summon action into spawned objects. The action functions resolve a direction
// code, fill a ShotSpawnParams and pass it to RunFormation, which gets a base point, steps and
// velocity from the Place functions and spawns through SpawnAt and SpawnShot. That params object
// goes by reference and is rewritten on the way: offsets must be set before placement, and aiming
// must precede the velocity because AimAngle may change the speed. Angles are degrees with 0 left,
// 90 up, 180 right and 270 down; spawn positions are top-left corners in stage dots.
constexpr double K = g_dInvSqrt2;
// The editor offers 1 to 50 rows for the lightning formation.
constexpr int kMaxLightningRows = 50;
constexpr double kRadPerDeg = 0.017453292519943295;

// A box in dots: left, top, right, bottom, size and centre (integer halves).
struct Box {
    // R and B are the last dots inside the box, so sizes need + 1 and the first free dot to the
    // right is R + 1.
    int L = 0, T = 0, R = 0, B = 0, W = 0, H = 0, CX = 0, CY = 0;
};

// Shifts the object's screen rectangle by (sx, sy): pass the scroll position for stage dots, or 0,
// 0 to stay in screen dots. A rectangle from 100 to 131 gives W = 32 and CX = 116.
Box ScreenBox(const cObjBase& o, int sx, int sy)
{
    Box b;
    b.L = o.m_ScreenRect.m_nLeft + sx;
    b.T = o.m_ScreenRect.m_nTop + sy;
    b.R = o.m_ScreenRect.m_nRight + sx;
    b.B = o.m_ScreenRect.m_nBottom + sy;
    b.W = b.R - b.L + 1;
    b.H = b.B - b.T + 1;
    b.CX = b.L + b.W / 2;
    b.CY = b.T + b.H / 2;
    return b;
}

// Scroll as whole dots. Boxes and aiming both go through these two helpers, so a point and the box
// it is compared with are shifted by the same integer.
int ScrollDotsX(const cStageWorld& w) { return DoubleToInt(w.m_ScrollX.m_dPos); }
int ScrollDotsY(const cStageWorld& w) { return DoubleToInt(w.m_ScrollY.m_dPos); }

Box OwnerBox(const cStageWorld& w, const cObjBase& o) { return ScreenBox(o, ScrollDotsX(w), ScrollDotsY(w)); }

// Codes 8 to 11 are up-left, down-left, up-right and down-right. SignX and SignY answer +1 for
// codes outside this range, so they mean something for diagonals alone.
bool IsDiagonal(int code) { return code >= 8 && code <= 11; }
// Signs of a diagonal code's direction.
int SignX(int code) { return code == 8 || code == 9 ? -1 : 1; }
int SignY(int code) { return code == 8 || code == 10 ? -1 : 1; }

// Both components are negated because angle 0 points left and y grows downwards: at 90 degrees vx
// is about 0 and vy is -speed, which is up. Reads p.speed as it stands, so settle the speed first.
void VelocityAt(ShotSpawnParams& p, double deg)
{
    const double a = deg * kRadPerDeg;
    p.vx = -PlayCos(a) * p.speed;
    p.vy = -PlaySin(a) * p.speed;
}

// Velocity along a code: straight at speed, diagonal K x speed per axis.
void VelocityAlong(ShotSpawnParams& p, int code)
{
    switch (code) {
    case 3: p.vx = p.speed; p.vy = 0; break;
    case 6: p.vx = 0; p.vy = -p.speed; break;
    case 7: p.vx = 0; p.vy = p.speed; break;
    case 8: case 9: case 10: case 11:
        p.vx = SignX(code) * (K * p.speed);
        p.vy = SignY(code) * (K * p.speed);
        break;
    // Code 2 and codes without a case of their own fly left, in line with DirAngle's 0 for them.
    default: p.vx = -p.speed; p.vy = 0; break;
    }
}

// The edge point of the owner's box in the code's direction.
void EdgePoint(const Box& o, int code, int w, int h, int& x, int& y)
{
    switch (code) {
    case 3: x = o.R + 1; y = o.CY - h / 2; return;
    case 6: x = o.CX - w / 2; y = o.T - h; return;
    case 7: x = o.CX - w / 2; y = o.B + 1; return;
    case 8: case 9: case 10: case 11:
        // The object's centre leaves the owner's centre by K times the sum of both half sizes on
        // that axis, so a diagonal start lies about as far out as a straight one. The right and
        // lower sides use the size minus its integer half, which keeps the odd dot of an odd-sized
        // owner.
        x = (code <= 9) ? DoubleToInt(o.CX - w / 2 - K * (o.W / 2 + w / 2 - 1))
                        : DoubleToInt(o.CX - w / 2 + K * (o.R - o.L + 1 + w / 2 - o.W / 2));
        y = (code == 8 || code == 10) ? DoubleToInt(o.CY - h / 2 - K * (o.H / 2 + h / 2))
                                      : DoubleToInt(o.CY - h / 2 + K * (o.B - o.T + 1 + h / 2 - o.H / 2));
        return;
    // The object's last column falls on the owner's first one: with L = 100 and w = 32, x is 69
    // and the object covers 69 to 100.
    default: x = o.L + 1 - w; y = o.CY - h / 2; return;
    }
}

// An aimed shot counts as turned even at angle 0, as its direction comes from the target. A
// mirrored angle of 0 arrives as 360 and counts too.
bool Turned(const cEdShot& def, const ShotSpawnParams& p) { return p.angle != 0 || def.m_byAimTarget != 0; }

// AimAngle wants the point the shot's centre starts from, so half the size is added to the
// top-left corner. May rewrite p.speed.
int AimFromCentreOf(cStageWorld& w, int x, int y, cCharaBase& owner, const cEdShot& def, ShotSpawnParams& p)
{
    return DoubleToInt(AimAngle(w, x + p.width / 2, y + p.height / 2, owner, def, p));
}

// The first angle of a turned row: aimed from the first spawn point (offset included)
// or the code's own.
int TurnedAngle(cStageWorld& w, cCharaBase& owner, const cEdShot& def, ShotSpawnParams& p)
{
    const int c = def.m_byAimTarget ? AimFromCentreOf(w, p.baseX, p.baseY, owner, def, p) : DirAngle(p.code);
    return c + p.angle;
}

// Angle of a rotated placement: aimed from the owner's centre plus the offset, or the code's.
int RotateAngle(cStageWorld& w, cCharaBase& owner, const cEdShot& def, ShotSpawnParams& p)
{
    if (def.m_byAimTarget) {
        const Box o = OwnerBox(w, owner);
        return DoubleToInt(AimAngle(w, o.CX + p.offsetX, o.CY + p.offsetY, owner, def, p)) + p.angle;
    }
    return p.angle + DirAngle(p.code);
}

// Lays n objects side by side across the flight direction. With a turned shot and
// m_byTurnWithAngle the whole row is rotated about the owner; otherwise the row stays at the edge
// the code names and a turn changes the velocity alone.
void PlaceRowA(cStageWorld& w, cCharaBase& owner, const cEdShot& def, ShotSpawnParams& p)
{
    const Box o = OwnerBox(w, owner);
    const int wd = p.width, ht = p.height, n = def.m_byCount;
    // g is half the gap and s the full gap, so g + wd / 2 is half of one step s + wd. Moving the
    // base back by (n - 1) half steps centres a straight row on its edge point.
    const int g = def.m_wFormationParam[0] * 8, s = def.m_wFormationParam[0] * 16;
    const int code = p.code;
    if (Turned(def, p) && def.m_byTurnWithAngle) {
        int a = RotateAngle(w, owner, def, p);
        RotatePlacement(w, p, owner, a);
        // The rotation moved the start away from the owner's centre, so the angle to the target is
        // taken again from the new point; otherwise the shots would fly parallel to the line from
        // the owner's centre.
        if (def.m_byAimTarget) a = AimFromCentreOf(w, p.baseX, p.baseY, owner, def, p) + p.angle;
        const double d = PlaySin(a * kRadPerDeg), c = PlayCos(a * kRadPerDeg);
        // Both branches give the same row centred on the rotated point, apart from rounding, and
        // differ in the end it starts from: the steps go up when the sine is not negative and down
        // when it is.
        if ((d >= 0 && c >= 0) || (d < 0 && c < 0)) {
            p.baseX = DoubleToInt(p.baseX - d * (g + wd / 2) * (n - 1));
            p.stepX = DoubleToInt(d * (s + wd));
            p.baseY = DoubleToInt(p.baseY + c * (g + ht / 2) * (n - 1));
            p.stepY = DoubleToInt(c * (-s - ht));
        } else {
            p.baseX = DoubleToInt(p.baseX + d * (g + wd / 2) * (n - 1));
            p.stepX = DoubleToInt(-d * (s + wd));
            p.baseY = DoubleToInt(p.baseY - c * (g + ht / 2) * (n - 1));
            p.stepY = DoubleToInt(c * (s + ht));
        }
        p.vx = -c * p.speed;
        p.vy = -d * p.speed;
        p.baseX += p.offsetX;
        p.baseY += p.offsetY;
    } else {
        int ex = 0, ey = 0;
        EdgePoint(o, code, wd, ht, ex, ey);
        // Left and right shots stack in a column. With 3 shots of 16 dots and a gap parameter of
        // 1, g is 8 and s is 16, so the column starts at ey - 32 and steps by 32: ey - 32, ey, ey
        // + 32.
        if (code == 3 || (!IsDiagonal(code) && code != 6 && code != 7)) {
            p.baseX = ex;
            p.baseY = ey - (n - 1) * (g + ht / 2);
            p.stepX = 0;
            p.stepY = s + ht;
        } else if (code == 6 || code == 7) {
            p.baseX = ex - (n - 1) * (g + wd / 2);
            p.baseY = ey;
            p.stepX = s + wd;
            p.stepY = 0;
        } else {
            p.baseX = DoubleToInt(ex - K * (n - 1) * (g + wd / 2));
            const double dy = K * (n - 1) * (g + ht / 2);
            // The row must cross the flight line: for up-left and down-right it starts at the
            // lower left and climbs to the right, for the other two diagonals it starts at the
            // upper left and descends.
            p.baseY = DoubleToInt(code == 8 || code == 11 ? ey + dy : ey - dy);
            p.stepX = s + wd;
            p.stepY = code == 8 || code == 11 ? -(s + ht) : s + ht;
        }
        VelocityAlong(p, code);
        // Aimed from the first spawn point, which the offset has moved.
        p.baseX += p.offsetX;
        p.baseY += p.offsetY;
        if (Turned(def, p)) VelocityAt(p, TurnedAngle(w, owner, def, p));
    }
}

// Stacks the objects upwards beside the owner, the first one's bottom dot level with the owner's.
// Up and down codes name no side, so the owner's facing picks it.
void PlaceRowB(cStageWorld& w, cCharaBase& owner, const cEdShot& def, ShotSpawnParams& p)
{
    const Box o = OwnerBox(w, owner);
    const int wd = p.width, ht = p.height;
    const int s = def.m_wFormationParam[0] * 16;
    const int code = p.code;
    const bool bRightSide = code == 3 || code == 10 || code == 11 ||
                            ((code == 6 || code == 7) && owner.m_nDir != 0);
    p.baseX = bRightSide ? o.R + 1 : o.L + 1 - wd;
    p.baseY = o.B - ht + 1;
    p.stepX = 0;
    p.stepY = -(s + ht);
    VelocityAlong(p, code);
    p.baseX += p.offsetX;
    p.baseY += p.offsetY;
    if (Turned(def, p)) VelocityAt(p, TurnedAngle(w, owner, def, p));
}

// Finds the single point that the whole fan starts from. Velocities are left to RunFormation,
// which needs this point, offset included, to aim.
void PlaceSpread(cStageWorld& w, cCharaBase& owner, const cEdShot& def, ShotSpawnParams& p)
{
    if (Turned(def, p) && def.m_byTurnWithAngle) {
        RotatePlacement(w, p, owner, RotateAngle(w, owner, def, p));
    } else {
        EdgePoint(OwnerBox(w, owner), p.code, p.width, p.height, p.baseX, p.baseY);
    }
    p.baseX += p.offsetX;
    p.baseY += p.offsetY;
}

// The centre object of the lightning and surround formations; null when none.
cCharaBase* CentreObject(cStageWorld& w, cCharaBase& owner, const cEdShot& def)
{
    switch (def.m_byAimAt) {
    case 1: return w.FirstHero();
    case 2: return &owner;
    default: return CheckedAt(owner.m_Targets, def.m_byAimSlot, "target slot");
    }
}

// The rows of a lightning formation. A stored count above the editor's range would fire
// millions of shots at once: it is played as 50 (the file keeps its value), and the
// first such firing of the stage says so in the report log.
int LightningRows(cStageWorld& w, const cEdShot& def)
{
    const int rows = def.m_wFormationParam[1];
    if (rows <= kMaxLightningRows) return rows;
    if (!w.m_bLightningRowsNoted) {
        w.m_bLightningRowsNoted = 1;
        AppendReportLog("Shot: a lightning formation of %d rows is played with %d", rows, kMaxLightningRows);
    }
    return kMaxLightningRows;
}

// Starts the shots at the screen edge opposite to their flight, on a line through the centre
// object. The n shots of a row step from that edge in the flight direction; further rows lie
// parallel to the first. The target plays no part in the velocity here; RunFormation replaces it
// when p.angle is not 0.
void PlaceLightning(cStageWorld& w, const cCharaBase& centre, const cEdShot& def, ShotSpawnParams& p)
{
    const int wd = p.width, ht = p.height, code = p.code;
    // Taken from LightningRows, as in RunFormation's loop: a raw count here would centre the rows
    // for a number that is not spawned.
    const int rows = LightningRows(w, def);
    const int c = def.m_wFormationParam[2] * 16;
    const int e = ((rows - 1) / 2) * c;
    // f is half the width from first to last row, so rows end up centred on the line. Four rows
    // with a spacing parameter of 2 give c = 32, e = 32 and f = 48, hence rows at -48, -16, 16 and
    // 48.
    const int f = (rows % 2 != 0) ? e : e + def.m_wFormationParam[2] * 8;
    const int u = w.m_Compat.m_bCompat555 ? 0 : def.m_wFormationParam[0] * 16;
    const int Sx = ScrollDotsX(w), Sy = ScrollDotsY(w);
    // Screen dots on purpose: the box is compared with the 640 x 480 screen edges, and the scroll
    // is added to each base below.
    const Box o = ScreenBox(centre, 0, 0);
    const int L = o.L, T = o.T, W = o.W, H = o.H;
    // A single row, and the axis a straight formation does not spread on, rely on these zeros,
    // since p is reused from burst to burst.
    p.rowStepX = p.rowStepY = 0;
    switch (code) {
    case 8:
        // Going back from the centre at 45 degrees, the nearer edge is met first. For a centre at
        // (500, 200) the right edge is 140 away and the bottom 280, so the start is on the right
        // edge at height 200 + 140, less the object's height. The other diagonals apply the same
        // test to their own two edges.
        if (640 - L - W / 2 < 480 - H / 2 - T) {
            p.baseX = Sx + 640 - wd;
            p.baseY = Sy + T + H / 2 + (640 - L - W / 2) - ht;
        } else {
            p.baseX = Sx + L + W / 2 + (480 - H / 2 - T) - wd;
            p.baseY = Sy + 480 - ht;
        }
        break;
    case 9:
        if (640 - L - W / 2 < H / 2 + T) {
            p.baseX = Sx + 640 - wd;
            p.baseY = Sy + T + H / 2 - (640 - L - W / 2);
        } else {
            p.baseX = Sx + L + W / 2 + (H / 2 + T) - wd;
            p.baseY = Sy;
        }
        break;
    case 10:
        if (L + W / 2 < 480 - H / 2 - T) {
            p.baseX = Sx;
            p.baseY = Sy + T + H / 2 + (L + W / 2) - ht;
        } else {
            p.baseX = Sx + (L + W / 2) - (480 - H / 2 - T);
            p.baseY = Sy + 480 - ht;
        }
        break;
    case 11:
        if (L + W / 2 < H / 2 + T) {
            p.baseX = Sx;
            p.baseY = Sy + T + H / 2 - (L + W / 2);
        } else {
            p.baseX = Sx + (L + W / 2) - (H / 2 + T);
            p.baseY = Sy;
        }
        break;
    case 3:
        p.baseX = Sx;
        p.baseY = Sy + T + H / 2 - ht / 2;
        p.stepX = wd + u;
        p.stepY = 0;
        break;
    case 6:
    case 7:
        p.baseX = Sx + L + W / 2 - wd / 2;
        p.baseY = code == 6 ? Sy + 480 - ht : Sy;
        p.stepX = 0;
        p.stepY = code == 6 ? -(ht + u) : ht + u;
        break;
    default:
        p.baseX = Sx + 640 - wd;
        p.baseY = Sy + T + H / 2 - ht / 2;
        p.stepX = -(wd + u);
        p.stepY = 0;
        break;
    }
    if (IsDiagonal(code)) {
        // The step follows the flight on both axes, and K keeps the spacing along the diagonal
        // equal to that of a straight row.
        p.stepX = SignX(code) * DoubleToInt(K * (wd + u));
        p.stepY = SignY(code) * DoubleToInt(K * (ht + u));
        if (rows >= 2) {
            // Rows spread at right angles to the flight: up-left and down-right flights get rows
            // from lower left to upper right, the others from upper left to lower right. The base
            // moves back by f along that line first.
            if (code == 8 || code == 11) {
                p.rowStepX = DoubleToInt(K * c);
                p.rowStepY = DoubleToInt(-K * c);
                p.baseX = DoubleToInt(p.baseX - K * f);
                p.baseY = DoubleToInt(p.baseY + K * f);
            } else {
                p.rowStepX = DoubleToInt(K * c);
                p.rowStepY = DoubleToInt(K * c);
                p.baseX = DoubleToInt(p.baseX - K * f);
                p.baseY = DoubleToInt(p.baseY - K * f);
            }
        }
    } else if (rows >= 2) {
        if (code == 6 || code == 7) {
            p.rowStepX = c;
            p.baseX -= f;
        } else {
            p.rowStepY = c;
            p.baseY -= f;
        }
    }
    VelocityAlong(p, code);
    p.baseX += p.offsetX;
    p.baseY += p.offsetY;
}

// Puts the object's centre, not its corner, on the centre of o, then adds the burst offset.
void PlaceCentre(cStageWorld& w, const cObjBase& o, ShotSpawnParams& p)
{
    const Box b = OwnerBox(w, o);
    p.baseX = b.L + b.W / 2 - p.width / 2 + p.offsetX;
    p.baseY = b.T + b.H / 2 - p.height / 2 + p.offsetY;
}

// p carries the velocity set by the caller, so a formation with differing directions must call
// VelocityAt before each spawn.
void SpawnAt(cStageWorld& w, int nKind, ShotSpawnParams& p, cCharaBase& owner, cEdShot& def, int x, int y)
{
    p.x = x;
    p.y = y;
    SpawnShot(w, nKind, p, owner, def);
}

// Placement and aiming read m_ScreenRect, so it is brought up to date first. Null and kinds other
// than 1 are passed over.
void RefreshIfChara(cCharaBase* c)
{
    if (c && c->m_nKind == 1) c->RefreshScreenRect();
}

// The stepped sum is mirrored as a whole when the owner faces right. An offset of -16 with step -8
// gives -32 for burst 2, and 32 when mirrored.
void BurstOffsets(const cCharaBase& owner, const cEdShot& def, ShotSpawnParams& p, int i)
{
    const bool bRight = owner.m_nDir != 0;
    p.offsetX = def.m_wOffsetX + i * def.m_wOffsetStepX;
    if (bRight && def.m_byMirrorX) p.offsetX = -p.offsetX;
    p.offsetY = def.m_wOffsetY + i * def.m_wOffsetStepY;
    if (bRight && def.m_byMirrorY) p.offsetY = -p.offsetY;
}

} // namespace

// The angle that makes VelocityAt fly the way VelocityAlong does for the same code; the two must
// stay in step.
int DirAngle(int nCode)
{
    switch (nCode) {
    case 3: return 180;
    case 6: return 90;
    case 7: return 270;
    case 8: return 45;
    case 9: return 315;
    case 10: return 135;
    case 11: return 225;
    default: return 0;
    }
}

// Resolves codes relative to the facing into fixed ones: 0 is forward, 1 backward, and 4 and 5 are
// the facing turned by +90 and -90 degrees, so 4 is up for an owner facing left and down for one
// facing right. 12 takes the fired key; other values pass through.
int ShotDirectionCode(const cStageWorld& w, const cEdShot& def, const cCharaBase& owner, int nFiredKey)
{
    const bool bRight = owner.m_nDir != 0;
    switch (def.m_byDirection) {
    case 0: return bRight ? 3 : 2;
    case 1: return bRight ? 2 : 3;
    case 4: return bRight ? 7 : 6;
    case 5: return bRight ? 6 : 7;
    case 12: return KeyDirToShotDir(nFiredKey, false, bRight ? 1 : 0, w.m_nReplayVersion);
    default: return def.m_byDirection;
    }
}

// Angle from the stage point (x, y) to the centre of the target in m_byAimSlot. Without a target
// it is the owner's facing, 180 or 0. Callers must read p.speed after this call, not before.
double AimAngle(cStageWorld& w, double x, double y, cCharaBase& owner, const cEdShot& def, ShotSpawnParams& p)
{
    cCharaBase* target = CheckedAt(owner.m_Targets, def.m_byAimSlot, "target slot");
    if (!target) return owner.m_nDir != 0 ? 180 : 0;
    const IntRect& r = target->m_ScreenRect;
    const double sx = ScrollDotsX(w), sy = ScrollDotsY(w);
    const double tx = r.m_nLeft + (r.m_nRight - r.m_nLeft + 1) / 2;
    const double ty = r.m_nTop + (r.m_nBottom - r.m_nTop + 1) / 2;
    const bool bScrolls = w.m_ScrollX.AutoScrolling() || w.m_ScrollY.AutoScrolling();
    // While the view scrolls by itself and the target moves with it, a shot that does not would
    // miss along the plain line. HomingVelocity is given the scroll and works in screen dots, so
    // the point loses the scroll here.
    if (bScrolls && !def.m_byMoveWithScroll && target->m_bFollowView) {
        // Rebuilt from the definition and the burst number rather than p.speed, which an earlier
        // burst may have overwritten. Speed 50 with step 10 gives 7.0 dots per frame for burst 2,
        // then divided into sub-steps.
        const double v = (def.m_wSpeed + p.index * def.m_wSpeedStep) * 0.1 / w.m_dSubSteps;
        double dx = 0, dy = 0;
        int turn = 0;
        HomingVelocity(dx, dy, turn, target, x - sx, y - sy, tx, ty, v, 0, 0, 0,
                       MakeSteerScroll(w.m_ScrollX, w.m_ScrollY, w.m_Compat));
        // The velocity found can differ in length from v, so its length becomes the speed, turned
        // back from sub-steps to frames.
        p.speed = PlaySqrt(dx * dx + dy * dy) * w.m_dSubSteps;
        return PlayAtan2(dy, dx) * 57.29577951308232 + 180;
    }
    // The + 180 converts from atan2, where 0 is right, to this file's angles: a target straight to
    // the right gives 180.5. The half degree is there for the callers' conversion to int.
    return PlayAtan2(ty + sy - y, tx + sx - x) * 57.29577951308232 + 180 + 0.5;
}

// Moves the object round the owner so that it sits just outside on the side of dAngle. For a
// 32-dot owner and a 16-dot object t and r are both K x 24; at 0 degrees the corner is (CX - 32,
// CY - 8), at 90 it is (CX - 8, CY - 32). The 225 turns the corner vector (t, r) to match. The
// offset is left to the caller.
void RotatePlacement(cStageWorld& w, ShotSpawnParams& p, const cCharaBase& owner, double dAngle)
{
    const Box o = OwnerBox(w, owner);
    const double t = K * (p.width / 2 + o.R - o.L - o.W / 2 + 1);
    const double r = K * (p.height / 2 + o.B - o.T - o.H / 2 + 1);
    const double b = (dAngle + 225) * kRadPerDeg;
    p.baseX = DoubleToInt(o.CX + r * PlaySin(b) + t * PlayCos(b) - p.width / 2);
    p.baseY = DoubleToInt(o.CY + t * PlaySin(b) - r * PlayCos(b) - p.height / 2);
}

// Runs one burst. A count of 0 spawns nothing, and an unknown formation does nothing.
void RunFormation(cStageWorld& w, int nKind, cCharaBase& owner, cEdShot& def, ShotSpawnParams& p)
{
    const int n = def.m_byCount;
    switch (def.m_byFormation) {
    case 0:
    case 1:
        if (def.m_byFormation == 0) PlaceRowA(w, owner, def, p);
        else PlaceRowB(w, owner, def, p);
        for (int k = 0; k < n; ++k) SpawnAt(w, nKind, p, owner, def, p.baseX + k * p.stepX, p.baseY + k * p.stepY);
        break;
    case 2: {
        PlaceSpread(w, owner, def, p);
        // Aimed before the loop: all shots of the fan share one centre angle, and VelocityAt needs
        // the speed AimAngle may have set.
        const double c = def.m_byAimTarget ? DoubleToInt(AimAngle(w, p.baseX + p.width / 2, p.baseY + p.height / 2,
                                                                   owner, def, p))
                                           : DirAngle(p.code);
        const int d = def.m_wFormationParam[0];
        // Starts half the fan before the centre angle. With d = 15, three shots start at c - 15
        // and hit the centre; four start at c - 22.5 and leave it free between the middle two.
        double h = c + p.angle - d * ((n % 2 != 0) ? n / 2 : n / 2 - 0.5);
        for (int k = 0; k < n; ++k) {
            VelocityAt(p, h);
            SpawnAt(w, nKind, p, owner, def, p.baseX, p.baseY);
            h += d;
        }
        break;
    }
    case 3: {
        cCharaBase* centre = CentreObject(w, owner, def);
        if (!centre) break;
        PlaceLightning(w, *centre, def, p);
        if (p.angle != 0) VelocityAt(p, DirAngle(p.code) + p.angle);
        const int rows = LightningRows(w, def);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < rows; ++j)
                SpawnAt(w, nKind, p, owner, def, p.baseX + i * p.stepX + j * p.rowStepX,
                        p.baseY + i * p.stepY + j * p.rowStepY);
        break;
    }
    case 4: {
        PlaceCentre(w, owner, p);
        int e = DirAngle(p.code) + p.angle;
        for (int k = 0; k < n; ++k) {
            VelocityAt(p, e);
            SpawnAt(w, nKind, p, owner, def, p.baseX, p.baseY);
            // Whole degrees: 8 shots are 45 apart, while 7 are 51 apart and leave 54 for the last
            // gap. With n = 0 the loop does not run, so the division is not reached.
            e += 360 / n;
        }
        break;
    }
    case 5: {
        cCharaBase* centre = CentreObject(w, owner, def);
        if (!centre) break;
        PlaceCentre(w, *centre, p);
        const double r = def.m_wFormationParam[0] * 16.0;
        int u = DirAngle(p.code) + p.angle;
        for (int k = 0; k < n; ++k) {
            VelocityAt(p, u);
            const double a = u * kRadPerDeg;
            // The place on the circle uses +cos and +sin while VelocityAt uses their negatives, so
            // the shots fly inwards: at u = 0 one starts right of the centre and flies left.
            SpawnAt(w, nKind, p, owner, def, p.baseX + DoubleToInt(r * PlayCos(a) + 0.5),
                    p.baseY + DoubleToInt(r * PlaySin(a) + 0.5));
            u += 360 / n;
        }
        break;
    }
    default: break;
    }
}

// Fires m_byClones + 1 bursts, each a full formation, with speed, angle, range, life and offset
// stepped in between.
void FireShotAction(cStageWorld& w, cCharaBase& owner, cEdShot& def, int nFiredKey)
{
    ShotSpawnParams p;
    p.width = p.height = 16 * static_cast<int8_t>(def.m_bySize);
    p.code = ShotDirectionCode(w, def, owner, nFiredKey);
    RefreshIfChara(&owner);
    // Both target slots are refreshed before the first burst: one is aimed at during placement,
    // the other is the homing slot.
    RefreshIfChara(CheckedAt(owner.m_Targets, def.m_byAimSlot, "target slot"));
    RefreshIfChara(CheckedAt(owner.m_Targets, def.m_byHomingSlot, "target slot"));
    const bool bMirror = def.m_byAngleMirror && owner.m_nDir != 0;
    const int n = def.m_wAngleRandom;
    p.angle = def.m_wAngle;
    p.speed = def.m_wSpeed * 0.1;
    // Mirrors the angle left to right once the facing is added: 30 is up-left for an owner facing
    // left, and facing right 180 + 330 = 510, which is 150, up-right.
    if (bMirror) p.angle = 360 - p.angle;
    if (n != 0) p.angle += RandBetween(-n, n);
    p.range = def.m_wRange;
    p.life = def.m_wLife;
    for (int i = 0; i <= def.m_byClones; ++i) {
        p.index = static_cast<int16_t>(i);
        BurstOffsets(owner, def, p, i);
        RunFormation(w, kSpawnShot, owner, def, p);
        p.speed += def.m_wSpeedStep * 0.1;
        // Worked out from the definition again, so the random parts of earlier bursts do not add
        // up. Angle 30 with step 10 runs 30, 40, 50, or mirrored 330, 320, 310.
        p.angle = bMirror ? 360 - def.m_wAngle - (i + 1) * def.m_wAngleStep : def.m_wAngle + (i + 1) * def.m_wAngleStep;
        // The random part is drawn after every burst, the last one included.
        if (n != 0) p.angle += RandBetween(-n, n);
        p.range += def.m_wRangeStep;
        p.life += def.m_wLifeStep;
    }
}

namespace {

// Parameters for a single burst of summons. Angle, range and life stay 0; the speed of 1.0 merely
// feeds the velocity code, as SpawnShot hands summons just the position.
ShotSpawnParams SummonParams(cStageWorld& w, cCharaBase& owner, const cEdShot& def, int nFiredKey, int nSize)
{
    ShotSpawnParams p;
    p.width = p.height = nSize;
    p.speed = 1.0;
    p.code = ShotDirectionCode(w, def, owner, nFiredKey);
    owner.RefreshScreenRect();
    BurstOffsets(owner, def, p, 0);
    return p;
}

} // namespace

void SummonBlockAction(cStageWorld& w, cCharaBase& owner, cEdShot& def, int nFiredKey)
{
    if (!SummonBlockDef(w, def)) return;
    ShotSpawnParams p = SummonParams(w, owner, def, nFiredKey, 32);
    // Cleared ahead of the whole formation and not in SpawnShot, which runs once per block and
    // would empty it between two blocks of one action.
    if (def.m_byBlockMode == 2) w.m_ReplacedCells.clear();
    RunFormation(w, kSpawnBlock, owner, def, p);
}

void SummonCharaAction(cStageWorld& w, cCharaBase& owner, cEdShot& def, int nFiredKey)
{
    const cCharaDef* cd = SummonCharaDef(w, def);
    // A summon needs a character definition of kind 1; its giant factor scales the 32-dot size
    // used for placement.
    if (!cd || cd->m_byKind != 1) return;
    ShotSpawnParams p = SummonParams(w, owner, def, nFiredKey, 32 * static_cast<int8_t>(cd->m_byGiant));
    RunFormation(w, kSpawnChara, owner, def, p);
}

void SummonItemAction(cStageWorld& w, cCharaBase& owner, cEdShot& def, int nFiredKey)
{
    const cItemDef* id = SummonItemDef(w, def);
    if (!id) return;
    // A stored 0 counts as normal size, 32 dots; without this the item would be placed as if it
    // had no width.
    const int scale = id->m_byGiant == 0 ? 1 : static_cast<int8_t>(id->m_byGiant);
    ShotSpawnParams p = SummonParams(w, owner, def, nFiredKey, 32 * scale);
    RunFormation(w, kSpawnItem, owner, def, p);
}

namespace {

// Call it with the listed shot, since the link stores its address. The search keeps the owner from
// holding the same link twice.
void LinkOwner(cShot& s)
{
    if (!s.m_pOwner) return;
    const ShotLink link{&s, LINK_PARENT};
    auto& links = s.m_pOwner->m_ShotLinks;
    if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(link);
}

// A shot set up on a scratch copy, then appended to the shots and its group list under
// the next shot id. The scratch copy lets go of its links before it is destroyed, so
// its destructor releases nothing of the appended shot's.
cShot& AddNewShot(cStageWorld& w, cCharaBase& owner, int nKind, cEdShot& def, const ShotSpawnParams& p)
{
    cShot temp;
    temp.Setup(w, w.m_nNextShotId, &owner, nKind, def, p);
    temp.m_nObjectId = w.NewObjectId();
    // s is the copy held by the set, and the links made later must point at it, not at temp.
    cShot& s = w.m_Shots.Add(temp);
    temp.m_pOwner = temp.m_pTarget = nullptr;
    w.m_nNextShotId = WrapAdd(w.m_nNextShotId, 1);
    return s;
}

} // namespace

cShot& SpawnSword(cStageWorld& w, cCharaBase& owner, cEdShot& def)
{
    cShot& s = AddNewShot(w, owner, kShotKindSword, def, ShotSpawnParams{});
    // No back-link is made for a sword's target, so the pointer is dropped rather than kept with
    // nothing to clear it.
    s.m_pTarget = nullptr;
    LinkOwner(s);
    return s;
}

void SpawnShot(cStageWorld& w, int nKind, const ShotSpawnParams& p, cCharaBase& owner, cEdShot& def)
{
    switch (nKind) {
    case kSpawnShot: {
        cShot& s = AddNewShot(w, owner, kSpawnShot, def, p);
        const int motion = s.m_Def.m_byPattern;
        // Just these two motions keep their target. The link in slot 0 lets the character let go
        // of the shot, so pointer and link are kept or dropped together.
        if (motion == SHOTMOTION_AIM_TARGET || motion == SHOTMOTION_STEER_TARGET) {
            if (s.m_pTarget && !FindTargetLink(s.m_pTarget->m_ShotLinks, &s))
                s.m_pTarget->m_ShotLinks.push_back({&s, 0});
        } else {
            s.m_pTarget = nullptr;
        }
        LinkOwner(s);
        break;
    }
    case kSpawnBlock:
        if (const cBlockDef* bd = SummonBlockDef(w, def)) SummonBlock(w, p.x, p.y, def, *bd);
        break;
    case kSpawnChara: {
        const cCharaDef* cd = SummonCharaDef(w, def);
        if (!cd) break;
        uint32_t facing = owner.m_nDir;
        // Nonzero means facing right, so the flip maps it to 0 and 0 to 1.
        if (def.m_byFaceOpposite) facing = facing ? 0 : 1;
        // The summoned character's own group applies unless the definition asks for the owner's
        // (1) or names one itself (2).
        int group = cd->m_byGroup;
        if (def.m_byGroupFrom == 1) group = owner.m_Def.m_byGroup;
        else if (def.m_byGroupFrom == 2) group = def.m_byGroup;
        SummonChara(w, p.x, p.y, group, facing, def, *cd, &owner);
        break;
    }
    case kSpawnItem:
        if (const cItemDef* id = SummonItemDef(w, def)) SummonItem(w, p.x, p.y, def, *id);
        break;
    default: break;
    }
}

} // namespace tv
