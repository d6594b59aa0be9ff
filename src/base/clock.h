#pragma once
// The millisecond clock that stands where timeGetTime stood. Frame pacing reads the
// 64-bit value (it never wraps); the 32-bit value is what seeds and anything that
// kept timeGetTime's DWORD use, and wraps after 49.7 days like the original.
//
// The clock is a seam: the steady clock by default, a virtual clock in tests. Game
// pacing sleeps through ClockSleepMs so that a virtual clock advances by itself.
#include <atomic>
#include <cstdint>

namespace tv {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds on a monotonic scale.
    virtual uint64_t NowMs() = 0;
    // Sleep about ms milliseconds of this clock's time.
    virtual void SleepMs(uint32_t ms) = 0;
    // Sleep until NowMs() has reached ms (at once when it has): one wait, where a loop
    // of 1 ms sleeps would wake the thread every millisecond.
    virtual void SleepUntilMs(uint64_t ms)
    {
        const uint64_t now = NowMs();
        if (now < ms) SleepMs(static_cast<uint32_t>(ms - now > 0xFFFFFFFFu ? 0xFFFFFFFFu : ms - now));
    }
};

// The monotonic system clock (std::chrono::steady_clock).
class cSteadyClock final : public IClock {
public:
    uint64_t NowMs() override;
    void SleepMs(uint32_t ms) override;   // real sleep
    void SleepUntilMs(uint64_t ms) override;   // one real sleep to the millisecond's start
};

// A clock that moves only when told to (tests, deterministic headless runs).
// Thread-safe. SleepMs advances the clock by ms and yields, so a loop that polls the
// clock with a 1 ms sleep finishes without real waiting.
class cVirtualClock final : public IClock {
public:
    explicit cVirtualClock(uint64_t startMs = 0) : m_uNow(startMs) {}
    uint64_t NowMs() override { return m_uNow.load(); }
    void SleepMs(uint32_t ms) override;
    void Set(uint64_t ms) { m_uNow.store(ms); }
    void Advance(uint64_t ms) { m_uNow.fetch_add(ms); }

private:
    std::atomic<uint64_t> m_uNow;
};

// The process's clock. SetClock(nullptr) restores the steady clock. The object
// passed must outlive its use.
void SetClock(IClock* clock);
IClock& GetClock();

// Now on the process's clock, 64 bits.
uint64_t NowMs64();
// Now as a 32-bit value (timeGetTime): the low 32 bits of NowMs64.
uint32_t TimeGetTime();
// Sleep on the process's clock (game pacing: the original's Sleep(1) in frame loops).
void ClockSleepMs(uint32_t ms);
// Sleep on the process's clock until it reads ms (frame pacing to a known deadline).
void ClockSleepUntilMs(uint64_t ms);

// Real sleep, independent of the clock seam (thread hand-offs and bounded waits).
void RealSleepMs(uint32_t ms);

} // namespace tv
