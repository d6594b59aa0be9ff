#include "platform/gfx/drawing_bands.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/gfx/quad_raster.h"

namespace tv::gfx {

namespace {

// Below this a draw costs about what waking the workers does.
constexpr int64_t kDefaultMinPixels = 16384;

std::mutex s_Mutex;
std::unique_ptr<cBandWorkers> s_pWorkers;
std::atomic<cBandWorkers*> s_pCurrent{nullptr};
int s_nBands = 0;
std::atomic<int64_t> s_nMinPixels{kDefaultMinPixels};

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
    return pixels >= s_nMinPixels.load(std::memory_order_relaxed) && !QuadSampleLogSet() &&
           DrawingWorkers().Bands() > 1;
}

void ExpectDrawing()
{
    if (cBandWorkers* w = s_pCurrent.load(std::memory_order_acquire)) w->Wake();
}

void SetDrawingBands(int bands, int64_t minPixels)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_nMinPixels.store(minPixels < 0 ? kDefaultMinPixels : minPixels);
    if (bands == s_nBands && s_pWorkers) return;
    s_nBands = bands;
    s_pCurrent.store(nullptr);
    s_pWorkers.reset();
}

} // namespace tv::gfx
