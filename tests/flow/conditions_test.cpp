// Conditions: the comparison operators (INT_MIN and divisors of 0 included), list
// modes, the latching users, status conditions 2 and 3 and the distance condition.
#include <climits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "flow/conditions.h"
#include "flow/flow_firing.h"
#include "flow/flow_test_util.h"
#include "kernel/close_request.h"

namespace tv::test {
namespace {

TEST(CompareValuesTest, Table)
{
    const struct {
        int32_t v, c;
        int op;
        bool want;
    } rows[] = {
        {3, 3, 0, true},          {3, 4, 1, true},       {4, 4, 2, true},        {4, 5, 3, true},
        {5, 4, 4, true},          {4, 4, 4, false},      {4, 5, 5, true},        {7, 0, 6, true},
        {7, 0, 7, false},         {-6, 3, 6, true},      {-6, -3, 6, true},      {7, 3, 7, true},
        {INT_MIN, -1, 6, true},   {INT_MIN, -1, 7, false}, {INT_MIN, INT_MIN, 6, true},
        {INT_MIN, 3, 7, true},    {3, INT_MIN, 6, false}, {1, 1, 8, false},      {1, 1, 255, false},
    };
    for (const auto& r : rows) EXPECT_EQ(r.want, CompareValues(r.v, r.c, r.op)) << r.v << " " << r.c << " " << r.op;
}

class ConditionsTest : public cWorldTest {
protected:
    void SetUp() override
    {
        cWorldTest::SetUp();
        m_T.Build();
    }
    cStageWorld& W() { return m_T.World(); }
};

TEST_F(ConditionsTest, ListModesAndVariables)
{
    W().m_StageVars[3] = 7;
    m_T.Progress().m_Vars[1000] = -2;
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 5, 10);
    c.m_CharaVars[8] = 4;
    cCond stage = StageVarIs(3, 7), common, chara, none;
    common.m_byKind = 1;
    common.m_wIndex = 1000;
    common.m_nValue = 0;
    common.m_byOp = 5;   // < 0
    chara.m_byKind = 3;
    chara.m_wIndex = 8;
    chara.m_nValue = 2;
    chara.m_byOp = 6;    // divisible by 2
    EXPECT_TRUE(CheckCondList(W(), {}, 0, &c));
    EXPECT_FALSE(CheckCondList(W(), {}, 1, &c));
    EXPECT_TRUE(CheckCondList(W(), {stage, common, chara}, 0, &c));
    EXPECT_FALSE(CheckCondList(W(), {stage, none}, 0, &c));
    EXPECT_TRUE(CheckCondList(W(), {none, chara}, 1, &c));
    EXPECT_FALSE(CheckCondList(W(), {stage}, 2, &c));
    EXPECT_FALSE(CheckCondList(W(), {chara}, 0, nullptr));   // a character test without one
    cCond kind9 = stage;
    kind9.m_byKind = 9;
    EXPECT_FALSE(CheckCond(W(), kind9, &c));
}

TEST_F(ConditionsTest, LatchingUsers)
{
    cCharaDef def = cTestWorld::CharaDef();
    def.m_vFlows = {Flow(0, {Cmd(1, 1)}), Flow(0, {Cmd(1, 1)}), Flow(0, {Cmd(1, 1)})};
    def.m_vFlows[0].m_vConds = {StageVarIs(0, 1)};
    def.m_vFlows[0].m_byCondLatch = 1;
    def.m_vFlows[1].m_vConds = {StageVarIs(0, 1)};
    def.m_vFlows[2].m_byCondMode = 1;            // empty list: holds whatever the mode
    cChara& c = m_T.AddChara(def, 5, 10);
    EXPECT_TRUE(CheckFlowConds(c.m_FlowStates[2], c));
    W().m_StageVars[0] = 1;
    EXPECT_TRUE(CheckFlowConds(c.m_FlowStates[0], c));
    EXPECT_TRUE(CheckFlowConds(c.m_FlowStates[1], c));
    W().m_StageVars[0] = 0;
    EXPECT_TRUE(CheckFlowConds(c.m_FlowStates[0], c));    // latched
    EXPECT_FALSE(CheckFlowConds(c.m_FlowStates[1], c));   // held once, but no latch byte

    // A block's list, in a cell of the world's map: the map keeps the latch.
    cBlockDef block;
    block.m_vConds = {StageVarIs(0, 1)};
    block.m_byCondLatch = 1;
    cBlockMap& map = W().m_BlockMap;
    map.SetCell(0, map.CellOf(block));
    EXPECT_FALSE(CheckBlockConds(W(), block, false));
    EXPECT_FALSE(map.ConditionsHold(0));
    EXPECT_FALSE(map.Cell(0).Latched());
    W().m_StageVars[0] = 1;
    EXPECT_TRUE(map.ConditionsHold(0));
    EXPECT_TRUE(map.Cell(0).Latched());
    W().m_StageVars[0] = 0;
    EXPECT_FALSE(CheckBlockConds(W(), block, false));
    EXPECT_TRUE(CheckBlockConds(W(), block, true));
    // The block map asks through its world.
    EXPECT_TRUE(map.ConditionsHold(0));
}

TEST_F(ConditionsTest, StatusTwoAndThree)
{
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 5, 10);
    cChara& t = m_T.AddChara(cTestWorld::CharaDef(), 7, 10);
    SetTargetSlot(c, 0, &t, 1);
    t.m_Def.m_byGiant = 3;
    W().m_ScrollY.m_bAutoScroll = 1;
    cCond s2;
    s2.m_byKind = 5;
    s2.m_byLeftWho = 1;
    s2.m_byLeftWhat = 5;     // giant scale
    s2.m_wIndex = 3;
    EXPECT_TRUE(CheckCond(W(), s2, &c));
    s2.m_byLeftWho = 2;      // empty slot
    EXPECT_FALSE(CheckCond(W(), s2, &c));
    s2.m_byLeftWho = 5;      // system: vertical auto-scroll
    s2.m_byLeftWhat = 1;
    s2.m_wIndex = 1;
    EXPECT_TRUE(CheckCond(W(), s2, &c));
    s2.m_byLeftWhat = 2;
    EXPECT_FALSE(CheckCond(W(), s2, &c));

    cCond exists;
    exists.m_byKind = 6;
    exists.m_byLeftWho = 2;  // target 2: empty
    exists.m_byLeftWhat = 4;
    EXPECT_FALSE(CheckCond(W(), exists, &c));
    exists.m_byOp = 1;
    EXPECT_TRUE(CheckCond(W(), exists, &c));
    cCond facing = exists;   // facing on an empty slot: false even negated
    facing.m_byLeftWhat = 0;
    EXPECT_FALSE(CheckCond(W(), facing, &c));
    facing.m_byLeftWho = 0;
    facing.m_byOp = 0;
    c.m_nDir = 0;
    EXPECT_TRUE(CheckCond(W(), facing, &c));
    cCond ground = facing;
    ground.m_byLeftWhat = 2;
    c.m_bAirborne = 1;
    EXPECT_FALSE(CheckCond(W(), ground, &c));
    c.m_bRiding = 1;
    EXPECT_TRUE(CheckCond(W(), ground, &c));
}

TEST_F(ConditionsTest, DistanceOnAnEmptySlotFailsEvenOutsideAndTheCircleMeasuresCentres)
{
    m_T.AddHero(cTestWorld::CharaDef(), 5, 10);
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 8, 10);   // 96 dots to the right
    cCond d;
    d.m_byKind = 7;
    d.m_byLeftWho = 1;       // target 1: empty
    d.m_byOp = 1;            // outside
    d.m_byShape = 6;
    EXPECT_FALSE(CheckCond(W(), d, &c));
    d.m_byLeftWho = 0;       // the hero
    d.m_byOp = 0;
    d.m_nValue = 6;          // 96 dots
    d.m_wRightIndex = -1;
    EXPECT_FALSE(CheckCond(W(), d, &c));
    d.m_wRightIndex = 0;
    EXPECT_TRUE(CheckCond(W(), d, &c));
    d.m_byOp = 1;
    EXPECT_FALSE(CheckCond(W(), d, &c));
    d.m_byShape = 9;         // no such shape: never within
    EXPECT_TRUE(CheckCond(W(), d, &c));
}

// The six span shapes measure the hero from the character's display rectangle: three
// blocks (96 dots, 64 between the edges) to its side or above it, within 5 half blocks
// and not within 3; "front" and "back" take the side by the character's facing.
TEST_F(ConditionsTest, DistanceShapesBySideAndFacing)
{
    cHero& hero = m_T.SetUpHero(cTestWorld::CharaDef(), 5, 10);
    cChara& c = m_T.SetUpChara(cTestWorld::CharaDef(), 8, 10);
    struct Case {
        int shape;
        int dx, dy;      // the hero's place in blocks from the character
        uint32_t facing;
        bool near, far;  // within 5 half blocks, within 3
    };
    const std::vector<Case> cases = {
        {0, 3, 0, 1, true, false},  {0, -3, 0, 0, true, false}, {0, 0, -3, 1, true, true},
        {1, 3, 0, 1, true, false},  {1, 3, 0, 0, false, false}, {1, -3, 0, 0, true, false},
        {2, 3, 0, 1, false, false}, {2, 3, 0, 0, true, false},  {2, -3, 0, 1, true, false},
        {3, 0, -3, 1, true, false}, {3, 0, 3, 0, true, false},  {3, 3, 0, 1, true, true},
        {4, 0, -3, 0, true, false}, {4, 0, -3, 1, false, false}, {4, 0, 3, 1, true, false},
        {5, 0, -3, 1, true, false}, {5, 0, -3, 0, false, false}, {5, 0, 3, 0, true, false},
    };
    for (const Case& k : cases) {
        hero.m_dX = c.m_dX + 32 * k.dx;
        hero.m_dY = c.m_dY + 32 * k.dy;
        c.m_nDir = k.facing;
        cCond d;
        d.m_byKind = 7;
        d.m_byShape = static_cast<uint8_t>(k.shape);
        for (const auto& [hbl, want] : {std::pair{5, k.near}, std::pair{3, k.far}}) {
            d.m_nValue = hbl;
            d.m_byOp = 0;
            EXPECT_EQ(want, CheckCond(W(), d, &c)) << "shape " << k.shape << " at " << k.dx << "," << k.dy
                                                    << " facing " << k.facing << " within " << hbl;
            d.m_byOp = 1;
            EXPECT_EQ(!want, CheckCond(W(), d, &c)) << "shape " << k.shape << " outside " << hbl;
        }
    }
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

class ConditionsCloseTest : public cWorldTest {};

TEST_F(ConditionsCloseTest, AVariableIndexOutsideTheListClosesAndReadsElementZero)
{
    m_T.Build();
    m_bCloseExpected = true;
    m_T.World().m_StageVars[0] = 9;
    cCond c = StageVarIs(1000, 9);
    EXPECT_TRUE(CheckCond(m_T.World(), c, nullptr));
    EXPECT_TRUE(IsCloseRequested());
}

} // namespace
} // namespace tv::test
