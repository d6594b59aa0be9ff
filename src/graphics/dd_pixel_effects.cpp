// Blur, mosaic and lens on the processor. Every operation locks its destination, then
// its source, and writes nothing unless both locks hold. Source reads outside the
// source surface are skipped, so a region that runs off it never reads past its end.
#include "graphics/dd_pixel_effects.h"

#include <algorithm>
#include <cmath>

#include "graphics/dd_locked_pixels.h"
#include "graphics/dd_surface.h"
#include "platform/gfx/pixel_format.h"

namespace tv {

namespace {

// The locked-pixel helpers are shared with the tinted and rotated blits.
using soft::Add;
using soft::AddedColour;
using soft::LockOne;
using soft::LockPair;
using soft::sPixels;
using soft::Split;
using soft::sRgb;
using soft::Transparent;
using soft::UnlockPair;

// A computed colour as the render device's destination stores it: 16 bits in the
// texture layout with the alpha bit, or the full-screen back buffer's layout with
// green widened; 32 bits opaque.
uint32_t PackRenderWidened(const sRgb& c, int bytes, bool fullScreenBack)
{
    if (bytes == 4) return 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
    if (fullScreenBack) {
        const DDCOLORFORMAT& b = g_BackColorFormat;
        // Green is doubled to fill the back buffer's 6-bit field: a 5-bit 31 becomes 62. Callers
        // must therefore pass green in the texture layout's range, not already widened.
        return c.r << b.nRShift | (c.g * 2) << b.nGShift | c.b << b.nBShift;
    }
    const DDCOLORFORMAT& f = g_ColorFormat;
    return c.r << f.nRShift | c.g << f.nGShift | c.b << f.nBShift | static_cast<uint32_t>(f.nAMask) << f.nAShift;
}

// A source pixel copied by the render device's mosaic and lens (16 bits).
uint32_t CopyRender16(uint32_t px, const sRgb* add, bool fullScreenBack)
{
    // With nothing to add and a texture-layout destination, the raw value goes through, so its
    // alpha bit stays as the source had it. The added-colour path repacks the pixel and sets that
    // bit.
    if (!add && !fullScreenBack) return px;
    sRgb c = Split(px, 2);
    if (add) {
        c = Add(c, *add, 2);
        return PackRenderWidened(c, 2, fullScreenBack);
    }
    const DDCOLORFORMAT& b = g_BackColorFormat;
    return c.r << b.nRShift | (c.g * 2) << b.nGShift | c.b << b.nBShift;
}

} // namespace

// The test is on the record's address, so an alias of the back buffer does not match; LockOne
// passes the record held by the lock.
int DDIsFullScreenBackBuffer(const DDSURFACEDATA* lpSD) { return lpSD == &g_sdBackBuffer && !g_bDDWindow ? 1 : 0; }

bool DDBlur(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int rx, int ry, DDSURFACEDATA* lpSrcSD, int srcX,
            int srcY, int bColorKey, const int* lpBlend)
{
    // A zero radius counts as success and leaves the destination untouched, before any lock is
    // taken.
    if (rx == 0 || ry == 0) return true;
    sPixels dst, src;
    if (!LockPair(lpDstSD, dst, lpSrcSD, src)) return false;
    const int bytes = src.nBytes;
    // An unsupported or mismatched depth skips the loops but still reaches the unlock and returns
    // true.
    const bool handled = dst.nBytes == bytes && (bytes == 2 || bytes == 4);
    const bool key = bColorKey == 1;
    sRgb add{};
    const bool adding = AddedColour(lpBlend, bytes, add);
    // Negative radii visit no neighbours, as the loops below would.
    const int x0 = -std::abs(rx), x1 = rx > 0 ? rx : x0, y0 = -std::abs(ry), y1 = ry > 0 ? ry : y0;
    for (int j = 0; handled && j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (!dst.Inside(x + i, y + j) || !src.Inside(srcX + i, srcY + j)) continue;
            // A keyed-out centre keeps the destination pixel, even when its neighbours are opaque.
            if (key && Transparent(src.Get(srcX + i, srcY + j), bytes)) continue;
            uint32_t sr = 0, sg = 0, sb = 0, count = 0;
            // The window is half open: a radius of 2 covers offsets -2 to 1, four rows or columns
            // including the centre.
            for (int dy = y0; dy < y1; ++dy) {
                const int nj = j + dy;
                // Column 0 is used just to reject a row off the source early; the real column is
                // tested in the inner loop.
                if (nj < 0 || nj >= h || !src.Inside(0, srcY + nj)) continue;
                for (int dx = x0; dx < x1; ++dx) {
                    const int ni = i + dx;
                    // Neighbours are limited to the w by h region as well as to the surface, so
                    // pixels beside the region do not bleed into its edges.
                    if (ni < 0 || ni >= w || !src.Inside(srcX + ni, srcY + nj)) continue;
                    const uint32_t px = src.Get(srcX + ni, srcY + nj);
                    if (key && Transparent(px, bytes)) continue;
                    const sRgb c = Split(px, bytes);
                    sr += c.r;
                    sg += c.g;
                    sb += c.b;
                    ++count;
                }
            }
            // A negative radius gives an empty window; this keeps the division below from dividing
            // by zero.
            if (count == 0) continue;
            // The divisor is the number of pixels accepted, so the borders and keyed gaps do not
            // darken the result: reds 10, 20 and 30 give 60 / 3 = 20.
            sRgb c{sr / count, sg / count, sb / count};
            if (lpDTCon) {
                if (adding) c = Add(c, add, bytes);
                dst.Put(x + i, y + j, PackRenderWidened(c, bytes, dst.bFullScreenBack));
            } else if (bytes == 2) {
                const DDCOLORFORMAT& f = g_ColorFormat;
                dst.Put(x + i, y + j, c.r << f.nRShift | c.g << f.nGShift | c.b << f.nBShift);
            } else {
                // The blit device's 32-bit pixel gets three bytes written, blue first, and its
                // fourth byte is preserved.
                uint8_t* p = dst.At(x + i, y + j);
                p[0] = static_cast<uint8_t>(c.b);
                p[1] = static_cast<uint8_t>(c.g);
                p[2] = static_cast<uint8_t>(c.r);
            }
        }
    }
    UnlockPair(dst, src);
    return true;
}

bool DDMosaic(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int n, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
              int bColorKey, const int* lpBlend)
{
    // A step of zero or less would keep the block loops from advancing.
    if (n <= 0) return true;
    sPixels dst, src;
    if (!LockPair(lpDstSD, dst, lpSrcSD, src)) return false;
    const int bytes = src.nBytes;
    const bool handled = dst.nBytes == bytes && (bytes == 2 || bytes == 4 || (bytes == 1 && !lpDTCon));
    sRgb add{};
    const bool adding = AddedColour(lpBlend, bytes, add);
    for (int by = 0; handled && by < h; by += n) {
        for (int bx = 0; bx < w; bx += n) {
            // The top-left source pixel decides the whole block: if it is outside or keyed out,
            // none of the block is written.
            if (!src.Inside(srcX + bx, srcY + by)) continue;
            const uint32_t px = src.Get(srcX + bx, srcY + by);
            if (bColorKey == 1 && Transparent(px, bytes)) continue;
            uint32_t value = px;
            if (lpDTCon && bytes == 2) {
                value = CopyRender16(px, adding ? &add : nullptr, dst.bFullScreenBack);
            } else if (lpDTCon) {
                // Split drops the source alpha and packing stores 255, so without the key test a
                // pixel of alpha 0 is drawn opaque.
                sRgb c = Split(px, 4);
                if (adding) c = Add(c, add, 4);
                value = PackRenderWidened(c, 4, false);
            }
            // Blocks at the right and bottom are cut to the region: with w 10 and n 4 the last
            // block is 2 wide.
            for (int r = 0; r < n && by + r < h; ++r)
                for (int c = 0; c < n && bx + c < w; ++c)
                    if (dst.Inside(x + bx + c, y + by + r)) dst.Put(x + bx + c, y + by + r, value);
        }
    }
    UnlockPair(dst, src);
    return true;
}

bool DDLens(DDSURFACEDATA* lpDstSD, int cx, int cy, int r, int h, DDSURFACEDATA* lpSrcSD, int srcCX, int srcCY,
            int bColorKey, int bClear, const int* lpBlend)
{
    if (r < 0 || h < 0) return false;
    const double hh = static_cast<double>(h), rr = static_cast<double>(r);
    // R is the radius of a sphere whose centre lies h below the lens plane and which meets that
    // plane in a circle of radius r: h 30 and r 40 give 50. The fraction is dropped.
    const int64_t R = static_cast<int64_t>(std::sqrt(hh * hh + rr * rr));
    // A lens too flat for the truncated radius to exceed h is refused before locking; r 0 is one
    // such case, and h 100 with r 10 another, since R is then 100.
    if (h >= R) return false;
    const int64_t R2 = R * R;
    sPixels dst, src;
    if (!LockPair(lpDstSD, dst, lpSrcSD, src)) return false;
    const int bytes = src.nBytes;
    const bool handled = dst.nBytes == bytes && (bytes == 2 || bytes == 4 || (bytes == 1 && !lpDTCon));
    sRgb add{};
    const bool adding = AddedColour(lpBlend, bytes, add);
    // Clearing applies to 32-bit render surfaces alone; elsewhere bClear has no effect and skipped
    // pixels keep their contents.
    const bool clear = lpDTCon && bytes == 4 && bClear;
    for (int dy = -r; handled && dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            const int tx = cx + dx, ty = cy + dy;
            if (!dst.Inside(tx, ty)) continue;
            const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
            // The loops walk the bounding square, so its corners outside the circle are cleared or
            // left here.
            if (d2 > static_cast<int64_t>(r) * r) {
                if (clear) dst.Put(tx, ty, 0);
                continue;
            }
            // R is at least r and d2 at most r squared, so the root's argument is not negative. It
            // can be zero at the rim, for example with h 0, and the offset then stays unscaled.
            const double t = std::sqrt(static_cast<double>(R2 - d2));
            int sx = dx, sy = dy;
            if (t != 0) {
                // The offset is scaled by h / t, which magnifies the middle and fades to no change
                // at the rim. With h 30 and R 50, dx 10 on the centre row has t about 48.99 and
                // reads offset 6, while dx 40 has t 30 and reads 40.
                sx = static_cast<int>(static_cast<double>(static_cast<int64_t>(dx) * h) / t + 0.5);
                sy = static_cast<int>(static_cast<double>(static_cast<int64_t>(dy) * h) / t + 0.5);
            }
            if (!src.Inside(srcCX + sx, srcCY + sy)) {
                if (clear) dst.Put(tx, ty, 0);
                continue;
            }
            const uint32_t px = src.Get(srcCX + sx, srcCY + sy);
            // The blit device applies the key whatever bColorKey says; of the render depths, 16
            // bits honours the flag and 32 bits tests alpha 0 regardless.
            if (!lpDTCon) {
                if (px != g_dwDDColorKey) dst.Put(tx, ty, px);
            } else if (bytes == 2) {
                if (bColorKey == 1 && Transparent(px, 2)) continue;
                dst.Put(tx, ty, CopyRender16(px, adding ? &add : nullptr, dst.bFullScreenBack));
            } else if ((px >> 24) == 0) {
                if (clear) dst.Put(tx, ty, 0);
            } else if (adding) {
                const sRgb c = Add(Split(px, 4), add, 4);
                // With an added colour the destination's alpha is kept, whereas the plain copy
                // below brings the source's alpha along.
                const uint32_t keep = dst.Get(tx, ty) & 0xFF000000u;
                dst.Put(tx, ty, keep | c.r << 16 | c.g << 8 | c.b);
            } else {
                dst.Put(tx, ty, px);
            }
        }
    }
    UnlockPair(dst, src);
    return true;
}

} // namespace tv
