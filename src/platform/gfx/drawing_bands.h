#pragma once
// The drawing workers of both devices. A draw big enough (a run of sprites, a screen
// effect's pass, the conversion of a frame for the presenter) is cut into horizontal
// bands of its target, each band drawn on a thread of its own with the whole draw
// clipped to it, every piece in order: the same bytes as one thread, since every pixel
// rule reads and writes its own pixel's row only. A frame after a light one (few big
// draws) draws on one thread, and a draw whose pieces are logged (SetQuadSampleLog)
// stays on its thread.
#include <cstdint>

#include "kernel/band_workers.h"

namespace tv::gfx {

// At most this many bands: the caller and three workers.
inline constexpr int kMaxDrawingBands = 4;

// The workers, made on first use: as many bands as the machine runs threads, at most
// kMaxDrawingBands (one band, no worker, on a machine of one core).
cBandWorkers& DrawingWorkers();
// Whether a draw that covers about `pixels` pixels is cut into bands: when it is big
// enough and the frame before drew enough in big draws to gain from bands (a light
// frame is drawn faster on one thread). Counts the draw towards this frame's.
bool DrawInBands(int64_t pixels);
// Whether this frame's big draws go into bands (the benchmark's floor follows it).
bool FrameDrawsInBands();
// The frame has been presented, the next frame's drawing is coming: whether it draws in
// bands is settled, and if so the workers wake, when they are made and have fallen asleep.
void ExpectDrawing();
// Tests and the benchmark, while nothing draws: the bands (0: as the machine allows;
// 1: one thread), the least pixels a draw cut into bands covers, and the least pixels
// of big draws a frame makes for the next frame to draw in bands (negative: the
// defaults; a least frame of 0 puts every frame's big draws into bands).
void SetDrawingBands(int bands, int64_t minPixels = -1, int64_t minFramePixels = -1);

} // namespace tv::gfx
