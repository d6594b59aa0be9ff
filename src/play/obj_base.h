#pragma once
// The moving-object base of heroes, characters, items and shots: identity, animation,
// a floating-point hit box with its integer derivatives, speeds, size with the giant
// scale, movement kind and the per-sub-step activity flags. The map geometry comes
// from the play scene's two scroll axes, passed in by the caller.
#include <climits>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/anim_pattern.h"
#include "play/scroll.h"

namespace tv {

class cStageBlock;
class cCommandState;

struct IntRect {
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nRight = 0;
    int32_t m_nBottom = 0;

    bool operator==(const IntRect&) const = default;
};

// Toward zero, as the play arithmetic truncates doubles everywhere; values beyond the
// 32-bit range (only reachable from hostile data) saturate instead of being undefined.
inline int32_t Trunc(double d)
{
#if defined(__SSE2__)
    // The processor's conversion answers INT32_MIN only for NaN, for values beyond the
    // range and for INT32_MIN itself: only those need looking at again.
    if (const int32_t n = _mm_cvttsd_si32(_mm_set_sd(d)); n != INT32_MIN) return n;
#endif
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    if (d != d) return 0;
    return static_cast<int32_t>(d);
}

// Movement kinds of SetMoveKind.
inline constexpr int MOVEKIND_WALK = 0;        // gravity, stopped by blocks
inline constexpr int MOVEKIND_FLY_THROUGH = 1; // flying through blocks
inline constexpr int MOVEKIND_FLY_STOPPED = 2; // flying, stopped by blocks
inline constexpr int MOVEKIND_FLY_DEADLY = 3;  // flying, any block contact is deadly

// The object groups (characters, shots, blocks' answers are given per group).
inline constexpr int kObjectGroups = 8;

class cObjBase {
public:
    cObjBase() = default;
    // An object of group nGroup that is never set up nor filed (the block tests' probes).
    explicit cObjBase(int32_t nGroup) : m_nGroup(nGroup) {}
    cObjBase(const cObjBase&) = default;
    virtual ~cObjBase() = default;

    // Takes over the other object's values but keeps its own group: the group is given
    // at set-up, before the object is filed by it in its world's group lists, and
    // nothing changes it after, so those lists stay true.
    virtual void CopyFrom(const cObjBase& other)
    {
        const int32_t nGroup = m_nGroup;
        *this = other;
        m_nGroup = nGroup;
    }
    int32_t Group() const { return m_nGroup; }
    int32_t Id() const { return m_nId; }
    // Scales the hit box and display rectangle from oldScale to newScale keeping the
    // horizontal centre; the vertical placement is the derived class's (slot 4).
    virtual void SetGiant(int nNew, int nOld, int bFoot, const ScrollAxis& x, const ScrollAxis& y);
    // Size and display box: the base ones times the scale (wrapping).
    void ScaleSizeFromBase(int nScale);
    virtual void OnGiantScale(int /*nScale*/) {}
    virtual void AdjustYForGiant(int /*nNew*/, int /*nOld*/, int /*bFoot*/, const ScrollAxis& /*y*/) {}
    virtual void UpdateHitRectX() {}
    virtual void UpdateHitRectY() {}
    // Centre targets are in view coordinates. The snap variants also stop the
    // movement command that asked for them (its velocity pair becomes 0).
    virtual void SetCenter(int /*nX*/, int /*nY*/) {}
    virtual void SnapCenter(int /*nX*/, int /*nY*/, cCommandState& /*state*/) {}
    virtual void SetCenterX(int /*nX*/) {}
    virtual void SnapCenterX(int /*nX*/, cCommandState& /*state*/) {}
    virtual void SetCenterY(int /*nY*/) {}
    virtual void SnapCenterY(int /*nY*/, cCommandState& /*state*/) {}

    void SetMoveKind(int nKind);
    // Flying through blocks (MOVEKIND_FLY_THROUGH): no block test and no solid
    // character stops it, and it blocks no summoned block.
    bool FliesThroughBlocks() const { return m_bFlying && m_cBlockMode == 0; }

    // Edge codes. X: 0 inside, 1 beyond the view limits, 2 in the border band, 3 put
    // back at the map edge. Y: 1/4 beyond the top/bottom view limit, 2/5 in the
    // top/bottom band, 3 put back at the top, 6 fell out of the map.
    int ClampX(int nMode, const ScrollAxis& x);
    int ClampY(int nMode, const ScrollAxis& y);

    int StepX(int nMode, const ScrollAxis& x, double dSpeedLimit);
    int StepY(int nMode, const ScrollAxis& y, double dSpeedLimit);
    void ApplyGravity(double dGravity)
    {
        if (!m_bFlying) m_dVY += dGravity;
    }
    // Decays v toward 0 by the friction without reversing it.
    void ApplyFriction(double& v, int bEnabled) const;
    int FacingSign() const { return m_nDir != 0 ? 1 : -1; }

    void UpdateScreenRect(const ScrollAxis& x, const ScrollAxis& y);
    // Asked of every object every sub-step: kept inline.
    bool IsOnScreen(const ScrollAxis& x, const ScrollAxis& y) const { return IsOnScreenAxes(x, y, false, false); }
    bool IsOnScreenAxes(const ScrollAxis& x, const ScrollAxis& y, bool bIgnoreX, bool bIgnoreY) const
    {
        const double sx = x.m_dPos;
        const double sy = y.m_dPos;
        if (!bIgnoreX && !(m_dX2 >= sx && sx + 640 > m_dX)) return false;
        if (!bIgnoreY && !(m_dY2 >= sy && sy + 480 > m_dY)) return false;
        return true;
    }
    bool IsInStage(const ScrollAxis& x, const ScrollAxis& y, bool bWithBorder) const;
    // 1 when the object is to be removed under the rule.
    int OutOfArea(const cStageBlock& rule, const ScrollAxis& x, const ScrollAxis& y) const;

    // What only drawing or set-up reads comes first; what the passes read every
    // sub-step comes last, so that it runs on into the derived class's own hot fields
    // (which come first there) and an object's hot fields share few cache lines: the
    // passes walk thousands of shots and hundreds of characters many times a frame.
    int16_t m_nCopyIndex = 0;
    int32_t m_nGraphic = 0;
    int32_t m_nGraphicKind = 0;
    int32_t m_nBaseDispOffX = 0, m_nBaseDispOffY = 0, m_nBaseDispW = 0, m_nBaseDispH = 0;
    cAnimPattern m_Anim;

private:
    // Read through Id(); written by Setup and the derived writers (SetId).
    int32_t m_nId = 0;

public:
    int32_t m_nLife = INT_MAX;     // sub-steps; INT_MAX = endless
    uint32_t m_nDir = 0;           // 0 left, anything else right
    IntRect m_ScreenRect;
    int32_t m_nDispOffX = 0, m_nDispOffY = 0;
    int32_t m_nDispW = 0, m_nDispH = 0;
    int32_t m_nKind = 0;           // 0 hero side (also items), 1 character
    int32_t m_nPlayerNo = 0;

private:
    friend struct cObjBaseLayout;
    // Read through Group(); written only by the set-ups (Setup, SetGroup), which run
    // before the object is filed by it. Kept here, among the fields the passes read.
    int32_t m_nGroup = 0;

public:
    double m_dX = 0, m_dY = 0;
    double m_dX2 = 0, m_dY2 = 0;   // x + w - 1, y + h - 1
    IntRect m_CellRect;
    double m_dVX = 0, m_dVY = 0;
    double m_dCarryVX = 0, m_dCarryVY = 0;
    double m_dFriction = 0;
    int32_t m_bCarryFrictionX = 0, m_bCarryFrictionY = 0;
    int32_t m_bFollowView = 0;
    int32_t m_nW = 0, m_nH = 0;
    int32_t m_nBaseW = 0, m_nBaseH = 0;
    int32_t m_bFlying = 0;
    uint8_t m_cBlockMode = 0;
    int32_t m_bAppear = 0;
    int32_t m_bOnScreen = 0;
    uint8_t m_bActive = 0;

protected:
    // Assigning through the base would take over another object's group behind the
    // lists that file this one: CopyFrom is the base's public copy.
    cObjBase& operator=(const cObjBase&) = default;
    // The set-ups of the derived objects, which file them after. Display offsets, hit
    // size and display size go to both current and base fields.
    void Setup(int nId, int nKind, int nPlayerNo, int nGroup, int nGraphic,
               cAnimPattern::SharedTable pAnimTable, int nFirstAnim, int nDispOffX,
               int nDispOffY, int nHitW, int nHitH, int nDispW, int nDispH, uint32_t nDir,
               int nMoveKind, int16_t nCopyIndex);
    void SetGroup(int32_t nGroup) { m_nGroup = nGroup; }
    void SetId(int32_t nId) { m_nId = nId; }
};

} // namespace tv
