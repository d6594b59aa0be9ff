#pragma once
// Every path that can end the program asks for the close here. A close requested
// before the window exists is remembered and delivered once the window layer
// installs its poster, and a fatal close (an error path, the end of the game loop)
// is marked sticky so the quit confirmation is never asked for it.
#include <cstdint>
#include <functional>

namespace tv {

// Posts WM_CLOSE to the main window (or remembers it until the window exists).
// fatal = true sets the sticky fatal flag first.
void RequestClose(bool fatal);

// The sticky flag: set by a fatal request, never cleared in a run.
bool IsFatalCloseRequested();

// True once any close was requested (start-up checks it between its steps).
bool IsCloseRequested();

// How many closes were requested so far: a modal dialog notes it when it opens and
// ends as cancelled when it changes.
uint64_t CloseRequestCount();

// The window layer installs the function that posts WM_CLOSE to the main window.
// A request made before that is delivered at installation. An empty function
// uninstalls (at shut-down).
void SetClosePoster(std::function<void()> poster);

// Tests only: forget every request and the poster.
void ResetCloseRequestsForTest();

} // namespace tv
