#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <functional>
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
#include "read_back_host.h"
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

// The running program on the SDL host, where the desktop could show its own box: a
// question and an error that the game asks for are drawn in the game window with the
// program's font instead, and the player answers them there, the question with the
// arrow key and Enter, the error with a click on its OK.
TEST_F(SdlDialog, BoxesOfTheRunningGameAreDrawnInItsWindowAndAnsweredThere)
{
    test::cSdlGameRun run("Direct3D=1\nWindowMode=1\nExit\n");
    cSdlWindow window;
    std::atomic<bool> questionSeen{false};
    std::atomic<bool> errorSeen{false};
    std::atomic<int> okX{0};
    std::atomic<int> okY{0};
    test::cReadBackHost host(window, [&](const std::vector<uint32_t>& seen, int width, SDL_Window*) {
        const int full = cFakeFontEngine::FullWidth(kUiFontHeight);
        const int half = cFakeFontEngine::HalfWidth(kUiFontHeight);
        std::vector<int> xs;
        int y = 0;
        // データを作りますか？ over はい and いいえ; 読み込みに失敗しました！ over OK.
        if (width != 640) return;
        if (test::FindWordRuns(seen, width, kUiText, {10 * full}, xs, y) &&
            test::FindWordRuns(seen, width, kUiText, {2 * full, 3 * full}, xs, y)) {
            questionSeen = true;
        } else if (test::FindWordRuns(seen, width, kUiText, {12 * full}, xs, y) &&
                   test::FindWordRuns(seen, width, kUiText, {2 * half}, xs, y)) {
            okX = xs[0];
            okY = y;
            errorSeen = true;
        }
    });
    SetDialogHost(&host);
    std::atomic<bool> done{false};
    std::atomic<int> question{-1};
    std::atomic<int> error{-1};
    std::thread player([&] {
        for (int i = 0; i < 10000 && !done && !questionSeen; ++i) RealSleepMs(1);
        test::PushKey(window.Handle(), SDL_SCANCODE_RIGHT, SDLK_RIGHT);   // to いいえ
        test::PushKey(window.Handle(), SDL_SCANCODE_RETURN, SDLK_RETURN);
        for (int i = 0; i < 10000 && !done && !errorSeen; ++i) RealSleepMs(1);
        test::PushClick(window.Handle(), okX, okY);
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
    EXPECT_TRUE(questionSeen);
    EXPECT_TRUE(errorSeen);
    EXPECT_EQ(IDNO, question.load());
    EXPECT_EQ(IDOK, error.load());
    EXPECT_TRUE(m_pBoxes->Texts().empty());   // the desktop's box was not used
    // The error is also on stderr and in the report log.
    const std::string utf8 = test::U8(u8"読み込みに失敗しました！");
    EXPECT_NE(std::string::npos, err.find(utf8)) << err;
    EXPECT_NE(std::string::npos, run.m_Dir.ReadFile("Report_Game.txt").find(utf8));
}

// A play screen that only waits: the quit question is asked outside the title.
class cWaitingPlay final : public cPlaySceneBase {
public:
    cWaitingPlay() { m_StateTable = {[](cScene*) {}}; }
    void Update() override { RunStates(); }
};

struct sHeldEscapeCase {
    const char* name;
    bool beforeTheQuestion;   // the repeats come before the question opens (they reach
                              // the game window), else while it is up
};

// Escape held during play in a window: the keyboard's repeats of it, whether they reach
// the game window or the question, neither answer the question nor ask it again; Enter,
// pressed while it is up, answers Yes.
TEST_F(SdlDialog, HeldEscapeAsksOnceAndItsRepeatsAreNoAnswer)
{
    for (const sHeldEscapeCase& c : {sHeldEscapeCase{"repeats while the question is up", false},
                                     sHeldEscapeCase{"repeats before it opens, then No by a click", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        test::cSdlGameRun run("Direct3D=1\nWindowMode=1\nExit\n");
        SetSceneFactory(SCENE_TITLE, [] { return new cWaitingPlay; });
        SetSceneFactory(SCENE_PLAY, [] { return new cWaitingPlay; });
        g_SceneManager.m_nCurrent = SCENE_PLAY;
        cSdlWindow window;
        std::atomic<int> questionShown{0};
        std::atomic<int> noX{0}, noY{0};
        test::cReadBackHost host(window, [&](const std::vector<uint32_t>& seen, int width, SDL_Window*) {
            const int full = cFakeFontEngine::FullWidth(kUiFontHeight);
            std::vector<int> xs;
            int y = 0;
            // 終了しますか？ over はい and いいえ.
            if (test::FindWordRuns(seen, width, kUiText, {7 * full}, xs, y) &&
                test::FindWordRuns(seen, width, kUiText, {2 * full, 3 * full}, xs, y)) {
                noX = xs[1];
                noY = y;
                ++questionShown;
            }
        });
        SetDialogHost(&host);
        std::atomic<bool> done{false};
        std::atomic<int> openAfterRepeats{-1};
        std::atomic<int> opensAfterNo{-1};
        std::thread player([&] {
            auto until = [&](const std::function<bool()>& what) {
                for (int i = 0; i < 10000 && !done && !what(); ++i) RealSleepMs(1);
                return what();
            };
            auto escape = [&](uint32_t type, bool repeat) {
                test::PushKeyEvent(window.Handle(), type, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, repeat);
            };
            auto repeatsAndUp = [&] {
                for (int i = 0; i < 5; ++i) escape(SDL_KEYDOWN, true);
                escape(SDL_KEYUP, false);
            };
            auto script = [&] {
                if (!until([&] { return g_uFramesPresented.load() >= 10; })) return;
                escape(SDL_KEYDOWN, false);
                if (c.beforeTheQuestion) repeatsAndUp();
                if (!until([&] { return questionShown.load() > 0; })) return;
                if (!c.beforeTheQuestion) {
                    const int keys = host.m_nKeys.load();
                    repeatsAndUp();
                    // Until the dialogs were given the six, and one frame more was shown
                    // (or the question closed).
                    until([&] { return host.m_nKeys.load() >= keys + 6; });
                    const int shown = host.m_nShown.load();
                    until([&] { return host.m_nShown.load() > shown || host.m_nClosed.load() > 0; });
                    openAfterRepeats = host.m_nOpened.load() - host.m_nClosed.load();
                    test::PushKey(window.Handle(), SDL_SCANCODE_RETURN, SDLK_RETURN);
                } else {
                    test::PushClick(window.Handle(), noX, noY);
                    if (!until([&] { return host.m_nClosed.load() > 0; })) return;
                    const uint64_t frames = g_uFramesPresented.load();
                    until([&] { return g_uFramesPresented.load() >= frames + 20 || host.m_nOpened.load() > 1; });
                    opensAfterNo = host.m_nOpened.load();
                    // A new press asks again, and Enter answers Yes.
                    const int shown = questionShown.load();
                    test::PushKey(window.Handle(), SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
                    if (!until([&] { return questionShown.load() > shown && host.m_nOpened.load() == 2; })) return;
                    test::PushKey(window.Handle(), SDL_SCANCODE_RETURN, SDLK_RETURN);
                }
            };
            script();
            // A run the answers did not end is closed without a question (again and
            // again, should questions keep coming).
            for (int i = 0; i < 15000 && !done; ++i) {
                if (i >= 5000 && i % 100 == 0) RaiseCloseSignalForTest();
                RealSleepMs(1);
            }
        });
        const int code = WinMain(run.m_Options, window, window.Presenter());
        done = true;
        player.join();
        SetDialogHost(nullptr);
        EXPECT_EQ(0, code);
        if (!c.beforeTheQuestion) {
            EXPECT_EQ(1, openAfterRepeats.load());   // opened once, still open
            EXPECT_EQ(1, host.m_nOpened.load());
        } else {
            EXPECT_EQ(1, opensAfterNo.load());   // the repeats did not ask again
            EXPECT_EQ(2, host.m_nOpened.load());
        }
        EXPECT_EQ(host.m_nOpened.load(), host.m_nClosed.load());
        EXPECT_FALSE(window.Exists());   // Yes ended the program
    }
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
    host.Show(frame, {0, 0, 640, 480});
    std::vector<uint32_t> backdrop;
    host.Backdrop(backdrop);
    EXPECT_EQ(640u * 480u, backdrop.size());
    host.EndModal();
    window.Destroy();
}

} // namespace
} // namespace tv
