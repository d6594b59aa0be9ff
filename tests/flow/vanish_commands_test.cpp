/*
 * Runs the vanish command through the character table (type 24) and the item table (type 9) and
 * reads what it leaves in the world. Its three parameters are what goes, a group, and whether
 * things off the screen count too. A first parameter of 0 takes the characters of the group, 1 its
 * shots, and 2 to 5 follow the caller's links to its children and shots. Characters are only
 * flagged and the hero drops to 0 HP instead, while shots leave the shot list or are marked in it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "flow/command_table.h"
#include "flow/flow_test_util.h"
#include "flow/vanish_commands.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/shot.h"
#include "play/stage_world.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

// The fixture pointers and the references from Appeared stay in use while more characters are
// added, so these tests need a character to keep its address in the world.
class VanishTest : public cWorldTest {
protected:
    void SetUp() override
    {
        cWorldTest::SetUp();
        m_T.Build();
        cCharaDef heroDef = cTestWorld::CharaDef();
        heroDef.m_byKind = 0;
        m_pHero = &m_T.AddHero(heroDef, 2, 10);
        m_pA = &Appeared(5, 10);
    }
    cChara& Appeared(int bx, int by, int group = 0)
    {
        cCharaDef def = cTestWorld::CharaDef();
        def.m_byGroup = static_cast<uint8_t>(group);
        cChara& c = m_T.AddChara(def, bx, by);
        // Both flags are set because the command passes over a character that has not appeared
        // and, by default, one off the screen. A test clears one of them afterwards to single out
        // that condition.
        c.m_bAppear = 1;
        c.m_bOnScreen = 1;
        return c;
    }
    // A child summoned by the parent (the back link of the parent slot).
    void Summon(cCharaBase& parent, cCharaBase& child)
    {
        child.m_pParent = &parent;
        parent.m_BackLinks.push_back({&child, LINK_PARENT});
    }
    // A shot of the group fired by the owner, appeared and on screen.
    cShot& Fire(cCharaBase& owner, int group = 0)
    {
        cShot temp(group);
        temp.m_bAppear = 1;
        temp.m_bOnScreen = 1;
        temp.m_pWorld = &m_T.World();
        // The links below are made on the shot held in the list, because temp ends with this call.
        cShot& s = m_T.World().m_Shots.Add(temp);
        s.m_pOwner = &owner;
        owner.m_ShotLinks.push_back({&s, LINK_PARENT});
        return s;
    }
    static cFlowCommand With(int type, std::vector<int32_t> params, int kind = 0)
    {
        cFlowCommand c = Cmd(type, 0, false, kind);
        c.m_vParams = std::move(params);
        return c;
    }
    // Runs the vanish through the character table, as a flow of the character would.
    void RunChara(cCharaBase& chara, std::vector<int32_t> params)
    {
        cFlowCommand c = With(24, std::move(params));
        cCommandState s;
        s.m_pCmd = &c;
        // A failed ASSERT leaves this helper only; the calling test still goes on to its own
        // checks.
        ASSERT_NE(nullptr, CharaCommandTable[24]);
        CharaCommandTable[24](chara, s);
    }
    bool Alive(const cShot* p)
    {
        // Compares addresses without reading through p, so p may belong to an erased shot. The
        // answer holds as long as no shot was added since, because a new one could take the old
        // address.
        for (const cShot& s : m_T.World().m_Shots)
            if (&s == p) return true;
        return false;
    }
    cHero* m_pHero = nullptr;
    cChara* m_pA = nullptr;
};

TEST_F(VanishTest, GroupCharactersOnScreenOrEverywhere)
{
    // Each of the first three neighbours misses one condition: off the screen, not appeared, or
    // group 3 instead of 0. Only b meets them all.
    cChara& off = Appeared(7, 10);
    off.m_bOnScreen = 0;
    cChara& unseen = Appeared(8, 10);
    unseen.m_bAppear = 0;
    cChara& other = Appeared(9, 10, 3);
    cChara& b = Appeared(6, 10);

    RunChara(*m_pA, {0, 0, 0});
    EXPECT_EQ(1, m_pA->m_bVanish);   // flagged only, the play step removes it
    EXPECT_EQ(1, b.m_bVanish);
    EXPECT_EQ(0, off.m_bVanish);
    EXPECT_EQ(0, unseen.m_bVanish);
    EXPECT_EQ(0, other.m_bVanish);
    EXPECT_EQ(1, m_T.World().m_bKillCheck);

    // A third parameter of 1 lifts the screen condition alone: the character that has not appeared
    // is still passed over.
    RunChara(*m_pA, {0, 0, 1});
    EXPECT_EQ(1, off.m_bVanish);
    EXPECT_EQ(0, unseen.m_bVanish);
}

TEST_F(VanishTest, OnlyItselfSetsNoKillCheck)
{
    RunChara(*m_pA, {0, 0, 1});
    EXPECT_EQ(1, m_pA->m_bVanish);
    EXPECT_EQ(0, m_T.World().m_bKillCheck);
}

TEST_F(VanishTest, TheHerosGroupTakesTheHerosHp)
{
    m_pHero->m_nHp = 10;
    m_pHero->m_bAppear = 1;
    m_pHero->m_bOnScreen = 0;
    cChara& mate = Appeared(6, 10, m_pHero->Group());
    // The hero is off the screen, so this run spares it and takes only the mate; the next run,
    // with 1 as the third parameter, reaches it.
    RunChara(*m_pA, {0, m_pHero->Group(), 0});   // on screen only: the hero is not
    EXPECT_EQ(10, m_pHero->m_nHp);
    EXPECT_EQ(1, mate.m_bVanish);
    RunChara(*m_pA, {0, m_pHero->Group(), 1});
    EXPECT_EQ(0, m_pHero->m_nHp);
    EXPECT_EQ(0, m_pHero->m_bVanish);
    EXPECT_EQ(1, m_T.World().m_bKillCheck);
}

TEST_F(VanishTest, ItemFormVanishesAndTheHeroLosesItsHp)
{
    m_pHero->m_nHp = 10;
    cChara& c = Appeared(6, 10, 2);
    c.m_bVanish = 0;
    ASSERT_NE(nullptr, FlowCommandTable[9]);
    // Kind 1 makes this the item form, with the same parameters: characters (0) of group 2,
    // anywhere (1).
    cFlowCommand item = With(9, {0, 2, 1}, 1);
    EXPECT_EQ(0, FlowCommandTable[9](*m_pHero, item));
    EXPECT_EQ(1, c.m_bVanish);
    EXPECT_EQ(1, m_T.World().m_bKillCheck);
    // The hero leaves through its HP.
    m_pHero->m_bAppear = 1;
    cChara& parent = Appeared(7, 10);
    Summon(parent, *m_pHero);
    RunChara(parent, {2, 0, 0});
    EXPECT_EQ(0, m_pHero->m_nHp);
    EXPECT_EQ(0, m_pHero->m_bVanish);
}

TEST_F(VanishTest, GroupShotsAreErasedOrMarkedDuringTheAttackPass)
{
    cShot& s1 = Fire(*m_pA, 1);
    cShot& s2 = Fire(*m_pA, 1);
    cShot& off = Fire(*m_pA, 1);
    off.m_bOnScreen = 0;
    cShot& other = Fire(*m_pA, 2);

    // During the attack pass matching shots stay in the list and are only marked, so the count
    // remains 4.
    m_T.World().m_bInAttackPass = 1;
    RunChara(*m_pA, {1, 1, 0});
    EXPECT_TRUE(s1.Discarded());
    EXPECT_TRUE(s2.Discarded());
    EXPECT_FALSE(off.Discarded());
    EXPECT_EQ(4u, m_T.World().m_Shots.size());

    m_T.World().m_bInAttackPass = 0;
    // Outside the pass the shots are erased, the two already marked and the one off the screen
    // included: 4 becomes 1.
    RunChara(*m_pA, {1, 1, 1});
    EXPECT_EQ(1u, m_T.World().m_Shots.size());
    EXPECT_TRUE(Alive(&other));
    EXPECT_TRUE(m_T.World().m_Shots.Group(1).empty());
    EXPECT_EQ(1u, m_T.World().m_Shots.Group(2).size());
    // The owner's links went with the shots.
    ASSERT_EQ(1u, m_pA->m_ShotLinks.size());
    EXPECT_EQ(&other, m_pA->m_ShotLinks[0].m_pShot);
}

TEST_F(VanishTest, ChildrenAndTheirShotsByMode)
{
    // The child and grandchild columns show that the walk goes down more than one level. The last
    // column stands for the shots of both, as neither goes without the other.
    struct Row {
        int what;
        bool ownShotGoes, childGoes, grandchildGoes, childShotGoes;
    } rows[] = {
        {2, false, true, true, false},
        {3, true, false, false, false},
        {4, true, true, true, true},
        {5, false, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Characters of earlier rows stay in the world, but nothing links them to the new parent,
        // so only the shots need clearing.
        m_T.World().m_Shots.Clear();
        cChara& parent = Appeared(6, 10);
        cChara& child = Appeared(7, 10);
        cChara& grandchild = Appeared(8, 10);
        cChara& hidden = Appeared(9, 10);
        hidden.m_bAppear = 0;
        Summon(parent, child);
        Summon(child, grandchild);
        Summon(parent, hidden);
        // A target link (slot 0) is not a child.
        cChara& watcher = Appeared(10, 10);
        parent.m_BackLinks.push_back({&watcher, 0});
        cShot* own = &Fire(parent);
        cShot* childShot = &Fire(child);
        cShot* grandShot = &Fire(grandchild);

        RunChara(parent, {r.what, 0, 0});
        EXPECT_EQ(0, parent.m_bVanish);
        EXPECT_EQ(r.childGoes, child.m_bVanish == 1);
        EXPECT_EQ(r.grandchildGoes, grandchild.m_bVanish == 1);
        EXPECT_EQ(0, hidden.m_bVanish);
        EXPECT_EQ(0, watcher.m_bVanish);
        EXPECT_EQ(r.ownShotGoes, !Alive(own));
        EXPECT_EQ(r.childShotGoes, !Alive(childShot));
        EXPECT_EQ(r.childShotGoes, !Alive(grandShot));
    }
}

TEST_F(VanishTest, ACycleOfParentLinksEnds)
{
    cChara& b = Appeared(6, 10);
    Summon(*m_pA, b);
    Summon(b, *m_pA);
    cShot* s = &Fire(b);
    // The walk goes from m_pA to b and back to m_pA, which is flagged as the child of b. Following
    // the links without noticing the repeat would never return.
    RunChara(*m_pA, {5, 0, 0});
    EXPECT_EQ(1, b.m_bVanish);
    EXPECT_EQ(1, m_pA->m_bVanish);
    EXPECT_FALSE(Alive(s));
}

} // namespace
} // namespace tv::test
