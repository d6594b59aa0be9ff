// Program entry: the options, the platform (an SDL window, or none with --headless)
// and the run.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"
#include "hosts/headless/headless_presenter.h"
#include "hosts/headless/headless_window.h"
#include "base/message_box.h"
#include "base/dialog_host.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_dialog_host.h"
#include "hosts/sdl/sdl_display_loss.h"
#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_message_box.h"
#include "hosts/sdl/sdl_window.h"
#include "shell/app_version.h"
#include "shell/main_window.h"
#include "kernel/thread.h"
#include "shell/win_main.h"

namespace {
// The options; with --help also what a player needs to know to start (to stdout then,
// so that it can be paged or searched).
void PrintUsage(std::FILE* out, bool full)
{
    // The text is itself the format string, so a percent sign added here must be doubled, as the
    // backslashes below are. This part is printed for a rejected option too, not just for --help.
    std::fprintf(out,
                 "usage: trelvane [--game-dir DIR] [--headless] [--from-editor] [--frames N]\n"
                 "                [--screenshot FRAME:FILE]... [stage-file]\n"
                 "       trelvane --help | --version\n"
                 "  --game-dir DIR          the game folder (default: the working directory)\n"
                 "  --headless              run without a window: nothing is shown and no key is\n"
                 "                          read, so it plays until --frames N or Ctrl+C ends it\n"
                 "  --from-editor           started for test play (no quit question)\n"
                 "  --frames N              close by itself after N frames (N is 1 or more)\n"
                 "  --screenshot FRAME:FILE write the window's picture of frame FRAME (1 = the\n"
                 "                          first) to FILE as a BMP; repeatable; needs a window\n"
                 "  stage-file              a stage to play at once (relative to the game folder)\n"
                 "  --help, --version       this text, or the program's version, on stdout\n");
    // A rejected option gets the summary alone, which keeps the error line printed just before it
    // in sight.
    if (!full) return;
    std::fprintf(out,
                 "\n"
                 "keys (the game's key configuration, user_data\\KeyConfig.dat, may change them):\n"
                 "  arrow keys              move\n"
                 "  Z X C V A S D F         buttons 1-8: Z confirms and jumps, X cancels and shoots\n"
                 "  Space                   pause\n"
                 "  F1, F2                  save a replay of this or the previous attempt\n"
                 "  F3                      at a stage's result, enter it into the ranking (when\n"
                 "                          the options say results are entered by hand)\n"
                 "  Escape                  close the game (in a window, outside the title, it asks)\n"
                 "in dialogs and boxes:\n"
                 "  Tab, arrow keys         move between the buttons and fields\n"
                 "  Enter, a click          press the default (or the clicked) button\n"
                 "  Escape                  answer No (or OK) in a box\n"
                 "  Shift, Home, End        select in an edit box (with the arrows, or drag)\n"
                 "  Ctrl+C, Ctrl+X, Ctrl+V  copy, cut and paste through the desktop's clipboard\n"
                 "  Page Up, Page Down      scroll a long file list (or the wheel)\n"
                 "\n"
                 "files, in the game folder:\n"
                 "  user_data\\              saves, options, replays, rankings, window place, keys\n"
                 "  Report_Game.txt         the report log of the last run (UTF-8)\n"
                 "\n"
                 "exit status:\n"
                 "  0                       a normal end (also a second start answered No,\n"
                 "                          a stage not found, --help, --version)\n"
                 "  1                       an error ended it (said in a box, on stderr and in\n"
                 "                          Report_Game.txt), or no display, or a game folder\n"
                 "                          that cannot be entered or written\n"
                 "  2                       an unknown option or a bad value\n"
                 "\n"
                 "from the source folder:\n"
                 "  bash scripts/run.sh [game-folder]   build and play (default: the demo game)\n"
                 "  bash scripts/test.sh                build and run the tests\n");
}
} // namespace

// Settles the options first, then picks one of two platforms, hands it to tv::WinMain and takes
// the platform down in reverse order. The status is 0 for the texts, 2 for refused options,
// kExitFailure without a display, and otherwise what WinMain returned, unless a screenshot failed.
int main(int argc, char** argv)
{
    // Runs over the arguments before they are parsed, so help or version wins even beside options
    // that would be refused: "--bogus --help" prints the help and returns 0. The scan knows
    // nothing of option values, so a --help standing where a value belongs counts as well.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout, true);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("trelvane %s\n", tv::kAppVersionText);
            return 0;
        }
    }
    tv::sLaunchOptions options;
    std::string error;
    if (!tv::ParseLaunchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "trelvane: %s\n", error.c_str());
        PrintUsage(stderr, false);
        return 2;
    }
    // Refused up front because the headless branch never requests a capture: the run would end
    // normally with no picture written.
    if (options.bHeadless && !options.vScreenshots.empty()) {
        std::fprintf(stderr, "trelvane: --screenshot reads the window back and needs one (no --headless)\n");
        return 2;
    }
    // The run enters the game folder: the pictures' names are taken from here.
    for (tv::sLaunchOptions::sScreenshot& shot : options.vScreenshots) {
        std::error_code ec;
        // A file "out/a.bmp" given while in /work becomes /work/out/a.bmp and keeps pointing there
        // after the folder changes. The error_code form reports a failure instead of throwing, and
        // the name then stays as it was typed.
        const std::filesystem::path absolute = std::filesystem::absolute(shot.strFile, ec);
        if (!ec) shot.strFile = absolute.string();
    }
    // Zero frames means no limit. This is only a notice, and the run goes on.
    if (options.bHeadless && options.nFrames == 0)
        std::fprintf(stderr, "trelvane: headless: nothing is shown and no key is read; it plays until Ctrl+C "
                             "(--frames N ends it after N frames)\n");
    tv::InstallCloseSignals();

    // The mixer exists in every run, so sound requests work the same with or without
    // a sound card; only an opened device makes it audible.
    std::unique_ptr<tv::cMixer> mixer = tv::MakeMixer();
    // Only a plain pointer is registered; the unique_ptr here stays the owner. It must therefore
    // outlive everything that plays sound, and the registration is taken back before main returns.
    tv::SetMixer(mixer.get());

    int code = 0;
    if (options.bHeadless) {
        // This branch makes no SDL call, so it needs neither a display nor a sound device, and it
        // has nothing to shut down afterwards.
        tv::cHeadlessWindow window;
        tv::cHeadlessPresenter presenter;
        // No dialog host: nobody can answer a dialog in a headless run, so each ends
        // as cancelled and the drawing mode is the stored one.
        code = tv::WinMain(options, window, presenter);
    } else {
        std::string sdlError;
        // Comes before sound, input and the window, so a missing display ends the program while
        // none of them has been opened.
        if (!tv::cSdlWindow::InitVideo(sdlError)) {
            std::fprintf(stderr, "trelvane: no display: %s; --headless runs without one\n",
                         sdlError.c_str());
            return tv::kExitFailure;
        }
        // Declared outside the window's block because the display-loss handler below holds a
        // reference to it, and because it is closed only after the window has gone. A failed Open
        // is reported and the run continues silently.
        tv::cSdlAudioDevice audio;
        std::string audioError;
        if (!audio.Open(*mixer, audioError)) {
            std::fprintf(stderr, "trelvane: no sound (%s)\n", audioError.c_str());
        }
        tv::SdlInputInit();
        // The display's end under the run, or the game window's: the program's own
        // close, the sound device after it, then the end of the process (nothing of
        // SDL is returned to).
        tv::SetDisplayLostHandler([&audio](tv::eDisplayLoss loss, const std::string& what) {
            // The two cases differ only in which ending is run; both then close the sound and
            // leave with kExitFailure, so control does not come back to WinMain.
            if (loss == tv::eDisplayLoss::Window) {
                tv::EndRunForLostWindow(what);
            } else {
                tv::EndRunForLostDisplay(what);
            }
            audio.Close();
            tv::HardExit(tv::kExitFailure);
        });
        {
            // The inner block ends the window's life before SDL_Quit below; without it the
            // window's destructor would run after SDL had been shut down.
            tv::cSdlWindow window;
            // The backend is given a function rather than a handle, so the handle is looked up
            // when it is needed. The function refers to the local window, which is why the backend
            // is removed before the block ends.
            tv::SetMessageBoxBackend(std::make_shared<tv::cSdlMessageBoxBackend>(
                [&window] { return window.Handle(); }));
            // The dialogs are drawn in this window.
            tv::cSdlDialogHost dialogs(window);
            tv::SetDialogHost(&dialogs);
            // Requested before the run starts, so that even frame 1 can be captured.
            for (const tv::sLaunchOptions::sScreenshot& shot : options.vScreenshots)
                window.Presenter().RequestCapture(shot.uFrame, shot.strFile);
            code = tv::WinMain(options, window, window.Presenter());
            // Both registrations lead to locals of this block, so they are cleared while the
            // dialogs and the window still exist.
            tv::SetDialogHost(nullptr);
            tv::SetMessageBoxBackend(nullptr);
            // Known only after the run. A missing picture turns a status of 0 into 1, however many
            // failed, but a status WinMain already set is kept as the more telling one.
            for (const std::string& failed : window.Presenter().FailedCaptures()) {
                std::fprintf(stderr, "trelvane: no screenshot %s\n", failed.c_str());
                if (code == 0) code = 1;
            }
        }
        // Input and sound rest on SDL, so they are closed before the library itself.
        tv::SdlInputShutdown();
        audio.Close();
        SDL_Quit();
    }
    // Asked after the platform is closed but before the mixer is unregistered: on this path the
    // process ends with the same status, without the ordinary return from main.
    if (tv::MustHardExit()) tv::HardExit(code);
    // The mixer is destroyed on return, so the global pointer is cleared first and cannot outlive
    // it.
    tv::SetMixer(nullptr);
    return code;
}
