// The window on a real X screen that no window manager looks after: these tests run
// under Xvfb with SDL's x11 driver (the ctest sdl_x11_screen) and are skipped under any
// other driver. What they check is read back from the X screen itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(TV_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

#include <cstring>
#include <vector>

#include "base/clock.h"
#include "base/window_messages.h"
#include "hosts/sdl/sdl_window.h"
#include "shell/scene_fixture.h"

namespace tv {
namespace {

class SdlX11 : public test::cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        std::string error;
        ASSERT_TRUE(cSdlWindow::InitVideo(error)) << error;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0) GTEST_SKIP() << "needs SDL's x11 driver (ctest sdl_x11_screen)";
#if !defined(TV_HAVE_X11) || !defined(SDL_VIDEO_DRIVER_X11)
        GTEST_SKIP() << "built without X11";
#endif
    }
};

#if defined(TV_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
struct sScreen {
    int nWidth = 0, nHeight = 0;
    std::vector<uint32_t> vPixels;   // 0xRRGGBB
    uint32_t At(int x, int y) const { return vPixels[static_cast<size_t>(y) * nWidth + x]; }
};

// The whole X screen as the X server shows it.
sScreen ReadScreen(SDL_Window* window)
{
    sScreen screen;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return screen;
    Display* display = info.info.x11.display;
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return screen;
    screen.nWidth = attributes.width;
    screen.nHeight = attributes.height;
    screen.vPixels.resize(static_cast<size_t>(screen.nWidth) * screen.nHeight);
    for (int y = 0; y < screen.nHeight; ++y)
        for (int x = 0; x < screen.nWidth; ++x)
            screen.vPixels[static_cast<size_t>(y) * screen.nWidth + x] =
                static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return screen;
}

// Frame pixels, sampled every few, that the screen does not show at the centre of
// their cell in `picture` (where the frame is drawn on the screen).
int MissedPixels(const sScreen& screen, const std::vector<uint32_t>& frame, const SDL_Rect& picture)
{
    int missed = 0;
    for (int sy = 0; sy < kPresentHeight; sy += 5) {
        for (int sx = 0; sx < kPresentWidth; sx += 5) {
            const int dx = picture.x + (2 * sx + 1) * picture.w / (2 * kPresentWidth);
            const int dy = picture.y + (2 * sy + 1) * picture.h / (2 * kPresentHeight);
            const bool inside = dx >= 0 && dy >= 0 && dx < screen.nWidth && dy < screen.nHeight;
            missed += !inside || screen.At(dx, dy) != (frame[static_cast<size_t>(sy) * kPresentWidth + sx] & 0xFFFFFFu);
        }
    }
    return missed;
}
#endif

// Full screen on a screen larger than the frame: the window covers the display and
// the whole frame is seen on it, scaled; back in a window, the window has its own
// place and size again and shows the frame unscaled, the screen black around it.
TEST_F(SdlX11, FullScreenCoversTheDisplayAndTheWindowComesBackWhole)
{
#if defined(TV_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    cSdlWindow window;
    ASSERT_TRUE(window.Create(kPresentWidth, kPresentHeight, 100, 100));
    window.Show(false);
    // A cell of its own colour every 40 dots, none of them black.
    std::vector<uint32_t> frame(static_cast<size_t>(kPresentWidth) * kPresentHeight);
    for (int y = 0; y < kPresentHeight; ++y)
        for (int x = 0; x < kPresentWidth; ++x)
            frame[static_cast<size_t>(y) * kPresentWidth + x] =
                0xFF000080u | static_cast<uint32_t>((x / 40) * 16) << 16 | static_cast<uint32_t>((y / 40) * 20) << 8;
    auto showFor = [&](bool fullScreen) {
        window.Presenter().SetFullScreen(fullScreen);
        std::vector<sWindowEvent> events;
        for (int i = 0; i < 30; ++i) {
            std::vector<uint32_t> given = frame;
            ASSERT_TRUE(window.Presenter().PresentTakenFrame(given, kPresentWidth, kPresentHeight));
            window.ServeFrames();
            window.PollEvents(events);
            RealSleepMs(10);
        }
    };
    SDL_Rect display;
    ASSERT_EQ(0, SDL_GetDisplayBounds(0, &display));
    ASSERT_GT(display.w, kPresentWidth) << "a screen larger than the frame";

    showFor(true);
    sScreen screen = ReadScreen(window.Handle());
    ASSERT_EQ(display.w, screen.nWidth);
    EXPECT_EQ(0, MissedPixels(screen, frame,
                              cSdlPresenter::FrameDestination(display.w, display.h, cSdlPresenter::eScale::Aspect)));

    showFor(false);
    screen = ReadScreen(window.Handle());
    const sWindowRect client = window.ClientRectOnScreen();
    EXPECT_EQ(kPresentWidth, client.nRight - client.nLeft);
    EXPECT_EQ(kPresentHeight, client.nBottom - client.nTop);
    const SDL_Rect unscaled{client.nLeft, client.nTop, kPresentWidth, kPresentHeight};
    EXPECT_EQ(0, MissedPixels(screen, frame, unscaled));
    int litOutside = 0;
    for (int y = 0; y < screen.nHeight; y += 8)
        for (int x = 0; x < screen.nWidth; x += 8)
            if (x < unscaled.x || y < unscaled.y || x >= unscaled.x + unscaled.w || y >= unscaled.y + unscaled.h)
                litOutside += screen.At(x, y) != 0;
    EXPECT_EQ(0, litOutside) << "the window is larger than its frame";
#endif
}

} // namespace
} // namespace tv
