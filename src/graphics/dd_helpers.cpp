// Frames, numbers, circles and picture transitions from the core blits and fills.
#include "graphics/dd_helpers.h"

#include <algorithm>
#include <cmath>

#include "graphics/dd_blt.h"
#include "graphics/dd_surface.h"

namespace tv {

namespace {

// Builds frames, numbers, circles and picture effects from plain blits and palette fills, cutting
// each into pieces. The wave and stripe effects share one path: VisitWave or VisitStripes works
// out the slices, and a callback either draws each through BltSlice or, in DDWaveSlices and
// DDStripeSlices, stores it, so the listed slices match the drawn ones. Where sBatchScope is used,
// it opens the batch around the pieces and closes it when the routine leaves, so the checks that
// return early come before it.
constexpr double kWaveRadians = 0.017453292519943295;

// An unsorted sprite batch around a routine's pieces.
struct sBatchScope {
    sBatchScope() { DDBeginBatch(0); }
    ~sBatchScope() { DDEndBatch(); }
    // Copying is barred because a second destructor would end the same batch twice.
    sBatchScope(const sBatchScope&) = delete;
    sBatchScope& operator=(const sBatchScope&) = delete;
};

} // namespace

void DDDrawFrame(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int t, int palColor)
{
    const uint32_t c = static_cast<uint32_t>(palColor);
    DDBeginFillBatch();
    DDFillRectPal(lpDstSD, x, y, w, t, c);
    DDFillRectPal(lpDstSD, x, y + h - t, w, t, c);
    // The side bars run the full height, so the corners are filled twice, in the same colour.
    DDFillRectPal(lpDstSD, x, y, t, h, c);
    DDFillRectPal(lpDstSD, x + w - t, y, t, h, c);
    DDEndFillBatch();
}

void DDBltFramed(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int t, int palColor)
{
    DDBltFast(lpDstSD, x, y, w, h, lpSrcSD, 0, 0, 1);
    // DDDrawFrame stays inside its rectangle, so the rectangle grows by t on each side to leave
    // the picture uncovered: 100 x 50 at (10, 10) with t = 2 is framed by 104 x 54 at (8, 8).
    DDDrawFrame(lpDstSD, x - t, y - t, w + 2 * t, h + 2 * t, t, palColor);
}

void DDDrawNumber(DDSURFACEDATA* lpDstSD, int x, int y, int cellW, int cellH, DDSURFACEDATA* lpDigitsSD, int srcX,
                  int srcY, int dwFlags, int value, int places, int bCenter)
{
    if (value < 0) return;
    // Ten digits hold the largest 32-bit int, 2147483647. They are stored lowest first and drawn
    // from the end, and the loop stores before it tests, so 0 still gives one digit.
    int digits[10];
    int n = 0;
    for (int v = value; n < 10;) {
        digits[n++] = v % 10;
        v /= 10;
        if (v == 0) break;
    }
    int offset = 0;
    if (n < places) {
        // The value 42 in 5 places with cells 8 wide starts 24 pixels in, or 12 when centred. A
        // number with more digits than places is not cut; it runs on to the right.
        offset = cellW * (places - n);
        if (bCenter) offset /= 2;
    }
    sBatchScope batch;
    x += offset;
    for (int k = n - 1; k >= 0; --k) {
        DDBltFast(lpDstSD, x, y, cellW, cellH, lpDigitsSD, srcX + cellW * digits[k], srcY, dwFlags);
        x += cellW;
    }
}

void DDCircle(DDSURFACEDATA* lpDstSD, int cx, int cy, int r, int palColor)
{
    if (!lpDstSD || r < 1) return;
    DDSURFACEDATA* sd = lpDstSD;
    // Only the bounds come from the resolved pointer; the fills are given the caller's own.
    DDResolveAlias(sd);
    const int64_t sw = sd->nWidth, sh = sd->nHeight;
    auto plot = [&](int64_t px, int64_t py) {
        if (px < 0 || py < 0 || px >= sw || py >= sh) return;
        DDFillRectPal(lpDstSD, static_cast<int>(px), static_cast<int>(py), 1, 1, static_cast<uint32_t>(palColor));
    };
    // The walk covers one eighth of the circle, from (0, r) to the diagonal, and the eight plots
    // mirror each point. The sign of d tells whether y stays or drops by one: r = 3 gives (0, 3),
    // (1, 3) and (2, 2).
    int64_t d = 3 - 2 * static_cast<int64_t>(r), x = 0, y = r;
    while (x <= y) {
        plot(cx + x, cy + y);
        plot(cx - x, cy + y);
        plot(cx + x, cy - y);
        plot(cx - x, cy - y);
        plot(cx + y, cy + x);
        plot(cx - y, cy + x);
        plot(cx + y, cy - x);
        plot(cx - y, cy - x);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
}

namespace {

// Visits the slices of a wave across size pixels in order, f(slice) for each.
template <class F>
void VisitWave(int size, int freq, double amp, int phase, int band, F f)
{
    if (band <= 0 || size <= 0) return;
    const double k = freq * kWaveRadians;
    const double step = band == 1 ? 360.0 / size : (360.0 / size) * band;
    double a = 0;
    for (int start = 0; start < size; start += band) {
        // Moved before use, so the first slice already stands one step in. freq multiplies the
        // phase as well. With size 480, band 1, freq 2, amp 8 and phase 0, the slice at 59 has a =
        // 45, which doubles to 90 degrees and shifts it by 8.
        a += step;
        // The last slice is cut to what is left: size 480 in bands of 100 ends with one of 80. The
        // cast drops the fraction toward zero.
        f(DDSLICE{start, std::min(band, size - start), static_cast<int>(amp * std::sin(k * (phase + a)))});
    }
}

// Visits the whole stripes across size pixels, shifted alternately by offset and -offset.
template <class F>
void VisitStripes(int size, int stripe, int offset, F f)
{
    if (stripe <= 0) return;
    // Rounded down, so pixels that do not fill a stripe are not visited: size 100 in stripes of 30
    // gives three stripes and leaves out the last 10.
    const int n = size / stripe;
    for (int k = 0; k < n; ++k) f(DDSLICE{k * stripe, stripe, k % 2 == 1 ? -offset : offset});
}

// One slice's part of the source moved along its rows (columns with bVertical).
void BltSlice(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, const DDSLICE& c, DDSURFACEDATA* lpSrcSD, int srcX,
              int srcY, int dwFlags, int bVertical)
{
    // Columns move up or down and rows move sideways; the shift is added to the destination alone,
    // so each slice still shows its own part of the source.
    if (bVertical)
        DDBltFast(lpDstSD, x + c.nStart, y + c.nShift, c.nCount, h, lpSrcSD, srcX + c.nStart, srcY, dwFlags);
    else
        DDBltFast(lpDstSD, x + c.nShift, y + c.nStart, w, c.nCount, lpSrcSD, srcX, srcY + c.nStart, dwFlags);
}

} // namespace

int DDWaveSlices(int size, int freq, double amp, int phase, int band, DDSLICE* out, int max)
{
    int n = 0;
    VisitWave(size, freq, amp, phase, band, [&](const DDSLICE& c) {
        // Counting goes on past max, so a call with max 0 writes nothing and returns the number of
        // slices to make room for.
        if (n < max) out[n] = c;
        ++n;
    });
    return n;
}

int DDStripeSlices(int size, int stripe, int offset, DDSLICE* out, int max)
{
    int n = 0;
    VisitStripes(size, stripe, offset, [&](const DDSLICE& c) {
        if (n < max) out[n] = c;
        ++n;
    });
    return n;
}

void DDBltWave(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int freq, double amp, int phase, int band,
               DDSURFACEDATA* lpSrcSD, int srcX, int srcY, int dwFlags, int bVertical)
{
    if (band <= 0 || w <= 0 || h <= 0) return;
    sBatchScope batch;
    VisitWave(bVertical ? w : h, freq, amp, phase, band, [&](const DDSLICE& c) {
        BltSlice(lpDstSD, x, y, w, h, c, lpSrcSD, srcX, srcY, dwFlags, bVertical);
    });
}

void DDBltStripes(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int stripe, int offset, DDSURFACEDATA* lpSrcSD,
                  int srcX, int srcY, int dwFlags, int bVertical)
{
    // Stripe 0 means an uncut picture, drawn whole and without the offset.
    if (stripe == 0) {
        DDBltFast(lpDstSD, x, y, w, h, lpSrcSD, srcX, srcY, dwFlags);
        return;
    }
    if (stripe < 0) return;
    sBatchScope batch;
    VisitStripes(bVertical ? w : h, stripe, offset, [&](const DDSLICE& c) {
        BltSlice(lpDstSD, x, y, w, h, c, lpSrcSD, srcX, srcY, dwFlags, bVertical);
    });
}

void DDBltQuarters(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
                   int gap, int dwFlags)
{
    // Halves are rounded down. A picture 100 wide at x = 20 with gap 5 puts its halves at 15 and
    // 75, which opens 10 pixels between them.
    const int hw = w >> 1, hh = h >> 1;
    sBatchScope batch;
    DDBltFast(lpDstSD, x - gap, y - gap, hw, hh, lpSrcSD, srcX, srcY, dwFlags);
    DDBltFast(lpDstSD, x + hw + gap, y - gap, hw, hh, lpSrcSD, srcX + hw, srcY, dwFlags);
    DDBltFast(lpDstSD, x - gap, y + hh + gap, hw, hh, lpSrcSD, srcX, srcY + hh, dwFlags);
    DDBltFast(lpDstSD, x + hw + gap, y + hh + gap, hw, hh, lpSrcSD, srcX + hw, srcY + hh, dwFlags);
}

int DDBltCircle(DDSURFACEDATA* lpDstSD, int cx, int cy, int halfW, int halfH, int r, int band,
                DDSURFACEDATA* lpSrcSD, int srcCX, int srcCY, int dwFlags)
{
    if (r <= 0 || band <= 0 || !lpDstSD || !lpSrcSD) return 0;
    DDResolveAlias(lpDstSD);
    DDResolveAlias(lpSrcSD);
    // The source columns are limited by halfW and by the surface's own edges; 64-bit sums keep
    // large centres and radii from overflowing.
    const int64_t left = std::max<int64_t>(static_cast<int64_t>(srcCX) - halfW, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(srcCX) + halfW, lpSrcSD->nWidth);
    const int64_t rr = static_cast<int64_t>(r) * r;
    // Half-width of the disc at row offset i, one short of the radius at most.
    auto halfSpan = [&](int64_t i) -> int64_t {
        const int64_t q = rr - i * i;
        // -1 marks a row outside the disc, for which span draws nothing. With r = 5, row 4 gives
        // sqrt(25 - 16) = 3, and row 0 is held to 4.
        if (q < 0) return -1;
        return std::min<int64_t>(static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(q)))), r - 1);
    };
    auto span = [&](int64_t top, int64_t rows, int64_t s) {
        // c1 is exclusive, so s = 3 covers six columns, srcCX - 3 to srcCX + 2. Since dx is taken
        // from c0, a cut on the left moves the destination by the same amount and the picture
        // stays in place.
        const int64_t c0 = std::max<int64_t>(srcCX - s, left), c1 = std::min<int64_t>(srcCX + s, right);
        if (c1 <= c0) return;
        const int dx = static_cast<int>(cx + (c0 - srcCX)), dy = static_cast<int>(cy + top);
        const int n = static_cast<int>(c1 - c0), m = static_cast<int>(rows);
        const int sx = static_cast<int>(c0), sy = static_cast<int>(srcCY + top);
        if (lpDTCon) DDBlt(lpDstSD, dx, dy, n, m, lpSrcSD, sx, sy, n, m, dwFlags);
        else DDBltFast(lpDstSD, dx, dy, n, m, lpSrcSD, sx, sy, dwFlags);
    };
    sBatchScope batch;
    if (band == 1) {
        for (int64_t i = static_cast<int64_t>(r) - 1; i >= -static_cast<int64_t>(r); --i) {
            // Rows run from the bottom up, so those below the limit are passed over, while the
            // first one above it ends the loop.
            if (i >= halfH) continue;
            if (i < -static_cast<int64_t>(halfH)) break;
            span(i, 1, halfSpan(i));
        }
        return 1;
    }
    // Bands that cross the row limits are moved inside them, and every band is drawn
    // where it was moved to, also where it lands on one drawn before.
    for (int64_t h = static_cast<int64_t>(r) - band; h >= -static_cast<int64_t>(r); h -= band) {
        int64_t top = h;
        if (top + band > halfH) top = static_cast<int64_t>(halfH) - band;
        if (top < -static_cast<int64_t>(halfH)) top = -static_cast<int64_t>(halfH);
        // The band's middle row sets the width of all its rows: r = 10, band = 4 and top = 6
        // measure row 8, which gives a half-width of 6.
        span(top, band, halfSpan((band >> 1) + top));
    }
    return 1;
}

} // namespace tv
