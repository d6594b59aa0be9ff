// Shots: set-up from the command's shot part and the spawn record, the ten motion
// rules, the sword frames, the block test and the links to the characters.
#include "play/shot.h"

#include <algorithm>

#include "graphics/dd_blt.h"
#include "graphics/slots.h"
#include "play/chara_base.h"
#include "play/chara_search.h"
#include "play/motion.h"
#include "play/pair_index.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "records/stage_data.h"
#include "records/database.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/play_math.h"

namespace tv {
namespace {

// Pattern 0 (swords) and pattern 1 (projectiles) of the shot animation.
const cAnimPattern::SharedTable& ShotPatterns()
{
    // Built once and shared by every shot. The order is fixed by Setup, which passes 0 for swords
    // and 1 for projectiles; the first pattern ends after its three steps, the second loops over
    // two.
    static const cAnimPattern::SharedTable k = std::make_shared<const std::vector<AnimStepTable>>(
        std::vector<AnimStepTable>{
            {{0, 7, 0}, {1, 7, 0}, {2, 7, 0}, {ANIMCODE_END, 0, 0}},
            {{0, 8, 0}, {1, 8, 0}, {ANIMCODE_LOOP, 0, 0}},
        });
    return k;
}

// Centre of a screen rectangle, halves as integer halves.
void ScreenCentre(const cObjBase& o, double& x, double& y)
{
    const IntRect& r = o.m_ScreenRect;
    x = r.m_nLeft + (r.m_nRight - r.m_nLeft + 1) / 2;
    y = r.m_nTop + (r.m_nBottom - r.m_nTop + 1) / 2;
}

} // namespace

// The characters hold raw pointers to this shot in their link lists, so the entries must go before
// the shot does.
cShot::~cShot()
{
    ReleaseLinks();
}

// The values are copied but the group and the discard flag stay those of the receiving shot. Both
// are saved before the base assignment overwrites them, and the group is put back through
// SetGroup.
cShot& cShot::operator=(const cShot& other)
{
    const int32_t nGroup = Group();
    const int32_t bDiscard = m_bDiscard;
    cShotValues::operator=(other);
    SetGroup(nGroup);
    m_bDiscard = bDiscard;
    return *this;
}

// Removes this shot's entry from both characters, told apart by the link code: 0 at the target,
// LINK_PARENT at the owner. The pointers are cleared afterwards, so a second call does nothing.
// Setup overwrites the pointers without coming here, so a shot being reused must have its old
// links released first.
void cShot::ReleaseLinks()
{
    if (m_pTarget) std::erase(m_pTarget->m_ShotLinks, ShotLink{this, 0});
    if (m_pOwner) std::erase(m_pOwner->m_ShotLinks, ShotLink{this, LINK_PARENT});
    m_pTarget = nullptr;
    m_pOwner = nullptr;
}

bool cShot::HasHit(int32_t nObjectId) const
{
    return std::find(m_HitList.begin(), m_HitList.end(), nObjectId) != m_HitList.end();
}

// The edges are inclusive, hence the - 1: a shot at x = 100 with a hit box offset of 4 and width
// of 8 attacks from 104 to 111. It must run after each change of m_dX or the hit box.
void cShot::UpdateHitRectX()
{
    m_AttackRect[0] = m_dX + m_HitRect[0];
    m_AttackRect[2] = m_AttackRect[0] + m_HitRect[2] - 1;
}

void cShot::UpdateHitRectY()
{
    m_AttackRect[1] = m_dY + m_HitRect[1];
    m_AttackRect[3] = m_AttackRect[1] + m_HitRect[3] - 1;
}

namespace {

// The clamps' bodies, inline so that the shot pass's motion takes them in whole.
inline int ClampShotXOf(cShot& s, const ScrollAxis& ax)
{
    // Returns 3 when the shot was stopped at an edge of the map, border band included, and 0
    // otherwise. A shot as wide as the border band (10 blocks, 320 dots) or wider is not held back
    // at all.
    int code = 0;
    if (s.m_nW < ax.m_nBorder * 32) {
        if (s.m_dX < 0) {
            s.m_dX = 0;
            code = 3;
        } else if (s.m_dX + s.m_nW - 1 >= ax.m_nExtent) {
            s.m_dX = ax.m_nExtent - s.m_nW;
            code = 3;
        }
    }
    // The far edge, attack box and cell columns all follow from the clamped position, so they are
    // renewed even when nothing was clamped. The shift by 5 divides by the 32 dots of a block: a
    // 16-dot shot at x = 90 ends at 105 and covers columns 2 to 3.
    s.m_dX2 = s.m_dX + s.m_nW - 1;
    s.UpdateHitRectX();
    s.m_CellRect.m_nLeft = DoubleToInt(s.m_dX) >> 5;
    s.m_CellRect.m_nRight = DoubleToInt(s.m_dX2) >> 5;
    return code;
}

// The vertical counterpart, without a result code. It renews the lower edge, the attack box and
// the cell rows that TestBlocks reads.
inline void ClampShotYOf(cShot& s, const ScrollAxis& ay)
{
    const int h = s.m_nH;
    if (h < ay.m_nBorder * kBlockDots) {
        if (s.m_dY < 0) s.m_dY = 0;
        else if (s.m_dY + h - 1 >= ay.m_nExtent) s.m_dY = ay.m_nExtent - h;
    }
    s.m_dY2 = s.m_dY + h - 1;
    s.UpdateHitRectY();
    s.m_CellRect.m_nTop = Trunc(s.m_dY) >> 5;
    s.m_CellRect.m_nBottom = Trunc(s.m_dY2) >> 5;
}

} // namespace

int cShot::ClampShotX() { return ClampShotXOf(*this, m_pWorld->m_ScrollX); }

void cShot::ClampShotY() { ClampShotYOf(*this, m_pWorld->m_ScrollY); }

void cShot::OnGiantScale(int nScale)
{
    // Scaled from the base box each time, never from the current one, so repeated changes of scale
    // do not multiply up. Without a world there are no axes to clamp against, and only the box is
    // renewed.
    for (int i = 0; i < 4; ++i) m_HitRect[i] = WrapMul(nScale, m_BaseHitRect[i]);
    if (m_pWorld) {
        ClampShotX();
        ClampY(2, m_pWorld->m_ScrollY);
    }
}

void cShot::AdjustYForGiant(int nNew, int nOld, int /*bFoot*/, const ScrollAxis& y)
{
    if (nNew == nOld) return;
    // Moves the top up by half the growth so that the shot stays centred: with a base height of
    // 16, going from scale 1 to 3 adds 32 dots and shifts the top up by 16.
    m_dY -= (nNew - nOld) * (m_nBaseH / 2);
    ClampY(2, y);
}

// Fills the shot in a fixed order: definition and facing, base object, group, hit box, scale,
// position, and then speeds and step counts. The scale precedes the position because clamping
// needs the final size. The owner may be null; its number, kind, player, facing and target then
// fall back to 0 or null.
void cShot::Setup(cStageWorld& w, int nId, cCharaBase* pOwner, int nKind, cEdShot& def,
                  const ShotSpawnParams& p)
{
    m_pWorld = &w;
    // A size of 0 would scale everything to nothing. The correction is written to the caller's
    // definition too, as it is passed by reference.
    if (def.m_bySize == 0) def.m_bySize = 1;
    // The shot works on its own copy, because the motion rules change it in flight: Wave scales a
    // parameter and a shot stopped at its range has its pattern cleared.
    m_Def = def;
    uint32_t dir = 0;
    // The facing is 1 for right and 0 for left. A shot with no horizontal speed takes the owner's
    // facing.
    if (p.vx > 0) dir = 1;
    else if (p.vx == 0) dir = pOwner ? pOwner->m_nDir : 0;
    int nW = 16, nH = 16, nPattern = 1;
    m_bProjectile = 1;
    if (nKind == kShotKindSword) {
        const cSwordDef& sword = CheckedAt(g_Database.m_SwordList, m_Def.m_byPattern, "sword");
        if (!sword.m_Frames.empty()) {
            nW = sword.m_Frames[0].m_nWidth;
            nH = sword.m_Frames[0].m_nHeight;
        }
        nPattern = 0;
        m_bProjectile = 0;
    }
    m_nOwnerId = pOwner ? pOwner->m_nObjectId : 0;
    cObjBase::Setup(nId, pOwner ? pOwner->m_nKind : 0, pOwner ? pOwner->m_nPlayerNo : 0,
                    m_Def.m_byGroup, m_Def.m_wGraphic, ShotPatterns(), nPattern, 0, 0, nW, nH, 16,
                    16, dir, MOVEKIND_FLY_THROUGH, p.index);
    // Must follow the base set-up, which has just entered the definition's own group.
    if (m_Def.m_byShooterGroup && pOwner) {
        m_Def.m_byGroup = static_cast<uint8_t>(pOwner->m_Def.m_byGroup);
        SetGroup(m_Def.m_byGroup);
    }
    if (m_bProjectile) {
        const cStageData& st = w.m_Stage;
        const bool bHero = m_nKind == 0;
        const int sw = bHero ? st.m_nHeroShotW : st.m_nCharaShotW;
        const int sh = bHero ? st.m_nHeroShotH : st.m_nCharaShotH;
        // Centres the stage's hit box in the 16 x 16 picture: a width of 6 starts at 8 - 3 = 5 and
        // covers dots 5 to 10.
        m_HitRect[0] = 8 - sw / 2;
        m_HitRect[1] = 8 - sh / 2;
        m_HitRect[2] = sw;
        m_HitRect[3] = sh;
    } else {
        m_HitRect[0] = 0;
        m_HitRect[1] = 0;
        m_HitRect[2] = nW;
        m_HitRect[3] = nH;
    }
    // The unscaled box is kept before the scale is applied, since OnGiantScale multiplies from it.
    std::copy(std::begin(m_HitRect), std::end(m_HitRect), std::begin(m_BaseHitRect));
    SetGiant(static_cast<int8_t>(m_Def.m_bySize), 1, 1, w.m_ScrollX, w.m_ScrollY);
    m_dX = p.x;
    ClampShotX();
    m_dY = p.y;
    ClampY(2, w.m_ScrollY);

    const double B = w.m_dSubSteps;
    // The spawn speeds are per frame and the motion runs per sub-step: a speed of 6 with 3
    // sub-steps becomes 2.
    m_dShotVX = p.vx / B;
    m_dShotVY = p.vy / B;
    if (m_Def.m_byAccel) {
        m_bAccel = 1;
        // The acceleration is given in tenths and grows with the copy's index: 20 with a step of 5
        // gives copy 2 the value 30 x 0.1 = 3 before the division by B.
        m_dAccel = (m_Def.m_wAccel + m_Def.m_wAccelStep * p.index) * 0.1 / B;
        SetAccel(m_dCarryVX, m_dCarryVY, p.vx, p.vy);
    } else {
        m_bAccel = 0;
        m_dAccel = 0;
        m_dCarryVX = 0;
        m_dCarryVY = 0;
    }
    m_dVX = 0;
    m_dVY = 0;
    m_bFollowView = m_Def.m_byMoveWithScroll;
    if (m_Def.m_byLifeLimit) m_nLifeSteps = WrapMul(WrapMul(p.life, w.m_nSubSteps), 6);
    if (m_Def.m_byRangeLimit) {
        // The range is in units of 16 dots, less the shot's own width so that its far edge is what
        // reaches the range. A range of 5 for a 16-dot shot leaves 64 dots; at 2 dots per sub-step
        // that is 32 steps.
        double d = p.range * 16.0 - m_nW;
        if (d < 0) d = 0;
        const double s = PlayFabs(p.speed / B);
        if (d > 0 && s > 0) {
            m_nRangeSteps = DoubleToInt(d / s);
        } else {
            // With no distance left or no speed the shot gets one frame of steps, or fewer when it
            // would cross more than its own width in that time.
            m_nRangeSteps = DoubleToInt(B);
            if (s > 0 && DoubleToInt(B * s) > m_nW) m_nRangeSteps = DoubleToInt(m_nW / s);
        }
        if (m_nRangeSteps < B) {
            // The range is covered within one frame: fly it in exactly one frame.
            const double sum = PlayFabs(p.vx) + PlayFabs(p.vy);
            // The distance is shared out by the components' part in |vx| + |vy|. With d = 16, B =
            // 4, vx = 30 and vy = 10 the shot moves 3 and 1 dots per sub-step. A standing shot
            // skips this, as the sum would divide by 0.
            if (sum != 0) {
                m_dShotVX = (d / B) * p.vx / sum;
                m_dShotVY = (d / B) * p.vy / sum;
            }
            m_nRangeSteps = DoubleToInt(B);
        }
    }
    // The motion rules recognise their first call by a zero count, so a reused shot must start
    // from here.
    m_nSubCount = m_nCount = m_nStartStep = m_nEndStep = m_bMotionDone = 0;
    // The target is the one the owner holds in the homing slot at the time of firing; later
    // changes to that slot do not reach the shot. Only the pointers are stored here, no entry is
    // added to the characters' link lists.
    m_pTarget = pOwner ? CheckedAt(pOwner->m_Targets, m_Def.m_byHomingSlot, "target slot") : nullptr;
    m_pOwner = pOwner;
    m_bDiscard = 0;
    m_bOwnerTriggers = m_Def.m_byAttackTriggers;
    m_nTriggerParam = m_Def.m_byAttackFlowId;
    m_HitList.clear();
}

// Splits the acceleration along the direction (vx, vy); only the direction matters, not its
// length. With m_dAccel = 6, one sub-step per frame and the direction (3, 4), the gain is 0.1 per
// step, split into 0.06 and 0.08. No direction gives no acceleration.
void cShot::SetAccel(double& ax, double& ay, double vx, double vy) const
{
    const double B = m_pWorld ? m_pWorld->m_dSubSteps : 1.0;
    const double a = m_dAccel;
    if (vx != 0 && vy != 0) {
        const double len = PlaySqrt(vx * vx + vy * vy);
        ax = vx / len * a / B / 60;
        ay = vy / len * a / B / 60;
    } else if (vx != 0) {
        ax = vx > 0 ? a / B / 60 : -(a / B / 60);
        ay = 0;
    } else if (vy != 0) {
        ax = 0;
        ay = vy > 0 ? a / B / 60 : -(a / B / 60);
    } else {
        ax = 0;
        ay = 0;
    }
}

void cShot::RefreshScreenRect()
{
    UpdateScreenRect(m_pWorld->m_ScrollX, m_pWorld->m_ScrollY);
}

// Works from screen rectangles, so the caller must refresh this shot's rectangle first. The
// target's is used as it stands.
void cShot::DesiredVelocity(const cObjBase& target, double& dx, double& dy)
{
    double x, y, tx, ty;
    ScreenCentre(*this, x, y);
    ScreenCentre(target, tx, ty);
    int turn = 0;
    const SteerScroll scroll = MakeSteerScroll(m_pWorld->m_ScrollX, m_pWorld->m_ScrollY, m_pWorld->m_Compat);
    dx = 0;
    dy = 0;
    HomingVelocity(dx, dy, turn, &target, x, y, tx, ty, m_dHomingSpeed, m_bFollowView, 0, 0, scroll);
}

// Without acceleration the shot turns to the target at once. With it, the shot keeps its velocity
// and is bent by the new acceleration; only a shot without a start delay also has its velocity set
// on each call.
void cShot::Steer(const cObjBase& target)
{
    double dx, dy;
    DesiredVelocity(target, dx, dy);
    if (!m_bAccel) {
        m_dShotVX = dx;
        m_dShotVY = dy;
        return;
    }
    if (m_nStartStep == 0) {
        m_dShotVX = dx;
        m_dShotVY = dy;
    }
    SetAccel(m_dCarryVX, m_dCarryVY, dx, dy);
}

// Works out the homing speed and the delays once, while the count is still 0. The callers must
// therefore raise m_nCount on that same call.
void cShot::FirstMotionCall(bool bEndStep)
{
    if (m_nCount != 0) return;
    const double B = m_pWorld->m_dSubSteps;
    m_dHomingSpeed = (m_Def.m_wSpeed + m_Def.m_wSpeedStep * m_nCopyIndex) * 0.1 / B;
    auto steps = [&](int16_t hbl) {
        if (hbl == 0 || m_dHomingSpeed == 0) return 0;
        // A delay is given as a distance in units of 16 dots and turned into steps: 4 units are 64
        // dots, at 2 dots per step 32 steps. A speed of 0 would divide by zero and gives no delay.
        return DoubleToInt(hbl * 16 / m_dHomingSpeed);
    };
    m_nStartStep = steps(m_Def.m_wPatternParam[0]);
    // Only the steering motions have an end delay in parameter 1. For the aim at the nearest
    // character the same parameter names the group to search, so it must not be read as a delay
    // there.
    if (bEndStep) m_nEndStep = steps(m_Def.m_wPatternParam[1]);
}

// Flies straight until the start delay is over, then turns towards the target a single time.
void cShot::AimOnce()
{
    if (m_bMotionDone) return;
    FirstMotionCall(false);
    if (m_nCount == m_nStartStep) {
        cObjBase* target = nullptr;
        const int motion = m_Def.m_byPattern;
        if (motion == SHOTMOTION_AIM_HERO) {
            target = m_pWorld->FirstHero();
        } else if (motion == SHOTMOTION_AIM_NEAREST) {
            target = FindNearestToCentre(*this, CheckedAt(m_pWorld->m_CharaGroups, m_Def.m_wPatternParam[1], "character group"),
                                         m_pWorld->m_Stage.m_bAttackActiveOnly);
        } else if (m_pTarget && !m_pTarget->Dead()) {
            target = m_pTarget;
        }
        if (target) {
            RefreshScreenRect();
            double dx, dy;
            DesiredVelocity(*target, dx, dy);
            m_dShotVX = dx;
            m_dShotVY = dy;
            if (m_bAccel) SetAccel(m_dCarryVX, m_dCarryVY, dx, dy);
        }
        // Set even when no target was found: the shot then keeps its course for good and does not
        // try again.
        m_bMotionDone = 1;
    }
    ++m_nCount;
}

// Steers on the calls from the start step up to but not including the end step: with 10 and 50, on
// counts 10 to 49. An end step of 0 finishes the rule on the first call without any steering.
void cShot::SteerStep()
{
    if (m_bMotionDone) return;
    FirstMotionCall(true);
    if (m_nCount >= m_nEndStep) {
        m_bMotionDone = 1;
    } else if (m_nCount >= m_nStartStep) {
        RefreshScreenRect();
        const cObjBase* target = nullptr;
        const int motion = m_Def.m_byPattern;
        if (motion == SHOTMOTION_STEER_HERO) {
            target = m_pWorld->FirstHero();
        } else if (motion == SHOTMOTION_STEER_TARGET) {
            if (m_pTarget && !m_pTarget->Dead()) target = m_pTarget;
        } else {
            // Serves both nearest motions and searches again on each call, so the target can
            // change in flight. The group is in parameter 2 here, because parameter 1 holds the
            // end delay.
            target = FindNearestToCentre(*this, CheckedAt(m_pWorld->m_CharaGroups, m_Def.m_wPatternParam[2], "character group"),
                                         m_pWorld->m_Stage.m_bAttackActiveOnly);
        }
        // While there is no target the shot keeps its present velocity, and a target found on a
        // later call can still turn it.
        if (target) Steer(*target);
    }
    ++m_nCount;
}

// Adds a swing at right angles to the flight. The first call fixes the phase and the direction of
// the swing and adds the starting speed; later calls add the changes to the shot's velocity.
void cShot::Wave()
{
    int16_t* mp = m_Def.m_wPatternParam;
    const double B = m_pWorld->m_dSubSteps;
    // A wave speed of 0 is a legal value: the shot flies straight.
    if (mp[1] == 0) return;
    if (m_nSubCount == 0) {
        // Scaled in place in the shot's own definition, so it may happen only once; m_nSubCount
        // marks that it has been done. Swords use the same counter for their frame time, but never
        // come here.
        mp[0] = static_cast<int16_t>(WrapMul(mp[0], 16));
        m_nSubCount = 1;
        m_nWaveScratch[0] = m_nWaveScratch[1] = 0;
        // A shot facing left starts half a turn later in the wave.
        const int angle = m_nDir ? mp[2] : mp[2] + 180;
        m_dWavePhase = B * angle / mp[1];
        const double w = WaveSpeedCos(mp[0], mp[1], m_dWavePhase, 1, 0, B);
        double a = PlayAtan2(m_dShotVY, m_dShotVX);
        if (a < 0) a += 6.283185307179586;
        // Turns the flight angle back by 90 degrees to get the swing's axis. A shot flying right
        // has angle 0, so the axis is -90 degrees, which points up on the screen.
        a = (a * 57.29577951308239 - 90) * 0.017453292519943278;
        m_dWaveCos = PlayCos(a);
        m_dWaveSin = PlaySin(a);
        m_dShotVX += w * m_dWaveCos;
        m_dShotVY += w * m_dWaveSin;
    } else {
        const double w = WaveSpeedSin(mp[0], mp[1], m_dWavePhase, 1, 0, B);
        const double nx = m_dShotVX + w * m_dWaveCos;
        const double ny = m_dShotVY + w * m_dWaveSin;
        // A component that would change sign within one step stops at 0 first. From 0 the next
        // step may take either sign, so the turn is delayed by a step, not prevented.
        auto flips = [](double from, double to) { return (from < 0 && to > 0) || (from > 0 && to < 0); };
        m_dShotVX = flips(m_dShotVX, nx) ? 0 : nx;
        m_dShotVY = flips(m_dShotVY, ny) ? 0 : ny;
    }
    // The velocity has just changed direction, so the acceleration is laid along it anew.
    if (m_bAccel) SetAccel(m_dCarryVX, m_dCarryVY, m_dShotVX, m_dShotVY);
}

void cShot::Fall()
{
    if (m_bMotionDone) return;
    FirstMotionCall(false);
    if (m_nCount >= m_nStartStep) {
        // Hands the vertical speed over to the object itself. With m_bFlying cleared,
        // StepProjectile no longer rebuilds m_dVY on each step, so the speed lasts from step to
        // step and gravity can add up in it.
        m_dVY = m_dShotVY;
        m_bFlying = 0;
        m_bMotionDone = 1;
    }
    ++m_nCount;
}

[[gnu::noinline]] void cShot::RunMotion()
{
    switch (m_Def.m_byPattern) {
    case SHOTMOTION_AIM_HERO:
    case SHOTMOTION_AIM_NEAREST:
    case SHOTMOTION_AIM_TARGET: AimOnce(); break;
    case SHOTMOTION_STEER_HERO:
    case SHOTMOTION_STEER_NEAREST:
    case SHOTMOTION_STEER_TARGET:
    case SHOTMOTION_STEER_NEAREST_ANEW: SteerStep(); break;
    case SHOTMOTION_WAVE: Wave(); break;
    case SHOTMOTION_FALL: Fall(); break;
    default: break;   // straight on, also for numbers beyond the table
    }
}

// Builds this sub-step's velocity from the view's auto-scroll and the shot's own speed, and
// returns 1 when the shot is to be removed. It moves nothing; StepY and StepX do that afterwards.
inline int cShot::StepProjectile()
{
    cStageWorld& w = *m_pWorld;
    const bool bScroll = !w.m_Compat.m_bCompat214 && m_bFollowView;
    m_dVX = bScroll && w.m_ScrollX.AutoScrolling() ? w.m_ScrollX.m_dAutoSpeed : 0;
    if (m_bFlying) m_dVY = bScroll && w.m_ScrollY.AutoScrolling() ? w.m_ScrollY.m_dAutoSpeed : 0;
    // Straight on needs no rule; the rules stay out of line so that this step is taken
    // into the shot pass whole.
    if (m_Def.m_byPattern != SHOTMOTION_STRAIGHT) RunMotion();
    // The gain goes into the lasting speed: the shot's own velocity, or for a falling shot the
    // object's vertical speed, as m_dShotVY no longer counts then.
    if (m_bAccel) {
        m_dShotVX += m_dCarryVX;
        if (m_bFlying) m_dShotVY += m_dCarryVY;
        else m_dVY += m_dCarryVY;
    }
    m_dVX += m_dShotVX;
    if (m_bFlying) m_dVY += m_dShotVY;
    if (m_Def.m_byLifeLimit) {
        // Tested before counting down, so a life of 60 steps gives 60 calls and the 61st removes
        // the shot.
        if (m_nLifeSteps <= 0) return 1;
        --m_nLifeSteps;
    }
    // A shot without horizontal speed keeps the facing it had.
    if (m_dVX != 0) m_nDir = m_dVX >= 0 ? 1 : 0;
    if (m_Def.m_byRangeLimit) {
        // Counted down before the test, so the call that reaches 0 already ends or stops the shot
        // before it moves. The count then stays at 0, and for a stopped shot this branch runs on
        // each later step and clears its own velocity again.
        if (m_nRangeSteps > 0) --m_nRangeSteps;
        if (m_nRangeSteps == 0) {
            if (!m_Def.m_byStopAtRange) return 1;
            m_dShotVX = 0;
            m_dShotVY = 0;
            m_Def.m_byPattern = 0;
            if (m_bFollowView) {
                // Overrides the sum made above with the scroll speed alone, so that a stopped shot
                // keeps its place in the moving view.
                if (!w.m_ScrollX.m_bAtLimit) m_dVX = w.m_ScrollX.m_dAutoSpeed;
                if (m_bFlying && !w.m_ScrollY.m_bAtLimit) m_dVY = w.m_ScrollY.m_dAutoSpeed;
            } else {
                m_dVX = 0;
                m_dVY = 0;
            }
        }
    }
    return 0;
}

int cShot::Step() { return m_bProjectile ? StepProjectile() : SwordStep(); }

void cShot::StepY()
{
    if (m_dCarryVY != 0) m_dVY += m_dCarryVY;
    // Nothing moved, so the edges and cells of the last clamp still hold and need no renewal.
    if (m_dVY == 0) return;
    const double limit = m_pWorld->m_Stage.m_dSpeedLimit;
    // The stage's limit applies to the speed of one sub-step in either direction, after every part
    // has been added.
    if (m_dVY > limit) m_dVY = limit;
    else if (m_dVY < -limit) m_dVY = -limit;
    m_dY += m_dVY;
    ClampShotYOf(*this, m_pWorld->m_ScrollY);
}

void cShot::StepX()
{
    if (m_dCarryVX != 0) m_dVX += m_dCarryVX;
    if (m_dVX == 0) return;
    const double limit = m_pWorld->m_Stage.m_dSpeedLimit;
    if (m_dVX > limit) m_dVX = limit;
    else if (m_dVX < -limit) m_dVX = -limit;
    m_dX += m_dVX;
    ClampShotXOf(*this, m_pWorld->m_ScrollX);
}

// Places the sword afresh against its owner on each sub-step, so it follows the owner without a
// velocity of its own. Returns 1 when the owner is gone, the sword has no frames or the last frame
// is over.
[[gnu::noinline]] int cShot::SwordStep()
{
    cStageWorld& w = *m_pWorld;
    // Looked up by number on each call instead of through m_pOwner, so a sword whose owner has
    // left the stage ends here.
    cCharaBase* owner = w.FindByObjectId(m_nOwnerId);
    if (!owner) return 1;
    owner->RefreshScreenRect();
    m_nDir = owner->m_nDir;
    cSwordDef& sword = CheckedAt(g_Database.m_SwordList, m_Def.m_byPattern, "sword");
    if (sword.m_Frames.empty()) return 1;
    const cSwordFrame& f = CheckedAt(sword.m_Frames, m_nCount, "sword frame");
    const int scale = static_cast<int8_t>(m_Def.m_bySize);
    // m_nSubCount is 0 just at the start of a frame, when the new frame's size is taken over, both
    // unscaled and multiplied by the scale. The placing below already needs the new width and
    // height.
    if (m_nSubCount == 0) {
        m_nBaseDispW = m_nBaseW = m_BaseHitRect[2] = f.m_nWidth;
        m_nBaseDispH = m_nBaseH = m_BaseHitRect[3] = f.m_nHeight;
        m_nDispW = m_nW = m_HitRect[2] = WrapMul(scale, f.m_nWidth);
        m_nDispH = m_nH = m_HitRect[3] = WrapMul(scale, f.m_nHeight);
    }
    const IntRect& r = owner->m_ScreenRect;
    const int sx = DoubleToInt(w.m_ScrollX.m_dPos), sy = DoubleToInt(w.m_ScrollY.m_dPos);
    // Adding the view position turns the owner's screen rectangle into map dots, the units of m_dX
    // and m_dY.
    const int L = r.m_nLeft + sx, R = r.m_nRight + sx, T = r.m_nTop + sy, Bm = r.m_nBottom + sy;
    const int CX = L + (R - L + 1) / 2, CY = T + (Bm - T + 1) / 2;
    const bool bRight = owner->m_nDir != 0;
    double x = 0, y = 0;
    switch (f.m_nAttach) {
    case 1:
        // Attach 1 puts the sword behind the owner and turns it round; 2 is above, 3 below and any
        // other value in front. For an owner facing right from 100 to 131, a 24-dot sword starts
        // at 76 behind and at 132 in front.
        m_nDir = bRight ? 0 : 1;
        x = bRight ? L - m_nW : R + 1;
        y = CY - m_nH / 2;
        break;
    case 2:
        x = CX - m_nW / 2;
        y = T - m_nH;
        break;
    case 3:
        x = CX - m_nW / 2;
        y = Bm + 1;
        break;
    default:
        x = bRight ? R + 1 : L - m_nW;
        y = CY - m_nH / 2;
        break;
    }
    if (bRight) {
        // The offsets are used as stored for an owner facing left. The mirror flags turn their
        // sign only when the owner faces right.
        x += f.m_bMirrorX ? -WrapMul(scale, f.m_nOffsetX) : WrapMul(scale, f.m_nOffsetX);
        y += f.m_bMirrorY ? -WrapMul(scale, f.m_nOffsetY) : WrapMul(scale, f.m_nOffsetY);
    } else {
        x += WrapMul(scale, f.m_nOffsetX);
        y += WrapMul(scale, f.m_nOffsetY);
    }
    m_dX = x;
    m_dY = y;
    // Also needed where nothing is clamped, since the clamp renews the attack box and cells for
    // the new place and size.
    ClampShotX();
    ClampY(2, w.m_ScrollY);
    // A time of 2 with one sub-step per frame is 12: calls 1 to 12 return here and the 13th goes
    // on to the next frame.
    ++m_nSubCount;
    // A frame stays one sub-step longer than its time: the count runs to the time inclusive.
    if (m_nSubCount <= WrapMul(WrapMul(f.m_nTime, w.m_nSubSteps), 6)) return 0;
    m_nSubCount = 0;
    ++m_nCount;
    return m_nCount >= static_cast<int>(sword.m_Frames.size()) ? 1 : 0;
}

namespace {

cBlockWorld BlocksOf(cStageWorld& w)
{
    return cBlockWorld(w.m_BlockMap, w.m_ScrollX, w.m_ScrollY, w.m_nSubSteps, WrapMul(8, w.m_nSubSteps), w.m_Compat);
}

} // namespace

// For a single test outside the shot pass. RunShotPass builds one block view and hands it to the
// other overload for all its shots.
int cShot::HitsBlock()
{
    if (m_Def.m_byThroughBlocks == 1) return 0;
    cBlockWorld blocks = BlocksOf(*m_pWorld);
    return HitsBlock(blocks);
}

// Returns 1 as soon as one touched cell stops the shot's group, otherwise 0.
int cShot::TestBlocks(cBlockWorld& blocks)
{
    if (m_nW > 32) {
        auto at = [&](int x, int y) { return blocks.Answer(blocks.CellIndexAtDot(x, y), Group()) != 0; };
        const int x0 = DoubleToInt(m_dX), y0 = DoubleToInt(m_dY);
        const int xl = x0 + m_nW - 1, yl = y0 + m_nH - 1;
        auto row = [&](int y) {
            // Samples every 32 dots so that no cell is stepped over, and then the far edge, which
            // the stride may miss. A 48-dot shot at x = 100 asks at 100, 132 and 147; the rows
            // below work the same way.
            for (int x = x0; x < xl; x += 32)
                if (at(x, y)) return true;
            return at(xl, y);
        };
        for (int y = y0; y < yl; y += 32)
            if (row(y)) return 1;
        return row(yl) ? 1 : 0;
    }
    // A small shot's corners mostly share cells. A cell already asked answered 0 and
    // would answer 0 again (asking changes only that cell's own latch, and only when
    // its conditions hold), so each cell is asked once.
    const IntRect& c = m_CellRect;
    // A cell without conditions answers by its definition and the group alone, and only
    // a change of a cell (which moves the map's serial on) changes a definition.
    const uint64_t uSerial = blocks.Serial();
    const int l = blocks.ClampCellX(c.m_nLeft), r = blocks.ClampCellX(c.m_nRight);
    const int t = blocks.ClampCellY(c.m_nTop), b = blocks.ClampCellY(c.m_nBottom);
    // A clamped coordinate is negative only on an axis without cells, so l and r (t and
    // b) are negative together, and then every corner is cell 0.
    int corners[4] = {0, 0, 0, 0};
    if (l >= 0 && t >= 0) {
        corners[0] = blocks.ClampedCellIndex(l, t);
        corners[1] = blocks.ClampedCellIndex(r, t);
        corners[2] = blocks.ClampedCellIndex(l, b);
        corners[3] = blocks.ClampedCellIndex(r, b);
    }
    bool bPlain = true;
    for (int k = 0; k < 4; ++k) {
        bool bAsked = false;
        // Compares with the earlier corners only, so the first corner in a shared cell is the one
        // that asks.
        for (int j = 0; j < k; ++j) bAsked = bAsked || corners[j] == corners[k];
        if (bAsked) continue;
        bPlain = bPlain && blocks.IsPlainCell(corners[k]);
        if (blocks.Answer(corners[k], Group()) != 0) return 1;
    }
    // Remembers a test that passed, but only if every cell asked was plain, since other cells may
    // answer differently next time. The result holds for these cells, this group and this map
    // serial together; a hit has returned above and records nothing.
    if (bPlain) {
        m_PassCells = c;
        m_nPassGroup = Group();
        m_uPassSerial = uSerial;
    }
    return 0;
}

void cShot::Draw(DDSURFACEDATA* pSurface, int bHold)
{
    // Only the homing motions keep the screen rectangle current while flying: a shot
    // is drawn where it stands now, and the rectangle then stays as drawn for the
    // passes that read it before the next frame's drawing.
    if (m_pWorld) RefreshScreenRect();
    if (m_Def.m_byInvisible) return;
    // The animation advances even without a surface to draw on, but not for an invisible shot or a
    // held frame.
    const int nFrame = bHold ? m_Anim.GetFrame() : m_Anim.Step();
    if (!pSurface) return;
    const int nScale = static_cast<int8_t>(m_Def.m_bySize);
    const bool bScaled = nScale > 1;
    const int x0 = m_ScreenRect.m_nLeft, y0 = m_ScreenRect.m_nTop;
    if (!m_bProjectile) {
        // Swords: the current frame's cell of the sword picture of the facing (four
        // surfaces per sword type: normal, mirrored, then their system copies).
        const int nType = m_Def.m_byPattern;
        if (nType >= static_cast<int>(g_Database.m_SwordList.size())) return;
        const cSwordDef& sword = g_Database.m_SwordList[static_cast<size_t>(nType)];
        // After its last frame a sword's count equals the number of frames, so it must be tested
        // before it is used as an index.
        if (m_nCount < 0 || m_nCount >= static_cast<int>(sword.m_Frames.size())) return;
        const cSwordFrame& f = sword.m_Frames[static_cast<size_t>(m_nCount)];
        // Facing right adds 1 and a scaled sword adds 2: type 3 scaled and facing right is 3 x 4 +
        // 1 + 2 = 15.
        const size_t nIndex = static_cast<size_t>(nType) * 4 + (m_nDir != 0 ? 1 : 0) + (bScaled ? 2 : 0);
        if (nIndex >= g_SwordSurfaces.size()) return;
        DDSURFACEDATA* pic = &g_SwordSurfaces[nIndex];
        if (bScaled)
            DDBlt(pSurface, x0, y0, m_nDispW, m_nDispH, pic, f.m_nSrcX, f.m_nSrcY, m_nBaseDispW, m_nBaseDispH, 1);
        else
            DDBltFast(pSurface, x0, y0, m_nBaseDispW, m_nBaseDispH, pic, f.m_nSrcX, f.m_nSrcY, 1);
        return;
    }
    if (m_nGraphic < 0) return;
    const int nSlot = ShotPictureSlot(20 + (m_nDir != 0 ? 1 : 0), bScaled ? 1 : 0, g_SurfaceSlots, SURFACE_SLOT_COUNT);
    if (nSlot < 0 || nSlot >= SURFACE_SLOT_COUNT) return;
    DDSURFACEDATA* pic = &g_SurfaceSlots[nSlot];
    // The sheet holds 30 graphics in a column, each two 16-dot frames wide. Graphic 67 is in
    // column pair 2, row 7, so its frame 1 is at x = (1 + 4) x 16 = 80 and y = 112.
    const int sx = (nFrame + m_nGraphic / 30 * 2) * 16, sy = m_nGraphic % 30 * 16;
    if (bScaled)
        DDBlt(pSurface, x0, y0, m_nDispW, m_nDispH, pic, sx, sy, 16, 16, 1);
    else
        DDBltFast(pSurface, x0, y0, 16, 16, pic, sx, sy, 1);
}

// Takes every shot through one sub-step: velocity, gravity, vertical then horizontal move, then
// the tests at the new place. The order matters, because the moves renew the cells the block test
// reads.
void RunShotPass(cStageWorld& w, int u)
{
    // Nothing a shot's sub-step does changes the map or the axes the block test reads.
    cBlockWorld blocks = BlocksOf(w);
    const cStageData& st = w.m_Stage;
    // A shot fired meanwhile is walked at the end, as the list would.
    w.m_Shots.WalkInOrder([&](cShot& s) {
        // Calls the two steps directly instead of through Step, so that the projectile step can be
        // taken in whole.
        bool bGone = (s.m_bProjectile ? s.StepProjectile() : s.SwordStep()) != 0;
        if (!bGone) {
            s.ApplyGravity(w.m_Jump.m_dGravity);
            s.StepY();
            s.StepX();
            if (u == 1 && s.m_bProjectile &&
                s.OutOfArea(s.m_nKind == 0 ? st.m_OutShotOwn : st.m_OutShotOther, w.m_ScrollX, w.m_ScrollY))
                bGone = true;
            else if (s.HitsBlock(blocks))
                bGone = true;
        }
        // Removal comes last, as nothing may touch the shot after it.
        if (bGone) w.m_Shots.Remove(s);
    });
}

// Looks for the link with code 0, the target's, so a character that merely fired the shot gives 0.
// The const_cast serves only to build the value to compare with; the shot is not changed.
int FindTargetLink(const std::vector<ShotLink>& links, const cShot* pShot)
{
    return std::find(links.begin(), links.end(), ShotLink{const_cast<cShot*>(pShot), 0}) != links.end() ? 1 : 0;
}

} // namespace tv
