#pragma once
// The blit device: a software device of surfaces copied onto each other, the drawing
// model the DirectDraw back end of the graphics layer was written for: 8-bit surfaces
// with a 256-entry palette, 16-bit (5-6-5) and 32-bit surfaces, stretched and
// colour-keyed blits, colour fills, a clipper and a flip chain.
//
// Stretching takes source column srcX + floor(k * srcW / w) for destination column k
// (rows likewise). A source colour key skips source pixels whose raw value lies in
// [low, high]. Surfaces are never lost by themselves; tests inject it (LoseSurfaces).
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/pixel_buffer.h"

namespace tv::gfx {

// Palette entry flags, as the drawing code passes them.
constexpr uint8_t kPalReserved = 0x01;
constexpr uint8_t kPalExplicit = 0x02;

struct cPaletteEntry {
    uint8_t m_uRed = 0;
    uint8_t m_uGreen = 0;
    uint8_t m_uBlue = 0;
    uint8_t m_uFlags = 0;
};

class cBlitPalette {
public:
    GfxResult SetEntries(int first, int count, const cPaletteEntry* entries);
    GfxResult GetEntries(int first, int count, cPaletteEntry* entries) const;
    // The palette as ARGB for presentation.
    void ToArgb(uint32_t out[256]) const;

private:
    std::array<cPaletteEntry, 256> m_aEntries{};
};

// Keeps blits onto the primary surface inside the window's area.
class cBlitClipper {
public:
    void SetClipRect(const cGfxRect& rect) { m_Rect = rect; m_bSet = true; }
    bool HasClipRect() const { return m_bSet; }
    const cGfxRect& ClipRect() const { return m_Rect; }

private:
    cGfxRect m_Rect;
    bool m_bSet = false;
};

// Pixel format of a surface as bit masks.
struct cBlitPixelFormat {
    int m_nBitCount = 0;
    uint32_t m_uRedMask = 0, m_uGreenMask = 0, m_uBlueMask = 0;
    bool m_bPalette = false;
};

class cBlitSurface {
public:
    int Width() const { return m_Pixels.Width(); }
    int Height() const { return m_Pixels.Height(); }
    ePixelFormat Format() const { return m_Pixels.Format(); }
    bool InSystemMemory() const { return m_bSystemMemory; }
    bool IsPrimary() const { return m_bPrimary; }

    GfxResult Lock(uint8_t*& bits, int& pitch);
    GfxResult Unlock();
    GfxResult SetColorKey(uint32_t low, uint32_t high);
    bool HasColorKey() const { return m_bColorKey; }
    uint32_t ColorKeyLow() const { return m_uKeyLow; }
    bool IsLost() const { return m_bLost; }
    GfxResult Restore();                 // contents come back cleared
    cBlitPixelFormat PixelFormat() const;
    void SetPalette(cBlitPalette* palette) { m_pPalette = palette; }
    cBlitPalette* Palette() const { return m_pPalette; }
    void SetClipper(cBlitClipper* clipper) { m_pClipper = clipper; }
    cBlitClipper* Clipper() const { return m_pClipper; }
    // The flip chain's first back buffer (primary surfaces with a chain only).
    cBlitSurface* AttachedBackBuffer() const { return m_vChain.empty() ? nullptr : m_vChain.front(); }

    cPixelBuffer& Pixels() { return m_Pixels; }
    const cPixelBuffer& Pixels() const { return m_Pixels; }

private:
    friend class cBlitDevice;
    cPixelBuffer m_Pixels;
    bool m_bSystemMemory = false;
    bool m_bPrimary = false;
    bool m_bLost = false;
    bool m_bLocked = false;
    bool m_bColorKey = false;
    uint32_t m_uKeyLow = 0, m_uKeyHigh = 0;
    cBlitPalette* m_pPalette = nullptr;
    cBlitClipper* m_pClipper = nullptr;
    std::vector<cBlitSurface*> m_vChain;   // back buffers of a primary, owned by the device
    cBlitSurface* m_pChainOwner = nullptr;
};

// Blit flags.
constexpr uint32_t kBltKeySrc = 0x1;      // Blt: skip keyed source pixels
constexpr uint32_t kBltColorFill = 0x2;   // Blt: fill the destination with the value
constexpr uint32_t kBltWait = 0x4;
constexpr uint32_t kBltFastSrcColorKey = 0x1;
constexpr uint32_t kBltFastWait = 0x10;

class cBlitDevice {
public:
    // displayDepth 8, 16 or 32: the surfaces' format (P8, R5G6B5, X8R8G8B8).
    static GfxResult Create(int displayDepth, std::unique_ptr<cBlitDevice>& out);
    ~cBlitDevice();

    ePixelFormat SurfaceFormat() const { return m_eFormat; }
    // The display mode is never changed: this records the request. A test can plan a
    // refusal of requests that name a refresh rate.
    GfxResult SetDisplayMode(int width, int height, int depth, int refreshHz);
    cFaultPlan& FaultsForRefreshRate() { return m_RefreshFaults; }

    // A primary surface with backBuffers back buffers in its flip chain (0: none).
    GfxResult CreatePrimary(int width, int height, int backBuffers, cBlitSurface*& out);
    GfxResult CreateSurface(int width, int height, bool systemMemory, cBlitSurface*& out);
    GfxResult CreatePalette(const cPaletteEntry entries[256], cBlitPalette*& out);
    GfxResult CreateClipper(cBlitClipper*& out);
    void Release(cBlitSurface* surface);
    void Release(cBlitPalette* palette);
    void Release(cBlitClipper* clipper);

    // dstRect / srcRect null = the whole surface. Rectangles must lie inside their
    // surfaces, except that a destination with a clipper is clipped to it.
    GfxResult Blt(cBlitSurface* dst, const cGfxRect* dstRect, cBlitSurface* src, const cGfxRect* srcRect,
                  uint32_t flags, uint32_t fillValue = 0);
    GfxResult BltFast(cBlitSurface* dst, int x, int y, cBlitSurface* src, const cGfxRect* srcRect, uint32_t flags);
    GfxResult Flip(cBlitSurface* primary);
    // Off: every blit takes the general per-pixel path, the reference the row loops
    // must match bit for bit (tests only).
    void SetFastPaths(bool on) { m_bFastPaths = on; }

    // Fixed figures in MB: callers divide by the total.
    void AvailableVideoMemoryMB(int& total, int& free) const { total = 256; free = 256; }

    // Loses every video-memory surface (a switch-away); system memory is kept.
    void LoseSurfaces();
    cFaultPlan& FaultsForVideoSurfaces() { return m_VideoFaults; }
    cFaultPlan& FaultsForSystemSurfaces() { return m_SystemFaults; }
    int LiveObjects() const { return static_cast<int>(m_Surfaces.size() + m_Palettes.size() + m_Clippers.size()); }
    int PresentCount() const { return m_nPresents; }

private:
    cBlitDevice() = default;
    void PresentPrimary(cBlitSurface* primary);
    cBlitSurface* NewSurface(int width, int height, bool systemMemory);

    ePixelFormat m_eFormat = ePixelFormat::X8R8G8B8;
    std::set<cBlitSurface*> m_Surfaces;
    std::set<cBlitPalette*> m_Palettes;
    std::set<cBlitClipper*> m_Clippers;
    cFaultPlan m_VideoFaults, m_SystemFaults, m_RefreshFaults;
    std::vector<uint32_t> m_vFrame;
    int m_nPresents = 0;
    bool m_bFastPaths = true;
};

} // namespace tv::gfx
