// Picture slots: the descriptor table, alias links, loading of slot lists with optional
// and required pictures, the surface sets, and the graphic sources of every kind.
#include <cstring>
#include <memory>

#include "graphics/dd_fixture.h"
#include "graphics/graphic_source.h"
#include "graphics/picture_budget.h"
#include "graphics/slots.h"
#include "records/database.h"
#include "support/scripted_message_box.h"
#include "base/message_box.h"
#include "kernel/close_request.h"

namespace tv::test {
namespace {

TEST(SurfaceSlotTable, RowsOfEachGroup)
{
    InitSurfaceInfo();
    EXPECT_EQ(sizeof g_SurfaceInfo / sizeof g_SurfaceInfo[0], 71u);
    struct Row { int slot; const char* file; int key, dd, d3d, alias, optional, mirror, w, h; };
    const Row rows[] = {
        {0, "bmp\\plt\\Palette.bmp", 0, 1, 0, -1, 0, 0, 0, 0},
        {3, "bmp\\Block.bmp", 1, 1, 0, 2, 0, 0, 0, 0},
        {4, "bmp\\Character1.bmp", 1, 0, 0, -1, 0, 0, 0, 0},
        {7, "bmp\\Character2.bmp", 1, 0, 0, 6, 1, 32, 0, 0},
        {21, "bmp\\Shot.bmp", 1, 0, 0, 20, 0, 16, 0, 0},
        {23, "bmp\\Character1.bmp", 1, 1, 0, 4, 0, 32, 0, 0},
        {37, "bmp\\Character8.bmp", 1, 1, 0, 18, 1, 32, 0, 0},
        {39, "bmp\\Shot.bmp", 1, 1, 0, 20, 0, 16, 0, 0},
        {44, "bmp\\Mark.bmp", 1, 1, 0, 43, 0, 0, 0, 0},
        {47, "bmp\\Title.bmp", 0, 0, 0, -1, 0, 0, 0, 0},
        {54, "bmp\\WorldBack.bmp", 0, 1, 0, -1, 1, 0, 0, 0},
        {55, "背景その1.bmp", 1, 0, 0, -1, 1, 0, 0, 0},
        {62, "背景その8.bmp", 1, 0, 0, -1, 1, 0, 0, 0},
        {63, "E", 1, 1, 0, -1, 0, 0, 256, 960},
        {66, "E", 0, 1, 0, -1, 0, 0, 640, 480},
        {68, "E", 1, 1, 0, 67, 0, 0, 640, 480},
        {69, "E", 1, 0, 2, -1, 0, 0, 1024, 1024},
        {70, "E", 1, 1, 1, -1, 0, 0, 1024, 1024},
    };
    for (const Row& r : rows) {
        const DDSURFACEINFO& i = g_SurfaceInfo[r.slot];
        SCOPED_TRACE(r.slot);
        EXPECT_STREQ(i.szFileName, r.file);
        EXPECT_EQ(i.bColorKey, r.key);
        EXPECT_EQ(i.nDDMemory, r.dd);
        EXPECT_EQ(i.nD3DMemory, r.d3d);
        EXPECT_EQ(SurfaceAliasOf(r.slot), r.alias);
        EXPECT_EQ(i.bOptional, r.optional);
        EXPECT_EQ(i.nMirrorWidth, r.mirror);
        EXPECT_EQ(i.nWidth, r.w);
        EXPECT_EQ(i.nHeight, r.h);
        EXPECT_EQ(i.bPalIndexMap, 0);
        EXPECT_EQ(i.nMirrorHeight, 0);
    }
    // bAlias is set exactly where a link exists, and the link is stored in the records.
    LinkSurfaceAliases();
    for (int s = 0; s < SURFACE_SLOT_COUNT; ++s) {
        const int a = SurfaceAliasOf(s);
        EXPECT_EQ(g_SurfaceInfo[s].bAlias, a >= 0 ? 1 : 0) << s;
        EXPECT_EQ(g_SurfaceSlots[s].lpAlias, a >= 0 ? &g_SurfaceSlots[a] : nullptr) << s;
        if (a >= 0) {
            EXPECT_STREQ(g_SurfaceInfo[s].szFileName, g_SurfaceInfo[a].szFileName) << s;
        }
    }
}

TEST(SurfaceSlotTable, PlayListReloadsOnlyBackgroundsWhenComingFromPlay)
{
    const cSlotList full = PlaySlots(false);
    EXPECT_EQ(full.m_nCount, 64);
    const cSlotList again = PlaySlots(true);
    ASSERT_EQ(again.m_nCount, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(again.m_pSlots[i], 55 + i);
    for (int i = 0; i < full.m_nCount; ++i) {
        EXPECT_NE(full.m_pSlots[i], 48);
        EXPECT_NE(full.m_pSlots[i], 50);
    }
}

class SlotLoadTest : public cDDFixture {
protected:
    void SetUp() override
    {
        cDDFixture::SetUp();
        m_pBoxes = std::make_shared<cScriptedMessageBox>();
        SetMessageBoxBackend(m_pBoxes);
        InitSurfaceInfo();
    }
    void TearDown() override
    {
        DDRelease();
        for (DDSURFACEDATA& sd : g_SurfaceSlots) sd = DDSURFACEDATA{};
        SetMessageBoxBackend(nullptr);
        cDDFixture::TearDown();
    }
    bool StartSlots(int bD3D, int bpp)
    {
        const bool ok = DDInit(bD3D, nullptr, 640, 480, bpp, 0, 1, 1, 60, 0, g_SurfaceSlots, g_SurfaceInfo,
                               SURFACE_SLOT_COUNT, 0);
        LinkSurfaceAliases();
        return ok;
    }
    // A 64 x 32 sheet of two cells, each red on its left half and green on its right.
    void WriteSheet(const std::string& name)
    {
        WritePicture(name, TrueColour(64, 32, 24, [](int x, int) -> uint32_t { return x % 32 < 16 ? 0xFF0000 : 0x00FF00; }));
    }
    std::shared_ptr<cScriptedMessageBox> m_pBoxes;
};

TEST_F(SlotLoadTest, AliasSlotsHaveNoTextureAndOptionalPicturesMayBeMissing)
{
    WriteSheet("Character1.bmp");
    ASSERT_TRUE(StartSlots(1, 32));
    const int list[] = {4, 5, 22, 23, 6, 7};
    ASSERT_TRUE(DDLoadSurfaces(g_SurfaceSlots, list, 6));
    ASSERT_NE(g_SurfaceSlots[4].lpDT->lpTexture, nullptr);
    for (int s : {5, 22, 23}) {
        EXPECT_EQ(g_SurfaceSlots[s].lpDT->lpTexture, nullptr) << s;
        EXPECT_EQ(g_SurfaceSlots[s].lpAlias, &g_SurfaceSlots[4]) << s;
        EXPECT_EQ(g_SurfaceSlots[s].nWidth, 64) << s;
    }
    EXPECT_EQ(g_SurfaceSlots[6].lpDT->lpTexture, nullptr) << "Character2 is optional and missing";
    EXPECT_EQ(m_pBoxes->Count(), 0u);
    // Reloading frees first: the texture count does not grow.
    const int live = lpDevice->LiveObjects();
    ASSERT_TRUE(DDLoadSurfaces(g_SurfaceSlots, list, 6));
    EXPECT_EQ(lpDevice->LiveObjects(), live);
}

TEST_F(SlotLoadTest, MissingRequiredPictureStopsTheListWithItsBox)
{
    WriteSheet("Character1.bmp");
    ASSERT_TRUE(StartSlots(0, 16));
    const int list[] = {4, 2, 40};
    EXPECT_FALSE(DDLoadSurfaces(g_SurfaceSlots, list, 3));
    ASSERT_EQ(m_pBoxes->Count(), 1u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].m_strText, "bmp\\Block.bmp の読み込みに失敗！");
    EXPECT_NE(g_SurfaceSlots[4].lpDDraw, nullptr);
    EXPECT_EQ(g_SurfaceSlots[40].lpDDraw, nullptr) << "slots after the failure are not loaded";
    // Under the blit device every slot is a surface of its own; the mirrored copy holds
    // mirrored cells.
    const int pair[] = {4, 5, 63};
    ASSERT_TRUE(DDLoadSurfaces(g_SurfaceSlots, pair, 3));
    const gfx::cPixelBuffer& normal = g_SurfaceSlots[4].lpDDraw->lpSurface->Pixels();
    const gfx::cPixelBuffer& mirrored = g_SurfaceSlots[5].lpDDraw->lpSurface->Pixels();
    EXPECT_NE(normal.Get(0, 0), normal.Get(31, 0));
    EXPECT_EQ(mirrored.Get(0, 0), normal.Get(31, 0));
    EXPECT_EQ(mirrored.Get(32, 0), normal.Get(63, 0));
    EXPECT_EQ(g_SurfaceSlots[63].nWidth, 256);
    EXPECT_EQ(g_SurfaceSlots[63].nHeight, 960);
    EXPECT_EQ(g_SurfaceSlots[63].nDDMemory, 1);
}

// The pictures loaded from files share one budget in bytes: each picture's surface
// holds its charge while it lives (mirrored and system copies that are aliases hold
// none), and a picture that would take the total past the budget is refused with the
// memory message naming it, once, and ends the run. Both back ends.
TEST_F(SlotLoadTest, PicturesPastTheirBudgetAreRefusedWithTheMemoryMessage)
{
    WriteSheet("Character1.bmp");
    WriteSheet("Block.bmp");
    const size_t sheet = PictureBytes(64, 32);
    const size_t limit = PictureBudget().Limit();
    for (int d3d : {1, 0}) {
        SCOPED_TRACE(d3d);
        ResetCloseRequestsForTest();
        m_pBoxes->Clear();
        ASSERT_EQ(0u, PictureBudget().Used());
        ASSERT_TRUE(StartSlots(d3d, d3d ? 32 : 16));
        // Character1 and its copies: under the render device the copies are aliases of
        // the one texture, under the blit device each is a surface of its own.
        PictureBudget().SetLimitForTest(8 * sheet);
        const int list[] = {4, 5, 22, 23};
        ASSERT_TRUE(DDLoadSurfaces(g_SurfaceSlots, list, 4));
        const size_t held = PictureBudget().Used();
        EXPECT_EQ(d3d ? sheet : 4 * sheet, held);
        EXPECT_EQ(0u, m_pBoxes->Count());
        PictureBudget().SetLimitForTest(held + sheet - 1);
        const int block[] = {2, 40};
        EXPECT_FALSE(DDLoadSurfaces(g_SurfaceSlots, block, 2));
        ASSERT_EQ(1u, m_pBoxes->Count());
        EXPECT_EQ(0u, m_pBoxes->Texts()[0].find("メモリが不足しています！\nbmp\\Block.bmp\n"));
        EXPECT_NE(std::string::npos, m_pBoxes->Texts()[0].find("64 x 32"));
        EXPECT_TRUE(IsFatalCloseRequested());
        EXPECT_EQ(held, PictureBudget().Used()) << "the refused picture holds nothing";
        // Freeing the pictures gives their bytes back.
        for (int s : list) DDReleaseSurface(&g_SurfaceSlots[s]);
        EXPECT_EQ(0u, PictureBudget().Used());
        PictureBudget().SetLimitForTest(limit);
        DDRelease();
        for (DDSURFACEDATA& sd : g_SurfaceSlots) sd = DDSURFACEDATA{};
        LinkSurfaceAliases();
    }
}

TEST_F(SlotLoadTest, SurfaceSetsPerBackEnd)
{
    ASSERT_TRUE(StartSlots(1, 32));
    g_bDDVideoStretch = 1;
    SelectSurfaceSet();
    EXPECT_EQ(g_lpSDMark, &g_SurfaceSlots[44]) << "the render device always draws through the system set";
    EXPECT_EQ(g_lpSDWork, &g_SurfaceSlots[68]);
    EXPECT_EQ(g_lpSDWorkLarge, &g_SurfaceSlots[70]);
    DDRelease();
    ASSERT_TRUE(StartSlots(0, 16));
    SelectSurfaceSet();
    EXPECT_EQ(g_lpSDMark, &g_SurfaceSlots[43]);
    EXPECT_EQ(g_lpSDWork, &g_SurfaceSlots[67]);
    EXPECT_EQ(g_lpSDWorkLarge, &g_SurfaceSlots[68]);
    g_bDDVideoStretch = 0;
    SelectSurfaceSet();
    EXPECT_EQ(g_lpSDMark, &g_SurfaceSlots[44]);
    EXPECT_EQ(g_lpSDWork, &g_SurfaceSlots[68]);
}

// Graphic sources need only the slots' sizes: no device.
class GraphicSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedCharaBmps = g_Database.m_CharaBmpList;
        for (DDSURFACEDATA& sd : g_SurfaceSlots) {
            sd = DDSURFACEDATA{};
            sd.nWidth = 640;
            sd.nHeight = 480;
        }
        g_SurfaceSlots[6].nHeight = 64;   // Character2 is a short sheet: two rows
        g_bDDVideoStretch = 0;
    }
    void TearDown() override
    {
        for (DDSURFACEDATA& sd : g_SurfaceSlots) sd = DDSURFACEDATA{};
        g_CharaExcSurfaces.clear();
        g_Database.m_CharaBmpList = m_SavedCharaBmps;
    }
    static int SlotOf(const DDSURFACEDATA* sd)
    {
        if (!sd) return -1;
        if (sd >= g_SurfaceSlots && sd < g_SurfaceSlots + SURFACE_SLOT_COUNT) return static_cast<int>(sd - g_SurfaceSlots);
        return 1000 + static_cast<int>(sd - g_CharaExcSurfaces.data());   // project bitmaps
    }
    std::vector<cCharaBmpDef> m_SavedCharaBmps;
};

TEST_F(GraphicSourceTest, EveryKindMapsToItsSlotsAndCell)
{
    struct Case {
        int mode, kind, n, frame, facing, extra;
        int vidN, sysN, vidM, sysM, x, y;
    };
    const Case cases[] = {
        // Blocks: 15 chips per column.
        {0, 0, 17, 0, 0, 0, 2, 3, 2, 3, 32, 64},
        // Characters, mode 1: the facing picks the pair member, frame + extra the column.
        {1, 1, 2, 3, 0, 1, 4, 22, 5, 23, 128, 64},
        {1, 1, 2, 3, 1, 0, 5, 23, 4, 22, 96, 64},
        {1, 1, 120, 0, 0, 0, 20, 38, 21, 39, 0, 0},   // sheet 8 is the shot sheet
        // Other modes: frames from 20 come from the mirrored copy.
        {0, 1, 17, 21, 0, 0, 7, 25, -1, -1, 32, 64},
        {0, 1, 16, 2, 1, 0, 6, 24, -1, -1, 64, 32},
        // A row below the short sheet falls back to Character1 at (0, 0), mirrored
        // pointers included.
        {0, 1, 18, 0, 0, 0, 4, 22, 4, 22, 0, 0},
        // A column beyond the sheet's width, too.
        {1, 1, 0, 25, 0, 0, 4, 22, 4, 22, 0, 0},
        {1, 1, 17, 25, 1, 0, 4, 22, 4, 22, 0, 0},
        {0, 1, 9 * 15, 0, 0, 0, 4, 22, 4, 22, 0, 0},
        // Items: two frames per item, extra only in mode 2.
        {2, 2, 16, 0, 0, 1, 40, 41, 40, 41, 96, 32},
        {1, 2, 16, 0, 0, 1, 40, 41, 40, 41, 64, 32},
        // 30-cell sheets.
        {1, 3, 31, 0, 1, 0, 64, 64, 63, 63, 64, 32},
        {0, 3, 29, 0, 1, 0, 63, 63, -1, -1, 0, 928},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " n " << c.n << " frame " << c.frame);
        GRAPHICSOURCE src;
        GetGraphicSource(&src, c.mode, c.kind, c.n, c.frame, &c.facing, c.extra);
        EXPECT_EQ(SlotOf(src.lpVidNormal), c.vidN);
        EXPECT_EQ(SlotOf(src.lpSysNormal), c.sysN);
        EXPECT_EQ(SlotOf(src.lpVidMirror), c.vidM);
        EXPECT_EQ(SlotOf(src.lpSysMirror), c.sysM);
        EXPECT_EQ(src.nSrcX, c.x);
        EXPECT_EQ(src.nSrcY, c.y);
        EXPECT_EQ(src.lpNormal, src.lpSysNormal) << "the system set unless video stretching";
        EXPECT_EQ(src.bCellSizeSet, 0);
        EXPECT_EQ(src.byCellUnits, 1);
    }
}

TEST_F(GraphicSourceTest, ProjectBitmapsWithAndWithoutCellSize)
{
    g_CharaExcSurfaces.resize(8);
    g_Database.m_CharaBmpList.resize(3);
    g_Database.m_CharaBmpList[1].m_bCellSizeSet = 0;
    g_Database.m_CharaBmpList[2].m_bCellSizeSet = 1;
    g_Database.m_CharaBmpList[2].m_nCellSizeBl = 2;
    GRAPHICSOURCE src;
    const int right = 1;
    // Entry 2, 64 x 64 cells, 8 per row: frame 8 + extra 1 = 9 is at (64, 64).
    GetGraphicSource(&src, 1, 4, 2, 8, &right, 1);
    EXPECT_EQ(SlotOf(src.lpVidNormal), 1005);
    EXPECT_EQ(SlotOf(src.lpSysNormal), 1007);
    EXPECT_EQ(SlotOf(src.lpVidMirror), 1004);
    EXPECT_EQ(SlotOf(src.lpSysMirror), 1006);
    EXPECT_EQ(src.bCellSizeSet, 1);
    EXPECT_EQ(src.byCellUnits, 2);
    EXPECT_EQ(src.nSrcX, 64);
    EXPECT_EQ(src.nSrcY, 64);
    // Entry 1 without a cell size: 16 cells of 32 per row.
    GetGraphicSource(&src, 0, 4, 1, 17, nullptr, 0);
    EXPECT_EQ(SlotOf(src.lpVidNormal), 1000);
    EXPECT_EQ(SlotOf(src.lpSysNormal), 1002);
    EXPECT_EQ(src.bCellSizeSet, 0);
    EXPECT_EQ(src.nSrcX, 32);
    EXPECT_EQ(src.nSrcY, 32);
    EXPECT_FALSE(IsFatalCloseRequested());
    // An entry beyond the loaded bitmaps is the checked access's fault: element 0, both
    // logs and the close.
    GetGraphicSource(&src, 0, 4, 9, 0, nullptr, 0);
    EXPECT_EQ(SlotOf(src.lpVidNormal), 1000);
    EXPECT_EQ(SlotOf(src.lpNormal), 1000);
    EXPECT_TRUE(IsFatalCloseRequested());
    ResetCloseRequestsForTest();
    // With no bitmaps at all there is no element to hand back.
    g_CharaExcSurfaces.clear();
    EXPECT_THROW(GetGraphicSource(&src, 0, 4, 1, 0, nullptr, 0), std::out_of_range);
    ResetCloseRequestsForTest();
}

TEST_F(GraphicSourceTest, VideoStretchUnderTheBlitDeviceDrawsFromTheVideoSet)
{
    g_bDDVideoStretch = 1;
    GRAPHICSOURCE src;
    GetGraphicSource(&src, 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(SlotOf(src.lpNormal), 2);
    EXPECT_EQ(SlotOf(src.lpMirror), 2);
    g_bDDVideoStretch = 0;
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

TEST_F(SlotLoadTest, IconsOfBlocksAndItems)
{
    ASSERT_TRUE(StartSlots(0, 8));
    // Block chip 16 lies at (32, 32) of the system copy; item icon 16 at (32, 16) of the
    // small item icons.
    ASSERT_TRUE(DDCreateSurface(&g_SurfaceSlots[3], 64, 480, 1, 1, 0, 0, 0));
    DDFillRectPal(&g_SurfaceSlots[3], 32, 32, 32, 32, 5);
    ASSERT_TRUE(DDCreateSurface(&g_SurfaceSlots[42], 64, 240, 1, 1, 0, 0, 0));
    DDFillRectPal(&g_SurfaceSlots[42], 32, 16, 16, 16, 6);
    DDSURFACEDATA dst{};
    ASSERT_TRUE(DDCreateSurface(&dst, 20, 20, 1, 1, 0, 0, 0));
    const gfx::cPixelBuffer& px = dst.lpDDraw->lpSurface->Pixels();
    DrawIcon16(&dst, 1, 1, 0, 16, 0);
    EXPECT_EQ(px.Get(1, 1), 5u);
    EXPECT_EQ(px.Get(16, 16), 5u);
    EXPECT_EQ(px.Get(17, 17), 0u) << "scaled to 16 x 16";
    DrawIcon16(&dst, 2, 2, 2, 16, 0);
    EXPECT_EQ(px.Get(2, 2), 6u);
    EXPECT_EQ(px.Get(17, 17), 6u);
    EXPECT_EQ(px.Get(18, 18), 0u);
    DDFillRectPal(&dst, 0, 0, 20, 20, 0);
    DrawIcon16(&dst, 0, 0, 7, 0, 0);
    DrawIcon16(&dst, 0, 0, 1, 200, 0);
    // A project bitmap past the loaded ones: the checked access reports it and hands
    // back the (empty) first record.
    g_CharaExcSurfaces.resize(4);
    DrawIcon16(&dst, 0, 0, 4, 3, 0);
    EXPECT_TRUE(IsFatalCloseRequested());
    ResetCloseRequestsForTest();
    g_CharaExcSurfaces.clear();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(px.Get(x, y), 0u) << "unknown kinds and numbers draw nothing";
    DDFreeSurface(&dst);
}

TEST_F(SlotLoadTest, MirroredAliasDrawsTheMirroredCellOfItsPicture)
{
    WriteSheet("Character1.bmp");
    ASSERT_TRUE(StartSlots(1, 32));
    const int list[] = {4, 5};
    ASSERT_TRUE(DDLoadSurfaces(g_SurfaceSlots, list, 2));
    DDSURFACEDATA dst{};
    ASSERT_TRUE(DDCreateSurface(&dst, 32, 32, 0, 0, 0, 0, 0));
    DDBltFast(&dst, 0, 0, 32, 32, &g_SurfaceSlots[5], 32, 0, 0);
    DDEndScene();
    EXPECT_EQ(Texel(dst, 0, 0), 0xFF00FF00u) << "cell 1 mirrored: its green half first";
    EXPECT_EQ(Texel(dst, 31, 0), 0xFFFF0000u);
    DDFreeSurface(&dst);
}

TEST_F(SlotLoadTest, BackgroundsLargerThanTheScreenGoToSystemMemory)
{
    WritePicture("big.bmp", TrueColour(800, 16, 24, [](int, int) -> uint32_t { return 0x123456; }));
    WritePicture("small.bmp", TrueColour(64, 16, 24, [](int, int) -> uint32_t { return 0x123456; }));
    ASSERT_TRUE(StartSlots(0, 16));
    SetBackgroundSurfaceInfo(0, "bmp\\big.bmp");
    SetBackgroundSurfaceInfo(1, "bmp\\small.bmp");
    SetBackgroundSurfaceInfo(2, "");
    SetBackgroundSurfaceInfo(8, "bmp\\big.bmp");   // no ninth background: ignored
    EXPECT_STREQ(g_SurfaceInfo[55].szFileName, "bmp\\big.bmp");
    EXPECT_EQ(g_SurfaceInfo[55].nDDMemory, 1);
    EXPECT_EQ(g_SurfaceInfo[56].nDDMemory, 0);
    EXPECT_STREQ(g_SurfaceInfo[57].szFileName, "");
    const cSlotList again = PlaySlots(true);
    EXPECT_TRUE(DDLoadSurfaces(g_SurfaceSlots, again.m_pSlots, again.m_nCount)) << "missing backgrounds are optional";
    EXPECT_EQ(g_SurfaceSlots[55].nWidth, 800);
    EXPECT_EQ(g_SurfaceSlots[57].lpDDraw, nullptr);
    EXPECT_EQ(m_pBoxes->Count(), 0u);
}

} // namespace
} // namespace tv::test
