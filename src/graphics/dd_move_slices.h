#pragma once
// The slices of a whole 640 x 480 surface moved along themselves through a work surface:
// what copying the surface to the work surface, filling it with a palette colour and
// blitting the copy's slices back (DDBltWave, DDBltStripes) give, both surfaces pixel
// for pixel, in one pass over the rows instead of three passes and a draw per slice.
#include <cstdint>

#include "graphics/dd_helpers.h"

namespace tv {

// slices: in order and apart, each a band of rows (columns with bVertical) moved by its
// shift; what no slice covers takes dwFillPal. The copy to lpWorkSD is made as a blit
// with the current state would make it, the slices drawn back opaque (the alpha stage
// off). false, with nothing drawn, where the surfaces or the device state are not ones
// whose result this reproduces exactly: the caller then draws through the blits.
bool DDMoveSlices(DDSURFACEDATA* lpSD, DDSURFACEDATA* lpWorkSD, const DDSLICE* slices, int count, int bVertical,
                  uint32_t dwFillPal);

} // namespace tv
