#include "hosts/sdl/sdl_display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/clock.h"
#include "base/thread_context.h"

namespace tv {
namespace {

std::mutex s_Mutex;
DisplayLostHandler s_Handler;
std::atomic<bool> s_bLost{false};

// The X library's I/O error handler. It must not return: the library would end the
// process with exit(), running the static destructors under the live threads.
int OnDisplayLost(Display* display)
{
    const char* name = display ? DisplayString(display) : nullptr;
    std::string what = "the connection to the X server";
    if (name && *name) what += std::string(" ") + name;
    what += " was broken";
    if (!IsUiThread()) {
        // Only the UI thread may run the program's end (it stops the others), and it
        // meets the loss itself at its next event poll; this thread, which must not
        // return into the X library either, waits for the end of the process.
        for (;;) RealSleepMs(1000);
    }
    DisplayLostHandler handler;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        handler = s_Handler;
    }
    // A second loss met while the first one's end runs ends the process at once.
    if (!s_bLost.exchange(true) && handler) handler(what);
    std::fprintf(stderr, "trelvane: %s\n", what.c_str());
    std::fflush(nullptr);
    _exit(1);
}

} // namespace

void SetDisplayLostHandler(DisplayLostHandler handler)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Handler = std::move(handler);
}

void WatchDisplayConnection()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    XSetIOErrorHandler(OnDisplayLost);
}

int DisplayConnectionFd(SDL_Window* window)
{
    if (!window) return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return -1;
    return ConnectionNumber(info.info.x11.display);
}

} // namespace tv
