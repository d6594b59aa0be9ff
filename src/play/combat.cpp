// The receiving side of fights: invincibility after a hit, damage from a body attack
// or a shot, the triggers both sides' flows see, death with score, held item and death
// display, and the unlinking of a character that dies or goes.
#include <algorithm>

#include "play/chara_base.h"
#include "play/hero.h"
#include "play/shot.h"
#include "play/stage_world.h"
#include "records/stage_data.h"
#include "kernel/int32.h"

namespace tv {

namespace {

constexpr int32_t kMaxStatus = 999999;

} // namespace

// The stage settings count frames, while the counters that TickInvincible lowers count steps, so
// the setting is multiplied by m_nSubSteps: 30 frames at 4 sub-steps give 120. Kind 0 takes the
// hero's setting and other kinds the characters' one. Without a world the result is 0, which means
// no invincibility.
int cCharaBase::GeneralInvincibleSteps() const
{
    const cStageWorld* w = World();
    if (!w) return 0;
    const int32_t frames = m_nKind == 0 ? w->m_Stage.m_nHeroInvincible : w->m_Stage.m_nCharaInvincible;
    return WrapMul(frames, w->m_nSubSteps);
}

void cCharaBase::SetInvincible() { m_nInvincible = GeneralInvincibleSteps(); }

// Starts two protections at once: the general one, which holds against every key, and an entry for
// this key with its own length. The entry is appended without a search for an older one. A
// duplicate does no harm, because IsInvincibleTo accepts any match and so the longest entry
// decides.
void cCharaBase::SetInvincibleFrom(int32_t nKey)
{
    SetInvincible();
    const cStageWorld* w = World();
    if (!w) return;
    const int32_t frames = m_nKind == 0 ? w->m_Stage.m_nHeroHitGap : w->m_Stage.m_nCharaHitGap;
    m_InvincibleFrom.push_back({nKey, WrapMul(frames, w->m_nSubSteps)});
}

void cCharaBase::TickInvincible()
{
    if (m_nInvincible > 0) --m_nInvincible;
    if (m_nInvincible < 0) m_nInvincible = 0;
    // An entry goes once its time is used up, also one that started at 0 (or below):
    // a setting of 0 must not make a character immune to one attacker for good.
    for (auto it = m_InvincibleFrom.begin(); it != m_InvincibleFrom.end();) {
        it->m_nSteps = WrapSub(it->m_nSteps, 1);
        // erase already returns the following entry, so the iterator moves on only when nothing
        // was removed.
        if (it->m_nSteps <= 0) it = m_InvincibleFrom.erase(it);
        else ++it;
    }
}

int cCharaBase::IsInvincibleTo(int32_t nKey) const
{
    if (m_nInvincible > 0) return 1;
    for (const InvincibleFrom& e : m_InvincibleFrom)
        if (e.m_nKey == nKey) return 1;
    return 0;
}

namespace {

// Power against defence: a positive power is lowered by the defence and kept in
// 0..999999; zero or negative power goes through unchanged (a negative one heals).
int32_t DamageOf(int32_t power, int32_t defence)
{
    if (power <= 0) return power;
    // The lower limit of 0 matters because the callers negate the result: power 50 against defence
    // 80 would otherwise be -30 and heal the victim by 30.
    return Clamp32(WrapSub(power, defence), 0, kMaxStatus);
}

} // namespace

// ChangeHp takes a signed change, so the damage is negated: 30 becomes -30, and a power of -20
// becomes +20. The result of ChangeHp is held back until the effect and the impact are done. The
// triggers are not fired here but in FireDamageTriggers.
int cCharaBase::TakeDamage(cCharaBase& attacker)
{
    const int32_t d = DamageOf(attacker.m_Def.m_nPower, m_Def.m_nDefence);
    const int result = ChangeHp(WrapNeg(d), 0, 1);
    if (cStageWorld* w = World(); attacker.m_Def.m_wEffect != 0 && w) {
        w->SpawnHitEffect(attacker.m_Def.m_wEffect, BodyRect(), &attacker, nullptr,
                          static_cast<int8_t>(attacker.m_Def.m_byGiant));
    }
    ImpactFromChara(attacker);
    return result;
}

int cCharaBase::TakeShotDamage(cShot& shot)
{
    const int32_t d = DamageOf(shot.m_Def.m_nPower, m_Def.m_nDefence);
    const int result = ChangeHp(WrapNeg(d), 0, 1);
    if (cStageWorld* w = World(); shot.m_Def.m_wEffect != 0 && w) {
        w->SpawnHitEffect(shot.m_Def.m_wEffect, ShotRect(), nullptr, &shot,
                          static_cast<int8_t>(shot.m_Def.m_bySize));
    }
    ImpactFromShot(shot);
    return result;
}

// With credit, the attacker's parent takes its place: this character's flows see the parent as the
// other side, and the parent's flows get the matching "dealt" trigger. Without credit only the
// receiving side is told, with the attacker itself.
void cCharaBase::FireDamageTriggers(cCharaBase& attacker)
{
    const bool credit = attacker.m_pParent && attacker.m_bCreditParent;
    auto fire = [&](int received, int dealt) {
        if (credit) {
            StartFlowsByTrigger(received, attacker.m_pParent, 0);
            attacker.m_pParent->StartFlowsByTrigger(dealt, this, attacker.m_nCreditFlowId);
        } else {
            StartFlowsByTrigger(received, &attacker, 0);
        }
    };
    // The tests look at the attacker's power and not at the damage done, so a hit wholly absorbed
    // by the defence still fires, and so does a healing one. A hit with both power and impact
    // fires both pairs, damage first.
    if (attacker.m_Def.m_nPower != 0) fire(TRIGGER_DAMAGED, TRIGGER_DEALT_DAMAGE);
    if (attacker.m_Def.m_byImpact != 0) fire(TRIGGER_IMPACTED, TRIGGER_DEALT_IMPACT);
}

void cCharaBase::FireShotTriggers(cShot& shot)
{
    auto fire = [&](int received, int dealt) {
        // The receiving side is told even when the shot has no owner any more, since Unlink clears
        // m_pOwner when the owner goes; the trigger then carries a null character.
        StartFlowsByTrigger(received, shot.m_pOwner, 0);
        if (shot.m_pOwner && shot.m_bOwnerTriggers)
            shot.m_pOwner->StartFlowsByTrigger(dealt, this, shot.m_nTriggerParam);
    };
    if (shot.m_Def.m_nPower != 0) fire(TRIGGER_DAMAGED, TRIGGER_DEALT_DAMAGE);
    if (shot.m_Def.m_byImpact != 0) fire(TRIGGER_IMPACTED, TRIGGER_DEALT_IMPACT);
}

// The trigger, the update, the score and the held item come first, while targets, parent and shots
// are still linked, so flows started here can reach them. A result of 1 means that the stage is
// ending, and the function then leaves before the unlinking, the dead flag and the death effect.
int cCharaBase::OnDeath()
{
    FireTrigger(TRIGGER_DIED);
    Update(1);
    int itemResult = 0;
    if (cStageWorld* w = World()) {
        cPlayProgress& progress = w->Progress();
        progress.SetStageScore(Clamp32(WrapAdd(progress.StageScore(), m_Def.m_nScore), 0, kMaxStatus));
        if (cItem* item = GetHeldItem()) {
            if (cHero* hero = w->FirstHero()) itemResult = w->ApplyItem(*item, *hero);
        }
        if (w->m_nEndRequest == 1 || itemResult == 1) return 1;
    }
    Unlink();
    SetDead(1);
    m_Effect.Set(m_Def.m_wDeathEffect, m_Def.m_byDeathEffectMode, 0);
    return 0;
}

// Links are kept on both sides, so both must be cleared or a pointer to this character would
// outlive it. The order is: those that point here, its own targets, its parent, its shots.
void cCharaBase::Unlink()
{
    for (const TargetLink& link : m_BackLinks) {
        if (!link.m_pChara) continue;
        // The slot number tells what kind of link it is: 0 to TARGET_SLOTS - 1 is a target slot of
        // the other character, LINK_PARENT marks a child of this one. A character targeting itself
        // has its own slot emptied here, so the loop over m_Targets skips it.
        if (link.m_nSlot >= 0 && link.m_nSlot < TARGET_SLOTS) {
            if (static_cast<size_t>(link.m_nSlot) < link.m_pChara->m_Targets.size())
                link.m_pChara->m_Targets[link.m_nSlot] = nullptr;
        } else if (link.m_nSlot == LINK_PARENT) {
            link.m_pChara->m_pParent = nullptr;
        }
    }
    m_BackLinks.clear();
    for (size_t j = 0; j < m_Targets.size(); ++j) {
        cCharaBase* target = m_Targets[j];
        if (!target) continue;
        const TargetLink mine{this, static_cast<int32_t>(j)};
        // The entry is matched by character and slot together, so when two slots aim at the same
        // target each removes only its own entry.
        std::erase(target->m_BackLinks, mine);
        m_Targets[j] = nullptr;
    }
    if (m_pParent) {
        std::erase(m_pParent->m_BackLinks, TargetLink{this, LINK_PARENT});
        m_pParent = nullptr;
    }
    for (const ShotLink& link : m_ShotLinks) {
        if (!link.m_pShot) continue;
        // For shots, slot 0 means that this character is the shot's target and LINK_PARENT that it
        // is the shot's owner.
        if (link.m_nSlot == 0) link.m_pShot->m_pTarget = nullptr;
        else if (link.m_nSlot == LINK_PARENT) link.m_pShot->m_pOwner = nullptr;
    }
    m_ShotLinks.clear();
}

} // namespace tv
