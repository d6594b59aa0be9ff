// Combat: damage and heal against defence, invincibility in general and per attacker,
// the triggers of both sides, death with score, held item and end request, and the
// unlinking that leaves no link to a character.
#include <cmath>

#include <gtest/gtest.h>

#include "play/chara_fixture.h"
#include "play/display_objects.h"
#include "play/shot.h"

namespace tv::test {
namespace {

class CombatTest : public cCharaTest {
protected:
    cChara& Chara(int32_t power = 0, int32_t defence = 0, int32_t maxHp = 100)
    {
        cCharaDef def = cTestWorld::CharaDef();
        def.m_nPower = power;
        def.m_nDefence = defence;
        def.m_nMaxHp = maxHp;
        return m_T.AddChara(def, 5, 5);
    }
};

TEST_F(CombatTest, DamageAgainstDefenceAndHealing)
{
    m_T.Build();
    cChara& victim = Chara(0, 25);
    cChara& weak = Chara(10);
    cChara& strong = Chara(40);
    cChara& healer = Chara(-5);
    EXPECT_EQ(0, victim.TakeDamage(weak));
    EXPECT_EQ(100, victim.m_nHp);
    EXPECT_EQ(0, victim.m_HpDelta.m_nFrames);   // nothing dealt, nothing shown
    EXPECT_EQ(0, victim.TakeDamage(strong));
    EXPECT_EQ(85, victim.m_nHp);
    EXPECT_EQ(120, victim.m_HpDelta.m_nFrames);
    EXPECT_EQ(0, victim.TakeDamage(healer));
    EXPECT_EQ(90, victim.m_nHp);
    victim.m_nHp = 98;
    victim.TakeDamage(healer);
    EXPECT_EQ(100, victim.m_nHp);                // healed only up to the maximum
    cChara& killer = Chara(500);
    EXPECT_EQ(1, victim.TakeDamage(killer));
    EXPECT_EQ(0, victim.m_nHp);
}

TEST_F(CombatTest, InvincibilityInGeneralAndPerAttacker)
{
    m_T.Stage().m_nCharaInvincible = 2;
    m_T.Stage().m_nCharaHitGap = 5;
    m_T.Stage().SetSpeedLevel(2);   // timers count sub-steps: 2 per frame
    m_T.Build();
    cChara& c = Chara();
    const int32_t a = 101, b = 102;
    c.SetInvincibleFrom(a);
    EXPECT_EQ(4, c.m_nInvincible);
    EXPECT_EQ(1, c.IsInvincibleTo(b));
    for (int i = 0; i < 4; ++i) c.TickInvincible();
    EXPECT_EQ(0, c.IsInvincible());
    EXPECT_EQ(0, c.IsInvincibleTo(b));   // B may hit again ...
    EXPECT_EQ(1, c.IsInvincibleTo(a));   // ... A not yet
    for (int i = 0; i < 6; ++i) c.TickInvincible();
    EXPECT_EQ(0, c.IsInvincibleTo(a));
    EXPECT_TRUE(c.m_InvincibleFrom.empty());
    c.TickInvincible();
    EXPECT_EQ(0, c.m_nInvincible);       // never below 0
}

TEST_F(CombatTest, APerAttackerTimeOfZeroEndsAtTheNextTick)
{
    m_T.Stage().m_nCharaHitGap = 0;
    m_T.Stage().m_nHeroHitGap = 3;
    m_T.Build();
    cChara& c = Chara();
    c.SetInvincibleFrom(7);
    EXPECT_EQ(1, c.IsInvincibleTo(7));
    c.TickInvincible();
    EXPECT_EQ(0, c.IsInvincibleTo(7));
    EXPECT_TRUE(c.m_InvincibleFrom.empty());
    // The hero takes the hero's settings.
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 2, 5);
    h.SetInvincibleFrom(7);
    ASSERT_EQ(1u, h.m_InvincibleFrom.size());
    EXPECT_EQ(3, h.m_InvincibleFrom.front().m_nSteps);
}

TEST_F(CombatTest, TriggersOfBothSides)
{
    m_T.Build();
    cChara& victim = Chara();
    cChara& pusher = Chara(0);
    pusher.m_Def.m_byImpact = 3;
    victim.FireDamageTriggers(pusher);
    ASSERT_EQ(1u, m_Port.m_Fired.size());
    EXPECT_EQ((FiredTrigger{&victim, 2, &pusher, 0}), m_Port.m_Fired[0]);

    // A summoned attacker that credits its parent.
    m_Port.m_Fired.clear();
    cChara& parent = Chara();
    cChara& minion = Chara(5);
    minion.InitLinks(&parent);   // both sides of the link, as a summon makes it
    minion.m_bCreditParent = 1;
    minion.m_nCreditFlowId = 4;
    victim.FireDamageTriggers(minion);
    EXPECT_EQ((std::vector<FiredTrigger>{{&victim, 1, &parent, 0}, {&parent, 18, &victim, 4}}),
              m_Port.m_Fired);

    // A shot: the owner is told only with its owner-trigger switch.
    m_Port.m_Fired.clear();
    cShot shot;
    shot.m_Def.m_nPower = 3;
    shot.m_Def.m_byImpact = 2;
    shot.m_pOwner = &parent;
    victim.FireShotTriggers(shot);
    EXPECT_EQ((std::vector<FiredTrigger>{{&victim, 1, &parent, 0}, {&victim, 2, &parent, 0}}), m_Port.m_Fired);
    m_Port.m_Fired.clear();
    shot.m_bOwnerTriggers = 1;
    shot.m_nTriggerParam = 9;
    shot.m_Def.m_byImpact = 0;
    victim.FireShotTriggers(shot);
    EXPECT_EQ((std::vector<FiredTrigger>{{&victim, 1, &parent, 0}, {&parent, 18, &victim, 9}}), m_Port.m_Fired);
}

TEST_F(CombatTest, DeathScoresWithinBoundsAndStartsTheDeathDisplay)
{
    cStageWorld& w = m_T.Build();
    cChara& c = Chara();
    c.m_Def.m_nScore = -50;
    c.m_Def.m_wDeathEffect = 1;
    m_T.Progress().m_nStageScore = 20;
    EXPECT_EQ(0, c.OnDeath());
    EXPECT_EQ(0, m_T.Progress().m_nStageScore);
    EXPECT_EQ(1, c.Dead());
    EXPECT_EQ(1, c.m_Effect.m_nIndex);
    // Trigger 3, then the death-flow pass.
    EXPECT_EQ((std::vector<int>{3}), m_Port.CodesOn(c));
    ASSERT_FALSE(m_Port.m_Passes.empty());
    EXPECT_EQ(1, m_Port.m_Passes.back().second);

    cChara& rich = Chara();
    rich.m_Def.m_nScore = 999999;
    m_T.Progress().m_nStageScore = 10;
    rich.OnDeath();
    EXPECT_EQ(999999, m_T.Progress().m_nStageScore);
    (void)w;
}

TEST_F(CombatTest, DeathHandsTheHeldItemToTheHero)
{
    cStageWorld& w = m_T.Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 2, 5);
    cChara& c = Chara();
    std::vector<std::pair<const cItem*, const cHero*>> given;
    int answer = 0;
    w.m_ApplyItem = [&](cItem& item, cHero& hero) {
        given.emplace_back(&item, &hero);
        return answer;
    };
    EXPECT_EQ(0, c.OnDeath());
    ASSERT_EQ(1u, given.size());
    EXPECT_EQ(c.GetHeldItem(), given[0].first);
    EXPECT_EQ(&h, given[0].second);
    // An item that ends the stage: the death ends there, the character stays alive.
    cChara& d = Chara();
    answer = 1;
    EXPECT_EQ(1, d.OnDeath());
    EXPECT_EQ(0, d.Dead());
    // The hero holds nothing.
    EXPECT_EQ(nullptr, h.GetHeldItem());
}

TEST_F(CombatTest, EndRequestDuringDeathLeavesTheCharacterAliveAndLinked)
{
    cStageWorld& w = m_T.Build();
    cChara& c = Chara();
    cChara& watcher = Chara();
    watcher.m_Targets[1] = &c;
    c.m_BackLinks.push_back({&watcher, 1});
    w.m_nEndRequest = 1;
    EXPECT_EQ(1, c.OnDeath());
    EXPECT_EQ(0, c.Dead());
    EXPECT_EQ(&c, watcher.m_Targets[1]);
    EXPECT_EQ(0, c.m_Effect.m_nIndex);
}

TEST_F(CombatTest, UnlinkLeavesNoLinkToTheCharacter)
{
    m_T.Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 2, 5);
    cChara& a = Chara();
    cChara& b = Chara();
    cChara& child = Chara();
    a.InitLinks(nullptr);          // a targets the hero
    child.InitLinks(&a);           // a is child's parent
    b.m_Targets[2] = &a;           // b targets a in slot 3
    a.m_BackLinks.push_back({&b, 2});
    a.m_Targets[3] = &b;
    b.m_BackLinks.push_back({&a, 3});
    cShot aimed, fired;
    aimed.m_pTarget = &a;
    fired.m_pOwner = &a;
    a.m_ShotLinks.push_back({&aimed, 0});
    a.m_ShotLinks.push_back({&fired, 4});
    ASSERT_EQ(&h, a.m_Targets[0]);

    a.Unlink();
    EXPECT_EQ(nullptr, b.m_Targets[2]);
    EXPECT_EQ(nullptr, child.m_pParent);
    EXPECT_EQ(nullptr, aimed.m_pTarget);
    EXPECT_EQ(nullptr, fired.m_pOwner);
    for (const cCharaBase* other : {static_cast<cCharaBase*>(&h), static_cast<cCharaBase*>(&b)})
        for (const TargetLink& l : other->m_BackLinks) EXPECT_NE(&a, l.m_pChara);
    for (cCharaBase* t : a.m_Targets) EXPECT_EQ(nullptr, t);
    EXPECT_TRUE(a.m_BackLinks.empty());
    EXPECT_TRUE(a.m_ShotLinks.empty());
    // The child's own link to the hero is untouched.
    EXPECT_EQ(&h, child.m_Targets[0]);
}

TEST_F(CombatTest, AnErasedCharacterLeavesNoLinkBehind)
{
    cStageWorld& w = m_T.Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 2, 5);
    cChara& a = Chara();
    cChara& b = Chara();
    a.InitLinks(&b);
    b.m_Targets[1] = &a;
    a.m_BackLinks.push_back({&b, 1});
    w.EraseChara(w.m_CharaList.begin());
    EXPECT_EQ(nullptr, b.m_Targets[1]);
    EXPECT_TRUE(b.m_BackLinks.empty());
    EXPECT_TRUE(h.m_BackLinks.empty());
}

TEST_F(CombatTest, AHitWithAnEffectLeavesASparkOverTheOverlap)
{
    cStageWorld& w = m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    cChara& victim = m_T.SetUpChara(def, 5, 5);
    def.m_nPower = 1;
    def.m_wEffect = 1;
    cChara& attacker = m_T.SetUpChara(def, 5, 5);
    attacker.m_dX += 6;
    attacker.ClampMoveX();
    victim.TakeDamage(attacker);
    ASSERT_EQ(1u, w.m_Effects.size());
    const cEffectObj& e = w.m_Effects.back();
    EXPECT_EQ(1, e.m_nEffect);
    EXPECT_NE(0, e.m_nObjectId);
    // Centred on the overlap of the two bodies, up to 4 dots off either way.
    const double left = attacker.BodyRect().m_dLeft, right = victim.BodyRect().m_dRight;
    const double mid = left + static_cast<int>(right - left + 1) / 2 - e.m_nW / 2;
    EXPECT_LE(std::abs(e.m_dX - mid), 4.0);
    // No effect index, no spark.
    attacker.m_Def.m_wEffect = 0;
    victim.TakeDamage(attacker);
    EXPECT_EQ(1u, w.m_Effects.size());
}

} // namespace
} // namespace tv::test
