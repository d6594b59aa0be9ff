/*
 * Draws five frames of a small built stage through DrawPlayFrame and checks the image left in the
 * back buffer against a stored hash, once per pair of back end and colour depth. SetUp starts
 * graphics and fills the picture slots. The test body then fills the database and blocks, loads
 * what depends on them and builds the world, in that order. The hash covers the whole picture, so
 * changing a slot colour, a position or the frame count changes the expected values.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "graphics/slots.h"
#include "play/chara_fixture.h"
#include "play/display_objects.h"
#include "play/play_draw_fixture.h"
#include "play/play_screen.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "records/derived_tables.h"
#include "kernel/timers.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

// A few frames of a small stage with a hero, two characters (one with a display
// effect, one dying), a message window, an effect and a screen colour, on both back
// ends at 16 and 32 bits.
class PlayFrameTest : public cPlayDrawFixture, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    int D3D() const { return std::get<0>(GetParam()); }
    int Bpp() const { return std::get<1>(GetParam()); }

    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(D3D(), Bpp()));
        ResetTimersForTest();
        // Four by two cells of 32 pixels, black along the left, top and right edges. Red grows by
        // 4 per row, from 0x30 in row 4 to 0x9C in row 31, so a shifted or swapped row alters the
        // hash.
        const std::string sheet = WritePicture("Character1.bmp", Picture(128, 64, [](int x, int y) {
            const int cx = x % 32, cy = y % 32;
            if (cx < 4 || cy < 4 || cx > 27) return 0x000000u;
            return 0x2080F0u + static_cast<uint32_t>(cy * 4) * 0x10000u + static_cast<uint32_t>(x / 32) * 0x3000u;
        }));
        for (int s : {4, 5}) ASSERT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[s], sheet.c_str(), 1, g_nDDBpp, 0, 0, nullptr, 0, s == 5 ? 32 : 0, 0, 0));
        for (int s : {22, 23}) ASSERT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[s], sheet.c_str(), 1, g_nDDBpp, 1, 1, nullptr, 0, s == 23 ? 32 : 0, 0, 0));
        MakeSlot(2, 64, 480, 0);
        // Thirty tiles in two columns of 15, each inset by one pixel in its 32-pixel cell: i = 17
        // lands at (33, 65) in palette colour 167.
        for (int i = 0; i < 30; ++i) DDFillRectPal(&g_SurfaceSlots[2], 32 * (i / 15) + 1, 32 * (i % 15) + 1, 30, 30, 150 + i);
        MakeSlot(45, 32, 32, 100);
        MakeSlot(46, 640, 20, 60);
        MakeSlot(49, 128, 224, 70);
        MakeSlot(51, 320, 192, 0);
        MakeSlot(67, 640, 480, 0);
        MakeSlot(68, 640, 480, 0);
        MakeSlot(70, 256, 256, 0);
        // Comes after the slots are filled, because the chosen surface set points into them.
        SelectSurfaceSet();
        CreateMessageFont();
        m_T.SetFlowPort(&m_Flows);
    }
    void TearDown() override
    {
        // These go before the base TearDown, which shuts down the graphics layer.
        ClearMessageSurfaces();
        ReleaseStageBitmaps();
        cPlayDrawFixture::TearDown();
    }

    // Declared before m_T, so it is destroyed after the world that was given its address.
    cRecordingFlowPort m_Flows;
    cTestWorld m_T;
};

TEST_P(PlayFrameTest, HeadlessFramesOfATestStage)
{
    std::vector<cCharaEffectDef>& effects = m_T.Database().m_CharaEffectList;
    effects.emplace_back();
    effects.back().m_nKind = 4;   // a horizontal wave
    effects.back().m_nParam[0] = 10;
    effects.back().m_nParam[1] = 2;
    effects.back().m_nParam[2] = 6;
    effects.back().m_nParam[3] = 2;
    effects.back().m_nParam[4] = 2;
    m_T.Database().m_EffectList.resize(2);
    // Two 32 x 16 cells, white and orange, so the hash tells which one was drawn.
    m_T.Database().m_EffectList[1].m_strFile = WritePicture("fx.bmp", Picture(64, 16, [](int x, int) {
        return x < 32 ? 0xFFFFFFu : 0xFF8000u;
    }));
    m_T.Database().m_EffectList[1].m_nCellW = 32;
    m_T.Database().m_EffectList[1].m_nCellH = 16;
    BuildDerivedTables();
    LoadEffectBitmaps();
    for (int bx = 0; bx < 20; ++bx) m_T.PlaceBlock(bx, 10, BLOCK_SOLID).m_wGraphicIndex = static_cast<int16_t>(1 + bx % 3);

    cStageWorld& w = m_T.Build();
    w.m_ScrollX.m_dPos = 320;
    w.m_ScrollY.m_dPos = 320;
    cHero& hero = m_T.AddHero(cTestWorld::CharaDef(), 3, 8);
    cChara& waving = m_T.AddChara(cTestWorld::CharaDef(), 8, 8);
    cChara& dying = m_T.AddChara(cTestWorld::CharaDef(), 12, 8);
    for (cCharaBase* c : std::initializer_list<cCharaBase*>{&hero, &waving, &dying}) c->m_nDispW = c->m_nDispH = 32;
    waving.m_Effect.Set(1, EFFECTMODE_ROUNDTRIP, 1);
    dying.SetDead(1);

    cMessageParams p;
    p.strText = "Stage 1";
    p.bWindow = 1;
    p.nOffY = -100;
    p.bFixed = 1;
    w.m_Messages.emplace_back();
    ASSERT_TRUE(w.m_Messages.back().Init(p, w));
    // The position is the scroll position plus (200, 100), which gives (520, 420).
    w.m_Effects.emplace_back(1, 320 + 200, 320 + 100, 32, 16, 0);
    w.m_Screen.m_ScreenColor.Set({0, 0, 255, 40, 0, 1, 0, 0});

    cPlayFrameOptions o;
    o.drawObjects = [&] {
        for (cHero& h : w.m_Heroes) h.DrawWithParts(&g_sdBackBuffer, o.bHold);
        // No increment here: EraseChara already hands back the next element, so only the branches
        // that keep the character step on.
        for (auto it = w.m_CharaList.begin(); it != w.m_CharaList.end();) {
            if (!it->Dead()) {
                it->Draw(&g_sdBackBuffer, o.bHold);
                ++it;
            } else if (it->DrawDeath(&g_sdBackBuffer, o.bHold) == 1) {
                it = w.EraseChara(it);
            } else {
                ++it;
            }
        }
    };
    // Nothing is flipped in this loop; ExpectFrame presents once, so only the fifth drawing is
    // compared.
    for (int f = 0; f < 5; ++f) {
        BeginScreenEffectFrame(w);
        DrawPlayFrame(w, &g_sdBackBuffer, o);
    }
    EXPECT_EQ(1u, w.m_Messages.size());
    EXPECT_EQ(1u, w.m_Effects.size());
    EXPECT_FALSE(IsCloseRequested());
    const std::string name = std::string(D3D() ? "render" : "blit") + std::to_string(Bpp());
    // The blit device has one hash for both depths, while the render device needs one for each.
    const uint64_t expected = D3D() ? (Bpp() == 32 ? 0xbe21db80a574e4ccull : 0x3fa892e4ba2564afull)
                                     : (Bpp() == 32 ? 0x75940a953dd7aa57ull : 0x75940a953dd7aa57ull);
    ExpectFrame("play_" + name, expected);
}

INSTANTIATE_TEST_SUITE_P(BackEndsAndDepths, PlayFrameTest,
                         ::testing::Values(std::make_tuple(0, 16), std::make_tuple(0, 32), std::make_tuple(1, 16),
                                           std::make_tuple(1, 32)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Render" : "Blit") +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace tv::test
