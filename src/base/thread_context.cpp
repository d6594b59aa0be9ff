/*
 * Gives threads a context with a message queue, quit and stop flags and a hold count, and lets
 * workers run calls on the UI thread and wait for the result. A post only queues a message.
 * SendToUi queues a shared SendRecord on the UI context and sleeps on the sender's own context
 * until ServeUiSends has run the handler, or the send is cancelled by a stop or by closing.
 * PostToThread finds contexts by id in a registry of weak pointers, which does not keep them
 * alive.
 */
#include "base/thread_context.h"

#include <thread>   // also the chrono durations; <chrono> itself does not build under CP932
#include <unordered_map>

#include "base/clock.h"
#include "base/window_messages.h"

namespace tv {

// A send goes from pending to serving to done, or from pending to cancelled. It leaves pending
// only by compare-exchange, so it cannot be both withdrawn and served.
enum : int { kSendPending = 0, kSendServing = 1, kSendDone = 2, kSendCancelled = 3 };

// Shared by the sender and the UI side, so it lasts until both let go. The result is not atomic:
// it is written before state becomes kSendDone and read only after that is seen.
struct SendRecord {
    ThreadMessage msg;
    std::shared_ptr<ThreadContext> requester;
    std::atomic<int> state{kSendPending};
    intptr_t result = 0;
};

namespace {

// Leaked on purpose: contexts may still be touched while static objects are destroyed.
struct Registry {
    std::mutex mutex;
    std::unordered_map<uint32_t, std::weak_ptr<ThreadContext>> contexts;
};
Registry& GetRegistry()
{
    static Registry* s_pRegistry = new Registry;
    return *s_pRegistry;
}

std::atomic<uint32_t> s_uNextId{1};

std::atomic<std::thread::id>& UiThreadId()
{
    static std::atomic<std::thread::id> s_Id{std::this_thread::get_id()};
    return s_Id;
}
// Static initialisation runs on the main thread: that makes it the UI thread.
[[maybe_unused]] const bool s_bUiIdInit = (UiThreadId(), true);

std::shared_ptr<ThreadContext> MakeRegisteredContext()
{
    auto ctx = std::make_shared<ThreadContext>();
    Registry& reg = GetRegistry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.contexts[ctx->Id()] = ctx;
    return ctx;
}

std::shared_ptr<ThreadContext>& UiContextRef()
{
    // Never freed, so the UI context stays usable during static destruction. It does not depend on
    // which thread is bound: BindUiThread changes the thread, not the context.
    static auto* s_pUi = new std::shared_ptr<ThreadContext>(MakeRegisteredContext());
    return *s_pUi;
}

thread_local std::shared_ptr<ThreadContext> t_pCurrent;

std::mutex s_HandlerMutex;
UiHandler s_UiHandler;

// Callers run the copy without holding s_HandlerMutex, so a handler may itself send or install
// another handler without deadlock.
UiHandler CopyUiHandler()
{
    std::lock_guard<std::mutex> lock(s_HandlerMutex);
    return s_UiHandler;
}

} // namespace

// ---------------------------------------------------------------- ThreadContext

ThreadContext::ThreadContext() : m_uId(s_uNextId.fetch_add(1)) {}

ThreadContext::~ThreadContext()
{
    Registry& reg = GetRegistry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.contexts.find(m_uId);
    if (it != reg.contexts.end() && it->second.expired()) reg.contexts.erase(it);
}

// Taking m_Mutex does more than protect the copy. Callers change their flag first, so a waiter
// that checked it too early is already asleep by the time the lock is obtained, and the notify
// reaches it. The callback runs unlocked so that it may use this context.
void ThreadContext::Wake()
{
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        wake = m_Wake;
    }
    m_Cond.notify_all();
    if (wake) wake();
}

bool ThreadContext::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Quit is kept as a flag, not queued, so it overtakes messages already waiting; lParam is
    // dropped.
    if (message == WM_QUIT) {
        PostQuit(wParam);
        return true;
    }
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(ThreadMessage{message, wParam, lParam});
        wake = m_Wake;
    }
    m_Cond.notify_all();
    if (wake) wake();
    return true;
}

void ThreadContext::PostQuit(uintptr_t exitCode)
{
    // The code is stored before the flag, so a Peek that sees the flag also sees its code.
    m_uQuitCode.store(exitCode);
    m_bQuit.store(true);
    Wake();
}

bool ThreadContext::Peek(ThreadMessage& out, bool remove)
{
    // Quit stays set whatever remove says: later calls keep returning WM_QUIT, and queued messages
    // are no longer reached.
    if (m_bQuit.load()) {
        out = ThreadMessage{WM_QUIT, m_uQuitCode.load(), 0};
        return true;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Queue.empty()) return false;
    out = m_Queue.front();
    if (remove) m_Queue.pop_front();
    return true;
}

bool ThreadContext::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Waiting sends count too, so that the UI thread wakes to serve them. A true result therefore
    // does not promise that Peek will find a message.
    auto pending = [this] {
        return m_bQuit.load() || m_bStop.load() || !m_Queue.empty() || !m_Sends.empty();
    };
    if (timeoutMs == kWaitForever) {
        m_Cond.wait(lock, pending);
        return true;
    }
    return m_Cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), pending);
}

size_t ThreadContext::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Queue.size();
}

void ThreadContext::RequestStop()
{
    m_bStop.store(true);
    Wake();
}

void ThreadContext::AddHold() { m_nHolds.fetch_add(1); }

void ThreadContext::ReleaseHold()
{
    // An unmatched release leaves the count at 0 rather than below it, which would swallow a later
    // hold. A failed exchange reloads n, so the test is made on the current count.
    int n = m_nHolds.load();
    while (n > 0 && !m_nHolds.compare_exchange_weak(n, n - 1)) {
    }
    Wake();
}

void ThreadContext::ClearHolds()
{
    m_nHolds.store(0);
    Wake();
}

// Holds add up: after two AddHold calls, one ReleaseHold leaves the thread parked. A stop ends the
// parking even while holds remain, so a held thread can still finish.
void ThreadContext::ParkWhileHeld()
{
    if (m_nHolds.load() <= 0 || m_bStop.load()) return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_bParked.store(true);
    while (m_nHolds.load() > 0 && !m_bStop.load())
        m_Cond.wait_for(lock, std::chrono::milliseconds(10));
    m_bParked.store(false);
}

void ThreadContext::MarkEnded()
{
    m_bEnded.store(true);
    Wake();
}

void ThreadContext::SetWakeCallback(std::function<void()> wake)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Wake = std::move(wake);
}

// ---------------------------------------------------------------- contexts

std::shared_ptr<ThreadContext> UiContextPtr() { return UiContextRef(); }
ThreadContext& UiContext() { return *UiContextRef(); }

void BindUiThread() { UiThreadId().store(std::this_thread::get_id()); }
bool IsUiThread() { return UiThreadId().load() == std::this_thread::get_id(); }

void SetCurrentContext(std::shared_ptr<ThreadContext> ctx) { t_pCurrent = std::move(ctx); }

// On the UI thread a context set through SetCurrentContext is ignored. Another thread without one
// gets it on first use.
std::shared_ptr<ThreadContext> CurrentContextPtr()
{
    if (IsUiThread()) return UiContextRef();
    if (!t_pCurrent) t_pCurrent = MakeRegisteredContext();
    return t_pCurrent;
}

ThreadContext& CurrentContext()
{
    if (IsUiThread()) return *UiContextRef();
    if (!t_pCurrent) t_pCurrent = MakeRegisteredContext();
    return *t_pCurrent;
}

std::shared_ptr<ThreadContext> CreateThreadContext() { return MakeRegisteredContext(); }

bool PostToThread(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Declared outside the block so that the registry lock is released before this reference is.
    // If it were the last one, the destructor would lock the same mutex and deadlock.
    std::shared_ptr<ThreadContext> ctx;
    {
        Registry& reg = GetRegistry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto it = reg.contexts.find(threadId);
        if (it == reg.contexts.end()) return false;
        ctx = it->second.lock();
    }
    if (!ctx || ctx->HasEnded()) return false;
    return ctx->Post(message, wParam, lParam);
}

// ---------------------------------------------------------------- the calling thread

bool PeekThreadMessage(ThreadMessage& out, bool remove)
{
    // The UI thread serves waiting workers each time it peeks, even if its own queue is empty;
    // other threads park here while held.
    if (IsUiThread()) {
        ServeUiSends();
    } else {
        HoldPoint();
    }
    return CurrentContext().Peek(out, remove);
}

bool WaitThreadMessage(uint32_t timeoutMs) { return CurrentContext().Wait(timeoutMs); }
void PostQuitToCurrent(uintptr_t exitCode) { CurrentContext().PostQuit(exitCode); }
bool IsQuitPosted() { return CurrentContext().IsQuit(); }

intptr_t DispatchThreadMessage(const ThreadMessage& msg)
{
    if (!IsUiThread()) return 0;
    UiHandler handler = CopyUiHandler();
    return handler ? handler(msg.message, msg.wParam, msg.lParam) : 0;
}

bool StopRequested() { return CurrentContext().IsStopRequested(); }

void HoldPoint()
{
    if (IsUiThread()) return;   // the UI thread is never held
    CurrentContext().ParkWhileHeld();
}

bool WaitUntilOrStop(const std::function<bool()>& pred, uint32_t timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    ThreadContext& me = CurrentContext();
    for (;;) {
        HoldPoint();
        // The predicate is tested before the stop and the timeout, so a condition already met
        // counts as success, and a timeout of 0 still tests it once.
        if (pred()) return true;
        if (me.IsStopRequested()) return false;
        if (timeoutMs != kWaitForever &&
            clock::now() - start >= std::chrono::milliseconds(timeoutMs))
            return false;
        RealSleepMs(1);
    }
}

bool SleepOrStop(uint32_t ms)
{
    ThreadContext& me = CurrentContext();
    // Sleeping in 1 ms steps lets a stop be noticed quickly. Steps are counted, not time, so the
    // whole sleep can last longer than ms.
    for (uint32_t i = 0; i < ms; ++i) {
        if (me.IsStopRequested()) return false;
        RealSleepMs(1);
    }
    return !me.IsStopRequested();
}

// ---------------------------------------------------------------- the UI side

void SetUiHandler(UiHandler handler)
{
    std::lock_guard<std::mutex> lock(s_HandlerMutex);
    s_UiHandler = std::move(handler);
}

void SetUiWakeCallback(std::function<void()> wake) { UiContext().SetWakeCallback(std::move(wake)); }

bool PostToUi(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return UiContext().Post(message, wParam, lParam);
}

intptr_t SendToUi(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Queueing here would deadlock, as the UI thread would wait for a send that only it can serve.
    if (IsUiThread()) {
        UiHandler handler = CopyUiHandler();
        return handler ? handler(message, wParam, lParam) : 0;
    }
    std::shared_ptr<ThreadContext> me = CurrentContextPtr();
    // A stopped, cancelled or refused send returns 0, which the caller cannot tell from a handler
    // that answered 0.
    if (me->IsStopRequested()) return 0;
    ThreadContext& ui = UiContext();
    auto rec = std::make_shared<SendRecord>();
    rec->msg = ThreadMessage{message, wParam, lParam};
    rec->requester = me;
    {
        // Closing is tested under the lock that BeginUiClosing sets it with, so a send is either
        // refused here or is in the list that gets cancelled.
        std::lock_guard<std::mutex> lock(ui.m_Mutex);
        if (ui.m_bClosing) return 0;
        ui.m_Sends.push_back(rec);
    }
    ui.Wake();

    std::unique_lock<std::mutex> lock(me->m_Mutex);
    for (;;) {
        int state = rec->state.load(std::memory_order_acquire);
        if (state == kSendDone) return rec->result;
        if (state == kSendCancelled) return 0;
        if (me->m_bStop.load()) {
            // A send not yet taken is withdrawn. One being served is waited for: the
            // handler may be using what the message points at, which lives in the
            // sender's frame.
            int expected = kSendPending;
            // A failed exchange puts the state it found in expected. If that is kSendServing,
            // neither test below matches and the wait goes on despite the stop.
            if (rec->state.compare_exchange_strong(expected, kSendCancelled)) return 0;
            if (expected == kSendDone) return rec->result;
            if (expected == kSendCancelled) return 0;
        }
        me->m_Cond.wait_for(lock, std::chrono::milliseconds(20));
    }
}

int ServeUiSends()
{
    if (!IsUiThread()) return 0;
    ThreadContext& ui = UiContext();
    size_t count;
    {
        std::lock_guard<std::mutex> lock(ui.m_Mutex);
        // Only sends queued by now are served, so the call ends even if workers keep sending;
        // later ones wait for the next call.
        count = ui.m_Sends.size();
    }
    int served = 0;
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<SendRecord> rec;
        {
            std::lock_guard<std::mutex> lock(ui.m_Mutex);
            // A handler that peeks messages serves sends in a nested call, so fewer may be left
            // than were counted.
            if (ui.m_Sends.empty()) break;
            rec = std::move(ui.m_Sends.front());
            ui.m_Sends.pop_front();
        }
        int expected = kSendPending;
        // A sender that stopped leaves its cancelled record in the list; it is dropped here
        // without calling the handler.
        if (!rec->state.compare_exchange_strong(expected, kSendServing)) continue;
        UiHandler handler = CopyUiHandler();
        intptr_t result = 0;
        // A count rather than a flag, because nested serving must not clear the mark while the
        // outer handler still runs.
        ui.m_nServiceDepth.fetch_add(1);
        try {
            if (handler) result = handler(rec->msg.message, rec->msg.wParam, rec->msg.lParam);
        } catch (...) {
            // The sender is released with 0 before the exception goes on; otherwise it would wait
            // forever for a send stuck in kSendServing.
            ui.m_nServiceDepth.fetch_sub(1);
            rec->result = 0;
            rec->state.store(kSendDone, std::memory_order_release);
            rec->requester->Wake();
            throw;
        }
        ui.m_nServiceDepth.fetch_sub(1);
        rec->result = result;
        rec->state.store(kSendDone, std::memory_order_release);
        rec->requester->Wake();
        ++served;
    }
    return served;
}

void BeginUiClosing()
{
    ThreadContext& ui = UiContext();
    std::deque<std::shared_ptr<SendRecord>> pending;
    {
        std::lock_guard<std::mutex> lock(ui.m_Mutex);
        ui.m_bClosing = true;
        // Emptying the list in one step lets the records be cancelled after the lock is released.
        // A send being served has already left the list and finishes normally.
        pending.swap(ui.m_Sends);
    }
    for (auto& rec : pending) {
        int expected = kSendPending;
        rec->state.compare_exchange_strong(expected, kSendCancelled);
        rec->requester->Wake();
    }
}

bool IsUiClosing()
{
    ThreadContext& ui = UiContext();
    std::lock_guard<std::mutex> lock(ui.m_Mutex);
    return ui.m_bClosing;
}

bool IsServingWorkerRequest() { return UiContext().m_nServiceDepth.load() > 0; }

int PendingUiSendCount()
{
    ThreadContext& ui = UiContext();
    std::lock_guard<std::mutex> lock(ui.m_Mutex);
    int n = 0;
    // Cancelled records can remain in the list until they are served past, so its size alone would
    // count too many.
    for (auto& rec : ui.m_Sends)
        if (rec->state.load() == kSendPending) ++n;
    return n;
}

void ResetUiContextForTest()
{
    ThreadContext& ui = UiContext();
    std::deque<std::shared_ptr<SendRecord>> pending;
    {
        std::lock_guard<std::mutex> lock(ui.m_Mutex);
        pending.swap(ui.m_Sends);
        ui.m_Queue.clear();
        ui.m_bClosing = false;
        ui.m_Wake = nullptr;
    }
    // Sends are cancelled, not just dropped, so that a worker still waiting returns 0 instead of
    // sleeping on.
    for (auto& rec : pending) {
        int expected = kSendPending;
        rec->state.compare_exchange_strong(expected, kSendCancelled);
        rec->requester->Wake();
    }
    ui.m_bQuit.store(false);
    ui.m_uQuitCode.store(0);
    ui.m_bStop.store(false);
    ui.m_nHolds.store(0);
    SetUiHandler(nullptr);
}

} // namespace tv
