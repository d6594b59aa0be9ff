#pragma once
// Textures made from pictures, the way the drawing code expects picture textures: the
// picture at the top-left corner without filtering, texels beyond it transparent black,
// every pixel of the key colour a transparent black texel (0), every other pixel opaque.
#include <cstdint>

#include "platform/gfx/bmp_decoder.h"
#include "platform/gfx/render_device.h"

namespace tv::gfx {

// colorKey: ARGB with alpha 255 compared with the picture's pixels; 0 = no key.
GfxResult CreateTextureFromPicture(cRenderDevice& device, const cBmpImage& picture, int texWidth, int texHeight,
                                   uint32_t usage, ePixelFormat format, ePool pool, uint32_t colorKey,
                                   cTexture*& out);

// Writes the picture into the buffer as above (the buffer keeps its size and format).
void FillFromPicture(cPixelBuffer& pixels, const cBmpImage& picture, uint32_t colorKey);

} // namespace tv::gfx
