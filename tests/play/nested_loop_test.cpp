// The nested frame loop: button waits with their minimum and fresh-press rule, timed
// waits, its own random generator, and a close that ends it.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "play/nested_loop.h"
#include "base/clock.h"
#include "kernel/helpers.h"
#include "kernel/thread.h"
#include "sound_input/input.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

class cScriptedLoopHost final : public cNestedLoopHost {
public:
    explicit cScriptedLoopHost(const std::string& script) : m_Frames(ParseInputScript(script)) {}
    bool BeginFrame() override { return !m_bFrameFails; }
    void PollInput(std::vector<cPlayerInput>& inputs) override
    {
        InputFrame f;
        if (m_nNext < m_Frames.size()) f = m_Frames[m_nNext];
        ++m_nNext;
        ++m_nPolled;
        inputs[0].m_wDir = f.wDir;
        inputs[0].m_wButtons = f.wButtons;
        if (m_nNext == m_nQuitAtFrame) m_bQuit = true;
    }
    int CheckReplaySaveKeys() override { return 0; }
    void DrawAndPresent() override
    {
        ++m_nDraws;
        m_Draws.push_back(RandBetween(0, 1 << 20));
    }
    void PlaySystemSound(int n) override { m_Sounds.push_back(n); }
    std::atomic<bool>& QuitFlag() override { return m_bQuit; }

    std::vector<InputFrame> m_Frames;
    size_t m_nNext = 0;
    size_t m_nQuitAtFrame = 0;
    std::atomic<int> m_nPolled{0};   // m_nNext, for other threads to read
    int m_nDraws = 0;
    std::vector<int> m_Draws;
    std::vector<int> m_Sounds;
    std::atomic<bool> m_bQuit{false};
    bool m_bFrameFails = false;
};

std::vector<cPlayerInput> OneInput()
{
    std::vector<cPlayerInput> v(1);
    v[0].m_wButtons = 1;   // held when the wait starts: cleared in the loop's copy
    return v;
}

TEST(WaitState, MinimumOnlyForAMessageWaitingForTheButton)
{
    struct Case { int nKind, bButton, bNoMinimum, nMinimum; };
    const Case cases[] = {{1, 1, 0, 10}, {1, 1, 1, 0}, {1, 0, 0, 0}, {2, 1, 0, 0}, {4, 0, 0, 0}};
    for (const Case& c : cases) {
        cWaitState w;
        w.m_nResult = 5;
        w.Set(c.nKind, c.bButton, 30, c.bNoMinimum);
        EXPECT_EQ(w.m_nMinimum, c.nMinimum) << c.nKind << c.bButton << c.bNoMinimum;
        EXPECT_EQ(w.m_nResult, 0);
        EXPECT_EQ(w.m_nFrames, 30);
    }
}

TEST(NestedLoop, MessageWaitTakesOnlyAFreshPressAfterItsMinimum)
{
    // A press during the first 10 frames is ignored; one held from before the minimum
    // ended is no fresh press either; the next press after a release ends the wait.
    cScriptedLoopHost host("N*3 +1 N*5 +1*4 N +1 N*20");
    cWaitState w;
    w.Set(1, 1, 0, 0);
    int32_t bHold = 0;
    EXPECT_EQ(RunNestedFrameLoop(w, host, OneInput(), bHold), 1);
    EXPECT_EQ(host.m_nNext, 15u);
    EXPECT_EQ(host.m_nDraws, 14);
    EXPECT_EQ(host.m_Sounds, (std::vector<int>{12}));
    EXPECT_EQ(bHold, 1);
}

TEST(NestedLoop, TimedWaitDrawsItsFramesWithItsOwnGenerator)
{
    SeedRandom(12345);
    const int nGameDraw = RandBetween(0, 1 << 20);
    SeedRandom(12345);
    cScriptedLoopHost host("+1*40");
    cWaitState w;
    w.Set(4, 0, 30, 0);
    int32_t bHold = 0;
    EXPECT_EQ(RunNestedFrameLoop(w, host, OneInput(), bHold), 1);
    EXPECT_EQ(host.m_nDraws, 30);
    EXPECT_EQ(bHold, 0);
    EXPECT_TRUE(host.m_Sounds.empty());
    // The loop's draws come from a generator that starts at 1 ...
    std::vector<int> fresh;
    thRanking.Start([&]() -> uint32_t {
        for (int i = 0; i < 30; ++i) fresh.push_back(RandBetween(0, 1 << 20));
        return 1;
    });
    thRanking.WaitEnd();
    EXPECT_EQ(host.m_Draws, fresh);
    // ... and the game thread's sequence is where it was.
    EXPECT_EQ(RandBetween(0, 1 << 20), nGameDraw);
}

TEST(NestedLoop, CloseRequestEndsTheWait)
{
    cScriptedLoopHost host("N*1000");
    host.m_nQuitAtFrame = 5;
    cWaitState w;
    w.Set(1, 1, 0, 0);
    int32_t bHold = 0;
    // The window procedure's part: the quit flag, then the quit to the loop's thread.
    std::thread window([&] {
        while (!host.m_bQuit.load()) std::this_thread::yield();
        thPause.PostQuit();
    });
    EXPECT_EQ(RunNestedFrameLoop(w, host, OneInput(), bHold), 0);
    window.join();
    EXPECT_LT(host.m_nNext, 1000u);
    // Already closing: no loop at all.
    EXPECT_EQ(RunNestedFrameLoop(w, host, OneInput(), bHold), 0);
    // A frame that cannot run (its lost surfaces not restored) asks for the close and
    // ends the wait as a close, not as a wait that ran out.
    cScriptedLoopHost failing("N*1000");
    failing.m_bFrameFails = true;
    w.Set(2, 0, 100, 0);
    EXPECT_EQ(RunNestedFrameLoop(w, failing, OneInput(), bHold), 0);
    EXPECT_EQ(failing.m_nDraws, 0);
}

// The thread that waits (the game thread) is stopped while the wait runs, as a close
// that found no wait running stops it: the wait ends as a close, and the loop touches
// its host (the waiting frame's) no more once the wait has returned.
TEST(NestedLoop, AStopOfTheWaitingThreadEndsTheLoopBeforeTheWait)
{
    auto host = std::make_unique<cScriptedLoopHost>("N*100000");
    cWaitState w;
    w.Set(1, 1, 0, 0);
    std::atomic<int> result{-1};
    std::atomic<int> framesAtReturn{0};
    cThread game;
    ASSERT_EQ(1, game.Start([&]() -> uint32_t {
        int32_t bHold = 0;
        result = RunNestedFrameLoop(w, *host, OneInput(), bHold);
        framesAtReturn = host->m_nPolled.load();
        return 1;
    }));
    while (host->m_nPolled.load() < 3) std::this_thread::yield();
    game.Exit();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(thPause.HasHandle());
    const int frames = host->m_nPolled.load();
    RealSleepMs(30);
    EXPECT_EQ(host->m_nPolled.load(), frames);
    EXPECT_EQ(framesAtReturn.load(), frames);
    // The pause thread must be gone before the host is.
    thPause.Exit();
    host.reset();
}

} // namespace
} // namespace tv::test
