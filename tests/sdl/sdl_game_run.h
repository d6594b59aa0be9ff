#pragma once
// A run of the program on an SDL window in a test: a game folder written with the
// given System.ini, the fonts and the mixer a run needs, and, when it ends, the
// working folder, the game root, the fonts and the mixer given back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "../support/temp_dir.h"
#include "base/host_path.h"
#include "platform/audio/mixer.h"
#include "shell/start_up.h"
#include "shell/win_main.h"
#include "support/fake_font_engine.h"
#include "support/game_folder.h"

namespace tv::test {

// One key event on the window, as the keyboard brings it (repeat: the keyboard's
// auto-repeat of a held key).
inline void PushKeyEvent(SDL_Window* w, uint32_t type, SDL_Scancode code, SDL_Keycode sym, bool repeat = false)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.windowID = SDL_GetWindowID(w);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

// A key pressed and let go on the window.
inline void PushKey(SDL_Window* w, SDL_Scancode code, SDL_Keycode sym)
{
    PushKeyEvent(w, SDL_KEYDOWN, code, sym);
    PushKeyEvent(w, SDL_KEYUP, code, sym);
}

// A click of the left button at (x, y) of the window.
inline void PushClick(SDL_Window* w, int x, int y)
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

class cSdlGameRun {
public:
    explicit cSdlGameRun(const std::string& systemIni)
    {
        if (!getcwd(m_szCwd, sizeof m_szCwd)) m_szCwd[0] = '\0';
        WriteGameFolder(m_Dir.Path());
        m_Dir.WriteFile("System.ini", systemIni);
        gfx::SetFontEngine(&m_Fonts);
        m_pMixer = MakeMixer();
        SetMixer(m_pMixer.get());
        m_Options.strGameDir = m_Dir.Path().string();
        g_uFramesPresented = 0;
    }
    ~cSdlGameRun()
    {
        EXPECT_EQ(0, chdir(m_szCwd));
        SetGameRoot(m_szCwd);
        gfx::SetFontEngine(nullptr);
        SetMixer(nullptr);
    }
    cSdlGameRun(const cSdlGameRun&) = delete;
    cSdlGameRun& operator=(const cSdlGameRun&) = delete;

    cTempDir m_Dir;
    sLaunchOptions m_Options;

private:
    char m_szCwd[4096] = {};
    cFakeFontEngine m_Fonts;
    std::unique_ptr<cMixer> m_pMixer;
};

} // namespace tv::test
