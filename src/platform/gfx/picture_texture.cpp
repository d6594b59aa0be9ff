/*
 * Makes a texture from a decoded picture: the device creates it, then its level 0 is filled from
 * the picture's top-left corner, unscaled, cropped or padded to the texture's size. Pixels of the
 * key colour become 0 during the copy.
 */
#include "platform/gfx/picture_texture.h"

#include <algorithm>

namespace tv::gfx {

// The key is compared after alpha is forced to 255, so it must carry that alpha itself: 0xFFFF00FF
// matches magenta, 0x00FF00FF matches nothing. A key of 0 turns keying off.
void FillFromPicture(cPixelBuffer& pixels, const cBmpImage& picture, uint32_t colorKey)
{
    const int w = std::min(pixels.Width(), picture.m_nWidth);
    const int h = std::min(pixels.Height(), picture.m_nHeight);
    // What the picture does not cover stays transparent black.
    if (w < pixels.Width() || h < pixels.Height()) pixels.Fill(0, 0, pixels.Width(), pixels.Height(), 0);
    const ePixelFormat f = pixels.Format();
    const int bpp = pixels.Bpp();
    if (f == ePixelFormat::A8R8G8B8 || f == ePixelFormat::X8R8G8B8) {
        // Both store the opaque colour as it is: a word a pixel, a picture of 64 M pixels
        // in one pass.
        for (int y = 0; y < h; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(pixels.Row(y));
            const uint32_t* src = &picture.m_vPixels[static_cast<size_t>(y) * picture.m_nWidth];
            for (int x = 0; x < w; ++x) {
                const uint32_t c = src[x] | 0xFF000000u;
                row[x] = (colorKey != 0 && c == colorKey) ? 0 : c;
            }
        }
        return;
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = pixels.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = picture.PixelAt(x, y) | 0xFF000000u;
            // Compared before packing, so a near colour that packs to the key's value is kept.
            const uint32_t v = (colorKey != 0 && c == colorKey) ? 0 : PackArgb(f, c);
            StorePixel(row + static_cast<size_t>(x) * bpp, bpp, v);
        }
    }
}

GfxResult CreateTextureFromPicture(cRenderDevice& device, const cBmpImage& picture, int texWidth, int texHeight,
                                   uint32_t usage, ePixelFormat format, ePool pool, uint32_t colorKey, cTexture*& out)
{
    // Stays null when creation fails; set only once the texture is filled.
    out = nullptr;
    cTexture* texture = nullptr;
    const GfxResult r = device.CreateTexture(texWidth, texHeight, usage, format, pool, texture);
    if (r != kGfxOk) return r;
    FillFromPicture(texture->Level0()->Pixels(), picture, colorKey);
    out = texture;
    return kGfxOk;
}

} // namespace tv::gfx
