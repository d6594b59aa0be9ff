#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/slots.h"
#include "play/condition_areas.h"
#include "play/play_draw_fixture.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "kernel/app_flags.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

class OverlaysTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(GetParam(), GetParam() ? 32 : 16));
        g_nConditionColour = 0;
        g_bFromEditor = 0;
    }
    void TearDown() override
    {
        g_bFromEditor = 0;
        cPlayDrawFixture::TearDown();
    }

    // A distance condition shown in colour group `colour` with the given shape.
    static cCond Area(int shape, int colour, int hbl, int mode = 1)
    {
        cCond c;
        c.m_byKind = 7;
        c.m_byLeftKind = static_cast<uint8_t>(mode);
        c.m_byLeftVarKind = static_cast<uint8_t>(colour);
        c.m_nValue = hbl;
        c.m_byShape = static_cast<uint8_t>(shape);
        return c;
    }

    // The columns of row y whose pixel differs from the background.
    std::vector<int> MarkedColumns(int y)
    {
        const std::vector<uint32_t> f = Frame();
        std::vector<int> xs;
        for (int x = 0; x < 640; ++x)
            if (f[static_cast<size_t>(y) * 640 + x] != f[0]) xs.push_back(x);
        return xs;
    }

    cTestWorld m_T;
};

TEST_P(OverlaysTest, DistanceAreasByShapeFacingAndMode)
{
    cStageWorld& w = m_T.Build();
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 0, 0);
    c.m_ScreenRect = IntRect{300, 200, 331, 231};
    c.m_bAppear = 1;
    c.m_bOnScreen = 1;
    c.m_nDir = 0;   // facing left
    struct Case {
        const char* pName;
        cCond cond;
        std::vector<int> vColumns;   // at row 100
    };
    const std::vector<Case> cases = {
        {"both sides", Area(0, 1, 2), {268, 364}},
        {"in front, facing left", Area(1, 1, 2), {268, 316}},
        {"behind, facing left", Area(2, 1, 2), {316, 364}},
        {"test play only, not from the editor", Area(0, 1, 2, 2), {}},
        {"hidden", Area(0, 1, 2, 0), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pName);
        DDFillPal(&g_sdBackBuffer, 16);
        c.DrawDistanceArea(&g_sdBackBuffer, k.cond, 0);
        EXPECT_EQ(k.vColumns, MarkedColumns(100));
    }
    g_bFromEditor = 1;
    DDFillPal(&g_sdBackBuffer, 16);
    EXPECT_EQ(1, c.DrawDistanceArea(&g_sdBackBuffer, Area(0, 1, 2, 2), 0));
    EXPECT_EQ((std::vector<int>{268, 364}), MarkedColumns(100));

    // Absent characters draw only with the draw-when-absent byte.
    c.m_bAppear = 0;
    EXPECT_EQ(0, c.DrawDistanceArea(&g_sdBackBuffer, Area(0, 1, 2), 0));
    cCond absent = Area(0, 1, 2);
    absent.m_byRightSource = 1;
    EXPECT_EQ(1, c.DrawDistanceArea(&g_sdBackBuffer, absent, 0));
    (void)w;
}

// Circle areas around the character's centre (316, 216), on the centre row. The render
// back end draws every circle as a 1-dot outline. The blit back end draws one of radius
// 65 or more as a radius-64 circle on a 129 x 129 work square stretched to 2 x radius
// around the centre (column k of it shows column k x 129 / (2 x radius) of the square),
// so its outline grows with the stretch and ends at centre + radius - 1: at radius 128
// the left edge is 2 dots wide and the right one the last column.
TEST_P(OverlaysTest, CircleAreasLargerThanTheWorkSquareAreStretchedUnderTheBlitBackEnd)
{
    MakeSlot(68, 640, 480, 0);
    MakeSlot(70, 1024, 1024, 0);
    SelectSurfaceSet();
    m_T.Build();
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 0, 0);
    c.m_ScreenRect = IntRect{300, 200, 331, 231};
    c.m_bAppear = 1;
    c.m_bOnScreen = 1;
    auto circle = [](int radius) {
        cCond k = Area(6, 1, radius / 16);
        k.m_wRightIndex = static_cast<uint16_t>(radius % 16);
        return k;
    };
    const bool blit = GetParam() == 0;
    struct Case {
        int nRadius;
        std::vector<int> vColumns; // at row 216
    };
    const std::vector<Case> cases = {
        {40, {276, 356}},
        {64, {252, 380}},
        {65, blit ? std::vector<int>{251, 252, 380} : std::vector<int>{251, 381}},
        {128, blit ? std::vector<int>{188, 189, 443} : std::vector<int>{188, 444}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("radius " + std::to_string(k.nRadius));
        DDFillPal(&g_sdBackBuffer, 16);
        EXPECT_EQ(1, c.DrawDistanceArea(&g_sdBackBuffer, circle(k.nRadius), 0));
        EXPECT_EQ(k.vColumns, MarkedColumns(216));
    }
    g_lpSDMark = g_lpSDWork = g_lpSDWorkLarge = nullptr;
}

TEST_P(OverlaysTest, ColourCounterPulsesEveryEightFrames)
{
    cStageWorld& w = m_T.Build();
    std::vector<int> shades;
    for (int f = 0; f < 40; ++f) {
        DrawConditionAreas(w, &g_sdBackBuffer, 0);
        shades.push_back(220 + (g_nConditionColour >> 3));
    }
    EXPECT_EQ(220, shades[0]);    // counter 1..7, then 8..15 ...
    EXPECT_EQ(220, shades[6]);
    EXPECT_EQ(221, shades[7]);
    EXPECT_EQ(223, shades[23]);
    EXPECT_EQ(220, shades[31]);   // wrapped at 32
    const int before = g_nConditionColour;
    DrawConditionAreas(w, &g_sdBackBuffer, 1);
    EXPECT_EQ(before, g_nConditionColour);
}

TEST_P(OverlaysTest, HeroBoxesLargestFirstAndOnlyTheShownOnes)
{
    m_T.Stage().m_nShowCharaArea = 1;
    m_T.Stage().m_nShotAreaColor = 2;
    m_T.Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 5, 5);
    h.m_nW = 16;
    h.m_nH = 24;
    h.WriteHitRects([](HitRect& body, HitRect& shot) {
        body.m_nW = body.m_nH = 8;
        shot.m_nW = shot.m_nH = 8;
    });
    h.m_ItemRect.m_nW = 12;
    h.m_ItemRect.m_nH = 32;
    h.BuildParts();
    ASSERT_EQ(4u, h.m_Parts.size());
    EXPECT_EQ(0, h.m_Parts[0].m_nKind);   // 384
    EXPECT_EQ(2, h.m_Parts[1].m_nKind);   // 384 too, listed after the body
    EXPECT_EQ(1, h.m_Parts[2].m_nKind);   // 64 each: body rectangle before shot rectangle
    EXPECT_EQ(3, h.m_Parts[3].m_nKind);
    EXPECT_EQ(1, h.m_Parts[2].m_nMode);
    EXPECT_EQ(216, h.m_Parts[3].m_nColour);
}

TEST_P(OverlaysTest, SightMaskWindowStaysInsideTheMask)
{
    cStageWorld& w = m_T.Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 5, 5);
    h.m_Def.m_bySightShape = 3;
    h.m_nSightDots = 32;
    h.m_nDispW = h.m_nDispH = 32;
    w.m_bSightMaskStale = 1;
    h.m_ScreenRect = IntRect{304, 224, 335, 255};
    DDFillPal(&g_sdBackBuffer, 5);
    h.DrawSightMask(&g_sdBackBuffer);
    EXPECT_EQ(0, w.m_bSightMaskStale);
    std::vector<uint32_t> f = Frame();
    const uint32_t lit = f[240 * 640 + 320], dark = f[0];
    EXPECT_NE(lit, dark);
    EXPECT_EQ(dark, f[240 * 640 + 320 + 40]);
    for (IntRect far : {IntRect{-5000, -5000, -4969, -4969}, IntRect{9000, 9000, 9031, 9031}}) {
        h.m_ScreenRect = far;
        DDFillPal(&g_sdBackBuffer, 5);
        h.DrawSightMask(&g_sdBackBuffer);
        f = Frame();
        for (uint32_t p : {f[0], f[639], f[479 * 640], f[479 * 640 + 639], f[240 * 640 + 320]}) EXPECT_EQ(dark, p);
    }
    EXPECT_FALSE(IsCloseRequested());
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, OverlaysTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
