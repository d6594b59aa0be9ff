#pragma once
// Every path that can end the program asks for the close here. A close requested
// before the window exists is remembered and delivered once the window layer
// installs its poster, and a fatal close (an error path, the end of the game loop)
// is marked sticky so the quit confirmation is never asked for it.
#include <cstdint>
#include <functional>

namespace tv {

// Posts WM_CLOSE to the main window (or remembers it until the window exists).
// fatal = true: an error ends the program. It sets the sticky fatal flag first, so
// nothing is asked and the run ends with a failure status.
void RequestClose(bool fatal);

// A close that asks nothing and is no failure: a termination signal, the frame limit
// of a run, a nested loop that did not hand its close back in time.
void RequestUnaskedClose();

// An error that ends the run: the close that follows (posted by the error path, not
// by the player) asks nothing, and the run ends with a failure status.
void NoteRunFailed();

// A termination signal: RaiseCloseSignal only stores a lock-free flag (safe in a signal
// handler). TakeCloseSignal, on the UI thread and between the steps of start-up, turns
// it into an unasked close request; true when there was one.
void RaiseCloseSignal();
bool TakeCloseSignal();
bool CloseSignalPending();

// The sticky flag: set by a fatal request, never cleared in a run.
bool IsFatalCloseRequested();
// A close that is not to be asked for: fatal, unasked, or after a noted failure.
bool IsUnaskedCloseRequested();
// The program was told to end without asking (a termination signal, the frame limit):
// a dialog or box opened after that ends at once, nobody is kept waiting.
bool IsEndRequested();
// The run ends in failure: a fatal close or a noted failure.
bool HasRunFailed();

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
