#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/clock.h"
#include "kernel/timers.h"

namespace tv {
namespace {

class TimersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTimersForTest();
        SetClock(&m_Clock);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        ResetTimersForTest();
    }
    cVirtualClock m_Clock{100000};
};

TEST_F(TimersTest, StopwatchAndFrameTime)
{
    StartStopwatch();
    m_Clock.Advance(25);
    EXPECT_EQ(25u, StopwatchElapsed(false));
    m_Clock.Advance(5);
    EXPECT_EQ(30u, StopwatchElapsed(true));   // restarted afterwards
    m_Clock.Advance(7);
    EXPECT_EQ(7u, StopwatchElapsed(false));
    m_Clock.Advance(3);
    EXPECT_EQ(10u, FrameTimeElapsed());
    EXPECT_EQ(10u, LastFrameTime());
    m_Clock.Advance(3);
    EXPECT_EQ(10u, LastFrameTime());          // kept until the next call
}

TEST_F(TimersTest, EveryNthModes)
{
    const std::vector<int> expected = {0, 0, 1, 0, 0, 1};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], EveryNth(1, 3)) << i;

    EXPECT_EQ(1, EveryNth(2, 3));   // the counter stands at 0
    EXPECT_EQ(0, EveryNth(1, 3));
    EXPECT_EQ(0, EveryNth(2, 3));   // at 1: mode 2 does not change it
    EXPECT_EQ(0, EveryNth(2, 3));
    EXPECT_EQ(0, EveryNth(0, 3));   // reset
    EXPECT_EQ(1, EveryNth(2, 3));
    EXPECT_EQ(0, EveryNth(1, 3));
    EXPECT_EQ(0, EveryNth(1, 3));
    EXPECT_EQ(1, EveryNth(1, 3));

    // Any mode other than 0 and 2 counts; n 1 and n 0 fire every call.
    EXPECT_EQ(1, EveryNth(5, 1));
    EXPECT_EQ(1, EveryNth(-1, 1));
    EXPECT_EQ(1, EveryNth(1, 0));
    // n compared unsigned: a negative n never fires.
    EveryNth(0, 0);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(0, EveryNth(1, -1));
}

TEST_F(TimersTest, CountFpsWindow)
{
    // t = 0: first call starts the window and counts (1 frame).
    struct Step { uint64_t advance; int result; };
    const std::vector<Step> steps = {
        {0, 0},      // frames 1
        {16, 0},     // 2
        {500, 0},    // 3
        {483, 0},    // 999 ms: 4
        {1, 4},      // 1000 ms: closes the window with 4, not counted
        {10, 4},     // new window: 1
        {989, 4},    // 999 ms into it: 2
        {1, 2},      // closes with 2
        {5000, 0},   // a long gap: the window that just began had no frame
        {1, 0},      // 1 ms later: counts 1, last still 0
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        m_Clock.Advance(steps[i].advance);
        EXPECT_EQ(steps[i].result, CountFps()) << "step " << i;
    }
}

TEST_F(TimersTest, CountFpsSameValueForAWholeSecond)
{
    for (int i = 0; i < 60; ++i) {
        CountFps();
        m_Clock.Advance(16);
    }   // 960 ms
    m_Clock.Advance(40);   // 1000 ms
    EXPECT_EQ(60, CountFps());
    for (int i = 0; i < 62; ++i) {
        m_Clock.Advance(16);
        EXPECT_EQ(60, CountFps()) << i;   // 992 ms at most
    }
    m_Clock.Advance(16);
    EXPECT_EQ(62, CountFps());
}

TEST_F(TimersTest, FixedRateTickFpsZeroAlwaysTrue)
{
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(FixedRateTick(0));
    m_Clock.Advance(1);
    EXPECT_TRUE(FixedRateTick(0));
}

TEST_F(TimersTest, FixedRateTickIntegerSteps)
{
    EXPECT_TRUE(FixedRateTick(60));    // first call: due at once; next = now + 16
    m_Clock.Advance(10);
    EXPECT_FALSE(FixedRateTick(60));   // 10 ms later
    m_Clock.Advance(5);
    EXPECT_FALSE(FixedRateTick(60));   // 15
    m_Clock.Advance(1);
    EXPECT_TRUE(FixedRateTick(60));    // 16: due; next measured from now
    m_Clock.Advance(20);
    EXPECT_TRUE(FixedRateTick(60));    // late: taken at 36, next at 52
    m_Clock.Advance(15);
    EXPECT_FALSE(FixedRateTick(60));   // 51
    m_Clock.Advance(1);
    EXPECT_TRUE(FixedRateTick(60));    // 52

    // 1000 / 30 = 33, 1000 / 7 = 142 (integer division).
    m_Clock.Advance(100);
    EXPECT_TRUE(FixedRateTick(30));
    m_Clock.Advance(32);
    EXPECT_FALSE(FixedRateTick(30));
    m_Clock.Advance(1);
    EXPECT_TRUE(FixedRateTick(30));
    m_Clock.Advance(33);
    EXPECT_TRUE(FixedRateTick(7));     // the next tick was set by the 30 fps one
    m_Clock.Advance(141);
    EXPECT_FALSE(FixedRateTick(7));
    m_Clock.Advance(1);
    EXPECT_TRUE(FixedRateTick(7));
    m_Clock.Advance(141);
    EXPECT_FALSE(FixedRateTick(7));
}

TEST_F(TimersTest, FrameLimiterOnlyPacesDirect3D)
{
    EXPECT_FALSE(FrameLimiterDirect3D());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(FrameLimiter(60));          // DirectDraw
    SetFrameLimiterDirect3D(true);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(FrameLimiter(0));           // fps 0
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(FrameLimiter(60, false));   // passed
}

TEST_F(TimersTest, FrameLimiterDueTimesAndWindowRestart)
{
    SetFrameLimiterDirect3D(true);
    const uint64_t start = m_Clock.NowMs();
    // Frame k of the window is due at start + k * 1000 / 60 (double).
    for (int k = 0; k < 60; ++k) {
        const double due = static_cast<double>(start) + (1000.0 / 60) * k;
        const uint64_t dueMs = static_cast<uint64_t>(due) + (due > static_cast<uint64_t>(due) ? 1 : 0);
        if (dueMs > start) {
            m_Clock.Set(dueMs - 1);
            EXPECT_FALSE(FrameLimiter(60)) << "early for frame " << k;
        }
        m_Clock.Set(dueMs);
        EXPECT_TRUE(FrameLimiter(60)) << "frame " << k;
    }
    // After the 60th frame the window restarted at the clock (start + 984): the next
    // frame's due time is the new window start, so it passes at once.
    const uint64_t restart = m_Clock.NowMs();
    EXPECT_EQ(start + 984, restart);
    EXPECT_TRUE(FrameLimiter(60));
    EXPECT_FALSE(FrameLimiter(60));        // the second one of the new window is at +16.67
    m_Clock.Set(restart + 16);
    EXPECT_FALSE(FrameLimiter(60));
    m_Clock.Set(restart + 17);
    EXPECT_TRUE(FrameLimiter(60));
}

TEST_F(TimersTest, FrameLimiterLateFramesDoNotAccumulateBeyondAWindow)
{
    SetFrameLimiterDirect3D(true);
    // A long stall, then frames come as fast as they can: at most one window of
    // catch-up, then the pace is again 60 per second.
    EXPECT_TRUE(FrameLimiter(60));
    m_Clock.Advance(5000);
    int passed = 0;
    for (int i = 0; i < 200; ++i) passed += FrameLimiter(60) ? 1 : 0;
    // The 59 late frames of the first window, then the new window's first frame (due at
    // once); the next is 16.67 ms away.
    EXPECT_EQ(60, passed);
}

// A frame loop polling with ClockSleepMs(1) over the 32-bit wrap: no hang, the pace holds.
TEST_F(TimersTest, NoHangAcrossThe32BitWrap)
{
    m_Clock.Set(0xFFFFFFFFull - 500);
    SetFrameLimiterDirect3D(true);
    int ticks = 0, presents = 0, polls = 0;
    const uint64_t begin = m_Clock.NowMs();
    while (m_Clock.NowMs() < begin + 2000 && polls < 100000) {
        if (FixedRateTick(60)) ++ticks;
        if (FrameLimiter(60)) ++presents;
        CountFps();
        ClockSleepMs(1);
        ++polls;
    }
    EXPECT_LT(polls, 100000);
    EXPECT_GE(ticks, 2000 / 17);
    EXPECT_LE(ticks, 2000 / 16 + 1);
    // Windows of 60 frames restart at the clock (every 984 ms): 60 + 60 + 2.
    EXPECT_GE(presents, 118);
    EXPECT_LE(presents, 124);
    EXPECT_GE(CountFps(), 0);
    // The stopwatch across the wrap.
    m_Clock.Set(0xFFFFFFFFull - 5);
    StartStopwatch();
    m_Clock.Advance(20);
    EXPECT_EQ(20u, StopwatchElapsed(false));
}

} // namespace
} // namespace tv
