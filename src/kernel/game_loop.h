#pragma once
// The game thread's procedure: one frame of the scene manager per turn while the
// application is active, until its quit or stop arrives.
#include <cstdint>

namespace tv {

// Thread procedure of thGame; returns 1. A frame that cannot run, or a fault that
// escapes a frame, ends the loop with a fatal close of the window.
uint32_t GameLoop(void* arg);

} // namespace tv
