#include <gtest/gtest.h>

#include <climits>

#include "flow/status_ops.h"

namespace tv {
namespace {

int Apply(int status, int field, int operand, int op)
{
    const StatusBounds b = CharaStatusBounds(status);
    return ApplyWidthOp(b.m_nWidth, field, operand, op, b.m_nLow, b.m_nHigh);
}

TEST(StatusOps, BoundsAndWidthsOfTheStatuses)
{
    struct Case { int m_nStatus, m_nWidth, m_nLow, m_nHigh; } cases[] = {
        {CHARAST_VAR, 4, -999999, 999999}, {CHARAST_HP, 4, 0, 999999},
        {CHARAST_SP, 4, 0, 999999},        {CHARAST_MHP, 4, 0, 999999},
        {CHARAST_MSP, 4, 0, 999999},       {CHARAST_ID, 1, 0, 99},
        {CHARAST_Z, 1, 0, 7},              {CHARAST_MARK, 2, 0, 119},
        {CHARAST_SIGHT, 1, 0, 40},         {CHARAST_POWER, 4, -999999, 999999},
        {CHARAST_IMPACT, 1, -20, 20},      {CHARAST_DEFENCE, 4, 0, 999999},
        {CHARAST_RESIST, 1, 0, 20},        {CHARAST_STOP, 2, 0, 200},
        {CHARAST_KILL_SCORE, 4, -999999, 999999},
    };
    for (const Case& c : cases) {
        const StatusBounds b = CharaStatusBounds(c.m_nStatus);
        EXPECT_EQ(c.m_nWidth, b.m_nWidth) << c.m_nStatus;
        EXPECT_EQ(c.m_nLow, b.m_nLow) << c.m_nStatus;
        EXPECT_EQ(c.m_nHigh, b.m_nHigh) << c.m_nStatus;
        // A set just past either bound lands on it (values that survive the width cut).
        EXPECT_EQ(c.m_nHigh, Apply(c.m_nStatus, 0, c.m_nHigh + 1, STATUSOP_SET)) << c.m_nStatus;
        EXPECT_EQ(c.m_nLow, Apply(c.m_nStatus, 0, c.m_nLow - 1, STATUSOP_SET)) << c.m_nStatus;
    }
    const int sys[][3] = {{0, 0, 999}, {-480, 480, 0}, {-480, 480, 0}, {0, 999999, 0}, {0, 99, 0}};
    for (int i = 0; i < SYSST_COUNT; ++i) {
        EXPECT_EQ(sys[i][0], SystemStatusBounds(i).m_nLow) << i;
    }
    EXPECT_EQ(999, SystemStatusBounds(SYSST_TIME).m_nHigh);
    EXPECT_EQ(480, SystemStatusBounds(SYSST_SCROLL_Y).m_nHigh);
    EXPECT_EQ(99, SystemStatusBounds(SYSST_LIVES).m_nHigh);
}

struct cOpCase {
    int m_nStatus;
    int m_nField;
    int m_nOperand;
    int m_nOp;
    int m_nWant;
};

TEST(StatusOps, OperatorsPerWidth)
{
    const cOpCase cases[] = {
        // int fields
        {CHARAST_POWER, 10, 5, STATUSOP_SET, 5},
        {CHARAST_POWER, 10, 5, STATUSOP_ADD, 15},
        {CHARAST_POWER, 999990, 20, STATUSOP_ADD, 999999},
        {CHARAST_DEFENCE, 10, 20, STATUSOP_SUB, 0},
        {CHARAST_POWER, 999999, 3000, STATUSOP_MUL, 999999},    // wraps negative: high bound
        {CHARAST_POWER, -999999, 3000, STATUSOP_MUL, -999999},  // wraps positive: low bound
        {CHARAST_POWER, 65536, 65536, STATUSOP_MUL, 999999},    // wraps to 0: still the bound
        {CHARAST_POWER, -6, 7, STATUSOP_MUL, -42},
        {CHARAST_POWER, -7, 2, STATUSOP_DIV, -3},
        {CHARAST_POWER, 7, 0, STATUSOP_DIV, 7},
        {CHARAST_POWER, -7, 2, STATUSOP_MOD, -1},
        {CHARAST_POWER, 7, 0, STATUSOP_MOD, 7},
        {CHARAST_POWER, 3, 50, STATUSOP_PERCENT, 2},            // 1.5 rounds away from zero
        {CHARAST_POWER, -3, 50, STATUSOP_PERCENT, -2},
        {CHARAST_POWER, 5, 50, STATUSOP_PERCENT, 3},
        {CHARAST_POWER, 1000, 7, 7, 1000},                      // unknown operator
        {CHARAST_POWER, 2000000, 0, 7, 999999},                 // ... still clamps
        // s8: the operand's low 8 bits, the result wraps in 8 bits before the clamp
        {CHARAST_ID, 50, 200, STATUSOP_ADD, 0},                 // 200 is -56: -6, clamped to 0
        {CHARAST_ID, 99, 100, STATUSOP_ADD, 0},                 // 199 wraps to -57
        {CHARAST_ID, 10, 300, STATUSOP_SET, 44},                // 300 cuts to 44
        {CHARAST_ID, 20, 30, STATUSOP_MUL, 99},                 // 600 does not fit: high bound
        {CHARAST_ID, 16, 16, STATUSOP_MUL, 99},                 // 256 wraps to 0 in 8 bits
        {CHARAST_IMPACT, -16, 9, STATUSOP_MUL, -20},
        {CHARAST_IMPACT, 5, -2, STATUSOP_MUL, -10},
        {CHARAST_IMPACT, 5, 0, STATUSOP_DIV, 5},
        {CHARAST_Z, 3, 8, STATUSOP_ADD, 7},
        {CHARAST_SIGHT, 40, 127, STATUSOP_PERCENT, 40},         // 50.8 -> 51 -> clamped
        {CHARAST_RESIST, 100, 127, STATUSOP_PERCENT, 20},       // 127 fits 8 bits: clamped
        {CHARAST_RESIST, 127, 127, STATUSOP_PERCENT, 0},        // 161 wraps to -95: clamped
        // s16
        {CHARAST_MARK, 100, 65536 + 5, STATUSOP_ADD, 105},      // operand cut to 5
        {CHARAST_STOP, 32767, 1, STATUSOP_ADD, 0},              // wraps to -32768
        {CHARAST_STOP, 300, 200, STATUSOP_MUL, 200},
        {CHARAST_STOP, 150, 50, STATUSOP_PERCENT, 75},
    };
    for (const cOpCase& c : cases) {
        EXPECT_EQ(c.m_nWant, Apply(c.m_nStatus, c.m_nField, c.m_nOperand, c.m_nOp))
            << "status " << c.m_nStatus << ": " << c.m_nField << " op" << c.m_nOp << " " << c.m_nOperand;
    }
}

TEST(StatusOps, IntMinEdges)
{
    // Fields read raw from definitions may hold INT_MIN: no trap, defined results.
    EXPECT_EQ(-999999, ApplyIntOp(INT_MIN, -1, STATUSOP_DIV, -999999, 999999));
    EXPECT_EQ(0, ApplyIntOp(INT_MIN, -1, STATUSOP_MOD, -999999, 999999));
    EXPECT_EQ(999999, ApplyIntOp(INT_MIN, -1, STATUSOP_MUL, -999999, 999999));
    EXPECT_EQ(999999, ApplyIntOp(INT_MIN, 1, STATUSOP_SUB, -999999, 999999));   // wraps to INT_MAX
    EXPECT_EQ(-999999, ApplyIntOp(INT_MAX, 1, STATUSOP_ADD, -999999, 999999));
    EXPECT_EQ(0, ApplyIntOp(INT_MIN, 100, STATUSOP_PERCENT, 0, 999999));        // product wraps to 0
    // The 8- and 16-bit forms at their own minimum.
    EXPECT_EQ(-20, ApplyByteOp(-128, -1, STATUSOP_DIV, -20, 20));   // 128 wraps to -128
    EXPECT_EQ(0, ApplyByteOp(-128, -1, STATUSOP_MOD, -20, 20));
    EXPECT_EQ(-20, ApplyShortOp(-32768, -1, STATUSOP_DIV, -20, 20));
    EXPECT_EQ(20, ApplyShortOp(-32768, -1, STATUSOP_MUL, -20, 20));   // 32768 does not fit
}

TEST(StatusOps, PercentagesAndClamps)
{
    EXPECT_EQ(250, PercentInt(500, 50));
    EXPECT_EQ(3, PercentInt(5, 50));
    EXPECT_EQ(-3, PercentInt(-5, 50));
    EXPECT_EQ(-95, PercentByte(127, 127));    // 161 in 8 bits
    EXPECT_EQ(-31036, PercentShort(1000, 3450));   // 34500 in 16 bits
    EXPECT_EQ(20, ClampByte(300, 0, 20));     // 300 cuts to 44
    EXPECT_EQ(0, ClampByte(200, 0, 99));      // 200 cuts to -56
    EXPECT_EQ(-5, ClampInt(-5, -10, 10));
}

TEST(StatusOps, Comparisons)
{
    struct Case { int m_nValue, m_nConstant, m_nOp; bool m_bWant; } cases[] = {
        {5, 5, 0, true},  {5, 4, 1, true},  {5, 5, 2, true},  {4, 5, 3, true},
        {6, 5, 4, true},  {5, 5, 4, false}, {4, 5, 5, true},  {-9, 3, 6, true},
        {7, 0, 6, true},  {7, 0, 7, false}, {7, 3, 7, true},  {INT_MIN, -1, 6, true},
        {5, 5, 8, false}, {5, 5, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m_bWant, CompareStatusValues(c.m_nValue, c.m_nConstant, c.m_nOp))
            << c.m_nValue << " op" << c.m_nOp << " " << c.m_nConstant;
    EXPECT_TRUE(CompareByte(44, 300, 0));     // 300 is 44 in 8 bits
    EXPECT_TRUE(CompareShort(5, 65541, 0));
}

TEST(StatusOps, StatusConditionRightSide)
{
    // HP against half its maximum.
    EXPECT_TRUE(CompareStatusInt(250, 500, 50, true, 0, 0, 999999));
    EXPECT_FALSE(CompareStatusInt(249, 500, 50, true, 2, 0, 999999));
    EXPECT_TRUE(CompareStatusInt(999999, 500, 300000, true, 0, 0, 999999));   // clamped
    // Without percent mode the constant stands as it is.
    EXPECT_TRUE(CompareStatusInt(250, 500, 250, false, 0, 0, 999999));
    EXPECT_FALSE(CompareStatusInt(0, 500, -5, false, 0, 0, 999999));
    EXPECT_TRUE(CompareStatusInt(999, 0, 1000, false, 5, 0, 999));
    // A status without a maximum in percent mode compares with 0 clamped into its bounds.
    EXPECT_TRUE(CompareStatusInt(0, 0, 80, true, 0, -999999, 999999));
    // s8 / s16 statuses: the right side cut to the width and clamped.
    EXPECT_TRUE(CompareStatusShort(1, 44, 0, 300, false, 0, 0, 99));
    EXPECT_TRUE(CompareStatusShort(1, 0, 0, 200, false, 0, 0, 99));    // -56 -> 0
    EXPECT_TRUE(CompareStatusShort(1, 7, 0, 8, false, 0, 0, 7));
    EXPECT_TRUE(CompareStatusShort(2, 200, 0, 5000, false, 0, 0, 200));
    EXPECT_TRUE(CompareStatusShort(2, 0, 0, 50, true, 0, 0, 200));
}

TEST(StatusOps, UnlimitedLivesRead)
{
    EXPECT_EQ(100, ReadLives(999999, false));
    EXPECT_EQ(0, ReadLives(999999, true));
    EXPECT_EQ(3, ReadLives(3, true));
}

} // namespace
} // namespace tv
