#include "kernel/int32.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Int32, WrappingAndDivisionEdges)
{
    EXPECT_EQ(WrapAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(WrapSub(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(WrapMul(65536, 65536), 0);
    EXPECT_EQ(WrapNeg(INT32_MIN), INT32_MIN);
    EXPECT_EQ(DivOrKeep(7, 0), 7);
    EXPECT_EQ(DivOrKeep(-7, 2), -3);
    EXPECT_EQ(DivOrKeep(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(ModOrKeep(7, 0), 7);
    EXPECT_EQ(ModOrKeep(-7, 2), -1);
    EXPECT_EQ(ModOrKeep(INT32_MIN, -1), 0);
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

TEST(Int32, MultiplyToBound)
{
    // An overflow of the true product gives the bound of its sign, also where the
    // wrapped product would be 0 or keep the right sign.
    struct Case { int32_t a, b; int bits; int32_t want; } cases[] = {
        {999999, 3000, 32, 999999},      // wraps negative
        {999999, -3000, 32, -999999},
        {65536, 65536, 32, 999999},      // wraps to 0
        {999999, 4295, 32, 999999},      // wraps to 28409, still positive
        {INT32_MIN, -1, 32, 999999},
        {-46341, 46341, 32, -999999},
        {46340, 46340, 32, 2147395600},  // fits: no bound
        {-7, 6, 32, -42},
        {16, 16, 8, 999999},             // 8-bit field: 256 wraps to 0
        {-16, 8, 8, -128},               // fits an s8 exactly
        {-16, 9, 8, -999999},
        {300, 200, 16, 999999},
        {-181, 181, 16, -32761},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulToBound(c.a, c.b, -999999, 999999, c.bits), c.want) << c.a << " x " << c.b << " /" << c.bits;
}

} // namespace
} // namespace tv
