#include "platform/gfx/drawing_bands.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/gfx/quad_raster.h"

namespace tv::gfx {

namespace {

// Below this a draw costs about what waking the workers does.
constexpr int64_t kDefaultMinPixels = 16384;
// A frame whose big draws cover fewer pixels than this is drawn faster on one thread, and
// so is the frame after it. Measured on the benchmark's stages: the demo's first stage
// (about 355,000 pixels in two such draws, its sky's copy and its blocks) took 1.2x its
// one-thread time in bands, the draws themselves no faster (copies wait on the memory,
// not on the core) and the small draws after them slower, their rows now in the workers'
// caches; the stress stages (about 1.9 and 3 million pixels of big draws, most of them
// blended) 0.9x and 0.8x.
constexpr int64_t kDefaultMinFramePixels = 1000000;

// Whether this frame's big draws go into bands, decided from the frame before it: the
// pixels of its draws big enough to be cut, counted as they come, weighed when the
// frame is presented. A least frame of 0 or below keeps every frame in bands.
class cFrameBandGate {
public:
    void Set(int64_t minFramePixels)
    {
        m_nMinFramePixels.store(minFramePixels, std::memory_order_relaxed);
        m_nPixels.store(0, std::memory_order_relaxed);
        m_bOpen.store(minFramePixels <= 0, std::memory_order_relaxed);
    }
    // A draw of `pixels`, big enough to be cut, is being made; whether it goes into bands.
    bool Note(int64_t pixels)
    {
        m_nPixels.fetch_add(pixels, std::memory_order_relaxed);
        return Open();
    }
    bool Open() const { return m_bOpen.load(std::memory_order_relaxed); }
    // The frame is presented: the next one draws in bands when this one drew enough.
    // Whether it does.
    bool NextFrame()
    {
        const int64_t least = m_nMinFramePixels.load(std::memory_order_relaxed);
        const bool open = least <= 0 || m_nPixels.exchange(0, std::memory_order_relaxed) >= least;
        m_bOpen.store(open, std::memory_order_relaxed);
        return open;
    }

private:
    std::atomic<int64_t> m_nMinFramePixels{kDefaultMinFramePixels};
    std::atomic<int64_t> m_nPixels{0};
    std::atomic<bool> m_bOpen{false};
};

std::mutex s_Mutex;
std::unique_ptr<cBandWorkers> s_pWorkers;
std::atomic<cBandWorkers*> s_pCurrent{nullptr};
int s_nBands = 0;
std::atomic<int64_t> s_nMinPixels{kDefaultMinPixels};
cFrameBandGate s_Gate;

} // namespace

cBandWorkers& DrawingWorkers()
{
    if (cBandWorkers* w = s_pCurrent.load(std::memory_order_acquire)) return *w;
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_pWorkers) {
        s_pWorkers = std::make_unique<cBandWorkers>(s_nBands > 0 ? s_nBands
                                                                 : cBandWorkers::BandsForThisMachine(kMaxDrawingBands));
        s_pCurrent.store(s_pWorkers.get(), std::memory_order_release);
    }
    return *s_pWorkers;
}

bool DrawInBands(int64_t pixels)
{
    if (pixels < s_nMinPixels.load(std::memory_order_relaxed)) return false;
    return s_Gate.Note(pixels) && !QuadSampleLogSet() && DrawingWorkers().Bands() > 1;
}

bool FrameDrawsInBands()
{
    return s_Gate.Open() && DrawingWorkers().Bands() > 1;
}

void ExpectDrawing()
{
    if (!s_Gate.NextFrame()) return;
    if (cBandWorkers* w = s_pCurrent.load(std::memory_order_acquire)) w->Wake();
}

void SetDrawingBands(int bands, int64_t minPixels, int64_t minFramePixels)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_nMinPixels.store(minPixels < 0 ? kDefaultMinPixels : minPixels);
    s_Gate.Set(minFramePixels < 0 ? kDefaultMinFramePixels : minFramePixels);
    if (bands == s_nBands && s_pWorkers) return;
    s_nBands = bands;
    s_pCurrent.store(nullptr);
    s_pWorkers.reset();
}

} // namespace tv::gfx
