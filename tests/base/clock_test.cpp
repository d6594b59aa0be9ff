/*
 * Checks the replaceable clock behind NowMs64, TimeGetTime and ClockSleepMs, first with real time
 * and then with a virtual clock that the tests step by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/clock.h"

namespace tv {
namespace {

// The installed clock is a local of the test, so it must not stay installed for the next one.
struct ClockGuard {
    ~ClockGuard() { SetClock(nullptr); }
};

TEST(Clock, SteadyClockIsTheDefaultAndMonotonic)
{
    SetClock(nullptr);
    const uint64_t a = NowMs64();
    RealSleepMs(5);
    const uint64_t b = NowMs64();
    // The bounds are loose: 1 ms of slack below, and room for a busy machine above.
    EXPECT_GE(b, a + 4);
    EXPECT_LT(b, a + 5000);
}

TEST(Clock, VirtualClockMovesOnlyWhenTold)
{
    ClockGuard guard;
    cVirtualClock clock(1000);
    SetClock(&clock);
    EXPECT_EQ(1000u, NowMs64());
    EXPECT_EQ(1000u, NowMs64());
    clock.Advance(16);
    EXPECT_EQ(1016u, NowMs64());
    // Set may also move time backwards, here from 1016 to 5.
    clock.Set(5);
    EXPECT_EQ(5u, NowMs64());
    ClockSleepMs(1);   // a virtual sleep advances the clock
    EXPECT_EQ(6u, NowMs64());
    ClockSleepMs(10);
    EXPECT_EQ(16u, NowMs64());
}

TEST(Clock, ThirtyTwoBitValueIsTheLowPartAndWraps)
{
    ClockGuard guard;
    cVirtualClock clock(0xFFFFFFF0ull);
    SetClock(&clock);
    EXPECT_EQ(0xFFFFFFF0u, TimeGetTime());
    clock.Advance(0x20);
    EXPECT_EQ(0x100000010ull, NowMs64());   // 64 bits go on
    EXPECT_EQ(0x10u, TimeGetTime());        // 32 bits wrap like timeGetTime
}

TEST(Clock, SetClockNullRestoresTheSteadyClock)
{
    cVirtualClock clock(7);
    SetClock(&clock);
    EXPECT_EQ(&clock, &GetClock());
    SetClock(nullptr);
    EXPECT_NE(&clock, &GetClock());
    // The virtual clock stood at 7, so a larger value comes from another clock.
    EXPECT_GT(NowMs64(), 7u);
}

} // namespace
} // namespace tv
