// The blit device's end of frame: the presenter receives the back buffer's frame, with
// the palette applied at 8 bits, by a copy or by a flip of the chain.
#include "graphics/blt_fixture.h"
#include "graphics/dd_ddraw_present.h"
#include "base/clock.h"

namespace tv::test {
namespace {

// Tears down in the reverse order of use: the present mode, the sync flag and the stage source are
// globals that the base fixtures don't reset, so a value left by one test would steer the next.
// The source is a pointer to m_StageRate, which dies with the fixture, so it is withdrawn first.
class BltPresentTest : public cBltFixture {
protected:
    void TearDown() override
    {
        g_bDDBltPresent = 1;
        g_bDDVSync = 0;
        DDSetStageFrameRateSource(nullptr);
        cBltFixture::TearDown();
    }
    cFixedStageFrameRate m_StageRate;
};

TEST_F(BltPresentTest, ThePresenterReceivesTheBackBuffersFrame)
{
    struct Case { const char* name; int bpp, window, bltPresent; uint32_t raw, shown; };
    // Raw 5 is a palette index, set below to 10, 20, 30 and so shown as 0A141E. Raw F81F in 5-6-5
    // is red 31, green 0, blue 31, widened to FF00FF. The presenter's pixels carry alpha FF in
    // every case.
    const Case cases[] = {
        {"8 bits, copied", 8, 0, 1, 5, 0xFF0A141Eu},
        {"8 bits, flipped", 8, 0, 0, 5, 0xFF0A141Eu},
        {"16 bits, flipped", 16, 0, 0, 0xF81Fu, 0xFFFF00FFu},
        {"32 bits, copied", 32, 0, 1, 0x123456u, 0xFF123456u},
        {"window", 32, 1, 0, 0x654321u, 0xFF654321u},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Start(0, c.bpp, c.window)) << c.name;
        g_bDDBltPresent = c.bltPresent;
        if (c.bpp == 8) {
            const gfx::cPaletteEntry entry{10, 20, 30, gfx::kPalReserved};
            ASSERT_EQ(lpDDPal->SetEntries(5, 1, &entry), gfx::kGfxOk);
        }
        DDFillRectColor(&g_sdBackBuffer, 0, 0, 640, 480, c.raw);
        // The presenter outlives each Start, so its count runs on through the cases and only the
        // difference counts.
        const int before = m_Presenter.FrameCount();
        EXPECT_EQ(DDFlip(60), 1) << c.name;
        EXPECT_EQ(m_Presenter.FrameCount(), before + 1) << c.name;
        ASSERT_EQ(m_Presenter.LastWidth(), 640);
        const std::vector<uint32_t> frame = m_Presenter.LastFrame();
        EXPECT_EQ(frame[0], c.shown) << c.name;
        EXPECT_EQ(frame[479 * 640 + 639], c.shown) << c.name;
        DDRelease();
    }
}

TEST_F(BltPresentTest, AFastStageCopiesInsteadOfFlipping)
{
    // A flip hands the back buffer the old front; a copy leaves the frame in it.
    for (int stageFps : {60, 120}) {
        ASSERT_TRUE(Start(0, 32, 0));
        g_bDDBltPresent = 0;
        m_StageRate.m_nFps = stageFps;
        DDSetStageFrameRateSource(&m_StageRate);
        DDFillRectColor(&g_sdBackBuffer, 0, 0, 640, 480, 0x00FF00u);
        DDFlip(60);
        EXPECT_EQ(m_Presenter.LastFrame()[0], 0xFF00FF00u) << stageFps;
        // Both rounds ask for a flip. At 60 the buffer reads 0, the old front that was never
        // filled; at 120, above the 60 passed to DDFlip, the green is still there.
        EXPECT_EQ(g_sdBackBuffer.lpDDraw->lpSurface->Pixels().Get(0, 0), stageFps > 60 ? 0x00FF00u : 0u) << stageFps;
        DDRelease();
    }
}

TEST_F(BltPresentTest, TheWindowCopyWaitsForTheNextBlankUnlessAStageRunsFaster)
{
    cVirtualClock clock(1000);
    SetClock(&clock);
    struct Case { int vsync, stageFps; uint64_t after; };
    // At 60 Hz the blank after 1000 ms falls at 1017 ms.
    const Case cases[] = {{0, 60, 1017}, {1, 60, 1017}, {0, 120, 1000}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Start(0, 32, 1, c.vsync));
        m_Presenter.SetRefreshRateHz(60);
        m_StageRate.m_nFps = c.stageFps;
        DDSetStageFrameRateSource(&m_StageRate);
        // A waiting flip moves the clock on to 1017, so each case has to be put back to 1000.
        clock.Set(1000);
        DDFlip(60);
        EXPECT_EQ(clock.NowMs(), c.after) << c.vsync << " " << c.stageFps;
        DDRelease();
    }
    DDSetStageFrameRateSource(nullptr);
    SetClock(nullptr);
}

// No device is started: DDChooseBltPresent decides from the two flags, the presenter's refresh
// rate and the game's rate. The result 1 means copy and 0 flip, so 50 Hz copies for a game at 60
// while 75 Hz flips.
TEST_F(BltPresentTest, FullScreenFlipsOnlyWithVerticalSyncOnADisplayAsFastAsTheGame)
{
    struct Case { int window, vsync, hz, expected; };
    const Case cases[] = {{1, 1, 60, 1}, {0, 0, 60, 1}, {0, 1, 60, 0}, {0, 1, 75, 0}, {0, 1, 50, 1}};
    for (const Case& c : cases) {
        g_bDDWindow = c.window;
        g_bDDVSync = c.vsync;
        m_Presenter.SetRefreshRateHz(c.hz);
        DDChooseBltPresent(60);
        EXPECT_EQ(g_bDDBltPresent, c.expected) << c.window << c.vsync << " " << c.hz;
    }
}

} // namespace
} // namespace tv::test
