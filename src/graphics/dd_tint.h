#pragma once
// A picture tinted toward a palette colour in four strengths, and a translucent
// picture. Under the render device a render-target destination with a source outside
// system memory is drawn as one quad with special texture-stage settings; every other
// case, and every case of the blit device, is mixed pixel by pixel on locked surfaces.
// The two paths differ on purpose: the quad path's tint weights are 128/80/48/16 of
// 255 against 128/64/32/16 in software, and only the quad path honours nAlpha (the
// software mix is always half and half).
#include <cstdint>

#include "graphics/dd_core.h"

namespace tv {

// palette: 256 entries (normally g_PalOut, so the tint follows the fades); blendTable:
// the 64 KB 8-bit table (normally g_BlendTable); color: a palette index; level 1..4
// (weaker tint with higher levels on the render device, stronger on the blit device);
// lpBlend: {diffuse ARGB, colour operation} or null, the add operation's colour is
// added to the source first (render device software path only). false when a software
// lock failed.
bool DDBltTint(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
               int bColorKey, const DDPALENTRY* palette, const uint8_t* blendTable, int color, int level,
               const int* lpBlend);
// nAlpha 0 opaque .. 255 invisible on the quad path; a 50 % mix in software.
bool DDBltAlpha(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
                int bColorKey, const uint8_t* blendTable, int nAlpha);
bool DDBltHalf(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
               int bColorKey, const uint8_t* blendTable);

// Tint weights of the two render-device paths for a level (0 for levels outside 1..4).
int DDTintQuadWeight(int level);
int DDTintSoftWeight(int level);

} // namespace tv
