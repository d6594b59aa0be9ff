#pragma once
// The display going away under a running program (the X server ends: a logout, a lost
// remote session), or the game window going away while the display stays (another
// program destroys it: a faulty window manager or desktop tool).
//
// The X library reports a lost connection to one process-wide handler and ends the
// process when that handler returns, from the middle of whatever SDL call met the
// broken connection, with the program's threads still running. The handler here
// never returns: it runs the program's own orderly end (SetDisplayLostHandler), then
// ends the process with the failure status without returning into the X library.
//
// A request on a window that is gone is a protocol error, which the X library's own
// handler answers by ending the process too. The handler here returns instead: an
// error on the game window marks it lost, and the UI thread runs the same orderly end
// at its next event poll (EndRunIfWindowLost), outside every X call. Any other
// protocol error is the library's message: a line in the report log, and the program
// goes on.
#include <SDL.h>

#include <functional>
#include <string>

namespace tv {

enum class eDisplayLoss : uint8_t {
    Display,   // the connection to the X server is broken
    Window,    // the game window was destroyed; the connection is sound
};

// What to do when the display or the game window is lost, on the UI thread (the only
// one of the program that calls SDL; another thread that meets the loss waits for the
// end): stop everything and end the process. `what` says what happened. Should it
// return, the process ends at once with status 1 after a line on stderr; a second
// loss while it runs ends the process at once too (the display's) or is ignored (the
// window's).
using DisplayLostHandler = std::function<void(eDisplayLoss loss, const std::string& what)>;
void SetDisplayLostHandler(DisplayLostHandler handler);

// Before SDL's video starts: SDL keeps the protocol-error handler it finds and puts it
// back when its video ends, when the errors still on their way (requests on a window
// that is gone, on either of its connections) arrive; the X library's own handler
// would end the process on them. SIGPIPE is ignored from here on (unless the program
// set a handler): a write to a server that has gone must reach the I/O error handler.
void PrepareDisplayWatch();
// Watches the display connection of the video driver SDL runs on (the X11 one; other
// drivers have nothing to watch). Called once SDL's video is up and again once the
// window exists, since SDL may set handlers of its own on the way.
void WatchDisplayConnection();

// The game window whose loss ends the run (null: none, as after its own destruction,
// which must not count as a loss). UI thread.
void WatchWindowLoss(SDL_Window* window);
// Whether the X window of this SDL window was met as gone (a request on it failed for
// want of it, or the server said it was destroyed): a box's own window that another
// program destroyed. UI thread.
bool IsWindowGone(SDL_Window* window);
// One of SDL's events: the X server's notice that the watched window was destroyed
// marks it lost. True when the event was a window-system event (nothing else to do
// with it).
bool NoteWindowSystemEvent(const SDL_Event& event);
// UI thread, outside every SDL call (each event poll ends with it): when the watched
// window is lost, runs the handler, which ends the process.
void EndRunIfWindowLost();

// The file descriptor of the X connection the window lives on, -1 when its video
// driver is not X11 (the window's event wait then polls it itself).
int DisplayConnectionFd(SDL_Window* window);

} // namespace tv
