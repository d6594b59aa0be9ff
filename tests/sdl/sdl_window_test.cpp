#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "../support/temp_dir.h"
#include "platform/audio/mixer.h"
#include "platform/gfx/bmp_decoder.h"
#include "hosts/headless/headless_presenter.h"
#include "hosts/sdl/sdl_message_box.h"
#include "hosts/sdl/sdl_window.h"
#include "base/window_messages.h"
#include "kernel/ui_call.h"
#include "shell/scene_fixture.h"
#include "shell/start_up.h"
#include "shell/win_main.h"
#include "sdl_game_run.h"
#include "support/fake_font_engine.h"
#include "support/game_folder.h"

namespace tv {
namespace {

class SdlDummy : public test::cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        std::string error;
        ASSERT_TRUE(cSdlWindow::InitVideo(error)) << error;
    }
};

TEST_F(SdlDummy, RunStartsPresentsAndEndsOnEscape)
{
    test::cSdlGameRun run("WindowMode=1\nExit\n");
    cSdlWindow window;
    std::atomic<bool> done{false};
    std::thread helper([&] {
        for (int i = 0; i < 10000 && !done; ++i) {
            if (g_uFramesPresented.load() >= 30 && window.Presenter().ShownFrames() > 0) {
                test::PushKey(window.Handle(), SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
                return;
            }
            RealSleepMs(1);
        }
    });
    int code = WinMain(run.m_Options, window, window.Presenter());
    done = true;
    helper.join();
    EXPECT_EQ(0, code);
    EXPECT_GE(g_uFramesPresented.load(), 30u);
    EXPECT_GT(window.Presenter().ShownFrames(), 0u);
    EXPECT_FALSE(thGame.HasHandle());
    EXPECT_FALSE(window.Exists());
    EXPECT_EQ(32u, run.m_Dir.ReadFile("user_data/Window.dat").size());
}

// A 16-bit game in a window: the window takes its depth (the presenter converts the
// frames), so it starts on either back end, shows frames and ends by itself.
TEST_F(SdlDummy, SixteenBitWindowedGameStartsOnEitherBackEnd)
{
    for (const char* ini : {"Direct3D=1\nWindowMode=1\nBpp=16\nExit\n", "Direct3D=0\nWindowMode=1\nBpp=16\nExit\n"}) {
        SCOPED_TRACE(ini);
        TearDown();
        SetUp();
        test::cSdlGameRun run(ini);
        run.m_Options.nFrames = 10;
        cSdlWindow window;
        EXPECT_EQ(0, WinMain(run.m_Options, window, window.Presenter()));
        EXPECT_GE(g_uFramesPresented.load(), 10u);
        EXPECT_GT(window.Presenter().ShownFrames(), 0u);
        EXPECT_NE(std::string::npos, run.m_Dir.ReadFile("Report_Game.txt").find("window, 16 bit"));
        EXPECT_TRUE(m_pBoxes->Texts().empty());
    }
}

TEST_F(SdlDummy, WindowEventsBecomeWindowMessages)
{
    cSdlWindow window;
    ASSERT_TRUE(window.Create(640, 480, 100, 100));
    uint32_t id = SDL_GetWindowID(window.Handle());
    struct sCase {
        uint8_t event;
        std::vector<sWindowEvent> messages;
    } cases[] = {
        {SDL_WINDOWEVENT_CLOSE, {{WM_CLOSE, 0, 0}}},
        {SDL_WINDOWEVENT_FOCUS_GAINED, {{WM_ACTIVATEAPP, 1, 0}}},
        {SDL_WINDOWEVENT_FOCUS_LOST, {{WM_ACTIVATEAPP, 0, 0}}},
        {SDL_WINDOWEVENT_MINIMIZED, {{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_ACTIVATEAPP, 0, 0}}},
        {SDL_WINDOWEVENT_RESTORED, {{WM_SIZE, SIZE_RESTORED, 0}, {WM_ACTIVATEAPP, 1, 0}}},
        {SDL_WINDOWEVENT_MOVED, {{WM_MOVE, 0, 0}}},
        {SDL_WINDOWEVENT_EXPOSED, {{WM_PAINT, 0, 0}}},
    };
    for (const sCase& c : cases) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = c.event;
        std::vector<sWindowEvent> out;
        window.TranslateEvent(e, out);
        ASSERT_EQ(c.messages.size(), out.size()) << int(c.event);
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(c.messages[i].uMessage, out[i].uMessage) << int(c.event);
            EXPECT_EQ(c.messages[i].wParam, out[i].wParam) << int(c.event);
        }
    }
    SDL_Event key;
    SDL_zero(key);
    key.type = SDL_KEYDOWN;
    key.key.windowID = id;
    key.key.keysym.sym = SDLK_ESCAPE;
    std::vector<sWindowEvent> out;
    window.TranslateEvent(key, out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(WM_KEYDOWN, out[0].uMessage);
    EXPECT_EQ(VK_ESCAPE, out[0].wParam);
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    out.clear();
    window.TranslateEvent(quit, out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(WM_CLOSE, out[0].uMessage);
}

// Closing the window is one close, asked once: SDL adds no quit event of its own after
// the close event of the last window (the dummy driver cannot close a window, so what
// SDL reads when it would is checked).
TEST_F(SdlDummy, ClosingTheWindowIsOneClose)
{
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, SDL_TRUE));
}

TEST(SdlPresenterScale, FrameFitsTheDrawingArea)
{
    using eScale = cSdlPresenter::eScale;
    struct sCase {
        int w, h;
        eScale scale;
        SDL_Rect expected;
    } cases[] = {
        {640, 480, eScale::Aspect, {0, 0, 640, 480}},
        {1920, 1080, eScale::Aspect, {240, 0, 1440, 1080}},
        {1920, 1080, eScale::Integer, {320, 60, 1280, 960}},
        {600, 400, eScale::Integer, {33, 0, 533, 400}},   // too small for a whole step
        {1280, 1200, eScale::Aspect, {0, 120, 1280, 960}},
    };
    for (const sCase& c : cases) {
        SDL_Rect r = cSdlPresenter::FrameDestination(c.w, c.h, c.scale);
        EXPECT_EQ(c.expected.x, r.x) << c.w << "x" << c.h;
        EXPECT_EQ(c.expected.y, r.y) << c.w << "x" << c.h;
        EXPECT_EQ(c.expected.w, r.w) << c.w << "x" << c.h;
        EXPECT_EQ(c.expected.h, r.h) << c.w << "x" << c.h;
    }
}

// A window, maximised or sized, shows the frame in whole steps where one fits; full
// screen fills the desktop keeping the aspect. The dialogs map the mouse the same way.
TEST_F(SdlDummy, WindowShowsWholeStepsAndFullScreenFillsTheDesktop)
{
    cSdlWindow window;
    ASSERT_TRUE(window.Create(640, 480, 100, 100));
    using eScale = cSdlPresenter::eScale;
    EXPECT_EQ(eScale::Integer, window.Presenter().CurrentScale());
    window.Presenter().SetFullScreen(true);
    EXPECT_EQ(eScale::Aspect, window.Presenter().CurrentScale());
    window.Presenter().SetFullScreen(false);
    EXPECT_EQ(eScale::Integer, window.Presenter().CurrentScale());
}

// What the window shows, sized to 1200 x 900 while the game runs: the resizable window
// (WindowMode=2) fills it keeping the aspect, pixel for pixel the frame by nearest
// sampling; the other window keeps the frame in whole steps (here one), centred.
TEST_F(SdlDummy, ResizableWindowFillsItsClientAreaTheOtherKeepsWholeSteps)
{
    struct sCase {
        const char* ini;
        SDL_Rect picture;
    } cases[] = {
        {"Direct3D=1\nWindowMode=2\nExit\n", {0, 0, 1200, 900}},
        {"Direct3D=1\nWindowMode=1\nExit\n", {280, 210, 640, 480}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.ini);
        TearDown();
        SetUp();
        test::cSdlGameRun run(c.ini);
        cSdlWindow window;
        std::vector<uint32_t> shown;
        std::vector<uint32_t> output;
        int ow = 0, oh = 0;
        std::atomic<bool> done{false};
        auto waitFrames = [&](uint64_t n) {
            for (int i = 0; i < 10000 && !done && g_uFramesPresented.load() < n; ++i) RealSleepMs(1);
        };
        std::thread helper([&] {
            waitFrames(10);
            CallOnUi([&] { return SDL_SetWindowSize(window.Handle(), 1200, 900), intptr_t{0}; }, 0);
            waitFrames(g_uFramesPresented.load() + 10);
            CallOnUi(
                [&] {
                    SDL_Renderer* r = SDL_GetRenderer(window.Handle());
                    if (SDL_GetRendererOutputSize(r, &ow, &oh) != 0) return intptr_t{0};
                    output.resize(static_cast<size_t>(ow) * oh);
                    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, output.data(), ow * 4);
                    window.Presenter().CopyShown(shown);
                    return intptr_t{0};
                },
                0);
            test::PushKey(window.Handle(), SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        });
        EXPECT_EQ(0, WinMain(run.m_Options, window, window.Presenter()));
        done = true;
        helper.join();
        ASSERT_EQ(1200, ow);
        ASSERT_EQ(900, oh);
        ASSERT_EQ(640u * 480u, shown.size());
        // The frame's pixels where the picture is (sampled at the centre of each frame
        // pixel's cell), black outside it.
        const SDL_Rect& p = c.picture;
        int wrong = 0, lit = 0;
        for (int sy = 0; sy < 480; sy += 7) {
            for (int sx = 0; sx < 640; sx += 7) {
                const int dx = p.x + (2 * sx + 1) * p.w / (2 * 640);
                const int dy = p.y + (2 * sy + 1) * p.h / (2 * 480);
                const uint32_t want = shown[static_cast<size_t>(sy) * 640 + sx] | 0xFF000000u;
                wrong += (output[static_cast<size_t>(dy) * ow + dx] | 0xFF000000u) != want;
                lit += want != 0xFF000000u;
            }
        }
        EXPECT_EQ(0, wrong);
        EXPECT_GT(lit, 100);   // the frame has something to see
        int outside = 0;
        for (int y = 0; y < oh; y += 5)
            for (int x = 0; x < ow; x += 5)
                if (x < p.x || y < p.y || x >= p.x + p.w || y >= p.y + p.h)
                    outside += (output[static_cast<size_t>(y) * ow + x] & 0xFFFFFFu) != 0;
        EXPECT_EQ(0, outside);
    }
}

// A frame handed over whole shows the same pixels on the window and on the headless
// presenter as one copied from the caller's rows; a frame of another size is copied.
TEST_F(SdlDummy, TakenFramesShowTheSamePixelsOnBothPresenters)
{
    cSdlWindow window;
    ASSERT_TRUE(window.Create(640, 480, 100, 100));
    cHeadlessPresenter headless;
    std::vector<uint32_t> frame(640 * 480);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    std::vector<uint32_t> given = frame, shown;
    ASSERT_TRUE(window.Presenter().PresentTakenFrame(given, 640, 480));
    window.ServeFrames();
    window.Presenter().CopyShown(shown);
    EXPECT_TRUE(shown == frame);
    given = frame;
    ASSERT_TRUE(headless.PresentTakenFrame(given, 640, 480));
    EXPECT_TRUE(headless.LastFrame() == frame);
    EXPECT_EQ(640, headless.LastWidth());

    std::vector<uint32_t> small(20 * 10, 0xFF445566u);
    ASSERT_TRUE(window.Presenter().PresentTakenFrame(small, 20, 10));
    window.ServeFrames();
    window.Presenter().CopyShown(shown);
    EXPECT_EQ(0xFF445566u, shown[0]);
    EXPECT_EQ(0xFF000000u, shown[20]);   // the rest of the window's frame is black
    const std::vector<uint32_t> smallFrame(20 * 10, 0xFF445566u);
    EXPECT_EQ(smallFrame, small);   // copied, so left with the caller
    ASSERT_TRUE(headless.PresentTakenFrame(small, 20, 10));
    EXPECT_EQ(smallFrame, headless.LastFrame());
    EXPECT_EQ(10, headless.LastHeight());
}

TEST_F(SdlDummy, VSyncPresentWaitsForTheUiOnlyWithinItsBound)
{
    cSdlWindow window;
    ASSERT_TRUE(window.Create(640, 480, 100, 100));
    window.Presenter().SetVSync(true);
    std::vector<uint32_t> frame(640 * 480, 0xFF112233u);
    std::atomic<bool> returned{false};
    std::thread game([&] {
        window.Presenter().PresentFrame(frame.data(), 640, 480, 640);
        returned = true;
    });
    // Nobody serves the UI: the present gives up after its bound.
    for (int i = 0; i < 3000 && !returned; ++i) RealSleepMs(1);
    EXPECT_TRUE(returned);
    game.join();
    window.ServeFrames();
    EXPECT_EQ(1u, window.Presenter().ShownFrames());
}

// A capture asked for by frame number: the present of that frame waits until the UI
// thread has shown it, so the picture written is that frame even when the next ones
// follow at once; a frame that is never shown is reported, not silently skipped.
TEST_F(SdlDummy, CaptureWritesTheFrameShownUnderItsNumber)
{
    test::cTempDir dir;
    cSdlWindow window;
    ASSERT_TRUE(window.Create(640, 480, 100, 100));
    const std::string two = (dir.Path() / "two.bmp").string();
    const std::string nine = (dir.Path() / "nine.bmp").string();
    window.Presenter().RequestCapture(2, two);
    window.Presenter().RequestCapture(9, nine);
    auto pixel = [](uint32_t n, int x, int y) {
        return 0xFF000000u | (n << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) | static_cast<uint32_t>(x & 0xFF);
    };
    std::atomic<bool> done{false};
    std::thread game([&] {
        std::vector<uint32_t> frame(640 * 480);
        for (uint32_t n = 1; n <= 3; ++n) {
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) frame[static_cast<size_t>(y) * 640 + x] = pixel(n * 40, x, y);
            window.Presenter().PresentFrame(frame.data(), 640, 480, 640);
        }
        done = true;
    });
    for (int i = 0; i < 5000 && !done; ++i) {
        window.ServeFrames();
        RealSleepMs(1);
    }
    game.join();
    window.ServeFrames();

    gfx::cBmpImage image;
    std::string error;
    const std::string bytes = dir.ReadFile("two.bmp");
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error)) << error;
    ASSERT_EQ(640, image.m_nWidth);
    ASSERT_EQ(480, image.m_nHeight);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) wrong += image.PixelAt(x, y) != pixel(80, x, y);
    EXPECT_EQ(0, wrong);
    const std::vector<std::string> failed = window.Presenter().FailedCaptures();
    ASSERT_EQ(1u, failed.size());
    EXPECT_NE(std::string::npos, failed[0].find(nine));
    EXPECT_NE(std::string::npos, failed[0].find("not shown"));
}

// The desktop toolkit's box has no Japanese glyphs on an ordinary desktop: it is asked
// only for plain ASCII, and a box it cannot show is not shown (stderr has the text).
TEST(SdlDesktopBox, OnlyPlainAsciiIsLeftToTheDesktopsBox)
{
    const struct {
        const char* text;
        const char* caption;
        bool shown;
    } cases[] = {
        {"Cannot open the window.", "Error", true},
        {"line one\r\nline two\ttabbed", "Error", true},
        {"data\\System.dat の読み込みに失敗しました！", "エラー", false},
        {"Would you like to restart the game?", "二重起動", false},
        {"bell\a", "Error", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, DesktopBoxCanShow(c.text, c.caption)) << c.text;
}

TEST_F(SdlDummy, BoxFromAWorkerIsShownByTheUiThreadOrAnsweredCautiously)
{
    auto boxes = std::make_shared<cSdlMessageBoxBackend>([] { return static_cast<SDL_Window*>(nullptr); });
    // The dummy driver has no desktop box: the backend says so on the UI thread ...
    ASSERT_TRUE(IsUiThread());
    EXPECT_EQ(kBoxNotShown, boxes->Show("text", "caption", MB_YESNO));
    // ... and the box service, with nothing else to show it on, gives a worker the
    // cautious answer.
    SetMessageBoxBackend(boxes);
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = ShowMessageBox("text", "caption", MB_YESNO); });
    for (int i = 0; i < 3000 && answer < 0; ++i) {
        ServeUiSends();
        RealSleepMs(1);
    }
    worker.join();
    EXPECT_EQ(IDNO, answer.load());
    SetMessageBoxBackend(m_pBoxes);
}

} // namespace
} // namespace tv
