// The blits of both back ends: alias mirroring, clipping, the quad draw or queueing on
// the render device, the processor copy where the render device cannot draw, and the
// surface copies of the blit device.
#include "graphics/dd_blt.h"

#include <algorithm>
#include <cstdint>

#include "graphics/dd_surface.h"
#include "platform/gfx/pixel_format.h"

namespace tv {

namespace {

// Clips one axis of a blit. p, n: destination position and size (n > 0); s, sn: source
// position and size (sn < 0: mirrored, the source runs from s towards lower values).
// The source is clamped to [0, srcLimit) and the destination moves and shrinks with it,
// so that every remaining destination pixel still shows the source pixel it showed
// before. With clipDst the destination is also clamped to [0, dstLimit). keepMirror
// keeps a mirrored span mirrored; otherwise the span is left with nothing to draw.
// Unscaled (the source as wide as the destination): a plain intersection of the two
// rectangles, moved onto each other; both sizes become the one left.
inline bool ClipUnscaledAxis(int& p, int& n, int& s, int srcLimit, int dstLimit)
{
    int64_t lo = s, hi = int64_t{s} + n, d = p;
    if (lo < 0) { d -= lo; lo = 0; }
    if (hi > srcLimit) hi = srcLimit;
    if (d < 0) { lo -= d; d = 0; }
    if (hi - lo > dstLimit - d) hi = lo + (dstLimit - d);
    if (hi <= lo) return false;
    p = static_cast<int>(d);
    s = static_cast<int>(lo);
    n = static_cast<int>(hi - lo);
    return true;
}

bool ClipAxis(int& p, int& n, int& s, int& sn, int srcLimit, int dstLimit, bool clipDst, bool keepMirror)
{
    if (sn == n) {
        if (!ClipUnscaledAxis(p, n, s, srcLimit, dstLimit)) return false;
        sn = n;
        return true;
    }
    int64_t P = p, N = n, S = s, SN = sn;
    const bool mirrored = SN < 0;
    const int64_t lo = std::min(S, S + SN), hi = std::max(S, S + SN), span = hi - lo;
    const int64_t clo = std::max<int64_t>(lo, 0), chi = std::min<int64_t>(hi, srcLimit);
    if (chi <= clo) return false;
    // Destination offsets of the clamped span's two ends.
    const int64_t k0 = mirrored ? (hi - chi) * N / span : (clo - lo) * N / span;
    const int64_t k1 = mirrored ? (hi - clo) * N / span : (chi - lo) * N / span;
    P += k0;
    N = k1 - k0;
    const bool keep = mirrored && keepMirror;
    S = keep ? chi : clo;
    SN = keep ? -(chi - clo) : chi - clo;
    if (clipDst && N > 0) {
        // Only the blit device clips the destination of a scaled blit; its spans are
        // never mirrored here.
        if (P < 0) {
            if (P + N <= 0) return false;
            const int64_t cut = -P, cutSrc = cut * SN / N;
            S += cutSrc;
            SN -= cutSrc;
            N -= cut;
            P = 0;
        }
        if (P + N > dstLimit) {
            if (P >= dstLimit) return false;
            const int64_t keepN = dstLimit - P;
            SN = keepN * SN / N;
            N = keepN;
        }
    }
    // The blit device has no mirrored blits (its mirrored pictures are surfaces of their
    // own): a span that lost its direction draws nothing.
    if (N <= 0 || SN == 0 || (SN < 0) != (sn < 0)) return false;
    p = static_cast<int>(P);
    n = static_cast<int>(N);
    s = static_cast<int>(S);
    sn = static_cast<int>(SN);
    return true;
}

gfx::cBlitSurface* BlitSurfaceOf(const DDSURFACEDATA* lpSD)
{
    return lpSD && lpSD->lpDDraw ? lpSD->lpDDraw->lpSurface : nullptr;
}

// The blit device's copy of a clipped rectangle; stretched when the sizes differ.
int BlitDeviceBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int srcX,
                  int srcY, int srcWidth, int srcHeight, int dwFlags)
{
    gfx::cBlitSurface* dst = BlitSurfaceOf(lpDstSD);
    gfx::cBlitSurface* src = BlitSurfaceOf(lpSrcSD);
    if (!lpDD || !dst || !src) return 0;
    if (!DDClipBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight)) return 0;
    const gfx::cGfxRect d{x, y, x + nWidth, y + nHeight};
    const gfx::cGfxRect s{srcX, srcY, srcX + srcWidth, srcY + srcHeight};
    const uint32_t flags = gfx::kBltWait | (dwFlags == 1 ? gfx::kBltKeySrc : 0u);
    return lpDD->Blt(dst, &d, src, &s, flags) == gfx::kGfxOk ? 1 : 0;
}

// Source column (or row) of destination offset k: scaled by truncation; a mirrored
// span reads from one pixel before its start, so that offset 0 shows the span's first
// pixel.
int ProcessorSourceIndex(int start, int k, int srcSize, int dstSize)
{
    if (srcSize == dstSize) return start + k;
    const int i = static_cast<int>(static_cast<int64_t>(k) * srcSize / dstSize);
    return srcSize < 0 ? start + i - 1 : start + i;
}

// Green doubled from the 5-bit field into the 6-bit one; red and blue as they are.
uint32_t ToBackFormat(uint32_t px)
{
    const DDCOLORFORMAT& f = g_ColorFormat;
    const DDCOLORFORMAT& b = g_BackColorFormat;
    const uint32_t r = (px >> f.nRShift) & f.nRMask, g = (px >> f.nGShift) & f.nGMask, bl = (px >> f.nBShift) & f.nBMask;
    return (r << b.nRShift) | ((g * 2) << b.nGShift) | (bl << b.nBShift);
}

// The render device's processor copy: the destination cannot be drawn on, or the
// source lives in system memory. Transparent source pixels are skipped (flag 1), not
// blended; the blend state does not apply.
int ProcessorCopy(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int srcX,
                  int srcY, int srcWidth, int srcHeight, int dwFlags)
{
    if (nWidth <= 0 || nHeight <= 0 || srcWidth == 0 || srcHeight == 0) return 0;
    cSurfaceLock src, dst;
    if (!DDLockSurface(lpSrcSD, src)) return 0;
    if (!DDLockSurface(lpDstSD, dst)) {
        DDUnlock(src);
        return 0;
    }
    const int bpp = dst.m_nBytesPerPixel;
    const bool toFullScreenBack = bpp == 2 && g_nDDBpp == 16 && dst.m_lpSD == &g_sdBackBuffer && !g_bDDWindow;
    int copied = 0;
    if ((bpp == 2 || bpp == 4) && src.m_nBytesPerPixel == bpp) {
        const int dw = std::min(dst.m_nWidth, dst.m_lpSD->nWidth), dh = std::min(dst.m_nHeight, dst.m_lpSD->nHeight);
        const int sw = std::min(src.m_nWidth, src.m_lpSD->nWidth), sh = std::min(src.m_nHeight, src.m_lpSD->nHeight);
        const int k0 = std::max(0, -x), k1 = static_cast<int>(std::min<int64_t>(nWidth, static_cast<int64_t>(dw) - x));
        const int j0 = std::max(0, -y), j1 = static_cast<int>(std::min<int64_t>(nHeight, static_cast<int64_t>(dh) - y));
        for (int j = j0; j < j1; ++j) {
            const int sy = ProcessorSourceIndex(srcY, j, srcHeight, nHeight);
            if (sy < 0 || sy >= sh) continue;
            const uint8_t* srow = src.m_lpBits + static_cast<size_t>(sy) * src.m_nPitch;
            uint8_t* drow = dst.m_lpBits + static_cast<size_t>(y + j) * dst.m_nPitch;
            for (int k = k0; k < k1; ++k) {
                const int sx = ProcessorSourceIndex(srcX, k, srcWidth, nWidth);
                if (sx < 0 || sx >= sw) continue;
                uint32_t px = gfx::LoadPixel(srow + static_cast<size_t>(sx) * bpp, bpp);
                if (dwFlags == 1) {
                    if (bpp == 2 && ((px >> 8) & 0xA0) == 0) continue;
                    if (bpp == 4 && (px >> 24) == 0) continue;
                }
                if (toFullScreenBack) px = ToBackFormat(px);
                gfx::StorePixel(drow + static_cast<size_t>(x + k) * bpp, bpp, px);
                ++copied;
            }
        }
    }
    DDUnlock(dst);
    DDUnlock(src);
    return copied > 0 ? 1 : 0;
}

} // namespace

void DDWrapRect(DDSURFACEDATA* lpSrcSD, int& srcX, int& srcY, int& srcWidth, int& srcHeight)
{
    if (!lpDTCon || !lpSrcSD || !lpSrcSD->lpAlias) return;
    auto wrap = [](int c, int& pos, int& size) {
        if (c == 0 || size > c) return;
        if (size == c) pos += c;
        else pos = pos + c - 2 * (pos % c);
        size = -size;
    };
    wrap(lpSrcSD->nMirrorWidth, srcX, srcWidth);
    wrap(lpSrcSD->nMirrorHeight, srcY, srcHeight);
}

namespace {

inline int ClipBlt(DDSURFACEDATA* lpDstSD, int& x, int& y, int& nWidth, int& nHeight, DDSURFACEDATA* lpSrcSD, int& srcX,
                   int& srcY, int& srcWidth, int& srcHeight)
{
    if (!lpDstSD || !lpSrcSD) return 0;
    if (nWidth <= 0 || nHeight <= 0 || srcWidth == 0 || srcHeight == 0) return 0;
    int px = x, py = y, w = nWidth, h = nHeight, sx = srcX, sy = srcY;
    if (srcWidth == nWidth && srcHeight == nHeight) {
        // The commonest blit, unscaled both ways: what ClipAxis does for it, on either device.
        if (!ClipUnscaledAxis(px, w, sx, lpSrcSD->nWidth, lpDstSD->nWidth)) return 0;
        if (!ClipUnscaledAxis(py, h, sy, lpSrcSD->nHeight, lpDstSD->nHeight)) return 0;
        x = px; y = py; nWidth = srcWidth = w; nHeight = srcHeight = h;
        srcX = sx; srcY = sy;
        return 1;
    }
    const bool blitDevice = lpDTCon == nullptr;
    int sw = srcWidth, sh = srcHeight;
    if (!ClipAxis(px, w, sx, sw, lpSrcSD->nWidth, lpDstSD->nWidth, blitDevice, !blitDevice)) return 0;
    if (!ClipAxis(py, h, sy, sh, lpSrcSD->nHeight, lpDstSD->nHeight, blitDevice, !blitDevice)) return 0;
    x = px; y = py; nWidth = w; nHeight = h;
    srcX = sx; srcY = sy; srcWidth = sw; srcHeight = sh;
    return 1;
}

} // namespace

int DDClipBlt(DDSURFACEDATA* lpDstSD, int& x, int& y, int& nWidth, int& nHeight, DDSURFACEDATA* lpSrcSD, int& srcX,
              int& srcY, int& srcWidth, int& srcHeight)
{
    return ClipBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight);
}

namespace {

// DDBlt on the render device, from its source rectangle's mirroring on: DDBltFast comes
// here straight, without a second call.
inline int RenderBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int srcX,
                     int srcY, int srcWidth, int srcHeight, int dwFlags)
{
    if (!lpDstSD || !lpSrcSD || !lpDevice) return 0;
    DDResolveAlias(lpDstSD);
    DDResolveAlias(lpSrcSD);
    if (lpDTCon->bCopyingVir) {
        lpDstSD = &g_sdBackBuffer;
        lpSrcSD = &g_sdVirBackBuffer;
    } else {
        DDRedirectBackBuffer(lpDstSD);
        DDRedirectBackBuffer(lpSrcSD);
    }
    if (!lpDstSD->lpDT || !lpSrcSD->lpDT) return 0;
    if (!lpDstSD->lpDT->bRenderTarget || lpSrcSD->lpDT->nMemoryType == DTMEMORYTYPE_SYSTEM) {
        DDFlushOrderedBatch();
        return ProcessorCopy(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight, dwFlags);
    }
    if (!ClipBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight)) return 0;
    if (DDQueueBatchBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight, dwFlags)) return 1;
    DDFlushOrderedBatch();
    DTDrawQuadNow(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight, dwFlags);
    return 1;
}

} // namespace

int DDBltFast(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int srcX,
              int srcY, int dwFlags)
{
    if (lpDTCon) {
        int srcWidth = nWidth, srcHeight = nHeight;
        DDWrapRect(lpSrcSD, srcX, srcY, srcWidth, srcHeight);
        return RenderBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight, dwFlags);
    }
    gfx::cBlitSurface* dst = BlitSurfaceOf(lpDstSD);
    gfx::cBlitSurface* src = BlitSurfaceOf(lpSrcSD);
    if (!lpDD || !dst || !src) return 0;
    int srcWidth = nWidth, srcHeight = nHeight;
    if (!DDClipBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight)) return 0;
    const gfx::cGfxRect s{srcX, srcY, srcX + srcWidth, srcY + srcHeight};
    return lpDD->BltFast(dst, x, y, src, &s, static_cast<uint32_t>(dwFlags) | gfx::kBltFastWait) == gfx::kGfxOk ? 1 : 0;
}

int DDBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
          int srcWidth, int srcHeight, int dwFlags)
{
    DDWrapRect(lpSrcSD, srcX, srcY, srcWidth, srcHeight);
    if (!lpDTCon) return BlitDeviceBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight, dwFlags);
    return RenderBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight, dwFlags);
}

int DDBltBlend(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int srcX,
               int srcY, int dwFlags, const int* lpBlend)
{
    if (!lpDTCon) return DDBltFast(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, dwFlags);
    return DDBltStretchBlend(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, nWidth, nHeight, dwFlags, lpBlend);
}

int DDBltStretchBlend(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD,
                      int srcX, int srcY, int srcWidth, int srcHeight, int dwFlags, const int* lpBlend)
{
    if (!lpDTCon || !lpBlend)
        return DDBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight, dwFlags);
    DDSetDiffuse(static_cast<uint32_t>(lpBlend[0]));
    DDSetColorOp(static_cast<uint32_t>(lpBlend[1]));
    const int r = DDBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, srcX, srcY, srcWidth, srcHeight, dwFlags);
    DDResetDiffuse();
    DDResetColorOp();
    return r;
}

} // namespace tv
