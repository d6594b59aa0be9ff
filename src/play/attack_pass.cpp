// The attack pass, the kill pass and the hero's item pick-up.
#include "play/attack_pass.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "play/pair_index.h"
#include "play/play_step.h"
#include "play/stage_world.h"
#include "records/item_def.h"
#include "records/stage_data.h"
#include "kernel/checked_access.h"

namespace tv {
namespace {

// Numbers of the system sounds: a hit, the hero's death found by CheckKills, and a killed
// character.
constexpr int kSoundHit = 7;
constexpr int kSoundDeath = 8;
constexpr int kSoundKilled = 9;

// Closed ranges: boxes that only share an edge already meet. A right edge at 31 meets a left edge
// at 31, but not one at 32.
bool Meets(double l1, double t1, double r1, double b1, double l2, double t2, double r2, double b2)
{
    return l1 <= r2 && l2 <= r1 && t1 <= b2 && t2 <= b1;
}

// r holds left, top, right and bottom in this order, as a shot's m_AttackRect does.
bool Meets(const HitRect& a, const double* r)
{
    return Meets(a.m_dLeft, a.m_dTop, a.m_dRight, a.m_dBottom, r[0], r[1], r[2], r[3]);
}

bool Meets(const HitRect& a, const HitRect& b)
{
    return Meets(a.m_dLeft, a.m_dTop, a.m_dRight, a.m_dBottom, b.m_dLeft, b.m_dTop, b.m_dRight, b.m_dBottom);
}

bool Meets(const cObjBase& a, const cObjBase& b)
{
    return Meets(a.m_dX, a.m_dY, a.m_dX2, a.m_dY2, b.m_dX, b.m_dY, b.m_dX2, b.m_dY2);
}

// The callers step their iterator past the shot before they call this, so that it does not stand
// on the entry being removed.
void RemoveShotPtr(cStageWorld& w, cShot* p) { w.m_Shots.Remove(*p); }

// The lists of one pass, kept from frame to frame so that a steady frame allocates
// nothing; a pass that found them taken (a pass inside a trigger) makes its own.
struct cPassScratch {
    // m_A holds the targets of the shots and later the first group of a body pair, whose second
    // group is in m_B.
    std::vector<cCharaBase*> m_A, m_B;
    std::vector<cShot*> m_Shots;
    // Shared by the phases of a pass one after the other: each new walk and each pair of clashing
    // groups refills it before querying.
    cXBuckets m_Index;
    std::vector<int> m_Candidates;
};

} // namespace

struct cAttackScratch::cState {
    cPassScratch m_Lists;
    bool m_bTaken = false;
};

cAttackScratch::cAttackScratch() : m_pState(std::make_unique<cState>()) {}
// Defined here and not in the header, because unique_ptr can delete a cState only where the type
// is complete.
cAttackScratch::~cAttackScratch() = default;

namespace {

// Lends the kept lists to one pass for the length of a scope. The first taker gets them, and a
// pass nested in it gets lists of its own, so the outer pass finds its members and candidates
// unchanged when the trigger returns.
class cScratchLease {
public:
    explicit cScratchLease(cAttackScratch& kept)
    {
        cAttackScratch::cState& s = kept.State();
        if (!s.m_bTaken) {
            s.m_bTaken = true;
            // Set only by the lease that took the kept lists. A nested lease leaves it null, so
            // its end does not free lists the outer pass still uses.
            m_pTaken = &s.m_bTaken;
            m_pScratch = &s.m_Lists;
        } else {
            m_Own.emplace();
            m_pScratch = &*m_Own;
        }
    }
    ~cScratchLease()
    {
        if (m_pTaken) *m_pTaken = false;
    }
    // No copies: m_pScratch may point into this object's own m_Own, and two leases would both
    // clear the flag.
    cScratchLease(const cScratchLease&) = delete;
    cScratchLease& operator=(const cScratchLease&) = delete;
    cPassScratch& Get() { return *m_pScratch; }

private:
    std::optional<cPassScratch> m_Own;
    cPassScratch* m_pScratch = nullptr;
    bool* m_pTaken = nullptr;
};

// Group g's list (the hero first when it belongs to it), in list order, into out.
void GroupMembers(cStageWorld& w, int g, std::vector<cCharaBase*>& out)
{
    // The walk goes over a copy, so a trigger that changes the group's list does not disturb it. A
    // character joining meanwhile is met only when the group is copied again.
    const std::list<cCharaBase*>& group = CheckedAt(w.m_CharaGroups, g, "character group");
    out.assign(group.begin(), group.end());
}

// Whether group g has no members: its list is then not copied.
bool GroupEmpty(const cStageWorld& w, int g) { return CheckedAt(w.m_CharaGroups, g, "character group").empty(); }

// The members of a list, in list order, whose rectangle of one kind may meet the x
// edges of a box, skipping only those that cannot: the members are indexed along x
// when first asked, and again (with the query, for the members after the last one
// handed out) whenever a rectangle has been written since.
class cMeetWalk {
public:
    // The members' attack rectangles with bShotRects, else their bodies.
    cMeetWalk(const std::vector<cCharaBase*>& members, bool bShotRects, cPassScratch& scratch,
              const cWorldChanges& changes)
        : m_Members(members), m_bShotRects(bShotRects), m_S(scratch), m_Changes(changes)
    {
    }

    // A walk for the box whose edges lie at *left and *right (read again at a re-query).
    void Start(const double* left, const double* right)
    {
        // The addresses are kept, not the values, so the box must stay in place for the whole
        // walk. The index is not reset here: one index serves many boxes as long as no rectangle
        // is written.
        m_pLeft = left;
        m_pRight = right;
        m_nLast = -1;
        m_bQueried = false;
    }

    cCharaBase* Next()
    {
        // A short list is walked whole: looking it up costs more than testing it.
        if (m_Members.size() <= kShortList) {
            // No filter by x on this path, so the caller must make the full rectangle test itself.
            if (static_cast<size_t>(++m_nLast) >= m_Members.size()) return nullptr;
            return m_Members[static_cast<size_t>(m_nLast)];
        }
        const uint64_t uRects = m_Changes.HitRects();
        // A write to a rectangle makes the candidates stale. If the count goes from 5 to 6 after
        // member 12 was handed out, the members are indexed again and the query gives only those
        // after 12, so none comes twice.
        if (!m_bQueried || m_uQueried != uRects) {
            // A new box with an unchanged count needs only a new query, not a new index.
            if (!m_bIndexed || m_uIndexed != uRects) {
                m_S.m_Index.Clear();
                for (const cCharaBase* c : m_Members) {
                    const HitRect& r = m_bShotRects ? c->ShotRect() : c->BodyRect();
                    m_S.m_Index.Add(r.m_dLeft, r.m_dRight);
                }
                m_S.m_Index.Finish();
                m_bIndexed = true;
                m_uIndexed = uRects;
            }
            m_S.m_Index.Query(*m_pLeft, *m_pRight, m_nLast, m_S.m_Candidates);
            m_nNext = 0;
            m_bQueried = true;
            m_uQueried = uRects;
        }
        if (m_nNext >= m_S.m_Candidates.size()) return nullptr;
        // The candidates are positions in m_Members, because the rectangles were added to the
        // index in that order.
        m_nLast = m_S.m_Candidates[m_nNext++];
        return m_Members[static_cast<size_t>(m_nLast)];
    }

private:
    // Up to 8 members are walked whole; from 9 on the index is used.
    static constexpr size_t kShortList = 8;
    // A reference: the vector must outlive the walk and keep its order, since the walk remembers
    // positions in it.
    const std::vector<cCharaBase*>& m_Members;
    bool m_bShotRects;
    cPassScratch& m_S;
    const cWorldChanges& m_Changes;
    const double* m_pLeft = nullptr;
    const double* m_pRight = nullptr;
    bool m_bIndexed = false, m_bQueried = false;
    uint64_t m_uIndexed = 0, m_uQueried = 0;
    size_t m_nNext = 0;
    int m_nLast = -1;
};

// Whether the shot does more than set off triggers: power, impact or an item to give.
bool Carries(const cShot& k)
{
    return k.m_Def.m_nPower != 0 || k.m_Def.m_byImpact != 0 || k.m_Def.m_byItemPalette != 0;
}

// Resets the pass flag however the pass ends.
struct cInPass {
    explicit cInPass(cStageWorld& w) : m_W(w) { m_W.m_bInAttackPass = 1; }
    ~cInPass() { m_W.m_bInAttackPass = 0; }
    cStageWorld& m_W;
};

// One shot against the characters of one group (those whose shot rectangle may meet
// its attack rectangle, in list order); r receives an ending result.
bool ShotAgainstGroup(cStageWorld& w, cShot& k, cMeetWalk& group, bool& bRemove, int& r)
{
    const bool bOnScreenOnly = w.m_Stage.m_bAttackActiveOnly != 0;
    const bool b763 = w.m_Compat.m_bCompat763b != 0;
    group.Start(&k.m_AttackRect[0], &k.m_AttackRect[2]);
    while (cCharaBase* pl = group.Next()) {
        cCharaBase& l = *pl;
        // A definition with m_byInvincible 2 is passed over before any trigger runs. The passing
        // state asked by IsInvincible further down stops only shots that carry something.
        if (!l.m_bAppear || l.Dead() || l.m_Def.m_byInvincible == 2) continue;
        if (bOnScreenOnly && !l.m_bOnScreen) continue;
        // The walk compares x edges at most, so the full test is still needed. HasHit keeps a
        // lasting shot from hitting the same character again.
        if (!Meets(l.ShotRect(), k.m_AttackRect) || k.HasHit(l.m_nObjectId)) continue;
        bool bCounts;
        if (Carries(k)) {
            if (l.IsInvincible()) continue;
            bCounts = true;
        } else {
            // An empty shot with b763 set runs the triggers below and stops there; without it, it
            // goes on through damage, hit sound and removal like other shots.
            bCounts = !b763;
        }
        // The struck character's flows start first, then the owner's. The owner may be null here,
        // and the second call is then left out.
        l.StartFlowsByTrigger(TRIGGER_HIT_BY_SHOT, k.m_pOwner, 0);
        if (k.m_pOwner && k.m_bOwnerTriggers)
            k.m_pOwner->StartFlowsByTrigger(TRIGGER_HIT_WITH_ATTACK, &l, k.m_nTriggerParam);
        if (!bCounts) continue;
        const int bKilled = l.TakeShotDamage(k);
        l.FireShotTriggers(k);
        if (bKilled) {
            if (l.m_nKind == 1) w.Audio().PlaySystemSound(kSoundKilled);
            // Only 1 and 2 end the pass, at once and without the steps below; with another result
            // the shot goes on to piercing and its item.
            const int d = CharaDeathOutcome(w, l);
            if (d == 1 || d == 2) {
                r = d;
                return true;
            }
        } else {
            w.Audio().PlaySystemSound(kSoundHit);
            // A shot that carries nothing gets this far only with b763 off, and it then leaves the
            // victim open to the next hit.
            if (b763 || Carries(k)) l.SetInvincible();
        }
        if (k.m_bProjectile) {
            // Block characters and others are pierced under separate settings. A projectile that
            // does not pierce is only marked: it still meets the rest of this group, and the
            // caller removes it after the walk.
            const bool bPierce = l.m_Def.m_byBlockChara ? k.m_Def.m_byPierceBlock == 1 : k.m_Def.m_byPierce == 1;
            if (bPierce) k.AddHit(l.m_nObjectId);
            else bRemove = true;
        } else {
            k.AddHit(l.m_nObjectId);
        }
        // The item goes to the first hero, whoever was hit, and once for each hit that counts. It
        // is built for this hit alone, and a non-zero result of giving it ends the pass as a death
        // does.
        if (k.m_Def.m_byItemPalette != 0) {
            if (const cItemDef* idef = GetItemDef(k.m_Def.m_byItemPalette, k.m_Def.m_wItemIndex)) {
                cItemDef copy = *idef;
                cItem item;
                item.Setup(w, -1, copy, 0);
                item.m_bAppear = 1;
                if (cHero* hero = w.FirstHero()) {
                    const int a = w.ApplyItem(item, *hero);
                    if (a != 0) {
                        r = a;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

bool Blocked(const cCharaBase& c, bool bOnScreenOnly)
{
    // Characters that act as blocks take no part in body contacts; shots can still hit them.
    return !c.m_bAppear || c.Dead() || c.m_Def.m_byBlockChara || (bOnScreenOnly && !c.m_bOnScreen);
}

void TouchTriggers(cCharaBase& m, cCharaBase& o)
{
    // With m_bCreditParent the parent stands in for O: M's flows see the parent as the one
    // touching, and the parent's attack flows start as if it had struck M itself.
    if (o.m_pParent && o.m_bCreditParent) {
        m.StartFlowsByTrigger(TRIGGER_TOUCH_CHARA, o.m_pParent, 0);
        o.m_pParent->StartFlowsByTrigger(TRIGGER_HIT_WITH_ATTACK, &m, o.m_nCreditFlowId);
    } else {
        m.StartFlowsByTrigger(TRIGGER_TOUCH_CHARA, &o, 0);
    }
}

// Unlike Carries this asks for no item, since a body gives none.
bool Attacks(const cCharaBase& c) { return c.m_Def.m_nPower != 0 || c.m_Def.m_byImpact != 0; }

// The body contact of M and O; an ending result or 0.
int BodyContact(cStageWorld& w, cCharaBase& m, cCharaBase& o)
{
    // Both answers are taken before any trigger runs, so a flow started by the first side cannot
    // change whether the second is hit. They are independent: M may be immune to O while O is open
    // to M.
    const int a0 = m.IsInvincibleTo(o.m_nObjectId);
    const int a1 = o.IsInvincibleTo(m.m_nObjectId);
    if (!a0) TouchTriggers(m, o);
    if (!a1) TouchTriggers(o, m);
    const bool bHitM = !a0 && Attacks(o);
    const bool bHitO = !a1 && Attacks(m);
    // The switch sets the order. With it, M is damaged and its triggers run before O is damaged;
    // without it both take their damage first, so the triggers of either see both blows.
    const bool b763 = w.m_Compat.m_bCompat763a != 0;
    int killedM = 0, killedO = 0;
    if (bHitM) {
        killedM = m.TakeDamage(o);
        if (b763) m.FireDamageTriggers(o);
    }
    if (bHitO) {
        killedO = o.TakeDamage(m);
        if (b763) o.FireDamageTriggers(m);
    }
    if (!b763) {
        if (bHitM) m.FireDamageTriggers(o);
        if (bHitO) o.FireDamageTriggers(m);
    }
    if (bHitM || bHitO) w.Audio().PlaySystemSound(kSoundHit);
    // A survivor becomes immune to this one attacker only, so that a lasting contact does not hurt
    // it again at the next sub-step. Others can still hit it.
    auto settle = [&](cCharaBase& victim, cCharaBase& attacker, int killed) {
        if (killed) {
            if (victim.m_nKind == 1) w.Audio().PlaySystemSound(kSoundKilled);
            const int r = CharaDeathOutcome(w, victim);
            if (r == 1 || r == 2) return r;
        } else {
            victim.SetInvincibleFrom(attacker.m_nObjectId);
        }
        return 0;
    };
    // M is settled first. If its death ends the pass, O gets neither its death handling nor its
    // immunity.
    if (bHitM)
        if (int r = settle(m, o, killedM)) return r;
    if (bHitO)
        if (int r = settle(o, m, killedO)) return r;
    return 0;
}

// The byte is read as signed: 255 counts as -1 and is weaker than 0.
int ClashStrength(const cShot& s) { return static_cast<int8_t>(s.m_Def.m_byVanish); }

// Each shot of group i against the shots of group j that may meet it along x, in
// list order: group j's list is indexed once per pair of groups. Nothing runs between
// the tests but the removal of shots, so no rectangle moves meanwhile; a shot of group
// j taken out is dropped from the snapshot and not visited again.
void ShotClashes(cStageWorld& w, cPassScratch& scratch)
{
    std::vector<cShot*>& others = scratch.m_Shots;
    for (int i = 0; i < kObjectGroups; ++i) {
        for (int j = i + 1; j < kObjectGroups; ++j) {
            const ShotRefList& gi = w.m_Shots.Group(i);
            const ShotRefList& gj = w.m_Shots.Group(j);
            if (gi.empty() || gj.empty()) continue;
            others.assign(gj.begin(), gj.end());
            scratch.m_Index.Clear();
            // Added in the order of the snapshot, so a candidate number is also a position in it.
            for (const cShot* p : others) scratch.m_Index.Add(p->m_dX, p->m_dX2);
            scratch.m_Index.Finish();
            for (auto oi = gi.begin(); oi != gi.end();) {
                cShot* o = *oi;
                // Stepped on before the tests, because o may be removed at the end of this round.
                ++oi;
                bool bRemoveO = false;
                scratch.m_Index.Query(o->m_dX, o->m_dX2, -1, scratch.m_Candidates);
                for (int n : scratch.m_Candidates) {
                    // A reference into the snapshot: setting it to null below is what keeps later
                    // shots of group i from meeting a removed shot.
                    cShot*& p = others[static_cast<size_t>(n)];
                    if (!p) continue;
                    const bool co = o->m_Def.m_byShotHit != 0, cp = p->m_Def.m_byShotHit != 0;
                    if ((!co && !cp) || !Meets(*o, *p)) continue;
                    bool bRemoveP = false;
                    // Strength counts only when both have m_byShotHit; otherwise the one that has
                    // it goes. O is just marked and still meets its other candidates: with
                    // strength 3 it loses to a 5 and can then still take out a 1.
                    if (co && cp) {
                        const int so = ClashStrength(*o), sp = ClashStrength(*p);
                        if (sp > so) bRemoveO = true;
                        else if (sp == so) bRemoveO = bRemoveP = true;
                        else bRemoveP = true;
                    } else if (co) {
                        bRemoveO = true;
                    } else {
                        bRemoveP = true;
                    }
                    if (bRemoveP) {
                        RemoveShotPtr(w, p);
                        p = nullptr;
                    }
                }
                if (bRemoveO) RemoveShotPtr(w, o);
            }
        }
    }
}

} // namespace

int CharaDeathOutcome(cStageWorld& /*w*/, cCharaBase& chara)
{
    // Comes before the Dead test and calls no OnDeath: for the hero it only reports 2.
    if (chara.m_nKind == 0) return 2;
    if (chara.Dead()) return 0;
    return chara.OnDeath();
}

// Runs shots against characters, then body contacts, then shot clashes. A result other than 0
// returns at once and skips the phases left; the two guards then clear the pass flag and give the
// lists back.
int AttackPass(cStageWorld& w)
{
    cInPass inPass(w);
    cScratchLease lease(w.m_AttackScratch);
    cPassScratch& scratch = lease.Get();
    const bool bOnScreenOnly = w.m_Stage.m_bAttackActiveOnly != 0;
    const int u = w.m_nSubStep;
    // At attack level 0 shots hit in each sub-step, else only where the table says so. Sub-steps
    // count from 1: a table of 1, 0, 1 lets them hit in sub-steps 1 and 3. Body contacts and
    // clashes do not depend on it.
    const bool bShots = w.m_Stage.m_nAttackLevel == 0 ||
                        (u >= 1 && static_cast<size_t>(u) <= w.m_AttackSteps.size() &&
                         w.m_AttackSteps[static_cast<size_t>(u - 1)] != 0);
    if (bShots) {
        for (int s = 0; s < kObjectGroups; ++s) {
            const ShotRefList& shots = w.m_Shots.Group(s);
            if (shots.empty()) continue;
            for (int g = 0; g < kObjectGroups; ++g) {
                if (g == s || GroupEmpty(w, g)) continue;
                std::vector<cCharaBase*>& members = scratch.m_A;
                GroupMembers(w, g, members);
                // One walk for all shots of group s, so that they share its index.
                cMeetWalk walk(members, true, scratch, w.m_Changes);
                for (auto it = shots.begin(); it != shots.end();) {
                    cShot* k = *it;
                    ++it;
                    // Asked for each shot anew, since a trigger set off by an earlier one may have
                    // discarded it.
                    if (k->Discarded() || (bOnScreenOnly && !k->m_bOnScreen)) continue;
                    bool bRemove = false;
                    int r = 0;
                    if (ShotAgainstGroup(w, *k, walk, bRemove, r)) return r;
                    // A shot already marked as discarded is left to RemoveDiscarded below, so it
                    // is not removed twice.
                    if (bRemove && !k->Discarded()) RemoveShotPtr(w, k);
                }
            }
        }
    }
    // The shots a trigger of this pass marked.
    w.m_Shots.RemoveDiscarded();

    for (int i = 0; i < kObjectGroups; ++i) {
        // Starting at i + 1 takes each pair of groups once and leaves out contacts within a group.
        for (int j = i + 1; j < kObjectGroups; ++j) {
            // With either group empty there is no pair, and nothing is called.
            if (GroupEmpty(w, i) || GroupEmpty(w, j)) continue;
            std::vector<cCharaBase*>& gi = scratch.m_A;
            std::vector<cCharaBase*>& gj = scratch.m_B;
            GroupMembers(w, i, gi);
            GroupMembers(w, j, gj);
            cMeetWalk walk(gj, false, scratch, w.m_Changes);
            for (cCharaBase* m : gi) {
                // A blocked M skips every pair, and nothing runs meanwhile to change it.
                if (Blocked(*m, bOnScreenOnly)) continue;
                // Passed as addresses, so that when a trigger moves M the walk searches on with
                // its new edges.
                walk.Start(&m->BodyRect().m_dLeft, &m->BodyRect().m_dRight);
                while (cCharaBase* o = walk.Next()) {
                    // Both are tested again, because the triggers of the previous contact may have
                    // killed or hidden either one.
                    if (Blocked(*m, bOnScreenOnly) || Blocked(*o, bOnScreenOnly)) continue;
                    if (!Meets(m->BodyRect(), o->BodyRect())) continue;
                    if (int r = BodyContact(w, *m, *o)) return r;
                }
            }
        }
    }
    // Comes last, so shots used up on characters no longer clash.
    ShotClashes(w, scratch);
    return 0;
}

int CheckKills(cStageWorld& w)
{
    // The hero is looked at first, and its death ends the check before any character is handled.
    if (cHero* hero = w.FirstHero(); hero && hero->m_nHp <= 0) {
        w.Audio().PlaySystemSound(kSoundDeath);
        // These numbers differ from AttackPass: OnDeath giving 1 becomes 2 here, and any other
        // result becomes 1.
        return hero->OnDeath() == 1 ? kKillsStageOver : 1;
    }
    const bool b272 = w.m_Compat.m_bCompat272 != 0;
    for (auto it = w.m_CharaList.begin(); it != w.m_CharaList.end();) {
        cChara& c = *it;
        // A vanishing character is taken out with no death handling and no sound.
        if (c.m_bVanish) {
            it = RemoveChara(w, it);
            continue;
        }
        if (c.m_nHp <= 0 && !c.Dead()) {
            bool bOver = false;
            const int r = OnCharaKilled(w, c, bOver);
            const int nEnd = bOver ? kKillsStageOver : 1;
            // With b272 a killed character stays in the list unless the result is 1, and the sound
            // is played here. Without it the character is removed whatever the result, and this
            // loop plays nothing.
            if (b272) {
                if (r == 1) {
                    RemoveChara(w, it);
                    return nEnd;
                }
                w.Audio().PlaySystemSound(kSoundKilled);
                if (r != 0) return nEnd;
            } else {
                it = RemoveChara(w, it);
                if (r != 0) return nEnd;
                continue;
            }
        }
        ++it;
    }
    return 0;
}

int HeroItemPass(cStageWorld& w, cHero& hero)
{
    for (auto it = w.m_Items.begin(); it != w.m_Items.end();) {
        cItem& item = *it;
        // Rule 0 gives the item and erases it, rule 1 gives it once per contact and leaves it,
        // rule 2 leaves it alone here. Another value gives it in each pass while the hero touches
        // it.
        const int rule = item.m_Def.m_byTakeRule;
        if (!item.m_bAppear || item.m_bHeld || rule == 2) {
            ++it;
            continue;
        }
        const HitRect& h = hero.m_ItemRect;
        if (!Meets(h.m_dLeft, h.m_dTop, h.m_dRight, h.m_dBottom, item.m_dX, item.m_dY, item.m_dX2, item.m_dY2)) {
            // Once the hero has left the item, the next touch counts as new.
            if (rule == 1) hero.ForgetContact(item);
            ++it;
            continue;
        }
        // Fires in each pass while they touch, also for a rule 1 item that was already given.
        hero.FireTrigger(TRIGGER_TOUCH_ITEM);
        if (rule == 1) {
            if (!hero.IsNewContact(item)) {
                ++it;
                continue;
            }
            hero.m_ItemsTouched.push_back(item.m_nObjectId);
        }
        const int r = w.ApplyItem(item, hero);
        // Erased before the result is looked at, so an item that ends the stage is gone too. The
        // reference item must not be used after this.
        if (rule == 0) it = w.m_Items.erase(it);
        else ++it;
        if (r != 0) return r;
    }
    return 0;
}

void ConnectShotPasses(cPlayPasses& passes)
{
    passes.fnAttackPass = [](cStageWorld& w) { return AttackPass(w); };
    passes.fnCheckKills = [](cStageWorld& w) { return CheckKills(w); };
    passes.fnHeroItemPass = [](cStageWorld& w) {
        // The item pass needs a hero; without one it reports 0 and the frame goes on.
        cHero* hero = w.FirstHero();
        return hero ? HeroItemPass(w, *hero) : 0;
    };
    passes.fnShotPass = [](cStageWorld& w, int u) { RunShotPass(w, u); };
}

} // namespace tv
