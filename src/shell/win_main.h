#pragma once
// The program's run on the UI thread: logs, one running copy, the hidden main
// window, start-up, the game thread, the UI message loop until the window is gone,
// and the orderly shut-down.
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

class cPlatformWindow;
class cPresenter;

struct sLaunchOptions {
    std::string strGameDir;     // --game-dir DIR; empty: the working directory
    std::string strStageFile;   // the first argument that is not an option
    bool bHeadless = false;     // --headless
    bool bFromEditor = false;   // --from-editor: started for test play
    int nFrames = 0;            // --frames N: close by itself after N frames (0: never)
    // --screenshot FRAME:FILE (repeatable): the frame shown as number FRAME (1 = the
    // first) written to FILE as a BMP, read back from the window.
    struct sScreenshot {
        uint64_t uFrame = 0;
        std::string strFile;
    };
    std::vector<sScreenshot> vScreenshots;
};

// false with a message in error for an option that is unknown or lacks its value.
bool ParseLaunchOptions(int argc, const char* const* argv, sLaunchOptions& out, std::string& error);

// The exit status of a run that an error ended.
constexpr int kExitFailure = 1;

// The whole run. Returns 0 for a normal quit (also a second copy the player chose
// not to start, a close during start-up, a cancelled drawing-mode choice) and
// kExitFailure when an error ended it: the game folder cannot be entered or written,
// start-up failed, a fatal close, a device that could not be restored. The window and
// presenter are the platform's (SDL or headless).
int WinMain(const sLaunchOptions& options, cPlatformWindow& window, cPresenter& presenter);

// The one way out once a worker thread did not stop when asked (cThread::Exit marked
// the process "must hard exit"): that thread may still be inside a scene, a picture,
// the sound or the window, so nothing is released. The report log and stderr say
// why, and the process ends at once with the run's status (kExitFailure when an error
// ended it, else 0). Returns when every thread stopped. Every close calls it after its
// workers' stop and before the first release.
void EndAtOnceIfAThreadRuns();

// The display went away under the run (its server ended): a close that cannot ask and
// cannot reach the window. Says so on stderr and in the report log, marks the run as
// failed, stops the music and the worker threads in the close's order and shuts down
// as a normal close does (the save and the logs left as it leaves them, the window's
// placement as it was). The caller then ends the process with kExitFailure at once:
// the platform layer that met the loss cannot be returned to. UI thread; a second
// call does nothing.
void EndRunForLostDisplay(const std::string& what);
// The same end when the game window is gone while its display stays (another program
// destroyed it): only what stderr and the report log say differs. A second call, or a
// call after EndRunForLostDisplay, does nothing.
void EndRunForLostWindow(const std::string& what);

// SIGTERM and SIGINT become a close of the main window (no question asked).
void InstallCloseSignals();
// Tests: as if one of those signals had arrived.
void RaiseCloseSignalForTest();

// Bound on waiting for a running copy to close after the player asked for it.
constexpr uint32_t kRunningCopyCloseBoundMs = 5000;

} // namespace tv
