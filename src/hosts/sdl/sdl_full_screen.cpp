#include "hosts/sdl/sdl_full_screen.h"

#include <SDL_syswm.h>

namespace tv {

namespace {

#if defined(TV_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
// A window manager that follows the desktop conventions names its check window on the
// root window; one that does not cannot make a window full screen either.
bool WindowManagerRuns(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool named = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        named = type == XA_WINDOW && format == 32 && count == 1 && *reinterpret_cast<::Window*>(data) != 0;
        XFree(data);
    }
    return named;
}

// Moves and sizes an X11 window that no window manager looks after to `rect`; false
// for any other window.
bool PlaceUnmanaged(SDL_Window* window, const SDL_Rect& rect)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    if (WindowManagerRuns(display)) return false;
    XMoveResizeWindow(display, info.info.x11.window, rect.x, rect.y, static_cast<unsigned>(rect.w),
                      static_cast<unsigned>(rect.h));
    XFlush(display);
    return true;
}
#else
bool PlaceUnmanaged(SDL_Window*, const SDL_Rect&) { return false; }
#endif

} // namespace

void cDesktopFullScreen::Apply(SDL_Window* window, bool fullScreen)
{
    if (!window) return;
    if (fullScreen) {
        SDL_GetWindowPosition(window, &m_Windowed.x, &m_Windowed.y);
        SDL_GetWindowSize(window, &m_Windowed.w, &m_Windowed.h);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
        SDL_Rect display;
        const int index = SDL_GetWindowDisplayIndex(window);
        if (index >= 0 && SDL_GetDisplayBounds(index, &display) == 0) m_bPlaced = PlaceUnmanaged(window, display);
        return;
    }
    SDL_SetWindowFullscreen(window, 0);
    if (!m_bPlaced) return;
    // SDL took the display's size, which the window was given here, for its windowed
    // size: the window gets its own back through SDL, which tells the X server.
    m_bPlaced = false;
    SDL_SetWindowSize(window, m_Windowed.w, m_Windowed.h);
    SDL_SetWindowPosition(window, m_Windowed.x, m_Windowed.y);
}

} // namespace tv
