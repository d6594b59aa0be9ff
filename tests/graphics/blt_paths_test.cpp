// The render device's two blit paths: the quad drawn by the device and the processor
// copy taken when the source lives in system memory. They differ on purpose in the
// sampling of scaled blits, in transparency (blended by alpha or skipped), in a copy
// without the key of a keyed source, and in the blend state (applied or ignored).
#include "graphics/blt_fixture.h"

#include <vector>

namespace tv::test {
namespace {

class BltPathsTest : public cBltFixture {
protected:
    static uint32_t Back(int x, int y) { return lpDevice->BackBuffer()->Pixels().Get(x, y); }
};

TEST_F(BltPathsTest, ScaledAndClippedCopiesSampleByTheirOwnRule)
{
    struct Case { const char* name; int x, w, srcX, srcW; const char* gpu; const char* processor; };
    const Case cases[] = {
        {"shrunk 4 to 2", 0, 2, 0, 4, "BD......", "AT......"},
        {"stretched 3 to 8", 0, 8, 0, 3, "AAABBTTT", "AAABBBTT"},
        {"mirrored", 2, 4, 4, -4, "..DTBA..", "..DTBA.."},
        {"left of 0", -2, 4, 0, 4, "TD......", "TD......"},
    };
    for (int bpp : {16, 32}) {
        ASSERT_TRUE(Start(1, bpp, 1));
        for (const Case& c : cases) {
            for (int memory : {DTMEMORYTYPE_VIDEO_RT, DTMEMORYTYPE_SYSTEM}) {
                DDSURFACEDATA src{}, dst{};
                MakeRow(src, "ABTD", memory);
                MakeRow(dst, "........", 0, 0);
                DDBlt(&dst, c.x, 0, c.w, 1, &src, c.srcX, 0, c.srcW, 1, 0);
                EXPECT_EQ(ReadRow(dst), memory == DTMEMORYTYPE_SYSTEM ? c.processor : c.gpu)
                    << c.name << " " << bpp << (memory ? " processor" : " gpu");
                DDFreeSurface(&src);
                DDFreeSurface(&dst);
            }
        }
        DDRelease();
    }
}

TEST_F(BltPathsTest, TheDeviceBlendsByAlphaWhereTheProcessorCopiesOrSkips)
{
    ASSERT_TRUE(Start(1, 32, 1));
    for (int memory : {DTMEMORYTYPE_VIDEO_RT, DTMEMORYTYPE_SYSTEM}) {
        DDSURFACEDATA src{}, dst{};
        ASSERT_TRUE(DDCreateSurface(&src, 2, 1, 1, 0, memory, 0, 0));
        PixelsOf(src).Set(0, 0, 0x80FF0000u);   // half transparent red
        PixelsOf(src).Set(1, 0, 0x00FFFFFFu);   // transparent
        ASSERT_TRUE(DDCreateSurface(&dst, 2, 1, 0, 0, 0, 0, 0));
        PixelsOf(dst).Fill(0, 0, 2, 1, 0xFF000000u);
        DDBltFast(&dst, 0, 0, 2, 1, &src, 0, 0, 1);
        if (memory == DTMEMORYTYPE_SYSTEM) {
            EXPECT_EQ(PixelsOf(dst).Get(0, 0), 0x80FF0000u) << "copied as it is";
        } else {
            EXPECT_EQ(PixelsOf(dst).Get(0, 0), 0xBF800000u) << "blended by its alpha";
        }
        EXPECT_EQ(PixelsOf(dst).Get(1, 0), 0xFF000000u) << "alpha 0: left alone on both paths";
        DDFreeSurface(&src);
        DDFreeSurface(&dst);
    }
}

TEST_F(BltPathsTest, SixteenBitProcessorKeySkipsOnlyPixelsWithoutTheTopBits)
{
    ASSERT_TRUE(Start(1, 16, 1));
    DDSURFACEDATA src{}, dst{};
    ASSERT_TRUE(DDCreateSurface(&src, 3, 1, 1, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
    PixelsOf(src).Set(0, 0, 0x2001u);   // bit 13: drawn
    PixelsOf(src).Set(1, 0, 0x1F1Fu);   // neither bit 15 nor bit 13: skipped
    PixelsOf(src).Set(2, 0, 0x8000u);   // bit 15: drawn
    ASSERT_TRUE(DDCreateSurface(&dst, 3, 1, 0, 0, 0, 0, 0));
    PixelsOf(dst).Fill(0, 0, 3, 1, 0xFFFFu);
    DDBltFast(&dst, 0, 0, 3, 1, &src, 0, 0, 1);
    EXPECT_EQ(PixelsOf(dst).Get(0, 0), 0x2001u);
    EXPECT_EQ(PixelsOf(dst).Get(1, 0), 0xFFFFu);
    EXPECT_EQ(PixelsOf(dst).Get(2, 0), 0x8000u);
    DDFreeSurface(&src);
    DDFreeSurface(&dst);
}

TEST_F(BltPathsTest, ACopyWithoutTheKeyLeavesTheTransparentColourOnlyOnTheDevicePath)
{
    ASSERT_TRUE(Start(1, 32, 1));
    DDSetTransmit(255, 0, 255);
    for (int memory : {DTMEMORYTYPE_VIDEO_RT, DTMEMORYTYPE_SYSTEM}) {
        DDSURFACEDATA src{};
        ASSERT_TRUE(DDCreateSurface(&src, 2, 1, 1, 0, memory, 0, 0));
        PixelsOf(src).Set(0, 0, 0xFF123456u);
        PixelsOf(src).Set(1, 0, 0x00000000u);
        DDFillRectColor(&g_sdBackBuffer, 0, 0, 4, 1, 0xFF00FF00u);
        DDBltFast(&g_sdBackBuffer, 0, 0, 2, 1, &src, 0, 0, 0);
        EXPECT_EQ(Back(0, 0) & 0xFFFFFF, 0x123456u);
        EXPECT_EQ(Back(1, 0) & 0xFFFFFF, memory == DTMEMORYTYPE_SYSTEM ? 0x000000u : 0xFF00FFu);
        EXPECT_EQ(Back(2, 0) & 0xFFFFFF, 0x00FF00u) << "nothing beside the rectangle";
        DDFreeSurface(&src);
    }
}

// The clear under a copy without the key is left out only where the copy covers its
// rectangle opaquely: drawn over anything, the frame is the one drawn over the clear.
// A transparent or half-transparent texel (given to the picture after it was drawn
// opaque once), a faded vertex colour and a scaled copy of a picture with a hole keep it.
TEST_F(BltPathsTest, ACopyWithoutTheKeyOverAnythingGivesTheFrameOverItsClear)
{
    ASSERT_TRUE(Start(1, 32, 1));
    DDSetTransmit(255, 0, 255);
    struct Case {
        const char* pName;
        uint32_t uHole;      // texel (2, 1); 0xFF...... keeps the picture opaque
        bool bScaled;
        bool bFaded;         // vertex alpha 0x80 through a modulating alpha stage
        bool bBatch;
    };
    const Case cases[] = {
        {"opaque", 0xFF204060u, false, false, false},
        {"opaque in a batch", 0xFF204060u, false, false, true},
        {"transparent texel", 0x00204060u, false, false, false},
        {"transparent texel in a batch", 0x00204060u, false, false, true},
        {"half-transparent texel", 0x80204060u, false, false, true},
        {"faded", 0xFF204060u, false, true, true},
        {"scaled with a hole", 0x00204060u, true, false, true},
        {"scaled opaque", 0xFF204060u, true, false, false},
    };
    gfx::cRenderSurface* back = lpDevice->BackBuffer();
    auto draw = [&](DDSURFACEDATA& src, const Case& c, bool overClear) {
        DDFillRectColor(&g_sdBackBuffer, 0, 0, 12, 6, 0xFF00FF00u);
        if (overClear) {
            const gfx::cGfxRect r{1, 1, 1 + (c.bScaled ? 8 : 4), 1 + (c.bScaled ? 4 : 2)};
            lpDevice->Clear(&r, 1, lpDTCon->dwTransmitBack);
        }
        if (c.bBatch) DDBeginBatch(0);
        if (c.bFaded) {
            DDSetDiffuse(0x80FFFFFFu);
            DDSetAlphaOp(D3DTOP_MODULATE);
        }
        if (c.bScaled) DDBlt(&g_sdBackBuffer, 1, 1, 8, 4, &src, 0, 0, 4, 2, 0);
        else DDBltFast(&g_sdBackBuffer, 1, 1, 4, 2, &src, 0, 0, 0);
        if (c.bBatch) DDEndBatch();
        DDResetDiffuse();
        DDResetAlphaOp();
        std::vector<uint32_t> px;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x) px.push_back(back->Pixels().Get(x, y));
        return px;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        DDSURFACEDATA src{};
        ASSERT_TRUE(DDCreateSurface(&src, 4, 2, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) PixelsOf(src).Set(x, y, 0xFF000000u | static_cast<uint32_t>(0x101010 * (x + 4 * y + 1)));
        // Opaque when first drawn, then given its hole.
        draw(src, c, false);
        PixelsOf(src).Set(2, 1, c.uHole);
        EXPECT_EQ(draw(src, c, true), draw(src, c, false));
        DDFreeSurface(&src);
    }
}

TEST_F(BltPathsTest, TheTintAppliesOnTheDevicePathOnly)
{
    const int tint[2] = {static_cast<int>(0xFF808080u), static_cast<int>(D3DTOP_MODULATE)};
    ASSERT_TRUE(Start(1, 32, 1));
    for (int memory : {DTMEMORYTYPE_VIDEO_RT, DTMEMORYTYPE_SYSTEM}) {
        DDSURFACEDATA src{}, dst{};
        ASSERT_TRUE(DDCreateSurface(&src, 1, 1, 0, 0, memory, 0, 0));
        PixelsOf(src).Set(0, 0, 0xFFFF40C0u);
        ASSERT_TRUE(DDCreateSurface(&dst, 1, 1, 0, 0, 0, 0, 0));
        DDBltBlend(&dst, 0, 0, 1, 1, &src, 0, 0, 0, tint);
        EXPECT_EQ(PixelsOf(dst).Get(0, 0), memory == DTMEMORYTYPE_SYSTEM ? 0xFFFF40C0u : 0xFF802060u);
        EXPECT_EQ(lpDTCon->dwDiffuse, 0xFFFFFFFFu) << "the blend state is reset after the blit";
        EXPECT_EQ(lpDTCon->dwColorOp, D3DTOP_MODULATE);
        DDFreeSurface(&src);
        DDFreeSurface(&dst);
    }
    DDRelease();
    ASSERT_TRUE(Start(0, 32, 0));
    DDSURFACEDATA src{}, dst{};
    MakeRow(src, "AB");
    MakeRow(dst, "..", 0, 0);
    DDBltBlend(&dst, 0, 0, 2, 1, &src, 0, 0, 0, tint);
    EXPECT_EQ(ReadRow(dst), "AB") << "the blit device ignores the blend";
    DDFreeSurface(&src);
    DDFreeSurface(&dst);
}

TEST_F(BltPathsTest, FullScreenSixteenBitBackBufferTakesTheProcessorCopyInItsOwnLayout)
{
    ASSERT_TRUE(Start(1, 16, 0));
    ASSERT_EQ(lpDevice->BackBuffer()->Format(), gfx::ePixelFormat::R5G6B5);
    for (int memory : {DTMEMORYTYPE_VIDEO_RT, DTMEMORYTYPE_SYSTEM}) {
        DDSURFACEDATA src{};
        ASSERT_TRUE(DDCreateSurface(&src, 1, 1, 0, 0, memory, 0, 0));
        PixelsOf(src).Set(0, 0, 0x8000u | (5u << 10) | (31u << 5) | 9u);
        DDBltFast(&g_sdBackBuffer, 0, 0, 1, 1, &src, 0, 0, 0);
        // The device widens green 31 to 255 and narrows it to 63; the processor doubles it.
        const uint32_t green = memory == DTMEMORYTYPE_SYSTEM ? 62u : 63u;
        EXPECT_EQ(Back(0, 0), (5u << 11) | (green << 5) | 9u) << memory;
        DDFreeSurface(&src);
    }
}

} // namespace
} // namespace tv::test
