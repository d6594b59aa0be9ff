#pragma once
// Reader of BMP pictures, the only picture format of the games.
//
// Every header field is checked against the bytes present before anything is read:
// a truncated, corrupt or hostile file gives false and a message, never a crash or a
// read outside the buffer. Supported: uncompressed 1, 4, 8, 16, 24 and 32 bits per
// pixel (16 and 32 also with bit-field masks), bottom-up and top-down rows, RLE8 and
// RLE4 bottom-up pictures (pixels a delta or an early end of line skips hold index 0),
// the 12-byte core header (its colour table as long as the pixel-data offset leaves
// room for) and the 40-byte and later info headers. Palette indices of files up to
// 8 bits are kept beside the colours.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::gfx {

class cBmpImage {
public:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;                 // bits per pixel of the file
    std::vector<uint32_t> m_vPalette;    // colour table as ARGB (alpha 255); empty above 8 bits
    std::vector<uint8_t> m_vIndices;     // width * height, top row first; files up to 8 bits only
    std::vector<uint32_t> m_vPixels;     // width * height ARGB (alpha 255), top row first

    uint32_t PixelAt(int x, int y) const { return m_vPixels[static_cast<size_t>(y) * m_nWidth + x]; }
    uint8_t IndexAt(int x, int y) const { return m_vIndices[static_cast<size_t>(y) * m_nWidth + x]; }
    bool HasIndices() const { return !m_vIndices.empty(); }
};

// Largest picture accepted: sides up to 16384 and at most 64 M pixels.
constexpr int kBmpMaxSide = 16384;
constexpr int64_t kBmpMaxPixels = int64_t{1} << 26;

bool DecodeBmp(const uint8_t* data, size_t size, cBmpImage& out, std::string& error);

// The width and height the headers claim, as DecodeBmp reads them, before anything is
// decoded; false when the headers cannot be read (DecodeBmp then says why).
bool ReadBmpSize(const uint8_t* data, size_t size, int& width, int& height);
inline bool DecodeBmp(const std::vector<uint8_t>& bytes, cBmpImage& out, std::string& error)
{
    return DecodeBmp(bytes.data(), bytes.size(), out, error);
}

// Writes an uncompressed BMP (bottom-up unless topDown). bitCount 1, 4, 8 (the palette
// and indices are used) or 24, 32 (the pixels are used). For test data and tools.
std::vector<uint8_t> EncodeBmp(const cBmpImage& image, bool topDown = false);

} // namespace tv::gfx
