// The row loops of both software devices against their general per-pixel paths: a large
// table of random draws (formats, stage states, mirrored and stretched sources, clipping,
// partial alpha, wrap, keys) must give identical pixels either way.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/gfx/blit_device.h"
#include "platform/gfx/pixel_buffer.h"
#include "platform/gfx/pixel_rows.h"
#include "platform/gfx/quad_raster.h"

namespace tv::gfx {
namespace {

// Random raw pixels, with runs of fully transparent and fully opaque texels so the
// group shortcuts are taken too.
void FillRandom(cPixelBuffer& b, std::mt19937& rng)
{
    for (int y = 0; y < b.Height(); ++y) {
        const int mode = static_cast<int>(rng() % 4);
        for (int x = 0; x < b.Width(); ++x) {
            uint32_t v = rng();
            if (mode == 1) v &= 0x00FFFFFFu;        // alpha 0
            else if (mode == 2) v |= 0xFF000000u;   // alpha 255
            b.Set(x, y, PackArgb(b.Format(), v));
        }
    }
}

bool SameBits(const cPixelBuffer& a, const cPixelBuffer& b)
{
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.Width()) * a.Bpp()) != 0) return false;
    return true;
}

// Every test runs once per vector width the processor has (the narrower ones by capping).
class FastPaths : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { m_nOld = LimitRowSimd(GetParam()); }
    void TearDown() override { LimitRowSimd(m_nOld); }
    int m_nOld = 3;
};

TEST_P(FastPaths, RandomQuadsMatchTheGeneralPath)
{
    std::mt19937 rng(12345);
    const ePixelFormat targets[] = {ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, ePixelFormat::R5G6B5,
                                    ePixelFormat::A1R5G5B5};
    const ePixelFormat textures[] = {ePixelFormat::A8R8G8B8, ePixelFormat::X8R8G8B8, ePixelFormat::A1R5G5B5,
                                     ePixelFormat::R5G6B5};
    const uint32_t colorOps[] = {kTopSelectArg1, kTopSelectArg2, kTopModulate, kTopAdd, kTopSubtract,
                                 kTopBlendFactorAlpha, kTopDisable, kTopModulate2x};
    const uint32_t alphaOps[] = {kTopSelectArg1, kTopSelectArg2, kTopModulate, kTopDisable, kTopBlendFactorAlpha};
    const uint32_t args[] = {kTaTexture, kTaDiffuse, kTaCurrent, kTaTFactor};
    for (int round = 0; round < 1500; ++round) {
        const ePixelFormat tf = targets[rng() % 4], xf = textures[rng() % 4];
        cPixelBuffer texture, fast, reference;
        const int tw = 1 + static_cast<int>(rng() % 70), th = 1 + static_cast<int>(rng() % 40);
        ASSERT_TRUE(texture.Allocate(tw, th, xf));
        ASSERT_TRUE(fast.Allocate(61, 37, tf));
        FillRandom(texture, rng);
        FillRandom(fast, rng);
        reference = fast;

        cStageState stage;
        // Half the rounds use the sprite states the drawing layer sets; the rest anything.
        if (rng() % 2) {
            stage.m_uColorOp = rng() % 2 ? kTopModulate : kTopSelectArg1;
            stage.m_uColorArg1 = kTaTexture;
            stage.m_uColorArg2 = rng() % 2 ? kTaDiffuse : kTaCurrent;
            stage.m_uAlphaOp = rng() % 2 ? kTopModulate : kTopSelectArg1;
            stage.m_uAlphaArg1 = kTaTexture;
            stage.m_uAlphaArg2 = kTaDiffuse;
        } else {
            stage.m_uColorOp = colorOps[rng() % 8];
            stage.m_uColorArg1 = args[rng() % 4];
            stage.m_uColorArg2 = args[rng() % 4];
            stage.m_uAlphaOp = alphaOps[rng() % 5];
            stage.m_uAlphaArg1 = args[rng() % 4];
            stage.m_uAlphaArg2 = args[rng() % 4];
        }
        stage.m_dwTextureFactor = rng();
        const uint32_t diffuse = rng() % 3 == 0 ? 0xFFFFFFFFu : rng();

        // Axis-aligned with whole-pixel edges (the fast paths), sometimes mirrored,
        // stretched, wrapping or hanging over the target's edges; now and then a
        // sheared quad for the general triangle path.
        const float x = static_cast<float>(static_cast<int>(rng() % 90) - 20) - 0.5f;
        const float y = static_cast<float>(static_cast<int>(rng() % 60) - 12) - 0.5f;
        const float w = static_cast<float>(1 + rng() % 80), h = static_cast<float>(1 + rng() % 50);
        const float u0 = static_cast<float>(static_cast<int>(rng() % (2 * tw)) - tw / 2) / tw;
        const float v0 = static_cast<float>(static_cast<int>(rng() % (2 * th)) - th / 2) / th;
        float du = static_cast<float>(1 + rng() % (2 * tw)) / tw, dv = static_cast<float>(1 + rng() % (2 * th)) / th;
        if (rng() % 4 == 0) du = -du;
        if (rng() % 4 == 0) dv = -dv;
        const float shear = rng() % 8 == 0 ? 3.25f : 0.0f;
        const cQuadVertex quad[4] = {{x, y, 0, 1, diffuse, u0, v0},
                                     {x + shear, y + h, 0, 1, diffuse, u0, v0 + dv},
                                     {x + w, y, 0, 1, diffuse, u0 + du, v0},
                                     {x + w + shear, y + h, 0, 1, diffuse, u0 + du, v0 + dv}};
        const bool blend = rng() % 4 != 0;
        const cPixelBuffer* tex = rng() % 10 == 0 ? nullptr : &texture;
        RasterizeQuad(fast, quad, tex, stage, blend);
        RasterizeQuadReference(reference, quad, tex, stage, blend);
        ASSERT_TRUE(SameBits(fast, reference)) << "round " << round << " target " << FormatName(tf) << " texture "
                                               << FormatName(xf) << " colour op " << stage.m_uColorOp
                                               << " alpha op " << stage.m_uAlphaOp << " blend " << blend;
    }
}

// The stage states of the drawing layer's heaviest full-screen draws: colour fills
// (the texture factor selected for colour and alpha, with a stale texture bound or
// none) and the copy with the alpha stage disabled (the virtual back buffer, the
// screen effects), each blended and not, over alphas that take every shortcut.
TEST_P(FastPaths, FillAndCopyStatesMatchTheGeneralPath)
{
    cStageState fill;
    fill.m_uColorOp = kTopSelectArg2;
    fill.m_uColorArg2 = kTaTFactor;
    fill.m_uAlphaOp = kTopSelectArg2;
    fill.m_uAlphaArg2 = kTaTFactor;
    cStageState copy;
    copy.m_uColorOp = kTopModulate;
    copy.m_uColorArg2 = kTaDiffuse;
    copy.m_uAlphaOp = kTopDisable;
    struct sCase {
        const char* name;
        const cStageState* stage;
        uint32_t factor;
        uint32_t diffuse;
    };
    const sCase cases[] = {
        {"fill opaque", &fill, 0xFF336699u, 0},          {"fill clear", &fill, 0x00336699u, 0},
        {"fill half", &fill, 0x80336699u, 0},            {"copy white", &copy, 0, 0xFFFFFFFFu},
        {"copy tinted", &copy, 0, 0x80FF8040u},          {"copy no alpha", &copy, 0, 0x00FFFFFFu},
    };
    std::mt19937 rng(99);
    for (const sCase& c : cases) {
        for (ePixelFormat tf : {ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8}) {
            for (ePixelFormat xf : {ePixelFormat::A8R8G8B8, ePixelFormat::X8R8G8B8}) {
                for (int variant = 0; variant < 4; ++variant) {
                    const bool blend = variant & 1, withTexture = (variant & 2) == 0;
                    cPixelBuffer texture, fast, reference;
                    ASSERT_TRUE(texture.Allocate(64, 32, xf));
                    ASSERT_TRUE(fast.Allocate(64, 32, tf));
                    FillRandom(texture, rng);
                    FillRandom(fast, rng);
                    reference = fast;
                    cStageState stage = *c.stage;
                    stage.m_dwTextureFactor = c.factor;
                    const cQuadVertex quad[4] = {{-0.5f, 1.5f, 0, 1, c.diffuse, 0, 0},
                                                 {-0.5f, 29.5f, 0, 1, c.diffuse, 0, 1},
                                                 {60.5f, 1.5f, 0, 1, c.diffuse, 1, 0},
                                                 {60.5f, 29.5f, 0, 1, c.diffuse, 1, 1}};
                    const cPixelBuffer* tex = withTexture ? &texture : nullptr;
                    RasterizeQuad(fast, quad, tex, stage, blend);
                    RasterizeQuadReference(reference, quad, tex, stage, blend);
                    EXPECT_TRUE(SameBits(fast, reference)) << c.name << " target " << FormatName(tf) << " texture "
                                                           << (withTexture ? FormatName(xf) : "none") << " blend "
                                                           << blend;
                }
            }
        }
    }
}

// Opaque pictures copied across the whole width of a 32-bit target, the rows one after
// another in both (a full-screen sky is copied as one run, in pieces): the whole screen,
// a band starting part-way down, and the near misses copied a row at a time (a texture a
// pixel wider than the target, rows upside down).
TEST_P(FastPaths, WholeWidthCopiesMatchTheGeneralPath)
{
    struct sCase {
        const char* name;
        int texW, texH;
        int top, rows;   // target rows drawn
        bool flipped;
    };
    const sCase cases[] = {
        {"whole screen", 640, 480, 0, 480, false},
        {"band", 640, 300, 57, 203, false},
        {"wider texture", 641, 480, 0, 480, false},
        {"upside down", 640, 480, 0, 480, true},
    };
    std::mt19937 rng(640);
    for (const sCase& c : cases) {
        for (ePixelFormat xf : {ePixelFormat::A8R8G8B8, ePixelFormat::X8R8G8B8}) {
            for (bool blend : {true, false}) {
                cPixelBuffer texture, fast, reference;
                ASSERT_TRUE(texture.Allocate(c.texW, c.texH, xf));
                ASSERT_TRUE(fast.Allocate(640, 480, ePixelFormat::X8R8G8B8));
                FillRandom(texture, rng);
                for (int y = 0; y < c.texH; ++y)
                    for (int x = 0; x < c.texW; ++x) texture.Set(x, y, texture.Get(x, y) | 0xFF000000u);
                FillRandom(fast, rng);
                reference = fast;
                cPixelBuffer ran = fast;
                const float y0 = c.top - 0.5f, y1 = y0 + static_cast<float>(c.rows);
                const float u1 = 640.0f / c.texW, vA = c.flipped ? static_cast<float>(c.rows) / c.texH : 0.0f;
                const float vB = c.flipped ? 0.0f : static_cast<float>(c.rows) / c.texH;
                const cQuadVertex quad[4] = {{-0.5f, y0, 0, 1, 0xFFFFFFFFu, 0, vA},
                                             {-0.5f, y1, 0, 1, 0xFFFFFFFFu, 0, vB},
                                             {639.5f, y0, 0, 1, 0xFFFFFFFFu, u1, vA},
                                             {639.5f, y1, 0, 1, 0xFFFFFFFFu, u1, vB}};
                const cStageState sprite;
                RasterizeQuad(fast, quad, &texture, sprite, blend);
                RasterizeQuadReference(reference, quad, &texture, sprite, blend);
                EXPECT_TRUE(SameBits(fast, reference))
                    << c.name << " texture " << FormatName(xf) << " blend " << blend;
                // The same copy as the drawing layer hands it over: a sprite of a run.
                const cSpriteRect whole{0, c.top, 640, c.rows, 0, c.flipped ? c.rows : 0, 640,
                                        c.flipped ? -c.rows : c.rows, c.texW, c.texH, 0xFFFFFFFFu};
                cSpriteRun(ran, &texture, sprite, blend, true).Draw(whole, nullptr);
                EXPECT_TRUE(SameBits(ran, reference))
                    << "run " << c.name << " texture " << FormatName(xf) << " blend " << blend;
            }
        }
    }
}

// Unscaled sprites (one texel a pixel, the commonest draw), upright and mirrored on
// either axis, starting inside the texture, before it and past it (wrap), and hanging
// over the target's edges.
TEST_P(FastPaths, UnscaledSpritesMatchTheGeneralPath)
{
    std::mt19937 rng(2024);
    struct sCase {
        int x, y;          // top-left pixel
        int u0, v0;        // first texel
        bool mirrorX, mirrorY;
    };
    const sCase cases[] = {
        {3, 2, 0, 0, false, false},   {3, 2, 5, 7, true, false},  {3, 2, 5, 7, false, true},
        {-9, -4, -13, 40, false, false}, {20, 10, 30, -3, true, true}, {30, 20, 64, 0, false, false},
    };
    for (const sCase& c : cases) {
        for (bool blend : {true, false}) {
            cPixelBuffer texture, fast, reference;
            ASSERT_TRUE(texture.Allocate(32, 16, ePixelFormat::A8R8G8B8));
            ASSERT_TRUE(fast.Allocate(61, 37, ePixelFormat::X8R8G8B8));
            FillRandom(texture, rng);
            FillRandom(fast, rng);
            reference = fast;
            const float w = 40, h = 24;
            const float x = c.x - 0.5f, y = c.y - 0.5f;
            const float uA = static_cast<float>(c.u0) / 32, uB = uA + (c.mirrorX ? -w : w) / 32;
            const float vA = static_cast<float>(c.v0) / 16, vB = vA + (c.mirrorY ? -h : h) / 16;
            const cQuadVertex quad[4] = {{x, y, 0, 1, 0xFFFFFFFFu, uA, vA},
                                         {x, y + h, 0, 1, 0xFFFFFFFFu, uA, vB},
                                         {x + w, y, 0, 1, 0xFFFFFFFFu, uB, vA},
                                         {x + w, y + h, 0, 1, 0xFFFFFFFFu, uB, vB}};
            const cStageState sprite;
            RasterizeQuad(fast, quad, &texture, sprite, blend);
            RasterizeQuadReference(reference, quad, &texture, sprite, blend);
            EXPECT_TRUE(SameBits(fast, reference)) << "at " << c.x << "," << c.y << " from texel " << c.u0 << ","
                                                   << c.v0 << " mirrored " << c.mirrorX << c.mirrorY << " blend "
                                                   << blend;
        }
    }
}

// Sprites cut from a sheet the way the drawing layer draws them, over a table: sizes
// around the vector widths (narrow, one group, a group and a tail), placed inside the
// target and over each of its edges and corners, upright and mirrored on either axis,
// starting inside the texture and wrapping past it, keyed (alpha 0 or 255 only) and
// partly transparent texels, the plain, tinted and faded stage states, blended or
// stored, onto both pixel depths.
TEST_P(FastPaths, SpriteTableMatchesTheGeneralPath)
{
    struct sSize {
        int w, h;
    };
    const sSize sizes[] = {{1, 1}, {3, 5}, {15, 16}, {16, 16}, {17, 9}, {31, 33}, {32, 32}, {50, 2}};
    // Top-left pixel as a fraction of the free room (-1: over the low edge by half the
    // sprite, 2: over the high edge by half).
    const int places[][2] = {{0, 0}, {1, 1}, {-1, 1}, {2, 1}, {1, -1}, {1, 2}, {-1, -1}, {2, 2}, {-1, 2}, {2, -1}};
    struct sStage {
        const char* name;
        uint32_t colorOp, alphaOp, diffuse;
    };
    const sStage stages[] = {{"plain", kTopModulate, kTopModulate, 0xFFFFFFFFu},
                             {"select", kTopSelectArg1, kTopSelectArg1, 0xFFFFFFFFu},
                             {"tinted", kTopModulate, kTopModulate, 0xFFFF8040u},
                             {"faded", kTopModulate, kTopModulate, 0x80FFFFFFu},
                             {"no alpha", kTopModulate, kTopDisable, 0xC0FFFFFFu}};
    const ePixelFormat targets[] = {ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, ePixelFormat::R5G6B5,
                                    ePixelFormat::A1R5G5B5};
    const ePixelFormat textures[] = {ePixelFormat::A8R8G8B8, ePixelFormat::X8R8G8B8, ePixelFormat::A1R5G5B5};
    std::mt19937 rng(4242);
    constexpr int kTargetW = 70, kTargetH = 45, kTexW = 48, kTexH = 40;
    for (ePixelFormat tf : targets) {
        for (ePixelFormat xf : textures) {
            // Texels: random alpha, keyed (0 or 255), all opaque (which is copied), or opaque
            // but for every fifth row, half transparent (a cell is copied only where it
            // misses those rows).
            for (int kind : {0, 1, 2, 3}) {
                const bool keyed = kind == 1;
                cPixelBuffer texture, background;
                ASSERT_TRUE(texture.Allocate(kTexW, kTexH, xf));
                ASSERT_TRUE(background.Allocate(kTargetW, kTargetH, tf));
                FillRandom(texture, rng);
                FillRandom(background, rng);
                if (kind != 0)
                    for (int y = 0; y < kTexH; ++y)
                        for (int x = 0; x < kTexW; ++x) {
                            const uint32_t argb = UnpackToArgb(xf, texture.Get(x, y));
                            const bool clear = keyed && rng() % 3 == 0;
                            const uint32_t alpha = clear ? 0 : kind == 3 && y % 5 == 4 ? 0x80000000u : 0xFF000000u;
                            texture.Set(x, y, PackArgb(xf, alpha | (argb & 0xFFFFFFu)));
                        }
                // Every sprite of the table also joins one long run of its stage state and
                // blend, drawn over what the sprites before it left, against the general
                // path drawn in turn.
                struct sRunPair {
                    cStageState stage;
                    cPixelBuffer drawn, reference;
                    std::optional<cSpriteRun> run;
                };
                sRunPair runs[std::size(stages)][2];
                for (size_t k = 0; k < std::size(stages); ++k) {
                    for (int b = 0; b < 2; ++b) {
                        sRunPair& pair = runs[k][b];
                        pair.stage.m_uColorOp = stages[k].colorOp;
                        pair.stage.m_uAlphaOp = stages[k].alphaOp;
                        pair.drawn = background;
                        pair.reference = background;
                        pair.run.emplace(pair.drawn, &texture, pair.stage, b == 1, true);
                    }
                }
                for (const sSize& size : sizes) {
                    for (const auto& place : places) {
                        for (int mirror = 0; mirror < 4; ++mirror) {
                            const bool mirrorX = mirror & 1, mirrorY = mirror & 2;
                            // Alternately a cell inside the sheet and one that runs past its edge.
                            const bool wrap = (mirror + place[0]) % 3 == 0;
                            const int u0 = wrap ? kTexW - size.w / 2 : static_cast<int>(rng() % (kTexW - size.w + 1));
                            const int v0 = wrap ? kTexH - size.h / 2 : static_cast<int>(rng() % (kTexH - size.h + 1));
                            auto at = [](int p, int room, int extent) {
                                return p < 0 ? -extent / 2 : p > 1 ? room + extent / 2 : p * room / 2 + (p ? room / 4 : 0);
                            };
                            const int px = at(place[0], kTargetW - size.w, size.w);
                            const int py = at(place[1], kTargetH - size.h, size.h);
                            // A mirrored cell is read from its far edge backwards.
                            cSpriteRect sprite;
                            sprite.m_nX = px;
                            sprite.m_nY = py;
                            sprite.m_nWidth = size.w;
                            sprite.m_nHeight = size.h;
                            sprite.m_nSrcX = mirrorX ? u0 + size.w : u0;
                            sprite.m_nSrcY = mirrorY ? v0 + size.h : v0;
                            sprite.m_nSrcWidth = mirrorX ? -size.w : size.w;
                            sprite.m_nSrcHeight = mirrorY ? -size.h : size.h;
                            sprite.m_nTexWidth = kTexW;
                            sprite.m_nTexHeight = kTexH;
                            for (const sStage& st : stages) {
                                cStageState stage;
                                stage.m_uColorOp = st.colorOp;
                                stage.m_uAlphaOp = st.alphaOp;
                                sprite.m_dwDiffuse = st.diffuse;
                                cQuadVertex quad[4];
                                SpriteQuad(sprite, quad);
                                for (bool blend : {true, false}) {
                                    // The quad's fast paths, the sprite drawn from its whole numbers,
                                    // and the sprite drawn as a run of one (its texels settled or not).
                                    cPixelBuffer fast = background, whole = background, reference = background;
                                    cPixelBuffer alone = background;
                                    RasterizeQuad(fast, quad, &texture, stage, blend);
                                    RasterizeSprite(whole, sprite, &texture, stage, blend);
                                    cSpriteRun(alone, &texture, stage, blend, mirror != 2).Draw(sprite, nullptr);
                                    RasterizeQuadReference(reference, quad, &texture, stage, blend);
                                    // Every sprite of the table also joins one long run, drawn over
                                    // what the sprites before it left.
                                    sRunPair& pair = runs[&st - stages][blend ? 1 : 0];
                                    pair.run->Draw(sprite, nullptr);
                                    RasterizeQuadReference(pair.reference, quad, &texture, stage, blend);
                                    const char* names[] = {"quad ", "sprite ", "run of one "};
                                    const cPixelBuffer* drawn[] = {&fast, &whole, &alone};
                                    for (int d = 0; d < 3; ++d)
                                        ASSERT_TRUE(SameBits(*drawn[d], reference))
                                            << names[d] << size.w << "x" << size.h
                                            << " at " << px << "," << py << " from texel " << u0 << "," << v0
                                            << " mirrored " << mirrorX << mirrorY << " " << st.name << " blend "
                                            << blend << " target " << FormatName(tf) << " texture "
                                            << FormatName(xf) << " texels " << kind;
                                }
                            }
                        }
                    }
                }
                for (size_t k = 0; k < std::size(stages); ++k)
                    for (int b = 0; b < 2; ++b)
                        EXPECT_TRUE(SameBits(runs[k][b].drawn, runs[k][b].reference))
                            << "run " << stages[k].name << " blend " << b << " target " << FormatName(tf)
                            << " texture " << FormatName(xf) << " texels " << kind;
            }
        }
    }
}

// A sprite drawn from its whole numbers at the bounds of that path: texels ending on the
// texture's edges (upright and mirrored) and one past them, destinations off the target
// and at the largest coordinates single precision holds exactly, stretched or
// shrunk by a texel, a texture whose size is not the one the coordinates are divided by,
// and empty rectangles.
TEST_P(FastPaths, SpriteRectBoundsMatchTheGeneralPath)
{
    constexpr int kTexW = 40, kTexH = 24;
    struct sCase {
        const char* name;
        int x, y, w, h, sx, sy, sw, sh;
        int texW = kTexW, texH = kTexH;
    };
    const sCase cases[] = {
        {"whole texture", 5, 3, kTexW, kTexH, 0, 0, kTexW, kTexH},
        {"mirrored whole texture", 5, 3, kTexW, kTexH, kTexW, kTexH, -kTexW, -kTexH},
        {"ends on the right edge", 1, 1, 9, 7, kTexW - 9, kTexH - 7, 9, 7},
        {"one past the right edge", 1, 1, 9, 7, kTexW - 8, kTexH - 6, 9, 7},
        {"before the left edge", 1, 1, 9, 7, -1, -1, 9, 7},
        {"mirrored from the left edge", 1, 1, 9, 7, 9, 7, -9, -7},
        {"mirrored one before the left edge", 1, 1, 9, 7, 8, 6, -9, -7},
        {"mirrored past the right edge", 1, 1, 9, 7, kTexW + 1, kTexH + 1, -9, -7},
        {"left of the target", -30, 2, 12, 5, 3, 3, 12, 5},
        {"below the target", 2, 60, 12, 5, 3, 3, 12, 5},
        {"far left and up", -(1 << 22) + 1, -(1 << 22) + 1, 8, 8, 0, 0, 8, 8},
        {"past the exact range", -(1 << 22) - 3, -(1 << 22) - 3, 8, 8, 0, 0, 8, 8},
        {"far right and down", (1 << 22) - 9, (1 << 22) - 9, 8, 8, 0, 0, 8, 8},
        {"stretched by a texel", 4, 4, 11, 6, 2, 2, 12, 6},
        {"shrunk by a texel", 4, 4, 11, 6, 2, 2, 11, 5},
        {"texture of another size", 4, 4, 11, 6, 2, 2, 11, 6, kTexW * 2, kTexH},
        {"empty", 4, 4, 0, 6, 2, 2, 0, 6},
        {"negative size", 20, 10, -6, -4, 2, 2, -6, -4},
        {"one mirrored column", 3, 3, 1, 7, 5, 2, -1, 7},
        {"over the target's right and bottom edges", 44, 35, 12, 9, 3, 3, 12, 9},
        {"mirrored over the target's left edge", -5, 6, 12, 9, 20, 3, -12, 9},
    };
    std::mt19937 rng(31);
    for (ePixelFormat tf : {ePixelFormat::X8R8G8B8, ePixelFormat::R5G6B5}) {
        const ePixelFormat xf = tf == ePixelFormat::R5G6B5 ? ePixelFormat::A1R5G5B5 : ePixelFormat::A8R8G8B8;
        cPixelBuffer texture, background;
        ASSERT_TRUE(texture.Allocate(kTexW, kTexH, xf));
        ASSERT_TRUE(background.Allocate(50, 40, tf));
        FillRandom(texture, rng);
        FillRandom(background, rng);
        for (const sCase& c : cases) {
            const cSpriteRect sprite{c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, c.texW, c.texH, 0xFFFFFFFFu};
            cQuadVertex quad[4];
            SpriteQuad(sprite, quad);
            for (bool blend : {true, false}) {
                cPixelBuffer whole = background, reference = background;
                RasterizeSprite(whole, sprite, &texture, cStageState{}, blend);
                RasterizeQuadReference(reference, quad, &texture, cStageState{}, blend);
                EXPECT_TRUE(SameBits(whole, reference)) << c.name << " blend " << blend << " target " << FormatName(tf);
                // The same sprite drawn as a run of one, its texels settled or not.
                for (bool settled : {true, false}) {
                    cPixelBuffer alone = background;
                    const cStageState stage;
                    cSpriteRun(alone, &texture, stage, blend, settled).Draw(sprite, nullptr);
                    EXPECT_TRUE(SameBits(alone, reference))
                        << "run of one " << c.name << " blend " << blend << " settled " << settled << " target "
                        << FormatName(tf);
                }
            }
        }
    }
}

TEST_P(FastPaths, RandomBlitsMatchTheGeneralPath)
{
    std::mt19937 rng(777);
    for (int round = 0; round < 1200; ++round) {
        const int depth = rng() % 2 ? 32 : 16;
        std::unique_ptr<cBlitDevice> devs[2];
        cBlitSurface *src[2], *dst[2];
        const int sw = 1 + static_cast<int>(rng() % 90), sh = 1 + static_cast<int>(rng() % 40);
        const int dw = 8 + static_cast<int>(rng() % 90), dh = 8 + static_cast<int>(rng() % 40);
        const uint32_t keyLo = rng() % 3 == 0 ? rng() : rng() % 8;
        const uint32_t keyHi = rng() % 5 == 0 ? keyLo - 1 : keyLo + rng() % 6;
        const uint32_t seed = rng();
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(cBlitDevice::Create(depth, devs[k]), kGfxOk);
            devs[k]->SetFastPaths(k == 0);
            ASSERT_EQ(devs[k]->CreateSurface(sw, sh, false, src[k]), kGfxOk);
            ASSERT_EQ(devs[k]->CreateSurface(dw, dh, false, dst[k]), kGfxOk);
            std::mt19937 fill(seed);
            const uint32_t mask = depth == 32 ? 0x00FFFFFFu : 0xFFFFu;
            for (int yy = 0; yy < sh; ++yy)
                for (int xx = 0; xx < sw; ++xx) src[k]->Pixels().Set(xx, yy, fill() % 4 == 0 ? fill() % 8 : fill() & mask);
            for (int yy = 0; yy < dh; ++yy)
                for (int xx = 0; xx < dw; ++xx) dst[k]->Pixels().Set(xx, yy, fill() & mask);
            src[k]->SetColorKey(keyLo, keyHi);
        }
        const int mode = static_cast<int>(rng() % 3);
        if (mode == 0) {
            // BltFast of a part of the source that fits.
            const int w = 1 + static_cast<int>(rng() % std::min(sw, dw)), h = 1 + static_cast<int>(rng() % std::min(sh, dh));
            const int sx = static_cast<int>(rng() % (sw - w + 1)), sy = static_cast<int>(rng() % (sh - h + 1));
            const int x = static_cast<int>(rng() % (dw - w + 1)), y = static_cast<int>(rng() % (dh - h + 1));
            const cGfxRect r{sx, sy, sx + w, sy + h};
            const uint32_t flags = rng() % 2 ? kBltFastSrcColorKey : 0;
            const bool whole = rng() % 3 == 0 && sw <= dw && sh <= dh;
            for (int k = 0; k < 2; ++k) devs[k]->BltFast(dst[k], whole ? 0 : x, whole ? 0 : y, src[k], whole ? nullptr : &r, flags);
        } else {
            // Stretched Blt, inside the target or clipped by a clipper.
            const int x0 = static_cast<int>(rng() % dw), y0 = static_cast<int>(rng() % dh);
            const cGfxRect d{x0, y0, x0 + 1 + static_cast<int>(rng() % (dw - x0)), y0 + 1 + static_cast<int>(rng() % (dh - y0))};
            const uint32_t flags = rng() % 2 ? kBltKeySrc : 0;
            for (int k = 0; k < 2; ++k) devs[k]->Blt(dst[k], &d, src[k], nullptr, flags);
        }
        ASSERT_TRUE(SameBits(dst[0]->Pixels(), dst[1]->Pixels())) << "round " << round << " depth " << depth
                                                                  << " mode " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(VectorWidths, FastPaths, ::testing::Values(1, 2, 3));

} // namespace
} // namespace tv::gfx
