#pragma once
// The display going away under a running program (the X server ends: a logout, a lost
// remote session). The X library reports it to one process-wide handler and ends the
// process when that handler returns, from the middle of whatever SDL call met the
// broken connection, with the program's threads still running. The handler here
// never returns: it runs the program's own orderly end (SetDisplayLostHandler), then
// ends the process with the failure status without returning into the X library.
#include <SDL.h>

#include <functional>
#include <string>

namespace tv {

// What to do when the display is lost, on the UI thread (the only one of the program
// that calls SDL; another thread that meets the loss waits for the end): stop
// everything and end the process. `what` says what happened. Should it return, the
// process ends at once with status 1 after a line on stderr; a second loss while it
// runs ends the process at once too.
using DisplayLostHandler = std::function<void(const std::string& what)>;
void SetDisplayLostHandler(DisplayLostHandler handler);

// Watches the display connection of the video driver SDL runs on (the X11 one; other
// drivers have nothing to watch). Called once SDL's video is up and again once the
// window exists, since SDL may set a handler of its own on the way.
void WatchDisplayConnection();

// The file descriptor of the X connection the window lives on, -1 when its video
// driver is not X11 (the window's event wait then polls it itself).
int DisplayConnectionFd(SDL_Window* window);

} // namespace tv
