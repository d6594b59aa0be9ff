// Program entry: the options, the platform (an SDL window, or none with --headless)
// and the run.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/headless/headless_presenter.h"
#include "platform/headless/headless_window.h"
#include "platform/message_box.h"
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

    int code = 0;
    if (options.bHeadless) {
        tv::cHeadlessWindow window;
        tv::cHeadlessPresenter presenter;
        code = tv::WinMain(options, window, presenter);
    } else {
        std::string sdlError;
        if (!tv::cSdlWindow::InitVideo(sdlError)) {
            std::fprintf(stderr, "trelvane: no display (%s); --headless runs without one\n",
                         sdlError.c_str());
            return 1;
        }
        {
            tv::cSdlWindow window;
            tv::SetMessageBoxBackend(std::make_shared<tv::cSdlMessageBoxBackend>(
                [&window] { return window.Handle(); }));
            code = tv::WinMain(options, window, window.Presenter());
            tv::SetMessageBoxBackend(nullptr);
        }
        SDL_Quit();
    }
    if (tv::MustHardExit()) tv::HardExit(code);
    return code;
}
