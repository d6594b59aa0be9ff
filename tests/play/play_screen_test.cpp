#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "graphics/dd_fade.h"
#include "graphics/font.h"
#include "graphics/slots.h"
#include "play/chara_fixture.h"
#include "play/play_draw_fixture.h"
#include "play/play_screen.h"
#include "play/stage_build.h"
#include "play/stage_world.h"
#include "records/derived_tables.h"
#include "kernel/timers.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

// Block conditions always hold and are counted.
class cBlocksHold : public cRecordingFlowPort {
public:
    bool CheckBlockConds(const cBlockDef&, bool) override
    {
        ++m_nAsked;
        return true;
    }
    int m_nAsked = 0;
};

TEST(PlayScreenTest, StatusBarGap)
{
    std::vector<cHudEntry> hud(5);
    EXPECT_EQ(0, StatusBarGap(hud));
    hud[1].m_bShow = 1;
    hud[1].m_strLabel = "ABC";
    hud[1].m_nCells = 6;
    EXPECT_EQ(247, StatusBarGap(hud));   // 48 + 96 = 144 wide
    hud[2].m_bShow = 1;
    hud[2].m_bIcon = 1;                  // 16 + 50
    hud[1].m_strLabel = "得点";           // a double-byte pair counts one character
    EXPECT_EQ((638 - (32 + 96) - 66) / 3, StatusBarGap(hud));
}

class PlayScreenDrawTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(GetParam(), GetParam() ? 32 : 16));
        ResetTimersForTest();
        MakeSlot(45, 32, 32, 100);
        MakeSlot(46, 640, 20, 60);
        MakeSlot(49, 128, 224, 0);
        DDFillRectPal(&g_SurfaceSlots[49], 0, 32, 128, 16, 70);    // icons
        DDFillRectPal(&g_SurfaceSlots[49], 0, 128, 128, 16, 80);   // gauge frames
        DDFillRectPal(&g_SurfaceSlots[49], 0, 144, 128, 16, 90);   // bars
        DDFillRectPal(&g_SurfaceSlots[49], 0, 160, 128, 16, 95);   // low bars
        MakeSlot(51, 320, 192, 0);
        for (int d = 0; d < 10; ++d) DDFillRectPal(&g_SurfaceSlots[51], 32 * d + 4, 164, 24, 24, 140 + d);
        MakeSlot(2, 64, 480, 0);
        for (int i = 0; i < 30; ++i) DDFillRectPal(&g_SurfaceSlots[2], 32 * (i / 15) + 2, 32 * (i % 15) + 2, 28, 28, 150 + i);
        MakeSlot(67, 640, 480, 0);
        MakeSlot(68, 640, 480, 0);
        SelectSurfaceSet();
        CreateMessageFont();
        g_Fonts[0].Create("ＭＳ ゴシック", 0, 8, 6, 10, 242, nullptr, 0, 0, nullptr, 0);
        m_T.SetFlowPort(&m_Blocks);
    }
    void TearDown() override
    {
        g_lpSDMark = g_lpSDWork = g_lpSDWorkLarge = nullptr;
        if (lpDTCon) DDUseVirBackBuffer(0);
        cPlayDrawFixture::TearDown();
    }

    // Two background layers (a 100 x 60 picture behind, a keyed 40 x 40 in front), a
    // row of blocks, the status bar and the time.
    cStageWorld& Scene()
    {
        m_T.Stage().m_Backgrounds.resize(2);
        cStageBackground& back = m_T.Stage().m_Backgrounds[0];
        back.m_bShown = 1;
        back.m_bFillColor = 0;
        back.m_dScrollX = 0.5;
        back.m_dScrollY = 0.25;
        cStageBackground& front = m_T.Stage().m_Backgrounds[1];
        front.m_bShown = 1;
        front.m_bFillColor = 0;
        front.m_nLayer = 1;
        front.m_bAutoScrollX = 1;
        front.m_dScrollX = 3;
        for (int bx = 0; bx < 20; bx += 3) m_T.PlaceBlock(bx, 12, BLOCK_SOLID).m_wGraphicIndex = static_cast<int16_t>(bx + 1);
        m_T.Stage().m_bTimeLimit = 1;
        m_T.Stage().m_nTimeWarning = 10;
        cStageWorld& w = m_T.Build();
        const std::string b0 = WritePicture("b0.bmp", Picture(100, 60, [](int x, int y) {
            return 0x203040u + static_cast<uint32_t>(x * 2) * 0x10000u + static_cast<uint32_t>(y * 3);
        }));
        const std::string b1 = WritePicture("b1.bmp", Picture(40, 40, [](int x, int y) {
            return (x - 20) * (x - 20) + (y - 20) * (y - 20) < 100 ? 0xFFFF00u : 0x000000u;
        }));
        EXPECT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[55], b0.c_str(), 1, g_nDDBpp, 0, 0, nullptr, 0, 0, 0, 0));
        EXPECT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[56], b1.c_str(), 1, g_nDDBpp, 0, 0, nullptr, 0, 0, 0, 0));
        w.m_ScrollX.m_dPos = 350;
        w.m_ScrollY.m_dPos = 330;
        w.m_bShowStatus = 1;
        w.m_Display.m_Hud[0].m_bShow = 1;
        w.m_Display.m_Hud[0].m_strLabel = "SC";
        w.m_Display.m_Hud[0].m_nCells = 5;
        w.m_Display.m_Hud[2].m_bShow = 1;
        w.m_Display.m_Hud[2].m_bIcon = 1;
        w.m_Display.m_Hud[2].m_bShowValue = 1;
        w.m_Display.m_Hud[4].m_bShow = 1;
        w.m_Display.m_Hud[4].m_bIcon = 1;
        m_T.Progress().m_nScore = 1234;
        m_T.Progress().m_nLives = 999999;
        cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 8, 6);
        h.m_nHp = 3;
        h.m_Def.m_nMaxHp = 10;
        h.m_nDispW = h.m_nDispH = 32;
        h.RefreshScreenRect();
        w.m_nTime = 42;
        return w;
    }

    void DrawFrame(cStageWorld& w, int hold = 0)
    {
        cPlayFrameOptions o;
        o.bHold = hold;
        BeginScreenEffectFrame(w);
        DrawPlayFrame(w, &g_sdBackBuffer, o);
    }

    int AddScreenEffect(int kind, std::vector<int> p)
    {
        std::vector<cScrEffectDef>& list = m_T.Database().m_ScrEffectList;
        list.emplace_back();
        list.back().m_nKind = kind;
        for (size_t i = 0; i < p.size(); ++i) list.back().m_nParam[i] = p[i];
        BuildDerivedTables();
        return static_cast<int>(list.size()) - 1;
    }

    cBlocksHold m_Blocks;
    cTestWorld m_T;
};

TEST_P(PlayScreenDrawTest, StageFrameLayerByLayer)
{
    cStageWorld& w = Scene();
    for (int i = 0; i < 3; ++i) DrawFrame(w);
    EXPECT_GT(m_Blocks.m_nAsked, 0);   // drawing evaluates the block conditions
    EXPECT_DOUBLE_EQ(31.0, w.m_Screen.m_Backgrounds[1].m_dOffsetX);   // -9 wrapped into the 40-dot picture
    EXPECT_FALSE(IsCloseRequested());
    ExpectFrame(GetParam() ? "stage_render" : "stage_blit", GetParam() ? 0x193b9887061b662ull : 0x193b9887061b662ull);
}

TEST_P(PlayScreenDrawTest, NoShownLayerFillsWithColour16)
{
    cStageWorld& w = m_T.Build();
    DDFillPal(&g_sdBackBuffer, 3);
    DrawBackgrounds(w, &g_sdBackBuffer, 0);
    const std::vector<uint32_t> frame = Frame();
    DDFillPal(&g_sdBackBuffer, 16);
    EXPECT_EQ(Frame(), frame);
}

// The blocks of a layer stand in their cells wherever the screen is scrolled: the cells
// at every edge of the stage are drawn when on screen (whole or cut by the screen's
// edge), and nothing beyond the stage's last column or row is drawn.
TEST_P(PlayScreenDrawTest, BlocksAtTheStageEdgesStandInTheirCells)
{
    // The default stage is 20 x 15 blocks: blocks at its corners, along its last
    // column and row, and one in the middle.
    const std::vector<std::pair<int, int>> cells = {{0, 0},  {19, 0}, {0, 14}, {19, 14}, {1, 0},
                                                    {19, 7}, {9, 14}, {18, 13}, {10, 5}};
    for (size_t i = 0; i < cells.size(); ++i)
        m_T.PlaceBlock(cells[i].first, cells[i].second, BLOCK_SOLID).m_wGraphicIndex = static_cast<int16_t>(i + 1);
    cStageWorld& w = m_T.Build();
    w.m_bShowStatus = 0;
    struct sScroll {
        int x, y;
    };
    // The map keeps a border of 10 empty cells around the stage: scrolled to (320, 320)
    // the stage fills the screen; further in either direction the border shows.
    for (const sScroll scroll : {sScroll{320, 320}, sScroll{336, 328}, sScroll{0, 0}, sScroll{351, 333},
                                 sScroll{640, 480}, sScroll{700, 650}, sScroll{17, 601}, sScroll{17, 200},
                                 sScroll{293, 300}}) {
        w.m_ScrollX.m_dPos = scroll.x;
        w.m_ScrollY.m_dPos = scroll.y;
        DDFillPal(&g_sdBackBuffer, 16);
        DrawBlocks(w, &g_sdBackBuffer, 0);
        const std::vector<uint32_t> frame = Frame();
        DDFillPal(&g_sdBackBuffer, 16);
        const uint32_t empty = Frame()[0];
        // Each block's art covers its cell but a 2-dot margin.
        std::vector<int> inCell(frame.size(), -1);
        for (size_t i = 0; i < cells.size(); ++i) {
            const int x0 = (cells[i].first + 10) * 32 - scroll.x, y0 = (cells[i].second + 10) * 32 - scroll.y;
            for (int y = std::max(y0 + 2, 0); y < std::min(y0 + 30, 480); ++y)
                for (int x = std::max(x0 + 2, 0); x < std::min(x0 + 30, 640); ++x)
                    inCell[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] = static_cast<int>(i);
        }
        std::vector<int> drawn(cells.size(), 0), expected(cells.size(), 0);
        for (size_t p = 0; p < frame.size(); ++p) {
            if (inCell[p] >= 0) {
                ++expected[static_cast<size_t>(inCell[p])];
                if (frame[p] != empty) ++drawn[static_cast<size_t>(inCell[p])];
            } else {
                ASSERT_EQ(frame[p], empty) << "drawn outside every block's cell at " << p % 640 << "," << p / 640
                                           << " scrolled to " << scroll.x << "," << scroll.y;
            }
        }
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(drawn[i], expected[i]) << "block at cell " << cells[i].first << "," << cells[i].second
                                             << " scrolled to " << scroll.x << "," << scroll.y;
    }
}

TEST_P(PlayScreenDrawTest, TimeWarningSoundOncePerSecondAtTheThreshold)
{
    cStageWorld& w = Scene();
    w.m_nTime = 11;
    DrawTime(w, &g_sdBackBuffer, 1);
    EXPECT_TRUE(m_T.Audio().m_SystemSounds.empty());
    w.m_nTime = 10;
    DrawTime(w, &g_sdBackBuffer, 0);   // no sound flag
    EXPECT_TRUE(m_T.Audio().m_SystemSounds.empty());
    DrawTime(w, &g_sdBackBuffer, 1);
    EXPECT_EQ(std::vector<int>{13}, m_T.Audio().m_SystemSounds);
    EveryNth(1, 60);   // a frame later the second has not ticked
    DrawTime(w, &g_sdBackBuffer, 1);
    EXPECT_EQ(1u, m_T.Audio().m_SystemSounds.size());
}

TEST_P(PlayScreenDrawTest, ScreenColourLifetimes)
{
    cStageWorld& w = m_T.Build();
    ScreenColor& c = w.m_Screen.m_ScreenColor;
    c.Set({0, 0, 0, 0, 1, 10, 0, 0});   // a restore with nothing on
    if (GetParam()) {
        EXPECT_EQ(0, c.m_bOn);
    }
    DrawScreenColor(w, 0);              // the 16-bit blit device turns any colour off at once
    EXPECT_EQ(0, c.m_bOn);
    c.Set({255, 0, 0, 0, 0, 1, 0, 0});  // level 0 over 6 frames
    EXPECT_EQ(1, c.m_bOn);
    int frames = 0;
    while (c.m_bOn && frames < 100) {
        DrawScreenColor(w, 0);
        ++frames;
    }
    EXPECT_EQ(GetParam() ? 7 : 1, frames);   // the 16-bit blit device has no overlay
    if (!GetParam()) return;
    c.Set({0, 0, 255, 50, 0, 1, 1, 2});  // two blinks of 6 frames
    frames = 0;
    while (c.m_bOn && frames < 100) {
        DrawScreenColor(w, 0);
        ++frames;
    }
    EXPECT_EQ(14, frames);
    c.Set({0, 0, 255, 100, 0, 0, 0, 0});
    DrawScreenColor(w, 1);
    EXPECT_EQ(0, c.m_nAlpha);
    c.Set({0, 0, 0, 0, 1, 1, 0, 0});     // restore: fades out from alpha 0
    EXPECT_EQ(0, c.m_nAlpha);
    frames = 0;
    while (c.m_bOn && frames < 100) {
        DrawScreenColor(w, 0);
        ++frames;
    }
    EXPECT_EQ(7, frames);
    EXPECT_EQ(255, c.m_nAlpha);
}

TEST_P(PlayScreenDrawTest, ShakeAndBlinkTiming)
{
    cStageWorld& w = Scene();
    cScreenEffectState& s = w.m_Screen.m_ScreenEffect;
    s.Set(AddScreenEffect(2, {10, 4, 4}), EFFECTMODE_FORWARD, 0);
    DrawFrame(w);
    EXPECT_NEAR(64.0 / 60.0, s.m_dAux, 1e-12);
    double lo = 0, hi = 0;
    int frames = 1;
    while (s.m_nIndex != 0 && frames < 200) {
        DrawFrame(w);
        lo = std::min(lo, s.m_dAux);
        hi = std::max(hi, s.m_dAux);
        ++frames;
    }
    EXPECT_EQ(-4.0, lo);
    EXPECT_EQ(4.0, hi);
    EXPECT_EQ(67, frames);

    s.Set(AddScreenEffect(8, {100, 10}), EFFECTMODE_FORWARD, 0);
    std::vector<int> visible;
    for (int i = 0; i < 44; ++i) {
        visible.push_back(s.m_nB);
        DrawFrame(w);
    }
    std::vector<int> expected(44, 0);
    for (int i = 11; i < 22; ++i) expected[static_cast<size_t>(i)] = 1;
    for (int i = 33; i < 44; ++i) expected[static_cast<size_t>(i)] = 1;
    EXPECT_EQ(expected, visible);

    s.Set(AddScreenEffect(0, {1}), EFFECTMODE_FORWARD, 0);
    for (int i = 0; i < 30; ++i) DrawFrame(w);
    EXPECT_NE(0, s.m_nIndex);   // kind 0 never ends by itself
}

// Each screen effect changes the stage frame, and each in its own way: its frame after
// a few frames differs from the still stage drawn without an effect and from every
// other effect's frame.
TEST_P(PlayScreenDrawTest, ScreenEffectFrames)
{
    cStageWorld& w = Scene();
    cScreenEffectState& s = w.m_Screen.m_ScreenEffect;
    struct Case {
        const char* pName;
        int nKind;
        std::vector<int> vParams;
        int nFrames;
    };
    const std::vector<Case> cases = {
        {"move", 1, {1, 0, 0, 640, 100}, 4},
        {"shake", 3, {1, 8, 4}, 2},
        {"strips", 4, {1, 0, 64, 15}, 3},
        {"wave", 7, {1, 0, 60, 4, 10}, 3},
        {"blink", 8, {10, 3}, 2},
        {"rotate", 9, {1, 0, 90}, 3},
        {"circle", 10, {1, 640, 0, 8}, 4},
        {"zoom in", 11, {1, 640, 1280}, 3},
        {"zoom out", 11, {1, 640, 320}, 3},
        {"lens", 12, {1, 1500, 5, 20, -10}, 3},
        {"mosaic", 13, {1, 1, 60}, 3},
    };
    // A still stage: the front layer's own scrolling stopped, so the frames differ only
    // by the effect.
    w.m_Screen.m_Backgrounds[1].m_bAutoScrollX = 0;
    DrawFrame(w);
    const std::vector<uint32_t> plain = Frame();
    DrawFrame(w);
    ASSERT_EQ(plain, Frame());
    std::vector<std::vector<uint32_t>> frames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        s.Set(AddScreenEffect(c.nKind, c.vParams), EFFECTMODE_FORWARD, 0);
        for (int i = 0; i < c.nFrames; ++i) DrawFrame(w);
        frames.push_back(Frame());
        EXPECT_TRUE(plain != frames.back());
        s.Clear();
        if (lpDTCon) DDUseVirBackBuffer(0);
    }
    for (size_t a = 0; a < frames.size(); ++a)
        for (size_t b = a + 1; b < frames.size(); ++b)
            EXPECT_TRUE(frames[a] != frames[b]) << cases[a].pName << " and " << cases[b].pName;
    EXPECT_FALSE(IsCloseRequested());
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, PlayScreenDrawTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

// A tint left on the displayed palette by the last attempt (a screen colour, a fade)
// is gone after the next stage build in 8-bit colour; other depths keep their colours
// in the pixels and have no palette to mend.
class StagePaletteTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    cTestWorld m_T;
};

TEST_P(StagePaletteTest, StageBuildPutsTheLoadedPaletteBackOnTheDisplay)
{
    const int nBpp = GetParam();
    ASSERT_TRUE(Start(0, nBpp));
    DDPalBlend(g_PalOut, 0, 255, 64, 255, 0, 0, g_PalTable);   // mostly red
    const DDPALENTRY tinted = g_PalOut[77];
    ASSERT_NE(tinted.peRed, g_PalTable[77].peRed);
    if (lpDDPal) {
        gfx::cPaletteEntry entries[256];
        for (int i = 0; i < 256; ++i) entries[i] = gfx::cPaletteEntry{g_PalOut[i].peRed, g_PalOut[i].peGreen, g_PalOut[i].peBlue, 0};
        lpDDPal->SetEntries(0, 256, entries);
    }
    BuildStage(m_T.Build(), cStageStart{});
    if (nBpp != 8) {
        EXPECT_EQ(g_PalOut[77].peRed, tinted.peRed);
        return;
    }
    ASSERT_NE(lpDDPal, nullptr);
    gfx::cPaletteEntry shown[256];
    lpDDPal->GetEntries(0, 256, shown);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(g_PalOut[i].peRed, g_PalTable[i].peRed) << i;
        EXPECT_EQ(g_PalOut[i].peGreen, g_PalTable[i].peGreen) << i;
        EXPECT_EQ(shown[i].m_uRed, g_PalTable[i].peRed) << i;
        EXPECT_EQ(shown[i].m_uBlue, g_PalTable[i].peBlue) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, StagePaletteTest, ::testing::Values(8, 16));

} // namespace
} // namespace tv::test
