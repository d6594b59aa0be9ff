// Tinted and translucent blits on both back ends.
#include "graphics/dd_tint.h"

#include <algorithm>

#include "graphics/dd_locked_pixels.h"

namespace tv {

using soft::sPixels;
using soft::sRgb;

namespace {

// The columns (or rows) k of [0, n) whose destination p + k and source s + k both lie
// inside their surfaces.
struct sSpan {
    // Offsets from the rectangle's corner, not surface coordinates; nEnd is exclusive.
    int nFirst, nEnd;
};
sSpan Overlap(int p, int s, int n, int dstSize, int srcSize)
{
    // With p = -3, s = 2, n = 10, a destination of 100 and a source of 8, first is 3 and end is 6:
    // destination 0..2 is filled from source 5..7. The 64-bit type keeps the negations and
    // differences from overflowing.
    const int64_t first = std::max<int64_t>({0, -static_cast<int64_t>(p), -static_cast<int64_t>(s)});
    const int64_t end = std::min<int64_t>({n, static_cast<int64_t>(dstSize) - p, static_cast<int64_t>(srcSize) - s});
    // A rectangle wholly outside can give an end below first; raising it yields an empty span.
    return {static_cast<int>(first), static_cast<int>(std::max(first, end))};
}

// Calls f(dstX, dstY, srcX, srcY) for every pixel of the rectangle inside both surfaces.
template <class F>
void ForEachPixel(const sPixels& dst, int x, int y, int w, int h, const sPixels& src, int srcX, int srcY, F f)
{
    // Clipped once here, so the callbacks can use Get and Put without bounds tests of their own.
    const sSpan cols = Overlap(x, srcX, w, dst.nWidth, src.nWidth);
    const sSpan rows = Overlap(y, srcY, h, dst.nHeight, src.nHeight);
    // A mirrored source's last cell may be cut by the picture's edge: its mirror of a
    // column past that edge is not in the picture.
    const bool mirrored = src.Mirrored();
    for (int j = rows.nFirst; j < rows.nEnd; ++j)
        for (int i = cols.nFirst; i < cols.nEnd; ++i)
            if (!mirrored || src.Inside(srcX + i, srcY + j)) f(x + i, y + j, srcX + i, srcY + j);
}

// The four vertices of an axis-aligned quad over the destination rectangle, texture
// coordinates over the source rectangle.
void AxisQuad(gfx::cQuadVertex quad[4], const DDSURFACEDATA* lpSrcSD, int x, int y, int w, int h, int srcX, int srcY,
              int srcW, int srcH, uint32_t colour)
{
    // Texture coordinates are fractions of the texture's size: source column 32 in a texture 128
    // wide is 0.25. A size of 0 is taken as 1 to avoid dividing by zero.
    const float tw = static_cast<float>(lpSrcSD->nTexWidth > 0 ? lpSrcSD->nTexWidth : 1);
    const float th = static_cast<float>(lpSrcSD->nTexHeight > 0 ? lpSrcSD->nTexHeight : 1);
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x + w - 0.5f, y1 = y + h - 0.5f;
    const float u0 = srcX / tw, v0 = srcY / th, u1 = (srcX + srcW) / tw, v1 = (srcY + srcH) / th;
    quad[0] = {x0, y0, 0, 1, colour, u0, v0};
    quad[1] = {x0, y1, 0, 1, colour, u0, v1};
    quad[2] = {x1, y0, 0, 1, colour, u1, v0};
    quad[3] = {x1, y1, 0, 1, colour, u1, v1};
}

// The tint colour of a palette entry in the channel range of the depth.
sRgb TintColour(const DDPALENTRY& e, int bytes)
{
    const sRgb m = soft::Maxima(bytes);
    // For 2-byte pixels the entry's 0..255 is brought down to the channel maximum: with a maximum
    // of 31, 200 becomes 200 * 31 / 255 = 24.
    if (bytes != 2) return {e.peRed, e.peGreen, e.peBlue};
    return {e.peRed * m.r / 255, e.peGreen * m.g / 255, e.peBlue * m.b / 255};
}

// Repeated halving toward the tint reaches a fixed point within nine steps for 8-bit
// channels, so a large level costs no more than that.
uint32_t HalveToward(uint32_t c, uint32_t t, int level)
{
    // From 200 toward 100 the values are 150, 125, 112, 106, 103, 101, 100. Coming from below,
    // truncation stops one short: 0 settles at 99.
    for (int n = std::min(level, 9); n > 0; --n) c = (c + t) >> 1;
    return c;
}

// The index map p -> table[p * 256 + color] applied level times, composed by squaring
// so that any level costs the same.
void TableMapPower(const uint8_t* table, int color, int level, uint8_t out[256])
{
    uint8_t base[256], tmp[256];
    for (int p = 0; p < 256; ++p) {
        base[p] = table[p * 256 + color];
        out[p] = static_cast<uint8_t>(p);
    }
    // Walks the bits of level: for 5, binary 101, it applies the table once and then its fourth
    // power. These are powers of one map, so their order does not matter. Level 0 leaves the
    // identity set above.
    for (int n = level; n > 0; n >>= 1) {
        if (n & 1)
            for (int p = 0; p < 256; ++p) out[p] = base[out[p]];
        // Squared through tmp, because writing into base directly would feed already squared
        // entries to later lookups.
        for (int p = 0; p < 256; ++p) tmp[p] = base[base[p]];
        std::copy(tmp, tmp + 256, base);
    }
}

bool TintQuad(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY, int srcW,
              int srcH, const DDPALENTRY& tint, int level)
{
    gfx::cQuadVertex quad[4];
    AxisQuad(quad, lpSrcSD, x, y, w, h, srcX, srcY, srcW, srcH, 0xFFFFFFFFu);
    if (!soft::BeginRenderQuad(lpDstSD, lpSrcSD, quad)) return true;
    gfx::cStageState& stage = lpDevice->Stage();
    // The factor carries the tint in its colour bytes and the picture's share in alpha.
    // D3DTOP_BLENDFACTORALPHA gives texture * a + tint * (1 - a): level 1 keeps 128 / 255 of the
    // picture, about half, and level 4 only 16 / 255.
    stage.m_dwTextureFactor = static_cast<uint32_t>(DDTintQuadWeight(level)) << 24 |
                              static_cast<uint32_t>(tint.peRed) << 16 | static_cast<uint32_t>(tint.peGreen) << 8 |
                              tint.peBlue;
    stage.m_uColorOp = D3DTOP_BLENDFACTORALPHA;
    stage.m_uColorArg1 = gfx::kTaTexture;
    stage.m_uColorArg2 = gfx::kTaTFactor;
    // Alpha comes from the texture alone, so transparent texels stay transparent whatever the
    // tint.
    stage.m_uAlphaOp = D3DTOP_SELECTARG1;
    stage.m_uAlphaArg1 = gfx::kTaTexture;
    soft::DrawRenderQuad(lpSrcSD);
    return true;
}

// The render device's software tint (16 and 32 bits).
void TintRenderSoft(const sPixels& dst, int x, int y, int w, int h, const sPixels& src, int srcX, int srcY,
                    int bColorKey, const DDPALENTRY& entry, int level, const int* lpBlend)
{
    const int bytes = src.nBytes;
    const sRgb t = TintColour(entry, bytes);
    sRgb add{};
    const bool adding = soft::AddedColour(lpBlend, bytes, add);
    // P is the picture's share. At level 2 it is 64 / 255, so 200 with a tint of 100 becomes 50.2
    // + 74.9, cut to 125. Above level 4 it is 0 and only the tint remains.
    const double P = DDTintSoftWeight(level) / 255.0;
    auto mix = [&](uint32_t c, uint32_t tc) {
        if (level == 1) return (c + tc) >> 1;
        return static_cast<uint32_t>(c * P + tc * (1.0 - P));
    };
    ForEachPixel(dst, x, y, w, h, src, srcX, srcY, [&](int dx, int dy, int sx, int sy) {
        const uint32_t px = src.Get(sx, sy);
        // Tested on the raw pixel, before adding or mixing can change it.
        if (bColorKey == 1 && soft::Transparent(px, bytes)) return;
        sRgb c = soft::Split(px, bytes);
        if (adding) c = soft::Add(c, add, bytes);
        c = {mix(c.r, t.r), mix(c.g, t.g), mix(c.b, t.b)};
        // Doubled for the 6-bit green of the full-screen back buffer, so 31 becomes 62; the last
        // argument of PackRender selects the same layout.
        if (dst.bFullScreenBack && bytes == 2) c.g *= 2;
        dst.Put(dx, dy, soft::PackRender(c, bytes, dst.bFullScreenBack && bytes == 2));
    });
}

// The blit device's tint: level halvings toward the tint colour (8 bits: the table).
void TintBlitDevice(const sPixels& dst, int x, int y, int w, int h, const sPixels& src, int srcX, int srcY,
                    int bColorKey, const DDPALENTRY* palette, const uint8_t* blendTable, int color, int level)
{
    const int bytes = src.nBytes;
    const bool key = bColorKey == 1;
    // A plain keyed copy of raw pixel values needs neither palette nor table, so this case comes
    // before the tests for them.
    if (level <= 0) {
        ForEachPixel(dst, x, y, w, h, src, srcX, srcY, [&](int dx, int dy, int sx, int sy) {
            const uint32_t px = src.Get(sx, sy);
            if (!key || px != g_dwDDColorKey) dst.Put(dx, dy, px);
        });
        return;
    }
    if (bytes == 1) {
        if (!blendTable) return;
        uint8_t map[256];
        // The 256 results are worked out once, so a pixel costs one lookup whatever the level.
        TableMapPower(blendTable, color, level, map);
        ForEachPixel(dst, x, y, w, h, src, srcX, srcY, [&](int dx, int dy, int sx, int sy) {
            const uint32_t px = src.Get(sx, sy);
            if (!key || px != g_dwDDColorKey) dst.Put(dx, dy, map[px & 0xFF]);
        });
        return;
    }
    if (!palette) return;
    const DDPALENTRY& e = palette[color];
    sRgb t{e.peRed, e.peGreen, e.peBlue};
    if (bytes == 2) {
        // The tint gets the same expansion as the pixels below, so the halving works on one scale.
        // The cap on the next line keeps it within 255.
        t = soft::Expand16(t);
        t = {std::min(t.r, 255u), std::min(t.g, 255u), std::min(t.b, 255u)};
    }
    ForEachPixel(dst, x, y, w, h, src, srcX, srcY, [&](int dx, int dy, int sx, int sy) {
        const uint32_t px = src.Get(sx, sy);
        if (key && px == g_dwDDColorKey) return;
        sRgb c = soft::Split(px, bytes);
        if (bytes == 2) c = soft::Expand16(c);
        c = {HalveToward(c.r, t.r, level), HalveToward(c.g, t.g, level), HalveToward(c.b, t.b, level)};
        if (bytes == 2) dst.Put(dx, dy, soft::Pack16(c));
        else soft::PutRgbKeepTop(dst, dx, dy, c);
    });
}

bool AlphaQuad(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY, int srcW,
               int srcH, int nAlpha)
{
    // nAlpha counts transparency: 0 draws with alpha 255, 128 with 127, and 255 with 0. Values
    // outside 0..255 are clamped first.
    const uint32_t a = static_cast<uint32_t>(255 - std::clamp(nAlpha, 0, 255));
    gfx::cQuadVertex quad[4];
    AxisQuad(quad, lpSrcSD, x, y, w, h, srcX, srcY, srcW, srcH, a << 24 | 0xFFFFFFu);
    if (!soft::BeginRenderQuad(lpDstSD, lpSrcSD, quad)) return true;
    DTSetBlitStage(D3DTOP_MODULATE, D3DTOP_MODULATE);
    gfx::cStageState& stage = lpDevice->Stage();
    // Once drawn, alpha goes back to the texture's alone; otherwise the vertex alpha would go on
    // scaling later draws that leave this stage as it is.
    if (soft::DrawRenderQuad(lpSrcSD)) {
        stage.m_uAlphaOp = D3DTOP_SELECTARG1;
        stage.m_uAlphaArg1 = gfx::kTaTexture;
    }
    return true;
}

void HalfRenderSoft(const sPixels& dst, int x, int y, int w, int h, const sPixels& src, int srcX, int srcY,
                    int bColorKey)
{
    const int bytes = src.nBytes;
    const bool back = dst.bFullScreenBack && bytes == 2;
    ForEachPixel(dst, x, y, w, h, src, srcX, srcY, [&](int dx, int dy, int sx, int sy) {
        const uint32_t px = src.Get(sx, sy);
        if (bColorKey == 1 && soft::Transparent(px, bytes)) return;
        const sRgb s = soft::Split(px, bytes);
        const uint32_t q = dst.Get(dx, dy);
        // The full-screen back buffer is read in its own layout; its green is 6 bits.
        const sRgb d = back ? soft::SplitBack(q) : soft::Split(q, bytes);
        // An even mix of source and destination. On the back buffer the source green is first
        // doubled to the 6-bit scale: 20 over 50 gives (50 + 40) / 2 = 45.
        const sRgb c{(s.r + d.r) >> 1, back ? (d.g + 2 * s.g) >> 1 : (s.g + d.g) >> 1, (s.b + d.b) >> 1};
        dst.Put(dx, dy, soft::PackRender(c, bytes, back));
    });
}

void HalfBlitDevice(const sPixels& dst, int x, int y, int w, int h, const sPixels& src, int srcX, int srcY,
                    int bColorKey, const uint8_t* blendTable)
{
    const int bytes = src.nBytes;
    const bool key = bColorKey == 1;
    if (bytes == 1) {
        if (!blendTable) return;
        ForEachPixel(dst, x, y, w, h, src, srcX, srcY, [&](int dx, int dy, int sx, int sy) {
            const uint32_t s = src.Get(sx, sy) & 0xFF;
            // At one byte per pixel the key is index 0, not g_dwDDColorKey.
            if (key && s == 0) return;
            const uint32_t d = dst.Get(dx, dy) & 0xFF;
            // The destination picks the table's row and the source its column: d = 3, s = 7 reads
            // entry 775. Over index 0 the source goes in unmixed.
            dst.Put(dx, dy, d == 0 ? s : blendTable[d * 256 + s]);
        });
        return;
    }
    ForEachPixel(dst, x, y, w, h, src, srcX, srcY, [&](int dx, int dy, int sx, int sy) {
        const uint32_t px = src.Get(sx, sy);
        if (key && px == g_dwDDColorKey) return;
        const uint32_t q = dst.Get(dx, dy);
        // A destination pixel that holds the key takes the source in full, whatever bColorKey
        // says; mixing would bleed the key colour into the result.
        if (q == g_dwDDColorKey) {
            dst.Put(dx, dy, px);
            return;
        }
        sRgb s = soft::Split(px, bytes), d = soft::Split(q, bytes);
        if (bytes == 2) {
            s = soft::Expand16(s);
            d = soft::Expand16(d);
        }
        const sRgb c{(s.r + d.r) >> 1, (s.g + d.g) >> 1, (s.b + d.b) >> 1};
        if (bytes == 2) dst.Put(dx, dy, soft::Pack16(c));
        else soft::PutRgbKeepTop(dst, dx, dy, c);
    });
}

bool Handled(const sPixels& dst, const sPixels& src)
{
    // The pixel loops do not convert between depths. When this is false the callers draw nothing,
    // yet still unlock and return true.
    return dst.nBytes == src.nBytes && (src.nBytes == 2 || src.nBytes == 4 || (src.nBytes == 1 && !lpDTCon));
}

} // namespace

// The picture's share out of 255 on the quad path. Levels 2 and 3 keep more of it than
// DDTintSoftWeight does, 80 and 48 against 64 and 32. Outside 1..4 the share is 0.
int DDTintQuadWeight(int level)
{
    static const int kWeights[4] = {128, 80, 48, 16};
    return level >= 1 && level <= 4 ? kWeights[level - 1] : 0;
}

int DDTintSoftWeight(int level)
{
    static const int kWeights[4] = {128, 64, 32, 16};
    return level >= 1 && level <= 4 ? kWeights[level - 1] : 0;
}

// False only when the two surfaces cannot be locked; a request with nothing to draw counts as
// done. blendTable serves the blit device's 8-bit path, lpBlend only the render device's software
// path.
bool DDBltTint(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
               int bColorKey, const DDPALENTRY* palette, const uint8_t* blendTable, int color, int level,
               const int* lpBlend)
{
    // A colour outside the palette would read past the palette and the table.
    if (!lpDstSD || !lpSrcSD || w <= 0 || h <= 0 || color < 0 || color > 255) return true;
    if (lpDTCon) {
        if (level <= 0 || !palette) return true;
        DDSURFACEDATA* const lpSource = lpSrcSD;   // kept as given: a mirrored alias reads mirrored
        // The quad uses these copies as PrepareRenderBlit leaves them, while the software path
        // goes back to the caller's srcX, srcY and lpSource.
        int qx = srcX, qy = srcY, srcW = w, srcH = h;
        bool quad = false;
        if (!soft::PrepareRenderBlit(lpDstSD, lpSrcSD, qx, qy, srcW, srcH, quad)) return true;
        if (quad) return TintQuad(lpDstSD, x, y, w, h, lpSrcSD, qx, qy, srcW, srcH, palette[color], level);
        sPixels dst, src;
        if (!soft::LockPair(lpDstSD, dst, lpSource, src)) return false;
        if (Handled(dst, src)) TintRenderSoft(dst, x, y, w, h, src, srcX, srcY, bColorKey, palette[color], level, lpBlend);
        soft::UnlockPair(dst, src);
        return true;
    }
    sPixels dst, src;
    if (!soft::LockPair(lpDstSD, dst, lpSrcSD, src)) return false;
    if (Handled(dst, src))
        TintBlitDevice(dst, x, y, w, h, src, srcX, srcY, bColorKey, palette, blendTable, color, level);
    soft::UnlockPair(dst, src);
    return true;
}

// nAlpha reaches only the quad path. The locked-pixel paths mix half and half whatever its value.
bool DDBltAlpha(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
                int bColorKey, const uint8_t* blendTable, int nAlpha)
{
    if (!lpDstSD || !lpSrcSD || w <= 0 || h <= 0) return true;
    DDSURFACEDATA* const lpSource = lpSrcSD;   // kept as given: a mirrored alias reads mirrored
    if (lpDTCon) {
        int qx = srcX, qy = srcY, srcW = w, srcH = h;
        bool quad = false;
        if (!soft::PrepareRenderBlit(lpDstSD, lpSrcSD, qx, qy, srcW, srcH, quad)) return true;
        if (quad) return AlphaQuad(lpDstSD, x, y, w, h, lpSrcSD, qx, qy, srcW, srcH, nAlpha);
    }
    sPixels dst, src;
    if (!soft::LockPair(lpDstSD, dst, lpSource, src)) return false;
    if (Handled(dst, src)) {
        if (lpDTCon) HalfRenderSoft(dst, x, y, w, h, src, srcX, srcY, bColorKey);
        else HalfBlitDevice(dst, x, y, w, h, src, srcX, srcY, bColorKey, blendTable);
    }
    soft::UnlockPair(dst, src);
    return true;
}

bool DDBltHalf(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
               int bColorKey, const uint8_t* blendTable)
{
    // On the quad path 128 becomes a vertex alpha of 255 - 128 = 127, close to the even mix of the
    // locked-pixel paths.
    return DDBltAlpha(lpDstSD, x, y, w, h, lpSrcSD, srcX, srcY, bColorKey, blendTable, 128);
}

} // namespace tv
