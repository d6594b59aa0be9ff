#pragma once
// The drawing workers of both devices. A draw big enough (a run of sprites, a screen
// effect's pass, the conversion of a frame for the presenter) is cut into horizontal
// bands of its target, each band drawn on a thread of its own with the whole draw
// clipped to it, every piece in order: the same bytes as one thread, since every pixel
// rule reads and writes its own pixel's row only. A draw whose pieces are logged
// (SetQuadSampleLog) stays on its thread.
#include <cstdint>

#include "kernel/band_workers.h"

namespace tv::gfx {

// At most this many bands: the caller and three workers.
inline constexpr int kMaxDrawingBands = 4;

// The workers, made on first use: as many bands as the machine runs threads, at most
// kMaxDrawingBands (one band, no worker, on a machine of one core).
cBandWorkers& DrawingWorkers();
// Whether a draw that covers about `pixels` pixels is cut into bands.
bool DrawInBands(int64_t pixels);
// The next frame's drawing is coming (its frame has been presented): the workers wake,
// when they are made and have fallen asleep.
void ExpectDrawing();
// Tests and the benchmark, while nothing draws: the bands (0: as the machine allows;
// 1: one thread) and the least pixels a draw cut into bands covers (negative: the
// default).
void SetDrawingBands(int bands, int64_t minPixels = -1);

} // namespace tv::gfx
