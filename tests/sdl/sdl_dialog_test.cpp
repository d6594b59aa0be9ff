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

namespace tv {
namespace {

void PushKey(SDL_Window* w, SDL_Scancode code, SDL_Keycode sym)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(w);
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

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
        PushKey(w, SDL_SCANCODE_RETURN, SDLK_RETURN);     // the input method's
        PushText("\xE3\x81\x8B");                         // committed
        PushKey(w, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);     // inert
        PushText("z");
        PushKey(w, SDL_SCANCODE_RETURN, SDLK_RETURN);     // OK
    });
    std::thread worker([&] {
        for (int i = 0; i < 10000 && !done && g_uFramesPresented.load() < 10; ++i) RealSleepMs(1);
        // As the ranking entry and the options screen ask for it.
        WindowScreenHost().EditName(name);
        nameDone = g_NameDialogDone.load();
        PushKey(window.Handle(), SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);   // the game's Esc closes it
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
