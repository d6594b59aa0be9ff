#pragma once
// The frame services of the started program, over what start-up set up: the devices,
// the player input and System.ini. The composition root connects them (services.h);
// start-up sets up what they use.
#include <atomic>
#include <cstdint>

namespace tv {

class cFrameServices;

// Frames handed to the presenter in this run.
extern std::atomic<uint64_t> g_uFramesPresented;

// The frame services over what start-up set up: devices, player input, System.ini.
cFrameServices& StartedFrameServices();
// The blit back end's restore at the start of a frame: when the primary surface is
// lost, the picture slots (DDRestore), every other picture container, then the digit
// images. false when a picture could not be loaded again (the frame cannot run).
bool RestoreLostBlitSurfaces();

} // namespace tv
