/*
 * Measures and paces frames from NowMs64 readings. StartStopwatch sets the origin from which
 * StopwatchElapsed and FrameTimeElapsed both count, and LastFrameTime returns the stored frame
 * time without reading the clock. The windows of CountFps, FixedRateTick and FrameLimiter are
 * plain structs without a lock, so they rely on one thread running the frame. FrameLimiterDueMs
 * repeats FrameLimiter's due formula without advancing it, so the two must change together.
 */
#include "kernel/timers.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "base/clock.h"

namespace tv {
namespace {

// One instance each, process-wide; written by the thread that runs the frame.
std::atomic<uint64_t> s_uStopwatchStart{0};
std::atomic<uint32_t> s_uFrameTime{0};
std::atomic<uint32_t> s_uEveryNth{0};

struct FpsWindow {
    bool bStarted = false;
    uint64_t uStart = 0;
    int nFrames = 0;
    int nLast = 0;
} s_Fps;

struct TickState {
    bool bStarted = false;
    int64_t nNext = 0;
} s_Tick;

struct LimiterWindow {
    bool bStarted = false;
    uint64_t uStart = 0;
    int64_t nPresented = 0;
} s_Limiter;

std::atomic<bool> s_bDirect3D{false};

uint32_t ClampMs(uint64_t ms)
{
    return ms > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                     : static_cast<uint32_t>(ms);
}

// A start later than now gives 0 instead of wrapping round. Before the first StartStopwatch the
// start is 0, so the whole clock reading counts as elapsed.
uint32_t SinceStopwatch(uint64_t now)
{
    const uint64_t start = s_uStopwatchStart.load();
    return now >= start ? ClampMs(now - start) : 0;
}

} // namespace

void StartStopwatch() { s_uStopwatchStart.store(NowMs64()); }

uint32_t StopwatchElapsed(bool restart)
{
    const uint64_t now = NowMs64();
    const uint32_t elapsed = SinceStopwatch(now);
    if (restart) StartStopwatch();
    return elapsed;
}

uint32_t FrameTimeElapsed()
{
    const uint32_t t = SinceStopwatch(NowMs64());
    s_uFrameTime.store(t);
    return t;
}

uint32_t LastFrameTime() { return s_uFrameTime.load(); }

// With n = 3 successive counting calls give 0, 0, 1. With n of 0 or 1 each gives 1, and a negative
// n turns into a huge unsigned limit.
int EveryNth(int mode, int n)
{
    if (mode == 0) {
        s_uEveryNth.store(0);
        return 0;
    }
    if (mode == 2) return s_uEveryNth.load() == 0 ? 1 : 0;
    const uint32_t count = s_uEveryNth.load() + 1;
    if (count >= static_cast<uint32_t>(n)) {
        s_uEveryNth.store(0);
        return 1;
    }
    s_uEveryNth.store(count);
    return 0;
}

int CountFps()
{
    if (!s_Fps.bStarted) {
        s_Fps.bStarted = true;
        s_Fps.uStart = NowMs64();
    }
    const uint64_t now = NowMs64();
    // Until the first window closes the result is 0. Testing now against the start first keeps the
    // unsigned subtraction from wrapping.
    if (now >= s_Fps.uStart && now - s_Fps.uStart >= 1000) {
        s_Fps.nLast = s_Fps.nFrames;
        s_Fps.uStart = now;
        s_Fps.nFrames = 0;
        return s_Fps.nLast;
    }
    ++s_Fps.nFrames;
    return s_Fps.nLast;
}

bool FixedRateTick(int fps)
{
    const int64_t now = static_cast<int64_t>(NowMs64());
    if (!s_Tick.bStarted) {
        s_Tick.bStarted = true;
        s_Tick.nNext = now;
    }
    if (fps == 0) return true;
    if (now < s_Tick.nNext) return false;
    // Counted from now, not from the missed due time, so lateness is not made up. At 60 fps the
    // step is 1000 / 60 = 16 ms.
    s_Tick.nNext = now + 1000 / fps;
    return true;
}

bool FrameLimiter(int fps, bool bDirect3D)
{
    if (!bDirect3D || fps == 0) return true;
    const uint64_t now = NowMs64();
    if (!s_Limiter.bStarted) {
        s_Limiter.bStarted = true;
        s_Limiter.uStart = now;
    }
    // Due times are laid out from the window start, so fractions do not add up as drift: at 60 fps
    // frames fall due at 0, 16.67 and 33.33 ms. After a delay, overdue frames pass on successive
    // calls until caught up or the window restarts.
    const double due = static_cast<double>(s_Limiter.uStart) +
                       (1000.0 / fps) * static_cast<double>(s_Limiter.nPresented);
    if (due > static_cast<double>(now)) return false;
    ++s_Limiter.nPresented;
    if (s_Limiter.nPresented >= fps) {   // fps > 0 here; a negative fps never restarts
        s_Limiter.nPresented = 0;
        s_Limiter.uStart = now;
    }
    return true;
}

bool FrameLimiter(int fps) { return FrameLimiter(fps, s_bDirect3D.load()); }

uint64_t FrameLimiterDueMs(int fps)
{
    if (!s_bDirect3D.load() || fps == 0 || !s_Limiter.bStarted) return 0;
    const double due = static_cast<double>(s_Limiter.uStart) +
                       (1000.0 / fps) * static_cast<double>(s_Limiter.nPresented);
    // FrameLimiter passes from the first whole reading that is not below due.
    if (!(due > 0.0) || due >= 1.8e19) return 0;
    // With start 1000, 60 fps and one frame presented, due is 1016.67 and the answer 1017.
    const double whole = std::ceil(due);
    return static_cast<uint64_t>(whole);
}
void SetFrameLimiterDirect3D(bool bDirect3D) { s_bDirect3D.store(bDirect3D); }
bool FrameLimiterDirect3D() { return s_bDirect3D.load(); }

void ResetTimersForTest()
{
    s_uStopwatchStart.store(0);
    s_uFrameTime.store(0);
    s_uEveryNth.store(0);
    s_Fps = FpsWindow{};
    s_Tick = TickState{};
    s_Limiter = LimiterWindow{};
    s_bDirect3D.store(false);
}

} // namespace tv
