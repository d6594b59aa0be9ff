#include "play/units.h"

#include <algorithm>
#include <cmath>

#include "kernel/int32.h"
#include "play/obj_base.h"
#include "play/scroll.h"
#include "records/stage_data.h"

namespace tv {

int HblToDot(int8_t h)
{
    return h * kHalfBlockDots;
}

double FrictionFromStop(uint16_t stop, double dSubSteps)
{
    return stop * 0.01 / (dSubSteps * dSubSteps);
}

JumpPhysics PlayJumpPhysics(const cStageData& stage, const cCompatSwitches& compat)
{
    JumpPhysics p;
    p.m_dSubSteps = stage.m_dSubSteps;
    p.m_nSubSteps = stage.m_nSubSteps;
    p.m_dGravity = stage.m_dGravity;
    p.m_dFrameGravity = stage.m_dBaseGravity;
    p.m_bHeroScale = compat.m_bCompat845c;
    return p;
}

double JumpSpeedFromHeight(const JumpPhysics& p, double h, int nKind)
{
    const double g = p.m_dGravity;
    // A height below 0 (stored bytes of 128 and more, negative run-up heights) is no
    // jump, as a height of 0 is: its root would not be a number. The negative root of
    // v^2 + g v - 2 g h = 0, its radicand kept from falling below 0 for any gravity.
    h = std::max(h, 0.0);
    double v = (-g - std::sqrt(std::max(g * (g + 8 * h), 0.0))) * 0.5;
    if (p.m_bHeroScale && nKind == 0) v *= 0.99 - 0.025 * p.m_dFrameGravity;
    return v;
}

double JumpSpeedFromHbl(const JumpPhysics& p, int8_t h, int nKind)
{
    return JumpSpeedFromHeight(p, h * 16, nKind);
}

int TimeToApex(const JumpPhysics& p, double v)
{
    if (p.m_dGravity == 0) return 0;
    return Trunc(p.m_dSubSteps - v / p.m_dGravity);
}

int JumpDuration(const JumpPhysics& p, int8_t h, int nKind)
{
    if (p.m_nSubSteps == 0) return 1;
    // Any sub-step count a stage gives, and an apex saturated at INT32_MIN, divide
    // as the 32-bit helpers define it.
    return WrapAdd(DivOrKeep(TimeToApex(p, JumpSpeedFromHbl(p, h, nKind)), p.m_nSubSteps) / 6, 1);
}

double BlockColumnX(int bx, const ScrollAxis& x, int nBaseDispOffX)
{
    return (bx + x.m_nBorder) * kBlockDots + nBaseDispOffX + 0.5;
}

double BlockRowY(int by, const ScrollAxis& y, int nBaseDispOffY)
{
    return (by + y.m_nBorder) * kBlockDots + nBaseDispOffY;
}

void PlaceOnBlockColumn(cObjBase& obj, int bx, int nScale, const ScrollAxis& x)
{
    obj.m_dX = BlockColumnX(bx, x, obj.m_nBaseDispOffX);
    if (nScale != 1) {
        obj.m_dX -= (nScale - 1) * (obj.m_nBaseW >> 1);
        obj.ClampX(2, x);
    }
}

} // namespace tv
