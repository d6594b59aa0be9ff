#pragma once
// Every path that can end the program asks for the close here. A close requested
// before the window exists is remembered, and a fatal close (an error path, the end
// of the game loop) never waits on the quit confirmation.

namespace tv {

// Posts WM_CLOSE to the main window (or remembers it until the window exists).
// fatal = true sets the sticky fatal flag first.
void RequestClose(bool fatal);

// The sticky flag: set once by a fatal request, never cleared in a run.
bool IsFatalCloseRequested();

// True once any close was requested (used by start-up to abort between its steps).
bool IsCloseRequested();

// Tests only: forget every request.
void ResetCloseRequestsForTest();

} // namespace tv
