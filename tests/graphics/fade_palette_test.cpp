// Palette blends and rotations, and the 8-bit blend table file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/dd_fade.h"
#include "graphics/dd_fixture.h"
#include "kernel/log.h"

namespace tv::test {
namespace {

// Checks palette blends and rotations on plain arrays without a device, then the loading of the
// 8-bit blend table through the fixture's directory. The ramp gives each entry its own number as
// red, so after a rotation the red value tells where an entry came from. Output arrays are filled
// with a marker or zeros beforehand, so that writes outside the range, or copies that did not
// happen, show up. The blend table tests need Start first, because the result depends on the
// device in use.
void Ramp(DDPALENTRY pal[256])
{
    for (int i = 0; i < 256; ++i)
        pal[i] = DDPALENTRY{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3), 0};
}

// Compares the flags as well as the colours, so a blend that leaves the reserved mark out fails.
bool Same(const DDPALENTRY& a, const DDPALENTRY& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PalBlend, MixesTowardTheColourAndMarksEntriesReserved)
{
    // alpha is the weight of the palette out of 256, and the colour gets the rest. At 196 and
    // index 10, green is (245 * 196 + 80 * 60) >> 8 = 206 and blue (30 * 196 + 120 * 60) >> 8 =
    // 51; the shift drops the fraction.
    struct Case { int alpha; int index; DDPALENTRY expected; };
    // in[i] = (i, 255 - i, 3i mod 256); colour (40, 80, 120).
    const Case cases[] = {
        {256, 10, {10, 245, 30, 1}},                  // keeps the palette
        {0, 10, {40, 80, 120, 1}},                    // gives the colour
        {128, 10, {25, 162, 75, 1}},                  // (10*128 + 40*128) >> 8 = 25, ...
        {196, 10, {17, 206, 51, 1}},                  // (10*196 + 40*60) >> 8 = 17, ...
    };
    for (const Case& c : cases) {
        DDPALENTRY in[256], out[256];
        Ramp(in);
        std::memset(out, 0xEE, sizeof out);
        // The last index is inclusive: two entries are written, and those on either side keep
        // 0xEE.
        DDPalBlend(out, c.index, c.index + 1, c.alpha, 40, 80, 120, in);
        EXPECT_TRUE(Same(out[c.index], c.expected)) << c.alpha;
        EXPECT_EQ(out[c.index + 1].peFlags, 1);
        EXPECT_EQ(out[c.index - 1].peRed, 0xEE) << "outside the range untouched";
        EXPECT_EQ(out[c.index + 2].peRed, 0xEE);
    }
}

TEST(PalBlend, EmptyRangeTouchesNothing)
{
    DDPALENTRY in[256], out[256];
    Ramp(in);
    std::memset(out, 0xEE, sizeof out);
    // A last index below the first means an empty range. With alpha 0, a stray write would leave
    // red 1 in place of the marker.
    DDPalBlend(out, 20, 19, 0, 1, 2, 3, in);
    for (const DDPALENTRY& e : out) EXPECT_EQ(e.peRed, 0xEE);
}

TEST(PalRotate, RotatesTheRangeAndCopiesTheRest)
{
    // n is the number of places and dir the direction: 1 takes values from higher entries, 0 from
    // lower ones. Up by three in a range of four equals down by one, so entry 208 gets 209 in both
    // cases. Five places are not reduced to one; the range is then just copied.
    struct Case { int first, last, n, dir; int expect[4]; };
    // expect: the red values of entries first..first+3 after the call
    const Case cases[] = {
        {208, 211, 1, 1, {209, 210, 211, 208}},   // down by one: (a, b, c, d) -> (b, c, d, a)
        {208, 211, 1, 0, {211, 208, 209, 210}},   // up by one
        {208, 211, 3, 0, {209, 210, 211, 208}},
        {208, 211, 4, 1, {208, 209, 210, 211}},   // a whole turn
        {208, 211, 0, 0, {208, 209, 210, 211}},
        {208, 211, 1, 2, {208, 209, 210, 211}},   // other directions only copy
        {208, 211, 5, 1, {208, 209, 210, 211}},   // too many places: only the copy
    };
    for (const Case& c : cases) {
        DDPALENTRY in[256], out[256];
        Ramp(in);
        std::memset(out, 0, sizeof out);
        DDPalRotate(out, c.first, c.last, c.n, c.dir, in);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[c.first + k].peRed, c.expect[k]) << c.n << "/" << c.dir << " @" << k;
        // Entries outside the range come from the input too; out was zeroed, so a missing copy
        // would show. Entry 207 lies directly below the range.
        EXPECT_TRUE(Same(out[0], in[0]));
        EXPECT_TRUE(Same(out[255], in[255]));
        EXPECT_TRUE(Same(out[207], in[207]));
    }
}

TEST(PalRotate, InPlaceMovesTheVariantGroups)
{
    DDPALENTRY pal[256];
    Ramp(pal);
    // Input and output are the same array. The range 16 to 207 holds six groups of 32, and each
    // moves down by one group while the lowest wraps to 176. Entries 16 to 47 must be saved before
    // they are overwritten, or 176 would not receive 16.
    DDPalRotate(pal, 16, 207, 32, 1, pal);
    EXPECT_EQ(pal[16].peRed, 48);
    EXPECT_EQ(pal[175].peRed, 207);
    EXPECT_EQ(pal[176].peRed, 16);
    EXPECT_EQ(pal[207].peRed, 47);
    EXPECT_EQ(pal[15].peRed, 15);
}

class BlendTableFile : public cDDFixture {
protected:
    // The log is pointed at its file after the base set-up; TearDown resets the logs before the
    // base tear-down, so no log setting reaches the next test.
    void SetUp() override
    {
        cDDFixture::SetUp();
        ResetLogsForTest();
        SetErrorLog(1, "EC_Game.txt");
    }
    void TearDown() override
    {
        ResetLogsForTest();
        cDDFixture::TearDown();
    }
    std::string ErrorLog() const { return m_Dir.ReadFile("EC_Game.txt"); }
};

TEST_F(BlendTableFile, FirstBytesLoadAShortFileGoesAsFarAsItGoesAMissingOneFails)
{
    ASSERT_TRUE(Start(0, 8, 1));
    std::string bytes(kBlendTableSize, '\0');
    // Each byte is its row xor its column, so a shifted or swapped read shows: row 5, column 9
    // holds 12.
    for (int i = 0; i < kBlendTableSize; ++i) bytes[i] = static_cast<char>((i >> 8) ^ (i & 0xFF));
    m_Dir.WriteFile("bmp/hbt/hbt03.dat", bytes + "tail");
    static uint8_t table[kBlendTableSize];
    std::memset(table, 7, sizeof table);
    ASSERT_TRUE(DDLoadBlendTable(table, "bmp\\hbt\\hbt03.dat"));
    EXPECT_EQ(table[5 * 256 + 9], 5 ^ 9);
    EXPECT_EQ(table[kBlendTableSize - 1], 0);

    // One byte short, a single byte, and nothing at all. All three count as loaded, and the part
    // of the table the file does not reach keeps its old contents, here the 7 written before each
    // load.
    const struct { const char* name; size_t size; } shorter[] = {{"short", kBlendTableSize - 1}, {"one", 1},
                                                                 {"empty", 0}};
    for (const auto& c : shorter) {
        std::memset(table, 7, sizeof table);
        m_Dir.WriteFile(std::string("bmp/hbt/hbt") + c.name + ".dat", std::string(c.size, '\x01'));
        EXPECT_TRUE(DDLoadBlendTable(table, std::string("bmp\\hbt\\hbt") + c.name + ".dat")) << c.name;
        EXPECT_EQ(table[0], c.size > 0 ? 1 : 7) << c.name;
        if (c.size > 0) {
            EXPECT_EQ(table[c.size - 1], 1) << c.name;
        }
        EXPECT_EQ(table[kBlendTableSize - 1], 7) << c.name;
    }
    std::memset(table, 7, sizeof table);
    // Unlike an empty file, a missing one is a failure, and the table is left alone.
    EXPECT_FALSE(DDLoadBlendTable(table, "bmp\\hbt\\hbt99.dat"));
    EXPECT_EQ(table[0], 7);
}

TEST_F(BlendTableFile, RenderDeviceNeedsNoTable)
{
    ASSERT_TRUE(Start(1, 32, 1));
    static uint8_t table[kBlendTableSize];
    // No such file was written in this test, so success shows that the render device does not
    // depend on it.
    EXPECT_TRUE(DDLoadBlendTable(table, "bmp\\hbt\\hbt00.dat"));
}

} // namespace
} // namespace tv::test
