#include "hosts/sdl/sdl_display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/clock.h"
#include "base/thread_context.h"
#include "kernel/log.h"

namespace tv {
namespace {

std::mutex s_Mutex;
DisplayLostHandler s_Handler;
std::atomic<bool> s_bLost{false};

// The game window's X id (0: none) and, once it is lost, what happened to it.
std::atomic<unsigned long> s_uWatchedWindow{0};
std::atomic<bool> s_bWindowLost{false};
std::atomic<bool> s_bWindowEndRun{false};
std::string s_strWindowLoss;   // under s_Mutex

// The last few windows met as gone (an error on them or the server's notice), so that
// a box's own window destroyed by another program ends the box.
constexpr size_t kLostWindows = 8;
std::atomic<unsigned long> s_LostWindows[kLostWindows];
std::atomic<size_t> s_uNextLost{0};

void NoteGoneWindow(unsigned long id)
{
    for (const std::atomic<unsigned long>& lost : s_LostWindows)
        if (lost.load() == id) return;
    s_LostWindows[s_uNextLost.fetch_add(1) % kLostWindows].store(id);
}

unsigned long XWindowOf(SDL_Window* window)
{
    if (!window) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

DisplayLostHandler Handler()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Handler;
}

void MarkWindowLost(const std::string& what)
{
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (s_bWindowLost.load()) return;
        s_strWindowLoss = what;
    }
    s_bWindowLost.store(true);
}

std::string Hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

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
    const DisplayLostHandler handler = Handler();
    // A second loss met while the first one's end runs ends the process at once.
    if (!s_bLost.exchange(true) && handler) handler(eDisplayLoss::Display, what);
    std::fprintf(stderr, "trelvane: %s\n", what.c_str());
    std::fflush(nullptr);
    _exit(1);
}

// The X library's protocol error handler. Its own would end the process with exit()
// under the live threads. It may make no request itself (XGetErrorText reads the
// library's own tables), and returns: the request that failed simply had no effect.
int OnProtocolError(Display* display, XErrorEvent* error)
{
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    const unsigned long window = s_uWatchedWindow.load();
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone && error->resourceid != 0) NoteGoneWindow(error->resourceid);
    if (gone && window != 0 && error->resourceid == window) {
        MarkWindowLost(std::string("window ") + Hex(window) + " is gone: " + text);
        return 0;
    }
    // The requests SDL makes on the lost window meanwhile fail as well.
    if (s_bWindowLost.load()) return 0;
    LogLibraryMessage("X", std::string(text) + " (request " + std::to_string(error->request_code) + "." +
                               std::to_string(error->minor_code) + ", resource " + Hex(error->resourceid) + ")");
    return 0;
}

} // namespace

void SetDisplayLostHandler(DisplayLostHandler handler)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Handler = std::move(handler);
}

void PrepareDisplayWatch()
{
    XSetErrorHandler(OnProtocolError);
    // A write to the connection of a server that has gone would end the process by
    // SIGPIPE before the library could report the loss: the write fails instead, and
    // the I/O error handler runs the program's end.
    struct sigaction old;
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
        struct sigaction ignore;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    }
}

void WatchDisplayConnection()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    XSetIOErrorHandler(OnDisplayLost);
    XSetErrorHandler(OnProtocolError);
    // The X server's notices of destroyed windows reach the event polls.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void WatchWindowLoss(SDL_Window* window) { s_uWatchedWindow.store(XWindowOf(window)); }

bool IsWindowGone(SDL_Window* window)
{
    const unsigned long id = XWindowOf(window);
    if (id == 0) return false;
    for (const std::atomic<unsigned long>& lost : s_LostWindows)
        if (lost.load() == id) return true;
    return false;
}

bool NoteWindowSystemEvent(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT) return false;
    const SDL_SysWMmsg* msg = event.syswm.msg;
    if (msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify) {
        const unsigned long window = s_uWatchedWindow.load();
        NoteGoneWindow(msg->msg.x11.event.xdestroywindow.window);
        if (window != 0 && msg->msg.x11.event.xdestroywindow.window == window)
            MarkWindowLost(std::string("window ") + Hex(window) + " was destroyed by another program");
    }
    return true;
}

void EndRunIfWindowLost()
{
    if (!s_bWindowLost.load() || s_bLost.load() || !IsUiThread()) return;
    if (s_bWindowEndRun.exchange(true)) return;   // its end is running (a poll inside it)
    std::string what;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        what = s_strWindowLoss;
    }
    if (const DisplayLostHandler handler = Handler()) handler(eDisplayLoss::Window, what);
    std::fprintf(stderr, "trelvane: the game window was destroyed (%s)\n", what.c_str());
    std::fflush(nullptr);
    _exit(1);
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
