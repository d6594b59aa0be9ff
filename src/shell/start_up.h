#pragma once
// Start-up and shut-down of a game folder. StartUp brings every subsystem up in its
// fixed order between the creation of the hidden main window and the start of the
// game thread: the data folder and the project data, System.ini and the drawing-mode
// choice, the display decision, the graphics and the window, pictures and fonts,
// input, options, music and sound, the world map and the common palette, then the
// stage named on the command line or by FreeStage. ShutDown releases what it made,
// in order, and is safe after a start-up that stopped at any step.
#include <cstdint>
#include <string>

#include "shell/started_frame.h"

namespace tv {

class cPlatformWindow;
class cPresenter;

// Sound-table volume by the option's sound-effect step 0..10, hundredths of a decibel.
inline constexpr int32_t kSoundStepVolumes[11] = {-10000, -3000, -2000, -1300, -800, -500,
                                                  -300,   -150,  -80,   -30,   0};

// The first message box of a folder that holds neither data\ nor default\ (a new,
// empty game folder): it names the folder and what it must contain.
extern const char* const kNoGameDataText;

// The window thread's services are connected before (ConnectUiServices); start-up
// connects the data services and the music itself once their providers are loaded.
// false when start-up cannot go on (reported where it was found) or a close was
// requested meanwhile.
bool StartUp(const std::string& commandLineStage, cPlatformWindow& window, cPresenter& presenter);
// Releases what StartUp made; safe after a failed or partial start-up.
void ShutDown();

} // namespace tv
