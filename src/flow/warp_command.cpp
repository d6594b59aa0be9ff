/*
 * Works out a new position from a direction and distance or from coordinates, writes it straight
 * into the character, then tests it. A place that fails the stage or occupancy test is undone from
 * values saved at the start. The compatibility flags of the world choose between two sets of
 * position rules, and a screen warp finally records the spot where the character is to be held.
 */
#include "flow/warp_command.h"

#include <cstdint>

#include "flow/flow_runtime.h"
#include "flow/key_conds.h"
#include "flow/move_commands.h"
#include "play/chara_base.h"
#include "play/stage_world.h"
#include "records/flow_command.h"
#include "records/move_shot.h"
#include "kernel/int32.h"

namespace tv {

namespace {

enum { kWarpByDirection = 0, kWarpFromTarget1 = 1, kWarpFromTarget4 = 4, kWarpToCoords = 5 };
enum { kCoordsRelative = 0, kCoordsStage = 1, kCoordsScreen = 2 };

// The direction keys the character's player holds now (0 when none or no input).
int HeldDirection(const cCharaBase& c)
{
    const cPlayerInput* input = c.PlayerInput();
    return input ? FirstHeldDirection(*input) : 0;
}

// d dots along the resolved direction code (diagonals by d / sqrt 2 on both axes);
// with bClampEach each axis is clamped right after its change.
void ShiftByCode(cCharaBase& c, int nCode, int32_t d, bool bClampEach)
{
    // Only the axis that a code moves is written and clamped; an unknown code changes nothing.
    const double k = d * kMoveDiagonal;
    double dx = 0, dy = 0;
    bool onX = true, onY = true;
    switch (nCode) {
    case 2: dx = -d; onY = false; break;
    case 3: dx = d; onY = false; break;
    case 6: dy = -d; onX = false; break;
    case 7: dy = d; onX = false; break;
    case 8: dx = -k; dy = -k; break;
    case 9: dx = -k; dy = k; break;
    case 10: dx = k; dy = -k; break;
    case 11: dx = k; dy = k; break;
    default: return;
    }
    if (onX) {
        c.m_dX += dx;
        if (bClampEach) c.ClampMoveX();
    }
    if (onY) {
        c.m_dY += dy;
        if (bClampEach) c.ClampMoveY();
    }
}

void SetX(cCharaBase& c, double x)
{
    c.m_dX = x;
    c.ClampMoveX();
}

void SetY(cCharaBase& c, double y)
{
    c.m_dY = y;
    c.ClampMoveY();
}

// Mode 5; false for a coordinate mode that names no place.
bool WarpToCoords(cCharaBase& c, const cEdMove& m, cStageWorld& w)
{
    // Blocks are 32 dots wide, so block 3 with dot 5 gives 101.
    int32_t x = WrapAdd(m.m_wTargetDotX, WrapMul(32, m.m_wTargetBlockX));
    int32_t y = WrapAdd(m.m_wTargetDotY, WrapMul(32, m.m_wTargetBlockY));
    const bool newRules = w.m_Compat.m_bCompat822 != 0;
    const int32_t halfW = c.m_nW / 2, halfH = c.m_nH / 2;
    switch (m.m_byCoordMode) {
    case kCoordsRelative:
        // Mirroring applies only when the direction field is not 0, and negates the whole offset,
        // blocks and dots together.
        if (c.m_nDir != 0) {
            if (m.m_byMirrorX) x = WrapSub(0, x);
            if (m.m_byMirrorY) y = WrapSub(0, y);
        }
        SetX(c, c.m_dX + x);
        SetY(c, c.m_dY + y);
        return true;
    case kCoordsStage:
        if (!newRules && c.m_bFlying) {
            // With a border of 2 blocks, x 101 and width 40 this gives 64 + 101 - 20 + 16.5 =
            // 161.5.
            SetX(c, WrapSub(WrapAdd(WrapMul(w.m_ScrollX.m_nBorder, 32), x), halfW) + 16.5);
            SetY(c, WrapSub(WrapAdd(WrapMul(w.m_ScrollY.m_nBorder, 32), y), halfH) + 16.5);
        } else {
            // The block setters place the character first, so only the dots are added after them;
            // adding x or y here would count the blocks twice.
            c.SetBlockX(m.m_wTargetBlockX);
            c.SetBlockY(m.m_wTargetBlockY, 1);
            SetX(c, c.m_dX + m.m_wTargetDotX);
            SetY(c, c.m_dY + m.m_wTargetDotY);
        }
        return true;
    case kCoordsScreen:
        if (newRules) {
            SetX(c, WrapAdd(x, c.m_nDispOffX) + w.m_ScrollX.m_dPos);
            SetY(c, WrapAdd(y, c.m_nDispOffY) + w.m_ScrollY.m_dPos);
        } else {
            SetX(c, x + w.m_ScrollX.m_dPos - halfW + 16.5);
            // A flying character is raised by half its height, others by the height beyond 32. For
            // height 48, y 64 and scroll 100 that is 156.5 against 164.5.
            if (c.m_bFlying) SetY(c, y + w.m_ScrollY.m_dPos - halfH + 16.5);
            else SetY(c, y + w.m_ScrollY.m_dPos - WrapSub(c.m_nH, 32) + 16.5);
        }
        return true;
    default: return false;
    }
}

} // namespace

int CmdWarp(cCharaBase& chara, cFlowCommand& command)
{
    const cEdMove* move = command.m_pMove.Get();
    if (!move) return 0;
    const cEdMove& m = *move;
    cStageWorld& w = WorldOf(chara);
    // The screen hold is dropped before any early return, so even a warp that finds no target ends
    // an earlier hold.
    chara.m_bHoldScreenX = chara.m_bHoldScreenY = 0;
    const double x0 = chara.m_dX, y0 = chara.m_dY, x20 = chara.m_dX2, y20 = chara.m_dY2;
    // Distance 3 with 1 more per clone gives copy 2 a distance of 5 half blocks, or 80 dots.
    const int32_t d = WrapMul(WrapAdd(m.m_wDistance, WrapMul(chara.m_nCopyIndex, m.m_wDistancePerClone)), 16);
    const bool oldFlightRule = w.m_Compat.m_bCompat721 != 0;

    const int mode = m.m_byDirMode;
    if (mode == kWarpByDirection) {
        const int code = ResolveMoveDirection(chara, m.m_byDirection, HeldDirection(chara), 0,
                                              oldFlightRule ? chara.m_bFlying : 1, w.m_nReplayVersion);
        ShiftByCode(chara, code, d, true);
    } else if (mode >= kWarpFromTarget1 && mode <= kWarpFromTarget4) {
        cCharaBase* target = chara.m_Targets[static_cast<size_t>(mode - 1)];
        if (!target) return 0;
        // The direction is resolved for the target, but the held keys still come from the warping
        // character.
        const int code = ResolveMoveDirection(*target, m.m_byDirection, HeldDirection(chara), 0,
                                              oldFlightRule ? target->m_bFlying : 1, w.m_nReplayVersion);
        // Display centre onto the target's display centre.
        chara.m_dX = target->m_dX - target->m_nDispOffX + target->m_nDispW / 2 + chara.m_nDispOffX -
                     chara.m_nDispW / 2;
        chara.m_dY = target->m_dY - target->m_nDispOffY + target->m_nDispH / 2 + chara.m_nDispOffY -
                     chara.m_nDispH / 2;
        // Both axes have already moved to the target, while the shift may touch one or none, so
        // both are clamped afterwards instead.
        ShiftByCode(chara, code, d, false);
        chara.ClampMoveX();
        chara.ClampMoveY();
    } else if (mode == kWarpToCoords) {
        if (!WarpToCoords(chara, m, w)) return 0;
    } else {
        return 0;
    }

    chara.RefreshScreenRect();
    // The tests read the position already written, which is why refusal has to restore all four
    // saved values and refresh the screen rectangle again.
    if (!chara.IsInStage(w.m_ScrollX, w.m_ScrollY, false) || w.IsPlaceOccupied(chara)) {
        chara.m_dX = x0;
        chara.m_dY = y0;
        chara.m_dX2 = x20;
        chara.m_dY2 = y20;
        chara.ClampMoveY();
        chara.ClampMoveX();
        chara.RefreshScreenRect();
    } else if (!chara.m_bFlying) {
        chara.m_dVY = 0;
    }

    // This also runs after a refusal; the rectangle then describes the restored place, and that is
    // the spot held.
    if (mode == kWarpToCoords && m.m_byCoordMode == kCoordsScreen) {
        chara.m_bHoldScreenX = chara.m_bHoldScreenY = 1;
        chara.m_nHeldScreenX = chara.m_ScreenRect.m_nLeft;
        chara.m_nHeldScreenY = chara.m_ScreenRect.m_nTop;
    }
    return 0;
}

} // namespace tv
