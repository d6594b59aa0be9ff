// Pixel formats, stage operations, blending and quad sampling of the render device's
// pixel pipeline: the rules every golden image rests on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/pixel_buffer.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/quad_raster.h"

namespace tv::gfx {
namespace {

// Each row is checked in both directions, and `back` differs from `argb` wherever the format drops
// bits. For 0x80808080-like input, 128 keeps its top five bits as 16, and widening repeats the
// high bits below: 16 * 8 + 16 / 4 = 132.
TEST(PixelFormat, ConversionTable)
{
    // `packed` is both the expected result of packing and the input of unpacking, so an error in
    // one direction cannot hide an error in the other.
    struct Case { ePixelFormat format; uint32_t argb; uint32_t packed; uint32_t back; };
    const Case cases[] = {
        {ePixelFormat::A1R5G5B5, 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF},
        {ePixelFormat::A1R5G5B5, 0x7F808080, 0x4210, 0x00848484},   // alpha 127 -> bit 0; 128 -> 16 -> 132
        {ePixelFormat::A1R5G5B5, 0x80070707, 0x8000, 0xFF000000},   // below one step truncates to 0
        {ePixelFormat::R5G6B5, 0x00FF00FF, 0xF81F, 0xFFFF00FF},     // no alpha: reads 255
        {ePixelFormat::R5G6B5, 0xFF0C0C0C, 0x0861, 0xFF080C08},     // 6-bit green keeps more
        {ePixelFormat::X8R8G8B8, 0x00123456, 0xFF123456, 0xFF123456},
        {ePixelFormat::A8R8G8B8, 0x00123456, 0x00123456, 0x00123456},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackArgb(c.format, c.argb), c.packed) << FormatName(c.format) << std::hex << " " << c.argb;
        EXPECT_EQ(UnpackToArgb(c.format, c.packed), c.back) << FormatName(c.format) << std::hex << " " << c.packed;
    }
}

// Widening and narrowing again must be lossless for every stored value. Otherwise a pixel that is
// read, left unchanged by a blend and written back would drift.
TEST(PixelFormat, SixteenBitValuesSurviveARoundTrip)
{
    // The counter is 32 bits wide because a 16-bit one would wrap to 0 before reaching the bound.
    // ASSERT stops at the first bad value instead of reporting thousands.
    for (uint32_t v = 0; v < 0x10000; ++v) {
        ASSERT_EQ(PackArgb(ePixelFormat::A1R5G5B5, UnpackToArgb(ePixelFormat::A1R5G5B5, v)), v);
        ASSERT_EQ(PackArgb(ePixelFormat::R5G6B5, UnpackToArgb(ePixelFormat::R5G6B5, v)), v);
    }
}

// Colour and alpha are combined by separate operations, so the rows also pair different ones. ADD
// saturates (red 0xC0 + 0xFF gives 0xFF) and SUBTRACT stops at 0 (red 0xC0 - 0xFF gives 0).
TEST(StageOps, OperationTable)
{
    // The channels all differ, so a swapped channel shows. MODULATE on green: (64 * 128 + 127) /
    // 255 = 32 = 0x20. Blend by factor on red: (192 * 64 + 16 * 191 + 127) / 255 = 60 = 0x3C.
    const uint32_t tex = 0x80C04020, dif = 0x40FF8010, factor = 0x40102030;
    struct Case { uint32_t colorOp, alphaOp, arg2; uint32_t expected; };
    const Case cases[] = {
        {kTopSelectArg1, kTopSelectArg1, kTaDiffuse, 0x80C04020},
        {kTopSelectArg2, kTopSelectArg2, kTaDiffuse, 0x40FF8010},
        // (a * b + 127) / 255 per channel
        {kTopModulate, kTopModulate, kTaDiffuse, 0x20C02002},
        {kTopAdd, kTopAdd, kTaDiffuse, 0xC0FFC030},
        {kTopSubtract, kTopSubtract, kTaDiffuse, 0x40000010},
        // disabled alpha takes the vertex alpha
        {kTopSelectArg1, kTopDisable, kTaDiffuse, 0x40C04020},
        // a disabled colour stage passes the vertex colour
        {kTopDisable, kTopSelectArg1, kTaDiffuse, 0x40FF8010},
        // factor alpha 0x40: (t * 64 + f * 191 + 127) / 255
        {kTopBlendFactorAlpha, kTopSelectArg1, kTaTFactor, 0x803C282C},
        {kTopSelectArg2, kTopSelectArg2, kTaTFactor, 0x40102030},
    };
    for (const Case& c : cases) {
        cStageState s;
        s.m_uColorOp = c.colorOp;
        s.m_uAlphaOp = c.alphaOp;
        // Argument 1 is the texture in all rows. Only argument 2 varies, and it is shared by
        // colour and alpha.
        s.m_uColorArg1 = s.m_uAlphaArg1 = kTaTexture;
        s.m_uColorArg2 = s.m_uAlphaArg2 = c.arg2;
        s.m_dwTextureFactor = factor;
        EXPECT_EQ(CombineStage(s, tex, dif), c.expected) << "ops " << c.colorOp << "/" << c.alphaOp;
    }
}

// Plain per-channel form of the blend, used as the yardstick for the optimised code. The loop also
// reaches shift 24, so alpha is blended like a colour. The largest sum is 255 * 255 + 127, far
// inside 32 bits, and each result is at most 255, so no channel spills into the next.
uint32_t ReferenceBlend(uint32_t s, uint32_t d)
{
    const uint32_t a = s >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift;
    return out;
}

TEST(StageOps, BlendRoundsOnEveryChannel)
{
    // Source alpha and the source value are covered completely. The target value goes in steps of
    // 3 to save time, and still includes both ends because 255 is a multiple of 3.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t d = 0; d < 256; d += 3) {
                // The four channels carry different mixtures of s and d, so a carry leaking from
                // one channel into its neighbour changes the result.
                const uint32_t src = a << 24 | s << 16 | (255 - s) << 8 | (s ^ d);
                const uint32_t dst = d << 24 | d << 16 | s << 8 | (d ^ 0x5A);
                ASSERT_EQ(BlendSrcAlpha(src, dst), ReferenceBlend(src, dst)) << a << " " << s << " " << d;
            }
    // (s * a + d * (255 - a) + 127) / 255, alpha included
    EXPECT_EQ(BlendSrcAlpha(0x80FF0000, 0xFF0000FF), 0xBF80007Fu);
    // At alpha 0 the target must come back exactly: (d * 255 + 127) / 255 is d, since the added
    // 127 never reaches a whole step. Alpha 255 returns the source in the same way, including its
    // alpha.
    EXPECT_EQ(BlendSrcAlpha(0x00FFFFFF, 0x12345678), 0x12345678u);
    EXPECT_EQ(BlendSrcAlpha(0xFF010203, 0x00FFFFFF), 0xFF010203u);
}

// Texture whose texel at (x, y) holds x in red and y in green, opaque.
cPixelBuffer CoordTexture(int w, int h, ePixelFormat format = ePixelFormat::A8R8G8B8)
{
    cPixelBuffer t;
    t.Allocate(w, h, format);
    // Eight-bit channels keep the coordinates exact up to 255. A 16-bit format would merge
    // neighbours: with five bits per channel, x = 0 to 7 all read back as 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.Set(x, y, PackArgb(format, MakeArgb(255, x, y, 0)));
    return t;
}

// Fills the corners in strip order: top left, bottom left, top right, bottom right. Pixel centres
// lie on whole coordinates, so the half-pixel shift puts the edges between pixels. With x = 1 and
// w = 8 the edges are at 0.5 and 8.5, covering columns 1 to 8, and column 1 samples half a step
// into the texture range.
void Quad(cQuadVertex v[4], float x, float y, float w, float h, float u0, float v0, float u1, float v1,
          uint32_t c = 0xFFFFFFFF)
{
    v[0] = {x - 0.5f, y - 0.5f, 0, 1, c, u0, v0};
    v[1] = {x - 0.5f, y + h - 0.5f, 0, 1, c, u0, v1};
    v[2] = {x + w - 0.5f, y - 0.5f, 0, 1, c, u1, v0};
    v[3] = {x + w - 0.5f, y + h - 0.5f, 0, 1, c, u1, v1};
}

TEST(QuadSampling, ColumnsFollowTheHalfTexelRule)
{
    // A negative srcW mirrors the picture, w different from srcW stretches or shrinks it, and {60,
    // 8, 8} runs over the texture's right edge to test wrapping.
    struct Case { int srcX, srcW, w; };
    const Case cases[] = {{0, 8, 8}, {2, 5, 3}, {0, 3, 7}, {8, -8, 8}, {16, -16, 8}, {5, 16, 10}, {60, 8, 8}};
    const cPixelBuffer tex = CoordTexture(64, 4);
    for (const Case& c : cases) {
        cPixelBuffer target;
        target.Allocate(32, 2, ePixelFormat::A8R8G8B8);
        cQuadVertex v[4];
        // Dividing by 64 and 4 is exact in float, so the expected texels are not blurred by the
        // inputs. The quad starts at column 1 to leave a column on its left to check.
        Quad(v, 1, 0, static_cast<float>(c.w), 1, c.srcX / 64.0f, 0, (c.srcX + c.srcW) / 64.0f, 1 / 4.0f);
        RasterizeQuad(target, v, &tex, cStageState{}, true);
        EXPECT_EQ(target.Get(0, 0), 0u) << "left of the quad stays untouched";
        EXPECT_EQ(target.Get(1 + c.w, 0), 0u) << "right of the quad stays untouched";
        for (int k = 0; k < c.w; ++k) {
            // The centre of column k lies (k + 1/2) * srcW / w texels from srcX. Doubling both
            // sides keeps this in integers. For {2, 5, 3} the quotients are 5/6, 15/6 and 25/6, so
            // the columns read texels 2, 4 and 6.
            const int num = (2 * k + 1) * c.srcW, den = 2 * c.w;
            int q = num / den;
            // Integer division truncates towards zero, but sampling needs the floor. For {8, -8,
            // 8} and k = 0, -8 / 16 gives 0 and must become -1, which selects texel 7. An exact
            // quotient, such as -16 / 16 for {16, -16, 8}, stays as it is.
            if (num % den != 0 && num < 0) --q;
            // For {60, 8, 8}, k = 4 arrives at 64 and reads texel 0.
            const int expected = ((c.srcX + q) % 64 + 64) % 64;   // wrap
            EXPECT_EQ(ArgbR(target.Get(1 + k, 0)), static_cast<uint32_t>(expected))
                << "srcX " << c.srcX << " srcW " << c.srcW << " w " << c.w << " k " << k;
        }
    }
}

TEST(QuadSampling, NoTextureSamplesOpaqueWhiteAndTransparentTexelsLeaveTheTarget)
{
    cPixelBuffer target;
    target.Allocate(4, 1, ePixelFormat::A8R8G8B8);
    // The target starts opaque and non-black, so a pixel left alone can be told from one painted
    // with black.
    target.Fill(0, 0, 4, 1, 0xFF102030);
    cQuadVertex v[4];
    Quad(v, 0, 0, 2, 1, 0, 0, 1, 1, 0xFF804020);
    RasterizeQuad(target, v, nullptr, cStageState{}, true);   // modulate with white = the vertex colour
    EXPECT_EQ(target.Get(0, 0), 0xFF804020u);
    cPixelBuffer tex;
    tex.Allocate(1, 1, ePixelFormat::A1R5G5B5);   // texel 0: transparent black
    // This quad covers columns 2 and 3, which the first draw did not touch, so the old fill is
    // still there to compare with.
    Quad(v, 2, 0, 2, 1, 0, 0, 1, 1);
    RasterizeQuad(target, v, &tex, cStageState{}, true);
    EXPECT_EQ(target.Get(2, 0), 0xFF102030u);
}

TEST(QuadSampling, BlendOnSixteenBitAndX8Targets)
{
    // White at alpha 128. Over black each colour channel becomes (255 * 128 + 127) / 255 = 128 =
    // 0x80.
    const cPixelBuffer half = [] {
        cPixelBuffer t;
        t.Allocate(1, 1, ePixelFormat::A8R8G8B8);
        t.Set(0, 0, 0x80FFFFFF);
        return t;
    }();
    // `before` and `after` are stored values in the target's own format, because Set and Get do
    // not convert.
    struct Case { ePixelFormat format; uint32_t before; uint32_t after; };
    const Case cases[] = {
        {ePixelFormat::X8R8G8B8, 0xFF000000, 0xFF808080},
        {ePixelFormat::A8R8G8B8, 0x00000000, 0x40808080},   // alpha blends too: 128*128/255
        {ePixelFormat::R5G6B5, 0x0000, PackArgb(ePixelFormat::R5G6B5, 0xFF808080)},
        {ePixelFormat::A1R5G5B5, 0x8000, PackArgb(ePixelFormat::A1R5G5B5, 0xC0808080)},
    };
    for (const Case& c : cases) {
        cPixelBuffer target;
        target.Allocate(1, 1, c.format);
        target.Set(0, 0, c.before);
        cQuadVertex v[4];
        Quad(v, 0, 0, 1, 1, 0, 0, 1, 1);
        RasterizeQuad(target, v, &half, cStageState{}, true);
        EXPECT_EQ(target.Get(0, 0), c.after) << FormatName(c.format);
    }
}

TEST(QuadSampling, WideBlendedRowsMatchThePerPixelRule)
{
    // Long rows take the four-pixels-at-a-time path; odd widths end on single pixels.
    cPixelBuffer tex, target, expected;
    // 67 is 16 * 4 + 3, so each row has sixteen full groups and then three single pixels.
    tex.Allocate(67, 3, ePixelFormat::A8R8G8B8);
    target.Allocate(67, 3, ePixelFormat::A8R8G8B8);
    uint32_t seed = 7;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same pixels on
    // every run, so a failure can be repeated.
    auto next = [&] { seed = seed * 1103515245u + 12345u; return seed; };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 67; ++x) {
            tex.Set(x, y, next());
            target.Set(x, y, next());
        }
    expected = target;
    // The expected picture has to be worked out before the draw, which overwrites the target
    // values it needs.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 67; ++x) expected.Set(x, y, ReferenceBlend(tex.Get(x, y), target.Get(x, y)));
    cQuadVertex v[4];
    // Size and texture range match one to one, so pixel (x, y) samples texel (x, y). The white
    // vertex colour leaves the texel as it is.
    Quad(v, 0, 0, 67, 3, 0, 0, 1, 1);
    RasterizeQuad(target, v, &tex, cStageState{}, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 67; ++x) ASSERT_EQ(target.Get(x, y), expected.Get(x, y)) << x << "," << y;
}

TEST(QuadSampling, EveryFormatAndStageFollowsThePerPixelRule)
{
    // The rasterizer has shortcuts for common cases; each must give what the plain rule
    // gives: sample, stage 0, blend on the widened target, narrow.
    struct Case { ePixelFormat tex, dst; uint32_t colorOp, alphaOp, diffuse; bool blend; };
    const Case cases[] = {
        {ePixelFormat::A8R8G8B8, ePixelFormat::X8R8G8B8, kTopModulate, kTopSelectArg1, 0xFFFFFFFF, true},
        {ePixelFormat::A8R8G8B8, ePixelFormat::A8R8G8B8, kTopModulate, kTopModulate, 0x80FF8040, true},
        {ePixelFormat::A8R8G8B8, ePixelFormat::X8R8G8B8, kTopModulate, kTopSelectArg1, 0x40204080, true},
        {ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, kTopModulate, kTopModulate, 0x7F7F7F7F, false},
        {ePixelFormat::A8R8G8B8, ePixelFormat::X8R8G8B8, kTopAdd, kTopDisable, 0x80303030, true},
        {ePixelFormat::A8R8G8B8, ePixelFormat::R5G6B5, kTopSubtract, kTopModulate, 0xC0102030, true},
        {ePixelFormat::A1R5G5B5, ePixelFormat::R5G6B5, kTopModulate, kTopSelectArg1, 0xFFFFFFFF, true},
        {ePixelFormat::A1R5G5B5, ePixelFormat::A1R5G5B5, kTopModulate, kTopSelectArg1, 0xFFFFFFFF, true},
        {ePixelFormat::A1R5G5B5, ePixelFormat::R5G6B5, kTopSelectArg1, kTopSelectArg1, 0xFFFFFFFF, false},
        {ePixelFormat::A1R5G5B5, ePixelFormat::X8R8G8B8, kTopModulate, kTopModulate, 0x80808080, true},
        {ePixelFormat::R5G6B5, ePixelFormat::A1R5G5B5, kTopBlendFactorAlpha, kTopSelectArg1, 0xFFFFFFFF, true},
    };
    uint32_t seed = 99;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return seed >> 3; };
    for (const Case& c : cases) {
        cPixelBuffer tex, target;
        tex.Allocate(37, 2, c.tex);
        target.Allocate(37, 2, c.dst);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 37; ++x) {
                tex.Set(x, y, PackArgb(c.tex, next()));
                target.Set(x, y, PackArgb(c.dst, next()));
            }
        cStageState stage;
        stage.m_uColorOp = c.colorOp;
        stage.m_uAlphaOp = c.alphaOp;
        stage.m_uColorArg2 = stage.m_uAlphaArg2 = kTaDiffuse;
        // Only the row with kTopBlendFactorAlpha uses this value. Its alpha 0x60 weighs the texel
        // by 96 and the white diffuse by 159, so a texel channel of 0 becomes (255 * 159 + 127) /
        // 255 = 159.
        stage.m_dwTextureFactor = 0x60FFFFFF;
        cPixelBuffer expected = target;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 37; ++x) {
                // All arithmetic is done on widened 8-bit channels using the same stage as the
                // draw, and narrowing happens once at the end. A shortcut that narrows earlier
                // would lose low bits and differ here.
                const uint32_t s = CombineStage(stage, UnpackToArgb(c.tex, tex.Get(x, y)), c.diffuse);
                const uint32_t d = UnpackToArgb(c.dst, target.Get(x, y));
                // Without blending the combined value is stored with its own alpha. In the
                // X8R8G8B8 on A8R8G8B8 row the texel's alpha reads 255 and is modulated by 0x7F,
                // so 127 is stored.
                expected.Set(x, y, PackArgb(c.dst, c.blend ? ReferenceBlend(s, d) : s));
            }
        cQuadVertex v[4];
        Quad(v, 0, 0, 37, 2, 0, 0, 1, 1, c.diffuse);
        RasterizeQuad(target, v, &tex, stage, c.blend);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(target.Get(x, y), expected.Get(x, y))
                    << FormatName(c.tex) << " on " << FormatName(c.dst) << " ops " << c.colorOp << "/" << c.alphaOp
                    << " at " << x << "," << y;
    }
}

TEST(QuadRaster, AdjacentRotatedHalvesCoverEachPixelOnce)
{
    // A diamond's two triangles share a diagonal; unblended writes of one value show a
    // pixel written twice only by count, so the count of covered centres is pinned.
    cPixelBuffer target;
    target.Allocate(16, 16, ePixelFormat::X8R8G8B8);
    target.Fill(0, 0, 16, 16, 0xFF000000);
    cStageState add;
    add.m_uColorOp = kTopAdd;
    add.m_uColorArg1 = kTaDiffuse;
    add.m_uColorArg2 = kTaDiffuse;
    add.m_uAlphaOp = kTopDisable;
    cQuadVertex v[4];
    const uint32_t c = 0xFF101010;   // ADD of the colour with itself: 0x20 per write
    // The strip's triangles share the edge from v[1] to v[2], which runs along row 8 straight
    // through pixel centres. The fill rule has to decide which triangle owns those centres.
    v[0] = {8, 1, 0, 1, c, 0, 0};
    v[1] = {1, 8, 0, 1, c, 0, 0};
    v[2] = {15, 8, 0, 1, c, 0, 0};
    v[3] = {8, 15, 0, 1, c, 0, 0};
    RasterizeQuad(target, v, nullptr, add, false);
    int covered = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = target.Get(x, y);
            // Even one write gives 0x20 per channel, so a covered pixel cannot be mistaken for the
            // background.
            if (p != 0xFF000000u) {
                ++covered;
                EXPECT_EQ(p, 0xFF202020u);
            }
        }
    // 85 centres inside |x - 8| + |y - 8| < 7, plus the 13 on the two left edges (the
    // top and bottom corners also lie on a right edge and stay out).
    EXPECT_EQ(covered, 98);
}

TEST(QuadRaster, RotatedQuadSamplesTheSameTexelsAsTheUprightOne)
{
    // A quad turned by 90 degrees: pixel (px, py) of the result equals the upright
    // picture's pixel (py, w - 1 - px).
    const cPixelBuffer tex = CoordTexture(8, 8);
    cPixelBuffer target;
    target.Allocate(8, 8, ePixelFormat::A8R8G8B8);
    cQuadVertex v[4];
    // Corners in strip order: texture TL, BL, TR, BR placed rotated clockwise.
    v[0] = {7.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0};
    // Along the top edge v rises from 0 at x = 7.5 to 1 at x = -0.5, while u depends on y alone.
    v[1] = {-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1};
    v[2] = {7.5f, 7.5f, 0, 1, 0xFFFFFFFF, 1, 0};
    v[3] = {-0.5f, 7.5f, 0, 1, 0xFFFFFFFF, 1, 1};
    RasterizeQuad(target, v, &tex, cStageState{}, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Pixel (1, 5), for example, has u = 5.5 / 8 and v = 6.5 / 8, so it reads texel (5,
            // 6): red 5, green 6.
            EXPECT_EQ(ArgbR(target.Get(x, y)), static_cast<uint32_t>(y)) << x << "," << y;
            EXPECT_EQ(ArgbG(target.Get(x, y)), static_cast<uint32_t>(7 - x)) << x << "," << y;
        }
}

TEST(QuadRaster, HugeOrNonFiniteVerticesDrawNothingOutsideTheTarget)
{
    cPixelBuffer target;
    target.Allocate(4, 4, ePixelFormat::A8R8G8B8);
    cQuadVertex v[4];
    // The edges lie a billion pixels outside on all sides. The rasterizer has to limit its loops
    // to the target and still fill it, as the far corner pixel shows.
    Quad(v, -1e9f, -1e9f, 2e9f, 2e9f, 0, 0, 1, 1, 0xFF00FF00);
    RasterizeQuad(target, v, nullptr, cStageState{}, true);
    EXPECT_EQ(target.Get(3, 3), 0xFF00FF00u);
    // v[2] belongs to both triangles, so one infinite coordinate spoils the whole quad. The target
    // is cleared first, as the green of the previous draw would otherwise remain.
    v[2].m_fX = std::numeric_limits<float>::infinity();
    target.Fill(0, 0, 4, 4, 0);
    RasterizeQuad(target, v, nullptr, cStageState{}, true);
    EXPECT_EQ(target.Get(0, 0), 0u);
}

} // namespace
} // namespace tv::gfx
