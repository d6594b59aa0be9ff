#pragma once
// Persistent worker threads that share one piece of work cut into bands (the rows of a
// frame, each band drawn on a thread of its own). Starting threads for every draw costs
// more than the draw saves, so the threads are made once, with the object, and wait
// between runs: a short while spinning (the draws of one frame follow each other within
// microseconds), then asleep. The object owns them: its destructor stops and joins them.
//
// A run calls the body once for every band and returns once every band is done, so that
// everything a band wrote is seen by the caller afterwards. The caller and the workers
// take the bands one by one as each comes free: a worker the system is slow to wake does
// not hold the run up, the caller draws its band instead. One run at a time takes the
// workers: a run begun while another is under way (another thread's, or from inside a
// body) does all its bands on its own caller.
//
// A body that throws does not end the process from a worker thread: the first exception
// of a run is kept, the run's other bands still run, and it is thrown again on the
// caller once the run is over, where the caller's own guard reports it.
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tv {

class cBandWorkers {
public:
    // bands below 1 count as 1: no worker thread, every run on the caller alone; else
    // bands - 1 workers.
    explicit cBandWorkers(int bands);
    ~cBandWorkers();
    cBandWorkers(const cBandWorkers&) = delete;
    cBandWorkers& operator=(const cBandWorkers&) = delete;

    int Bands() const { return m_nBands; }

    // body(band) for band = 0 .. Bands() - 1, on up to as many threads.
    template <class Body>
    void Run(Body&& body)
    {
        using B = std::remove_reference_t<Body>;
        RunErased([](void* ctx, int band) { (*static_cast<B*>(ctx))(band); }, &body);
    }

    // A run is coming soon (the next frame's drawing): workers asleep start looking for
    // it, so that they are awake when it comes. Costs nothing when they are.
    void Wake();

    // Band `band` of `bands` over [0, size): [first, last), the bands in order, their
    // sizes apart by at most one.
    static void Split(int size, int bands, int band, int& first, int& last);

    // The bands as many as the machine runs threads at once, at most `most`; 1 on a
    // machine of one core.
    static int BandsForThisMachine(int most);

    // True on a thread while it draws a band (a worker's or the caller's own): what is
    // met there must not wait for anyone (an error's box is shown after the run).
    static bool InBand();

private:
    using BodyFn = void (*)(void* ctx, int band);
    void RunErased(BodyFn fn, void* ctx);
    void Work();
    // Takes the next band of run `run` and draws it; false once none is left (or the run
    // is over).
    bool DoNextBand(uint32_t run);

    int m_nBands = 1;
    // Written before the run's claims open, read only by whoever holds a band of it (the
    // run cannot end, so no next run can write them, while a band is held).
    BodyFn m_pfnBody = nullptr;
    void* m_pContext = nullptr;
    // The first exception a band of the current run threw; taken by the run's caller.
    std::mutex m_ErrorLock;
    std::exception_ptr m_pError;
    std::atomic<uint32_t> m_uRun{0};        // counts runs; workers look for it to move
    std::atomic<uint32_t> m_uWakes{0};      // counts runs and wakes; sleeping workers wait on it
    std::atomic<uint64_t> m_uClaims{0};     // the run's number (high half), its next band (low)
    std::atomic<int> m_nDone{0};            // bands of the current run done
    std::atomic<int> m_nSleeping{0};        // workers waiting asleep on m_uWakes
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bBusy{false};       // a run holds the workers
    std::vector<std::thread> m_Threads;
};

} // namespace tv
