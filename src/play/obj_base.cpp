/*
 * Moves an object along each axis, keeps it within the limits its mode asks for and derives the
 * values that depend on its position. StepX and StepY change the speed and position, then pass
 * through ClampX and ClampY, which refresh the far edge, the hit rectangle and the cell rectangle.
 * SetGiant rescales from the base sizes stored by Setup and reuses the same X clamp. The screen
 * rectangle is separate and stays stale after a move until UpdateScreenRect is called. The area
 * tests read the stored edges, so they belong after the clamps.
 */
#include "play/obj_base.h"

#include "kernel/int32.h"
#include "records/stage_sub.h"

namespace tv {

void cObjBase::Setup(int nId, int nKind, int nPlayerNo, int nGroup, int nGraphic,
                     cAnimPattern::SharedTable pAnimTable, int nFirstAnim, int nDispOffX,
                     int nDispOffY, int nHitW, int nHitH, int nDispW, int nDispH, uint32_t nDir,
                     int nMoveKind, int16_t nCopyIndex)
{
    m_nId = nId;
    m_nKind = nKind;
    m_nPlayerNo = nPlayerNo;
    m_nGroup = nGroup;
    m_nGraphic = nGraphic;
    m_nLife = INT_MAX;
    // Without a table the animation is left as it was. The position and the friction are not set
    // here either.
    if (pAnimTable) {
        m_Anim.SetTable(std::move(pAnimTable));
        m_Anim.SetAnim(nFirstAnim, 1);
    }
    m_nDispOffX = m_nBaseDispOffX = nDispOffX;
    m_nDispOffY = m_nBaseDispOffY = nDispOffY;
    m_nW = m_nBaseW = nHitW;
    m_nH = m_nBaseH = nHitH;
    m_nDispW = m_nBaseDispW = nDispW;
    m_nDispH = m_nBaseDispH = nDispH;
    m_dVX = m_dVY = 0;
    m_dCarryVX = m_dCarryVY = 0;
    m_nDir = nDir;
    m_nCopyIndex = nCopyIndex;
    m_bAppear = m_bOnScreen = 0;
    m_bActive = 0;
    SetMoveKind(nMoveKind);
}

// Sets the flying flag and the block mode as a pair. An unknown kind changes neither, so the
// object keeps its earlier movement.
void cObjBase::SetMoveKind(int nKind)
{
    switch (nKind) {
    case MOVEKIND_WALK: m_bFlying = 0; m_cBlockMode = 1; break;
    case MOVEKIND_FLY_THROUGH: m_bFlying = 1; m_cBlockMode = 0; break;
    case MOVEKIND_FLY_STOPPED: m_bFlying = 1; m_cBlockMode = 1; break;
    case MOVEKIND_FLY_DEADLY: m_bFlying = 1; m_cBlockMode = 2; break;
    default: break;
    }
}

void cObjBase::ScaleSizeFromBase(int nScale)
{
    m_nW = WrapMul(nScale, m_nBaseW);
    m_nH = WrapMul(nScale, m_nBaseH);
    m_nDispOffX = WrapMul(nScale, m_nBaseDispOffX);
    m_nDispOffY = WrapMul(nScale, m_nBaseDispOffY);
    m_nDispW = WrapMul(nScale, m_nBaseDispW);
    m_nDispH = WrapMul(nScale, m_nBaseDispH);
}

// The size is scaled first because ClampX works with the new width. With a base width of 32, going
// from scale 1 to 2 moves the left edge 16 dots left while the width grows from 32 to 64, so the
// centre stays put. The clamp may then shift the object to keep it on the map.
void cObjBase::SetGiant(int nNew, int nOld, int bFoot, const ScrollAxis& x, const ScrollAxis& y)
{
    if (nNew == nOld) return;
    ScaleSizeFromBase(nNew);
    m_dX -= (nNew - nOld) * (m_nBaseW >> 1);
    ClampX(2, x);
    AdjustYForGiant(nNew, nOld, bFoot, y);
    OnGiantScale(nNew);
}

// Mode 0 holds the object inside the view limits, mode 1 inside the stage limits and mode 2 inside
// the map; any other mode moves nothing and only refreshes the derived values. Upper limits are
// exclusive: with a width of 32 and a maximum of 640, a start of 609 would end on 640, so it is
// put back to 608 and ends on 639.
int cObjBase::ClampX(int nMode, const ScrollAxis& ax)
{
    const int w = m_nW;
    int code = 0;
    if (nMode == 0) {
        if (ax.m_nMin > m_dX) m_dX = ax.m_nMin;
        else if (m_dX + w - 1 >= ax.m_nMax) m_dX = ax.m_nMax - w;
    } else if (nMode == 1) {
        if (ax.m_nLo > m_dX) m_dX = ax.m_nLo;
        else if (m_dX + w - 1 >= ax.m_nHi) m_dX = ax.m_nHi - w;
        else if (ax.m_nMin > m_dX || m_dX + w - 1 >= ax.m_nMax) code = 1;
    } else if (nMode == 2) {
        if (m_dX < 0) {
            m_dX = 0;
            code = 3;
        } else if (m_dX + w - 1 >= ax.m_nExtent) {
            m_dX = ax.m_nExtent - w;
            // The outer limits are tested before the view limits, so an object beyond both reports
            // 2 and not 1.
            code = 3;
        } else if (ax.m_nLo > m_dX || m_dX + w - 1 >= ax.m_nHi) {
            code = 2;
        } else if (ax.m_nMin > m_dX || m_dX + w - 1 >= ax.m_nMax) {
            code = 1;
        }
    }
    // Runs in every mode, moved or not, because the caller may have changed the position or the
    // width. UpdateHitRectX comes after m_dX2 so that an override can use both edges.
    m_dX2 = m_dX + w - 1;
    UpdateHitRectX();
    m_CellRect.m_nLeft = Trunc(m_dX) >> 5;
    m_CellRect.m_nRight = Trunc(m_dX2) >> 5;
    return code;
}

// Works like ClampX, but the codes tell top from bottom. In mode 2 an object at least as tall as
// the band that crosses the map's top or bottom edge is neither moved nor reported: the code stays
// 0, since the later tests are skipped.
int cObjBase::ClampY(int nMode, const ScrollAxis& ax)
{
    const int h = m_nH;
    const int bandDots = ax.m_nBorder * kBlockDots;
    int code = 0;
    if (nMode == 0) {
        if (ax.m_nMin > m_dY) m_dY = ax.m_nMin;
        else if (m_dY + h - 1 >= ax.m_nMax) m_dY = ax.m_nMax - h;
    } else if (nMode == 1) {
        if (ax.m_nLo > m_dY) m_dY = ax.m_nLo;
        else if (m_dY + h - 1 >= ax.m_nHi) m_dY = ax.m_nHi - h;
        else if (m_dY < ax.m_nMin) code = 1;
        else if (m_dY + h - 1 >= ax.m_nMax) code = 4;
    } else if (nMode == 2) {
        if (m_dY < 0) {
            // Objects as tall as the border band may hang out of the map.
            if (h < bandDots) {
                m_dY = 0;
                code = 3;
            }
        } else if (m_dY + h - 1 >= ax.m_nExtent) {
            if (h < bandDots) {
                m_dY = ax.m_nExtent - h;
                code = 6;
            }
        } else if (m_dY < ax.m_nLo) {
            code = 2;
        } else if (m_dY + h - 1 >= ax.m_nHi) {
            code = 5;
        } else if (m_dY < ax.m_nMin) {
            code = 1;
        } else if (m_dY + h - 1 >= ax.m_nMax) {
            code = 4;
        }
    }
    m_dY2 = m_dY + h - 1;
    UpdateHitRectY();
    m_CellRect.m_nTop = Trunc(m_dY) >> 5;
    m_CellRect.m_nBottom = Trunc(m_dY2) >> 5;
    return code;
}

namespace {

double LimitSpeed(double v, double limit)
{
    if (v > limit) return limit;
    if (v < -limit) return -limit;
    return v;
}

} // namespace

int cObjBase::StepX(int nMode, const ScrollAxis& x, double dSpeedLimit)
{
    // The limited speed is stored back, so any excess is lost for later sub-steps too. Being put
    // back at an edge does not clear the speed; the caller learns of it from the code.
    m_dVX = LimitSpeed(m_dVX, dSpeedLimit);
    m_dX += m_dVX;
    const int code = ClampX(nMode, x);
    return (code >= 1 && code <= 3) ? code : 0;
}

int cObjBase::StepY(int nMode, const ScrollAxis& y, double dSpeedLimit)
{
    m_dVY = LimitSpeed(m_dVY, dSpeedLimit);
    m_dY += m_dVY;
    const int code = ClampY(nMode, y);
    return (code >= 1 && code <= 6) ? code : 0;
}

// A step that would cross zero stops there: a speed of 0.3 with a friction of 0.5 becomes 0, not
// -0.2.
void cObjBase::ApplyFriction(double& v, int bEnabled) const
{
    if (!bEnabled) return;
    if (v > 0) {
        v -= m_dFriction;
        if (v < 0) v = 0;
    } else if (v < 0) {
        v += m_dFriction;
        if (v > 0) v = 0;
    }
}

// The order of truncation differs by case and decides the exact dot. At x 10.5 with an offset of
// 20 and the view at 0, a walking object gets Trunc(-9.5) = -9, while a flying one without
// auto-scroll gets 10 - 20 = -10.
void cObjBase::UpdateScreenRect(const ScrollAxis& x, const ScrollAxis& y)
{
    const double sx = x.m_dPos;
    const double sy = y.m_dPos;
    int left;
    if (!m_bFlying) {
        left = Trunc((m_dX - m_nDispOffX) - Trunc(sx));
    } else if (x.AutoScrolling()) {
        // Subtracting before truncating keeps an object that drifts with the view steady. If x
        // goes from 100.25 to 100.75 while the view goes from 50.75 to 51.25, the result stays 49;
        // truncating the view position first would give 50, then 49.
        left = m_bFollowView ? Trunc(m_dX - sx) - m_nDispOffX
                             : Trunc((m_dX - m_nDispOffX) - Trunc(sx));
    } else {
        left = Trunc(m_dX) - Trunc(sx) - m_nDispOffX;
    }
    int top;
    if (!m_bFlying) {
        top = Trunc((m_dY - m_nDispOffY) - Trunc(sy));
    } else if (y.AutoScrolling()) {
        // One dot lower while the view scrolls vertically, whatever m_bFollowView says.
        top = Trunc(m_dY - sy) - m_nDispOffY + 1;
    } else {
        top = Trunc(m_dY) - Trunc(sy) - m_nDispOffY;
    }
    m_ScreenRect.m_nLeft = left;
    m_ScreenRect.m_nTop = top;
    m_ScreenRect.m_nRight = left + m_nDispW - 1;
    m_ScreenRect.m_nBottom = top + m_nDispH - 1;
}

bool cObjBase::IsInStage(const ScrollAxis& x, const ScrollAxis& y, bool bWithBorder) const
{
    if (bWithBorder) return m_dX >= 0 && m_dX2 < x.m_nExtent && m_dY >= 0 && m_dY2 < y.m_nExtent;
    return x.m_nLo <= m_dX && m_dX2 < x.m_nHi && y.m_nLo <= m_dY && m_dY2 < y.m_nHi;
}

namespace {

// Margins come from the stage file: widened so a hostile value cannot overflow.
double Dots(int32_t blocks) { return static_cast<double>(static_cast<int64_t>(blocks) * 32); }

} // namespace

int cObjBase::OutOfArea(const cStageBlock& rule, const ScrollAxis& x, const ScrollAxis& y) const
{
    // An object marked as on screen is never removed here, so the flag must be current before the
    // call.
    if (m_bOnScreen) return 0;
    const double sx = x.m_dPos;
    const double sy = y.m_dPos;
    // Each bound is truncated before the compare, with its sums in this order: replays
    // depend on the exact double arithmetic.
    if (rule.m_bOutLeft && Trunc(sx - Dots(rule.m_nOutLeft)) >= m_dX2) return 1;
    // Margins count blocks of 32 dots beyond the 640 x 480 view. With the view at 100 and a right
    // margin of 2, the bound is 804, and an object starting at 804 or further is out.
    if (rule.m_bOutRight && !(Trunc(sx + Dots(rule.m_nOutRight) + 640) > m_dX)) return 1;
    if (rule.m_bOutBottom && !(Trunc(Dots(rule.m_nOutBottom) + sy + 480) > m_dY)) return 1;
    if (rule.m_bOutTop && Trunc(sy - Dots(rule.m_nOutTop)) >= m_dY2) return 1;
    // Applies whatever sides the rule switches on: an off-screen object touching the outermost dot
    // of the map is removed.
    if (m_dX <= 0 || m_dX2 >= x.m_nExtent - 1 || m_dY <= 0 || m_dY2 >= y.m_nExtent - 1) return 1;
    return 0;
}

} // namespace tv
