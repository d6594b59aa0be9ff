#pragma once
// Drawing helpers built only from the core blits and fills: frames, a number from a
// strip of digit cells, a circle outline, and the picture transitions of the screen
// and character effects (wave, strips, quarters, disc; the card flip is DDBltFlip).
// None keeps state. Blit flags as DDBltFast takes them (1: skip the source's
// transparent colour); colours are palette numbers. Routines that draw several pieces
// send them out as one unsorted sprite batch.
#include "graphics/dd_core.h"

namespace tv {

// A frame of thickness t on the inside edge of the rectangle.
void DDDrawFrame(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int t, int palColor);
// The top-left w x h of the source at (x, y) with its colour key, framed outside by t.
void DDBltFramed(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int t, int palColor);
// A non-negative number from the digit strip (ten cells cellW x cellH from (srcX,
// srcY)); with fewer digits than places, right-aligned in places cells, or centred
// with bCenter. Negative values draw nothing.
void DDDrawNumber(DDSURFACEDATA* lpDstSD, int x, int y, int cellW, int cellH, DDSURFACEDATA* lpDigitsSD, int srcX,
                  int srcY, int dwFlags, int value, int places, int bCenter);
// Circle outline by midpoint steps; points off the surface are not drawn.
void DDCircle(DDSURFACEDATA* lpDstSD, int cx, int cy, int r, int palColor);
// One slice of a wave or of strips: nCount rows (columns) from nStart, moved nShift
// pixels along them.
struct DDSLICE {
    int nStart, nCount, nShift;
};
// The most slices a side of the screen can be cut into (one pixel each).
constexpr int kDDMaxSlices = 640;
// The slices DDBltWave (DDBltStripes with stripe > 0) moves across size pixels, in
// order: their count, of which the first max are written to out.
int DDWaveSlices(int size, int freq, double amp, int phase, int band, DDSLICE* out, int max);
int DDStripeSlices(int size, int stripe, int offset, DDSLICE* out, int max);
// Sine-wave distortion: slices (columns with bVertical, rows otherwise) of band pixels
// shifted by amp * sin of their angle; freq whole waves across the picture.
void DDBltWave(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int freq, double amp, int phase, int band,
               DDSURFACEDATA* lpSrcSD, int srcX, int srcY, int dwFlags, int bVertical);
// Strips of stripe pixels shifted alternately by offset (columns with bVertical).
void DDBltStripes(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int stripe, int offset, DDSURFACEDATA* lpSrcSD,
                  int srcX, int srcY, int dwFlags, int bVertical);
// The picture as four quarters, each moved gap pixels away from the centre.
void DDBltQuarters(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
                   int gap, int dwFlags);
// The picture around (srcCX, srcCY) cut to a disc of radius r at (cx, cy), limited to
// halfW / halfH either side; band > 1 draws bands of rows. 0 when nothing is drawn.
int DDBltCircle(DDSURFACEDATA* lpDstSD, int cx, int cy, int halfW, int halfH, int r, int band,
                DDSURFACEDATA* lpSrcSD, int srcCX, int srcCY, int dwFlags);

} // namespace tv
