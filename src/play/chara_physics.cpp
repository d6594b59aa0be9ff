// The character base's per-sub-step physics (gravity, landing, ceiling hits, impact
// speeds), its hit points and skill points with their change display, its hit box,
// animation set, links and the centre moves of the movement commands.
#include "play/chara_base.h"

#include "play/hero.h"
#include "play/motion.h"
#include "play/shot.h"
#include "play/stage_world.h"
#include "play/units.h"
#include "records/database.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/play_math.h"

namespace tv {

namespace {

const cCompatSwitches& SwitchesOf(const cStageWorld* w)
{
    // Static because the caller gets a reference, which must outlive this call. A character
    // without a world runs with default-built switches.
    static const cCompatSwitches kNone{};
    return w ? w->m_Compat : kNone;
}

// Opposite signs, each beyond the noise of repeated sub-step arithmetic.
bool Opposing(double a, double b)
{
    return PlayFabs(a) > 1e-8 && PlayFabs(b) > 1e-8 && ((a < 0) != (b < 0));
}

} // namespace

// The fallback of 1 keeps 1 / SubStepsD() defined for a character that has no world.
double cCharaBase::SubStepsD() const { return World() ? World()->m_dSubSteps : 1.0; }
int cCharaBase::SubStepsN() const { return World() ? World()->m_nSubSteps : 1; }
double cCharaBase::Gravity() const { return World() ? World()->m_Jump.m_dGravity : 0.0; }
const cCompatSwitches& cCharaBase::Switches() const { return SwitchesOf(World()); }

// Counted in sub-steps, so the grace grows with their number: 4 sub-steps give 32.
int cCharaBase::GroundGraceSteps() const { return WrapMul(8, SubStepsN()); }

void cCharaBase::AdjustYForGiant(int nNew, int nOld, int bFoot, const ScrollAxis& /*y*/)
{
    if (nNew == nOld) return;
    const cCompatSwitches& sw = Switches();
    // With m_bCompat831 set, bFoot is ignored and m_bCompat261 alone picks the rule.
    const bool bodyRule = sw.m_bCompat831 ? sw.m_bCompat261 != 0 : !bFoot;
    const int32_t d = WrapSub(nNew, nOld);
    // Y grows downwards, so growing lifts the character. From scale 1 to 2 with m_nBaseH 32 it
    // rises by 32; the other rule, with display height 48 and offset 8, lifts it by 40.
    if (bodyRule) m_dY -= WrapMul(d, m_nBaseH);
    else m_dY -= WrapMul(d, WrapSub(m_nBaseDispH, m_nBaseDispOffY));
    ClampMoveY();
}

void cCharaBase::SetBlockX(int bx)
{
    cStageWorld* w = World();
    if (!w) return;
    PlaceOnBlockColumn(*this, bx, GiantScale(), w->m_ScrollX);
    ClampMoveX();
}

void cCharaBase::SetBlockY(int by, int bFoot)
{
    cStageWorld* w = World();
    if (!w) return;
    m_dY = BlockRowY(by, w->m_ScrollY, m_nBaseDispOffY);
    // The row position above is for scale 1, so the giant's extra height is taken off afterwards;
    // at scale 1 this changes nothing.
    AdjustYForGiant(GiantScale(), 1, bFoot, w->m_ScrollY);
    ClampMoveY();
}

void cCharaBase::RefreshScreenRect()
{
    if (cStageWorld* w = World()) UpdateScreenRect(w->m_ScrollX, w->m_ScrollY);
}

void cCharaBase::SetCenter(int nX, int nY)
{
    SetCenterX(nX);
    SetCenterY(nY);
}

void cCharaBase::SetCenterX(int nX)
{
    // Moves by the gap between the wanted centre and the one read from m_ScreenRect, so that
    // rectangle must be current. Left 100 and width 33 give centre 116; nX 120 then adds 4.
    m_dX += WrapSub(nX, WrapAdd(m_ScreenRect.m_nLeft, m_nDispW >> 1));
    ClampMoveX();
}

void cCharaBase::SetCenterY(int nY)
{
    m_dY += WrapSub(nY, WrapAdd(m_ScreenRect.m_nTop, m_nDispH >> 1));
    ClampMoveY();
}

void cCharaBase::SnapCenter(int nX, int nY, cCommandState& cmd)
{
    SetCenter(nX, nY);
    // The command's move is zeroed so that nothing of it is left to carry the character past the
    // snapped centre.
    cmd.m_dMoveX = cmd.m_dMoveY = 0;
}

void cCharaBase::SnapCenterX(int nX, cCommandState& cmd)
{
    SetCenterX(nX);
    cmd.m_dMoveX = cmd.m_dMoveY = 0;
}

void cCharaBase::SnapCenterY(int nY, cCommandState& cmd)
{
    SetCenterY(nY);
    cmd.m_dMoveX = cmd.m_dMoveY = 0;
}

void cCharaBase::SetHitBox(int bBottomAligned, int nW, int nH)
{
    WriteHitRects([&](HitRect& r, HitRect&) {
        // Centres the box on x 16, less the display offset. With offsets 0, a 20 by 24 box gets x
        // 6, and y 8 when bottom-aligned or 4 when centred. The base values are written too, so
        // both sets agree.
        r.m_nOffX = r.m_nBaseOffX = WrapSub(WrapSub(16, m_nDispOffX), nW >> 1);
        r.m_nOffY = r.m_nBaseOffY = bBottomAligned ? WrapSub(WrapSub(32, m_nDispOffY), nH)
                                                   : WrapSub(WrapSub(16, m_nDispOffY), nH >> 1);
        r.m_nW = r.m_nBaseW = nW;
        r.m_nH = r.m_nBaseH = nH;
    });
}

void cCharaBase::SetAnime(int nSet, int bForce)
{
    // Narrowed before the comparison, so it is compared in the form in which it is stored.
    const int16_t set = static_cast<int16_t>(nSet);
    if (!bForce && set == m_nAnimeSet) return;
    m_nAnimeSet = set;
    // The animation number is read before the table is replaced and set again afterwards, so a
    // change of set keeps the current animation number.
    const int keep = m_Anim.Anim();
    const cAnimeSet& animes = CheckedAt(g_Database.m_AnimeSetList, static_cast<int>(set), "animation set");
    std::vector<AnimStepTable> table;
    table.reserve(animes.m_Animes.size());
    for (const cAnime& anime : animes.m_Animes) {
        AnimStepTable steps;
        steps.reserve(anime.m_Frames.size() + 1);
        // Frame times are multiplied by 6: a time of 5 becomes 30.
        for (const cAnimeFrame& f : anime.m_Frames) steps.push_back({f.m_nCell, WrapMul(f.m_nTime, 6), 1});
        steps.push_back({ANIMCODE_LOOP, 0, 1});
        table.push_back(std::move(steps));
    }
    m_Anim.SetTable(table);
    m_Anim.SetAnim(keep, 1);
}

void cCharaBase::InitLinks(cCharaBase* pParent)
{
    cStageWorld* w = World();
    cCharaBase* hero = w ? w->FirstHero() : nullptr;
    m_Targets.resize(TARGET_SLOTS, nullptr);
    m_Targets[0] = hero;
    if (hero) {
        const TargetLink link{this, 0};
        // The search before each push keeps a repeated call from adding the same back link twice.
        // New links go to the end, and FindLinkedChara reads such a list from the end.
        if (std::find(hero->m_BackLinks.begin(), hero->m_BackLinks.end(), link) == hero->m_BackLinks.end())
            hero->m_BackLinks.push_back(link);
    }
    m_pParent = pParent;
    if (pParent) {
        const TargetLink link{this, LINK_PARENT};
        if (std::find(pParent->m_BackLinks.begin(), pParent->m_BackLinks.end(), link) ==
            pParent->m_BackLinks.end())
            pParent->m_BackLinks.push_back(link);
    }
}

void cCharaBase::ClearHits() { m_bHitLeft = m_bHitRight = m_bHitTop = m_bHitBottom = 0; }

void cCharaBase::ApplyGravity()
{
    // An upward impact suspends gravity until DecayImpactY has brought it to 0.
    if (m_bFlying || m_bRiding || m_bMoveSuspended || m_dImpactY < 0) return;
    m_dVY += Gravity();
}

int cCharaBase::StandsOnGround()
{
    // Only the low byte of the block's answer counts here, while ApplyImpactY tests the whole
    // value.
    if (m_pFloorBlock && (m_pFloorBlock.Answer(Group()) & 0xFF) != 0) return 1;
    return m_bRiding ? 1 : 0;
}

void cCharaBase::LandOnBlock()
{
    m_dVY = 0;
    m_dCarryVY = 0;
    m_bHitBottom = 1;
    m_nNoGroundSteps = 0;
    m_bAirborne = m_bJumpRising = m_bJumping = 0;
    m_bImpacted = 0;
    if (m_nKind == 1) m_bJumpBlocked = 0;
    PushOntoBlockTop(*this);
    ClampMoveY();
    // Triggers fire last, so a flow they start finds the speeds, flags and position of the landed
    // character.
    FireTrigger(TRIGGER_HIT_BLOCK);
    FireTrigger(TRIGGER_HIT_BLOCK_UPDOWN);
    FireTrigger(TRIGGER_HIT_BLOCK_BOTTOM);
}

void cCharaBase::HitCeiling()
{
    m_bJumpRising = m_bJumping = 1;
    m_bHitTop = 1;
    m_bJumpBlocked = 1;
    m_dVY = 0;
    m_dCarryVY = 0;
    // Without m_bCompat781 the impact ends at the ceiling. With it, an upward impact stays and
    // keeps gravity off until it has decayed.
    if (!Switches().m_bCompat781) m_dImpactY = 0;
    PushBelowBlock(*this);
    ClampMoveY();
    FireTrigger(TRIGGER_HIT_BLOCK);
    FireTrigger(TRIGGER_HIT_BLOCK_UPDOWN);
    FireTrigger(TRIGGER_HIT_BLOCK_TOP);
}

void cCharaBase::EndRide(int bPush)
{
    m_bRiding = 0;
    // A running impact keeps its vertical speed when the ride ends.
    if (m_dImpactY == 0) m_dVY = 0;
    if (bPush) m_bPushed = 1;
}

void cCharaBase::SavePosition() { m_SavedPos = {m_dX, m_dY, m_dX2, m_dY2}; }

void cCharaBase::RestorePosition()
{
    m_dX = m_SavedPos[0];
    m_dY = m_SavedPos[1];
    m_dX2 = m_SavedPos[2];
    m_dY2 = m_SavedPos[3];
}

void cCharaBase::TakeImpactOrCarryX()
{
    // An impact replaces the speed and leaves the carry speed untouched; the carry is added only
    // without one, after friction has reduced it.
    if (m_dImpactX != 0) {
        m_dVX = m_dImpactX;
    } else if (m_dCarryVX != 0) {
        ApplyFriction(m_dCarryVX, m_bCarryFrictionX);
        SlideCarryX();
        m_dVX += m_dCarryVX;
    }
}

void cCharaBase::TakeImpactOrCarryY()
{
    ApplyImpactY();
    // ApplyImpactY runs first, as it also records the impact for the next call. Only a flying
    // character without an impact takes vertical carry.
    if (m_dImpactY == 0 && m_bFlying) {
        ApplyFriction(m_dCarryVY, m_bCarryFrictionY);
        m_dVY += m_dCarryVY;
    }
}

void cCharaBase::ApplyImpactY()
{
    if (m_dImpactY != 0) {
        if (m_bFlying) {
            m_dVY += m_dImpactY;
        } else if (m_dImpactY > 0 &&
                   ((m_pFloorBlock && m_pFloorBlock.Answer(Group()) != 0) || m_bRiding)) {
            // A downward impact is dropped while a floor or a ride holds the character.
            m_dImpactY = 0;
        } else if (Switches().m_bCompat841 || 1 / SubStepsD() >= m_dPrevImpactY - m_dVY) {
            // Swaps the impact's previous share of the speed for the new one, keeping what gravity
            // added: speed -3.5, previous -4 and new -3.75 give -3.25. Without m_bCompat841 a
            // speed more than 1 / SubStepsD() above the previous impact upwards is left alone: at
            // 4 sub-steps, -5 against -4 stays -5.
            m_dVY = m_dImpactY + (m_dVY - m_dPrevImpactY);
        }
    }
    m_dPrevImpactY = m_dImpactY;
}

namespace {

void Decay(double& v, double step)
{
    if (v > 0) {
        v -= step;
        // Stops at 0 instead of changing sign: 0.1 less a step of 0.25 gives 0.
        if (v < 0) v = 0;
    } else if (v < 0) {
        v += step;
        if (v > 0) v = 0;
    }
}

} // namespace

// Nothing to decay without an impact speed (the usual case, every sub-step).
void cCharaBase::DecayImpactX()
{
    // The steps add up to 1 over a full set of sub-steps: 0.25 each with 4.
    if (m_dImpactX != 0) Decay(m_dImpactX, 1 / SubStepsD());
}

void cCharaBase::DecayImpactY()
{
    if (m_dImpactY != 0) Decay(m_dImpactY, 1 / SubStepsD());
}

// Returns 1 when the hit points reach 0, and then shows no change. Invincibility stops losses
// unless bForce is set, but not healing.
int cCharaBase::ChangeHp(int nDelta, int bForce, int bShow)
{
    if (!bForce && nDelta <= 0 && m_Def.m_byInvincible) return 0;
    const int32_t max = m_Def.m_nMaxHp;
    if (nDelta > 0) {
        const int32_t room = WrapSub(max, m_nHp);
        // Trimmed so that the display shows the real gain: 90 of 100 plus 30 shows 10.
        if (nDelta > room) nDelta = room;
    }
    m_nHp = WrapAdd(m_nHp, nDelta);
    if (m_nHp > max) m_nHp = max;
    if (m_nHp < 0) m_nHp = 0;
    if (m_nHp <= 0) {
        m_nHp = 0;
        return 1;
    }
    if (bShow) ShowHpDelta(nDelta);
    return 0;
}

void cCharaBase::ChangeSp(int nDelta, int bShow)
{
    const int32_t max = m_Def.m_nMaxSp;
    if (nDelta > 0) {
        const int32_t room = WrapSub(max, m_nSp);
        if (nDelta > room) nDelta = room;
    }
    m_nSp = WrapAdd(m_nSp, nDelta);
    if (m_nSp > max) m_nSp = max;
    if (m_nSp < 0) m_nSp = 0;
    // Unlike in ChangeHp, a change that empties the points is still shown.
    if (bShow) ShowSpDelta(nDelta);
}

namespace {

// A maximum of 0 or less has no gauge to show a change on.
void ShowDelta(ChangeDisplay& d, int32_t value, int32_t max, int32_t delta)
{
    if (delta == 0 || max <= 0) return;
    d.m_nFrames = 120;
    // The gauge is 50 units wide and value is already the changed one: 30 of 100 gives 15. A delta
    // of -20 gives a change of -10, split into 60 steps.
    d.m_nGauge = DivOrKeep(WrapMul(value, 50), max);
    d.m_dChange = static_cast<double>(delta) * 50.0 / max;
    d.m_dStep = d.m_dChange / 60;
}

} // namespace

void cCharaBase::ShowHpDelta(int nDelta) { ShowDelta(m_HpDelta, m_nHp, m_Def.m_nMaxHp, nDelta); }
void cCharaBase::ShowSpDelta(int nDelta) { ShowDelta(m_SpDelta, m_nSp, m_Def.m_nMaxSp, nDelta); }

void cCharaBase::ApplyImpact(int8_t nImpact, double dSpeedX, double dSpeedY)
{
    if (nImpact == 0) return;
    const int32_t resist = SignedByte(m_Def.m_byImpactResist);
    int32_t eff = nImpact;
    // Resistance pulls the impact towards 0 without crossing it: -5 against 2 gives -3, 5 against
    // 8 gives 0. A negative resistance strengthens it, up to 20.
    if (eff < 0) eff = Clamp32(eff + resist, -20, 0);
    else eff = Clamp32(eff - resist, 0, 20);
    ImpactSpeed(m_dImpactX, m_dImpactY, static_cast<int8_t>(eff), dSpeedX, dSpeedY, SubStepsD());
    // Speeds that run against the new impact are dropped, so they cannot work against it.
    if (m_dCarryVX != 0 && m_dImpactX != 0 && Opposing(m_dCarryVX, m_dImpactX)) m_dCarryVX = 0;
    if (m_dCarryVY != 0 && m_dImpactY != 0 && Opposing(m_dCarryVY, m_dImpactY)) m_dCarryVY = 0;
    if (m_dVY != 0 && m_dImpactY != 0 && Opposing(m_dVY, m_dImpactY)) m_dVY = 0;
    m_bImpacted = 1;
}

void cCharaBase::ImpactFromChara(const cCharaBase& attacker)
{
    double vy = attacker.m_dVY;
    // A fall slower than gravity builds up over the grace steps counts as standing: 32 steps at
    // 0.05 make 1.6, so 1.5 becomes 0. With such a gravity, rising speeds are negative and become
    // 0 too.
    if (!attacker.m_bFlying && GroundGraceSteps() * Gravity() > vy) vy = 0;
    ApplyImpact(attacker.m_Def.m_byImpact, attacker.m_dVX, vy);
}

void cCharaBase::ImpactFromShot(const cShot& shot)
{
    if (shot.m_bProjectile) ApplyImpact(shot.m_Def.m_byImpact, shot.m_dVX, shot.m_dVY);
    else ApplyImpact(shot.m_Def.m_byImpact, static_cast<double>(shot.FacingSign()), 0);
}

} // namespace tv
