#include "kernel/close_request.h"

#include <atomic>
#include <mutex>

namespace tv {
namespace {
std::atomic<bool> s_bFatal{false};
std::atomic<bool> s_bRequested{false};
std::atomic<uint64_t> s_uRequests{0};
std::mutex s_PosterMutex;
std::function<void()> s_Poster;
bool s_bPending = false;   // requested while no poster was installed
} // namespace

void RequestClose(bool fatal)
{
    if (fatal) s_bFatal = true;
    s_bRequested = true;
    s_uRequests.fetch_add(1);
    std::function<void()> poster;
    {
        std::lock_guard<std::mutex> lock(s_PosterMutex);
        if (!s_Poster) {
            s_bPending = true;
            return;
        }
        poster = s_Poster;
    }
    poster();
}

bool IsFatalCloseRequested() { return s_bFatal; }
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
    std::lock_guard<std::mutex> lock(s_PosterMutex);
    s_bFatal = false;
    s_bRequested = false;
    s_bPending = false;
    s_Poster = nullptr;
}

} // namespace tv
