/*
 * Switches that give the storage size, the presence of alpha and a printable name for a pixel
 * format.
 */
#include "platform/gfx/pixel_format.h"

namespace tv::gfx {

int BytesPerPixel(ePixelFormat format)
{
    switch (format) {
    case ePixelFormat::A8R8G8B8:
    case ePixelFormat::X8R8G8B8: return 4;
    case ePixelFormat::A1R5G5B5:
    case ePixelFormat::R5G6B5: return 2;
    case ePixelFormat::P8: return 1;
    // Unknown has no storage size; cPixelBuffer::Allocate takes this 0 as its sign to refuse the
    // format.
    default: return 0;
    }
}

bool HasAlpha(ePixelFormat format)
{
    return format == ePixelFormat::A8R8G8B8 || format == ePixelFormat::A1R5G5B5;
}

const char* FormatName(ePixelFormat format)
{
    switch (format) {
    case ePixelFormat::A8R8G8B8: return "A8R8G8B8";
    case ePixelFormat::X8R8G8B8: return "X8R8G8B8";
    case ePixelFormat::A1R5G5B5: return "A1R5G5B5";
    case ePixelFormat::R5G6B5: return "R5G6B5";
    case ePixelFormat::P8: return "P8";
    default: return "Unknown";
    }
}

} // namespace tv::gfx
