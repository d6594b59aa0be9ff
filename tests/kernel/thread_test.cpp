/*
 * Runs cThread on real threads and in real time, from Start through Suspend, Resume and Post to
 * WaitEnd, Exit and the destructor. Most tests start a small message loop, wait with Eventually
 * until it has reached a known state, act on it from outside and then check the handle, the exit
 * code and the process-wide hard-exit mark. That mark, the close requests, the UI context and the
 * exit bounds outlive a single test, so the fixtures reset them. Threads that are meant to outlast
 * Exit own their flags through shared pointers and are released before the test ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "base/clock.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/close_request.h"
#include "kernel/log.h"
#include "kernel/thread.h"
#include "support/temp_dir.h"
#include "support/eventually.h"

namespace tv {
namespace {

using test::Eventually;

// Uses a steady clock of its own, so the time bounds in these tests are real elapsed milliseconds.
uint64_t RealNow()
{
    cSteadyClock c;
    return c.NowMs();
}

// The shape of GameLoop: peek; WM_QUIT ends; other messages dropped; a turn otherwise.
uint32_t MessageLoop(std::atomic<int>* turns)
{
    // The loop has no hold or stop check of its own. Suspending it works only through the two
    // calls it makes, the peek and the sleep.
    ThreadMessage msg;
    for (;;) {
        if (PeekThreadMessage(msg, true)) {
            // The 1 becomes the thread's exit code, which lets a test tell that the loop left
            // through WM_QUIT.
            if (msg.message == WM_QUIT) return 1;
            // Going straight back to the peek empties the queue first, so a turn is counted only
            // when no message was waiting.
            continue;
        }
        if (turns) ++*turns;
        RealSleepMs(1);
    }
}

// Resets the shared state both before and after each test, so neither an earlier test's leftovers
// nor a failed assertion can leak into the next one.
class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetUiContextForTest();
        ResetMustHardExitForTest();
        ResetCloseRequestsForTest();
    }
    void TearDown() override
    {
        // Tests that shorten the bounds don't put them back themselves. TearDown also runs after a
        // failed ASSERT, so the longer bounds are restored here in every case.
        cThread::SetExitBoundsForTest(200, 2000);
        ResetMustHardExitForTest();
        ResetCloseRequestsForTest();
        ResetUiContextForTest();
    }
};

// Serves the form of Start that takes a function and a pointer. The counter shows how often it
// ran, and 42 is a value that can't be mistaken for a default exit code.
uint32_t AddOne(void* arg)
{
    auto* p = static_cast<std::atomic<int>*>(arg);
    ++*p;
    return 42;
}

TEST_F(ThreadTest, NewObjectIsIdle)
{
    cThread th;
    EXPECT_FALSE(th.HasHandle());
    EXPECT_FALSE(th.IsAlive());
    EXPECT_EQ(0u, th.ThreadId());
    EXPECT_FALSE(th.Post(WM_APP, 0, 0));
    EXPECT_TRUE(th.Suspend());   // no thread: true
    EXPECT_TRUE(th.Resume());
    th.WaitEnd();                // nothing
    th.Exit();                   // nothing
    EXPECT_FALSE(th.HasHandle());
}

TEST_F(ThreadTest, StartRunsTheProcedureAndWaitEndJoins)
{
    cThread th;
    std::atomic<int> count{0};
    ASSERT_EQ(1, th.Start(AddOne, &count));
    EXPECT_TRUE(th.HasHandle());
    EXPECT_NE(0u, th.ThreadId());
    th.WaitEnd();
    EXPECT_FALSE(th.HasHandle());
    EXPECT_EQ(0u, th.ThreadId());
    EXPECT_EQ(1, count.load());
    // The exit code stays readable after the join, although the handle and the thread id are
    // already cleared.
    EXPECT_EQ(42u, th.ExitCode());
    // A null procedure is refused with 0, and the object stays idle.
    EXPECT_EQ(0, th.Start(nullptr, nullptr));
}

TEST_F(ThreadTest, EachStartIsAFreshThreadWithAFreshQueue)
{
    cThread th;
    std::vector<std::thread::id> ids(2);
    std::vector<uint32_t> ctxIds;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(1, th.Start([&ids, i] {
            ids[i] = std::this_thread::get_id();
            return MessageLoop(nullptr);
        }));
        // Read before WaitEnd, because the id goes back to 0 once the thread is joined.
        ctxIds.push_back(th.ThreadId());
        th.PostQuit();
        th.WaitEnd();
    }
    EXPECT_NE(ctxIds[0], ctxIds[1]);   // the quit of the first run is not in the second
    // An ended run that nobody waited for is released by the next Start.
    std::atomic<int> count{0};
    ASSERT_EQ(1, th.Start(AddOne, &count));
    // Ended but not joined is a state of its own: IsAlive is already false while HasHandle is
    // still true.
    ASSERT_TRUE(Eventually([&] { return !th.IsAlive(); }));
    EXPECT_TRUE(th.HasHandle());
    ASSERT_EQ(1, th.Start(AddOne, &count));
    th.WaitEnd();
    // Two runs of AddOne give 2, so the Start that released the ended run also ran the new
    // procedure.
    EXPECT_EQ(2, count.load());
}

TEST_F(ThreadTest, SecondStartIsRefusedWhileRunning)
{
    cThread th;
    std::atomic<int> turns{0};
    ASSERT_EQ(1, th.Start([&] { return MessageLoop(&turns); }));
    const uint32_t id = th.ThreadId();
    std::atomic<int> started{0};
    std::vector<std::thread> callers;
    // Four callers race on the same object. The sum of their results stays 0 only if each of them
    // was refused, and the unchanged id shows that the running thread was not replaced.
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([&] { started += th.Start([] { return 0u; }); });
    for (auto& c : callers) c.join();
    EXPECT_EQ(0, started.load());
    EXPECT_EQ(id, th.ThreadId());
    th.Exit();
    EXPECT_FALSE(th.HasHandle());
}

TEST_F(ThreadTest, StartUpPostSucceedsAtOnceAndQuitBeforeFirstPeekIsSeen)
{
    cThread th;
    // Keeps the thread away from its first peek until both messages are posted, so they must wait
    // in a queue that has not been read yet.
    std::atomic<bool> go{false};
    std::atomic<int> apps{0};
    ASSERT_EQ(1, th.Start([&] {
        while (!go) RealSleepMs(1);   // the first peek comes late
        ThreadMessage msg;
        for (;;) {
            if (PeekThreadMessage(msg, true)) {
                if (msg.message == WM_QUIT) return 1u;
                if (msg.message == WM_APP) ++apps;
            }
        }
    }));
    int tries = 0;
    while (!th.Post(WM_APP, 0, 0)) ++tries;   // the start-up loop of WinMain
    // Zero retries means the first Post was accepted, so the queue takes messages as soon as Start
    // has returned.
    EXPECT_EQ(0, tries);
    EXPECT_TRUE(PostToThread(th.ThreadId(), WM_QUIT, 0, 0));
    go = true;
    th.WaitEnd();
    EXPECT_EQ(1u, th.ExitCode());
    // WM_APP may be counted once or not at all. What the test insists on is that the early quit is
    // seen, which exit code 1 shows.
    EXPECT_LE(apps.load(), 1);
}

TEST_F(ThreadTest, ExitStopsAMessageLoopQuickly)
{
    cThread th;
    std::atomic<int> turns{0};
    ASSERT_EQ(1, th.Start([&] { return MessageLoop(&turns); }));
    // Waits for a first turn, so that Exit meets a loop that is really running and not one still
    // starting up.
    ASSERT_TRUE(Eventually([&] { return turns.load() > 0; }));
    const uint64_t t0 = RealNow();
    th.Exit();
    EXPECT_LT(RealNow() - t0, 1000u);   // well inside the rounds, even on a loaded machine
    EXPECT_FALSE(th.HasHandle());
    EXPECT_EQ(1u, th.ExitCode());
    EXPECT_FALSE(MustHardExit());
    th.Exit();   // idle again: nothing
}

TEST_F(ThreadTest, ExitFromTwoThreadsJoinsOnce)
{
    // The overlap of the callers depends on scheduling, so twenty rounds give a bad interleaving
    // more chances to show up.
    for (int round = 0; round < 20; ++round) {
        cThread th;
        std::atomic<int> runs{0};
        ASSERT_EQ(1, th.Start([&] {
            ++runs;
            return MessageLoop(nullptr);
        }));
        std::atomic<bool> go{false};
        std::vector<std::thread> callers;
        for (int i = 0; i < 3; ++i)
            callers.emplace_back([&, i] {
                while (!go) std::this_thread::yield();
                // The WaitEnd caller asks for no stop in this test. It can return because the two
                // Exit callers make the loop end.
                if (i == 2) th.WaitEnd();
                else th.Exit();
            });
        go = true;
        for (auto& c : callers) c.join();
        EXPECT_FALSE(th.HasHandle());
        EXPECT_EQ(1, runs.load());
    }
    EXPECT_FALSE(MustHardExit());
}

TEST_F(ThreadTest, SuspendHoldsAtTheNextTurnAndResumeReleases)
{
    cThread th;
    std::atomic<int> turns{0};
    ASSERT_EQ(1, th.Start([&] { return MessageLoop(&turns); }));
    ASSERT_TRUE(Eventually([&] { return turns.load() > 2; }));
    const uint64_t t0 = RealNow();
    EXPECT_TRUE(th.Suspend());
    EXPECT_LT(RealNow() - t0, 200u);   // does not wait for the park
    // Suspend only asks for the hold, so the context is polled until the thread has really parked.
    // Reading the turn counter before that could catch one last turn.
    auto ctx = th.Context();
    ASSERT_TRUE(Eventually([&] { return ctx->IsParked(); }));
    const int at = turns.load();
    // A running loop would make several turns in 20 ms, so an unchanged counter means it is held.
    RealSleepMs(20);
    EXPECT_EQ(at, turns.load());
    EXPECT_TRUE(th.Resume());
    ASSERT_TRUE(Eventually([&] { return turns.load() > at + 2; }));
    th.Exit();
}

TEST_F(ThreadTest, ExitOfASuspendedThreadReleasesItFirst)
{
    cThread th;
    std::atomic<int> turns{0};
    ASSERT_EQ(1, th.Start([&] { return MessageLoop(&turns); }));
    ASSERT_TRUE(Eventually([&] { return turns.load() > 0; }));
    th.Suspend();
    // The second call adds another hold. Exit has to release both, since no Resume follows here.
    th.Suspend();
    ASSERT_TRUE(Eventually([&] { return th.Context()->IsParked(); }));
    const uint64_t t0 = RealNow();
    th.Exit();
    EXPECT_LT(RealNow() - t0, 1000u);   // well inside the rounds, even on a loaded machine
    EXPECT_FALSE(th.HasHandle());
    EXPECT_FALSE(MustHardExit());
}

TEST_F(ThreadTest, SuspendAndResumeFromConcurrentCallersBalance)
{
    cThread th;
    std::atomic<int> turns{0};
    ASSERT_EQ(1, th.Start([&] { return MessageLoop(&turns); }));
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([&] {
            // Each caller suspends before it resumes, so the 800 pairs must bring the hold count
            // back to 0 in whatever order they interleave. A lost update would leave a hold behind
            // and the loop would stop turning.
            for (int k = 0; k < 200; ++k) {
                th.Suspend();
                th.Resume();
            }
        });
    for (auto& c : callers) c.join();
    EXPECT_EQ(0, th.Context()->HoldCount());
    const int at = turns.load();
    ASSERT_TRUE(Eventually([&] { return turns.load() > at + 2; }));
    th.Exit();
}

TEST_F(ThreadTest, ExitWakesAPendingSendOfThatThread)
{
    SetUiHandler([](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 1; });
    cThread th;
    // Starts at -1 so that a send which never returned can be told from one that was woken with 0.
    std::atomic<intptr_t> result{-1};
    ASSERT_EQ(1, th.Start([&] {
        result = SendToUi(WMU_BGM, 0, 0);   // the UI thread never serves here
        return MessageLoop(nullptr);
    }));
    // Exit must come while the send is blocked, otherwise the test would not exercise the wake-up.
    ASSERT_TRUE(Eventually([] { return PendingUiSendCount() == 1; }));
    const uint64_t t0 = RealNow();
    th.Exit();
    EXPECT_LT(RealNow() - t0, 1000u);   // well inside the rounds, even on a loaded machine
    // The handler would have answered 1, so 0 shows that the send was given up and not served.
    EXPECT_EQ(0, result.load());
    EXPECT_FALSE(MustHardExit());
}

// A (the game thread) waits in WaitEnd for B (a nested loop working on A's frame).
// A's stop is passed on to B, and A's WaitEnd returns only once B has ended: B never
// outlives the frame of A that started it.
TEST_F(ThreadTest, WaitEndPassesTheCallersStopOnAndReturnsOnlyOnceTheThreadEnded)
{
    cThread a, b;
    std::atomic<bool> bEnded{false};
    std::atomic<bool> endedBeforeWaitReturned{false};
    std::atomic<bool> bQuitSeen{false};
    ASSERT_EQ(1, a.Start([&] {
        // Lives on A's stack and is changed by B through a reference. If WaitEnd returned before B
        // had ended, B would write into a dead frame.
        int frameLocal = 0;   // what B works on
        if (!b.Start([&] {
                // Nothing in this test stops B directly. It can leave this loop only through the
                // stop that A's WaitEnd hands on.
                while (!StopRequested()) {
                    ++frameLocal;
                    RealSleepMs(1);
                }
                // Checks that the quit message was passed on as well as the stop flag, since a
                // plain message loop reacts to the message.
                bQuitSeen = IsQuitPosted();
                bEnded = true;
                return 0u;
            }))
            return 0u;
        b.WaitEnd();
        endedBeforeWaitReturned = bEnded.load();
        // Differs from the 0 returned when B can't be started, so exit code 5 proves that A got
        // past WaitEnd.
        return 5u;
    }));
    ASSERT_TRUE(Eventually([&] { return b.IsAlive(); }));
    const uint64_t t0 = RealNow();
    a.Exit();
    EXPECT_LT(RealNow() - t0, 1000u);   // well inside the rounds, even on a loaded machine
    EXPECT_EQ(5u, a.ExitCode());
    EXPECT_TRUE(endedBeforeWaitReturned);
    EXPECT_TRUE(bQuitSeen);
    EXPECT_FALSE(b.HasHandle());
    EXPECT_FALSE(MustHardExit());
}

// A thread that ignores the stop keeps its waiter in WaitEnd: the waiter's own stop
// then runs out of its bounds and the process must hard exit, but the waiter's frame
// stays until the thread has ended.
TEST_F(ThreadTest, AThreadThatIgnoresTheStopKeepsItsWaiterWaiting)
{
    cThread::SetExitBoundsForTest(20, 50);
    // The flags and B are shared and captured by value because A and B go on running after the
    // object a is destroyed.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto waitReturned = std::make_shared<std::atomic<bool>>(false);
    auto b = std::make_shared<cThread>();
    {
        cThread a;
        ASSERT_EQ(1, a.Start([release, waitReturned, b] {
            if (!b->Start([release] {
                    while (!release->load()) RealSleepMs(1);
                    return 0u;
                }))
                return 0u;
            b->WaitEnd();
            waitReturned->store(true);
            return 0u;
        }));
        ASSERT_TRUE(Eventually([&] { return b->IsAlive(); }));
        // A is stuck in B's WaitEnd and B ignores the stop, so this Exit uses up its bounds and
        // returns with both threads still running.
        a.Exit();
        EXPECT_TRUE(MustHardExit());
        EXPECT_FALSE(waitReturned->load());
    }
    // Only now can B end, and its end is what lets A's WaitEnd return.
    release->store(true);
    EXPECT_TRUE(Eventually([&] { return waitReturned->load(); }));
    // Gives the threads a moment to leave their last statements after the flag was set.
    RealSleepMs(5);
}

TEST_F(ThreadTest, ExitOfAThreadStuckInATightLoopMarksHardExit)
{
    cThread::SetExitBoundsForTest(20, 50);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        cThread th;
        ASSERT_EQ(1, th.Start([release, finished] {
            while (!release->load()) {   // no HoldPoint, no peek, no stop check
            }
            finished->store(true);
            return 0u;
        }));
        const uint64_t t0 = RealNow();
        th.Exit();
        const uint64_t took = RealNow() - t0;
        // More than either bound alone: the waits of 20 and 50 ms follow one another, 70 ms in
        // all, and the check leaves 10 ms of slack.
        EXPECT_GE(took, 60u);
        EXPECT_LT(took, 3000u);
        EXPECT_TRUE(MustHardExit());
        EXPECT_FALSE(th.HasHandle());   // the object is idle; the thread is left running
        // The object is idle by now, so neither this call nor the destructor waits for the thread
        // again.
        th.Exit();
    }
    release->store(true);   // let the detached thread end before the test ends
    EXPECT_TRUE(Eventually([&] { return finished->load(); }));
    RealSleepMs(5);
}

TEST_F(ThreadTest, HardExitEndsTheProcessAtOnce)
{
    // In a child process: the test process itself never calls _exit.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child ends with 7 only if the mark was set and HardExit ended the process. Falling
        // through gives 1, which the parent would notice.
        SetMustHardExit();
        if (MustHardExit()) HardExit(7);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    // Rules out death by a signal, for which the exit status below would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(7, WEXITSTATUS(status));
}

TEST_F(ThreadTest, AnEscapedExceptionIsCaughtAndRequestsAFatalClose)
{
    cThread th;
    // The return type is spelled out because a body that only throws would be deduced as void.
    ASSERT_EQ(1, th.Start([]() -> uint32_t { throw std::runtime_error("boom"); }));
    th.WaitEnd();
    EXPECT_TRUE(IsFatalCloseRequested());
    EXPECT_EQ(0u, th.ExitCode());

    // Without this reset the second check would pass on the request left by the first exception.
    // The second throw is an int, so types outside std::exception must be caught too.
    ResetCloseRequestsForTest();
    ASSERT_EQ(1, th.Start([]() -> uint32_t { throw 3; }));
    th.WaitEnd();
    EXPECT_TRUE(IsFatalCloseRequested());
}

TEST_F(ThreadTest, DestructorStopsARunningThread)
{
    // Declared outside the block so that it outlives the thread object and can still be read after
    // the destructor.
    std::atomic<int> turns{0};
    {
        cThread th;
        ASSERT_EQ(1, th.Start([&] { return MessageLoop(&turns); }));
        ASSERT_TRUE(Eventually([&] { return turns.load() > 0; }));
    }
    const int at = turns.load();
    RealSleepMs(10);
    EXPECT_EQ(at, turns.load());
}

TEST_F(ThreadTest, WorkerThreadsSuspendResumeAndJoinForShutdown)
{
    std::atomic<int> turns[4] = {0, 0, 0, 0};
    // These four are shared objects that outlive the test, so it has to leave them joined and
    // idle.
    cThread* objs[4] = {&thGame, &thPause, &thRanking, &thLoad};
    for (int i = 0; i < 4; ++i) {
        // The pointer is copied into the lambda. A reference to this loop variable would dangle
        // once the iteration is over.
        std::atomic<int>* t = &turns[i];
        ASSERT_EQ(1, objs[i]->Start([t] { return MessageLoop(t); }));
    }
    ASSERT_TRUE(Eventually([&] {
        for (auto& t : turns)
            if (t.load() == 0) return false;
        return true;
    }));
    SuspendWorkerThreads();
    ASSERT_TRUE(Eventually([&] {
        for (auto* o : objs)
            if (!o->Context()->IsParked()) return false;
        return true;
    }));
    ResumeWorkerThreads();
    for (auto* o : objs) EXPECT_EQ(0, o->Context()->HoldCount());
    SuspendWorkerThreads();   // held at shut-down: Exit clears the holds
    const uint64_t t0 = RealNow();
    JoinAllThreadsForShutdown();
    EXPECT_LT(RealNow() - t0, 2000u);
    for (auto* o : objs) EXPECT_FALSE(o->HasHandle());
    EXPECT_FALSE(MustHardExit());
}

TEST_F(ThreadTest, ExitCalledOnItsOwnThreadAsksAndReturns)
{
    cThread th;
    std::atomic<bool> returned{false};
    ASSERT_EQ(1, th.Start([&] {
        th.Exit();         // cannot wait for itself
        th.WaitEnd();      // nor this
        returned = true;
        // A thread that calls Exit on itself gets both the stop flag and the quit message. Exit
        // code 9 reports that both were in place.
        return StopRequested() && IsQuitPosted() ? 9u : 0u;
    }));
    ASSERT_TRUE(Eventually([&] { return returned.load(); }));
    // Called from another thread, WaitEnd really joins, which the call made inside the thread
    // could not do.
    th.WaitEnd();
    EXPECT_EQ(9u, th.ExitCode());
}

// The diagnostic lines of Exit, in their places.
class ThreadLogTest : public test::cGameRootFixture {
protected:
    void SetUp() override
    {
        // Comes first because the logs opened below are later read back from the fixture's
        // directory.
        cGameRootFixture::SetUp();
        ResetLogsForTest();
        ResetMustHardExitForTest();
        ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
        SetErrorLog(1, "EC_Game.txt");
    }
    void TearDown() override
    {
        cThread::SetExitBoundsForTest(200, 2000);
        ResetMustHardExitForTest();
        // The logs are reset before the base fixture is torn down, in the reverse order of SetUp.
        ResetLogsForTest();
        cGameRootFixture::TearDown();
    }
};

TEST_F(ThreadLogTest, ExitWritesExitAToEInOrder)
{
    cThread th;
    ASSERT_EQ(1, th.Start([] { return MessageLoop(nullptr); }));
    th.Exit();
    // The whole file is compared, so an extra or repeated line fails as well as a missing one.
    EXPECT_EQ("Exit A\nExit B\nExit C\nExit D\nExit E\n", m_Dir.ReadFile("EC_Game.txt"));
    th.Exit();   // idle: no line
    EXPECT_EQ("Exit A\nExit B\nExit C\nExit D\nExit E\n", m_Dir.ReadFile("EC_Game.txt"));
}

TEST_F(ThreadLogTest, AThreadThatDoesNotEndIsReported)
{
    cThread::SetExitBoundsForTest(5, 10);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        cThread th;
        ASSERT_EQ(1, th.Start([release, finished] {
            while (!release->load()) {
            }
            finished->store(true);
            return 0u;
        }));
        th.Exit();
    }
    release->store(true);
    ASSERT_TRUE(Eventually([&] { return finished->load(); }));
    // The mark stays set although the thread has ended in the meantime. A late end does not take
    // it back.
    EXPECT_TRUE(MustHardExit());
    const std::string diag = m_Dir.ReadFile("EC_Game.txt");
    const size_t a = diag.find("Exit A\nExit B\nExit C\n");
    const size_t d = diag.find("Exit D\nExit E\n");
    const size_t still = diag.find("still runs");
    const size_t hard = diag.find("must hard exit");
    // These checks must come before the comparisons: npos is the largest size_t, so a missing last
    // text would still pass as being later than the others.
    ASSERT_NE(std::string::npos, a);
    ASSERT_NE(std::string::npos, d);
    ASSERT_NE(std::string::npos, still);
    ASSERT_NE(std::string::npos, hard);
    // The two reports belong between Exit C and Exit D, after the waits have failed and before the
    // object is finished with.
    EXPECT_LT(a, still);
    EXPECT_LT(still, hard);
    EXPECT_LT(hard, d);
    EXPECT_NE(std::string::npos, m_Dir.ReadFile("Report_Game.txt").find("did not end"));
}

} // namespace
} // namespace tv
