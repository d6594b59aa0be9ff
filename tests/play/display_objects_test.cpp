#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/slots.h"
#include "play/display_objects.h"
#include "play/play_draw_fixture.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "records/derived_tables.h"
#include "kernel/helpers.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

class DisplayObjectsTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(GetParam(), GetParam() ? 32 : 16));
        MakeSlot(45, 32, 32, 100);   // window picture
        MakeSlot(49, 64, 64, 120);   // accessory sheet (marks)
        CreateMessageFont();
        m_T.Build();
    }
    void TearDown() override
    {
        ClearMessageSurfaces();
        ReleaseStageBitmaps();
        g_EffectCache.clear();
        cPlayDrawFixture::TearDown();
    }

    cStageWorld& W() { return m_T.World(); }

    // A 16 x 16 icon message (no surface) with the given position settings.
    static cMessageObj Placed(int mode, int offX, int offY, int w, int h)
    {
        cMessageObj m;
        m.m_nType = MESSAGE_ICON;
        m.m_nPosMode = mode;
        m.m_nOffX = offX;
        m.m_nOffY = offY;
        m.m_nWidth = w;
        m.m_nHeight = h;
        return m;
    }

    // Effect 1: two cells of 16 x 8 side by side, shown 1 and 2 tenths.
    void MakeEffect(int scalable)
    {
        const std::string pic = WritePicture("fx.bmp", Picture(32, 8, [](int x, int y) {
            return x < 16 ? 0x00FF00u : (y < 4 ? 0x0000FFu : 0xFFFF00u);
        }));
        cDatabase& db = m_T.Database();
        db.m_EffectList.resize(2);
        cEffectDef& fx = db.m_EffectList[1];
        fx.m_strFile = pic;
        fx.m_nCellW = 16;
        fx.m_nCellH = 8;
        fx.m_bScalable = scalable;
        fx.m_Frames.assign(2, cEffectFrame());
        fx.m_Frames[0].m_nCell = 0;
        fx.m_Frames[1].m_nCell = 1;
        fx.m_Frames[1].m_nTime = 2;
        BuildDerivedTables();
        LoadEffectBitmaps();
    }

    cTestWorld m_T;
};

TEST_P(DisplayObjectsTest, TimedMessagesDrawTheirFramesThenGiveBackTheirSurface)
{
    cMessageParams p;
    p.strText = "AB";
    p.nLifeMode = 2;
    p.nFrames = 3;
    cMessageObj m;
    ASSERT_TRUE(m.Init(p, W()));
    EXPECT_EQ(1u, Off_Msg.m_Surfaces.size());
    EXPECT_EQ(0, m.m_bOpening);   // only messages that stay open with the opening
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, m.Draw(&g_sdBackBuffer, 0, W()));
    EXPECT_EQ(0, m.Draw(&g_sdBackBuffer, 1, W()));   // held: the timer stands
    EXPECT_EQ(1, m.Draw(&g_sdBackBuffer, 0, W()));
    EXPECT_TRUE(Off_Msg.m_Surfaces.empty());
    EXPECT_TRUE(Off_Msg.m_Infos.empty());

    p.nFrames = 0;
    p.bCountWhilePaused = 1;
    cMessageObj never;
    ASSERT_TRUE(never.Init(p, W()));
    EXPECT_EQ(1, never.Draw(&g_sdBackBuffer, 1, W()));
    EXPECT_FALSE(IsCloseRequested());
}

// A message is as large as what the font draws, with one dot all round: on a grid,
// every character one cell; without a grid, each line's own width.
TEST_P(DisplayObjectsTest, MessageSizeIsTheDrawnTextPlusTwo)
{
    int w = 0, h = 0;
    cMessageObj::MeasureText("AAAAAA\nAAAAAAAAAA", w, h);
    EXPECT_EQ(10 * 8 + 2, w);
    EXPECT_EQ(2 * 16 + 2, h);
    g_Fonts[1].Create("ＭＳ ゴシック", 0, 12, 0, 16, 241, nullptr, 0, 0, nullptr, 0);
    cMessageObj::MeasureText("AAAAAA\nAAAAAAAAAA", w, h);
    EXPECT_EQ(10 * 6 + 2, w);   // the face's own widths
    EXPECT_EQ(2 * 16 + 2, h);
}

// Whatever the font path, a rendered message keeps all its ink on its surface: the
// grid with and without glyph atlases, glyphs wider or taller than their cells, centred
// glyphs, the proportional face's brackets, no grid, double-byte text and a window's
// frame. Rendered onto the back buffer, nothing lies outside the surface's size, and
// the last character of each line is drawn.
TEST_P(DisplayObjectsTest, RenderedMessagesKeepTheirInkOnTheirSurface)
{
    struct Case {
        const char* pName;
        const char* pFace;
        int nHeight, nSpaceX, nSpaceY, nFrame, bFast, bCenter, bWindow;
    };
    const Case cases[] = {
        {"grid", "ＭＳ ゴシック", 12, 8, 16, 0, 0, 0, 0},
        {"grid with atlases", "ＭＳ ゴシック", 12, 8, 16, 0, 1, 0, 0},
        {"glyphs taller than the line", "ＭＳ ゴシック", 16, 16, 10, 0, 0, 0, 0},
        {"centred glyphs wider than the cell", "ＭＳ ゴシック", 20, 8, 16, 0, 0, 1, 0},
        {"proportional brackets", "ＭＳ Ｐゴシック", 16, 16, 16, 0, 0, 0, 0},
        {"no grid", "ＭＳ ゴシック", 12, 0, 16, 0, 0, 0, 0},
        {"window and frame", "ＭＳ ゴシック", 12, 8, 16, 3, 0, 0, 1},
        {"window, frame and atlases", "ＭＳ ゴシック", 16, 16, 16, 2, 1, 0, 1},
    };
    const char* const texts[] = {"AB(C)\nxyz}", "ボタンでジャンプ。", "Zボタン（で）\nジャンプ"};
    DDSURFACEDATA big{};
    ASSERT_TRUE(DDCreateSurface(&big, 400, 300, 1, 0, 0, 0, 0));
    // A surface as the screen shows it, blitted with its colour key over colour 16.
    auto Shown = [this](DDSURFACEDATA& sd) {
        DDFillPal(&g_sdBackBuffer, 16);
        DDBltFast(&g_sdBackBuffer, 0, 0, sd.nWidth, sd.nHeight, &sd, 0, 0, 1);
        std::vector<uint32_t> f = Frame();
        for (uint32_t& v : f) v &= 0xFFFFFFu;
        return f;
    };
    for (const Case& c : cases) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(c.pName) + ": " + text);
            g_Fonts[1].Create(c.pFace, 0, c.nHeight, c.nSpaceX, c.nSpaceY, 241, &g_SurfaceSlots[45], c.nFrame, 240,
                              nullptr, c.bFast);
            g_Fonts[1].m_bCenter = c.bCenter;
            cMessageParams p;
            p.strText = text;
            p.bWindow = c.bWindow;
            cMessageObj m;
            ASSERT_TRUE(m.Init(p, W()));
            ASSERT_EQ(m.m_pSurface->nWidth, m.SurfaceWidth());
            ASSERT_EQ(m.m_pSurface->nHeight, m.SurfaceHeight());
            // The text alone, drawn where the message puts it in a surface at (100, 100)
            // of a larger one: its ink stays inside that surface's rectangle.
            const int band = m.FrameBand();
            DDFillPal(&big, 0);
            g_Fonts[1].Draw(&big, 100 + band + m.m_nTextX, 100 + band + m.m_nTextY, text);
            const std::vector<uint32_t> alone = Shown(big);
            uint32_t ink = 0;
            int left = 640, top = 480, right = -1, bottom = -1, count = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    if (const uint32_t v = alone[static_cast<size_t>(y) * 640 + x]; v != alone[0]) {
                        ink = v;
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                        ++count;
                    }
            ASSERT_GT(count, 0);
            EXPECT_GE(left, 100);
            EXPECT_GE(top, 100);
            EXPECT_LT(right, 100 + m.SurfaceWidth());
            EXPECT_LT(bottom, 100 + m.SurfaceHeight());
            // Rendered at the larger surface's corner (as into its own), every text
            // pixel is there: none fell off the left or the top.
            m.Render(&big);
            const std::vector<uint32_t> rendered = Shown(big);
            EXPECT_EQ(count, std::count(rendered.begin(), rendered.end(), ink));
            if (c.bWindow) {
                // The frame is on the surface too: its corners have the frame's colour,
                // not the window picture's that fills the box inside.
                const auto at = [&](int x, int y) { return rendered[static_cast<size_t>(y) * 640 + x]; };
                const int sw = m.SurfaceWidth(), sh = m.SurfaceHeight();
                EXPECT_NE(at(0, 0), at(band, band + sh / 2));
                EXPECT_EQ(at(0, 0), at(sw - 1, sh - 1));
                EXPECT_EQ(at(band - 1, band), at(0, 0));
            }
            m.ReleaseSurface();
        }
    }
    DDReleaseSurface(&big);
}

TEST_P(DisplayObjectsTest, MessagePositionsByMode)
{
    cStageWorld& w = W();
    w.m_ScrollX.m_dPos = 325;
    w.m_ScrollY.m_dPos = 320;
    cHero& hero = m_T.AddHero(cTestWorld::CharaDef(), 2, 2);
    hero.SetId(7);
    hero.m_dX = 405.5;
    hero.m_dY = 400;
    hero.m_nDispW = 32;
    hero.m_nDispH = 32;
    hero.m_nDispOffX = 4;
    hero.m_nDispOffY = 2;
    struct Case {
        const char* pName;
        int nMode, nOffX, nOffY, bFixed, bClamp, nCellX, nCellY;
        int nX, nY;
    };
    const Case cases[] = {
        {"screen centre", 0, 10, 5, 1, 0, 0, 0, 322, 237},
        {"above the character", 1, 0, 0, 0, 0, 0, 0, 80 + 16 - 4 - 8, 80 - 2 - 16},
        {"below the character", 5, 0, 3, 0, 0, 0, 0, 84, 80 + 32 - 2 + 1 + 3},
        {"centred on the character", 6, 1, 0, 0, 0, 0, 0, 85, 80 + 16 - 2 - 8},
        {"screen cell", 7, 27, 0, 1, 0, 16, 1, 539, 32},
        {"screen cell kept on screen", 7, 27, 0, 1, 1, 19, 1, 624, 32},
        {"stage cell", 8, 0, 4, 0, 0, 2, 3, 59, 100},
        {"clamped below the status bar", 7, -5, 19, 1, 1, 0, 0, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        cMessageObj m = Placed(c.nMode, c.nOffX, c.nOffY, 16, 16);
        m.m_bFixed = c.bFixed;
        m.m_bClamp = c.bClamp;
        m.m_nCellX = c.nCellX;
        m.m_nCellY = c.nCellY;
        m.m_nCharaId = 7;
        int x = 0, y = 0;
        ASSERT_TRUE(m.ScreenPosition(w, x, y));
        EXPECT_EQ(c.nX, x);
        EXPECT_EQ(c.nY, y);
    }

    // A wide message pushed back inside: 100 dots at 539 moves to 540.
    cMessageObj wide = Placed(7, 539, 100, 100, 16);
    wide.m_bFixed = 1;
    wide.m_bClamp = 1;
    int x = 0, y = 0;
    ASSERT_TRUE(wide.ScreenPosition(w, x, y));
    EXPECT_EQ(540, x);

    // Screen-centre messages stay in the stage unless fixed; character messages keep
    // their first place when fixed.
    cMessageObj inStage = Placed(0, 0, 0, 16, 16);
    cMessageObj onScreen = Placed(0, 0, 0, 16, 16);
    onScreen.m_bFixed = 1;
    cMessageObj follows = Placed(3, 0, 0, 16, 16);
    follows.m_nCharaId = 7;
    cMessageObj stays = follows;
    stays.m_bFixed = 1;
    int x0[4], y0[4], x1[4], y1[4];
    cMessageObj* ms[4] = {&inStage, &onScreen, &follows, &stays};
    for (int i = 0; i < 4; ++i) ms[i]->ScreenPosition(w, x0[i], y0[i]);
    w.m_ScrollX.m_dPos += 10;
    hero.m_dY += 6;
    for (int i = 0; i < 4; ++i) ms[i]->ScreenPosition(w, x1[i], y1[i]);
    EXPECT_EQ(x0[0] - 10, x1[0]);
    EXPECT_EQ(x0[1], x1[1]);
    EXPECT_EQ(x0[2] - 10, x1[2]);
    EXPECT_EQ(y0[2] + 6, y1[2]);
    EXPECT_EQ(x0[3], x1[3]);
    EXPECT_EQ(y0[3], y1[3]);

    // The character gone: the message ends.
    cMessageObj orphan = Placed(2, 0, 0, 16, 16);
    orphan.m_nCharaId = 99;
    EXPECT_FALSE(orphan.ScreenPosition(w, x, y));
    EXPECT_EQ(1, orphan.Draw(&g_sdBackBuffer, 0, w));
}

TEST_P(DisplayObjectsTest, RefreshedMessagesFollowTheirVariables)
{
    cStageWorld& w = W();
    w.m_StageVars[5] = 7;
    cMessageParams p;
    p.strText = "#S5_P";
    p.bExpand = 1;
    p.bRefresh = 1;
    p.nRefreshFrames = 2;
    p.bNoOpening = 1;
    cMessageObj m;
    ASSERT_TRUE(m.Init(p, w));
    EXPECT_EQ("+7", m.m_Text);
    const int w2 = m.m_nWidth;
    w.m_StageVars[5] = -1234;
    w.m_nFrames = 1;
    m.Draw(&g_sdBackBuffer, 0, w);
    EXPECT_EQ("+7", m.m_Text);   // not a refresh frame
    w.m_nFrames = 4;
    m.Draw(&g_sdBackBuffer, 0, w);
    EXPECT_EQ("-1234", m.m_Text);
    EXPECT_GT(m.m_nWidth, w2);
    ASSERT_EQ(1u, Off_Msg.m_Surfaces.size());
    EXPECT_EQ(m.m_nWidth, Off_Msg.m_Surfaces.front().nWidth);
    EXPECT_EQ(m.m_nWidth, Off_Msg.m_Infos.front().nWidth);
}

TEST_P(DisplayObjectsTest, MessageSurfaceFailureClosesTheGame)
{
    if (lpDTCon) {
        lpDevice->FaultsForDefaultPool() = gfx::cFaultPlan{2, gfx::kGfxOutOfMemory};
        lpDevice->FaultsForSystemPool() = gfx::cFaultPlan{2, gfx::kGfxOutOfMemory};
    } else {
        lpDD->FaultsForVideoSurfaces() = gfx::cFaultPlan{2, gfx::kGfxOutOfMemory};
        lpDD->FaultsForSystemSurfaces() = gfx::cFaultPlan{2, gfx::kGfxOutOfMemory};
    }
    cMessageParams p;
    p.strText = "X";
    cMessageObj m;
    EXPECT_FALSE(m.Init(p, W()));
    EXPECT_TRUE(IsCloseRequested());
    // Drawing the message that has no surface does not fault.
    EXPECT_EQ(0, m.Draw(&g_sdBackBuffer, 0, W()));
}

TEST_P(DisplayObjectsTest, HitSparksSitOnTheOverlapAndJitter)
{
    MakeEffect(1);
    SeedRandom(1);
    for (int i = 0; i < 50; ++i) {
        cEffectObj spark;
        // Overlap of one dot at (100, 200).
        spark.MakeHitSpark(1, 90, 190, 100, 200, 100, 200, 120, 230, 1);
        EXPECT_EQ(16, spark.m_nW);
        EXPECT_GE(spark.m_dX, 100 - 8 - 4);
        EXPECT_LE(spark.m_dX, 100 - 8 + 4);
        EXPECT_GE(spark.m_dY, 200 - 4 - 4);
        EXPECT_LE(spark.m_dY, 200 - 4 + 4);
        cEffectObj big;
        big.MakeHitSpark(1, 0, 0, 63, 63, 0, 0, 63, 63, 3);
        EXPECT_EQ(1, big.m_bScaled);
        EXPECT_EQ(48, big.m_nW);
        EXPECT_GE(big.m_dX, 32 - 24 - 12);
        EXPECT_LE(big.m_dX, 32 - 24 + 12);
    }
}

TEST_P(DisplayObjectsTest, EffectsPlayOnceAndStandWhileHeld)
{
    MakeEffect(0);
    cEffectObj fx(1, 400, 400, 16, 8, 0);
    int frames = 0;
    while (fx.Draw(&g_sdBackBuffer, 0, W()) == 0 && frames < 100) ++frames;
    EXPECT_EQ(17, frames);   // 6 + 12 ticks of the player, the last one answers the end marker

    cEffectObj held(1, 400, 400, 16, 8, 0);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(0, held.Draw(&g_sdBackBuffer, 1, W()));
    cEffectObj runs(1, 400, 400, 16, 8, 1);
    frames = 0;
    while (runs.Draw(&g_sdBackBuffer, 1, W()) == 0 && frames < 100) ++frames;
    EXPECT_EQ(17, frames);

    m_T.Database().m_EffectList[1].m_Frames.clear();
    EXPECT_EQ(1, held.Draw(&g_sdBackBuffer, 1, W()));
}

TEST_P(DisplayObjectsTest, PictureSizesAndTimers)
{
    cPictureObj a;
    a.Init(1, 0, 0, 0, 0, 0, 33, 10, 0, 0, 150, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(50, a.m_nW);
    EXPECT_EQ(15, a.m_nH);
    EXPECT_EQ(1, a.m_bScaled);
    EXPECT_EQ(1, a.Draw(&g_sdBackBuffer, nullptr, 0, W()));   // timed with 0 frames: never drawn
    cPictureObj b;
    b.Init(1, 5, 0, 0, 0, 0, 33, 10, 0, 0, -50, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(-17, b.m_nW);
    cPictureObj c;
    c.Init(1, 5, 0, 0, 0, 0, 33, 10, 0, 0, 100, 2, 2, 0, 0, 0, 0);
    EXPECT_EQ(0, c.m_bScaled);
    EXPECT_EQ(0, c.Draw(&g_sdBackBuffer, nullptr, 1, W()));
    EXPECT_EQ(0, c.Draw(&g_sdBackBuffer, nullptr, 0, W()));
    EXPECT_EQ(0, c.Draw(&g_sdBackBuffer, nullptr, 0, W()));
    EXPECT_EQ(1, c.Draw(&g_sdBackBuffer, nullptr, 0, W()));
}

TEST_P(DisplayObjectsTest, FrameWithAMessageAnEffectAndAPicture)
{
    MakeEffect(0);
    cStageWorld& w = W();
    w.m_ScrollX.m_dPos = 320;
    w.m_ScrollY.m_dPos = 320;
    DDFillPal(&g_sdBackBuffer, 16);

    cMessageParams p;
    p.strText = "Hi\nthere";
    p.bWindow = 1;
    p.nPosMode = 7;
    p.nCellX = 2;
    p.nCellY = 2;
    p.bFixed = 1;
    cMessageObj msg;
    ASSERT_TRUE(msg.Init(p, w));
    ASSERT_EQ(1, msg.m_bOpening);
    for (int i = 0; i < 5; ++i) msg.Draw(&g_sdBackBuffer, 0, w);   // the window half open

    cMessageParams q = p;
    q.bWindow = 0;
    q.bNoOpening = 1;
    q.nCellX = 10;
    cMessageObj plain;
    ASSERT_TRUE(plain.Init(q, w));
    plain.Draw(&g_sdBackBuffer, 0, w);

    cEffectObj fx(1, 320 + 200, 320 + 300, 16, 8, 0);
    for (int i = 0; i < 7; ++i) fx.Draw(&g_sdBackBuffer, 0, w);   // the second cell
    cEffectObj big(1, 320 + 260, 320 + 300, 32, 16, 0);
    big.Draw(&g_sdBackBuffer, 0, w);

    DDSURFACEDATA pic{};
    ASSERT_EQ(0, DDCreateSurfaceFromFile(&pic, WritePicture("p.bmp", Picture(20, 10, [](int x, int y) {
                                             return (x + y) % 2 ? 0xFF00FFu : 0x808080u;
                                         })).c_str(),
                                         1, g_nDDBpp, 0, 0, nullptr, 0, 0, 0, 0));
    cPictureObj shown;
    shown.Init(1, 3, 15, 3, 4, 0, 20, 10, 1, 0, 150, 0, 0, 0, 0, 0, 0);
    shown.Draw(&g_sdBackBuffer, &pic, 0, w);

    ExpectFrame(GetParam() ? "display_objects_render" : "display_objects_blit",
                GetParam() ? 0xbdf9202f9c1001e7ull : 0xc1a954e627d620e7ull);
    DDReleaseSurface(&pic);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, DisplayObjectsTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
