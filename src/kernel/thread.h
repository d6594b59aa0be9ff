#pragma once
// Thread objects: thGame, thPause, thRanking and thLoad.
//
// A cThread runs its procedure on a fresh std::thread per Start, with a ThreadContext
// (base/thread_context.h) made before the thread runs. There is no suspension or
// termination: Suspend/Resume are a cooperative hold gate (the worker parks at
// HoldPoint, which every PeekThreadMessage of a worker and every worker wait passes),
// and Exit asks the thread to quit (sticky WM_QUIT and the stop flag) and joins it. A
// thread that does not end within the bounds is left running and the process is marked
// "must hard exit": the close then releases nothing and ends with HardExit (the shell's
// EndAtOnceIfAThreadRuns).
//
// Every method is safe to call from several threads at once on one object; the thread
// is joined exactly once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/thread_context.h"

namespace tv {

using ThreadProc = uint32_t (*)(void* arg);

class cThread {
public:
    cThread() = default;
    ~cThread();   // stops a thread that still runs (Exit)
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    // 1 started, 0 failed (the thread could not be created, or a thread of this object
    // still runs). An ended thread that nobody waited for is joined first.
    int Start(ThreadProc proc, void* arg);
    int Start(std::function<uint32_t()> body);

    // Polls every 1 ms (passing the caller's HoldPoint) until the thread has ended,
    // then joins it and clears the handle. It never returns before that: a stop of the
    // caller is passed on to the thread (its stop and quit), and the wait goes on, so a
    // thread never outlives the frame that started it. Does nothing without a thread,
    // or on the thread itself.
    void WaitEnd();

    // true without a thread; otherwise one more hold (the thread parks at its next
    // HoldPoint; Suspend does not wait for that). Always true.
    bool Suspend();
    // One hold less (never below 0). Always true.
    bool Resume();

    // Forced stop (Exit A..E): clear the holds, post the quit, set the stop
    // flag, wait in 1 ms rounds; a thread still alive after the rounds gets a second,
    // longer bound, then is left running (detached) and the process must hard exit.
    void Exit();

    // m_hThread != null: between Start and WaitEnd/Exit, also after the procedure returned.
    bool HasHandle() const;
    // The procedure is still running.
    bool IsAlive() const;
    // Id of the running thread's context (PostToThread), 0 when idle.
    uint32_t ThreadId() const;
    // Posts to the thread's queue; false without a thread.
    bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool PostQuit();
    // The context of the current (or last) run; null before the first Start.
    std::shared_ptr<ThreadContext> Context() const;
    // The procedure's result of the last run that ended normally.
    uint32_t ExitCode() const { return m_uExitCode.load(); }

    // Tests only: the bounds of Exit (rounds of 1 ms, then the second bound in ms).
    // Defaults: 200 rounds, then 2000 ms.
    static void SetExitBoundsForTest(int rounds, uint32_t secondBoundMs);

private:
    struct Run;   // one run: its std::thread and context
    void JoinRun(const std::shared_ptr<Run>& run);

    mutable std::mutex m_Mutex;
    std::shared_ptr<Run> m_pRun;          // null: no handle
    std::shared_ptr<ThreadContext> m_pLastContext;
    std::atomic<uint32_t> m_uExitCode{0};
};

extern cThread thGame;
extern cThread thPause;
extern cThread thRanking;
extern cThread thLoad;

// Suspend / Resume of thGame, thPause, thRanking, thLoad, in this order (results ignored).
void SuspendWorkerThreads();
void ResumeWorkerThreads();

// Exit of thLoad, thPause, thRanking and thGame: the shell calls it before static
// objects are destroyed, so that no worker outlives the globals it uses.
void JoinAllThreadsForShutdown();

// Set by Exit when a thread could not be stopped; the close checks it before its
// first release and ends with HardExit after the report-log line.
bool MustHardExit();
void SetMustHardExit();
void ResetMustHardExitForTest();
// Flushes the C streams and ends the process at once (_exit), without destructors.
[[noreturn]] void HardExit(int code);

} // namespace tv
