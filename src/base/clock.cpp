#include "base/clock.h"

#include <cerrno>
#include <ctime>
#include <thread>

namespace tv {

// <chrono> itself cannot be included under -fexec-charset=CP932 (its "\u00b5s" suffix
// has no Shift-JIS form), so the clock is read with clock_gettime.
uint64_t cSteadyClock::NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void cSteadyClock::SleepMs(uint32_t ms) { RealSleepMs(ms); }

void cSteadyClock::SleepUntilMs(uint64_t ms)
{
    // NowMs truncates the same clock to milliseconds, so it reads ms from the moment the
    // absolute wait ends: the wait never ends early, and an interrupted one resumes.
    timespec due{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

void cVirtualClock::SleepMs(uint32_t ms)
{
    m_uNow.fetch_add(ms);
    std::this_thread::yield();
}

namespace {
cSteadyClock s_SteadyClock;
std::atomic<IClock*> s_pClock{&s_SteadyClock};
} // namespace

void SetClock(IClock* clock) { s_pClock.store(clock ? clock : &s_SteadyClock); }
IClock& GetClock() { return *s_pClock.load(); }

uint64_t NowMs64() { return GetClock().NowMs(); }
uint32_t TimeGetTime() { return static_cast<uint32_t>(NowMs64()); }
void ClockSleepMs(uint32_t ms) { GetClock().SleepMs(ms); }
void ClockSleepUntilMs(uint64_t ms) { GetClock().SleepUntilMs(ms); }

void RealSleepMs(uint32_t ms)
{
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace tv
