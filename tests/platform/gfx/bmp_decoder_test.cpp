// BMP reading: every supported layout, and hostile files that must fail cleanly.
#include <gtest/gtest.h>

#include <random>

#include "platform/gfx/bmp_decoder.h"
#include "platform/gfx/pixel_format.h"

namespace tv::gfx {
namespace {

cBmpImage Indexed(int w, int h, int bits)
{
    cBmpImage img;
    img.m_nWidth = w;
    img.m_nHeight = h;
    img.m_nBitCount = bits;
    const int entries = 1 << bits;
    for (int i = 0; i < entries; ++i) img.m_vPalette.push_back(0xFF000000u | (i * 37 % 256) << 16 | (i * 11 % 256) << 8 | (255 - i));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.m_vIndices.push_back(static_cast<uint8_t>((x * 3 + y * 5) % entries));
    return img;
}

TEST(BmpDecoder, ReadsEveryLayoutInBothRowOrders)
{
    for (int bits : {1, 4, 8, 24, 32}) {
        for (bool topDown : {false, true}) {
            cBmpImage src;
            if (bits <= 8) {
                src = Indexed(13, 7, bits);
            } else {
                src.m_nWidth = 13;
                src.m_nHeight = 7;
                src.m_nBitCount = bits;
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 13; ++x) src.m_vPixels.push_back(0xFF000000u | (x * 19) << 16 | (y * 31) << 8 | (x ^ y));
            }
            const std::vector<uint8_t> file = EncodeBmp(src, topDown);
            cBmpImage out;
            std::string error;
            ASSERT_TRUE(DecodeBmp(file, out, error)) << bits << " " << error;
            EXPECT_EQ(out.m_nWidth, 13);
            EXPECT_EQ(out.m_nHeight, 7);
            EXPECT_EQ(out.m_nBitCount, bits);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 13; ++x) {
                    if (bits <= 8) {
                        ASSERT_EQ(out.IndexAt(x, y), src.m_vIndices[y * 13 + x]) << bits << " " << x << "," << y;
                        ASSERT_EQ(out.PixelAt(x, y), src.m_vPalette[src.m_vIndices[y * 13 + x]]);
                    } else {
                        ASSERT_EQ(out.PixelAt(x, y), src.m_vPixels[y * 13 + x]) << bits << " " << x << "," << y;
                    }
                }
        }
    }
}

TEST(BmpDecoder, SixteenBitDefaultAndBitFields)
{
    // 2 x 1 pixels, 16 bits, default 5-5-5: 0x7FFF white, 0x001F blue.
    std::vector<uint8_t> f = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                              1, 0, 16, 0, 0, 0, 0, 0};
    f.resize(54, 0);
    const uint8_t px[] = {0xFF, 0x7F, 0x1F, 0x00};
    f.insert(f.end(), px, px + 4);
    cBmpImage out;
    std::string error;
    ASSERT_TRUE(DecodeBmp(f, out, error)) << error;
    EXPECT_EQ(out.PixelAt(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(out.PixelAt(1, 0), 0xFF0000FFu);
    // The same with 5-6-5 bit fields after the header: 0xFFFF white, 0x07E0 green.
    f[30] = 3;
    f[10] = 66;
    const uint8_t masks[] = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    f.insert(f.begin() + 54, masks, masks + 12);
    f[66] = 0xFF; f[67] = 0xFF; f[68] = 0xE0; f[69] = 0x07;
    ASSERT_TRUE(DecodeBmp(f, out, error)) << error;
    EXPECT_EQ(out.PixelAt(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(out.PixelAt(1, 0), 0xFF00FF00u);
}

TEST(BmpDecoder, RefusesBadHeadersWithAMessage)
{
    const std::vector<uint8_t> good = EncodeBmp(Indexed(4, 4, 8));
    struct Case { const char* what; size_t at; uint8_t value; };
    const Case cases[] = {
        {"signature", 0, 'X'},          {"header size", 14, 41},       {"planes", 26, 2},
        {"bit count", 28, 7},           {"compression (RLE)", 30, 1},  {"colour count", 47, 2},
        {"width zero", 18, 0},          {"negative width", 21, 0x80},  {"offset past the end", 13, 0x10},
        {"height huge", 24, 0x01},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        f[c.at] = c.value;
        cBmpImage out;
        std::string error;
        EXPECT_FALSE(DecodeBmp(f, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    for (size_t cut : {0ul, 10ul, 30ul, 60ul, good.size() - 1}) {
        std::vector<uint8_t> f(good.begin(), good.begin() + cut);
        cBmpImage out;
        std::string error;
        EXPECT_FALSE(DecodeBmp(f, out, error)) << "cut at " << cut;
    }
}

TEST(BmpDecoder, MutatedFilesNeverReadOutOfBounds)
{
    // Runs under the sanitizers in CI: any read past the buffer fails there.
    std::mt19937 rng(12345);
    std::vector<std::vector<uint8_t>> seeds = {EncodeBmp(Indexed(5, 3, 1)), EncodeBmp(Indexed(6, 5, 4)),
                                               EncodeBmp(Indexed(7, 2, 8), true)};
    cBmpImage rgb;
    rgb.m_nWidth = 3; rgb.m_nHeight = 3; rgb.m_nBitCount = 24; rgb.m_vPixels.assign(9, 0xFF123456);
    seeds.push_back(EncodeBmp(rgb));
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> f = seeds[round % seeds.size()];
        const int edits = 1 + rng() % 4;
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % std::min<size_t>(f.size(), 70);
            f[at] = static_cast<uint8_t>(rng());
        }
        if (rng() % 4 == 0) f.resize(rng() % (f.size() + 1));
        cBmpImage out;
        std::string error;
        if (DecodeBmp(f, out, error)) {
            ++accepted;
            ASSERT_EQ(out.m_vPixels.size(), static_cast<size_t>(out.m_nWidth) * out.m_nHeight);
        } else {
            ASSERT_FALSE(error.empty());
        }
    }
    EXPECT_GT(accepted, 0);   // some mutations only touch colours and stay valid
}

} // namespace
} // namespace tv::gfx
