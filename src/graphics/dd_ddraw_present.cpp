// The blit device's present: copy the back buffer into the window's area of the primary
// surface, or, in full screen, copy it onto the primary or flip the chain.
#include "graphics/dd_ddraw_present.h"

#include <atomic>

#include "graphics/dd_blt.h"
#include "base/presenter.h"
#include "kernel/log.h"

namespace tv {

int g_bDDBltPresent = 1;
gfx::cGfxRect g_rcDDClient;

namespace {

std::atomic<cStageFrameRateSource*> s_pStageFrameRate{nullptr};
std::atomic<bool> s_bStageFrameRateNoted{false};

// A play screen runs a stage faster than the display: no wait, and no flip.
bool FastStagePlaying()
{
    cStageFrameRateSource* source = s_pStageFrameRate.load();
    if (!source) {
        LogUnconnectedOnce(s_bStageFrameRateNoted, "stage frame rate (the present paces every stage at 60)");
        return false;
    }
    return source->StageFrameRate() > 60;
}

} // namespace

void DDSetStageFrameRateSource(cStageFrameRateSource* pSource)
{
    s_pStageFrameRate = pSource;
}

cStageFrameRateSource* DDStageFrameRateSource()
{
    return s_pStageFrameRate.load();
}

void DDChooseBltPresent(int nFrameRate)
{
    if (g_bDDWindow || !g_bDDVSync) {
        g_bDDBltPresent = 1;
        return;
    }
    cPresenter* presenter = GetPresenter();
    const int hz = presenter ? presenter->RefreshRateHz() : 0;
    g_bDDBltPresent = hz < nFrameRate ? 1 : 0;
}

int DDPresentBlitDevice()
{
    if (!lpDD || !g_sdPrimary.lpDDraw || !g_sdBackBuffer.lpDDraw) return 1;
    gfx::cBlitSurface* primary = g_sdPrimary.lpDDraw->lpSurface;
    gfx::cBlitSurface* back = g_sdBackBuffer.lpDDraw->lpSurface;
    if (!primary || !back) return 1;
    const bool fast = FastStagePlaying();
    if (g_bDDWindow) {
        // The copy into the window waits for the display's blank, vertical sync or not,
        // unless a stage runs faster than the display.
        if (!fast && GetPresenter()) GetPresenter()->WaitForVerticalBlank();
        gfx::cGfxRect client = g_rcDDClient;
        if (client.Width() <= 0 || client.Height() <= 0) client = gfx::cGfxRect{0, 0, primary->Width(), primary->Height()};
        lpDD->Blt(primary, &client, back, nullptr, gfx::kBltWait);
    } else if (g_bDDBltPresent || fast) {
        DDBltFast(&g_sdPrimary, 0, 0, kPresentWidth, kPresentHeight, &g_sdBackBuffer, 0, 0, 0);
    } else {
        lpDD->Flip(primary);
    }
    // A lost surface is found and restored at the start of the next frame.
    return 1;
}

} // namespace tv
