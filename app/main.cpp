// Program entry: the options, the platform (an SDL window, or none with --headless)
// and the run.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/headless/headless_presenter.h"
#include "platform/headless/headless_window.h"
#include "platform/message_box.h"
#include "platform/dialog_host.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_dialog_host.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_window.h"
#include "shell/main_window.h"
#include "shell/thread.h"
#include "shell/win_main.h"

namespace {
void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: trelvane [--game-dir DIR] [--headless] [--from-editor] [--frames N] "
                 "[stage-file]\n");
}
} // namespace

int main(int argc, char** argv)
{
    tv::sLaunchOptions options;
    std::string error;
    if (!tv::ParseLaunchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "trelvane: %s\n", error.c_str());
        PrintUsage();
        return 2;
    }
    tv::InstallCloseSignals();

    // The mixer exists in every run, so sound requests work the same with or without
    // a sound card; only an opened device makes it audible.
    std::unique_ptr<tv::cMixer> mixer = tv::MakeMixer();
    tv::SetMixer(mixer.get());

    int code = 0;
    if (options.bHeadless) {
        tv::cHeadlessWindow window;
        tv::cHeadlessPresenter presenter;
        // No dialog host: nobody can answer a dialog in a headless run, so each ends
        // as cancelled and the drawing mode is the stored one.
        code = tv::WinMain(options, window, presenter);
    } else {
        std::string sdlError;
        if (!tv::cSdlWindow::InitVideo(sdlError)) {
            std::fprintf(stderr, "trelvane: no display (%s); --headless runs without one\n",
                         sdlError.c_str());
            return 1;
        }
        tv::cSdlAudioDevice audio;
        std::string audioError;
        if (!audio.Open(*mixer, audioError)) {
            std::fprintf(stderr, "trelvane: no sound (%s)\n", audioError.c_str());
        }
        tv::SdlInputInit();
        {
            tv::cSdlWindow window;
            tv::SetMessageBoxBackend(std::make_shared<tv::cSdlMessageBoxBackend>(
                [&window] { return window.Handle(); }));
            // The dialogs are drawn in this window.
            tv::cSdlDialogHost dialogs(window);
            tv::SetDialogHost(&dialogs);
            code = tv::WinMain(options, window, window.Presenter());
            tv::SetDialogHost(nullptr);
            tv::SetMessageBoxBackend(nullptr);
        }
        tv::SdlInputShutdown();
        audio.Close();
        SDL_Quit();
    }
    if (tv::MustHardExit()) tv::HardExit(code);
    tv::SetMixer(nullptr);
    return code;
}
