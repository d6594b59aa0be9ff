// Frames, numbers, circles and the picture transitions on tiny 8-bit blit-device
// frames (raw palette indices), and the sprite batch that carries their pieces on the
// render device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/dd_fixture.h"
#include "graphics/dd_helpers.h"
#include "graphics/pixel_probe.h"

namespace tv::test {
namespace {

using Rows = std::vector<std::string>;

class HelpersTest : public cDDFixture {
protected:
    void SetUp() override
    {
        cDDFixture::SetUp();
        ASSERT_TRUE(Start(0, 8, 0));
        g_dwDDColorKey = 0;
    }
    void TearDown() override
    {
        for (DDSURFACEDATA* sd : {&m_Dst, &m_Src}) DDReleaseSurface(sd);
        cDDFixture::TearDown();
    }
    // Letters A.. are indices 1.., 'T' the transparent index 0, '.' the background 99.
    static uint32_t Raw(char c) { return c == '.' ? 99 : c == 'T' ? 0 : static_cast<uint32_t>(c - 'A' + 1); }
    static void Create(DDSURFACEDATA& sd, int w, int h, int keyed)
    {
        DDReleaseSurface(&sd);
        ASSERT_TRUE(DDCreateSurface(&sd, w, h, keyed, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    }
    void Dst(int w, int h)
    {
        Create(m_Dst, w, h, 0);
        WriteRaw(&m_Dst, [](int, int) { return 99u; });
    }
    void Src(const Rows& picture)
    {
        Create(m_Src, static_cast<int>(picture[0].size()), static_cast<int>(picture.size()), 1);
        WriteRaw(&m_Src, [&](int x, int y) { return Raw(picture[y][x]); });
    }
    Rows Read(DDSURFACEDATA& sd)
    {
        Rows rows;
        for (int y = 0; y < sd.nHeight; ++y) {
            std::string row;
            for (int x = 0; x < sd.nWidth; ++x) {
                const uint32_t v = ReadRaw(&sd, x, y);
                row += v == 99 ? '.' : v == 0 ? 'T' : v <= 26 ? static_cast<char>('A' + v - 1) : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    DDSURFACEDATA m_Dst{}, m_Src{};
};

TEST_F(HelpersTest, FramesLieInsideTheRectangleOrRoundThePicture)
{
    Dst(6, 5);
    DDDrawFrame(&m_Dst, 1, 1, 4, 3, 1, Raw('G'));
    EXPECT_EQ(Read(m_Dst), (Rows{"......", ".GGGG.", ".G..G.", ".GGGG.", "......"}));
    DDDrawFrame(&m_Dst, 1, 1, 4, 3, 2, Raw('H'));
    EXPECT_EQ(Read(m_Dst), (Rows{"......", ".HHHH.", ".HHHH.", ".HHHH.", "......"}));

    // The picture's top-left with its key, the frame outside it.
    Dst(6, 5);
    Src({"ATC", "DEF"});
    DDBltFramed(&m_Dst, 2, 2, 2, 1, &m_Src, 1, Raw('G'));
    EXPECT_EQ(Read(m_Dst), (Rows{"......", ".GGGG.", ".GA.G.", ".GGGG.", "......"}));
}

TEST_F(HelpersTest, NumbersAreRightAlignedOrCentredInTheirPlaces)
{
    // Digit strip: cell d is two pixels, letters (d + 1) and (d + 11): "AK" is 0, "BL" 1, ...
    Rows strip(1);
    for (int d = 0; d < 10; ++d) strip[0] += std::string{static_cast<char>('A' + d), static_cast<char>('K' + d)};
    struct Case { int value, places, center; std::string expect; };
    const Case cases[] = {
        {0, 0, 0, "AK.................."},
        {7, 1, 0, "HR.................."},
        {42, 5, 0, "......EOCM.........."},   // three empty cells first
        {42, 5, 1, "...EOCM............."},   // one and a half
        {42, 1, 0, "EOCM................"},   // more digits than places
        {1234567890, 0, 0, "BLCMDNEOFPGQHRISJTAK"},
        {-5, 3, 0, "...................."},
    };
    for (const Case& c : cases) {
        Dst(20, 1);
        Src(strip);
        DDDrawNumber(&m_Dst, 0, 0, 2, 1, &m_Src, 0, 0, 0, c.value, c.places, c.center);
        EXPECT_EQ(Read(m_Dst)[0], c.expect) << c.value << " " << c.places << " " << c.center;
    }
}

TEST_F(HelpersTest, CircleOutlineByMidpointSteps)
{
    struct Case { int cx, cy, r; Rows expect; };
    const Case cases[] = {
        {2, 2, 1, {".....", "..G..", ".G.G.", "..G..", "....."}},
        {2, 2, 2, {".GGG.", "G...G", "G...G", "G...G", ".GGG."}},
        {2, 2, 0, {".....", ".....", ".....", ".....", "....."}},
        {0, 0, 1, {".G...", "G....", ".....", ".....", "....."}},   // points off the surface skipped
    };
    for (const Case& c : cases) {
        Dst(5, 5);
        DDCircle(&m_Dst, c.cx, c.cy, c.r, Raw('G'));
        EXPECT_EQ(Read(m_Dst), c.expect) << c.r;
    }
}

TEST_F(HelpersTest, WaveShiftsSlicesBySineOfTheirAngle)
{
    const Rows picture = {"ABCD", "EFGH", "IJKL"};
    struct Case { int freq; double amp; int phase, band, vertical; Rows expect; };
    const Case cases[] = {
        // columns at 90, 180, 270, 360 degrees: shifted down 2, 0, up 2, 0
        {1, 2.0, 0, 1, 1, {"...C..", "...G..", "..BKD.", "..F.H.", ".AJ.L.", ".E....", ".I....", "......"}},
        // rows at 120, 240, 360 degrees: 2 sin gives 1.73 and -1.73, cut toward zero
        {1, 2.0, 0, 1, 0, {"......", "......", "..ABCD", "EFGH..", ".IJKL.", "......", "......", "......"}},
        // amplitude 0: a plain copy in slices
        {3, 0.0, 40, 1, 1, {"......", "......", ".ABCD.", ".EFGH.", ".IJKL.", "......", "......", "......"}},
        // one band wider than the picture: 720 + 90 degrees moves it all down 2
        {1, 2.0, 90, 8, 1, {"......", "......", "......", "......", ".ABCD.", ".EFGH.", ".IJKL.", "......"}},
        // two bands of two columns at 180 + 45 and 360 + 45 degrees: -1.41 and 1.41
        {1, 2.0, 45, 2, 1, {"......", ".AB...", ".EF...", ".IJCD.", "...GH.", "...KL.", "......", "......"}},
    };
    for (const Case& c : cases) {
        Dst(6, 8);
        Src(picture);
        DDBltWave(&m_Dst, 1, 2, 4, 3, c.freq, c.amp, c.phase, c.band, &m_Src, 0, 0, 0, c.vertical);
        EXPECT_EQ(Read(m_Dst), c.expect) << c.freq << " " << c.amp << " " << c.band << " " << c.vertical;
    }
    Dst(6, 8);
    DDBltWave(&m_Dst, 1, 2, 4, 3, 1, 2.0, 0, 0, &m_Src, 0, 0, 0, 1);
    EXPECT_EQ(Read(m_Dst)[2], "......") << "band 0 draws nothing";
}

TEST_F(HelpersTest, StripesShiftAlternatelyAndDropTheRemainder)
{
    const Rows picture = {"ABCD", "EFGH", "IJKL"};
    struct Case { int stripe, offset, vertical; Rows expect; };
    const Case cases[] = {
        {1, 1, 1, {"......", "..B.D.", "..F.H.", ".AJCL.", ".E.G..", ".I.K..", "......"}},
        {1, 1, 0, {"......", "......", "..ABCD", "EFGH..", "..IJKL", "......", "......"}},
        {3, 1, 1, {"......", "......", "......", ".ABC..", ".EFG..", ".IJK..", "......"}},   // one strip
        {5, 1, 1, {"......", "......", "......", "......", "......", "......", "......"}},   // wider than w
        {0, 1, 1, {"......", "......", ".ABCD.", ".EFGH.", ".IJKL.", "......", "......"}},   // a plain copy
    };
    for (const Case& c : cases) {
        Dst(6, 7);
        Src(picture);
        DDBltStripes(&m_Dst, 1, 2, 4, 3, c.stripe, c.offset, &m_Src, 0, 0, 0, c.vertical);
        EXPECT_EQ(Read(m_Dst), c.expect) << c.stripe << " " << c.vertical;
    }
}

TEST_F(HelpersTest, QuartersMoveApartAndDropTheOddColumn)
{
    Dst(8, 6);
    Src({"ABCDE", "FGHIJ"});
    DDBltQuarters(&m_Dst, 2, 2, 5, 2, &m_Src, 0, 0, 1, 0);
    EXPECT_EQ(Read(m_Dst), (Rows{"........", ".AB..CD.", "........", "........", ".FG..HI.", "........"}));
}

TEST_F(HelpersTest, DiscIsCutFromRowSpans)
{
    // 8 x 8 source, every pixel a value of its own (100 + x + 8y): '#' marks a pixel
    // copied from the source position that belongs to it, '?' any other value.
    auto run = [&](int cx, int halfW, int halfH, int r, int band, int srcCX) {
        Dst(8, 8);
        Create(m_Src, 8, 8, 1);
        WriteRaw(&m_Src, [](int x, int y) { return static_cast<uint32_t>(100 + x + 8 * y); });
        const int result = DDBltCircle(&m_Dst, cx, 4, halfW, halfH, r, band, &m_Src, srcCX, 4, 0);
        Rows mask;
        for (int y = 0; y < 8; ++y) {
            std::string row;
            for (int x = 0; x < 8; ++x) {
                const uint32_t v = ReadRaw(&m_Dst, x, y);
                const int sx = x - cx + srcCX;
                row += v == 99 ? '.' : v == static_cast<uint32_t>(100 + sx + 8 * y) ? '#' : '?';
            }
            mask.push_back(row);
        }
        return std::make_pair(result, mask);
    };
    struct Case { int cx, halfW, halfH, r, band, srcCX, result; Rows expect; };
    const Case cases[] = {
        // half-widths 2, 3, 3, 3, 3, 3, 2 for rows -3..3; never the full radius
        {4, 10, 10, 4, 1, 4, 1, {"........", "..####..", ".######.", ".######.", ".######.", ".######.", ".######.", "..####.."}},
        // halfH 2 keeps rows -2..1
        {4, 10, 2, 4, 1, 4, 1, {"........", "........", ".######.", ".######.", ".######.", ".######.", "........", "........"}},
        // halfW 1 keeps source columns 3 and 4
        {4, 1, 10, 4, 1, 4, 1, {"........", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##..."}},
        // a centre near the source's left edge: spans cut at column 0
        {4, 10, 10, 4, 1, 1, 1, {"........", "...###..", "...####.", "...####.", "...####.", "...####.", "...####.", "...###.."}},
        // bands of two rows, each as wide as its middle row
        {4, 10, 10, 4, 2, 4, 1, {"..####..", "..####..", ".######.", ".######.", ".######.", ".######.", "..####..", "..####.."}},
        {4, 10, 10, 0, 1, 4, 0, {"........", "........", "........", "........", "........", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        const auto [result, mask] = run(c.cx, c.halfW, c.halfH, c.r, c.band, c.srcCX);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(mask, c.expect) << c.halfW << " " << c.halfH << " " << c.band << " " << c.srcCX;
    }
}

class HelpersRenderDevice : public cDDFixture {};

TEST_F(HelpersRenderDevice, DiscBandsMovedOntoOneAnotherAreEachDrawn)
{
    // r 8 in bands of 4 with halfH 2: all four bands are moved onto rows -2..1, and a
    // half-transparent white drawn four times over black comes out at 240.
    ASSERT_TRUE(Start(1, 32, 1));
    DDSURFACEDATA dst{}, src{};
    ASSERT_TRUE(DDCreateSurface(&dst, 16, 16, 0, 0, 0, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&src, 16, 16, 0, 0, 0, 0, 0));
    WriteRaw(&dst, [](int, int) { return 0xFF000000u; });
    WriteRaw(&src, [](int, int) { return 0x80FFFFFFu; });
    EXPECT_EQ(DDBltCircle(&dst, 8, 8, 10, 2, 8, 4, &src, 8, 8, 0), 1);
    EXPECT_EQ(ReadRaw(&dst, 8, 8) & 0xFFFFFFu, 0xF0F0F0u);
    EXPECT_EQ(ReadRaw(&dst, 8, 6) & 0xFFFFFFu, 0xF0F0F0u);
    EXPECT_EQ(ReadRaw(&dst, 8, 5) & 0xFFFFFFu, 0u) << "outside the row limits";
    EXPECT_EQ(ReadRaw(&dst, 1, 8) & 0xFFFFFFu, 0xF0F0F0u);
    EXPECT_EQ(ReadRaw(&dst, 0, 8) & 0xFFFFFFu, 0u) << "one short of the radius";
    for (DDSURFACEDATA* sd : {&dst, &src}) DDFreeSurface(sd);
}

TEST_F(HelpersRenderDevice, PiecesGoOutAsOneBatchAndAreDrawnOnReturn)
{
    ASSERT_TRUE(Start(1, 32, 1));
    DDSURFACEDATA dst{}, src{};
    ASSERT_TRUE(DDCreateSurface(&dst, 6, 4, 0, 0, 0, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&src, 4, 2, 1, 0, 0, 0, 0));
    WriteRaw(&dst, [](int, int) { return 0xFF000000u; });
    WriteRaw(&src, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(0x10 * (1 + x + 4 * y)); });
    DDBltQuarters(&dst, 1, 1, 4, 2, &src, 0, 0, 1, 1);
    EXPECT_EQ(ReadRaw(&dst, 0, 0), 0xFF000010u);
    EXPECT_EQ(ReadRaw(&dst, 4, 0), 0xFF000030u);
    EXPECT_EQ(ReadRaw(&dst, 1, 3), 0xFF000060u);
    EXPECT_EQ(ReadRaw(&dst, 5, 3), 0xFF000080u);
    // Frames under the render device go through the fill batch.
    for (DDPALENTRY& e : g_PalTable) e = DDPALENTRY{0x20, 0x40, 0x60, 0};
    DDDrawFrame(&dst, 0, 0, 6, 4, 1, 5);
    EXPECT_EQ(ReadRaw(&dst, 0, 3) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(ReadRaw(&dst, 2, 1), 0xFF000000u) << "the inside is left";
    EXPECT_EQ(ReadRaw(&dst, 4, 0) & 0xFFFFFF, 0x204060u);
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
}

} // namespace
} // namespace tv::test
