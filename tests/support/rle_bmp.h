#pragma once
// RLE-compressed BMP files for tests and seeds: a file around a given RLE4 or RLE8
// stream, and an RLE8 encoder that writes a picture as ordinary image tools do (runs
// of a repeated index, absolute runs for the rest, an end of line per row and an end
// of bitmap).
#include <cstdint>
#include <vector>

#include "platform/gfx/bmp_decoder.h"

namespace tv::test {

// A bottom-up BMP of w x h with a 40-byte header, compression 1 (bits 8) or 2 (bits 4),
// the colour table `palette` (ARGB) and `stream` as its pixel data. sizeImage is the
// declared size of the pixel data (-1: the stream's length).
inline std::vector<uint8_t> RleBmpFile(int w, int h, int bits, const std::vector<uint32_t>& palette,
                                       const std::vector<uint8_t>& stream, int64_t sizeImage = -1)
{
    const size_t offBits = 14 + 40 + palette.size() * 4;
    std::vector<uint8_t> b(offBits, 0);
    auto put16 = [&](size_t at, uint32_t v) { b[at] = v & 0xFF; b[at + 1] = (v >> 8) & 0xFF; };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(offBits + stream.size()));
    put32(10, static_cast<uint32_t>(offBits));
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    put16(26, 1);
    put16(28, static_cast<uint32_t>(bits));
    put32(30, bits == 8 ? 1 : 2);
    put32(34, static_cast<uint32_t>(sizeImage < 0 ? static_cast<int64_t>(stream.size()) : sizeImage));
    put32(46, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) put32(54 + i * 4, palette[i] & 0x00FFFFFFu);
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

// The RLE8 stream of an 8-bit picture (its indices), bottom row first.
inline std::vector<uint8_t> EncodeRle8Stream(const gfx::cBmpImage& image)
{
    const int w = image.m_nWidth, h = image.m_nHeight;
    std::vector<uint8_t> s;
    for (int y = h - 1; y >= 0; --y) {
        const uint8_t* row = image.m_vIndices.data() + static_cast<size_t>(y) * w;
        int x = 0;
        while (x < w) {
            int run = 1;
            while (x + run < w && run < 255 && row[x + run] == row[x]) ++run;
            if (run >= 2) {
                s.push_back(static_cast<uint8_t>(run));
                s.push_back(row[x]);
                x += run;
                continue;
            }
            // Literal indices up to the next pair of equal ones.
            int lit = 1;
            while (x + lit < w && lit < 255 && !(x + lit + 1 < w && row[x + lit] == row[x + lit + 1])) ++lit;
            if (lit < 3) {   // absolute runs need 3 or more; shorter ones go as runs of 1
                for (int i = 0; i < lit; ++i) {
                    s.push_back(1);
                    s.push_back(row[x + i]);
                }
            } else {
                s.push_back(0);
                s.push_back(static_cast<uint8_t>(lit));
                s.insert(s.end(), row + x, row + x + lit);
                if (lit % 2) s.push_back(0);
            }
            x += lit;
        }
        if (y > 0) {
            s.push_back(0);
            s.push_back(0);
        }
    }
    s.push_back(0);
    s.push_back(1);
    return s;
}

inline std::vector<uint8_t> EncodeRle8Bmp(const gfx::cBmpImage& image)
{
    return RleBmpFile(image.m_nWidth, image.m_nHeight, 8, image.m_vPalette, EncodeRle8Stream(image));
}

} // namespace tv::test
