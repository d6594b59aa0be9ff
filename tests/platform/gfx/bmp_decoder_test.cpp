// BMP reading: every supported layout, and hostile files that must fail cleanly.
#include <gtest/gtest.h>

#include <random>

#include "platform/gfx/bmp_decoder.h"
#include "platform/gfx/pixel_format.h"
#include "support/rle_bmp.h"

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
        {"bit count", 28, 7},           {"compression (JPEG)", 30, 4}, {"RLE4 on 8 bits", 30, 2},
        {"colour count", 47, 2},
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

std::vector<uint32_t> SixteenColours()
{
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i) palette.push_back(0xFF000000u | (i * 0x0F0000u) | (0xFFu - i * 8) << 8 | (i * 5));
    return palette;
}

// RLE streams of bottom-up pictures decoded to their indices (top row first). Pixels a
// delta or an early end of line skips, and those after an early end of bitmap, hold
// index 0; runs that cross the row end are cut there, never wrapped.
TEST(BmpDecoder, ReadsRleStreamsToTheirIndices)
{
    struct Case {
        const char* what;
        int w, h, bits;
        std::vector<uint8_t> stream;
        std::vector<uint8_t> top;   // expected indices, top row first; empty: refused
        int64_t sizeImage = -1;
    };
    const Case cases[] = {
        {"RLE8 runs, end of line, end of bitmap", 3, 2, 8, {3, 5, 0, 0, 2, 7, 1, 9, 0, 1}, {7, 7, 9, 5, 5, 5}},
        {"RLE8 absolute run of odd length, padded", 5, 1, 8, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, {1, 2, 3, 4, 5}},
        {"RLE8 delta skips pixels", 4, 3, 8, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0}},
        {"RLE8 early end of line", 3, 2, 8, {1, 4, 0, 0, 3, 6, 0, 1}, {6, 6, 6, 4, 0, 0}},
        {"RLE8 run crossing the row end", 3, 2, 8, {5, 3, 0, 0, 1, 8, 0, 1}, {8, 0, 0, 3, 3, 3}},
        {"RLE8 absolute run crossing the row end", 2, 2, 8, {0, 3, 1, 2, 3, 0, 0, 1}, {0, 0, 1, 2}},
        {"RLE8 early end of bitmap", 2, 2, 8, {2, 5, 0, 1, 2, 6}, {0, 0, 5, 5}},
        {"RLE8 without end of bitmap", 2, 2, 8, {2, 5, 0, 0, 2, 6}, {6, 6, 5, 5}},
        {"RLE8 delta above the picture ends it", 2, 2, 8, {2, 1, 0, 2, 0, 5, 2, 9, 0, 1}, {0, 0, 1, 1}},
        {"RLE8 delta past the row drops the rest", 2, 1, 8, {0, 2, 255, 0, 3, 7, 0, 1}, {0, 0}},
        {"RLE8 runs past the last row", 2, 1, 8, {255, 4, 0, 0, 255, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}, {4, 4}},
        {"RLE4 run of odd length, odd width", 5, 1, 4, {5, 0x12, 0, 1}, {1, 2, 1, 2, 1}},
        {"RLE4 absolute runs with word padding", 5, 2, 4, {0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 0, 3, 0x9A, 0xB0, 0, 1},
         {9, 10, 11, 0, 0, 3, 4, 5, 6, 7}},
        {"RLE4 delta and run crossing the row end", 3, 2, 4, {0, 2, 1, 1, 7, 0xCD, 0, 1}, {0, 12, 13, 0, 0, 0}},
        {"truncated file (fewer bytes than declared)", 2, 2, 8, {2, 5, 0, 0}, {}, 8},
        {"cut inside an absolute run", 5, 1, 8, {0, 5, 1, 2}, {}},
        {"cut inside a delta", 5, 1, 8, {1, 1, 0, 2, 1}, {}},
        {"cut inside a code", 5, 1, 8, {1, 1, 0}, {}},
    };
    const std::vector<uint32_t> palette = SixteenColours();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = test::RleBmpFile(c.w, c.h, c.bits, palette, c.stream, c.sizeImage);
        cBmpImage out;
        std::string error;
        const bool ok = DecodeBmp(file, out, error);
        if (c.top.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find("RLE"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(ok) << error;
        ASSERT_EQ(out.m_nWidth, c.w);
        ASSERT_EQ(out.m_nHeight, c.h);
        EXPECT_EQ(out.m_nBitCount, c.bits);
        EXPECT_EQ(out.m_vIndices, c.top);
        for (size_t i = 0; i < c.top.size(); ++i) ASSERT_EQ(out.m_vPixels[i], palette[c.top[i]]) << i;
    }
}

// An index past the colour table of an RLE picture reads black, as in uncompressed ones.
TEST(BmpDecoder, RleIndexPastAShortColourTableIsBlack)
{
    const std::vector<uint32_t> palette = {0xFF102030, 0xFF405060};
    cBmpImage out;
    std::string error;
    ASSERT_TRUE(DecodeBmp(test::RleBmpFile(3, 1, 8, palette, {1, 1, 2, 200, 0, 1}), out, error)) << error;
    EXPECT_EQ(out.m_vPixels, (std::vector<uint32_t>{0xFF405060, 0xFF000000, 0xFF000000}));
    EXPECT_EQ(out.IndexAt(1, 0), 200);
}

// The encoder of the tests writes what the decoder reads back, runs and literals alike.
TEST(BmpDecoder, Rle8PictureReadsBackAsTheUncompressedOne)
{
    cBmpImage src = Indexed(37, 9, 8);
    for (int x = 4; x < 30; ++x) src.m_vIndices[2 * 37 + x] = 9;   // a long run in one row
    const std::vector<uint8_t> file = test::EncodeRle8Bmp(src);
    cBmpImage out, plain;
    std::string error;
    ASSERT_TRUE(DecodeBmp(file, out, error)) << error;
    ASSERT_TRUE(DecodeBmp(EncodeBmp(src), plain, error)) << error;
    EXPECT_EQ(out.m_vIndices, src.m_vIndices);
    EXPECT_EQ(out.m_vPixels, plain.m_vPixels);
}

// A core-header picture whose pixel data starts before a full colour table ends: the
// table holds the entries the offset leaves room for.
TEST(BmpDecoder, CoreHeaderColourTableCutShortByTheOffset)
{
    std::vector<uint8_t> f = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 12 + 4 * 3, 0, 0, 0, 12, 0, 0, 0,
                              3, 0, 1, 0, 1, 0, 8, 0};
    for (uint8_t i = 0; i < 4; ++i) {
        f.push_back(static_cast<uint8_t>(i * 10));        // blue
        f.push_back(static_cast<uint8_t>(i * 20));        // green
        f.push_back(static_cast<uint8_t>(i * 30 + 1));    // red
    }
    f.insert(f.end(), {3, 1, 0, 0});   // one row of 3 indices, padded to 4 bytes
    cBmpImage out;
    std::string error;
    ASSERT_TRUE(DecodeBmp(f, out, error)) << error;
    ASSERT_EQ(out.m_vPalette.size(), 4u);
    EXPECT_EQ(out.PixelAt(0, 0), 0xFF5B3C1Eu);
    EXPECT_EQ(out.PixelAt(1, 0), 0xFF1F140Au);
    EXPECT_EQ(out.PixelAt(2, 0), 0xFF010000u);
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
    // RLE pictures: the stream is mutated too (runs, deltas and absolute runs past the
    // picture, cut codes), every one of them must decode inside the picture or fail.
    const size_t firstRle = seeds.size();
    seeds.push_back(test::EncodeRle8Bmp(Indexed(11, 6, 8)));
    seeds.push_back(test::RleBmpFile(7, 4, 4, SixteenColours(),
                                     {0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 0, 2, 3, 1, 9, 0x12, 0, 0, 0, 3, 0x9A, 0xB0, 0, 1}));
    int accepted = 0;
    for (int round = 0; round < 8000; ++round) {
        const size_t seed = round % seeds.size();
        std::vector<uint8_t> f = seeds[seed];
        const int edits = 1 + rng() % 4;
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % (seed >= firstRle ? f.size() : std::min<size_t>(f.size(), 70));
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
