#pragma once
// Per-pixel work on locked surfaces that no blit does: a box blur, a mosaic and a
// spherical lens, with the transparency tests, the optional added colour and the
// full-screen back-buffer layout they share.
#include <cstdint>

#include "graphics/dd.h"

namespace tv {

// lpBlend: {diffuse ARGB, colour operation} or null; only the add operation (7) is
// honoured, and only under the render device.
bool DDBlur(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int rx, int ry, DDSURFACEDATA* lpSrcSD, int srcX,
            int srcY, int bColorKey, const int* lpBlend);
bool DDMosaic(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int n, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
              int bColorKey, const int* lpBlend);
bool DDLens(DDSURFACEDATA* lpDstSD, int cx, int cy, int r, int h, DDSURFACEDATA* lpSrcSD, int srcCX, int srcCY,
            int bColorKey, int bClear, const int* lpBlend);
// 1 exactly when lpSD is the back buffer and the display is full screen (16-bit writes
// there use the back buffer's own layout).
int DDIsFullScreenBackBuffer(const DDSURFACEDATA* lpSD);

} // namespace tv
