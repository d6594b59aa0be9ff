#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "flow/arrange.h"
#include "records/enum_tables.h"
#include "records/flow_command.h"
#include "kernel/close_request.h"
#include "play/stage_world.h"
#include "support/logged_fixture.h"
#include "support/world/test_world.h"

namespace tv {
namespace {

// A stored command of one set and type with its int parameters and both parts, as
// the loader leaves it.
cFlowCommand MakeCommand(int kind, int type)
{
    cFlowCommand command;
    command.m_byKind = static_cast<uint8_t>(kind);
    command.m_byType = static_cast<uint8_t>(type);
    command.m_vParams.assign(static_cast<size_t>(std::max(0, CommandParamCount(kind, type))), 0);
    command.m_pMove.Make();
    command.m_pShot.Make();
    return command;
}

class ArrangeTest : public test::cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        BuildArrangeParamTable();
        m_Common.assign(1001, 0);
        m_Stage.assign(1000, 0);
        m_Chara.assign(9, 0);
        m_Ops = {&m_Common, &m_Stage, &m_Chara, 5};
    }

    // An entry on character variable 0 holding the operand.
    bool Apply(cFlowCommand& command, int type, int param, int op, int operand)
    {
        m_Chara[0] = operand;
        return ApplyArrange(command, {type, param, op, 2, 0}, m_Ops);
    }
    static int32_t Get(const cFlowCommand& command, int type, int param)
    {
        int32_t v = INT32_MIN;
        EXPECT_TRUE(ArrangeGetters[static_cast<size_t>(type)](v, param, command)) << type << "/" << param;
        return v;
    }

    std::vector<int> m_Common, m_Stage, m_Chara;
    cArrangeOperands m_Ops;
};

TEST_F(ArrangeTest, TableHasFortyTypesAndOnlyTheArrangeableOnesHaveParameters)
{
    ASSERT_EQ(40u, ArrangeParamTable.size());
    const size_t counts[40] = {0, 0, 6, 0, 0, 6, 6, 0, 0, 0, 0, 29, 4, 6, 8, 7, 0, 5, 0, 5,
                               6, 3, 2, 0, 1, 0, 2, 0, 0, 5, 0, 0, 6, 4, 1, 0, 0, 0, 0, 0};
    for (int t = 0; t < 40; ++t) {
        EXPECT_EQ(counts[t], ArrangeParamTable[t].size()) << t;
        const bool hollow = t == 3 || t == 4 || t == 7;
        EXPECT_EQ(counts[t] > 0 || hollow, ArrangeSetters[t] != nullptr) << t;
        EXPECT_EQ(ArrangeSetters[t] != nullptr, ArrangeGetters[t] != nullptr) << t;
    }
    EXPECT_EQ("威力", ArrangeParamTable[11][27].m_strName);
    EXPECT_EQ(-999999, ArrangeParamTable[11][27].m_nMin);
    EXPECT_EQ(999, ArrangeParamTable[19][0].m_nMax);
}

// Every parameter of every arrangeable type: a set inside the range reads back, values
// past either end come back at the bound, and the stored field is the one the getter
// reads (an arrange of one parameter leaves the others alone).
TEST_F(ArrangeTest, EveryParameterRoundTripsAndIsBroughtIntoRange)
{
    for (int t = 0; t < 40; ++t) {
        for (int p = 0; p < static_cast<int>(ArrangeParamTable[t].size()); ++p) {
            cFlowCommand command = MakeCommand(0, t);
            command.m_pShot->m_byFormation = 3;   // the formation with three parameters
            command.m_pShot->m_byPattern = 8;     // the flight with three parameters
            int32_t lo = 0, hi = 0;
            ASSERT_TRUE(ArrangeRange(command, t, p, lo, hi));
            ASSERT_LT(lo, hi) << t << "/" << p;
            const int32_t mid = lo + (hi - lo) / 3 + 1;
            SCOPED_TRACE(ArrangeParamTable[t][p].m_strName);
            ASSERT_TRUE(Apply(command, t, p, 0, mid)) << t << "/" << p;
            EXPECT_EQ(mid, Get(command, t, p)) << t << "/" << p;
            for (int q = 0; q < static_cast<int>(ArrangeParamTable[t].size()); ++q) {
                if (q == p) continue;
                // Parameters that share a field (none do) would show up here.
                int32_t other = 0;
                ASSERT_TRUE(ArrangeGetters[t](other, q, command));
                EXPECT_NE(mid, other) << t << "/" << p << " also changed " << q;
            }
            Apply(command, t, p, 0, hi < INT_MAX ? hi + 1 : INT_MAX);
            EXPECT_EQ(hi, Get(command, t, p)) << t << "/" << p;
            Apply(command, t, p, 0, lo - 1000);
            EXPECT_EQ(lo, Get(command, t, p)) << t << "/" << p;
        }
    }
}

TEST_F(ArrangeTest, FieldsReadSignedAndKeepTheirLowBits)
{
    cFlowCommand shot = MakeCommand(0, 11);
    shot.m_pShot->m_byZ = 0xFF;
    EXPECT_EQ(-1, Get(shot, 11, 1));   // an unsigned byte reads as a signed one
    shot.m_pShot->m_wGraphic = 0x8000;
    EXPECT_EQ(-32768, Get(shot, 11, 0));
    ASSERT_TRUE(ArrangeSetters[11](0x12345, 0, shot));
    EXPECT_EQ(0x2345, shot.m_pShot->m_wGraphic);
    ASSERT_TRUE(ArrangeSetters[11](0x1FE, 28, shot));
    EXPECT_EQ(-2, shot.m_pShot->m_byImpact);
    ASSERT_TRUE(ArrangeSetters[11](INT_MIN, 27, shot));
    EXPECT_EQ(INT_MIN, shot.m_pShot->m_nPower);
    EXPECT_FALSE(ArrangeSetters[11](1, 29, shot));   // no such parameter: nothing written
    EXPECT_FALSE(ArrangeSetters[3](1, 0, shot));
}

struct cOpCase {
    int m_nStart;
    int m_nOp;
    int m_nOperand;
    int m_nWant;
};

// The operators on the shot's power (-999999..999999).
TEST_F(ArrangeTest, OperatorsOnPower)
{
    const cOpCase cases[] = {
        {100, 0, -5, -5},
        {100, 1, 23, 123},
        {999990, 1, 20, 999999},           // clamped
        {100, 2, 300, -200},
        {999999, 3, 3000, 999999},         // the 32-bit product wraps negative: the bound
        {-999999, 3, 3000, -999999},
        {999999, 3, 4295, 999999},         // wraps to a small positive value: still the bound
        {65536, 3, 65536, 999999},         // wraps to 0
        {-7, 3, 6, -42},
        {7, 4, 2, 3}, {-7, 4, 2, -3},
        {7, 4, 0, 7},                      // divide by 0 leaves the value
        {-7, 5, 2, -1}, {7, 5, -2, 1},
        {7, 5, 0, 7},
        {5, 6, 50, 3}, {-5, 6, 50, -3},    // half away from zero
        {999999, 6, 300, 999999},
        {100, 7, 5, 100}, {100, -1, 5, 100},   // unknown operators leave it
    };
    for (const cOpCase& c : cases) {
        cFlowCommand shot = MakeCommand(0, 11);
        shot.m_pShot->m_nPower = c.m_nStart;
        ASSERT_TRUE(Apply(shot, 11, 27, c.m_nOp, c.m_nOperand));
        EXPECT_EQ(c.m_nWant, shot.m_pShot->m_nPower) << c.m_nStart << " op" << c.m_nOp << " " << c.m_nOperand;
    }
}

// Values from data can sit at the 32-bit edges: no trap, and the result is clamped.
TEST_F(ArrangeTest, IntMinEdges)
{
    EXPECT_EQ(INT_MIN, ArrangeOperate(INT_MIN, 4, -1, -5, 5));
    EXPECT_EQ(0, ArrangeOperate(INT_MIN, 5, -1, -5, 5));
    EXPECT_EQ(5, ArrangeOperate(INT_MIN, 3, -1, -5, 5));
    EXPECT_EQ(INT_MAX, ArrangeOperate(INT_MIN, 2, 1, -5, 5));   // wraps before the clamp
    cFlowCommand shot = MakeCommand(0, 11);
    shot.m_pShot->m_nPower = INT_MIN;
    ASSERT_TRUE(Apply(shot, 11, 27, 4, -1));
    EXPECT_EQ(-999999, shot.m_pShot->m_nPower);
    shot.m_pShot->m_nPower = INT_MIN;
    ASSERT_TRUE(Apply(shot, 11, 27, 5, -1));
    EXPECT_EQ(0, shot.m_pShot->m_nPower);
}

TEST_F(ArrangeTest, OperandSources)
{
    cFlowCommand message = MakeCommand(0, 19);
    m_Common[0] = 40;
    m_Common[1] = 41;
    m_Stage[999] = 42;
    m_Chara[0] = 43;
    m_Chara[8] = 44;
    struct Case { int m_nSource, m_nIndex; bool m_bApplied; int m_nWant; } cases[] = {
        {0, 0, false, 0},     // common variable 0 is never an operand
        {0, 1, true, 41},
        {0, 1001, false, 41},
        {1, 0, false, 41},
        {1, 999, true, 42},
        {1, 1000, false, 42},
        {2, 0, true, 43},     // character variable 0 is
        {2, 8, true, 44},
        {2, 9, false, 44},
        {2, -1, false, 44},
        {3, 1, false, 44},    // no such source
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m_bApplied, ApplyArrange(message, {19, 0, 0, c.m_nSource, c.m_nIndex}, m_Ops))
            << c.m_nSource << "/" << c.m_nIndex;
        EXPECT_EQ(c.m_nWant, message.m_vParams[13]);
    }
    cArrangeOperands none;
    EXPECT_FALSE(ApplyArrange(message, {19, 0, 0, 0, 1}, none));
    EXPECT_EQ("", Report());
}

TEST_F(ArrangeTest, OnlyTheNamedTypeChanges)
{
    cFlowCommand sword = MakeCommand(0, 12);
    sword.m_pShot->m_nPower = 10;
    EXPECT_FALSE(Apply(sword, 11, 27, 0, 99));   // a shot entry meets a sword
    EXPECT_EQ(10, sword.m_pShot->m_nPower);
    EXPECT_TRUE(Apply(sword, 12, 2, 0, 99));
    EXPECT_EQ(99, sword.m_pShot->m_nPower);
    // The change stays in the stored command and accumulates.
    EXPECT_TRUE(Apply(sword, 12, 2, 1, 1));
    EXPECT_EQ(100, sword.m_pShot->m_nPower);
}

// Item commands count as character type + 15, from item type 2 on; item types 0 and 1
// cannot be reached (type 0 would otherwise name the item summon and its shot part).
TEST_F(ArrangeTest, ItemCommandNumbering)
{
    cFlowCommand clear = MakeCommand(1, 2);   // the item set's stage clear
    ASSERT_EQ(17, ArrangeTargetType(clear));
    EXPECT_TRUE(Apply(clear, 17, 0, 0, 12));
    EXPECT_EQ(12, clear.m_vParams[1]);

    cFlowCommand empty;
    empty.m_byKind = 1;
    empty.m_byType = 0;
    EXPECT_EQ(-1, ArrangeTargetType(empty));
    EXPECT_FALSE(Apply(empty, 15, 0, 0, 5));
    empty.m_byType = 1;
    EXPECT_FALSE(Apply(empty, 16, 0, 0, 5));
    empty.m_byType = 25;
    EXPECT_EQ(-1, ArrangeTargetType(empty));
    cFlowCommand other;
    other.m_byKind = 2;
    EXPECT_EQ(-1, ArrangeTargetType(other));
}

// Parts and parameters are optional on disk: a command without them is left alone.
TEST_F(ArrangeTest, MissingPartsAndParametersAreSkipped)
{
    cFlowCommand shot;
    shot.m_byType = 11;
    EXPECT_FALSE(Apply(shot, 11, 27, 0, 5));
    cFlowCommand move;
    move.m_byType = 2;
    EXPECT_FALSE(Apply(move, 2, 4, 0, 5));
    cFlowCommand message;
    message.m_byType = 19;
    message.m_vParams.assign(3, 0);   // shorter than the type's count
    EXPECT_FALSE(Apply(message, 19, 0, 0, 5));
    EXPECT_TRUE(Apply(message, 19, 2, 0, 5));
    EXPECT_EQ(5, message.m_vParams[2]);
    EXPECT_FALSE(ApplyArrange(message, {19, 0, 0}, m_Ops));   // a short entry
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(ArrangeTest, FormationAndFlightRanges)
{
    cFlowCommand shot = MakeCommand(0, 11);
    shot.m_pShot->m_byFormation = 3;   // lightning: spacing 0..40, rows 1..50, row spacing 0..40
    ASSERT_TRUE(Apply(shot, 11, 3, 0, 100));
    EXPECT_EQ(50, shot.m_pShot->m_wFormationParam[1]);
    ASSERT_TRUE(Apply(shot, 11, 3, 0, -3));
    EXPECT_EQ(1, shot.m_pShot->m_wFormationParam[1]);
    shot.m_pShot->m_byFormation = 0;   // straight A: one parameter, the others unused
    ASSERT_TRUE(Apply(shot, 11, 3, 0, 100));
    EXPECT_EQ(0, shot.m_pShot->m_wFormationParam[1]);
    shot.m_pShot->m_byFormation = 200;   // beyond the table: no parameters
    ASSERT_TRUE(Apply(shot, 11, 2, 0, 7));
    EXPECT_EQ(0, shot.m_pShot->m_wFormationParam[0]);

    shot.m_pShot->m_byPattern = 4;   // homing: start 0..40, end 0..999
    ASSERT_TRUE(Apply(shot, 11, 16, 0, 5000));
    EXPECT_EQ(999, shot.m_pShot->m_wPatternParam[1]);
    shot.m_pShot->m_byPattern = 10;
    ASSERT_TRUE(Apply(shot, 11, 16, 0, 5));
    EXPECT_EQ(0, shot.m_pShot->m_wPatternParam[1]);

    cFlowCommand summon = MakeCommand(0, 15);   // item summon: formation 1-3 are P 1-3
    summon.m_pShot->m_byFormation = 3;
    ASSERT_TRUE(Apply(summon, 15, 2, 0, 77));
    EXPECT_EQ(50, summon.m_pShot->m_wFormationParam[1]);
}

TEST_F(ArrangeTest, GraphicChangeToACharacterBitmapBeyondTheList)
{
    cFlowCommand change = MakeCommand(0, 26);
    change.m_vParams[0] = 4;
    ASSERT_TRUE(Apply(change, 26, 0, 0, 4));
    EXPECT_EQ(4, change.m_vParams[1]);
    ASSERT_TRUE(Apply(change, 26, 0, 0, 5));   // the list has 5 entries
    EXPECT_EQ(1, change.m_vParams[1]);
    m_Ops.m_nCharaBmpCount = 0;
    ASSERT_TRUE(Apply(change, 26, 0, 0, 3));
    EXPECT_EQ(1, change.m_vParams[1]);
    change.m_vParams[0] = 3;   // other graphic kinds keep the number
    ASSERT_TRUE(Apply(change, 26, 0, 0, 100));
    EXPECT_EQ(100, change.m_vParams[1]);
    ASSERT_TRUE(Apply(change, 26, 1, 0, 100));   // only the graphic number is checked
    EXPECT_EQ(100, change.m_vParams[2]);
}

// A parameter number outside the type's table is a bad index: reported, the close
// requested, nothing written.
TEST_F(ArrangeTest, UnknownParameterIsReported)
{
    cFlowCommand sword = MakeCommand(0, 12);
    sword.m_pShot->m_nPower = 10;
    EXPECT_FALSE(Apply(sword, 12, 4, 0, 99));
    EXPECT_EQ(10, sword.m_pShot->m_nPower);
    EXPECT_NE(std::string::npos, Report().find("err V[4] ( 4 ,"));
    EXPECT_TRUE(IsCloseRequested());

    ResetCloseRequestsForTest();
    cFlowCommand circle = MakeCommand(0, 4);   // no parameters at all
    EXPECT_FALSE(Apply(circle, 4, 0, 0, 99));
    EXPECT_TRUE(IsCloseRequested());
}

TEST_F(ArrangeTest, QueueAppliesEveryEntryInOrder)
{
    cFlowCommand shot = MakeCommand(0, 11);
    m_Stage[1] = 10;
    m_Stage[2] = 3;
    const std::vector<std::vector<int>> queue = {
        {11, 27, 0, 1, 1},   // power = 10
        {11, 27, 3, 1, 2},   // x 3
        {12, 2, 0, 1, 2},    // for swords: no effect
        {11, 18, 1, 1, 2},   // speed + 3
    };
    ApplyArrangeQueue(shot, queue, m_Ops);
    EXPECT_EQ(30, shot.m_pShot->m_nPower);
    EXPECT_EQ(3, shot.m_pShot->m_wSpeed);
}

// The queues of a live stage: a flow's entries change its next command with the
// world's variables and the character's own.
TEST_F(ArrangeTest, QueuesOfTheLiveStage)
{
    test::cTestWorld t;
    t.Build();
    cCharaDef heroDef = test::cTestWorld::CharaDef();
    heroDef.m_byKind = 0;
    cHero& hero = t.AddHero(heroDef, 2, 9);
    cChara& chara = t.AddChara(test::cTestWorld::CharaDef(), 5, 9);
    t.Progress().m_Vars[3] = 250;
    t.World().m_StageVars[4] = 2;
    chara.m_CharaVars[0] = -7;

    cFlowState flow;
    flow.m_ArrangeQueue = {{11, 27, 0, 0, 3}, {11, 27, 3, 1, 4}, {11, 28, 0, 2, 0}};
    cFlowCommand shot = MakeCommand(0, 11);
    ApplyFlowArrangeQueue(shot, chara, &flow);
    EXPECT_EQ(500, shot.m_pShot->m_nPower);
    EXPECT_EQ(-7, shot.m_pShot->m_byImpact);
    EXPECT_EQ(3u, flow.m_ArrangeQueue.size());   // the caller empties it
    ApplyFlowArrangeQueue(shot, chara, nullptr);
    EXPECT_EQ(500, shot.m_pShot->m_nPower);

    // Item commands: type + 15.
    hero.m_ItemArrangeQueue = {{17, 0, 0, 0, 3}};
    cFlowCommand clear = MakeCommand(1, 2);
    ApplyCharaArrangeQueue(clear, hero);
    EXPECT_EQ(99, clear.m_vParams[1]);   // 250 brought into 1..99
}

} // namespace
} // namespace tv
