// Blur, mosaic and lens pinned on tiny surfaces of both back ends: neighbourhoods and
// their edges, transparent pixels, the added colour, the full-screen back-buffer
// layout, the lens's sampling offsets, degenerate arguments and lock failures.
#include <gtest/gtest.h>

#include "graphics/dd_fixture.h"
#include "graphics/dd_pixel_effects.h"
#include "graphics/pixel_probe.h"

namespace tv::test {
namespace {

// Pins the blur, mosaic and lens routines by writing known raw pixels, making one call and
// comparing the raw pixels read back with values worked out by hand. A test first starts a device,
// giving the back end, the depth and 1 for a window or 0 for full screen, and then creates its
// surfaces. Values are raw because the layout differs by back end and depth, so the same picture
// needs other numbers on each. A test that goes through several devices releases its surfaces and
// then the device before the next start. The transparent value is a global that some tests set
// after starting.
class PixelOpsTest : public cDDFixture {
protected:
    // Surfaces go before the base fixture's teardown. A record may arrive here already released by
    // a test's loop, or never created at all, so DDReleaseSurface has to accept both.
    void TearDown() override
    {
        for (DDSURFACEDATA* sd : {&m_Dst, &m_Src}) DDReleaseSurface(sd);
        cDDFixture::TearDown();
    }
    // Both surfaces w x h in system memory; dst filled with fill.
    void Make(int w, int h, uint32_t fill)
    {
        // An ASSERT in a helper leaves only the helper: after a failure here the test body still
        // runs on.
        for (DDSURFACEDATA* sd : {&m_Dst, &m_Src})
            ASSERT_TRUE(DDCreateSurface(sd, w, h, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
        // The source is left unwritten, so a test has to fill it before calling an effect.
        WriteRaw(&m_Dst, [&](int, int) { return fill; });
    }
    DDSURFACEDATA m_Dst{}, m_Src{};
};

// 32-bit source 3 x 2: red 10..60 row by row, green = red / 2, blue = red / 5.
uint32_t Grid32(int x, int y)
{
    // At (1, 1) red is 10 * (1 + 1 + 3) = 50, green 25 and blue 10. The largest red is 60, so no
    // channel spills into its neighbour.
    const uint32_t r = 10u * (1 + x + 3 * y);
    return 0xFF000000u | r << 16 | (r / 2) << 8 | (r / 5);
}

TEST_F(PixelOpsTest, BlurAveragesThePixelAndItsUpperLeftNeighbours)
{
    // Expected red per pixel with rx = ry = 1 (the 2 x 2 box ending at the pixel).
    const int red[2][3] = {{10, 15, 25}, {25, 30, 40}};
    for (const int bD3D : {1, 0}) {
        ASSERT_TRUE(Start(bD3D, 32, 1));
        // The fill's alpha 0x5A is neither 0 nor 0xFF, so a kept alpha can be told from a written
        // one.
        Make(3, 2, 0x5A000000u);
        WriteRaw(&m_Src, Grid32);
        // The sum is divided by the number of pixels the box really covers: (0, 0) has only itself
        // and stays 10, (1, 0) gives (10 + 20) / 2 = 15, and (2, 1) gives (20 + 30 + 50 + 60) / 4
        // = 40.
        ASSERT_TRUE(DDBlur(&m_Dst, 0, 0, 3, 2, 1, 1, &m_Src, 0, 0, 0, nullptr));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const uint32_t px = ReadRaw(&m_Dst, x, y);
                EXPECT_EQ((px >> 16) & 0xFF, static_cast<uint32_t>(red[y][x])) << bD3D << " " << x << "," << y;
                EXPECT_EQ(px >> 24, bD3D ? 0xFFu : 0x5Au) << "alpha: opaque, or left alone by the blit device";
            }
        // (1, 1): greens 5 10 20 25 -> 15, blues 2 4 8 10 -> 6.
        EXPECT_EQ(ReadRaw(&m_Dst, 1, 1) & 0xFFFF, 15u << 8 | 6u);
        // Both records must be empty before the next round, because Make creates into the same two
        // again.
        DDReleaseSurface(&m_Dst);
        DDReleaseSurface(&m_Src);
        DDRelease();
    }
}

TEST_F(PixelOpsTest, BlurSkipsTransparentPixelsAndAddsTheBlendColour)
{
    ASSERT_TRUE(Start(1, 32, 1));
    Make(3, 2, 0x01020304u);
    // The transparent pixel is white so that averaging it in would show: red at (1, 1) would be
    // (255 + 20 + 40 + 50) / 4 = 91 instead of 36.
    WriteRaw(&m_Src, [](int x, int y) { return x == 0 && y == 0 ? 0x00FFFFFFu : Grid32(x, y); });
    // The blend argument is a pair, the colour first and the operation second.
    const int blend[2] = {static_cast<int>(0x00F00001u), static_cast<int>(D3DTOP_ADD)};
    ASSERT_TRUE(DDBlur(&m_Dst, 0, 0, 3, 2, 1, 1, &m_Src, 0, 0, 1, blend));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0x01020304u) << "a transparent pixel is left alone";
    // (1, 1): (20 + 40 + 50) / 3 = 36 red, + 240 clamps to 255; greens 10 20 25 -> 18;
    // blues 4 8 10 -> 7, + 1.
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 1), 0xFFFF1208u);
    // Another operation is ignored.
    const int modulate[2] = {static_cast<int>(0x00F00001u), static_cast<int>(D3DTOP_MODULATE)};
    ASSERT_TRUE(DDBlur(&m_Dst, 0, 0, 3, 2, 1, 1, &m_Src, 0, 0, 1, modulate));
    // The plain averages 36, 18 and 7 come back as 0x24, 0x12 and 0x07. The bright result of the
    // previous call does not leak in, since the blur reads only the source.
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 1), 0xFF241207u);

    // An all-transparent region changes nothing.
    WriteRaw(&m_Src, [](int, int) { return 0x00808080u; });
    // A fresh fill, because the earlier calls have already written to the destination.
    WriteRaw(&m_Dst, [](int, int) { return 0x11111111u; });
    ASSERT_TRUE(DDBlur(&m_Dst, 0, 0, 3, 2, 2, 2, &m_Src, 0, 0, 1, nullptr));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(ReadRaw(&m_Dst, x, 1), 0x11111111u);
    EXPECT_TRUE(DDBlur(&m_Dst, 0, 0, 3, 2, 0, 2, &m_Src, 0, 0, 0, nullptr)) << "zero radius: nothing to do";
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0x11111111u);
}

TEST_F(PixelOpsTest, SixteenBitBlurKeepsTheLayouts)
{
    // Render device: A1R5G5B5 with the alpha bit set; blit device: 5-6-5 without alpha.
    for (const int bD3D : {1, 0}) {
        ASSERT_TRUE(Start(bD3D, 16, bD3D ? 1 : 0));
        Make(2, 1, 0);
        const uint32_t a = bD3D ? (1u << 15 | 10u << 10 | 4u << 5 | 3u) : (10u << 11 | 40u << 5 | 3u);
        const uint32_t b = bD3D ? (1u << 15 | 21u << 10 | 9u << 5 | 6u) : (21u << 11 | 21u << 5 | 6u);
        WriteRaw(&m_Src, [&](int x, int) { return x == 0 ? a : b; });
        ASSERT_TRUE(DDBlur(&m_Dst, 0, 0, 2, 1, 1, 1, &m_Src, 0, 0, 0, nullptr));
        EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), a);
        // Each channel is averaged in its own width and truncated. Under 5-6-5 green is (40 + 21)
        // / 2 = 30, and 40 would not fit in five bits; under A1R5G5B5 it is (4 + 9) / 2 = 6. Red
        // is 31 / 2 = 15 and blue 9 / 2 = 4 in both.
        EXPECT_EQ(ReadRaw(&m_Dst, 1, 0), bD3D ? (1u << 15 | 15u << 10 | 6u << 5 | 4u) : (15u << 11 | 30u << 5 | 4u));
        DDReleaseSurface(&m_Dst);
        DDReleaseSurface(&m_Src);
        DDRelease();
    }
}

TEST_F(PixelOpsTest, MosaicFillsBlocksFromTheirTopLeftPixel)
{
    struct Case { int n; uint32_t expected[3][3]; };
    // Source value = 1 + x + 10 y (blit device, 32 bits: written as they are).
    const Case cases[] = {
        {1, {{1, 2, 3}, {11, 12, 13}, {21, 22, 23}}},
        {2, {{1, 1, 3}, {1, 1, 3}, {21, 21, 23}}},
        {5, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    };
    ASSERT_TRUE(Start(0, 32, 1));
    Make(4, 4, 0xEE);
    WriteRaw(&m_Src, [](int x, int y) { return static_cast<uint32_t>(1 + x + 10 * y); });
    for (const Case& c : cases) {
        WriteRaw(&m_Dst, [](int, int) { return 0xEEu; });
        // Blocks are counted from the region's corner, not the surface's, and are cut at its far
        // edges. With n = 2 the 3 x 3 region has blocks starting at 0 and 2, so its last pixel is
        // a block of its own, with 1 + 2 + 20 = 23.
        ASSERT_TRUE(DDMosaic(&m_Dst, 1, 1, 3, 3, c.n, &m_Src, 0, 0, 0, nullptr));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(ReadRaw(&m_Dst, 1 + x, 1 + y), c.expected[y][x]) << c.n;
        EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0xEEu);   // outside the region
    }
    // A keyed top-left pixel skips its whole block.
    g_dwDDColorKey = 1;
    WriteRaw(&m_Dst, [](int, int) { return 0xEEu; });
    ASSERT_TRUE(DDMosaic(&m_Dst, 0, 0, 4, 4, 2, &m_Src, 0, 0, 1, nullptr));
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 1), 0xEEu);
    // The next block starts at the source value 3, which is not the key, so (2, 1) takes 3 and not
    // its own 13.
    EXPECT_EQ(ReadRaw(&m_Dst, 2, 1), 3u);
    // A block size of 0 counts as success, like a zero blur radius.
    EXPECT_TRUE(DDMosaic(&m_Dst, 0, 0, 4, 4, 0, &m_Src, 0, 0, 0, nullptr));
}

TEST_F(PixelOpsTest, MosaicOnTheFullScreenBackBufferDoublesGreen)
{
    ASSERT_TRUE(Start(1, 16, 0));
    ASSERT_TRUE(DDCreateSurface(&m_Src, 2, 2, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    // Only the full-screen back buffer is 5-6-5 under the render device; the source stays
    // A1R5G5B5, so the mosaic has to convert while copying.
    EXPECT_EQ(DDIsFullScreenBackBuffer(&g_sdBackBuffer), 1);
    EXPECT_EQ(DDIsFullScreenBackBuffer(&m_Src), 0);
    WriteRaw(&m_Src, [](int, int) { return 1u << 15 | 7u << 10 | 31u << 5 | 9u; });
    ASSERT_TRUE(DDMosaic(&g_sdBackBuffer, 5, 5, 2, 2, 1, &m_Src, 0, 0, 0, nullptr));
    // Red moves up one bit from 10 to 11, five-bit green 31 becomes 62 in the six-bit field, and
    // the alpha bit is dropped.
    EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 6, 6), 7u << 11 | 62u << 5 | 9u);
    // With the added colour: 255 * 31 / 255 = 31 on red clamps, blue + 8 * 31 / 255 = 0.
    const int blend[2] = {static_cast<int>(0x00FF0008u), static_cast<int>(D3DTOP_ADD)};
    ASSERT_TRUE(DDMosaic(&g_sdBackBuffer, 5, 5, 2, 2, 1, &m_Src, 0, 0, 0, blend));
    EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 5, 5), 31u << 11 | 62u << 5 | 9u);
}

TEST_F(PixelOpsTest, LensSamplesTowardTheCentreWithTruncation)
{
    // r = 2, h = 1: R = 2. Offsets (dx, 0): -2 -> -2 (rim), -1 -> trunc(-0.577 + 0.5) = 0,
    // 0 -> 0, 1 -> trunc(1.077) = 1, 2 -> 2. The source is 1 + x + 10 y around (2, 2).
    ASSERT_TRUE(Start(0, 32, 1));
    Make(5, 5, 0xEE);
    WriteRaw(&m_Src, [](int x, int y) { return static_cast<uint32_t>(1 + x + 10 * y); });
    ASSERT_TRUE(DDLens(&m_Dst, 2, 2, 2, 1, &m_Src, 2, 2, 0, 0, nullptr));
    const uint32_t row[5] = {21, 23, 23, 24, 25};
    // Truncation goes toward zero, which makes the two sides differ: the pixel left of the centre
    // shows the centre's 23, while the one on the right shows its own 24. The rim shows itself, 21
    // and 25.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(ReadRaw(&m_Dst, x, 2), row[x]) << x;
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0xEEu) << "outside the circle";
    EXPECT_EQ(ReadRaw(&m_Dst, 3, 3), 34u) << "(1, 1): t = sqrt 2, offsets trunc(1.207) = 1";
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 1), 23u) << "(-1, -1): offsets 0";

    // The blit device never copies the transparent value.
    g_dwDDColorKey = 23;
    WriteRaw(&m_Dst, [](int, int) { return 0xEEu; });
    ASSERT_TRUE(DDLens(&m_Dst, 2, 2, 2, 1, &m_Src, 2, 2, 0, 0, nullptr));
    // The centre samples the value 23, now the key, and is skipped; its right neighbour samples 24
    // and is still copied.
    EXPECT_EQ(ReadRaw(&m_Dst, 2, 2), 0xEEu);
    EXPECT_EQ(ReadRaw(&m_Dst, 3, 2), 24u);
}

TEST_F(PixelOpsTest, LensClearsOutsideTheCircleAndTransparentSamples)
{
    ASSERT_TRUE(Start(1, 32, 1));
    Make(5, 5, 0x12345678u);
    // Green carries x and blue carries y, so a result names the pixel it was sampled from:
    // 0xFF000202 is (2, 2).
    WriteRaw(&m_Src, [](int x, int y) { return x == 3 && y == 2 ? 0x00FFFFFFu : 0xFF000000u | (x << 8 | y); });
    // The 1 before the blend argument asks for clearing. With 0 there, as in the last call of this
    // test, skipped pixels keep what they had.
    ASSERT_TRUE(DDLens(&m_Dst, 2, 2, 2, 1, &m_Src, 2, 2, 0, 1, nullptr));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0u) << "square corner cleared";
    EXPECT_EQ(ReadRaw(&m_Dst, 3, 2), 0u) << "transparent sample cleared";
    EXPECT_EQ(ReadRaw(&m_Dst, 2, 2), 0xFF000202u);
    // The added colour keeps the destination's alpha.
    WriteRaw(&m_Dst, [](int, int) { return 0x40000000u; });
    const int blend[2] = {static_cast<int>(0x00010203u), static_cast<int>(D3DTOP_ADD)};
    ASSERT_TRUE(DDLens(&m_Dst, 2, 2, 2, 1, &m_Src, 2, 2, 0, 0, blend));
    // The sample's 0x000202 plus 0x010203 gives 0x010405, under the 0x40 already in the
    // destination.
    EXPECT_EQ(ReadRaw(&m_Dst, 2, 2), 0x40010405u);
    EXPECT_EQ(ReadRaw(&m_Dst, 3, 2), 0x40000000u) << "without clearing a transparent sample is left";
}

TEST_F(PixelOpsTest, DegenerateArgumentsAndLockFailuresWriteNothing)
{
    ASSERT_TRUE(Start(1, 32, 1));
    Make(3, 3, 0x33333333u);
    WriteRaw(&m_Src, [](int, int) { return 0xFFFFFFFFu; });
    // A flat lens is refused with false, unlike a zero blur radius or block size, so callers
    // cannot treat the return values alike.
    EXPECT_FALSE(DDLens(&m_Dst, 1, 1, 1, 10, &m_Src, 1, 1, 0, 0, nullptr)) << "R = trunc(sqrt 101) = h: flat";
    EXPECT_FALSE(DDLens(&m_Dst, 1, 1, 0, 3, &m_Src, 1, 1, 0, 0, nullptr)) << "r = 0: R = h, flat";
    EXPECT_FALSE(DDLens(&m_Dst, 1, 1, -1, 3, &m_Src, 1, 1, 0, 0, nullptr));
    EXPECT_FALSE(DDLens(&m_Dst, 1, 1, 1, -1, &m_Src, 1, 1, 0, 0, nullptr));
    // A zeroed record has no surface behind it, which makes its lock fail.
    DDSURFACEDATA none{};
    EXPECT_FALSE(DDBlur(&m_Dst, 0, 0, 3, 3, 1, 1, &none, 0, 0, 0, nullptr));
    EXPECT_FALSE(DDMosaic(&m_Dst, 0, 0, 3, 3, 1, &none, 0, 0, 0, nullptr));
    EXPECT_FALSE(DDMosaic(&none, 0, 0, 3, 3, 1, &m_Src, 0, 0, 0, nullptr));
    // ReadRaw takes its own lock on the destination and reports a failure if it cannot get it.
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 1), 0x33333333u) << "and the destination was unlocked again";
    // A region running off the source reads only what is there.
    ASSERT_TRUE(DDBlur(&m_Dst, 0, 0, 3, 3, 2, 2, &m_Src, 2, 2, 0, nullptr));
    // With the source offset (2, 2) in a 3 x 3 picture only the region's first pixel exists. The
    // box of (1, 1) would reach back to it, but (1, 1) has no source pixel of its own and is left
    // alone.
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 1), 0x33333333u);
}

} // namespace
} // namespace tv::test
