#pragma once
// The desktop full screen of the main window, also where no window manager runs.
//
// SDL asks the window manager for a desktop full screen and takes it for done at
// once: from then on it believes the window has the display's size and draws for
// that size. Without a window manager on X11 nobody carries the request out: the
// window keeps its 640x480 while SDL draws a picture scaled for the whole display,
// and the window shows only a part of it. There the window is moved and sized to the
// display here, so that it really has the size SDL draws for, and is given its place
// and size back when full screen ends.
#include <SDL.h>

namespace tv {

class cDesktopFullScreen {
public:
    // UI thread: full screen on or off for the window.
    void Apply(SDL_Window* window, bool fullScreen);

private:
    bool m_bPlaced = false;   // placed over the display here (no window manager did it)
    SDL_Rect m_Windowed{};   // the window's place and size before full screen
};

} // namespace tv
