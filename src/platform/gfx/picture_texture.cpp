#include "platform/gfx/picture_texture.h"

#include <algorithm>

namespace tv::gfx {

void FillFromPicture(cPixelBuffer& pixels, const cBmpImage& picture, uint32_t colorKey)
{
    pixels.Fill(0, 0, pixels.Width(), pixels.Height(), 0);
    const int w = std::min(pixels.Width(), picture.m_nWidth);
    const int h = std::min(pixels.Height(), picture.m_nHeight);
    const ePixelFormat f = pixels.Format();
    const int bpp = pixels.Bpp();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = pixels.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = picture.PixelAt(x, y) | 0xFF000000u;
            const uint32_t v = (colorKey != 0 && c == colorKey) ? 0 : PackArgb(f, c);
            StorePixel(row + static_cast<size_t>(x) * bpp, bpp, v);
        }
    }
}

GfxResult CreateTextureFromPicture(cRenderDevice& device, const cBmpImage& picture, int texWidth, int texHeight,
                                   uint32_t usage, ePixelFormat format, ePool pool, uint32_t colorKey, cTexture*& out)
{
    out = nullptr;
    cTexture* texture = nullptr;
    const GfxResult r = device.CreateTexture(texWidth, texHeight, usage, format, pool, texture);
    if (r != kGfxOk) return r;
    FillFromPicture(texture->Level0()->Pixels(), picture, colorKey);
    out = texture;
    return kGfxOk;
}

} // namespace tv::gfx
