#pragma once
// Pixel formats of the software graphics devices and the conversions between them.
//
// Every colour that crosses a format boundary goes through ARGB8 (0xAARRGGBB): a narrow
// channel widens by replicating its top bits (5 -> 8: (v << 3) | (v >> 2); 6 -> 8:
// (v << 2) | (v >> 4)); a wide channel narrows by truncation (v >> (8 - bits)). Formats
// without alpha read as alpha 255; a 1-bit alpha reads as 0 or 255 and is written as its
// top bit. These two rules fix every golden image, so nothing else may convert colours.
#include <cstdint>

namespace tv::gfx {

enum class ePixelFormat : uint8_t {
    Unknown,
    A8R8G8B8,
    X8R8G8B8,
    A1R5G5B5,
    R5G6B5,
    P8,        // palette indices (DirectDraw 8-bit surfaces)
};

int BytesPerPixel(ePixelFormat format);
bool HasAlpha(ePixelFormat format);
const char* FormatName(ePixelFormat format);

constexpr uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
constexpr uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

constexpr uint32_t MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr uint32_t ArgbA(uint32_t c) { return c >> 24; }
constexpr uint32_t ArgbR(uint32_t c) { return (c >> 16) & 0xFF; }
constexpr uint32_t ArgbG(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr uint32_t ArgbB(uint32_t c) { return c & 0xFF; }

// ARGB8 -> stored pixel value (truncation). P8 has no colour conversion: the low byte
// is taken as the index.
constexpr uint32_t PackArgb(ePixelFormat format, uint32_t argb)
{
    switch (format) {
    case ePixelFormat::A8R8G8B8: return argb;
    case ePixelFormat::X8R8G8B8: return argb | 0xFF000000u;
    case ePixelFormat::A1R5G5B5:
        return ((ArgbA(argb) >> 7) << 15) | ((ArgbR(argb) >> 3) << 10) | ((ArgbG(argb) >> 3) << 5) |
               (ArgbB(argb) >> 3);
    case ePixelFormat::R5G6B5:
        return ((ArgbR(argb) >> 3) << 11) | ((ArgbG(argb) >> 2) << 5) | (ArgbB(argb) >> 3);
    case ePixelFormat::P8: return argb & 0xFF;
    default: return 0;
    }
}

// Stored pixel value -> ARGB8 (expansion). P8 needs a palette: see UnpackIndexed.
constexpr uint32_t UnpackToArgb(ePixelFormat format, uint32_t pixel)
{
    switch (format) {
    case ePixelFormat::A8R8G8B8: return pixel;
    case ePixelFormat::X8R8G8B8: return pixel | 0xFF000000u;
    case ePixelFormat::A1R5G5B5:
        return MakeArgb((pixel & 0x8000) ? 255 : 0, Expand5((pixel >> 10) & 31), Expand5((pixel >> 5) & 31),
                        Expand5(pixel & 31));
    case ePixelFormat::R5G6B5:
        return MakeArgb(255, Expand5((pixel >> 11) & 31), Expand6((pixel >> 5) & 63), Expand5(pixel & 31));
    case ePixelFormat::P8: return MakeArgb(255, pixel & 0xFF, pixel & 0xFF, pixel & 0xFF);
    default: return 0;
    }
}

// Raw pixel access by format size (1, 2 or 4 bytes). p must point into a buffer.
inline uint32_t LoadPixel(const uint8_t* p, int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1: return *p;
    case 2: return static_cast<uint32_t>(p[0] | (p[1] << 8));
    case 4: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24);
    default: return 0;
    }
}

inline void StorePixel(uint8_t* p, int bytesPerPixel, uint32_t v)
{
    switch (bytesPerPixel) {
    case 1: p[0] = static_cast<uint8_t>(v); break;
    case 2: p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); break;
    case 4:
        p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16); p[3] = static_cast<uint8_t>(v >> 24);
        break;
    default: break;
    }
}

} // namespace tv::gfx
