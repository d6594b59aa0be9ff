/*
 * Starts a thread with its own ThreadContext, holds it, waits for it and ends it. Each start makes
 * a Run, which WaitEnd and Exit copy out under m_Mutex and then wait on without the lock, so other
 * calls go on meanwhile. Ending is cooperative: a quit message and a stop request go to the
 * context, and MarkEnded tells the waiters that the thread can be joined. A thread that outlasts
 * both of Exit's bounds is detached, and MustHardExit becomes true.
 */
#include "kernel/thread.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <unistd.h>

#include "base/clock.h"
#include "kernel/close_request.h"
#include "kernel/log.h"
#include "kernel/run_end.h"

namespace tv {

namespace {

std::atomic<int> s_nExitRounds{200};
std::atomic<uint32_t> s_uSecondBoundMs{2000};
std::atomic<bool> s_bMustHardExit{false};

// Runs one thread's procedure. No exception leaves it: an escaped one is logged and
// ends the program through a fatal close request.
void RunThreadBody(const std::shared_ptr<ThreadContext>& ctx,
                   const std::function<uint32_t()>& body,
                   const std::shared_ptr<std::atomic<uint32_t>>& exitCode)
{
    SetCurrentContext(ctx);
    uint32_t result = 0;
    try {
        result = body();
    } catch (const std::exception& e) {
        // Building the text can throw as well, and an exception that leaves a thread's function
        // calls std::terminate. The close is asked for after the inner try, so it comes even when
        // the text fails.
        try {
            EndRunWithErrorF("thread %u: uncaught exception: %s", ctx->Id(), e.what());
        } catch (...) {
        }
        RequestClose(true);
    } catch (...) {
        try {
            EndRunWithErrorF("thread %u: uncaught exception", ctx->Id());
        } catch (...) {
        }
        RequestClose(true);
    }
    // Stored before MarkEnded, so whoever sees the thread as ended can read its result; after an
    // exception the result is 0.
    exitCode->store(result);
    ctx->MarkEnded();
}

} // namespace

// One started thread. Destroying a joinable std::thread terminates the program, so a run is joined
// or detached before m_pRun lets go of it. The id is a copy, since get_id answers an empty id
// after a join or detach.
struct cThread::Run {
    std::thread thread;
    std::thread::id id;
    std::shared_ptr<ThreadContext> ctx;
    std::shared_ptr<std::atomic<uint32_t>> exitCode = std::make_shared<std::atomic<uint32_t>>(0);
};

cThread::~cThread()
{
    bool running;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        running = m_pRun != nullptr;
    }
    // Exit locks m_Mutex itself, so the lock above is released first.
    if (running) Exit();
}

int cThread::Start(ThreadProc proc, void* arg)
{
    if (!proc) return 0;
    return Start(std::function<uint32_t()>([proc, arg] { return proc(arg); }));
}

int cThread::Start(std::function<uint32_t()> body)
{
    if (!body) return 0;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_pRun) {
        if (!m_pRun->ctx->HasEnded()) return 0;   // still running: refused
        // Ended, but nobody waited for it: release it now (the join is immediate).
        if (m_pRun->thread.joinable()) {
            if (m_pRun->id == std::this_thread::get_id()) return 0;
            m_pRun->thread.join();
        }
        m_uExitCode.store(m_pRun->exitCode->load());
        m_pRun.reset();
    }
    auto run = std::make_shared<Run>();
    run->ctx = CreateThreadContext();
    try {
        run->thread = std::thread(RunThreadBody, run->ctx, std::move(body), run->exitCode);
    } catch (const std::system_error&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    run->id = run->thread.get_id();
    // The lock is held until after this, so a new thread that calls back into this object waits
    // and then finds its own run.
    m_pRun = run;
    m_pLastContext = run->ctx;
    return 1;
}

// Both callers come here only after HasEnded, so the join under the lock is brief. When two wait
// for one run, the first joins it and the second finds m_pRun changed.
void cThread::JoinRun(const std::shared_ptr<Run>& run)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_pRun != run) return;   // already joined (or released) by another caller
    if (run->thread.joinable()) run->thread.join();
    m_uExitCode.store(run->exitCode->load());
    m_pRun.reset();
}

void cThread::WaitEnd()
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        run = m_pRun;
    }
    if (!run || run->id == std::this_thread::get_id()) return;
    ThreadContext& me = CurrentContext();
    bool passedOn = false;
    while (!run->ctx->HasEnded()) {
        HoldPoint();
        // The waiting thread is asked to stop: so is the thread it waits for. The wait
        // itself goes on, since that thread may use what its starter's frame holds;
        // one that never ends keeps this thread here until the process hard exits.
        if (me.IsStopRequested() && !passedOn) {
            passedOn = true;
            run->ctx->ClearHolds();
            run->ctx->RequestStop();
            run->ctx->PostQuit(0);
        }
        RealSleepMs(1);
    }
    JoinRun(run);
}

bool cThread::Suspend()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_pRun) m_pRun->ctx->AddHold();
    return true;
}

bool cThread::Resume()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_pRun) m_pRun->ctx->ReleaseHold();
    return true;
}

// With the default bounds a thread gets 200 rounds of 1 ms, then up to 2000 more, so about 2.2 s
// before it is given up.
void cThread::Exit()
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        run = m_pRun;
    }
    if (!run) return;
    ThreadContext& ctx = *run->ctx;
    if (run->id == std::this_thread::get_id()) {
        // A thread cannot wait for itself: ask it to end and leave the release to others.
        ctx.PostQuit(0);
        ctx.RequestStop();
        return;
    }

    ctx.ClearHolds();
    WriteErrorLog("Exit A");
    ctx.PostQuit(0);
    WriteErrorLog("Exit B");
    ctx.RequestStop();   // also wakes a send of that thread that waits for the UI
    WriteErrorLog("Exit C");

    const int rounds = s_nExitRounds.load();
    for (int i = 0; !ctx.HasEnded() && i < rounds; ++i) {
        RealSleepMs(1);
        ctx.PostQuit(0);
    }
    if (!ctx.HasEnded()) {
        const uint32_t bound = s_uSecondBoundMs.load();
        WriteErrorLogF("Exit: thread %u still runs after %d rounds; waiting up to %u ms",
                       ctx.Id(), rounds, bound);
        AppendReportLog("thread %u did not end after %d ms; waiting up to %u ms more",
                        ctx.Id(), rounds, bound);
        for (uint32_t waited = 0; !ctx.HasEnded() && waited < bound; ++waited) {
            // Repeated because another thread may call Suspend during the wait and add a hold.
            ctx.ClearHolds();
            RealSleepMs(1);
        }
    }
    if (!ctx.HasEnded()) {
        WriteErrorLogF("Exit: thread %u does not end; the process must hard exit", ctx.Id());
        AppendReportLog("thread %u does not end; the program will end at once", ctx.Id());
        SetMustHardExit();
        WriteErrorLog("Exit D");
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Another caller may have released this run and Start may have put a new one here, so
            // only the run waited for is detached. The thread holds its own references to its
            // context and exit code and can still finish with them.
            if (m_pRun == run) {
                if (run->thread.joinable()) run->thread.detach();
                m_pRun.reset();
            }
        }
        WriteErrorLog("Exit E");
        return;
    }
    WriteErrorLog("Exit D");
    JoinRun(run);
    WriteErrorLog("Exit E");
}

// True also for a thread that ended but was not yet released by WaitEnd, Exit or Start; IsAlive is
// false then.
bool cThread::HasHandle() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pRun != nullptr;
}

bool cThread::IsAlive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pRun && !m_pRun->ctx->HasEnded();
}

uint32_t cThread::ThreadId() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pRun ? m_pRun->ctx->Id() : 0;
}

bool cThread::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::shared_ptr<ThreadContext> ctx;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_pRun) return false;
        // The copy keeps the context alive if another caller joins the run before the post.
        ctx = m_pRun->ctx;
    }
    return ctx->Post(message, wParam, lParam);
}

bool cThread::PostQuit()
{
    std::shared_ptr<ThreadContext> ctx;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_pRun) return false;
        ctx = m_pRun->ctx;
    }
    ctx->PostQuit(0);
    return true;
}

// Still answers after the run was joined, until the next successful Start replaces it; null before
// the first.
std::shared_ptr<ThreadContext> cThread::Context() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pLastContext;
}

void cThread::SetExitBoundsForTest(int rounds, uint32_t secondBoundMs)
{
    s_nExitRounds.store(rounds);
    s_uSecondBoundMs.store(secondBoundMs);
}

void SuspendWorkerThreads()
{
    thGame.Suspend();
    thPause.Suspend();
    thRanking.Suspend();
    thLoad.Suspend();
}

void ResumeWorkerThreads()
{
    thGame.Resume();
    thPause.Resume();
    thRanking.Resume();
    thLoad.Resume();
}

// Each Exit finishes before the next begins, so with the default bounds four threads that do not
// answer take about 4 * 2.2 = 8.8 s.
void JoinAllThreadsForShutdown()
{
    thLoad.Exit();
    thPause.Exit();
    thRanking.Exit();
    thGame.Exit();
}

bool MustHardExit() { return s_bMustHardExit.load(); }
void SetMustHardExit() { s_bMustHardExit.store(true); }
void ResetMustHardExitForTest() { s_bMustHardExit.store(false); }

void HardExit(int code)
{
    // _exit runs no static destructors or exit handlers, which a thread still running could
    // collide with, but it does not flush stdio either, so that is done first.
    std::fflush(nullptr);
    _exit(code);
}

} // namespace tv
