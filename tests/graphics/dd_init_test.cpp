// Start-up of the drawing layer: formats and colour layouts per depth and mode, texture
// sizing, vertical sync from the display's refresh rate, and presented frames.
#include "graphics/dd_fixture.h"

#include <cmath>

#include "base/clock.h"
#include "kernel/timers.h"

namespace tv::test {
namespace {

using gfx::ePixelFormat;

// True only when the shift and the mask of all four channels agree. The masks are channel maxima
// before shifting: 31 for five bits, 63 for six.
bool SameLayout(const DDCOLORFORMAT& a, const DDCOLORFORMAT& b)
{
    return a.nRShift == b.nRShift && a.nGShift == b.nGShift && a.nBShift == b.nBShift && a.nAShift == b.nAShift &&
           a.nRMask == b.nRMask && a.nGMask == b.nGMask && a.nBMask == b.nBMask && a.nAMask == b.nAMask;
}

class DDInitTest : public cDDFixture {};

// Two layouts are kept: g_ColorFormat follows the textures and g_BackColorFormat the back buffer.
// They part only at 16 bits full screen, where textures keep an alpha bit and the back buffer is
// 5-6-5; at 32 bits the second stays empty.
TEST_F(DDInitTest, FormatsAndColourLayoutsByDepthAndMode)
{
    struct Case { int bpp, window; ePixelFormat back, texture; DDCOLORFORMAT layout, backLayout; };
    const DDCOLORFORMAT l1555{10, 5, 0, 15, 31, 31, 31, 1}, l565{11, 5, 0, 16, 31, 63, 31, 0};
    const DDCOLORFORMAT l8888{16, 8, 0, 24, 255, 255, 255, 255}, none{};
    const Case cases[] = {
        {32, 1, ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, l8888, none},
        {32, 0, ePixelFormat::X8R8G8B8, ePixelFormat::A8R8G8B8, l8888, none},
        {16, 1, ePixelFormat::A1R5G5B5, ePixelFormat::A1R5G5B5, l1555, l1555},
        {16, 0, ePixelFormat::R5G6B5, ePixelFormat::A1R5G5B5, l1555, l565},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Start(1, c.bpp, c.window)) << c.bpp << "/" << c.window;
        ASSERT_NE(lpDTCon, nullptr);
        EXPECT_EQ(lpDTCon->fmtBack, c.back);
        EXPECT_EQ(lpDTCon->fmtTexture, c.texture);
        EXPECT_EQ(lpDevice->BackBuffer()->Format(), c.back);
        EXPECT_TRUE(SameLayout(g_ColorFormat, c.layout)) << c.bpp << "/" << c.window;
        EXPECT_TRUE(SameLayout(g_BackColorFormat, c.backLayout)) << c.bpp << "/" << c.window;
        EXPECT_EQ(g_sdVirBackBuffer.lpDT->lpTexture->Format(), c.texture);
        EXPECT_EQ(m_Presenter.IsFullScreen(), c.window == 0);
        EXPECT_TRUE(g_bDDReady);
        DDRelease();
        // Emptied by hand so that the next case sees only what its own Start writes.
        g_BackColorFormat = DDCOLORFORMAT{};
        EXPECT_EQ(lpDTCon, nullptr);
    }
    for (int bpp : {8, 24}) EXPECT_FALSE(Start(1, bpp, 1)) << bpp;
}

// Each side is rounded up to a power of two on its own, 300 to 512 and 200 to 256; a square-only
// device then takes the larger side for both, 512 by 512. A side of 1 is already a power of two
// and stays.
TEST_F(DDInitTest, TextureSizesFollowTheDeviceCapabilities)
{
    struct Case { bool pow2, square; int w, h, tw, th; };
    const Case cases[] = {
        {true, true, 300, 200, 512, 512}, {true, false, 300, 200, 512, 256}, {false, false, 300, 200, 300, 200},
        {true, false, 640, 480, 1024, 512}, {false, true, 64, 16, 64, 64}, {true, false, 256, 1, 256, 1},
    };
    for (const Case& c : cases) {
        g_DDDeviceCaps.m_bPow2 = c.pow2;
        g_DDDeviceCaps.m_bSquareOnly = c.square;
        // The limit lies far above the largest expected side, 1024, so rounding alone decides the
        // sizes.
        g_DDDeviceCaps.m_nMaxTextureWidth = g_DDDeviceCaps.m_nMaxTextureHeight = 4096;
        ASSERT_TRUE(Start(1, 32, 1));
        DDSURFACEDATA sd{};
        ASSERT_TRUE(DDCreateSurface(&sd, c.w, c.h, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
        // The record keeps the size asked for; only the texture behind it grows.
        EXPECT_EQ(sd.nWidth, c.w);
        EXPECT_EQ(sd.nHeight, c.h);
        EXPECT_EQ(sd.nTexWidth, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(sd.nTexHeight, c.th) << c.w << "x" << c.h;
        DDFreeSurface(&sd);
        DDRelease();
    }
}

TEST_F(DDInitTest, VerticalSyncStaysOnlyAtSixtyHertz)
{
    for (int hz : {59, 60, 75}) {
        // Set before Start, which is where the request for vertical sync is kept or dropped. The
        // outcome has to agree in the global, the presenter and the device's parameters.
        m_Presenter.SetRefreshRateHz(hz);
        ASSERT_TRUE(Start(1, 32, 1, 1));
        EXPECT_EQ(g_bDDVSync, hz == 60 ? 1 : 0) << hz;
        EXPECT_EQ(m_Presenter.VSync(), hz == 60) << hz;
        EXPECT_EQ(lpDevice->Params().m_bVSync, hz == 60);
        DDRelease();
    }
}

TEST_F(DDInitTest, WithoutVerticalSyncTheFlipWaitsOnThePacer)
{
    // Due on the third poll at 30 frames per second.
    class cCountingPacer final : public cFramePacer {
    public:
        // Polls count only when the rate given to DDFlip arrives here as 30, so a final count of 3
        // shows both that the rate was passed on and that polling stopped at the first due answer.
        bool FrameDue(int fps) override { return fps == 30 && ++m_nPolls >= 3; }
        int m_nPolls = 0;
    } pacer;
    DDSetFramePacer(&pacer);
    // At 59 Hz the vertical sync asked for below is dropped, which leaves the pacer to hold the
    // flip.
    m_Presenter.SetRefreshRateHz(59);
    ASSERT_TRUE(Start(1, 32, 1, 1));
    EXPECT_EQ(DDFlip(30), 1);
    EXPECT_EQ(pacer.m_nPolls, 3);
    // The pacer is a local object, so the layer must let go of it before the test returns.
    DDSetFramePacer(&AlwaysDuePacer());
}

TEST_F(DDInitTest, TheFrameLimiterSleepsOnceToEachDueTime)
{
    // A clock that counts the game thread's waits: each frame should be one sleep to its
    // due time, where polling in 1 ms steps woke the thread about 16 times a frame.
    class cCountingClock final : public IClock {
    public:
        uint64_t NowMs() override { return m_uNow; }
        void SleepMs(uint32_t ms) override
        {
            // Time moves only through sleeping, so a wait that polled without a sleep would never
            // end here.
            m_uNow += ms;
            ++m_nSleeps;
        }
        uint64_t m_uNow = 5000;
        int m_nSleeps = 0;
    } clock;
    SetClock(&clock);
    ResetTimersForTest();
    // With no pacer set, DDFlip uses its own limiter, which is what this test measures on the
    // counting clock.
    DDSetFramePacer(nullptr);
    m_Presenter.SetRefreshRateHz(59);
    ASSERT_TRUE(Start(1, 32, 1, 1));
    const uint64_t start = clock.m_uNow;
    for (int k = 0; k < 120; ++k) {
        const int before = clock.m_nSleeps;
        ASSERT_EQ(DDFlip(60), 1);
        // Frame k of a window of 60 is presented at the first whole millisecond not
        // before window start + k * 1000 / 60; the window restarts at the 60th frame.
        const int i = k % 60;
        // Frame 59 is due 983.33 ms into the window and so presented at 984, where the next window
        // starts. Frame 60 is therefore due at once, without a sleep; frame 1 comes at 17 ms.
        const uint64_t windowStart = k < 60 ? start : start + 984;
        const double due = static_cast<double>(windowStart) + (1000.0 / 60) * i;
        EXPECT_EQ(clock.m_uNow, static_cast<uint64_t>(std::ceil(due))) << "frame " << k;
        EXPECT_LE(clock.m_nSleeps - before, 1) << "frame " << k;
    }
    EXPECT_EQ(m_Presenter.FrameCount(), 120);
    DDSetFramePacer(&AlwaysDuePacer());
    SetClock(nullptr);
}

TEST_F(DDInitTest, EachFlipPresentsTheFinishedFrame)
{
    ASSERT_TRUE(Start(1, 16, 0));
    for (int i = 0; i < 5; ++i) {
        // Every round has its own blue, 0 to 160 in steps of 40, which stay distinct at five bits,
        // so a stale frame would show in the checks after the loop.
        DDFillRectColor(&g_sdBackBuffer, 0, 0, 640, 480, 0xFF000000u | static_cast<uint32_t>(i * 40));
        DDFillRectColor(&g_sdBackBuffer, 10, 20, 30, 40, 0xFFFF0000);
        EXPECT_EQ(DDFlip(60), 1);
        EXPECT_FALSE(lpDTCon->bInScene);
    }
    ASSERT_EQ(m_Presenter.FrameCount(), 5);
    ASSERT_EQ(m_Presenter.LastWidth(), 640);
    ASSERT_EQ(m_Presenter.LastHeight(), 480);
    const std::vector<uint32_t> frame = m_Presenter.LastFrame();
    // 160 blue through the 5-6-5 back buffer: 20 -> 165.
    EXPECT_EQ(frame[0], 0xFF0000A5u);
    // The rectangle covers columns 10 to 39 and rows 20 to 59: its first and last pixels are red,
    // and the one diagonally past the last is background again.
    EXPECT_EQ(frame[20 * 640 + 10], 0xFFFF0000u);
    EXPECT_EQ(frame[59 * 640 + 39], 0xFFFF0000u);
    EXPECT_EQ(frame[60 * 640 + 40], 0xFF0000A5u);
}

// Start is called again without a DDRelease between, so it has to drop the first device and its
// surfaces by itself.
TEST_F(DDInitTest, ASecondStartReplacesTheFirstDevice)
{
    ASSERT_TRUE(Start(1, 32, 1));
    DDSURFACEDATA sd{};
    ASSERT_TRUE(DDCreateSurface(&sd, 8, 8, 0, 0, 0, 0, 0));
    DDFreeSurface(&sd);
    ASSERT_TRUE(Start(1, 16, 1));
    EXPECT_EQ(lpDevice->BackBuffer()->Format(), ePixelFormat::A1R5G5B5);
    EXPECT_EQ(g_SurfaceList.size(), 2u);   // VirBackBuffer and WorkSD of the new device only
    EXPECT_EQ(DDFlip(60), 1);
}

// A flip on a lost device reports 0 and minimises the window once.
TEST_F(DDInitTest, ALostDeviceMinimisesTheFullScreenWindow)
{
    ASSERT_TRUE(Start(1, 32, 0));
    lpDevice->InjectDeviceLost();
    EXPECT_EQ(DDFlip(60), 0);
    EXPECT_EQ(m_Presenter.MinimizeCount(), 1);
}

TEST_F(DDInitTest, TheVirtualBackBufferIsCopiedOverAtTheFlip)
{
    ASSERT_TRUE(Start(1, 32, 1));
    DDUseVirBackBuffer(1);
    EXPECT_EQ(lpDTCon->lpRestTarget, &g_sdVirBackBuffer);
    DDFillRectColor(&g_sdBackBuffer, 0, 0, 640, 480, 0xFF123456);   // lands in the virtual one
    // Still untouched before the flip, which shows that drawing aimed at g_sdBackBuffer was
    // redirected and not written to both.
    EXPECT_EQ(lpDevice->BackBuffer()->Pixels().Get(0, 0), 0u);
    EXPECT_EQ(DDFlip(60), 1);
    EXPECT_EQ(m_Presenter.LastFrame()[100], 0xFF123456u);
    DDUseVirBackBuffer(0);
    EXPECT_EQ(lpDTCon->lpRestTarget, &g_sdBackBuffer);
}

TEST_F(DDInitTest, BlitDeviceLayoutsAndTheFlipChain)
{
    ASSERT_TRUE(Start(0, 16, 0));
    EXPECT_EQ(lpDTCon, nullptr);
    ASSERT_NE(lpDDCon, nullptr);
    // Unlike the render device's layouts, these have no alpha at all: shift and mask are both 0.
    EXPECT_TRUE(SameLayout(g_ColorFormat, DDCOLORFORMAT{11, 5, 0, 0, 31, 63, 31, 0}));
    // The back buffer is the surface attached to the primary, not one of its own, so that a flip
    // can exchange the two.
    EXPECT_EQ(g_sdBackBuffer.lpDDraw->lpSurface, g_sdPrimary.lpDDraw->lpSurface->AttachedBackBuffer());
    // Entries hold channel values already at the format's depth, not 0 to 255: 31 << 11, 63 << 5
    // and 31 together give FFFF.
    const DDPALENTRY white{31, 63, 31, 0};
    EXPECT_EQ(DDPalToRGB16(&white), 0xFFFF);
    // A second start for a window releases the first set-up.
    ASSERT_TRUE(Start(0, 32, 1));
    EXPECT_TRUE(SameLayout(g_ColorFormat, DDCOLORFORMAT{16, 8, 0, 0, 255, 255, 255, 0}));
    EXPECT_NE(lpDDClipper, nullptr);
    int free = 0, total = 0;
    GetVideoMemoryMB(free, total);
    EXPECT_GT(total, 0);
    // The division drops fractions, so 100 is reached only if free is not below total.
    EXPECT_EQ(free * 100 / total, 100);
}

} // namespace
} // namespace tv::test
