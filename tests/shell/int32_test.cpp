/*
 * Pins down 32-bit arithmetic where plain C++ leaves the result undefined: overflow wraps, a zero
 * divisor keeps the left operand, and doubles out of range or NaN become INT32_MIN.
 */
#include "shell/int32.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Int32, WrappingAndDivisionEdges)
{
    EXPECT_EQ(WrapAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(WrapSub(INT32_MIN, 1), INT32_MAX);
    // The product is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(WrapMul(65536, 65536), 0);
    EXPECT_EQ(WrapNeg(INT32_MIN), INT32_MIN);
    EXPECT_EQ(DivOrKeep(7, 0), 7);
    EXPECT_EQ(DivOrKeep(-7, 2), -3);
    EXPECT_EQ(DivOrKeep(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(ModOrKeep(7, 0), 7);
    EXPECT_EQ(ModOrKeep(-7, 2), -1);
    EXPECT_EQ(ModOrKeep(INT32_MIN, -1), 0);
    // Works on magnitudes: 2^31 is a multiple of 2 and of itself, and nothing counts as divisible
    // by zero.
    EXPECT_TRUE(MagnitudeDivisible(INT32_MIN, -2));
    EXPECT_TRUE(MagnitudeDivisible(INT32_MIN, INT32_MIN));
    EXPECT_FALSE(MagnitudeDivisible(5, 0));
}

TEST(Int32, ConversionsAndPercent)
{
    struct Case { double d; int32_t want; } cases[] = {
        {1.9, 1}, {-1.9, -1}, {2147483647.0, INT32_MAX}, {2147483648.0, INT32_MIN},
        {-2147483648.0, INT32_MIN}, {-2147483649.0, INT32_MIN}, {NAN, INT32_MIN},
        {INFINITY, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(DoubleToInt(c.d), c.want) << c.d;
    EXPECT_EQ(PercentOf(3, 50), 2);    // 1.5 rounds away from zero
    EXPECT_EQ(PercentOf(-3, 50), -2);
    EXPECT_EQ(PercentOf(999999, 100), 999999);
    EXPECT_EQ(SignedByte(0xFF), -1);
    EXPECT_EQ(SignedShort(0x8000), -32768);
}

} // namespace
} // namespace tv
