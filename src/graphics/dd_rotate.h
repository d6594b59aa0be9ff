#pragma once
// A picture rotated about a pivot. Under the render device a render-target destination
// with a source outside system memory gets one turned quad drawn with the blend state
// (diffuse colour, colour and alpha operations), so callers can tint or fade it; every
// other case is turned pixel by pixel in 10-bit fixed point, copying source pixels
// unchanged.
#include "graphics/dd_core.h"

namespace tv {

// (pivotX, pivotY): a point of the source rectangle relative to its top-left; it lands
// at (x, y) of the destination. angle in whole degrees. With bColorKey 1 the software
// path skips the source's transparent pixels: the transparent value on the blit device,
// pixels with alpha 0 on the render device. false when a software lock failed.
bool DDRotate(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int pivotX, int pivotY, int angle,
              DDSURFACEDATA* lpSrcSD, int srcX, int srcY, int bColorKey);

} // namespace tv
