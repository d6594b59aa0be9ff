// The character base: hit points and skill points with their change display, impacts
// and their decay, landing and ceiling hits, gravity, the giant-scale foot rule, the
// hit box and the animation set.
#include <cmath>

#include <gtest/gtest.h>

#include "play/chara_fixture.h"
#include "play/motion.h"

namespace tv::test {
namespace {

class CharaBaseTest : public cCharaTest {
protected:
    cChara& Chara(int32_t maxHp = 100, int32_t maxSp = 10)
    {
        cCharaDef def = cTestWorld::CharaDef();
        def.m_nMaxHp = maxHp;
        def.m_nMaxSp = maxSp;
        return m_T.AddChara(def, 5, 5);
    }
};

TEST_F(CharaBaseTest, HitPointsStayInBoundsAndShowTheirChange)
{
    m_T.Build();
    cChara& c = Chara();
    EXPECT_EQ(100, c.m_nHp);
    EXPECT_EQ(0, c.ChangeHp(50, 0, 1));   // never above the maximum
    EXPECT_EQ(100, c.m_nHp);
    EXPECT_EQ(0, c.m_HpDelta.m_nFrames);  // a change of 0 is not shown

    EXPECT_EQ(0, c.ChangeHp(-15, 0, 1));
    EXPECT_EQ(85, c.m_nHp);
    EXPECT_EQ(120, c.m_HpDelta.m_nFrames);
    EXPECT_EQ(42, c.m_HpDelta.m_nGauge);
    EXPECT_DOUBLE_EQ(-7.5, c.m_HpDelta.m_dChange);
    EXPECT_DOUBLE_EQ(-7.5 / 60, c.m_HpDelta.m_dStep);

    // Invincible: only forced changes lower it.
    c.m_Def.m_byInvincible = 1;
    EXPECT_EQ(0, c.ChangeHp(-20, 0, 1));
    EXPECT_EQ(85, c.m_nHp);
    EXPECT_EQ(0, c.ChangeHp(-20, 1, 0));
    EXPECT_EQ(65, c.m_nHp);
    // Reaching 0 answers 1 and shows nothing.
    c.m_HpDelta = {};
    EXPECT_EQ(1, c.ChangeHp(-1000, 1, 1));
    EXPECT_EQ(0, c.m_nHp);
    EXPECT_EQ(0, c.m_HpDelta.m_nFrames);
}

TEST_F(CharaBaseTest, ChangeDisplaysGuardAMaximumOfZero)
{
    m_T.Build();
    cChara& c = Chara(100, 0);
    c.ChangeSp(5, 1);
    EXPECT_EQ(0, c.m_nSp);
    EXPECT_EQ(0, c.m_SpDelta.m_nFrames);
    // A stored maximum of 0 shows no HP change either (and divides by nothing).
    c.m_Def.m_nMaxHp = 0;
    c.ShowHpDelta(5);
    EXPECT_EQ(0, c.m_HpDelta.m_nFrames);

    cChara& d = Chara(100, 10);
    d.m_nSp = 3;
    d.ChangeSp(-3, 1);   // down to 0, and still shown
    EXPECT_EQ(0, d.m_nSp);
    EXPECT_EQ(120, d.m_SpDelta.m_nFrames);
    d.ChangeSp(25, 0);
    EXPECT_EQ(10, d.m_nSp);
}

TEST_F(CharaBaseTest, ImpactsAgainstImpactDefence)
{
    cStageWorld& w = m_T.Build();
    cChara& c = Chara();
    // +5 against 7: the effective impact is 0, the speeds stay, the flag is set.
    c.m_Def.m_byImpactResist = 7;
    c.ApplyImpact(5, 1.0, 0.0);
    EXPECT_EQ(0.0, c.m_dImpactX);
    EXPECT_EQ(1, c.m_bImpacted);
    // -25 against 0 is held at -20.
    c.m_Def.m_byImpactResist = 0;
    c.m_bImpacted = 0;
    c.m_dCarryVX = 2.0;       // moving against the knock-back: stopped
    c.m_dCarryVY = 1e-9;      // too small to count
    c.ApplyImpact(-25, 1.0, 0.0);
    double vx = 0, vy = 0;
    ImpactSpeed(vx, vy, -20, 1.0, 0.0, w.m_dSubSteps);
    EXPECT_DOUBLE_EQ(vx, c.m_dImpactX);
    EXPECT_LT(c.m_dImpactX, 0);
    EXPECT_EQ(0.0, c.m_dCarryVX);
    EXPECT_EQ(1e-9, c.m_dCarryVY);
    // Nothing at all for an impact of 0.
    c.m_bImpacted = 0;
    c.ApplyImpact(0, 1.0, 0.0);
    EXPECT_EQ(0, c.m_bImpacted);
}

TEST_F(CharaBaseTest, ImpactSpeedsDecayToExactlyZero)
{
    m_T.Stage().SetSpeedLevel(2);
    m_T.Build();
    cChara& c = Chara();
    c.m_dImpactX = 0.4;
    c.m_dImpactY = -0.7;
    c.DecayImpactX();
    c.DecayImpactY();
    EXPECT_EQ(0.0, c.m_dImpactX);
    EXPECT_DOUBLE_EQ(-0.2, c.m_dImpactY);
    c.DecayImpactY();
    EXPECT_EQ(0.0, c.m_dImpactY);
}

TEST_F(CharaBaseTest, LandingAndCeilingPutTheBodyOnTheBlockLines)
{
    m_T.Build();
    cChara& c = Chara();
    c.m_dY = 77.7;
    c.m_dY2 = 100.7;
    c.m_dVY = 3;
    c.m_dCarryVY = 1;
    c.m_bJumpBlocked = 1;
    c.LandOnBlock();
    EXPECT_DOUBLE_EQ(72.7, c.m_dY);   // 100 & 31 = 4, and one more
    EXPECT_EQ(0.0, c.m_dVY);
    EXPECT_EQ(0.0, c.m_dCarryVY);
    EXPECT_EQ(1, c.m_bHitBottom);
    EXPECT_EQ(0, c.m_bAirborne);
    EXPECT_EQ(0, c.m_bJumpBlocked);   // a placed character may jump again
    EXPECT_EQ((std::vector<int>{9, 13, 15}), m_Port.CodesOn(c));

    m_Port.m_Fired.clear();
    c.m_dY = 70.5;
    c.m_dVY = -4;
    c.m_dImpactY = -2;
    c.HitCeiling();
    EXPECT_DOUBLE_EQ(96.5, c.m_dY);   // 32 - (70 & 31)
    EXPECT_EQ(1, c.m_bJumpBlocked);
    EXPECT_EQ(1, c.m_bJumpRising);
    EXPECT_EQ(0.0, c.m_dImpactY);
    EXPECT_EQ((std::vector<int>{9, 13, 14}), m_Port.CodesOn(c));
}

TEST_F(CharaBaseTest, CeilingKeepsTheImpactUnderTheOldRule)
{
    m_T.Compat().m_bCompat781 = 1;
    m_T.Build();
    cChara& c = Chara();
    c.m_dImpactY = -2;
    c.HitCeiling();
    EXPECT_EQ(-2.0, c.m_dImpactY);
}

TEST_F(CharaBaseTest, GravityOnlyForWalkersThatMayFall)
{
    cStageWorld& w = m_T.Build();
    cChara& c = Chara();
    struct Case {
        int flying, riding, suspended;
        double impactY;
        bool falls;
    } cases[] = {
        {0, 0, 0, 0, true}, {1, 0, 0, 0, false}, {0, 1, 0, 0, false},
        {0, 0, 1, 0, false}, {0, 0, 0, -1, false}, {0, 0, 0, 1, true},
    };
    for (const Case& k : cases) {
        c.m_bFlying = k.flying;
        c.m_bRiding = k.riding;
        c.m_bMoveSuspended = k.suspended;
        c.m_dImpactY = k.impactY;
        c.m_dVY = 0;
        c.ApplyGravity();
        EXPECT_EQ(k.falls ? w.m_Jump.m_dGravity : 0.0, c.m_dVY);
    }
}

TEST_F(CharaBaseTest, VerticalImpactFoldsIntoTheSpeed)
{
    m_T.Build();
    cChara& c = Chara();
    // A rising knock-back replaces the part already folded in.
    c.m_dImpactY = -3;
    c.m_dPrevImpactY = -4;
    c.m_dVY = -3.5;
    c.ApplyImpactY();
    EXPECT_DOUBLE_EQ(-3 + (-3.5 - -4), c.m_dVY);
    EXPECT_EQ(-3.0, c.m_dPrevImpactY);
    // More than one step slower than the impact folded in before: the speed stays.
    c.m_dImpactY = 1;
    c.m_dPrevImpactY = 3;
    c.m_dVY = 0.5;
    c.ApplyImpactY();
    EXPECT_EQ(0.5, c.m_dVY);
    EXPECT_EQ(1.0, c.m_dPrevImpactY);
    // A downward impact is cancelled on a ride.
    c.m_bRiding = 1;
    c.m_dImpactY = 2;
    c.ApplyImpactY();
    EXPECT_EQ(0.0, c.m_dImpactY);
    EXPECT_EQ(0.0, c.m_dPrevImpactY);
}

TEST_F(CharaBaseTest, GiantFootRuleBySwitches)
{
    struct Case {
        int c831, c261, graphicFlag;
        bool bodyRule;
    } cases[] = {
        {0, 0, 0, true}, {0, 0, 1, false}, {1, 1, 0, true}, {1, 1, 1, true}, {1, 0, 0, false}, {1, 0, 1, false},
    };
    for (const Case& k : cases) {
        m_T.Compat().m_bCompat831 = k.c831;
        m_T.Compat().m_bCompat261 = k.c261;
        cStageWorld& w = m_T.Build();
        cChara& c = Chara();
        c.m_nBaseH = 24;
        c.m_nH = 48;
        c.m_nBaseDispH = 32;
        c.m_nBaseDispOffY = 8;
        c.m_dY = 500;
        c.AdjustYForGiant(2, 1, k.graphicFlag, w.m_ScrollY);
        EXPECT_EQ(k.bodyRule ? 500.0 - 24 : 500.0 - (32 - 8), c.m_dY);
        c.m_dY = 500;
        c.AdjustYForGiant(3, 3, k.graphicFlag, w.m_ScrollY);
        EXPECT_EQ(500.0, c.m_dY);
    }
}

TEST_F(CharaBaseTest, HitBoxCentresOrStandsOnTheCell)
{
    m_T.Build();
    cChara& c = Chara();
    c.m_nDispOffX = 8;
    c.m_nDispOffY = 8;
    c.SetHitBox(1, 12, 24);
    EXPECT_EQ(2, c.BodyRect().m_nOffX);
    EXPECT_EQ(0, c.BodyRect().m_nOffY);
    EXPECT_EQ(12, c.BodyRect().m_nBaseW);
    c.SetHitBox(0, 13, 15);
    EXPECT_EQ(16 - 8 - 6, c.BodyRect().m_nOffX);
    EXPECT_EQ(16 - 8 - 7, c.BodyRect().m_nOffY);
}

TEST_F(CharaBaseTest, AnimationSetBecomesTheStepTable)
{
    cAnimeSet set;
    set.m_Animes.resize(2);
    set.m_Animes[0].m_Frames.resize(2);
    set.m_Animes[0].m_Frames[0].m_nCell = 3;
    set.m_Animes[0].m_Frames[0].m_nTime = 2;
    set.m_Animes[0].m_Frames[1].m_nCell = 4;
    set.m_Animes[0].m_Frames[1].m_nTime = 1;
    set.m_Animes[1].m_Frames.resize(1);
    set.m_Animes[1].m_Frames[0].m_nCell = 9;
    set.m_Animes[1].m_Frames[0].m_nTime = 5;
    m_T.Database().m_AnimeSetList.push_back(set);
    const int index = static_cast<int>(m_T.Database().m_AnimeSetList.size()) - 1;
    m_T.Build();
    cChara& c = Chara();
    c.m_Anim.SetAnim(1, 1);
    c.SetAnime(index, 0);
    ASSERT_EQ(2u, c.m_Anim.Table().size());
    EXPECT_EQ((AnimStepTable{{3, 12, 1}, {4, 6, 1}, {ANIMCODE_LOOP, 0, 1}}), c.m_Anim.Table()[0]);
    EXPECT_EQ((AnimStepTable{{9, 30, 1}, {ANIMCODE_LOOP, 0, 1}}), c.m_Anim.Table()[1]);
    EXPECT_EQ(1, c.m_Anim.Anim());   // the current animation number is kept
    // The same set again changes nothing unless forced.
    c.m_Anim.Step();
    c.SetAnime(index, 0);
    EXPECT_EQ(1, c.m_Anim.Tick());
}

} // namespace
} // namespace tv::test
