#pragma once
// The SDL side of input: keyboard events into the key-state table (through the one
// scan-code table of base/input_state.h) and game controllers, or plain joysticks
// where SDL knows no controller mapping, into the joystick readings. UI thread only.
#include <SDL.h>

namespace tv {

// Starts SDL's joystick and game-controller subsystems (devices arrive as events).
bool SdlInputInit();
// Every event of the window's pump passes here first.
void SdlInputFeedEvent(const SDL_Event& event);
// Closes the devices; every key up, every joystick gone.
void SdlInputShutdown();

} // namespace tv
