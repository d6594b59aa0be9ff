// The blit-device back end's set-ups, pixel format and 16-bit palette conversion.
#include <cstdio>

#include "graphics/dd.h"
#include "graphics/dd_ddraw_present.h"
#include "graphics/dd_surface.h"
#include "base/presenter.h"
#include "kernel/log.h"

namespace tv {

namespace {

// Points a record at a device surface that already exists. The surface must be non-null, since its
// size is read here. No padding applies under this back end, so texture size and picture size are
// the same.
void SetSurfaceRecord(DDSURFACEDATA* lpSD, const char* name, gfx::cBlitSurface* surface, int memory)
{
    // Must come first: the lines below write through lpDDraw.
    DDAllocSurfaceParts(lpSD);
    lpSD->lpDDraw->lpSurface = surface;
    std::snprintf(lpSD->szName, sizeof lpSD->szName, "%s", name);
    lpSD->nWidth = lpSD->nTexWidth = surface->Width();
    lpSD->nHeight = lpSD->nTexHeight = surface->Height();
    lpSD->nDDMemory = memory;
}

// Returns 0 on success and 1 on failure, which the set-ups pass on as their own result. The old
// device is deleted only once the new one exists, so a failed start leaves lpDD as it was.
int CreateDevice(int depth)
{
    std::unique_ptr<gfx::cBlitDevice> device;
    if (gfx::cBlitDevice::Create(depth, device) != gfx::kGfxOk) {
        AppendReportLogErr("DirectDrawCreateEx Err");
        return 1;
    }
    delete lpDD;
    lpDD = device.release();
    return 0;
}

// Entries form a ramp with red and green equal to the index. In a window the ten at each end (0-9
// and 246-255) are marked explicit instead, with only red carrying the index: entry 250 is (250,
// 0, 0) explicit, entry 100 is (100, 100, 0) reserved. Needs lpDD; returns 0 or code 6.
int CreatePaletteObject(bool window)
{
    gfx::cPaletteEntry entries[256];
    for (int i = 0; i < 256; ++i) {
        const bool system = window && (i < 10 || i > 245);
        entries[i].m_uRed = static_cast<uint8_t>(i);
        entries[i].m_uGreen = system ? 0 : static_cast<uint8_t>(i);
        entries[i].m_uBlue = 0;
        entries[i].m_uFlags = system ? gfx::kPalExplicit : gfx::kPalReserved;
    }
    // Full screen has no explicit entries, and entry 0 becomes pure blue rather than the ramp's
    // black.
    if (!window) entries[0].m_uBlue = 255;
    if (lpDD->CreatePalette(entries, lpDDPal) != gfx::kGfxOk) {
        AppendReportLogErr("CreatePalette Err");
        return 6;
    }
    return 0;
}

} // namespace

// Returns 0 on success, unlike DDInitD3D, which returns 1; otherwise the code of the step that
// failed. Objects made by earlier steps stay in the globals.
int DDInitFullScreen(const void* /*hWnd*/, int nWidth, int nHeight, int nBpp, int nBackBufferMode)
{
    if (const int code = CreateDevice(nBpp)) return code;
    int r = gfx::kGfxOk;
    if (g_bDDUseRefreshRate) r = lpDD->SetDisplayMode(nWidth, nHeight, nBpp, g_nDDRefreshRate);
    // A refused refresh rate is not fatal: the mode is asked for again with rate 0, and only that
    // second result counts.
    if (!g_bDDUseRefreshRate || r != gfx::kGfxOk) r = lpDD->SetDisplayMode(nWidth, nHeight, nBpp, 0);
    if (r != gfx::kGfxOk) {
        AppendReportLogErr("SetDisplayMode Err");
        return 3;
    }
    gfx::cBlitSurface* primary = nullptr;
    if (lpDD->CreatePrimary(nWidth, nHeight, nBackBufferMode == 1 ? 1 : 2, primary) != gfx::kGfxOk) {
        AppendReportLogErr("Primary CreateSurface Err");
        return 4;
    }
    SetSurfaceRecord(&g_sdPrimary, "Primary", primary, 0);
    gfx::cBlitSurface* back = primary->AttachedBackBuffer();
    if (!back) {
        AppendReportLogErr("GetAttachedSurface Err");
        return 5;
    }
    SetSurfaceRecord(&g_sdBackBuffer, "BackBuffer", back, 0);
    if (!DDCreateSurface(&g_sdFadeWork, nWidth, nHeight, 0, 1, 0, 0, 0)) return 4;
    if (const int code = CreatePaletteObject(false)) return code;
    // Reads the primary through g_sdPrimary, so that record must be filled by now. At 8 bits
    // pixels are palette numbers, so the palette is attached instead.
    if (nBpp > 8) DDGetPixelFormat(&g_ColorFormat);
    else primary->SetPalette(lpDDPal);
    if (GetPresenter()) GetPresenter()->SetCursorVisible(false);
    return 0;
}

// Takes size and depth from the presenter, not from the settings; without one it uses the default
// size and 32 bits. The back buffer is a separate surface here, not one attached to the primary.
// Returns 0 or a step's code, as in full screen.
int DDInitWindow(const void* /*hWnd*/)
{
    int w = kPresentWidth, h = kPresentHeight;
    cPresenter* presenter = GetPresenter();
    if (presenter) presenter->ClientSize(w, h);
    const int depth = presenter ? presenter->DesktopDepth() : 32;
    if (const int code = CreateDevice(depth)) return code;
    gfx::cBlitSurface* primary = nullptr;
    if (lpDD->CreatePrimary(w, h, 0, primary) != gfx::kGfxOk) {
        AppendReportLogErr("Primary CreateSurface Err");
        return 4;
    }
    SetSurfaceRecord(&g_sdPrimary, "Primary", primary, 0);
    g_rcDDClient = gfx::cGfxRect{0, 0, w, h};
    if (!DDCreateSurface(&g_sdBackBuffer, w, h, 0, 0, 0, 0, 0)) return 4;
    std::snprintf(g_sdBackBuffer.szName, sizeof g_sdBackBuffer.szName, "%s", "BackBuffer");
    if (!DDCreateSurface(&g_sdFadeWork, w, h, 0, 1, 0, 0, 0)) return 4;
    if (const int code = CreatePaletteObject(true)) return code;
    if (depth > 8) DDGetPixelFormat(&g_ColorFormat);
    else primary->SetPalette(lpDDPal);
    if (lpDD->CreateClipper(lpDDClipper) != gfx::kGfxOk) {
        AppendReportLogErr("CreateClipper Err");
        return 10;
    }
    // The clip rectangle is the whole client area, with its origin at 0, 0 like g_rcDDClient.
    lpDDClipper->SetClipRect(gfx::cGfxRect{0, 0, w, h});
    primary->SetClipper(lpDDClipper);
    if (presenter) presenter->SetCursorVisible(true);
    return 0;
}

// Splits each channel mask into a shift and a right-aligned mask: a red mask of 0xF800 gives shift
// 11 and mask 31. The alpha fields are left untouched, and so is the whole format when there is no
// primary surface.
void DDGetPixelFormat(DDCOLORFORMAT* lpFormat)
{
    if (lpDTCon || !lpDD || !lpFormat || !g_sdPrimary.lpDDraw || !g_sdPrimary.lpDDraw->lpSurface) return;
    const gfx::cBlitPixelFormat f = g_sdPrimary.lpDDraw->lpSurface->PixelFormat();
    const uint32_t masks[3] = {f.m_uRedMask, f.m_uGreenMask, f.m_uBlueMask};
    int* shifts[3] = {&lpFormat->nRShift, &lpFormat->nGShift, &lpFormat->nBShift};
    int* outMasks[3] = {&lpFormat->nRMask, &lpFormat->nGMask, &lpFormat->nBMask};
    for (int c = 0; c < 3; ++c) {
        // Counted from 0 each time: a second start for another mode must not add its
        // shifts to the first one's.
        *shifts[c] = 0;
        *outMasks[c] = 0;
        // A channel with an empty mask runs to the end, leaving its mask 0 and its shift equal to
        // the bit count.
        for (int bit = 0; bit < f.m_nBitCount; ++bit) {
            if (masks[c] & (1u << bit)) {
                *outMasks[c] = static_cast<int>(masks[c] >> bit);
                break;
            }
            ++*shifts[c];
        }
    }
}

// Packs by g_ColorFormat, so a set-up must have filled that first. A null entry and the render
// device both give 0, which is also the value of black. peFlags plays no part.
uint16_t DDPalToRGB16(const DDPALENTRY* lpEntry)
{
    if (lpDTCon) {
        WriteErrorLog("DDPalToRGB16はDirect3Dでは未対応");
        return 0;
    }
    if (!lpEntry) return 0;
    const DDCOLORFORMAT& f = g_ColorFormat;
    return static_cast<uint16_t>(((lpEntry->peBlue & f.nBMask) << f.nBShift) | ((lpEntry->peGreen & f.nGMask) << f.nGShift) |
                                 ((lpEntry->peRed & f.nRMask) << f.nRShift));
}

} // namespace tv
