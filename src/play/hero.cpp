/*
 * Runs the player's character: its set-up, its change between walking and flying, its movement
 * with the camera, its jump and the commands of items it takes. Update first resets the per-step
 * speeds and flags, then runs the flows, which may call Jump, and finally releases the jump state
 * if no jump command ran. Body sizes come from the stage data and are kept as base values beside
 * the scaled ones, so a new scale starts from the base. Most methods need a stage world and return
 * early without one.
 */
#include "play/hero.h"

#include "play/display_objects.h"
#include "play/item.h"
#include "play/pair_index.h"
#include "play/stage_world.h"
#include "play/units.h"
#include "records/stage_data.h"
#include "kernel/int32.h"
#include "kernel/play_math.h"

namespace tv {

cHero::cHero() : cCharaBase(eCharaClass::Hero) {}
cHero::~cHero() = default;

void cHero::CopyState(const cCharaBase& other)
{
    cCharaBase::CopyState(other);
    auto* h = dynamic_cast<const cHero*>(&other);
    // Another class of character gives only the base part; copying onto itself stops here as well.
    if (!h || h == this) return;
    // The pointer is copied, not the input, so both heroes read the same player's keys.
    m_pInput = h->m_pInput;
    m_nJumpHold = h->m_nJumpHold;
    m_bJumpReady = h->m_bJumpReady;
    m_bNoJumpFloor = h->m_bNoJumpFloor;
    m_dFloorStep = h->m_dFloorStep;
    m_bJumpDone = h->m_bJumpDone;
    m_bClearDirInput = h->m_bClearDirInput;
    m_bClearButtonInput = h->m_bClearButtonInput;
    m_nPrevDir = h->m_nPrevDir;
    m_bSavedPosValid = h->m_bSavedPosValid;
    m_ResizeSavedPos = h->m_ResizeSavedPos;
    m_bRestorePending = h->m_bRestorePending;
    m_ItemsTouched = h->m_ItemsTouched;
    m_nFloorEffect = h->m_nFloorEffect;
    m_dFloorFactor = h->m_dFloorFactor;
    m_nFloorEffectSteps = h->m_nFloorEffectSteps;
    m_nFloorItemWait = h->m_nFloorItemWait;
    m_nUpdateCount = h->m_nUpdateCount;
    m_ItemRect = h->m_ItemRect;
    m_Parts = h->m_Parts;
    m_DeferredFlowCmds = h->m_DeferredFlowCmds;
    m_ItemArrangeQueue = h->m_ItemArrangeQueue;
}

namespace {

// Size of the hero's body and its place inside the 32 x 32 picture.
struct HeroBody {
    int w, h, offX, offY;
};

// Centres the body in the 32-dot picture, or sets it on the bottom edge when the stage asks for
// that. A body 20 wide and 24 high gets offX 6 and offY 4, or offY 8 at the bottom. With a width
// of 35, -3 shifted right gives -2, where division would give -1.
HeroBody BodyFor(const cStageData& s, bool walking)
{
    HeroBody b;
    b.w = walking ? s.m_nHeroBlockW : s.m_nHeroFlyBlockW;
    b.h = walking ? s.m_nHeroBlockH : s.m_nHeroFlyBlockH;
    const int bottom = walking ? s.m_bHeroBlockBottom : s.m_bHeroFlyBlockBottom;
    // Halved by shifting: a size above 32 gives an offset rounded down.
    b.offX = WrapSub(32, b.w) >> 1;
    b.offY = bottom ? WrapSub(32, b.h) : (WrapSub(32, b.h) >> 1);
    return b;
}

// Writes current and base values alike, which undoes any scale until ScaleRect is applied.
void SetRect(HitRect& r, int ox, int oy, int w, int h)
{
    r.m_nOffX = r.m_nBaseOffX = ox;
    r.m_nOffY = r.m_nBaseOffY = oy;
    r.m_nW = r.m_nBaseW = w;
    r.m_nH = r.m_nBaseH = h;
}

// Multiplies the base values, not the current ones, so repeated calls do not compound: scale 2 and
// then 3 gives 3 times the base, not 6.
void ScaleRect(HitRect& r, int n)
{
    r.m_nOffX = WrapMul(r.m_nBaseOffX, n);
    r.m_nOffY = WrapMul(r.m_nBaseOffY, n);
    r.m_nW = WrapMul(r.m_nBaseW, n);
    r.m_nH = WrapMul(r.m_nBaseH, n);
}

double AxisSpeed(const ScrollAxis& a) { return a.AutoScrolling() ? a.m_dAutoSpeed : 0.0; }

} // namespace

// Puts the hero at its start with all run-time state cleared. The order matters: the definition is
// reset first because the later steps read m_Def, and the flows are built last, on a hero that is
// otherwise complete.
void cHero::Setup(int nId, const cCharaDef& def, double dStartX, double dStartY)
{
    cStageWorld* world = World();
    ResetForStage(&def, dStartX, dStartY, 0);
    // The scale is used as a factor, so 0 would shrink the rectangles to nothing.
    if (m_Def.m_byGiant == 0) m_Def.m_byGiant = 1;
    const bool walking = m_Def.m_byFlying == 0;
    HeroBody b{32, 32, 0, 0};
    if (world) b = BodyFor(world->m_Stage, walking);
    SetUpObject(nId, 0, m_Def.m_byPlayerNo, m_Def.m_byGroup, m_Def.m_wGraphicIndex, nullptr, 0,
                b.offX, b.offY, b.w, b.h, 32, 32, m_Def.m_byDirection, m_Def.m_byFlying, 0);
    m_nGraphicKind = m_Def.m_byGraphicKind;
    m_pInput = world ? &world->Input(m_Def.m_byPlayerNo) : nullptr;
    // The kind passed is the one already stored, so no grace steps begin. Scaling is left off
    // because SetGiant receives the scale next.
    ChangeMoveKind(static_cast<int8_t>(m_Def.m_byFlying), 0, 0, 0);
    if (world) SetGiant(static_cast<int8_t>(m_Def.m_byGiant), 1, 1, world->m_ScrollX, world->m_ScrollY);
    m_nDir = m_Def.m_byDirection;
    m_nPrevDir = static_cast<int32_t>(m_nDir);
    m_nJumpHold = 0;
    m_bJumpReady = 1;
    m_bNoJumpFloor = 0;
    // Divided by the sub-steps per frame: 4 sub-steps give a floor step of 1.
    m_dFloorStep = 4 / (world ? world->m_dSubSteps : 1.0);
    m_bJumpDone = 0;
    m_bClearDirInput = m_bClearButtonInput = 0;
    m_bSavedPosValid = 0;
    m_bRestorePending = 0;
    m_nFloorEffect = 0;
    m_dFloorFactor = 0;
    m_nFloorEffectSteps = 0;
    m_nFloorItemWait = 0;
    m_nUpdateCount = 0;
    m_DeferredFlowCmds.clear();
    m_ItemArrangeQueue.clear();
    // Also covers a hero without a world, for which ChangeMoveKind returns before building the
    // parts.
    BuildParts();
    m_ItemsTouched.clear();
    if (world) world->Flows().InstantiateFlows(*this, m_Def.m_vFlows, 0, -1);
}

// Switches between walking (0) and flying and reloads the sizes that depend on it. Without a world
// just the flags, speeds and saved position change. bSavePos stores the present position;
// bRestoreOnChange asks for it to be put back, which InResizeGrace does later.
void cHero::ChangeMoveKind(int8_t nKind, int bScale, int bSavePos, int bRestoreOnChange)
{
    cStageWorld* world = World();
    const int8_t oldKind = static_cast<int8_t>(m_Def.m_byFlying);
    const int32_t wasFlying = m_bFlying;
    m_Def.m_byFlying = static_cast<uint8_t>(nKind);
    SetMoveKind(nKind);
    if (bSavePos) {
        m_bSavedPosValid = 1;
        m_ResizeSavedPos = {m_dX, m_dY, m_dX2, m_dY2};
    }
    if (nKind != oldKind) {
        // Update takes one off before it runs the flows, so a change made by a flow keeps both
        // steps until the next Update.
        m_nGraceSteps = 2;
        if (bRestoreOnChange) m_bRestorePending = 1;
    }
    // Leaving flight drops the carried speed too, otherwise the next step could bring the old
    // motion back.
    if (wasFlying && !m_bFlying) m_dVX = m_dVY = m_dCarryVX = m_dCarryVY = 0;
    if (m_bFlying && !Switches().m_bCompat818b) {
        m_bAirborne = 1;
        m_nNoGroundSteps = GroundGraceSteps();
    }
    if (!world) return;
    const cStageData& s = world->m_Stage;
    const bool walking = m_Def.m_byFlying == 0;
    const HeroBody b = BodyFor(s, walking);
    m_nW = m_nBaseW = b.w;
    m_nH = m_nBaseH = b.h;
    m_nDispOffX = m_nBaseDispOffX = b.offX;
    m_nDispOffY = m_nBaseDispOffY = b.offY;
    m_nDispW = m_nBaseDispW = 32;
    m_nDispH = m_nBaseDispH = 32;
    // Kinds 1 to 3 use one size for walking and flying; any other kind has separate sizes for the
    // two.
    switch (m_Def.m_byHitRangeKind) {
    case 1: SetHitBox(0, s.m_nHeroShotHitW, s.m_nHeroShotHitH); break;
    case 2: SetHitBox(0, s.m_nHeroShotW, s.m_nHeroShotH); break;
    case 3: SetHitBox(0, 32, 32); break;
    default:
        SetHitBox(walking ? s.m_bHeroCharaBottom : s.m_bHeroFlyCharaBottom,
                  walking ? s.m_nHeroCharaW : s.m_nHeroFlyCharaW,
                  walking ? s.m_nHeroCharaH : s.m_nHeroFlyCharaH);
        break;
    }
    // Centres a rectangle on the picture's middle, 16, then makes it relative to the body by
    // taking off the display offset. For w 20 and a body 24 wide, whose offset is 4, this gives 16
    // - 10 - 4 = 2, the same margin on either side.
    auto centred = [&](HitRect& r, int w, int h) {
        SetRect(r, WrapSub(WrapSub(16, w >> 1), m_nDispOffX), WrapSub(WrapSub(16, h >> 1), m_nDispOffY), w, h);
    };
    WriteHitRects([&](HitRect&, HitRect& shot) { centred(shot, s.m_nHeroShotHitW, s.m_nHeroShotHitH); });
    centred(m_ItemRect, s.m_nHeroItemW, s.m_nHeroItemH);
    // Has to follow all the size assignments above, since scaling reads the base values they set.
    if (bScale) {
        const int n = static_cast<int8_t>(m_Def.m_byGiant);
        ScaleSizeFromBase(n);
        WriteHitRects([n](HitRect& body, HitRect& shot) {
            ScaleRect(body, n);
            ScaleRect(shot, n);
        });
        ScaleRect(m_ItemRect, n);
    }
    BuildParts();
}

// Tells whether the grace steps after a change of movement kind are still running, and on the
// first call with a restore pending puts the hero back at the saved position. The pending flag is
// cleared first, so later calls in the same grace do not move the hero again.
int cHero::InResizeGrace()
{
    if (m_nGraceSteps <= 0) return 0;
    if (m_bRestorePending && m_bSavedPosValid) {
        m_bRestorePending = 0;
        m_dX = m_ResizeSavedPos[0];
        m_dY = m_ResizeSavedPos[1];
        m_dX2 = m_ResizeSavedPos[2];
        m_dY2 = m_ResizeSavedPos[3];
    }
    return 1;
}

// 1 when the item is not in the list of touched items; ForgetContact makes an item count as new
// again.
int cHero::IsNewContact(const cItem& item) const
{
    for (int32_t id : m_ItemsTouched)
        if (id == item.m_nObjectId) return 0;
    return 1;
}

void cHero::ForgetContact(const cItem& item) { m_ItemsTouched.remove(item.m_nObjectId); }

// The clamps come last because they use the new size to place the view and to hold the hero within
// its limits.
void cHero::OnGiantScale(int nScale)
{
    WriteHitRects([nScale](HitRect& body, HitRect& shot) {
        ScaleRect(body, nScale);
        ScaleRect(shot, nScale);
    });
    ScaleRect(m_ItemRect, nScale);
    ClampMoveX();
    ClampMoveY();
}

// Edges are inclusive: left 100 and width 20 give right 119. The item rectangle belongs to the
// hero alone, so it is updated here along with the two shared ones.
void cHero::UpdateHitRectX()
{
    WriteHitRects([this](HitRect& body, HitRect& shot) {
        for (HitRect* r : {&body, &shot, &m_ItemRect}) {
            r->m_dLeft = WrapAdd(DoubleToInt(m_dX), r->m_nOffX);
            r->m_dRight = r->m_dLeft + r->m_nW - 1;
        }
    });
}

void cHero::UpdateHitRectY()
{
    WriteHitRects([this](HitRect& body, HitRect& shot) {
        for (HitRect* r : {&body, &shot, &m_ItemRect}) {
            r->m_dTop = WrapAdd(DoubleToInt(m_dY), r->m_nOffY);
            r->m_dBottom = r->m_dTop + r->m_nH - 1;
        }
    });
}

namespace {

// The camera keeps the hero at the middle of the view as far as the limits allow;
// the lower limit wins when the limits leave less room than the view. An axis with an
// auto-scroll speed never follows, also while the view rests at its limit: following
// there would pull the view back to the hero, off the limit, and auto-scroll would
// start again, so the view would jump back and forth. The view's edges hold the hero
// inside it instead (cBlockWorld::ViewEdgeX, ViewEdgeY).
void Follow(ScrollAxis& a, double pos, int size, int half)
{
    if (a.HasAutoSpeed()) return;
    // pos is the hero's left or top edge. At 1000 with size 24 and half 320 the view starts at
    // 1000 - (320 - 12) = 692, which puts the hero's middle at the view's middle.
    double cam = pos - (half - size / 2);
    if (cam > a.m_nMax - a.m_nView) cam = a.m_nMax - a.m_nView;
    if (cam < a.m_nMin) cam = a.m_nMin;
    a.m_dPos = cam;
}

} // namespace

// Moves the view before clamping, so the hero is held against the view's new place and not the one
// from the last step.
int cHero::ClampMoveX()
{
    cStageWorld* world = World();
    if (!world) return 0;
    Follow(world->m_ScrollX, m_dX, m_nW, 320);
    return ClampX(m_bFlying ? 0 : 1, world->m_ScrollX);
}

int cHero::ClampMoveY()
{
    cStageWorld* world = World();
    if (!world) return 0;
    Follow(world->m_ScrollY, m_dY, m_nH, 240);
    return ClampY(m_bFlying ? 0 : 1, world->m_ScrollY);
}

void cHero::UpdateScreenRect()
{
    cStageWorld* world = World();
    if (!world) return;
    // While auto-scrolling, hero and view are turned into whole dots separately; otherwise their
    // difference is. The results can be one dot apart: 100.2 and 50.7 with fractions cut give 100
    // - 50 = 50 the first way and 49 the second.
    auto edge = [](const ScrollAxis& a, double pos, int off) {
        if (a.AutoScrolling()) return WrapSub(WrapSub(DoubleToInt(pos), DoubleToInt(a.m_dPos)), off);
        return WrapSub(DoubleToInt(pos - a.m_dPos), off);
    };
    m_ScreenRect.m_nLeft = edge(world->m_ScrollX, m_dX, m_nDispOffX);
    m_ScreenRect.m_nRight = WrapSub(WrapAdd(m_ScreenRect.m_nLeft, m_nDispW), 1);
    m_ScreenRect.m_nTop = edge(world->m_ScrollY, m_dY, m_nDispOffY);
    m_ScreenRect.m_nBottom = WrapSub(WrapAdd(m_ScreenRect.m_nTop, m_nDispH), 1);
}

void cHero::SlideCarryX()
{
    // A sliding floor: the carried speed changes by the floor's step, never past 0.
    if (m_nFloorEffectSteps <= 0 || m_nFloorEffect != 3) return;
    // A factor below 1 makes s negative, which slows a carried speed in either direction. With
    // floor step 1, 4 sub-steps and factor 0.4, s is 1 / 4 / 60 * -0.6 = -0.0025.
    const double s = m_dFloorStep / SubStepsD() / 60 * (m_dFloorFactor - 1);
    if (m_dCarryVX > 0) {
        m_dCarryVX += s;
        if (m_dCarryVX < 0) m_dCarryVX = 0;
    } else {
        m_dCarryVX -= s;
        if (m_dCarryVX > 0) m_dCarryVX = 0;
    }
}

int cHero::StepX()
{
    cStageWorld* world = World();
    if (!world) return 0;
    TakeImpactOrCarryX();
    // Limited after the impact or carried speed is taken in, so neither can push the hero past the
    // stage's limit in one step.
    const double limit = world->m_Stage.m_dSpeedLimit;
    if (m_dVX > limit) m_dVX = limit;
    if (m_dVX < -limit) m_dVX = -limit;
    m_dX += m_dVX;
    ClampMoveX();
    return 0;
}

int cHero::StepY()
{
    cStageWorld* world = World();
    if (!world) return 0;
    TakeImpactOrCarryY();
    const int r = cObjBase::StepY(m_bFlying ? 0 : 2, world->m_ScrollY, world->m_Stage.m_dSpeedLimit);
    // The return value of the clamp is dropped; callers get the code of the step itself.
    ClampMoveY();
    if (!m_bFlying && (r == 5 || r == 6)) return 7;
    return r;
}

// One sub-step of the hero. Returns 1 when the flow pass ended early or no HP is left.
int cHero::Update(int nFlag)
{
    cStageWorld* world = World();
    if (!world) return m_nHp <= 0 ? 1 : 0;
    BeginUpdate(*world);
    const cCompatSwitches& sw = world->m_Compat;
    // With this switch the view's speed is taken by any flying hero and by no walking one; without
    // it m_bFollowView decides. A walking hero's vertical speed is left alone in all branches, so
    // a jump or fall carries over between sub-steps.
    if (sw.m_bCompat214) {
        if (m_bFlying) {
            m_dVX = AxisSpeed(world->m_ScrollX);
            m_dVY = AxisSpeed(world->m_ScrollY);
        } else {
            m_dVX = 0;
        }
    } else if (m_bFollowView) {
        m_dVX = AxisSpeed(world->m_ScrollX);
        if (m_bFlying) m_dVY = AxisSpeed(world->m_ScrollY);
    } else {
        m_dVX = 0;
        if (m_bFlying) m_dVY = 0;
    }
    ClearUpdateFlags();
    m_bClearDirInput = m_bClearButtonInput = 0;
    m_bJumpDone = 0;
    if (m_nGraceSteps > 0) {
        --m_nGraceSteps;
        if (m_nGraceSteps == 0) m_bRestorePending = 0;
    }

    // An early end skips the update count, the animation change and the jump reset below.
    if (RunUpdateFlows(*world, nFlag)) return 1;
    m_nUpdateCount = WrapAdd(m_nUpdateCount, 1);
    ChangeAnimAfterFlows();
    // No jump command ran in this sub-step, which counts as letting go of the key: the hold starts
    // from 0 and a new jump is allowed.
    if (!m_bJumpDone) {
        m_nJumpHold = 0;
        m_bJumpReady = 1;
        m_bJumpBlocked = 0;
    }
    return m_nHp <= 0 ? 1 : 0;
}

// One sub-step of a jump command: counts how long the jump is held, starts it from the ground, and
// cuts it short on early release. Only the first call in an Update has an effect, and a flying
// hero is ignored.
void cHero::Jump(cCommandState& cmd)
{
    cStageWorld* world = World();
    if (!world || m_bFlying || m_bJumpDone) return;
    const cCompatSwitches& sw = world->m_Compat;
    // A missing parameter reads as 0.
    auto param = [&](int i) -> int32_t {
        if (!cmd.m_pCmd || i >= static_cast<int>(cmd.m_pCmd->m_vParams.size())) return 0;
        return cmd.m_pCmd->m_vParams[i];
    };
    const int32_t mode = param(0);
    const cFlowState* flow = world->m_Cur.m_pCurFlow;
    const bool hasKeys = flow && !flow->m_KeyConds.empty() && flow->m_KeyConds.back();
    bool held = true;
    // Modes 1 and 2 depend on the last key condition of the running flow; without one the jump
    // counts as not held. Other modes are always held.
    if (mode == 1 || mode == 2)
        held = hasKeys && m_pInput && world->Flows().CheckKeyCondNow(*m_pInput, *flow->m_KeyConds.back());

    // Mode 2 takes the height from the carried speed. With params 1 to 4 as 60, 5, 20, 3 and 4
    // sub-steps, full is 1.5 and low is 0.5; a speed of 0.75 gives 3 + (5 - 3) * 0.75 / 1.5 = 4,
    // passed on as 64.
    if (mode == 2) {
        const double s = PlayFabs(m_dCarryVX);
        const double full = param(1) / 10.0 / world->m_dSubSteps;
        const double low = param(3) / 10.0 / world->m_dSubSteps;
        int32_t height;
        if (s >= full) height = param(2);
        else if (s <= low) height = param(4);
        else height = DoubleToInt(param(4) + (param(2) - param(4)) * s / full);
        cmd.m_dSpeed = JumpSpeedFromHeight(world->m_Jump, WrapMul(height, 16), 0);
    }

    const bool lastSubStep = world->m_nSubStep == world->m_nSubSteps;
    auto sound = [&]() {
        if (cmd.m_pCmd) world->Audio().PlayUserSound(cmd.m_pCmd->m_wSound);
    };
    bool toLanding = false;
    if (held && !m_bNoJumpFloor) {
        m_nJumpHold = WrapAdd(m_nJumpHold, 1);
        // The hold has lasted its full duration. Clearing m_bJumpReady keeps a key that stays down
        // from starting another jump; it has to be released first.
        if (m_nJumpHold >= cmd.m_nDuration && (!m_bJumpRising || m_bRiding) && m_bJumpReady &&
            !m_bJumpBlocked && (m_dVY < 0 || m_bRiding)) {
            m_bJumpRising = 1;
            m_bJumpReady = 0;
            toLanding = true;
        }
        // The hold may be at most m_nSubSteps old, so a key pressed well before landing does not
        // start a jump. With 4 sub-steps the fourth held one can still start it, the fifth cannot.
        if (!toLanding && !m_bAirborne && m_nJumpHold <= world->m_nSubSteps &&
            (!m_bJumpRising || m_bRiding) && m_bJumpReady && !m_bJumpBlocked && !m_bImpacted &&
            !cmd.m_bStarted) {
            if (!sw.m_bCompat845a) {
                // A riding hero leaves its mount only on the last sub-step.
                if (!m_bJumping && (!m_bRiding || lastSubStep)) {
                    m_bJumping = 1;
                    m_bRiding = 0;
                    m_dVY = cmd.m_dSpeed;
                    cmd.m_bStarted = 1;
                    sound();
                }
            } else {
                // In this mode m_bJumping is set at once even while riding, though the speed still
                // waits for the last sub-step and is then about 2% higher.
                m_bJumping = 1;
                if (!m_bRiding) {
                    m_dVY = cmd.m_dSpeed;
                    cmd.m_bStarted = 1;
                    sound();
                } else if (lastSubStep) {
                    m_bRiding = 0;
                    m_dVY = cmd.m_dSpeed * 1.0199999809265137;
                    cmd.m_bStarted = 1;
                    sound();
                }
            }
        }
    } else {
        // Released before the full duration: the upward speed falls to 30%, so -5 becomes -1.5 and
        // a short press gives a low jump. Setting m_bJumpRising makes the cut happen once per
        // jump.
        if (m_nJumpHold > 0 && m_nJumpHold < cmd.m_nDuration && !m_bJumpRising && !m_bJumpBlocked &&
            !m_bNoJumpFloor && !m_bImpacted) {
            m_bRiding = 0;
            if (m_dVY < 0) m_dVY = m_dVY * 0.3;
            m_bJumpRising = 1;
        }
        m_nJumpHold = 0;
        m_bJumpReady = 1;
        m_bJumpBlocked = 0;
    }

    // The speed test leaves out a jump that has just begun, whose upward speed is negative
    // although the hero may still stand on the ground.
    if (StandsOnGround() && m_dVY >= 0) {
        if (!hasKeys) {
            m_nJumpHold = 0;
            m_bJumpReady = 1;
            m_bJumpBlocked = 0;
            m_bImpacted = 0;
            // Without key conditions the command is armed again, so it can jump anew after each
            // landing.
            cmd.m_bStarted = 0;
        } else if (!held) {
            m_nJumpHold = 0;
            m_bJumpReady = 1;
            m_bJumpBlocked = 0;
            m_bImpacted = 0;
            // With key conditions, landing with the key released ends the command.
            cmd.m_nRemaining = 0;
        }
    }
    // Set even if no jump began: it blocks a second jump command and keeps Update from resetting
    // the hold.
    m_bJumpDone = 1;
}

// Runs an item's commands in order until one returns non-zero. 2 means the hero has no HP left,
// and that is tested before the command's own result, so it wins over any other code.
int cHero::RunItemCommands(std::vector<cFlowCommand>& commands)
{
    cStageWorld* world = World();
    if (!world) return m_nHp <= 0 ? 2 : 0;
    world->m_bItemMsgChain = 0;
    // The item arrange command itself is never arranged.
    constexpr int kItemArrangeType = 23;
    for (cFlowCommand& cmd : commands) {
        if (cmd.m_byType != kItemArrangeType) {
            world->Flows().ApplyItemArrange(*this, cmd);
            // Queued changes apply to one command only. The arrange type skips this, so what it
            // queues is still there for the command that follows.
            m_ItemArrangeQueue.clear();
        }
        const int r = world->Flows().RunItemCommand(*this, cmd);
        if (m_nHp <= 0) return 2;
        if (r != 0) return r;
    }
    return m_nHp <= 0 ? 2 : 0;
}

void cHero::ShowItemMessage(int nIconKind, int nIconIndex, int nIconSub)
{
    cStageWorld* world = World();
    if (!world) return;
    cMessageParams p;
    p.nType = MESSAGE_ICON;
    p.nIconKind = nIconKind;
    p.nIconIndex = nIconIndex;
    p.nIconSub = nIconSub;
    p.nPosMode = 4;
    p.bFixed = 1;
    p.nLifeMode = 2;
    p.nFrames = 30;
    p.bCountWhilePaused = 0;
    p.nCharaId = Id();
    // Built in place at the end of the container and removed again if Init fails; the object id is
    // drawn only after success.
    world->m_Messages.emplace_back();
    cMessageObj& msg = world->m_Messages.back();
    if (!msg.Init(p, *world)) {
        world->m_Messages.pop_back();
        return;
    }
    msg.m_nObjectId = world->NewObjectId();
}

} // namespace tv
