/*
 * Checks the message queue each thread has and the blocking sends by which workers get the UI
 * thread to run a handler. Posted messages wait in a context until its thread peeks them; a
 * context also carries a quit, a stop and a count of holds. A worker's SendToUi waits until the UI
 * thread serves it, the worker is stopped or the UI starts closing. The thread running the tests
 * is the UI thread, so a worker's send is answered only while the test pumps or serves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "hosts/headless/headless_ui_loop.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "support/eventually.h"

namespace tv {
namespace {

using test::Eventually;

// Some tests end with a quit posted or with the UI closing, which would upset the peeks and sends
// of the next one. The UI context is shared by the whole program, so it is reset on both sides of
// each test.
class ThreadContextTest : public ::testing::Test {
protected:
    void SetUp() override { ResetUiContextForTest(); }
    void TearDown() override { ResetUiContextForTest(); }
};

TEST_F(ThreadContextTest, MainThreadIsTheUiThread)
{
    EXPECT_TRUE(IsUiThread());
    EXPECT_EQ(&UiContext(), &CurrentContext());
    bool workerIsUi = true;
    uint32_t workerId = 0;
    std::thread t([&] {
        workerIsUi = IsUiThread();
        // The worker never set a context, yet it gets one of its own with an id other than 0.
        workerId = CurrentContext().Id();
    });
    t.join();
    EXPECT_FALSE(workerIsUi);
    EXPECT_NE(0u, workerId);
    EXPECT_NE(UiContext().Id(), workerId);
}

TEST_F(ThreadContextTest, PostAndPeekInOrder)
{
    auto ctx = CreateThreadContext();
    ThreadMessage msg;
    EXPECT_FALSE(ctx->Peek(msg, true));
    // The negative value shows that lParam keeps its sign on the way through the queue.
    EXPECT_TRUE(ctx->Post(WM_APP, 1, -2));
    EXPECT_TRUE(ctx->Post(WM_APP + 1, 3, 4));
    EXPECT_EQ(2u, ctx->QueuedCount());
    ASSERT_TRUE(ctx->Peek(msg, false));   // look only
    EXPECT_EQ(WM_APP, msg.message);
    ASSERT_TRUE(ctx->Peek(msg, true));
    EXPECT_EQ(WM_APP, msg.message);
    EXPECT_EQ(1u, msg.wParam);
    EXPECT_EQ(-2, msg.lParam);
    ASSERT_TRUE(ctx->Peek(msg, true));
    EXPECT_EQ(WM_APP + 1, msg.message);
    EXPECT_FALSE(ctx->Peek(msg, true));
}

TEST_F(ThreadContextTest, QuitIsStickyAndComesFirst)
{
    auto ctx = CreateThreadContext();
    ctx->Post(WM_APP, 0, 0);
    EXPECT_TRUE(ctx->Post(WM_QUIT, 7, 0));   // a posted WM_QUIT is the quit flag
    // The one message counted is the WM_APP; the quit is held apart from the queue.
    EXPECT_EQ(1u, ctx->QueuedCount());
    for (int i = 0; i < 3; ++i) {
        ThreadMessage msg;
        // Even a removing peek leaves the quit in place, so the WM_APP posted before it is never
        // reached.
        ASSERT_TRUE(ctx->Peek(msg, true));
        EXPECT_EQ(WM_QUIT, msg.message);
        EXPECT_EQ(7u, msg.wParam);
    }
    EXPECT_TRUE(ctx->IsQuit());
}

TEST_F(ThreadContextTest, QuitPostedBeforeTheFirstPeekIsSeen)
{
    auto ctx = CreateThreadContext();
    ctx->PostQuit(0);   // before the owner thread even exists
    std::atomic<bool> sawQuit{false};
    std::thread t([&] {
        // Adopting the context must keep what was posted to it earlier, or a quit sent during the
        // thread's start would be lost.
        SetCurrentContext(ctx);
        ThreadMessage msg;
        sawQuit = PeekThreadMessage(msg, true) && msg.message == WM_QUIT;
    });
    t.join();
    EXPECT_TRUE(sawQuit);
}

TEST_F(ThreadContextTest, QuitInANestedPumpSurvivesToTheMainLoop)
{
    int dispatched = 0;
    SetUiHandler([&](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
        if (m == WM_APP) {
            ++dispatched;
            // A nested pump (a modal loop) meets the quit and ends on it...
            PostQuitToCurrent(3);
            ThreadMessage inner;
            while (PeekThreadMessage(inner, true))
                if (inner.message == WM_QUIT) break;
        }
        return 0;
    });
    PostToUi(WM_APP, 0, 0);
    PostToUi(WM_APP + 5, 0, 0);
    // ...and the main loop still finds it.
    ThreadMessage msg;
    bool quit = false;
    // Bounded, so that a quit swallowed by the nested pump fails the test instead of hanging it.
    // The first turn dispatches WM_APP and the second finds the quit.
    for (int i = 0; i < 10 && !quit; ++i) {
        ASSERT_TRUE(PeekThreadMessage(msg, true));
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(3u, msg.wParam);
        } else {
            DispatchThreadMessage(msg);
        }
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(1, dispatched);
    EXPECT_TRUE(IsQuitPosted());
}

TEST_F(ThreadContextTest, WaitReturnsOnPostQuitStopOrTimeout)
{
    auto ctx = CreateThreadContext();
    EXPECT_FALSE(ctx->Wait(5));
    // The context is captured by value, so the thread holds its own reference to it.
    std::thread poster([ctx] {
        RealSleepMs(10);
        ctx->Post(WM_APP, 0, 0);
    });
    EXPECT_TRUE(ctx->Wait(5000));
    poster.join();
    ThreadMessage msg;
    ctx->Peek(msg, true);

    auto stopped = CreateThreadContext();
    std::thread stopper([stopped] {
        RealSleepMs(10);
        stopped->RequestStop();
    });
    // True although nothing was queued: a wait that returns true promises no message, and the
    // caller has to look at the stop as well.
    EXPECT_TRUE(stopped->Wait(5000));
    stopper.join();
    EXPECT_TRUE(stopped->IsStopRequested());
}

TEST_F(ThreadContextTest, PostToThreadById)
{
    auto ctx = CreateThreadContext();
    EXPECT_TRUE(PostToThread(ctx->Id(), WM_APP, 9, 0));
    ThreadMessage msg;
    ASSERT_TRUE(ctx->Peek(msg, true));
    EXPECT_EQ(9u, msg.wParam);
    const uint32_t id = ctx->Id();
    // This drops the test's reference. Finding a thread by id must not keep its context alive, so
    // the old id now leads nowhere and the post reports false.
    ctx.reset();
    EXPECT_FALSE(PostToThread(id, WM_APP, 0, 0));
    EXPECT_FALSE(PostToThread(0, WM_APP, 0, 0));
}

TEST_F(ThreadContextTest, SameThreadSendIsADirectCall)
{
    std::thread::id seen;
    bool serving = true;
    SetUiHandler([&](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
        seen = std::this_thread::get_id();
        serving = IsServingWorkerRequest();
        return static_cast<intptr_t>(m + w) + l;
    });
    // The handler adds up its three arguments, so the sum shows that each of them arrived.
    EXPECT_EQ(static_cast<intptr_t>(WMU_BGM + 4 + 1), SendToUi(WMU_BGM, 4, 1));
    EXPECT_EQ(std::this_thread::get_id(), seen);
    // A direct call is not counted as serving a worker, and it leaves no pending request behind.
    EXPECT_FALSE(serving);
    EXPECT_EQ(0, PendingUiSendCount());
    // Even while closing, the UI thread's own send is a call.
    BeginUiClosing();
    EXPECT_EQ(static_cast<intptr_t>(WMU_BGM), SendToUi(WMU_BGM, 0, 0));
}

TEST_F(ThreadContextTest, WorkerSendIsServedByTheUiPump)
{
    std::atomic<int> wakes{0};
    SetUiWakeCallback([&] { ++wakes; });
    std::atomic<bool> servingInHandler{false};
    std::thread::id handlerThread;
    SetUiHandler([&](uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
        handlerThread = std::this_thread::get_id();
        servingInHandler = IsServingWorkerRequest();
        return m == WMU_PLAYSOUND ? static_cast<intptr_t>(w) * 10 : -1;
    });
    // Starts at a value that neither the handler (40 here, or -1) nor a failed send (0) would
    // give.
    std::atomic<intptr_t> result{-5};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = SendToUi(WMU_PLAYSOUND, 4, 0);
        done = true;
    });
    ASSERT_TRUE(Eventually([] { return PendingUiSendCount() == 1; }));
    EXPECT_TRUE(Eventually([&] { return wakes.load() >= 1; }));   // woken after the enqueue
    // Gives a send that wrongly returns early the time to show itself.
    RealSleepMs(5);
    EXPECT_FALSE(done);   // waits until served
    // The result 1 means that the condition passed in ended the pump. It is no count of requests:
    // the test with 300 sends expects 1 too.
    EXPECT_EQ(1, RunHeadlessUiPump([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(40, result);
    EXPECT_EQ(std::this_thread::get_id(), handlerThread);
    EXPECT_TRUE(servingInHandler);
    EXPECT_FALSE(IsServingWorkerRequest());
}

TEST_F(ThreadContextTest, ManyWorkersSendConcurrently)
{
    std::atomic<int> calls{0};
    SetUiHandler([&](uint32_t, uintptr_t w, intptr_t) -> intptr_t {
        ++calls;
        return static_cast<intptr_t>(w) + 1;
    });
    constexpr int kThreads = 6, kSends = 50;
    std::atomic<int> bad{0}, finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kSends; ++i)
                if (SendToUi(WM_APP, static_cast<uintptr_t>(t * 1000 + i), 0) != t * 1000 + i + 1) ++bad;
            ++finished;
        });
    }
    EXPECT_EQ(1, RunHeadlessUiPump([&] { return finished.load() == kThreads; }, 20000));
    // Joined only after the pump has run; joining first would block for ever, since the workers
    // wait for this thread to serve them.
    for (auto& w : workers) w.join();
    EXPECT_EQ(0, bad.load());
    EXPECT_EQ(kThreads * kSends, calls.load());
}

TEST_F(ThreadContextTest, CancelledSendReturnsZeroAndTheRequesterPollEnds)
{
    std::atomic<int> calls{0};
    SetUiHandler([&](uint32_t, uintptr_t, intptr_t) -> intptr_t {
        ++calls;
        return 1;
    });
    std::shared_ptr<ThreadContext> workerCtx;
    std::atomic<bool> ready{false};
    std::atomic<intptr_t> result{-1};
    std::atomic<int> doneFlag{0};   // the dialog's done flag: never set, nobody serves
    std::atomic<bool> pollResult{true};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        // Stored before ready is set, so the test may use the pointer once it has seen ready.
        workerCtx = CurrentContextPtr();
        ready = true;
        result = SendToUi(WMU_OPENSTAGE, 0, 0);   // the UI does not pump
        pollResult = WaitFlagOrStop(doneFlag);     // and the requester's poll ends too
        finished = true;
    });
    // Waiting for the pending count as well makes the stop hit a send already in the queue, not
    // one about to start.
    ASSERT_TRUE(Eventually([&] { return ready.load() && PendingUiSendCount() == 1; }));
    workerCtx->RequestStop();
    ASSERT_TRUE(Eventually([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(0, result);
    EXPECT_FALSE(pollResult);
    // The count is back to 0 before the UI thread serves anything, so the cancelled sender no
    // longer counts as pending.
    EXPECT_EQ(0, PendingUiSendCount());
    ServeUiSends();                 // the cancelled record is dropped, not served
    EXPECT_EQ(0, calls.load());
}

// The UI has begun to serve a send whose message points into the sender's frame when
// the sender is asked to stop: the sender waits for the handler's end (and gets its
// answer), so the handler never works on a frame that is gone.
TEST_F(ThreadContextTest, AStopDuringTheServiceOfASendWaitsForTheHandler)
{
    std::shared_ptr<ThreadContext> workerCtx;
    std::atomic<bool> handlerEnded{false};
    std::atomic<bool> endedBeforeTheSendReturned{false};
    std::atomic<intptr_t> result{-1};
    SetUiHandler([&](uint32_t, uintptr_t, intptr_t lParam) -> intptr_t {
        auto* box = reinterpret_cast<int*>(lParam);
        // Set by the worker before its send, so it is valid by the time this handler runs. The
        // stop comes from inside the handler, when the request can no longer be withdrawn.
        workerCtx->RequestStop();
        RealSleepMs(60);   // well past the sender's own wake-ups
        *box += 1;
        handlerEnded = true;
        return 7;
    });
    std::thread worker([&] {
        workerCtx = CurrentContextPtr();
        int box = 41;
        result = SendToUi(WMU_PLAYSOUND, 0, reinterpret_cast<intptr_t>(&box));
        // Had the send returned on the stop, the handler would still be asleep, with handlerEnded
        // false and box at 41. Waiting for its end gives true and 42.
        endedBeforeTheSendReturned = handlerEnded.load() && box == 42;
    });
    ASSERT_TRUE(Eventually([] { return PendingUiSendCount() == 1; }));
    EXPECT_EQ(1, ServeUiSends());
    worker.join();
    EXPECT_TRUE(endedBeforeTheSendReturned);
    EXPECT_EQ(7, result.load());
}

TEST_F(ThreadContextTest, ClosingFailsPendingAndNewSends)
{
    SetUiHandler([](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 1; });
    std::atomic<intptr_t> first{-1}, second{-1};
    std::atomic<bool> firstDone{false};
    std::thread worker([&] {
        // Nothing pumps in this test, so this send can end only through the closing. The second
        // one starts when closing has already begun and has to be refused without waiting.
        first = SendToUi(WMU_RESTORE, 0, 0);
        firstDone = true;
        second = SendToUi(WMU_RESTORE, 0, 0);
    });
    ASSERT_TRUE(Eventually([] { return PendingUiSendCount() == 1; }));
    BeginUiClosing();
    EXPECT_TRUE(IsUiClosing());
    ASSERT_TRUE(Eventually([&] { return firstDone.load(); }));
    worker.join();
    // The handler would have answered 1, so 0 shows that the send failed without being served.
    EXPECT_EQ(0, first);
    EXPECT_EQ(0, second);
    EXPECT_EQ(0, PendingUiSendCount());
}

TEST_F(ThreadContextTest, SendFromAStoppedThreadFailsAtOnce)
{
    SetUiHandler([](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 1; });
    intptr_t r = -1;
    std::thread worker([&] {
        // The stop is set before the send, and no one serves here: a send that queued itself and
        // waited for an answer would hang the join.
        CurrentContext().RequestStop();
        r = SendToUi(WM_APP, 0, 0);
    });
    worker.join();
    EXPECT_EQ(0, r);
    EXPECT_EQ(0, PendingUiSendCount());
}

TEST_F(ThreadContextTest, WaitHelpersEndOnFlagStopOrTimeout)
{
    std::atomic<bool> flag{false};
    EXPECT_FALSE(WaitFlagOrStop(flag, 5));   // time-out
    std::thread setter([&] {
        RealSleepMs(10);
        flag = true;
    });
    EXPECT_TRUE(WaitFlagOrStop(flag, 5000));
    setter.join();

    std::atomic<int> never{0};
    std::shared_ptr<ThreadContext> ctx;
    std::atomic<bool> ready{false}, waitResult{true}, sleepResult{true};
    std::thread waiter([&] {
        ctx = CurrentContextPtr();
        ready = true;
        // Given no time limit, and the flag is never set, so only the stop can end it. The stop
        // stays set, so the sleep after it returns early too instead of lasting a minute.
        waitResult = WaitFlagOrStop(never);
        sleepResult = SleepOrStop(60000);
    });
    ASSERT_TRUE(Eventually([&] { return ready.load(); }));
    // It does not matter whether the worker has reached its wait yet, because a stop requested
    // earlier is still seen.
    ctx->RequestStop();
    waiter.join();   // both waits ended on the stop
    EXPECT_FALSE(waitResult);
    EXPECT_FALSE(sleepResult);
}

TEST_F(ThreadContextTest, HoldParksAtTheNextTurnAndResumes)
{
    auto ctx = CreateThreadContext();
    std::atomic<int> turns{0};
    std::atomic<bool> run{true};
    std::thread worker([&] {
        // The worker adopts the context made by the test, which is how the test can hold and
        // release it from outside.
        SetCurrentContext(ctx);
        ThreadMessage msg;
        while (run) {
            if (PeekThreadMessage(msg, true) && msg.message == WM_QUIT) break;   // HoldPoint inside
            ++turns;
            RealSleepMs(1);
        }
    });
    ASSERT_TRUE(Eventually([&] { return turns.load() > 3; }));
    ctx->AddHold();
    ctx->AddHold();   // two holds: two releases are needed
    ASSERT_TRUE(Eventually([&] { return ctx->IsParked(); }));
    // Read only once the worker is parked; before that the count could still move by a turn.
    const int parkedAt = turns.load();
    RealSleepMs(20);
    EXPECT_EQ(parkedAt, turns.load());
    // The hold count goes from 2 to 1, so the worker stays parked. The next release brings it to
    // 0, and the extra one leaves it there.
    ctx->ReleaseHold();
    RealSleepMs(20);
    EXPECT_EQ(parkedAt, turns.load());
    EXPECT_TRUE(ctx->IsParked());
    ctx->ReleaseHold();
    ctx->ReleaseHold();   // never below 0
    EXPECT_EQ(0, ctx->HoldCount());
    ASSERT_TRUE(Eventually([&] { return turns.load() > parkedAt + 3; }));
    // A stop ends a hold too.
    ctx->AddHold();
    ASSERT_TRUE(Eventually([&] { return ctx->IsParked(); }));
    ctx->RequestStop();
    // The stop frees the worker from its hold, and this quit is what breaks its loop: run is still
    // true until after the join.
    ctx->PostQuit(0);
    worker.join();
    run = false;
}

TEST_F(ThreadContextTest, UiThreadIsNeverHeld)
{
    // A hold that worked here would park the very thread that has to clear it, and the test would
    // never end.
    UiContext().AddHold();
    HoldPoint();   // returns at once
    ThreadMessage msg;
    EXPECT_FALSE(PeekThreadMessage(msg, true));
    UiContext().ClearHolds();
}

TEST_F(ThreadContextTest, HeadlessPumpDispatchesPostsAndEndsOnQuit)
{
    int paints = 0;
    SetUiHandler([&](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
        if (m == WM_PAINT) ++paints;
        // The quit is posted only when WM_CLOSE is dispatched, by which time both paints are done.
        // A quit posted straight away would have overtaken them.
        if (m == WM_CLOSE) PostQuitToCurrent(0);
        return 0;
    });
    std::thread poster([] {
        PostToUi(WM_PAINT, 0, 0);
        PostToUi(WM_PAINT, 0, 0);
        RealSleepMs(5);
        PostToUi(WM_CLOSE, 0, 0);
    });
    // With no condition to end it, the pump runs until the quit or the time limit.
    EXPECT_EQ(0, RunHeadlessUiPump(nullptr, 5000));
    poster.join();
    EXPECT_EQ(2, paints);
}

} // namespace
} // namespace tv
