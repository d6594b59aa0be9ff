// Rotation of a tiny keyed picture: the software path's fixed-point turn at 0, 90, 180,
// 45 and -90 degrees on both back ends, its colour key on the source's own format, and
// the render device's turned quad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/dd_fixture.h"
#include "graphics/dd_rotate.h"
#include "graphics/pixel_probe.h"

namespace tv::test {
namespace {

class RotateTest : public cDDFixture {
protected:
    void TearDown() override
    {
        Free();
        cDDFixture::TearDown();
    }
    void Free()
    {
        for (DDSURFACEDATA* sd : {&m_Dst, &m_Src}) DDReleaseSurface(sd);
    }
    // Letters as raw values of the current format: A = 1, B = 2, ...; T transparent
    // (alpha 0 under the render device, the transparent value under the blit device);
    // '.' the background.
    static uint32_t Raw(char c)
    {
        const uint32_t i = c == '.' ? 9 : c == 'T' ? 0 : static_cast<uint32_t>(c - 'A' + 1);
        if (g_nDDBpp == 8) return i;
        if (g_nDDBpp == 16) return i == 0 ? 0 : (lpDTCon ? 0x8000u : 0) | (i * 0x0C63u & 0x7FFF);
        return i == 0 ? 0 : (lpDTCon ? 0xFF000000u : 0) | i * 0x111111u;
    }
    void Make(const std::vector<std::string>& picture, int dstMemory, int srcMemory)
    {
        Free();
        const int w = static_cast<int>(picture[0].size()), h = static_cast<int>(picture.size());
        ASSERT_TRUE(DDCreateSurface(&m_Dst, 8, 8, 0, 1, dstMemory, 0, 0));
        ASSERT_TRUE(DDCreateSurface(&m_Src, w, h, 1, 1, srcMemory, 0, 0));
        WriteRaw(&m_Dst, [](int, int) { return Raw('.'); });
        WriteRaw(&m_Src, [&](int x, int y) { return Raw(picture[y][x]); });
    }
    std::vector<std::string> Picture()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < 8; ++y) {
            std::string row;
            for (int x = 0; x < 8; ++x) {
                const uint32_t v = ReadRaw(&m_Dst, x, y);
                char c = '?';
                for (char l : std::string(".ABCDEFT")) if (Raw(l) == v) c = l;
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }
    DDSURFACEDATA m_Dst{}, m_Src{};
};

using Rows = std::vector<std::string>;

// "ABC" over "DTF" with the pivot at (1, 0), landing at (3, 3).
const Rows kPicture = {"ABC", "DTF"};

struct sTurn {
    int angle;
    Rows expect;
};
const sTurn kTurns[] = {
    {0, {"........", "........", "........", "..ABC...", "..D.F...", "........", "........", "........"}},
    {90, {"........", "........", "..DA....", "...B....", "..FC....", "........", "........", "........"}},
    {180, {"........", "........", "..F.D...", "..CBA...", "........", "........", "........", "........"}},
    {-90, {"........", "........", "...CF...", "...B....", "...AD...", "........", "........", "........"}},
    // sin and cos of 45 degrees are 724 / 1024: the turned grid samples unevenly.
    {45, {"........", "........", "........", "..AB....", "...BC...", "...F....", "........", "........"}},
};

TEST_F(RotateTest, SoftwareTurnOnBothBackEnds)
{
    struct Mode { int bD3D, bpp, window; };
    for (const Mode m : {Mode{0, 8, 0}, Mode{0, 32, 1}, Mode{1, 32, 1}, Mode{1, 16, 0}}) {
        ASSERT_TRUE(Start(m.bD3D, m.bpp, m.window));
        g_dwDDColorKey = Raw('T');
        for (const sTurn& t : kTurns) {
            // Under the render device a system-memory destination takes the software path.
            Make(kPicture, DTMEMORYTYPE_SYSTEM, DTMEMORYTYPE_SYSTEM);
            ASSERT_TRUE(DDRotate(&m_Dst, 3, 3, 3, 2, 1, 0, t.angle, &m_Src, 0, 0, 1));
            EXPECT_EQ(Picture(), t.expect) << m.bD3D << " " << m.bpp << " angle " << t.angle;
        }
        // Without the key the transparent pixel is copied as it is.
        Make(kPicture, DTMEMORYTYPE_SYSTEM, DTMEMORYTYPE_SYSTEM);
        ASSERT_TRUE(DDRotate(&m_Dst, 3, 3, 3, 2, 1, 0, 0, &m_Src, 0, 0, 0));
        EXPECT_EQ(Picture()[4], "..DTF...") << m.bD3D << " " << m.bpp;
        Free();
        DDRelease();
    }
}

TEST_F(RotateTest, SourceRectangleAndSurfaceEdgesBoundTheTurn)
{
    ASSERT_TRUE(Start(0, 8, 0));
    g_dwDDColorKey = 0;
    // The rectangle (1, 0) 2 x 2 of a 3 x 2 picture: only its pixels are turned.
    Make({"ABC", "DEF"}, 1, 1);
    ASSERT_TRUE(DDRotate(&m_Dst, 0, 0, 2, 2, 0, 0, 0, &m_Src, 1, 0, 1));
    EXPECT_EQ(Picture()[0], "BC......");
    EXPECT_EQ(Picture()[1], "EF......");
    // Landing across the destination's corner clips; a rectangle running off the source
    // reads nothing past it.
    Make({"ABC", "DEF"}, 1, 1);
    ASSERT_TRUE(DDRotate(&m_Dst, -1, 7, 3, 2, 0, 0, 0, &m_Src, 1, 0, 1));
    EXPECT_EQ(Picture()[7], "C.......");
}

TEST_F(RotateTest, RenderDeviceKeysOnTransparentTexelsNotOnThePackedKeyValue)
{
    // The transparent value kept at 16 bits is the key picture's colour (alpha bit set),
    // which an opaque texel of a keyed texture may equal; keyed texels are those with
    // alpha 0, whatever their colour bits.
    ASSERT_TRUE(Start(1, 16, 0));
    Make({"AF", "TT"}, DTMEMORYTYPE_SYSTEM, DTMEMORYTYPE_SYSTEM);
    WriteRaw(&m_Src, [](int x, int y) { return y == 0 ? Raw(x == 0 ? 'A' : 'F') : (x == 0 ? 0u : 0x7C1Fu); });
    g_dwDDColorKey = Raw('F');
    ASSERT_TRUE(DDRotate(&m_Dst, 0, 0, 2, 2, 0, 0, 0, &m_Src, 0, 0, 1));
    EXPECT_EQ(Picture()[0], "AF......");
    EXPECT_EQ(Picture()[1], "........");
    Free();
    DDRelease();

    ASSERT_TRUE(Start(1, 32, 1));
    Make({"AF", "TT"}, DTMEMORYTYPE_SYSTEM, DTMEMORYTYPE_SYSTEM);
    WriteRaw(&m_Src, [](int x, int y) { return y == 0 ? Raw(x == 0 ? 'A' : 'F') : 0x00FF00FFu; });
    ASSERT_TRUE(DDRotate(&m_Dst, 0, 0, 2, 2, 0, 0, 0, &m_Src, 0, 0, 1));
    EXPECT_EQ(Picture()[0], "AF......");
    EXPECT_EQ(Picture()[1], "........");
}

TEST_F(RotateTest, RenderDeviceQuadTurnsAboutThePivot)
{
    ASSERT_TRUE(Start(1, 32, 1));
    const sTurn turns[] = {
        {0, {"........", "........", "..AB....", "..CD....", "........", "........", "........", "........"}},
        {90, {"........", "........", "..CA....", "..DB....", "........", "........", "........", "........"}},
        {180, {"........", "........", "..DC....", "..BA....", "........", "........", "........", "........"}},
    };
    for (const sTurn& t : turns) {
        Make({"AB", "CD"}, 0, 0);
        ASSERT_TRUE(DDRotate(&m_Dst, 3, 3, 2, 2, 1, 1, t.angle, &m_Src, 0, 0, 1));
        EXPECT_EQ(Picture(), t.expect) << t.angle;
    }
    // The blend state's diffuse colour modulates the turned picture.
    Make({"AB", "CD"}, 0, 0);
    DDSetDiffuse(0xFF000000u);
    ASSERT_TRUE(DDRotate(&m_Dst, 3, 3, 2, 2, 1, 1, 0, &m_Src, 0, 0, 1));
    DDResetDiffuse();
    EXPECT_EQ(ReadRaw(&m_Dst, 2, 2), 0xFF000000u);
}

TEST_F(RotateTest, LockFailureIsFalse)
{
    ASSERT_TRUE(Start(0, 32, 1));
    Make({"AB"}, 1, 1);
    DDSURFACEDATA empty{};
    DDAllocSurfaceParts(&empty);
    EXPECT_FALSE(DDRotate(&m_Dst, 0, 0, 2, 1, 0, 0, 30, &empty, 0, 0, 1));
    DDReleaseSurface(&empty);
    EXPECT_TRUE(DDRotate(&m_Dst, 0, 0, 0, 1, 0, 0, 30, &m_Src, 0, 0, 1)) << "an empty rectangle draws nothing";
}

} // namespace
} // namespace tv::test
