/*
 * Checks how stage pictures reach their surfaces and what is drawn from them, with each test run
 * once per drawing back end. The fixture swaps the global database for an empty one, so a test
 * fills in just the entries it needs, runs the loaders and then inspects the global surface
 * vectors, the slots and the error log. Pixels are compared as raw values read back from surfaces,
 * never as fixed numbers, because the two back ends run at different colour depths. Surfaces a
 * test creates itself are released in its body, while the loaded bitmaps are released in the
 * teardown.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "graphics/graphic_source.h"
#include "graphics/slots.h"
#include "play/play_draw_fixture.h"
#include "play/stage_graphics.h"
#include "base/sjis.h"
#include "records/database.h"
#include "graphics/pixel_probe.h"

namespace tv::test {
namespace {

using ::testing::HasSubstr;

class StageGraphicsTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        // Saved ahead of the assertion below, since gtest runs TearDown even after a fatal failure
        // in SetUp and would otherwise restore an empty database.
        m_Saved = g_Database;
        g_Database = cDatabase();
        // Parameter 1 starts at 32 bits per pixel, parameter 0 at 16.
        ASSERT_TRUE(Start(GetParam(), GetParam() ? 32 : 16));
    }
    void TearDown() override
    {
        ReleaseStageBitmaps();
        ClearMessageSurfaces();
        g_Database = m_Saved;
        cPlayDrawFixture::TearDown();
    }

    static int CountOf(const std::string& text, const std::string& part)
    {
        int n = 0;
        // The search resumes one byte after each hit, so overlapping occurrences would count
        // separately.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    // The diagnostic log (UTF-8 on disk) in the program's text encoding.
    std::string SjisLog() const { return Utf8ToSjisLossy(ErrorLog()); }

    cDatabase m_Saved;
};

// Each character entry from 1 on yields four surfaces, so entry n starts at index (n - 1) * 4:
// entry 1 holds 0-3 and entry 2 holds 4-7. Swords differ in that entry 0 counts too, and effects
// yield two surfaces per entry.
TEST_P(StageGraphicsTest, LoadersFillTheirVectorsAndLogEachFailedPicture)
{
    const std::string pic = WritePicture("chara.bmp", Picture(64, 32, [](int x, int) { return x < 32 ? 0xFF0000u : 0x00FF00u; }));
    g_Database.m_CharaBmpList.resize(3);
    g_Database.m_CharaBmpList[1].m_strFile = pic;
    g_Database.m_CharaBmpList[1].m_bCellSizeSet = 1;
    g_Database.m_CharaBmpList[1].m_nCellSizeBl = 2;
    g_Database.m_CharaBmpList[2].m_strFile = "bmp\\none.bmp";
    g_Database.m_SwordList.resize(1);
    g_Database.m_SwordList[0].m_strFileL = pic;
    g_Database.m_SwordList[0].m_strFileR = "bmp\\blade.bmp";
    g_Database.m_EffectList.resize(1);  // entry 0 only: nothing to load

    LoadCharaBitmaps();
    LoadSwordBitmaps();
    LoadEffectBitmaps();

    // Three entries less entry 0 leave two, times four surfaces; the missing picture of entry 2
    // still takes up its four places.
    ASSERT_EQ(8u, g_CharaExcSurfaces.size());
    ASSERT_EQ(8u, g_CharaBmpInfos.size());
    // A cell size of 2 blocks is 2 * 32 = 64 dots; the odd-numbered infos carry the mirror width,
    // the even one checked below has 0.
    EXPECT_EQ(64, g_CharaBmpInfos[1].nMirrorWidth);   // cell size 2 blocks
    EXPECT_EQ(64, g_CharaBmpInfos[3].nMirrorWidth);
    EXPECT_EQ(0, g_CharaBmpInfos[2].nMirrorWidth);
    EXPECT_EQ(32, g_CharaBmpInfos[5].nMirrorWidth);   // no cell-size switch
    EXPECT_EQ(1, g_CharaBmpInfos[2].nDDMemory);
    EXPECT_EQ(64, g_CharaExcSurfaces[0].nWidth);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(&g_CharaExcSurfaces[0], g_CharaExcSurfaces[k].lpAlias);
    // The alias pointers are set on both back ends, but the info's flag is expected only with
    // parameter 1, hence the comparison with the parameter itself.
    EXPECT_EQ(GetParam(), g_CharaBmpInfos[1].bAlias);

    ASSERT_EQ(4u, g_SwordSurfaces.size());
    EXPECT_EQ(&g_SwordSurfaces[0], g_SwordSurfaces[2].lpAlias);
    EXPECT_EQ(&g_SwordSurfaces[1], g_SwordSurfaces[3].lpAlias);
    EXPECT_TRUE(g_EffectSurfaces.empty());

    const std::string log = SjisLog();
    // One line per surface that wanted the file: four for a character entry, two for the
    // right-hand sword picture (surfaces 1 and 3).
    EXPECT_EQ(4, CountOf(log, "専用bmp bmp\\none.bmp 読み込み失敗！"));
    EXPECT_EQ(2, CountOf(log, "ソード bmp\\blade.bmp 読み込み失敗！"));
    EXPECT_EQ(0, CountOf(log, "chara.bmp 読み込み失敗"));
    EXPECT_FALSE(IsCloseRequested());

    // A second entry reloads from scratch; the graphic lookup draws from entry 1.
    g_Database.m_CharaBmpList.resize(2);
    g_Database.m_EffectList.resize(2);
    g_Database.m_EffectList[1].m_strFile = "bmp\\spark.bmp";
    LoadCharaBitmaps();
    LoadEffectBitmaps();
    EXPECT_EQ(4u, g_CharaExcSurfaces.size());
    ASSERT_EQ(2u, g_EffectSurfaces.size());
    EXPECT_EQ(1, g_EffectInfos[0].bOptional);
    EXPECT_EQ(2, CountOf(SjisLog(), "エフェクト bmp\\spark.bmp 読み込み失敗！"));
    GRAPHICSOURCE src;
    int facing = 0;
    GetGraphicSource(&src, 1, GRAPHIC_CHARABMP, 1, 1, &facing, 0);
    EXPECT_EQ(&g_CharaExcSurfaces[0], src.lpVidNormal);
    EXPECT_EQ(64, src.nSrcX);   // 64-dot cells of the cell-size switch
}

// Entry 0 of the character bitmaps, where a graphic whose bitmap was deleted lands,
// has no pictures: it draws nothing and closes nothing, with bitmaps loaded or none at
// all; a loaded entry still draws.
TEST_P(StageGraphicsTest, BitmapEntryZeroDrawsNothing)
{
    const std::string pic = WritePicture("chara.bmp", Picture(32, 32, [](int, int) { return 0xFF0000u; }));
    g_Database.m_CharaBmpList.resize(2);
    g_Database.m_CharaBmpList[1].m_strFile = pic;
    LoadCharaBitmaps();
    ASSERT_EQ(4u, g_CharaExcSurfaces.size());
    DDSURFACEDATA icon{};
    ASSERT_TRUE(DDCreateSurface(&icon, 16, 16, 1, 1, 0, 0, 0));
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        if (!loaded) ReleaseStageBitmaps();
        const int n = 0;
        DDFillPal(&icon, 0);
        const uint32_t blank = ReadRaw(&icon, 8, 8);
        GRAPHICSOURCE src;
        int facing = 0;
        // By the (n - 1) * 4 rule entry 0 would index -4, so the lookup has to answer with
        // something else: four non-null surfaces of width 0.
        GetGraphicSource(&src, 1, GRAPHIC_CHARABMP, n, 0, &facing, 0);
        for (DDSURFACEDATA* sd : {src.lpVidNormal, src.lpSysNormal, src.lpVidMirror, src.lpSysMirror}) {
            ASSERT_NE(nullptr, sd);
            EXPECT_EQ(0, sd->nWidth);
        }
        DrawIcon16(&icon, 0, 0, GRAPHIC_CHARABMP, n, 0);
        EXPECT_EQ(blank, ReadRaw(&icon, 8, 8));
        EXPECT_FALSE(IsCloseRequested());
    }
    // Counter-check: the same draw with entry 1 must change the pixel, or the blank results above
    // would prove nothing.
    LoadCharaBitmaps();
    DDFillPal(&icon, 0);
    const uint32_t blank = ReadRaw(&icon, 8, 8);
    DrawIcon16(&icon, 0, 0, GRAPHIC_CHARABMP, 1, 0);
    EXPECT_NE(blank, ReadRaw(&icon, 8, 8));
    DDReleaseSurface(&icon);
}

TEST_P(StageGraphicsTest, ShotCellsStandCentredInTheWorkSheets)
{
    // Cell (k, c) of the 16-dot sheet is coloured by its column and row.
    const std::string pic = WritePicture("shot.bmp", Picture(128, 480, [](int x, int y) {
        // Column k gives red 8 + 16k and row c gives green 8 + 8c, at most 120 and 240. The
        // starting 8 keeps cell (0, 0) from being black, and steps of 8 or more survive 16-bit
        // colour.
        return 0x010000u * static_cast<uint32_t>(8 + x / 16 * 16) + 0x000100u * static_cast<uint32_t>(8 + y / 16 * 8);
    }));
    // The file loader reports success as 0, while DDCreateSurface below reports it as true.
    for (int s : {20, 21}) ASSERT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[s], pic.c_str(), 1, g_nDDBpp, 0, 0, nullptr, 0, 0, 0, 0));
    for (int s : {63, 64}) ASSERT_TRUE(DDCreateSurface(&g_SurfaceSlots[s], 256, 960, 1, 1, 0, 0, 0));
    BuildShotCells();
    DDSURFACEDATA* sheet = &g_SurfaceSlots[20];
    DDSURFACEDATA* work = &g_SurfaceSlots[63];
    for (auto [k, c] : {std::pair{0, 0}, {3, 7}, {7, 29}}) {
        SCOPED_TRACE(testing::Message() << k << "," << c);
        // A 16-dot cell sits in a 32-dot one with an 8-dot margin. For cell (3, 7), sheet dot (53,
        // 121) must land on work dot (109, 241).
        EXPECT_EQ(ReadRaw(sheet, 16 * k + 5, 16 * c + 9), ReadRaw(work, 32 * k + 8 + 5, 32 * c + 8 + 9));
        EXPECT_EQ(ReadRaw(work, 0, 0), ReadRaw(work, 32 * k + 7, 32 * c + 7));   // margin stays empty
    }
    EXPECT_NE(ReadRaw(work, 0, 0), ReadRaw(work, 8, 8));

    // A lost work slot comes back empty; the next play frame cuts the cells again.
    const uint32_t cell = ReadRaw(work, 8, 8);
    DDFillPal(work, 0);
    RebuildLostShotCells();   // nothing lost: left as it is
    EXPECT_NE(cell, ReadRaw(work, 8, 8));
    // Only slot 64 is marked lost, yet slot 63 is the one wiped and checked: one lost slot has
    // both cut again.
    g_SurfaceSlots[64].bLost = 1;
    RebuildLostShotCells();
    EXPECT_EQ(cell, ReadRaw(work, 8, 8));
    EXPECT_EQ(0, g_SurfaceSlots[63].bLost);
    EXPECT_EQ(0, g_SurfaceSlots[64].bLost);
}

TEST_P(StageGraphicsTest, SightMaskWindows)
{
    DDSURFACEDATA mask{}, hole{};
    DDSURFACEDATA ref{};
    // Two dots filled with palette entries 16 and 0 supply the raw values of dark and clear for
    // the current back end.
    ASSERT_TRUE(DDCreateSurface(&ref, 2, 1, 1, 1, 0, 0, 0));
    DDFillRectPal(&ref, 0, 0, 1, 1, 16);
    DDFillRectPal(&ref, 1, 0, 1, 1, 0);
    const uint32_t dark = ReadRaw(&ref, 0, 0);
    const uint32_t clear = ReadRaw(&ref, 1, 0);
    ASSERT_NE(dark, clear);

    ASSERT_TRUE(CreateSightMask(&mask, &hole, 0, 1, 0));
    EXPECT_EQ(1280, mask.nWidth);
    EXPECT_EQ(960, mask.nHeight);
    EXPECT_EQ(dark, ReadRaw(&mask, 640, 480));

    ASSERT_TRUE(CreateSightMask(&mask, &hole, 32, 3, 0));   // square window
    // The mask grows by the range on every side: 1280 + 2 * 32 = 1344, which puts the window's
    // centre at (672, 512).
    EXPECT_EQ(1344, mask.nWidth);
    EXPECT_EQ(clear, ReadRaw(&mask, 672 - 32, 512 - 32));
    EXPECT_EQ(clear, ReadRaw(&mask, 672 + 31, 512 + 31));
    // The window is half-open, covering -32 to +31 around the centre, so +32 is already dark.
    EXPECT_EQ(dark, ReadRaw(&mask, 672 + 32, 512));

    ASSERT_TRUE(CreateSightMask(&mask, &hole, 32, 1, 0));   // round window
    EXPECT_EQ(clear, ReadRaw(&mask, 672, 512));
    // This corner lies about 44 dots from the centre, outside a radius of 32, though the square
    // window would include it.
    EXPECT_EQ(dark, ReadRaw(&mask, 672 - 31, 512 - 31));
    EXPECT_EQ(dark, ReadRaw(&mask, 672 + 32, 512));
    EXPECT_FALSE(IsCloseRequested());
    EXPECT_EQ(0u, m_pBoxes->Count());

    DDReleaseSurface(&mask);
    DDReleaseSurface(&hole);
    DDReleaseSurface(&ref);
}

TEST_P(StageGraphicsTest, SightMaskWithoutMemoryShowsTheBoxAndCloses)
{
    DDSURFACEDATA mask{}, hole{};
    // The allocation failure has to be planted in the object that the running back end allocates
    // from.
    if (lpDTCon) {
        lpDevice->FaultsForSystemPool() = gfx::cFaultPlan{1, gfx::kGfxOutOfMemory};
    } else {
        lpDD->FaultsForSystemSurfaces() = gfx::cFaultPlan{1, gfx::kGfxOutOfMemory};
    }
    EXPECT_FALSE(CreateSightMask(&mask, &hole, 16, 0, 0));
    ASSERT_EQ(1u, m_pBoxes->Count());
    EXPECT_EQ("メモリが不足しています！", m_pBoxes->Boxes()[0].m_strText);
    EXPECT_TRUE(IsCloseRequested());
    DDReleaseSurface(&mask);
    DDReleaseSurface(&hole);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, StageGraphicsTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
