/*
 * Turns close requests into calls of one installed poster and keeps why the program ends in
 * atomics that stay set for the run. A request stores its reason first, then PostClose counts it
 * and calls the poster, or leaves it pending for SetClosePoster. A signal only stores a number
 * until TakeCloseSignal makes an unasked request of it.
 */
#include "kernel/close_request.h"

#include <atomic>
#include <mutex>

#include "kernel/run_end.h"

namespace tv {
namespace {
std::atomic<bool> s_bFatal{false};
std::atomic<bool> s_bUnasked{false};
std::atomic<bool> s_bFailed{false};
std::atomic<bool> s_bRequested{false};
// Set by a signal handler, which may run on any thread.
std::atomic<int> s_nCloseSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
std::atomic<uint64_t> s_uRequests{0};
std::mutex s_PosterMutex;
std::function<void()> s_Poster;
bool s_bPending = false;   // requested while no poster was installed

void PostClose()
{
    s_bRequested = true;
    s_uRequests.fetch_add(1);
    // Copied under the lock but called after its release: a poster that requests a close or
    // replaces itself would otherwise deadlock on this mutex.
    std::function<void()> poster;
    {
        std::lock_guard<std::mutex> lock(s_PosterMutex);
        if (!s_Poster) {
            // A flag, not a queue: three requests before installation raise the count by 3 but are
            // delivered once.
            s_bPending = true;
            return;
        }
        poster = s_Poster;
    }
    poster();
}
} // namespace

void RequestClose(bool fatal)
{
    // Set before posting, so whoever handles the close already finds the reason.
    if (fatal) s_bFatal = true;
    PostClose();
}

void RequestUnaskedClose()
{
    s_bUnasked = true;
    PostClose();
}

void NoteRunFailed() { s_bFailed = true; }

void RaiseCloseSignal() { s_nCloseSignal.store(1); }

bool TakeCloseSignal()
{
    // Reads and clears in one step, so signals raised twice before this call make one request.
    if (s_nCloseSignal.exchange(0) == 0) return false;
    RequestUnaskedClose();
    return true;
}

bool CloseSignalPending() { return s_nCloseSignal.load() != 0; }

bool IsFatalCloseRequested() { return s_bFatal; }
bool IsUnaskedCloseRequested() { return s_bFatal || s_bUnasked || s_bFailed; }
bool IsEndRequested() { return s_bUnasked; }
bool HasRunFailed() { return s_bFatal || s_bFailed; }
bool IsCloseRequested() { return s_bRequested; }
uint64_t CloseRequestCount() { return s_uRequests.load(); }

void SetClosePoster(std::function<void()> poster)
{
    bool deliver = false;
    {
        std::lock_guard<std::mutex> lock(s_PosterMutex);
        s_Poster = std::move(poster);
        if (s_Poster && s_bPending) {
            s_bPending = false;
            deliver = true;
            poster = s_Poster;
        }
    }
    if (deliver) poster();
}

void ResetCloseRequestsForTest()
{
    ResetRunEndForTest();
    std::lock_guard<std::mutex> lock(s_PosterMutex);
    s_bFatal = false;
    s_bUnasked = false;
    s_bFailed = false;
    s_nCloseSignal = 0;
    s_bRequested = false;
    s_bPending = false;
    s_Poster = nullptr;
}

} // namespace tv
