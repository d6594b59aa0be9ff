// The frame of a screen effect: the slices of the whole screen moved in one pass give
// the frame and the work surface that the copy to the work surface, the fill and the
// slice blits back give, on both back ends and their depths, over a frame of every kind
// of pixel (transparent and half-transparent ones included, where the copy blends over
// the old work surface) and over rows of opaque pixels (moved along themselves); the
// frame is presented as the copy into the back buffer gives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/dd_blt.h"
#include "graphics/dd_fixture.h"
#include "graphics/dd_helpers.h"
#include "graphics/dd_move_slices.h"
#include "platform/gfx/drawing_bands.h"

namespace tv::test {
namespace {

struct sBackEnd {
    int bD3D, nBpp;
};

class MoveSlicesTest : public cDDFixture, public ::testing::WithParamInterface<sBackEnd> {
protected:
    void SetUp() override
    {
        cDDFixture::SetUp();
        ASSERT_TRUE(Start(GetParam().bD3D, GetParam().nBpp, 1));
        g_PalTable[16] = DDPALENTRY{12, 200, 77, 0};
        if (lpDTCon) DDUseVirBackBuffer(1);
        // As the screen effects' work surface: keyed, a render target.
        ASSERT_TRUE(DDCreateSurface(&m_Work, 640, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    }
    void TearDown() override
    {
        gfx::SetDrawingBands(0);
        if (lpDTCon) DDUseVirBackBuffer(0);
        DDReleaseSurface(&m_Work);
        cDDFixture::TearDown();
    }

    static gfx::cPixelBuffer& Pixels(DDSURFACEDATA* sd)
    {
        if (lpDTCon) {
            DDRedirectBackBuffer(sd);
            return sd->lpDT->lpSurface->Pixels();
        }
        return sd->lpDDraw->lpSurface->Pixels();
    }
    static std::vector<uint8_t> Bytes(DDSURFACEDATA* sd)
    {
        gfx::cPixelBuffer& p = Pixels(sd);
        return std::vector<uint8_t>(p.Bits(), p.Bits() + static_cast<size_t>(p.Pitch()) * p.Height());
    }
    static void Put(DDSURFACEDATA* sd, const std::vector<uint8_t>& bytes)
    {
        gfx::cPixelBuffer& p = Pixels(sd);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(p.Pitch()) * p.Height());
        std::memcpy(p.Bits(), bytes.data(), bytes.size());
    }
    // Raw values of every kind: opaque, transparent and half-transparent under alpha,
    // the palette's transparent index, anything. With opaqueRows, two rows in three
    // (the first and the last among them) hold opaque pixels only.
    static void Scramble(DDSURFACEDATA* sd, uint32_t seed, bool opaqueRows = false)
    {
        gfx::cPixelBuffer& p = Pixels(sd);
        const uint32_t opaque = p.Bpp() == 4 ? 0xFF000000u : p.Bpp() == 2 ? 0x8000u : 0;
        uint32_t r = seed;
        for (int y = 0; y < p.Height(); ++y)
            for (int x = 0; x < p.Width(); ++x) {
                r = r * 1664525u + 1013904223u;
                uint32_t v = r >> 3;
                switch ((r >> 29) & 3) {
                case 0: v |= 0xFF008000u; break;
                case 1: v &= 0x00FFFF00u; break;
                default: break;
                }
                if (opaqueRows && y % 3 != 1) v |= opaque;
                p.Set(x, y, v);
            }
    }

    DDSURFACEDATA m_Work{};
};

TEST_P(MoveSlicesTest, OnePassEqualsCopyFillAndSliceBlits)
{
    struct Case {
        const char* pName;
        bool bStripes;
        int nA, nPhase, nBand;   // wave: freq, phase, band; stripes: stripe in nBand, offset in nA
        double dAmp;
        int bVertical;
    };
    const Case cases[] = {
        {"wave rows", false, 1, 0, 4, 60.0, 0},
        {"wave rows past the width", false, 3, 10, 1, 700.0, 0},
        {"wave rows one slice", false, 2, 7, 1000, -33.0, 0},
        {"wave rows none", false, 1, 0, 0, 20.0, 0},
        {"wave columns", false, 2, 100, 7, -30.5, 1},
        {"wave columns past the height", false, 1, 5, 1, 500.0, 1},
        {"stripes rows", true, 64, 0, 15, 0, 0},
        {"stripes rows with a rest", true, -9, 0, 13, 0, 0},
        {"stripes columns", true, -500, 0, 7, 0, 1},
        {"stripes columns shifted little", true, 3, 0, 100, 0, 1},
    };
    // Rows of opaque pixels are moved along themselves: the edge rows among them. The
    // drawing on one thread, and in bands (the blits and the pass alike).
    for (int bands : {1, 4})
    for (bool opaqueRows : {false, true}) {
        gfx::SetDrawingBands(bands, 0, 0);
        Scramble(&g_sdBackBuffer, 1, opaqueRows);
        Scramble(&m_Work, 2);
        const std::vector<uint8_t> frame0 = Bytes(&g_sdBackBuffer), work0 = Bytes(&m_Work);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pName) + (opaqueRows ? ", opaque rows" : "") + ", " + std::to_string(bands) +
                         " bands");
            const int size = c.bVertical ? 640 : 480;
            Put(&g_sdBackBuffer, frame0);
            Put(&m_Work, work0);
            DDBltFast(&m_Work, 0, 0, 640, 480, &g_sdBackBuffer, 0, 0, 0);
            DDFillPal(&g_sdBackBuffer, 16);
            DDSetAlphaOp(D3DTOP_DISABLE);
            if (c.bStripes)
                DDBltStripes(&g_sdBackBuffer, 0, 0, 640, 480, c.nBand, c.nA, &m_Work, 0, 0, 0, c.bVertical);
            else
                DDBltWave(&g_sdBackBuffer, 0, 0, 640, 480, c.nA, c.dAmp, c.nPhase, c.nBand, &m_Work, 0, 0, 0, c.bVertical);
            DDResetAlphaOp();
            const std::vector<uint8_t> frame = Bytes(&g_sdBackBuffer), work = Bytes(&m_Work);

            Put(&g_sdBackBuffer, frame0);
            Put(&m_Work, work0);
            DDSLICE slices[kDDMaxSlices];
            const int n = c.bStripes ? DDStripeSlices(size, c.nBand, c.nA, slices, kDDMaxSlices)
                                     : DDWaveSlices(size, c.nA, c.dAmp, c.nPhase, c.nBand, slices, kDDMaxSlices);
            ASSERT_TRUE(DDMoveSlices(&g_sdBackBuffer, &m_Work, slices, n, c.bVertical, 16));
            EXPECT_TRUE(frame == Bytes(&g_sdBackBuffer));
            EXPECT_TRUE(work == Bytes(&m_Work));
        }
    }
}

// Where the result could differ, the blits do the work: an open batch would draw the
// copy after sprites still queued, a tinted vertex colour would tint it.
TEST_P(MoveSlicesTest, RefusedWhereOnlyTheBlitsGiveTheResult)
{
    DDSLICE slices[kDDMaxSlices];
    const int n = DDWaveSlices(480, 1, 10.0, 0, 4, slices, kDDMaxSlices);
    DDSLICE overlapping[2] = {{0, 10, 1}, {5, 10, 2}};
    EXPECT_FALSE(DDMoveSlices(&g_sdBackBuffer, &m_Work, overlapping, 2, 0, 16));
    EXPECT_FALSE(DDMoveSlices(&g_sdBackBuffer, &g_sdBackBuffer, slices, n, 0, 16));
    if (!lpDTCon) return;
    DDBeginBatch(0);
    EXPECT_FALSE(DDMoveSlices(&g_sdBackBuffer, &m_Work, slices, n, 0, 16));
    DDEndBatch();
    DDSetDiffuse(0x80FFFFFFu);
    EXPECT_FALSE(DDMoveSlices(&g_sdBackBuffer, &m_Work, slices, n, 0, 16));
    DDResetDiffuse();
    EXPECT_TRUE(DDMoveSlices(&g_sdBackBuffer, &m_Work, slices, n, 0, 16));
}

// A frame finished in the virtual back buffer reaches the presenter as it does through
// the copy into the back buffer (shown from where it lies at 32 bits, copied at 16).
TEST_P(MoveSlicesTest, AFrameOfTheVirtualBackBufferIsPresentedAsItsCopy)
{
    if (!lpDTCon) return;
    for (int window : {1, 0}) {   // full screen, a 16-bit back buffer has its own layout
        SCOPED_TRACE(window);
        if (window == 0) {
            DDReleaseSurface(&m_Work);
            DDRelease();
            ASSERT_TRUE(Start(1, GetParam().nBpp, 0));
            DDUseVirBackBuffer(1);
        }
        Scramble(&g_sdBackBuffer, 3);
        ASSERT_EQ(1, DDFlip(60));
        const std::vector<uint32_t> shown = m_Presenter.LastFrame();
        DDUseVirBackBuffer(0);   // copies the frame into the back buffer
        ASSERT_EQ(1, DDFlip(60));
        EXPECT_TRUE(shown == m_Presenter.LastFrame());
        EXPECT_EQ(640u * 480u, shown.size());
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, MoveSlicesTest,
                         ::testing::Values(sBackEnd{1, 32}, sBackEnd{1, 16}, sBackEnd{0, 16}, sBackEnd{0, 8}),
                         [](const auto& info) {
                             return std::string(info.param.bD3D ? "Render" : "Blit") + std::to_string(info.param.nBpp);
                         });

} // namespace
} // namespace tv::test
