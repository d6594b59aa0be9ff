#pragma once
// Per-thread message queues and the hand-offs between the UI thread and the workers.
//
// Every thread has a ThreadContext: a queue of posted messages, a sticky quit flag
// (WM_QUIT is not a queue element, so no nested pump can swallow it: every Peek after
// the quit sees WM_QUIT again), a stop flag (cThread::Exit sets it; every wait of a
// worker ends on it) and a hold gate (cThread::Suspend/Resume: the worker parks at
// HoldPoint until its hold count is back at 0).
//
// The UI thread (the process's main thread) has one static context. A worker's context
// is made by cThread::Start before the thread runs, so posting to a started thread
// never fails. Any other thread gets its own context on first use.
//
// SendToUi is the send-and-wait to the UI thread: the UI serves it in each pump
// (ServeUiSends; PeekThreadMessage on the UI thread serves too) and the sender waits
// until it is served, or its own stop flag is set before the UI took it, or the UI
// began closing.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tv {

struct ThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// The UI thread's handler of sent (and dispatched) messages: the window procedure.
using UiHandler = std::function<intptr_t(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

struct SendRecord;

class ThreadContext {
public:
    ThreadContext();
    ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    // Process-unique id (never 0), the target of PostToThread.
    uint32_t Id() const { return m_uId; }

    // --- posting: any thread ---
    // Enqueues; WM_QUIT becomes PostQuit(wParam). Always succeeds (true).
    bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Sets the sticky quit flag with its exit code (the WM_QUIT wParam).
    void PostQuit(uintptr_t exitCode = 0);
    bool IsQuit() const { return m_bQuit.load(); }
    uintptr_t QuitCode() const { return m_uQuitCode.load(); }

    // --- the owning thread ---
    // Takes (remove) or looks at the next message without waiting. A set quit flag
    // gives WM_QUIT (wParam = exit code) before any queued message and stays set.
    bool Peek(ThreadMessage& out, bool remove);
    // Waits until a message, the quit, the stop flag or (UI context) a send is
    // pending, or the time-out (ms, kWaitForever) passes. True when something is pending.
    bool Wait(uint32_t timeoutMs);
    size_t QueuedCount() const;

    // --- stop flag: set by cThread::Exit; also wakes a pending send of this thread ---
    void RequestStop();
    bool IsStopRequested() const { return m_bStop.load(); }

    // --- hold gate ---
    void AddHold();
    void ReleaseHold();                // never below 0
    void ClearHolds();
    int HoldCount() const { return m_nHolds.load(); }
    // The owner: parks while the hold count is above 0; returns at 0 or on stop.
    void ParkWhileHeld();
    bool IsParked() const { return m_bParked.load(); }

    // --- end of a cThread run (set by the thread's trampoline as its last act) ---
    void MarkEnded();
    bool HasEnded() const { return m_bEnded.load(); }

    // Called after each post or send to this context, outside any lock (the UI
    // context: the SDL layer pushes an event to wake its event wait).
    void SetWakeCallback(std::function<void()> wake);

private:
    friend intptr_t SendToUi(uint32_t, uintptr_t, intptr_t);
    friend int ServeUiSends();
    friend void BeginUiClosing();
    friend bool IsUiClosing();
    friend void ResetUiContextForTest();
    friend bool IsServingWorkerRequest();
    friend int PendingUiSendCount();

    void Wake();

    const uint32_t m_uId;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::deque<ThreadMessage> m_Queue;
    std::atomic<bool> m_bQuit{false};
    std::atomic<uintptr_t> m_uQuitCode{0};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bEnded{false};
    std::atomic<int> m_nHolds{0};
    std::atomic<bool> m_bParked{false};
    std::function<void()> m_Wake;                       // under m_Mutex
    // Sends waiting for this (UI) context, and its closing state; under m_Mutex.
    std::deque<std::shared_ptr<SendRecord>> m_Sends;
    bool m_bClosing = false;
    std::atomic<int> m_nServiceDepth{0};
};

// The calling thread's context (the UI context on the main thread).
ThreadContext& CurrentContext();
std::shared_ptr<ThreadContext> CurrentContextPtr();
// The UI thread's context.
ThreadContext& UiContext();
std::shared_ptr<ThreadContext> UiContextPtr();
// The main thread is the UI thread. BindUiThread makes the calling thread the UI
// thread instead (tests that run a UI thread of their own).
void BindUiThread();
bool IsUiThread();

// A new registered context (cThread::Start makes the worker's one before it runs).
std::shared_ptr<ThreadContext> CreateThreadContext();
// Makes ctx the calling thread's context (cThread's trampoline does this first).
void SetCurrentContext(std::shared_ptr<ThreadContext> ctx);

// Posts to a thread by its context id; false when no live context has that id.
bool PostToThread(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam);

// --- the calling thread's queue ---
// On a worker: HoldPoint first. On the UI thread: ServeUiSends first.
bool PeekThreadMessage(ThreadMessage& out, bool remove = true);
bool WaitThreadMessage(uint32_t timeoutMs);
void PostQuitToCurrent(uintptr_t exitCode = 0);    // PostQuitMessage
bool IsQuitPosted();                               // quit flag of the calling thread
// On the UI thread: the UI handler's result for the message. Elsewhere (thread
// messages have no window): nothing, 0.
intptr_t DispatchThreadMessage(const ThreadMessage& msg);

// --- worker-side waits: each also ends when the calling thread's stop is requested ---
bool StopRequested();                              // stop flag of the calling thread
void HoldPoint();                                  // park while the calling thread is held
// Polls pred every 1 ms (with HoldPoint) until it is true (true), or stop, or the
// time-out (false).
bool WaitUntilOrStop(const std::function<bool()>& pred, uint32_t timeoutMs = kWaitForever);
template <class T>
bool WaitFlagOrStop(const std::atomic<T>& flag, uint32_t timeoutMs = kWaitForever)
{
    return WaitUntilOrStop([&flag] { return flag.load() != T{}; }, timeoutMs);
}
// Sleeps ms in 1 ms steps; false when stop ended it early.
bool SleepOrStop(uint32_t ms);

// --- the UI side ---
void SetUiHandler(UiHandler handler);
void SetUiWakeCallback(std::function<void()> wake);
bool PostToUi(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Send-and-wait. On the UI thread: the handler called directly. Elsewhere: queued,
// the UI woken, and the caller waits until served (the handler's result), or its stop
// flag is set, or the UI closes (0). A send the UI has begun to serve is always waited
// for to its end, stop or not: its handler may use what the message points at.
intptr_t SendToUi(uint32_t message, uintptr_t wParam, intptr_t lParam);
// The UI thread, in every pump: serves the sends queued when it was called; returns
// how many it served. Does nothing on another thread.
int ServeUiSends();
// Fails every pending and every later send at once (shut-down).
void BeginUiClosing();
bool IsUiClosing();
// True while the UI thread is inside the handler of a worker's send (WM_CLOSE is
// deferred then).
bool IsServingWorkerRequest();
int PendingUiSendCount();

// Tests only: a fresh UI state (queue, quit, closing, handler, wake callback).
void ResetUiContextForTest();

} // namespace tv
