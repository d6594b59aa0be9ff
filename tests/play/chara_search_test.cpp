// The character searches: filters, the newest link first, and the nearest character
// with on-screen characters first.
#include <gtest/gtest.h>

#include "play/chara_fixture.h"
#include "play/chara_search.h"

namespace tv::test {
namespace {

// Checks the character searches against groups built by hand. At() adds a character to the world,
// gives it a screen box and visibility directly, and appends it to m_Group, so the order of the
// calls is the order the searches see. Each test builds the world first, then places characters
// and compares the returned pointer, with null for no match.
class CharaSearchTest : public cCharaTest {
protected:
    cChara& At(int left, int top, int onScreen = 1, const cCharaDef& def = cTestWorld::CharaDef())
    {
        cChara& c = m_T.AddChara(def, 1, 1);
        // Edges are inclusive: left + 31 gives 32 dots, so a box at 100 has its centre at 116.
        c.m_ScreenRect = {left, top, left + 31, top + 31};
        c.m_nDispW = c.m_nDispH = 32;
        c.m_bAppear = 1;
        c.m_bOnScreen = onScreen;
        m_Group.push_back(&c);
        return c;
    }

    std::list<cCharaBase*> m_Group;
};

TEST_F(CharaSearchTest, FiltersAndTheVariableTest)
{
    m_T.Build();
    cChara& a = At(0, 0);
    cChara& b = At(50, 0);
    cChara& c = At(100, 0);
    a.SetDead(1);
    b.m_Def.m_byBlockChara = 1;
    c.m_CharaVars[2] = -9;
    CharaFilter f;
    EXPECT_EQ(&b, FindCharaInGroup(m_Group, f));   // the dead one never
    f.m_bSkipSolid = 1;
    EXPECT_EQ(&c, FindCharaInGroup(m_Group, f));
    // With a dead and b skipped as solid, c is the only candidate left, so each case below yields
    // c or null by the variable test alone.
    f.m_bVarTest = 1;
    f.m_nVar = 2;
    struct Case {
        int op;
        int32_t value;
        bool passes;
    } cases[] = {{0, -9, true}, {1, -9, false}, {2, -9, true}, {3, -10, false}, {4, -10, true},
                 {5, -9, false}, {6, 3, true}, {6, 0, true}, {7, 0, false}, {7, 4, true}, {8, 0, false}};
    for (const Case& k : cases) {
        f.m_nOp = k.op;
        f.m_nValue = k.value;
        EXPECT_EQ(k.passes ? &c : nullptr, FindCharaInGroup(m_Group, f)) << k.op << " " << k.value;
    }
    // Clearing the filter lets the solid b match again, so only the id skip moves the answer on to
    // c.
    f = {};
    f.m_bSkipId = 1;
    f.m_nSkipId = b.Id();
    EXPECT_EQ(&c, FindCharaInGroup(m_Group, f));
}

TEST_F(CharaSearchTest, NearestPrefersCharactersOnScreen)
{
    m_T.Build();
    cChara& off = At(100, 100, 0);   // centre (116, 116)
    cChara& onFar = At(300, 300);    // centre (316, 316)
    CharaFilter f;
    // From (120, 120) off is 4 dots away on each axis and onFar 196. Mode 0 still takes the one on
    // screen, mode 1 goes by distance alone, and mode 2 accepts only characters on screen.
    EXPECT_EQ(&onFar, FindNearestChara(120, 120, m_Group, 0, f));
    EXPECT_EQ(&off, FindNearestChara(120, 120, m_Group, 1, f));
    EXPECT_EQ(&onFar, FindNearestChara(120, 120, m_Group, 2, f));
    // A character that has not appeared is no candidate even with its on-screen flag set, so mode
    // 0 falls back to off and mode 2 finds nothing.
    onFar.m_bAppear = 0;
    EXPECT_EQ(&off, FindNearestChara(120, 120, m_Group, 0, f));
    EXPECT_EQ(nullptr, FindNearestChara(120, 120, m_Group, 2, f));
    // Ties go to the first in the list.
    onFar.m_bAppear = 1;
    cChara& twin = At(300, 300);
    EXPECT_EQ(&onFar, FindNearestChara(316, 316, m_Group, 1, f));
    (void)twin;
}

TEST_F(CharaSearchTest, LinksAreWalkedFromTheNewest)
{
    m_T.Build();
    cChara& a = At(0, 0);
    cChara& b = At(0, 0);
    cCharaDef otherGroup = cTestWorld::CharaDef();
    otherGroup.m_byGroup = 3;
    cChara& c = At(0, 0, 1, otherGroup);
    std::vector<TargetLink> links = {{&a, 1}, {&b, 1}, {&c, 1}, {&a, 2}};
    CharaFilter f;
    // Walking back from the end, {a, 2} fails on the link number and c on its group, which leaves
    // b ahead of the older a.
    EXPECT_EQ(&b, FindLinkedChara(links, 1, 1, 0, f));   // c is of another group
    // The fourth argument set to 1 lifts the group test, so the newer c wins.
    EXPECT_EQ(&c, FindLinkedChara(links, 1, 1, 1, f));
    EXPECT_EQ(&a, FindLinkedChara(links, 2, 1, 0, f));
    EXPECT_EQ(nullptr, FindLinkedChara(links, 0, 1, 0, f));
}

} // namespace
} // namespace tv::test
