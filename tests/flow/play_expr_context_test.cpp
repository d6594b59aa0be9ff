/*
 * Runs short expression texts on a small live stage and checks what they leave in the game's
 * state. The fixture puts a hero and two characters on the stage, and Run evaluates a text on
 * behalf of m_pSelf. Bare names such as hp therefore read and write m_pSelf, pl reaches the hero,
 * and tg reaches m_pOther through the first target slot. C, S and v variables land in the
 * progress, the stage and the executing character respectively.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/play_expr_context.h"
#include "play/units.h"
#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "support/logged_fixture.h"
#include "support/world/test_world.h"

namespace tv {
namespace {

// Expressions evaluated against a live test stage.
class StageExpressionTest : public test::cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        SeedRandom(1);
        m_T.Build();
        cCharaDef heroDef = test::cTestWorld::CharaDef();
        heroDef.m_byKind = 0;
        heroDef.m_nMaxHp = 500;
        m_pHero = &m_T.AddHero(heroDef, 2, 9);
        cCharaDef def = test::cTestWorld::CharaDef();
        def.m_nMaxHp = 200;
        def.m_nMaxSp = 40;
        m_pSelf = &m_T.AddChara(def, 5, 9);
        m_pOther = &m_T.AddChara(def, 8, 9);
        m_pHero->m_nHp = 300;
        m_pSelf->m_nHp = 100;
        m_pOther->m_nHp = 100;
        // Both tg and tg1 resolve to this first slot; the null ones let a test address a target
        // that is not there.
        m_pSelf->m_Targets = {m_pOther, nullptr, nullptr, nullptr};
    }
    void TearDown() override
    {
        // Applies to the tests that abandon an expression too: a bad status may show a box but
        // must not request the close.
        EXPECT_FALSE(IsCloseRequested());
        cLoggedGameRootFixture::TearDown();
    }

    // Gives 1 when the text was carried out and 0 when it was abandoned, as with a status of no
    // object or an empty target.
    int Run(const std::string& text) { return RunCodeOnStage(text, *m_pSelf); }
    cStageWorld& World() { return m_T.World(); }

    test::cTestWorld m_T;
    cHero* m_pHero = nullptr;
    cChara* m_pSelf = nullptr;
    cChara* m_pOther = nullptr;
};

TEST_F(StageExpressionTest, VariablesAndStatusesReadAndWritten)
{
    m_T.Progress().m_Vars[2] = 40;
    EXPECT_EQ(1, Run("C1 = C2 + hp"));
    EXPECT_EQ(140, m_T.Progress().m_Vars[1]);
    // One text may hold several assignments with no separator: 300 / 3 puts 100 in S5, then v2
    // takes the target's maximum of 200.
    EXPECT_EQ(1, Run("S5 = pl.hp / 3 v2 = tg.mhp"));
    EXPECT_EQ(100, World().m_StageVars[5]);
    EXPECT_EQ(200, m_pSelf->m_CharaVars[2]);
    // Out-of-range values are stored at the nearest limit instead of being rejected: -2000000
    // becomes -999999, 300 becomes 99, 9 becomes 7 and 1000 becomes 119. The 77 is within range
    // and stays.
    EXPECT_EQ(1, Run("tg1.power = -2000000 cid = 300 z = 9 mark = 1000 stop = 77"));
    EXPECT_EQ(-999999, m_pOther->m_Def.m_nPower);
    EXPECT_EQ(99, m_pSelf->m_Def.m_byCharaId);
    EXPECT_EQ(7, m_pSelf->m_Def.m_byZ);
    EXPECT_EQ(119, m_pSelf->m_Def.m_wMarkNo);
    EXPECT_EQ(77, m_pSelf->m_Def.m_wStop);
    EXPECT_EQ(1, Run("imp = -50 impd = 50 def = 5 getsc = 12 v8 = imp"));
    EXPECT_EQ(-20, m_pSelf->m_Def.m_byImpact);
    EXPECT_EQ(20, m_pSelf->m_Def.m_byImpactResist);
    EXPECT_EQ(5, m_pSelf->m_Def.m_nDefence);
    EXPECT_EQ(12, m_pSelf->m_Def.m_nScore);
    EXPECT_EQ(0, m_pSelf->m_CharaVars[8]);   // read before the assignment
}

TEST_F(StageExpressionTest, HpAssignmentsAndKillCheck)
{
    EXPECT_EQ(1, Run("hp = 99999"));   // kept below the maximum
    EXPECT_EQ(200, m_pSelf->m_nHp);
    EXPECT_EQ(1, Run("tg.hp = 0"));
    EXPECT_EQ(0, m_pOther->m_nHp);
    EXPECT_EQ(1, World().m_bKillCheck);
    // Cleared by hand so that the last check can tell whether lowering the maximum raises it
    // again; HP ends at 1 there, not 0.
    World().m_bKillCheck = 0;
    EXPECT_EQ(1, Run("mhp = 0"));   // at least 1, and HP follows
    EXPECT_EQ(1, m_pSelf->m_Def.m_nMaxHp);
    EXPECT_EQ(1, m_pSelf->m_nHp);
    EXPECT_EQ(0, World().m_bKillCheck);
}

TEST_F(StageExpressionTest, SystemValuesOfTheStage)
{
    cStageWorld& w = World();
    w.m_nTime = 300;
    m_T.Progress().m_nStageScore = 1200;
    w.m_ScrollX.SetAutoScroll(1, 10, w.m_dSubSteps);
    EXPECT_EQ(1, Run("C1 = time + score"));
    EXPECT_EQ(1500, m_T.Progress().m_Vars[1]);
    // The speed stops at 480 and the per-substep speed is derived again from that limited value; a
    // negative time becomes 0.
    EXPECT_EQ(1, Run("scrlx = 1000 time = -5 score = 7"));
    EXPECT_EQ(480, w.m_ScrollX.m_nAutoSpeed);
    EXPECT_DOUBLE_EQ(480 * 0.1 / w.m_dSubSteps, w.m_ScrollX.m_dAutoSpeed);
    EXPECT_EQ(0, w.m_nTime);
    EXPECT_EQ(7, m_T.Progress().m_nStageScore);
    m_T.Progress().m_nLives = 999999;
    // A count of 999999 reads as 100, and assigning to life leaves the stored count alone.
    EXPECT_EQ(1, Run("C1 = life life = 5"));
    EXPECT_EQ(100, m_T.Progress().m_Vars[1]);
    EXPECT_EQ(999999, m_T.Progress().m_nLives);
    w.m_bUnlimitedLivesReadZero = 1;
    EXPECT_EQ(1, Run("C1 = life"));
    EXPECT_EQ(0, m_T.Progress().m_Vars[1]);
    w.m_Compat.m_bCompat752 = 1;   // the old splice: 2 * 3 + 4 gives 6
    EXPECT_EQ(1, Run("C1 = 2 * 3 + 4"));
    EXPECT_EQ(6, m_T.Progress().m_Vars[1]);
}

TEST_F(StageExpressionTest, HeroSightRebuildsTheMask)
{
    EXPECT_EQ(1, Run("sight = 30"));   // a character's sight is only stored
    EXPECT_EQ(30, m_pSelf->m_Def.m_bySight);
    EXPECT_EQ(0, World().m_bSightMaskStale);
    // For the hero the value is also converted to dots, and the mask is only marked stale here.
    EXPECT_EQ(1, Run("pl.sight = 12"));
    EXPECT_EQ(HblToDot(12), m_pHero->m_nSightDots);
    EXPECT_EQ(1, World().m_bSightMaskStale);
}

// A status of no object abandons the expression with one box per running command,
// and never closes the game.
TEST_F(StageExpressionTest, StatusOfNoObjectIsShownOncePerCommand)
{
    cCommandState first, second;
    // The running command's address decides whether a box has been shown, so the second failure
    // under the same command adds none.
    World().m_Cur.m_pCurCmd = &first;
    EXPECT_EQ(0, Run("sys.hp = 1"));
    EXPECT_EQ(0, Run("C1 = sys.mhp"));
    ASSERT_EQ(1u, m_pBoxes->Count());
    EXPECT_NE(std::string::npos, m_pBoxes->Boxes()[0].m_strText.find("hp"));
    EXPECT_NE(std::string::npos, m_pBoxes->Boxes()[0].m_strText.find("\n式 (expression): \"sys.hp = 1\""));
    World().m_Cur.m_pCurCmd = &second;
    EXPECT_EQ(0, Run("sys.v1 = 1"));
    EXPECT_EQ(2u, m_pBoxes->Count());
    EXPECT_EQ(0, m_T.Progress().m_Vars[1]);
    // An empty target slot stays silent.
    EXPECT_EQ(0, Run("tg2.hp = 0"));
    EXPECT_EQ(2u, m_pBoxes->Count());
    // The commands are locals of this test while the world belongs to the fixture, so the pointer
    // must not outlive them.
    World().m_Cur.m_pCurCmd = nullptr;
}

} // namespace
} // namespace tv
