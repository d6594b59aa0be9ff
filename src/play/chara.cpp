/*
 * Drives a character placed on a stage: building it from its definition, deciding whether it is
 * awake, stepping it and drawing the icon of the item it carries. Setup fills in the collision
 * box, the unscaled hit rectangles and the flows, and the later methods work from that state.
 * CheckAppear records whether the character is in view and raises its activation group's switch;
 * CheckActive reads both, so the group's CheckAppear calls have to come first for a fresh answer.
 * Update resets the speeds before the flows run, while StepX and StepY move the character and
 * translate the base class's result codes.
 */
#include "play/chara.h"

#include "graphics/graphic_source.h"
#include "play/pair_index.h"
#include "play/stage_world.h"
#include "play/units.h"
#include "records/stage_data.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"

namespace tv {

cChara::cChara() : cCharaBase(eCharaClass::Placed) {}
cChara::~cChara() = default;

// The fields of this class are taken over when the source is a cChara too; from another kind of
// character just the base state comes across. The ignore flags are copied rather than worked out
// from the definition because CheckActive may have changed them since Setup.
void cChara::CopyState(const cCharaBase& other)
{
    cCharaBase::CopyState(other);
    if (auto* c = dynamic_cast<const cChara*>(&other)) {
        m_bAppeared = c->m_bAppeared;
        m_HeldItem = c->m_HeldItem;
        m_nItemIconTimer = c->m_nItemIconTimer;
        m_bAppearIgnoreX = c->m_bAppearIgnoreX;
        m_bAppearIgnoreY = c->m_bAppearIgnoreY;
        m_bWasActive = c->m_bWasActive;
    }
}

void cChara::Setup(int nId, const cCharaDef& def, const cItem* pHeldItem, double dStartX,
                   double dStartY, int16_t nCopyIndex, cCharaBase* /*pParent*/)
{
    cStageWorld* world = World();
    ResetForStage(&def, dStartX, dStartY, nCopyIndex);
    // A scale of 0 counts as normal size; left at 0 it would multiply the hit rectangles down to
    // nothing in OnGiantScale.
    if (m_Def.m_byGiant == 0) m_Def.m_byGiant = 1;
    const cStageData* stage = world ? &world->m_Stage : nullptr;
    const bool walking = m_Def.m_byFlying == 0;
    const bool solid = m_Def.m_byBlockChara != 0;

    int w = 32, h = 32, offX = 0, offY = 0;
    if (!solid && stage) {
        w = walking ? stage->m_nCharaBlockW : stage->m_nCharaFlyBlockW;
        h = walking ? stage->m_nCharaBlockH : stage->m_nCharaFlyBlockH;
        const int bottom = walking ? stage->m_bCharaBlockBottom : stage->m_bCharaFlyBlockBottom;
        // Centres the box across the 32-dot block and sets it on the block's lower edge, or halves
        // the vertical gap to centre it there too. A 24 x 20 box gets offX 4 and offY 12, or offY
        // 6 when not bottom-aligned.
        offX = WrapSub(32, w) >> 1;
        offY = WrapSub(32, h);
        if (!bottom) offY >>= 1;
    }
    SetUpObject(nId, 1, m_Def.m_byPlayerNo, m_Def.m_byGroup, m_Def.m_wGraphicIndex, nullptr, 0,
                offX, offY, w, h, 32, 32, m_Def.m_byDirection, m_Def.m_byFlying, nCopyIndex);
    m_nGraphicKind = m_Def.m_byGraphicKind;

    auto setRect = [](HitRect& r, int ox, int oy, int rw, int rh) {
        r.m_nOffX = r.m_nBaseOffX = ox;
        r.m_nOffY = r.m_nBaseOffY = oy;
        r.m_nW = r.m_nBaseW = rw;
        r.m_nH = r.m_nBaseH = rh;
    };
    // The hit rectangles need the display size and offsets, so they come after SetUpObject. A
    // solid character starts with an empty body rectangle and a full-block shot rectangle;
    // OnGiantScale gives both the object's whole size.
    if (solid) {
        WriteHitRects([&](HitRect& body, HitRect& shot) {
            setRect(body, 0, 0, 0, 0);
            setRect(shot, 0, 0, 32, 32);
        });
    } else if (stage) {
        switch (m_Def.m_byHitRangeKind) {
        case 1: SetHitBox(0, stage->m_nCharaShotHitW, stage->m_nCharaShotHitH); break;
        case 2: SetHitBox(0, stage->m_nCharaShotW, stage->m_nCharaShotH); break;
        case 3: SetHitBox(0, m_nDispW, m_nDispH); break;
        default:
            SetHitBox(walking ? stage->m_bCharaCharaBottom : stage->m_bCharaFlyCharaBottom,
                      walking ? stage->m_nCharaCharaW : stage->m_nCharaFlyCharaW,
                      walking ? stage->m_nCharaCharaH : stage->m_nCharaFlyCharaH);
            break;
        }
        const int sw = stage->m_nCharaShotHitW, sh = stage->m_nCharaShotHitH;
        WriteHitRects([&](HitRect&, HitRect& shot) {
            // Centred in the 32-dot block, then made relative to the object's own position, which
            // already includes the display offset. With sw 20 and m_nDispOffX 4 the offset is 16 -
            // 10 - 4 = 2.
            setRect(shot, WrapSub(WrapSub(16, sw >> 1), m_nDispOffX), WrapSub(WrapSub(16, sh >> 1), m_nDispOffY),
                    sw, sh);
        });
    }

    if (world) SetGiant(static_cast<int8_t>(m_Def.m_byGiant), 1, 1, world->m_ScrollX, world->m_ScrollY);

    m_nItemIconTimer = 0;
    if (pHeldItem) {
        m_HeldItem = *pHeldItem;
    } else {
        // No item: one that gives nothing.
        m_HeldItem.m_Def.m_wGraphicIndex = 0;
    }
    m_bAppearIgnoreX = m_bAppearIgnoreY = 0;
    // Range 1 drops the vertical view test, 2 the horizontal one and 3 both; with other values
    // both axes count.
    switch (m_Def.m_byActiveRange) {
    case 1: m_bAppearIgnoreY = 1; break;
    case 2: m_bAppearIgnoreX = 1; break;
    case 3: m_bAppearIgnoreX = m_bAppearIgnoreY = 1; break;
    default: break;
    }
    m_bWasActive = 0;
    m_Anim.SetAnim(walking ? 1 : 0, 1);
    if (world) world->Flows().InstantiateFlows(*this, m_Def.m_vFlows, 0, -1);
}

// The row is first worked out for normal size and then corrected for a giant, so the scale must be
// set beforehand. The clamps come last because they act on the finished position.
void cChara::PlaceAtBlock(int bx, int by)
{
    cStageWorld* world = World();
    if (!world) return;
    const int scale = static_cast<int8_t>(m_Def.m_byGiant);
    PlaceOnBlockColumn(*this, bx, scale, world->m_ScrollX);
    m_dY = BlockRowY(by, world->m_ScrollY, m_nBaseDispOffY);
    if (scale != 1) AdjustYForGiant(scale, 1, 1, world->m_ScrollY);
    ClampMoveX();
    ClampMoveY();
}

// Without a world the character counts as out of view. The group switch is raised here but not
// lowered when the character leaves the view, so one visible member can wake the others through
// CheckActive.
int cChara::CheckAppear(std::vector<uint8_t>& sceneSwitches)
{
    cStageWorld* world = World();
    if (!world || !IsOnScreenAxes(world->m_ScrollX, world->m_ScrollY, m_bAppearIgnoreX != 0,
                                  m_bAppearIgnoreY != 0)) {
        m_bAppeared = 0;
        return 0;
    }
    m_bAppeared = 1;
    if (m_Def.m_byGroupActivate) CheckedAt(sceneSwitches, static_cast<int>(m_Def.m_wActivateGroup), "activation group") = 1;
    return 1;
}

int cChara::CheckActive(std::vector<uint8_t>& sceneSwitches)
{
    bool active = m_bAppeared != 0;
    if (!active && m_Def.m_byGroupActivate)
        active = CheckedAt(sceneSwitches, static_cast<int>(m_Def.m_wActivateGroup), "activation group") != 0;
    if (!active) {
        // Out of view, a jump or a fall that began while active goes on.
        const bool keeps = (!m_bFlying && m_bJumping) || (m_bWasActive && m_bAirborne);
        if (!keeps) return 0;
    }
    m_bWasActive = 1;
    // Mode 1 turns off both view tests from the next CheckAppear on, and the flags stay that way
    // until Setup runs again or CopyState replaces them.
    if (m_Def.m_byActivateMode == 1) m_bAppearIgnoreX = m_bAppearIgnoreY = 1;
    if (cStageWorld* world = World()) UpdateScreenRect(world->m_ScrollX, world->m_ScrollY);
    return 1;
}

// Edges are inclusive, so sharing a single dot is an overlap: with m_dX2 at 31, a dLeft of 31
// meets it and 32 does not.
int cChara::RectOverlap(double dLeft, double dTop, double dRight, double dBottom) const
{
    return (m_dX <= dRight && dLeft <= m_dX2 && m_dY <= dBottom && dTop <= m_dY2) ? 1 : 0;
}

// Scales from the base values, not the current ones, so repeated changes don't add up: a base
// width of 20 becomes 40 at scale 2 and 20 again at scale 1. A solid character takes m_nW and m_nH
// as they stand, so these must be up to date before the call.
void cChara::OnGiantScale(int nScale)
{
    auto scale = [nScale](HitRect& r) {
        r.m_nOffX = WrapMul(r.m_nBaseOffX, nScale);
        r.m_nOffY = WrapMul(r.m_nBaseOffY, nScale);
        r.m_nW = WrapMul(r.m_nBaseW, nScale);
        r.m_nH = WrapMul(r.m_nBaseH, nScale);
    };
    WriteHitRects([&](HitRect& body, HitRect& shot) {
        if (m_Def.m_byBlockChara) {
            for (HitRect* r : {&body, &shot}) {
                r->m_nOffX = r->m_nOffY = 0;
                r->m_nW = m_nW;
                r->m_nH = m_nH;
            }
        } else {
            scale(body);
            scale(shot);
        }
    });
    ClampMoveX();
    ClampMoveY();
}

namespace {

// A hit rectangle's horizontal and vertical extent from the character's whole-dot
// position (asked at every clamp, twice a sub-step at least).
inline void PlaceHitRectX(HitRect& r, int32_t x)
{
    // The right edge is the last dot covered: x 100, offset 6 and width 20 give 106 to 125. A
    // width of 0 puts the right edge one dot before the left.
    r.m_dLeft = WrapAdd(x, r.m_nOffX);
    r.m_dRight = r.m_dLeft + r.m_nW - 1;
}

inline void PlaceHitRectY(HitRect& r, int32_t y)
{
    r.m_dTop = WrapAdd(y, r.m_nOffY);
    r.m_dBottom = r.m_dTop + r.m_nH - 1;
}

} // namespace

void cChara::UpdateHitRectX()
{
    const int32_t x = DoubleToInt(m_dX);
    WriteHitRects([x](HitRect& body, HitRect& shot) {
        PlaceHitRectX(body, x);
        PlaceHitRectX(shot, x);
    });
}

void cChara::UpdateHitRectY()
{
    const int32_t y = DoubleToInt(m_dY);
    WriteHitRects([y](HitRect& body, HitRect& shot) {
        PlaceHitRectY(body, y);
        PlaceHitRectY(shot, y);
    });
}

int cChara::ClampMoveX()
{
    cStageWorld* world = World();
    return world ? ClampX(2, world->m_ScrollX) : 0;
}

int cChara::ClampMoveY()
{
    cStageWorld* world = World();
    return world ? ClampY(2, world->m_ScrollY) : 0;
}

int cChara::StepX()
{
    cStageWorld* world = World();
    if (!world) return 0;
    // A pending impact or carry is taken in first so that it is part of this step's movement.
    TakeImpactOrCarryX();
    const int r = cObjBase::StepX(2, world->m_ScrollX, world->m_Stage.m_dSpeedLimit);
    // The step clamps as ClampMoveX does. Clamping again changes something only after
    // the first clamp put the character back onto the map (code 3); otherwise it would
    // make the same tests on the same position.
    if (r == 3) ClampMoveX();
    // Callers see 4 in place of 3; the second clamp's own result is dropped.
    return r == 3 ? 4 : r;
}

int cChara::StepY()
{
    cStageWorld* world = World();
    if (!world) return 0;
    TakeImpactOrCarryY();
    const int r = cObjBase::StepY(2, world->m_ScrollY, world->m_Stage.m_dSpeedLimit);
    // As in StepX: only a clamp that moved the character (codes 3 and 6) can make a
    // second one differ.
    if (r == 3 || r == 6) ClampMoveY();
    // The same base code reads differently by kind: 6 becomes 8 for a flyer and 7 for a walker,
    // while 3 becomes 8 for a flyer and stays 3 for a walker.
    if (m_bFlying) return (r == 3 || r == 6) ? 8 : r;
    return (r == 5 || r == 6) ? 7 : r;
}

// Returns 1 when the character is finished, either because the flows said so or because its hit
// points ran out.
int cChara::Update(int nFlag)
{
    cStageWorld* world = World();
    if (!world) return m_nHp <= 0 ? 1 : 0;
    BeginUpdate(*world);
    const cCompatSwitches& sw = world->m_Compat;
    // Speeds start afresh at each update, at the view's automatic scroll speed for a follower and
    // at zero otherwise. A walker's m_dVY is left alone, since a jump or fall has to carry on from
    // one update to the next.
    if (!sw.m_bCompat214 && m_bFollowView) {
        m_dVX = world->m_ScrollX.AutoScrolling() ? world->m_ScrollX.m_dAutoSpeed : 0.0;
        if (m_bFlying) m_dVY = world->m_ScrollY.AutoScrolling() ? world->m_ScrollY.m_dAutoSpeed : 0.0;
    } else {
        m_dVX = 0;
        if (m_bFlying) m_dVY = 0;
    }
    ClearUpdateFlags();
    if (m_nGraceSteps > 0) --m_nGraceSteps;

    if (RunUpdateFlows(*world, nFlag)) return 1;
    ChangeAnimAfterFlows();
    return m_nHp <= 0 ? 1 : 0;
}

// Called again and again for one command. The first successful call starts the jump, and later
// ones wait for the ground and then end the command by zeroing m_nRemaining. Under m_bCompat749 a
// call either starts the jump at once or does nothing, with no waiting and no giving up.
void cChara::Jump(cCommandState& cmd)
{
    cStageWorld* world = World();
    if (!world) return;
    const cCompatSwitches& sw = world->m_Compat;
    auto start = [&](bool bQuietOffScreen) {
        cmd.m_bStarted = 1;
        if (cmd.m_pCmd && !(bQuietOffScreen && cmd.m_pCmd->m_bySoundOnScreen && !m_bOnScreen))
            world->Audio().PlayUserSound(cmd.m_pCmd->m_wSound);
        m_dVY = cmd.m_dSpeed;
        m_bJumping = m_bJumpRising = 1;
        m_bRiding = 0;
    };
    if (sw.m_bCompat749) {
        if (!m_bAirborne && !m_bJumpBlocked && !m_bImpacted && m_nNoGroundSteps == 0) start(false);
        return;
    }
    if (cmd.m_bStarted) {
        if (StandsOnGround()) {
            m_bJumpBlocked = 0;
            m_bImpacted = 0;
            cmd.m_nRemaining = 0;
        }
        return;
    }
    const bool may = !m_bAirborne && !m_bJumpBlocked && !m_bImpacted &&
                     (sw.m_bCompat845b ? m_nNoGroundSteps == 0 : !m_bJumping);
    if (may) {
        start(true);
        return;
    }
    // Calls so far, this one included: the jump gives up after four frames.
    if (WrapAdd(cmd.m_nCount, 1) >= WrapMul(4, world->m_nSubSteps)) {
        cmd.m_bStarted = 1;
        m_bJumpBlocked = 0;
        m_bImpacted = 0;
        cmd.m_nRemaining = 0;
    }
}

void cChara::DrawHeldItemIcon(DDSURFACEDATA* pSurface)
{
    if (!m_HeldItem.m_bHeld || !m_bOnScreen || m_Def.m_byTransparent || m_HeldItem.m_Def.m_byHidden)
        return;
    // Counts draws, not time, and pauses while the icon can't be shown. In each round of 96 the
    // first 63 draws show nothing and the last 33 show the icon.
    ++m_nItemIconTimer;
    if (m_nItemIconTimer >= 64) {
        // The icon is half the item's size, hence the quarter width to centre it: a 32-dot item
        // over a 32-dot character starts 8 dots in and ends level with the character's top.
        const int x = m_ScreenRect.m_nLeft + m_nDispW / 2 - m_HeldItem.m_nDispW / 4;
        const int y = m_ScreenRect.m_nTop - m_HeldItem.m_nDispH / 2;
        DrawIcon16(pSurface, x, y, m_HeldItem.m_Def.m_byGraphicKind, m_HeldItem.m_Def.m_wGraphicIndex,
                   m_HeldItem.m_Def.m_wGraphicFrame);
    }
    if (m_nItemIconTimer >= 96) m_nItemIconTimer = 0;
}

} // namespace tv
