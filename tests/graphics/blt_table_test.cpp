// Blits on both back ends at every depth they take: copies, keyed copies, stretches,
// mirrors and clipping, as one table of one-row surfaces. Where the render device's
// sampling differs from the blit device's on purpose, the row names both results; the
// blit device has no mirrored blits (its mirrored pictures are surfaces of their own).
#include "graphics/blt_fixture.h"

namespace tv::test {
namespace {

class BltTableTest : public cBltFixture {};

struct BltCase {
    const char* name;
    int x, w;            // destination column and width
    int srcX, srcW;      // source column and width (negative: mirrored)
    int flags;
    const char* render;  // expected destination row under the render device
    const char* blit;    // under the blit device (null: the same)
};

// Source "ABTD" (T transparent) onto the background "........".
const BltCase kCases[] = {
    {"copy", 2, 4, 0, 4, 0, "..ABTD..", nullptr},
    {"keyed", 2, 4, 0, 4, 1, "..AB.D..", nullptr},
    {"destination left of 0", -2, 4, 0, 4, 0, "TD......", nullptr},
    {"source left of 0", 2, 4, -1, 4, 1, "...AB...", nullptr},
    {"both left of 0", -1, 4, -1, 4, 0, "ABT.....", nullptr},
    {"past the right edge", 6, 4, 0, 4, 0, "......AB", nullptr},
    {"past the source's right", 0, 4, 2, 4, 0, "TD......", nullptr},
    {"nothing left", 8, 4, 0, 4, 0, "........", nullptr},
    {"stretched 4 to 8", 0, 8, 0, 4, 1, "AABB..DD", nullptr},
    {"stretched 3 to 8", 0, 8, 0, 3, 0, "AAABBTTT", "AAABBBTT"},
    {"shrunk 4 to 2", 0, 2, 0, 4, 0, "BD......", "AT......"},
    {"stretched, source left of 0", 0, 8, -2, 4, 0, "....AABB", nullptr},
    {"stretched, destination left of 0", -2, 8, 0, 4, 0, "BBTTDD..", nullptr},
    {"mirrored", 2, 4, 4, -4, 0, "..DTBA..", "........"},
    {"mirrored, keyed, partly", 0, 2, 3, -2, 1, ".B......", "........"},
};

TEST_F(BltTableTest, EachBackEndAndDepthDrawsTheTable)
{
    struct Mode { int d3d, bpp; };
    const Mode modes[] = {{1, 16}, {1, 32}, {0, 8}, {0, 16}, {0, 32}};
    for (const Mode& m : modes) {
        ASSERT_TRUE(Start(m.d3d, m.bpp, 0)) << m.d3d << "/" << m.bpp;
        for (const BltCase& c : kCases) {
            DDSURFACEDATA src{}, dst{};
            MakeRow(src, "ABTD");
            MakeRow(dst, "........", 0, 0);
            if (c.w == c.srcW) DDBltFast(&dst, c.x, 0, c.w, 1, &src, c.srcX, 0, c.flags);
            else DDBlt(&dst, c.x, 0, c.w, 1, &src, c.srcX, 0, c.srcW, 1, c.flags);
            const char* expected = m.d3d || !c.blit ? c.render : c.blit;
            EXPECT_EQ(ReadRow(dst), expected) << c.name << " at " << (m.d3d ? "render " : "blit ") << m.bpp;
            DDFreeSurface(&src);
            DDFreeSurface(&dst);
        }
        DDRelease();
    }
}

TEST_F(BltTableTest, AnAliasDrawsEachCellMirroredFromTheRecordItStandsFor)
{
    ASSERT_TRUE(Start(1, 32, 1));
    DDSURFACEDATA src{}, dst{};
    MakeRow(src, "ABCD");
    MakeRow(dst, "........", 0, 0);
    DDSURFACEDATA alias{};
    ASSERT_TRUE(DDCreateSurface(&alias, 4, 1, 1, 0, 0, 1, 0));
    alias.lpAlias = &src;
    alias.nMirrorWidth = 2;
    DDBltFast(&dst, 0, 0, 2, 1, &alias, 0, 0, 0);   // cell 0 whole
    DDBltFast(&dst, 4, 0, 2, 1, &alias, 2, 0, 0);   // cell 1 whole
    DDBltFast(&dst, 7, 0, 1, 1, &alias, 2, 0, 0);   // the first column of cell 1
    EXPECT_EQ(ReadRow(dst), "BA..DC.D");

    // The wrap itself, with cells of 32: a whole cell and a part of one.
    alias.nMirrorWidth = 32;
    int x = 64, y = 0, w = 32, h = 10;
    DDWrapRect(&alias, x, y, w, h);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(w, -32);
    EXPECT_EQ(h, 10) << "no mirror height: rows untouched";
    x = 70, w = 10;
    DDWrapRect(&alias, x, y, w, h);
    EXPECT_EQ(x, 90);
    EXPECT_EQ(w, -10);
    x = 0, w = 64;
    DDWrapRect(&alias, x, y, w, h);
    EXPECT_EQ(w, 64) << "wider than a cell: left alone";
    DDFreeSurface(&alias);
    DDFreeSurface(&src);
    DDFreeSurface(&dst);
}

TEST_F(BltTableTest, FillsLeftOfTheSurfaceAreShortened)
{
    struct Mode { int d3d, bpp; };
    for (const Mode m : {Mode{1, 32}, Mode{1, 16}, Mode{0, 16}, Mode{0, 8}}) {
        ASSERT_TRUE(Start(m.d3d, m.bpp, 0));
        DDSURFACEDATA dst{};
        MakeRow(dst, "........", 0, 0);
        const uint32_t colour = m.d3d ? (m.bpp == 32 ? 0xFF111111u : 0xFF181818u) : Raw('A');
        DDFillRectColor(&dst, -3, 0, 5, 1, colour);
        EXPECT_EQ(ReadRow(dst), "AA......") << m.d3d << "/" << m.bpp;
        DDFreeSurface(&dst);
        DDRelease();
    }
}

} // namespace
} // namespace tv::test
