#include "kernel/band_workers.h"

#include <algorithm>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TV_SPIN_PAUSE() _mm_pause()
#else
#define TV_SPIN_PAUSE() std::this_thread::yield()
#endif

#include <time.h>

namespace tv {

namespace {
thread_local int t_nBandDepth = 0;

// Marks the band being drawn on this thread.
class cInBand {
public:
    cInBand() { ++t_nBandDepth; }
    ~cInBand() { --t_nBandDepth; }
    cInBand(const cInBand&) = delete;
    cInBand& operator=(const cInBand&) = delete;
};
} // namespace

bool cBandWorkers::InBand() { return t_nBandDepth > 0; }

namespace {

// How long a worker looks for the next run before it sleeps: the big draws of one frame
// follow each other well within it; the play step between frames, and the gap between
// paced frames, do not. While it looks it gives way to any other thread that is ready
// to run on its core, so that looking never holds up the thread that draws.
constexpr uint64_t kSpinNs = 100000;
constexpr int kPollsPerYield = 64;

uint64_t NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

} // namespace

cBandWorkers::cBandWorkers(int bands) : m_nBands(std::max(bands, 1))
{
    m_Threads.reserve(static_cast<size_t>(m_nBands - 1));
    for (int i = 1; i < m_nBands; ++i) m_Threads.emplace_back([this] { Work(); });
}

cBandWorkers::~cBandWorkers()
{
    m_bStop.store(true);
    m_uRun.fetch_add(1);
    m_uWakes.fetch_add(1);
    m_uWakes.notify_all();
    for (std::thread& t : m_Threads) t.join();
}

void cBandWorkers::Split(int size, int bands, int band, int& first, int& last)
{
    bands = std::max(bands, 1);
    const int64_t s = std::max(size, 0);
    first = static_cast<int>(s * band / bands);
    last = static_cast<int>(s * (band + 1) / bands);
}

int cBandWorkers::BandsForThisMachine(int most)
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, std::max(most, 1));
}

void cBandWorkers::RunErased(BodyFn fn, void* ctx)
{
    if (m_nBands == 1) {
        cInBand inBand;
        fn(ctx, 0);
        return;
    }
    // A run while another thread's run is under way (or from inside a body) takes no
    // workers: its caller does every band itself, in order.
    if (m_bBusy.exchange(true, std::memory_order_acquire)) {
        cInBand inBand;
        for (int band = 0; band < m_nBands; ++band) fn(ctx, band);
        return;
    }
    m_pfnBody = fn;
    m_pContext = ctx;
    m_nDone.store(0, std::memory_order_relaxed);
    const uint32_t run = m_uRun.load(std::memory_order_relaxed) + 1;
    m_uClaims.store(static_cast<uint64_t>(run) << 32, std::memory_order_release);
    // Then the run's number and a wake, and a worker's count of itself then its looks at
    // the wakes and m_uRun in that order (all sequentially consistent): either it sees
    // this run or it is woken.
    m_uRun.store(run);
    m_uWakes.fetch_add(1);
    if (m_nSleeping.load() > 0) m_uWakes.notify_all();
    while (DoNextBand(run)) {
    }
    // The bands still held by workers are short: wait for them spinning, giving way now
    // and then in case one of them waits for this core.
    for (int polls = 1; m_nDone.load(std::memory_order_acquire) != m_nBands; ++polls) {
        TV_SPIN_PAUSE();
        if (polls % kPollsPerYield == 0) std::this_thread::yield();
    }
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(m_ErrorLock);
        error = std::exchange(m_pError, nullptr);
    }
    m_bBusy.store(false, std::memory_order_release);
    if (error) std::rethrow_exception(error);
}

bool cBandWorkers::DoNextBand(uint32_t run)
{
    uint64_t claims = m_uClaims.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<uint32_t>(claims >> 32) != run) return false;
        const int band = static_cast<int>(claims & 0xFFFFFFFFu);
        if (band >= m_nBands) return false;
        if (m_uClaims.compare_exchange_weak(claims, claims + 1, std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
            try {
                cInBand inBand;
                m_pfnBody(m_pContext, band);
            } catch (...) {
                std::lock_guard<std::mutex> lock(m_ErrorLock);
                if (!m_pError) m_pError = std::current_exception();
            }
            m_nDone.fetch_add(1, std::memory_order_release);
            return true;
        }
    }
}

void cBandWorkers::Wake()
{
    if (m_nBands == 1) return;
    m_uWakes.fetch_add(1);
    if (m_nSleeping.load() > 0) m_uWakes.notify_all();
}

void cBandWorkers::Work()
{
    // Runs count from 0, the count when the workers were made: a run started before this
    // thread got going is not missed.
    uint32_t seen = 0;
    for (;;) {
        // Spin a while for the next run, then sleep until it comes or a wake asks to
        // look again.
        uint32_t now = m_uRun.load(std::memory_order_acquire);
        while (now == seen) {
            const uint64_t until = NowNs() + kSpinNs;
            int polls = 0;
            while ((now = m_uRun.load(std::memory_order_acquire)) == seen) {
                TV_SPIN_PAUSE();
                if (++polls % kPollsPerYield != 0) continue;
                if (NowNs() > until) break;
                std::this_thread::yield();
            }
            if (now != seen) break;
            m_nSleeping.fetch_add(1);
            // A run or wake begun between the last look and the count above is seen
            // here: either the count is seen by it, or it is seen by these looks.
            const uint32_t wakes = m_uWakes.load();
            if ((now = m_uRun.load()) == seen) m_uWakes.wait(wakes);
            m_nSleeping.fetch_sub(1);
            now = m_uRun.load(std::memory_order_acquire);
        }
        seen = now;
        if (m_bStop.load()) return;
        while (DoNextBand(now)) {
        }
    }
}

} // namespace tv
