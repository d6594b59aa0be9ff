#pragma once
// Locked-surface access shared by the tinted, translucent and rotated blits: a pair of
// surfaces locked destination first, raw pixel reads and writes, channel splitting in
// the layout of the depth, and the quad set-up of the render device's special blits.
#include <algorithm>
#include <cstdint>

#include "graphics/dd.h"
#include "graphics/dd_pixel_effects.h"
#include "graphics/dd_surface.h"
#include "platform/gfx/pixel_format.h"

namespace tv::soft {

struct sRgb {
    uint32_t r, g, b;
};

// One locked surface seen as a grid of raw pixel values. A mirrored slot of the render
// back end is an alias of the unmirrored picture, which DDBlt reads mirrored through
// DDWrapRect; as a source it is read here with its cells mirrored the same way
// (nMirrorWidth, nMirrorHeight), so that it shows what the blit back end's mirrored
// copy holds. Inside and Get take the coordinates of the mirrored picture.
struct sPixels {
    cSurfaceLock lock;
    int nWidth = 0, nHeight = 0, nBytes = 0;
    int nMirrorWidth = 0, nMirrorHeight = 0;
    bool bFullScreenBack = false;

    bool Mirrored() const { return nMirrorWidth > 0 || nMirrorHeight > 0; }
    bool Inside(int64_t x, int64_t y) const
    {
        if (x < 0 || y < 0 || x >= nWidth || y >= nHeight) return false;
        return !Mirrored() || (MirrorCellCoord(x, nMirrorWidth) < nWidth && MirrorCellCoord(y, nMirrorHeight) < nHeight);
    }
    uint8_t* At(int x, int y) const
    {
        return lock.m_lpBits + static_cast<size_t>(y) * lock.m_nPitch + static_cast<size_t>(x) * nBytes;
    }
    uint32_t Get(int x, int y) const
    {
        if (Mirrored())
            return gfx::LoadPixel(At(static_cast<int>(MirrorCellCoord(x, nMirrorWidth)),
                                     static_cast<int>(MirrorCellCoord(y, nMirrorHeight))),
                                  nBytes);
        return gfx::LoadPixel(At(x, y), nBytes);
    }
    void Put(int x, int y, uint32_t v) const { gfx::StorePixel(At(x, y), nBytes, v); }
};

inline bool LockOne(DDSURFACEDATA* lpSD, sPixels& out)
{
    if (!lpSD) return false;
    if (lpDTCon && lpSD->lpAlias) {
        out.nMirrorWidth = lpSD->nMirrorWidth;
        out.nMirrorHeight = lpSD->nMirrorHeight;
    }
    if (!DDLockSurface(lpSD, out.lock)) return false;
    const DDSURFACEDATA* sd = out.lock.m_lpSD;
    out.nWidth = std::min(out.lock.m_nWidth, sd ? sd->nWidth : out.lock.m_nWidth);
    out.nHeight = std::min(out.lock.m_nHeight, sd ? sd->nHeight : out.lock.m_nHeight);
    out.nBytes = out.lock.m_nBytesPerPixel;
    out.bFullScreenBack = lpDTCon && DDIsFullScreenBackBuffer(sd);
    return true;
}

// Destination first, then source; on a failed source the destination is let go. The
// source is the record as the caller was given it (a mirrored alias unresolved); the
// destination is only ever written straight.
inline bool LockPair(DDSURFACEDATA* lpDstSD, sPixels& dst, DDSURFACEDATA* lpSrcSD, sPixels& src)
{
    if (!LockOne(lpDstSD, dst)) return false;
    dst.nMirrorWidth = dst.nMirrorHeight = 0;
    if (!LockOne(lpSrcSD, src)) {
        DDUnlock(dst.lock);
        return false;
    }
    return true;
}

inline void UnlockPair(sPixels& dst, sPixels& src)
{
    DDUnlock(dst.lock);
    DDUnlock(src.lock);
}

// The colour-key test of the software blits: the blit device keys on the transparent
// value; the render device's 16-bit test looks at the alpha bit and bit 13 together.
inline bool Transparent(uint32_t px, int bytes)
{
    if (!lpDTCon) return px == g_dwDDColorKey;
    if (bytes == 2) return ((px >> 8) & 0xA0) == 0;
    return (px >> 24) == 0;
}

// Channel maxima of the depth: the 16-bit layout's masks, 255 otherwise.
inline sRgb Maxima(int bytes)
{
    if (bytes != 2) return {255, 255, 255};
    const DDCOLORFORMAT& f = g_ColorFormat;
    return {static_cast<uint32_t>(f.nRMask), static_cast<uint32_t>(f.nGMask), static_cast<uint32_t>(f.nBMask)};
}

inline sRgb Split(uint32_t px, int bytes)
{
    if (bytes == 2) {
        const DDCOLORFORMAT& f = g_ColorFormat;
        return {(px >> f.nRShift) & static_cast<uint32_t>(f.nRMask), (px >> f.nGShift) & static_cast<uint32_t>(f.nGMask),
                (px >> f.nBShift) & static_cast<uint32_t>(f.nBMask)};
    }
    return {(px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF};
}

// Red, green and blue of a full-screen back-buffer pixel (16 bits, green 6 bits wide).
inline sRgb SplitBack(uint32_t px)
{
    const DDCOLORFORMAT& b = g_BackColorFormat;
    return {(px >> b.nRShift) & static_cast<uint32_t>(b.nRMask), (px >> b.nGShift) & static_cast<uint32_t>(b.nGMask),
            (px >> b.nBShift) & static_cast<uint32_t>(b.nBMask)};
}

// The added colour of a blend pair with the add operation, in the layout of the depth
// (render device only).
inline bool AddedColour(const int* lpBlend, int bytes, sRgb& add)
{
    if (!lpDTCon || !lpBlend || lpBlend[1] != static_cast<int>(D3DTOP_ADD)) return false;
    const uint32_t c = static_cast<uint32_t>(lpBlend[0]);
    add = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
    const sRgb m = Maxima(bytes);
    if (bytes == 2) add = {add.r * m.r / 255, add.g * m.g / 255, add.b * m.b / 255};
    return true;
}

inline sRgb Add(sRgb c, const sRgb& add, int bytes)
{
    const sRgb m = Maxima(bytes);
    return {std::min(c.r + add.r, m.r), std::min(c.g + add.g, m.g), std::min(c.b + add.b, m.b)};
}

// A computed colour as the render device's destination stores it: 16 bits in the
// texture layout with the alpha bit, or the full-screen back buffer's layout (green
// given already in its 6-bit range); 32 bits opaque.
inline uint32_t PackRender(const sRgb& c, int bytes, bool fullScreenBack)
{
    if (bytes == 4) return 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
    if (fullScreenBack) {
        const DDCOLORFORMAT& b = g_BackColorFormat;
        return c.r << b.nRShift | c.g << b.nGShift | c.b << b.nBShift;
    }
    const DDCOLORFORMAT& f = g_ColorFormat;
    return c.r << f.nRShift | c.g << f.nGShift | c.b << f.nBShift | static_cast<uint32_t>(f.nAMask) << f.nAShift;
}

// 16-bit channels of the blit device widened to 0..255 and narrowed back.
inline sRgb Expand16(const sRgb& c)
{
    const sRgb m = Maxima(2);
    return {m.r ? c.r * 255 / m.r : 0, m.g ? c.g * 255 / m.g : 0, m.b ? c.b * 255 / m.b : 0};
}
inline uint32_t Pack16(const sRgb& c)
{
    const DDCOLORFORMAT& f = g_ColorFormat;
    const sRgb m = Maxima(2);
    return (c.r * m.r / 255) << f.nRShift | (c.g * m.g / 255) << f.nGShift | (c.b * m.b / 255) << f.nBShift;
}

// Writes red, green and blue of a 32-bit pixel, leaving its fourth byte.
inline void PutRgbKeepTop(const sPixels& p, int x, int y, const sRgb& c)
{
    uint8_t* q = p.At(x, y);
    q[0] = static_cast<uint8_t>(c.b);
    q[1] = static_cast<uint8_t>(c.g);
    q[2] = static_cast<uint8_t>(c.r);
}

// The records a render-device special blit works on: aliases resolved, the back
// buffer redirected, the source rectangle mirrored for mirror cells. quad is true when
// the quad path applies (a render-target destination and a source not in system
// memory); false from the function when a record has no render-device part.
inline bool PrepareRenderBlit(DDSURFACEDATA*& lpDstSD, DDSURFACEDATA*& lpSrcSD, int& srcX, int& srcY, int& srcW,
                              int& srcH, bool& quad)
{
    DDWrapRect(lpSrcSD, srcX, srcY, srcW, srcH);
    DDResolveAlias(lpDstSD);
    DDResolveAlias(lpSrcSD);
    DDRedirectBackBuffer(lpDstSD);
    DDRedirectBackBuffer(lpSrcSD);
    if (!lpDstSD || !lpSrcSD || !lpDstSD->lpDT || !lpSrcSD->lpDT) return false;
    quad = lpDstSD->lpDT->bRenderTarget && lpSrcSD->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM;
    return true;
}

// Writes the quad into the source's vertex buffer, starts the scene and sets the
// destination as render target; false (nothing to draw) when any of these fails.
inline bool BeginRenderQuad(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpSrcSD, const gfx::cQuadVertex quad[4])
{
    if (!lpDevice || !lpSrcSD->lpDT->lpVB || !lpSrcSD->lpDT->lpVB->Write(0, quad, 4)) return false;
    if (!DDBeginScene()) return false;
    return DDSetRenderTarget(0, lpDstSD) != 0;
}

// Draws the written quad with the source's texture and sets the rest target back;
// false when the rest target could not be set.
inline bool DrawRenderQuad(DDSURFACEDATA* lpSrcSD)
{
    lpDevice->SetTexture(lpSrcSD->lpDT->lpTexture);
    lpDevice->DrawQuad(lpSrcSD->lpDT->lpVB, 0);
    return lpDTCon->lpRestTarget ? DDSetRenderTarget(0, lpDTCon->lpRestTarget) != 0 : true;
}

} // namespace tv::soft
