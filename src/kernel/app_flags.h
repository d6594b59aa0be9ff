#pragma once
// Flags of the running program that code below the application shell reads: how it
// was started, whether start-up finished, whether it is active, and the display mode.
#include <atomic>
#include <cstdint>

namespace tv {

extern std::atomic<int32_t> g_bFromEditor;   // started for test play (--from-editor)
extern std::atomic<uint8_t> g_bStarted;      // start-up succeeded, the game thread starts
extern std::atomic<int32_t> g_bActive;       // the application is active
extern std::atomic<int32_t> g_bWindowed;     // the display is a window (start-up decides)

} // namespace tv
