#pragma once
// The start-up and shut-down that exist so far: the System.ini values, the window
// (placement from user_data\Window.dat, full screen or not, shown), the frame's
// interim present (a cleared frame, paced by the frame limiter) and the scene
// manager's defaults. The full start-up adds the data, graphics, sound and input
// steps between these; each place is marked below.
#include <atomic>
#include <cstdint>
#include <string>

namespace tv {

class cPlatformWindow;
class cPresenter;

// The stage file named on the command line (kept for the stage start).
extern std::string g_CommandLineStage;
// Frames handed to the presenter in this run.
extern std::atomic<uint64_t> g_uFramesPresented;

// false when start-up cannot go on (reported where it was found) or a close was
// requested meanwhile.
bool StartUp(const std::string& commandLineStage, cPlatformWindow& window, cPresenter& presenter);
// Releases what StartUp made; safe after a failed or partial start-up.
void ShutDown();

} // namespace tv
