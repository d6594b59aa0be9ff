#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "../support/temp_dir.h"
#include "platform/audio/mixer.h"
#include "base/dialog_host.h"
#include "hosts/sdl/sdl_dialog_host.h"
#include "hosts/sdl/sdl_window.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "shell/scene_fixture.h"
#include "shell/screen_host_window.h"
#include "shell/start_up.h"
#include "shell/win_main.h"
#include "shell/wnd_proc_services.h"
#include "sdl_game_run.h"
#include "support/fake_font_engine.h"
#include "support/game_folder.h"
#include "support/text_runs.h"
#include "support/u8.h"
#include "kernel/log.h"
#include "shell/ui_canvas.h"

namespace tv {
namespace {

void PushText(const char* utf8)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}

void PushComposition(const char* utf8)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
    SDL_PushEvent(&e);
}

class SdlDialog : public test::cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        std::string error;
        ASSERT_TRUE(cSdlWindow::InitVideo(error)) << error;
    }
};

// The running program: a worker asks for the name entry as the ranking screen does;
// the player's keys arrive as SDL events; Escape is inert in the dialog and closes the
// game afterwards.
TEST_F(SdlDialog, NameEntryOpensFromTheWindowServiceAndIsDrivenByKeys)
{
    test::cSdlGameRun run("Direct3D=1\nWindowMode=1\nExit\n");
    cSdlWindow window;
    cSdlDialogHost host(window);
    SetDialogHost(&host);
    std::string name = "aaa";
    std::atomic<bool> done{false};
    std::atomic<int> nameDone{-1};
    std::thread player([&] {
        for (int i = 0; i < 10000 && !done && !host.IsModal(); ++i) RealSleepMs(1);
        SDL_Window* w = window.Handle();
        PushComposition("\xE3\x81\x8B");                 // か being composed
        test::PushKey(w, SDL_SCANCODE_RETURN, SDLK_RETURN);     // the input method's
        PushText("\xE3\x81\x8B");                         // committed
        test::PushKey(w, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);     // inert
        PushText("z");
        test::PushKey(w, SDL_SCANCODE_RETURN, SDLK_RETURN);     // OK
    });
    std::thread worker([&] {
        for (int i = 0; i < 10000 && !done && g_uFramesPresented.load() < 10; ++i) RealSleepMs(1);
        // As the ranking entry and the options screen ask for it.
        WindowScreenHost().EditName(name);
        nameDone = g_NameDialogDone.load();
        test::PushKey(window.Handle(), SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);   // the game's Esc closes it
    });
    int code = WinMain(run.m_Options, window, window.Presenter());
    done = true;
    worker.join();
    player.join();
    SetDialogHost(nullptr);
    EXPECT_EQ(0, code);
    EXPECT_EQ(1, nameDone.load());
    EXPECT_EQ("かz", name);
    EXPECT_FALSE(window.Exists());
}

// The SDL dialog host, reading back on the UI thread what the window shows after each
// dialog frame, and noting where the box's words are.
class cReadBackHost final : public cDialogHost {
public:
    explicit cReadBackHost(cSdlWindow& window) : m_Window(window), m_Inner(window) {}
    void BeginModal() override { m_Inner.BeginModal(); }
    void EndModal() override { m_Inner.EndModal(); }
    void Backdrop(std::vector<uint32_t>& argb) override { m_Inner.Backdrop(argb); }
    void Show(const std::vector<uint32_t>& argb) override
    {
        m_Inner.Show(argb);
        SDL_Renderer* r = SDL_GetRenderer(m_Window.Handle());
        int w = 0, h = 0;
        if (!r || SDL_GetRendererOutputSize(r, &w, &h) != 0 || w != 640 || h != 480) return;
        std::vector<uint32_t> seen(640u * 480u);
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, seen.data(), 640 * 4) != 0) return;
        for (uint32_t& p : seen) p |= 0xFF000000u;
        const int full = cFakeFontEngine::FullWidth(kUiFontHeight);
        const int half = cFakeFontEngine::HalfWidth(kUiFontHeight);
        std::vector<int> xs;
        int y = 0;
        // データを作りますか？ over はい and いいえ; 読み込みに失敗しました！ over OK.
        if (test::FindWordRuns(seen, 640, kUiText, {10 * full}, xs, y) &&
            test::FindWordRuns(seen, 640, kUiText, {2 * full, 3 * full}, xs, y)) {
            m_bQuestionSeen = true;
        } else if (test::FindWordRuns(seen, 640, kUiText, {12 * full}, xs, y) &&
                   test::FindWordRuns(seen, 640, kUiText, {2 * half}, xs, y)) {
            m_nOkX = xs[0];
            m_nOkY = y;
            m_bErrorSeen = true;
        }
    }
    void Poll(std::vector<sUiEvent>& out) override { m_Inner.Poll(out); }
    void Wait(uint32_t ms) override { m_Inner.Wait(ms); }
    void SetTextInput(bool on, const sWindowRect& caret) override { m_Inner.SetTextInput(on, caret); }
    std::string ClipboardText() override { return m_Inner.ClipboardText(); }
    void SetClipboardText(const std::string& utf8) override { m_Inner.SetClipboardText(utf8); }
    void WarpMouse(int x, int y) override { m_Inner.WarpMouse(x, y); }

    std::atomic<bool> m_bQuestionSeen{false};
    std::atomic<bool> m_bErrorSeen{false};
    std::atomic<int> m_nOkX{0};
    std::atomic<int> m_nOkY{0};

private:
    cSdlWindow& m_Window;
    cSdlDialogHost m_Inner;
};

void PushClick(SDL_Window* w, int x, int y)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(w);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// The running program on the SDL host, where the desktop could show its own box: a
// question and an error that the game asks for are drawn in the game window with the
// program's font instead, and the player answers them there, the question with the
// arrow key and Enter, the error with a click on its OK.
TEST_F(SdlDialog, BoxesOfTheRunningGameAreDrawnInItsWindowAndAnsweredThere)
{
    test::cSdlGameRun run("Direct3D=1\nWindowMode=1\nExit\n");
    cSdlWindow window;
    cReadBackHost host(window);
    SetDialogHost(&host);
    std::atomic<bool> done{false};
    std::atomic<int> question{-1};
    std::atomic<int> error{-1};
    std::thread player([&] {
        for (int i = 0; i < 10000 && !done && !host.m_bQuestionSeen; ++i) RealSleepMs(1);
        test::PushKey(window.Handle(), SDL_SCANCODE_RIGHT, SDLK_RIGHT);   // to いいえ
        test::PushKey(window.Handle(), SDL_SCANCODE_RETURN, SDLK_RETURN);
        for (int i = 0; i < 10000 && !done && !host.m_bErrorSeen; ++i) RealSleepMs(1);
        PushClick(window.Handle(), host.m_nOkX, host.m_nOkY);
    });
    std::thread game([&] {
        for (int i = 0; i < 10000 && !done && g_uFramesPresented.load() < 10; ++i) RealSleepMs(1);
        question = MesBox("データを作りますか？", "確認", MB_YESNO);
        error = ErrorBox("読み込みに失敗しました！");
        test::PushKey(window.Handle(), SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);   // the title's Esc closes
    });
    testing::internal::CaptureStderr();
    const int code = WinMain(run.m_Options, window, window.Presenter());
    const std::string err = testing::internal::GetCapturedStderr();
    done = true;
    game.join();
    player.join();
    SetDialogHost(nullptr);
    EXPECT_EQ(0, code);
    EXPECT_TRUE(host.m_bQuestionSeen);
    EXPECT_TRUE(host.m_bErrorSeen);
    EXPECT_EQ(IDNO, question.load());
    EXPECT_EQ(IDOK, error.load());
    EXPECT_TRUE(m_pBoxes->Texts().empty());   // the desktop's box was not used
    // The error is also on stderr and in the report log.
    const std::string utf8 = test::U8(u8"読み込みに失敗しました！");
    EXPECT_NE(std::string::npos, err.find(utf8)) << err;
    EXPECT_NE(std::string::npos, run.m_Dir.ReadFile("Report_Game.txt").find(utf8));
}

TEST_F(SdlDialog, EventsTranslateToDialogEvents)
{
    cSdlWindow window;
    ASSERT_TRUE(window.Create(640, 480, 0, 0));
    cSdlDialogHost host(window);
    std::vector<sUiEvent> out;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LSHIFT;
    host.Translate(e, out);
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, "ab", sizeof e.edit.text);
    host.Translate(e, out);
    e.type = SDL_QUIT;
    host.Translate(e, out);
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(eUiEventKind::KeyDown, out[0].eKind);
    EXPECT_EQ(13, out[0].nKey);
    EXPECT_TRUE(out[0].bShift);
    EXPECT_EQ(eUiEventKind::Composition, out[1].eKind);
    EXPECT_EQ("ab", out[1].strUtf8);
    EXPECT_EQ(eUiEventKind::Close, out[2].eKind);

    // The frame shown while a dialog is up, and the game's own frame after it.
    std::vector<uint32_t> frame(640 * 480, 0xFF123456u);
    host.BeginModal();
    host.Show(frame);
    std::vector<uint32_t> backdrop;
    host.Backdrop(backdrop);
    EXPECT_EQ(640u * 480u, backdrop.size());
    host.EndModal();
    window.Destroy();
}

} // namespace
} // namespace tv
