#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "graphics/slots.h"
#include "play/chara_draw.h"
#include "play/play_draw_fixture.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "records/derived_tables.h"
#include "kernel/scene_manager.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

// An attached animation that shows one frame for n ticks.
AttachedAnime Attached(int frame, int priority, int framesLeft, int paused = 0, int ticks = 100)
{
    AttachedAnime a;
    a.m_Player.SetTable(std::vector<AnimStepTable>{{{frame, ticks, 0}, {ANIMCODE_END, 0, 0}}});
    a.m_Player.SetAnim(0, 1);
    a.m_bPriority = priority;
    a.m_nFramesLeft = framesLeft;
    a.m_bPaused = paused;
    return a;
}

class CharaDrawStateTest : public cWorldTest {};

TEST_F(CharaDrawStateTest, AttachedAnimationChoice)
{
    m_T.Build();
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 3, 3);
    c.m_Anim.SetTable(std::vector<AnimStepTable>{{{9, 100, 0}, {ANIMCODE_LOOP, 0, 0}}});
    c.m_Anim.SetAnim(0, 1);
    struct Case {
        const char* pName;
        std::vector<AttachedAnime> vAnimes;
        int nFrame;
    };
    const std::vector<Case> cases = {
        {"none: the base animation", {}, 9},
        {"the first plain one", {Attached(1, 0, 5), Attached(2, 0, 3)}, 1},
        {"paused ones are skipped", {Attached(1, 0, 5, 1), Attached(2, 0, 3)}, 2},
        {"a priority one wins over plain ones", {Attached(1, 0, 5), Attached(2, 1, 30)}, 2},
        {"the priority one with the fewest frames", {Attached(1, 1, 5), Attached(2, 1, 3), Attached(3, 1, 4)}, 2},
        {"ended priority ones settle; the latest-ending ended one is taken",
         {Attached(1, 1, 0), Attached(2, 1, -2), Attached(3, 0, -1), Attached(4, 1, -5)},
         3},
        {"a plain one after a priority one does not replace it", {Attached(1, 1, 5), Attached(2, 0, 1)}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pName);
        c.m_AttachedAnimes.assign(k.vAnimes.begin(), k.vAnimes.end());
        EXPECT_EQ(k.nFrame, c.UpdateAnime(1));
    }
}

TEST_F(CharaDrawStateTest, AttachedAnimationsCountDownEndAndPause)
{
    m_T.Build();
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 3, 3);
    c.m_AttachedAnimes = {Attached(1, 0, 2, 0, 2), Attached(2, 0, 5)};
    c.m_AttachedAnimes.back().m_nFlowKey = 7;
    c.UpdateAnime(0);
    EXPECT_EQ(1, c.m_AttachedAnimes.front().m_nFramesLeft);
    c.UpdateAnime(1);   // paused: nothing moves
    EXPECT_EQ(1, c.m_AttachedAnimes.front().m_nFramesLeft);
    c.UpdateAnime(0);
    c.UpdateAnime(0);   // the end marker: removed
    ASSERT_EQ(1u, c.m_AttachedAnimes.size());
    c.EndAttachedAnimes(7);   // 2 frames left + 0 kept - 1 >= 0: paused
    EXPECT_EQ(1, c.m_AttachedAnimes.front().m_bPaused);
    EXPECT_EQ(9 - 9, c.UpdateAnime(0));   // the base animation (empty) again
    c.ResumeAttachedAnimes(7);
    EXPECT_EQ(0, c.m_AttachedAnimes.front().m_bPaused);
    c.m_AttachedAnimes.front().m_nFramesLeft = 0;
    c.EndAttachedAnimes(7);
    EXPECT_TRUE(c.m_AttachedAnimes.empty());
}

TEST_F(CharaDrawStateTest, DeathDisplays)
{
    m_T.Build();
    const int saved = g_SceneManager.m_nFrameRate.load();
    g_SceneManager.m_nFrameRate = 60;
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 3, 3);
    int draws = 0;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(0, c.DrawDeath(nullptr, 1));   // paused frames do not count
    while (c.DrawDeath(nullptr, 0) == 0 && draws < 200) ++draws;
    EXPECT_EQ(60, draws);   // the 61st draw ends it

    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 1, 1);
    EXPECT_EQ(1, h.DrawDeath(nullptr, 0));
    g_SceneManager.m_nFrameRate = saved;
}

TEST_F(CharaDrawStateTest, HpChangeShrinksOverSixtyFramesAndTheGaugeGoesAfter120)
{
    m_T.Build();
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 3, 3);
    c.m_Def.m_nMaxHp = 100;
    c.m_nHp = 90;
    c.ShowHpDelta(-10);
    EXPECT_EQ(120, c.m_HpDelta.m_nFrames);
    EXPECT_DOUBLE_EQ(-5.0, c.m_HpDelta.m_dChange);
    for (int i = 0; i < 59; ++i) c.DrawHpGauge(nullptr);
    EXPECT_NEAR(-5.0 / 60, c.m_HpDelta.m_dChange, 1e-9);
    c.DrawHpGauge(nullptr);
    EXPECT_NEAR(0.0, c.m_HpDelta.m_dChange, 1e-9);
    c.DrawHpGauge(nullptr);
    EXPECT_EQ(0.0, c.m_HpDelta.m_dChange);
    for (int i = 0; i < 59; ++i) c.DrawHpGauge(nullptr);
    EXPECT_EQ(0, c.m_HpDelta.m_nFrames);
    c.DrawHpGauge(nullptr);
    EXPECT_EQ(0, c.m_HpDelta.m_nFrames);
}

TEST_F(CharaDrawStateTest, GraphicVariantsAddTheAnimationSetOffsets)
{
    m_T.Build();
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 3, 3);
    cAnimeSet& set = m_T.Database().m_AnimeSetList.at(static_cast<size_t>(c.m_nAnimeSet));
    set.m_nSheetOffsetA = 100;   // invincible
    set.m_nSheetOffsetB = 20;    // solid
    set.m_nSheetOffsetC = 3;     // flying
    c.m_Def.m_wGraphicIndex = 1;
    cCharaDrawSource src;
    src.m_bBlend = 1;
    EXPECT_EQ(1, c.GetDrawGraphic(src));
    EXPECT_EQ(0, src.m_bBlend);
    c.m_Def.m_byFlying = 1;
    c.m_Def.m_byBlockChara = 1;
    EXPECT_EQ(24, c.GetDrawGraphic(src));
    c.m_Def.m_byInvincible = 1;
    c.m_Def.m_byInvincibleTint = 3;
    EXPECT_EQ(124, c.GetDrawGraphic(src));
    EXPECT_EQ(0, src.m_bBlend);   // the pulsing blend only under the render device
}

TEST_F(CharaDrawStateTest, FindCharaByIdPrefersTheHero)
{
    m_T.Build();
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 3, 3);
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 1, 1);
    h.SetId(c.Id());
    EXPECT_EQ(&h, FindCharaById(m_T.World(), c.Id()));
    h.SetId(500);
    EXPECT_EQ(&c, FindCharaById(m_T.World(), c.Id()));
    EXPECT_EQ(nullptr, FindCharaById(m_T.World(), 501));
}

// Frames of characters drawn with display effects.
class CharaDrawFrameTest : public cPlayDrawFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(GetParam(), GetParam() ? 32 : 16));
        const std::string sheet = WritePicture("Character1.bmp", Picture(128, 64, [](int x, int y) {
            const int cx = x % 32, cy = y % 32;
            if (cx < 2 || cy < 2) return 0x000000u;   // keyed border
            return (cx < 16 ? 0xFF4040u : 0x40FF40u) + (cy < 16 ? 0u : 0x0000C0u) + static_cast<uint32_t>(x / 32) * 0x101000u;
        }));
        for (int s : {4, 5}) ASSERT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[s], sheet.c_str(), 1, g_nDDBpp, 0, 0, nullptr, 0, s == 5 ? 32 : 0, 0, 0));
        for (int s : {22, 23}) ASSERT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[s], sheet.c_str(), 1, g_nDDBpp, 1, 1, nullptr, 0, s == 23 ? 32 : 0, 0, 0));
        MakeSlot(68, 640, 480, 0);
        MakeSlot(70, 256, 256, 0);
        MakeSlot(43, 64, 480, 200);
        MakeSlot(44, 64, 480, 201);
        SelectSurfaceSet();
        m_T.Build();
    }

    // A character at screen (x, y) with display effect `effect` (an entry of the list).
    cChara& At(int x, int y, int effect, int giant = 1)
    {
        cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 0, 0);
        c.m_dX = 320 + x;
        c.m_dY = 320 + y;
        c.m_Def.m_byGiant = static_cast<uint8_t>(giant);
        c.m_nDispW = c.m_nDispH = 32 * giant;
        if (effect) c.m_Effect.Set(effect, EFFECTMODE_FORWARD, 1);
        return c;
    }

    int AddEffect(int kind, std::vector<int> p)
    {
        std::vector<cCharaEffectDef>& list = m_T.Database().m_CharaEffectList;
        list.emplace_back();
        list.back().m_nKind = kind;
        for (size_t i = 0; i < p.size(); ++i) list.back().m_nParam[i] = p[i];
        return static_cast<int>(list.size()) - 1;
    }

    cTestWorld m_T;
};

// What each character shows, read from the frame: the plain cell at its place with the
// sheet's keyed border, the mirrored sheet facing right, the giant scale doubling the
// cell, blinking in runs of its frame count, a tint changing the colours but not the
// shape, and every other effect drawing something else than the plain cell.
TEST_P(CharaDrawFrameTest, CharactersShowTheirCellFacingScaleAndEffect)
{
    cStageWorld& w = m_T.World();
    w.m_ScrollX.m_dPos = 320;
    w.m_ScrollY.m_dPos = 320;
    const int stripes = AddEffect(2, {10, 0, 8, 4});
    const int quarters = AddEffect(1, {10, 0, 6});
    const int tint = AddEffect(13, {10, 2, 2, 200});
    const int mosaic = AddEffect(15, {10, 4, 4});
    const int blink = AddEffect(6, {10, 3});
    const int wave = AddEffect(4, {10, 4, 4, 2, 2});
    const int rotate = AddEffect(8, {10, 0, 90});
    BuildDerivedTables();
    cChara& plain = At(20, 20, 0);
    cChara& mirrored = At(80, 20, 0);
    mirrored.m_nDir = 1;   // facing right: the mirrored sheet
    cChara& giant = At(20, 100, 0, 2);
    cChara& blinking = At(320, 20, blink);
    cChara& tinted = At(200, 20, tint);
    struct Other { const char* pName; cChara* pChara; };
    const Other others[] = {{"stripes", &At(80, 200, stripes)}, {"quarters", &At(140, 200, quarters)},
                            {"mosaic", &At(260, 200, mosaic)}, {"wave", &At(380, 200, wave)},
                            {"rotation", &At(440, 200, rotate)}};
    std::vector<cChara*> all = {&plain, &mirrored, &giant, &blinking, &tinted};
    for (const Other& o : others) all.push_back(o.pChara);

    std::vector<bool> blinkShown;
    std::vector<uint32_t> f;
    auto at = [&f](int x, int y) { return f[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0xFFFFFFu; };
    // The 32 x 32 block of the frame at (x, y).
    auto block = [&](int x, int y) {
        std::vector<uint32_t> b;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) b.push_back(at(x + i, y + j));
        return b;
    };
    bool tintChanged = false;
    std::vector<bool> otherDiffers(std::size(others), false);
    for (int frame = 0; frame < 24; ++frame) {
        DDFillPal(&g_sdBackBuffer, 16);
        for (cChara* c : all) c->Draw(&g_sdBackBuffer, 0);
        f = Frame();
        const uint32_t bg = at(0, 0);
        if (frame == 0) {
            SCOPED_TRACE("plain, mirrored, giant");
            // The sheet's two keyed rows and columns at the top left; the halves differ.
            for (int k = 0; k < 32; ++k) {
                EXPECT_EQ(bg, at(20 + k, 20)) << k;
                EXPECT_EQ(bg, at(20, 20 + k)) << k;
            }
            EXPECT_NE(bg, at(20 + 2, 20 + 2));
            EXPECT_NE(bg, at(20 + 31, 20 + 31));
            EXPECT_EQ(bg, at(20 + 32, 20 + 16));
            EXPECT_NE(at(20 + 8, 20 + 8), at(20 + 24, 20 + 8));
            EXPECT_NE(at(20 + 8, 20 + 8), at(20 + 8, 20 + 24));
            // Mirrored: column k shows the plain cell's column 31 - k.
            for (int k = 0; k < 32; ++k) EXPECT_EQ(at(20 + 31 - k, 20 + 10), at(80 + k, 20 + 10)) << k;
            // Giant scale 2: every dot of the cell two by two, 64 x 64.
            for (int k = 0; k < 32; ++k) {
                EXPECT_EQ(at(20 + k, 20 + 10), at(20 + 2 * k, 100 + 20)) << k;
                EXPECT_EQ(at(20 + k, 20 + 10), at(20 + 2 * k + 1, 100 + 21)) << k;
            }
            EXPECT_EQ(bg, at(20 + 64, 100 + 40));
        }
        blinkShown.push_back(at(320 + 10, 20 + 10) != bg);
        // The tint keeps the keyed border and the inked dots, in other colours.
        EXPECT_EQ(bg, at(200 + 1, 20 + 10));
        EXPECT_NE(bg, at(200 + 10, 20 + 10));
        if (at(200 + 10, 20 + 10) != at(20 + 10, 20 + 10)) tintChanged = true;
        const std::vector<uint32_t> plainBlock = block(20, 20);
        for (size_t k = 0; k < std::size(others); ++k) {
            const cChara& c = *others[k].pChara;
            if (block(static_cast<int>(c.m_dX) - 320, static_cast<int>(c.m_dY) - 320) != plainBlock) otherDiffers[k] = true;
        }
    }
    EXPECT_TRUE(tintChanged);
    for (size_t k = 0; k < std::size(others); ++k) EXPECT_TRUE(otherDiffers[k]) << others[k].pName;
    // Blinking: shown and hidden in runs of three frames.
    std::vector<int> runs;
    for (size_t k = 0; k < blinkShown.size(); ++k) {
        if (k == 0 || blinkShown[k] != blinkShown[k - 1]) runs.push_back(0);
        ++runs.back();
    }
    ASSERT_GE(runs.size(), 4u);
    for (size_t k = 1; k + 1 < runs.size(); ++k) EXPECT_EQ(3, runs[k]) << k;
    EXPECT_FALSE(IsCloseRequested());
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, CharaDrawFrameTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

// The two rotations on both back ends: a solid 32 x 32 cell (red) turned by 45 degrees
// about its centre. The render back end draws kind 7 as kind 8. The blit back end turns
// kind 7 at the cell's own size in a square of the work surface sqrt(2) times the cell
// wide (room for the corners) and stretches that square to the drawn size around the
// graphic centre, so at the cell's size both kinds are the same picture and a character
// drawn twice as large shows the cell's rotation in 2 x 2 blocks, where kind 8 turns the
// enlarged picture.
class CharaRotationTest : public cPlayDrawFixture {
protected:
    static constexpr uint32_t kRed = 0xFF4040u;
    static constexpr int kLeft = 200, kTop = 160;

    void TearDown() override
    {
        StopGraphics();
        cPlayDrawFixture::TearDown();
    }

    // The frame of one character at (kLeft, kTop) drawn with an effect of this kind at
    // 45 degrees and this giant scale, under the back end given.
    std::vector<uint32_t> Draw(int bD3D, int kind, int giant)
    {
        EXPECT_TRUE(Start(bD3D, 32));
        const std::string sheet = WritePicture("Character1.bmp", Picture(32, 32, [](int, int) { return kRed; }));
        for (int s : {4, 5})
            EXPECT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[s], sheet.c_str(), 1, 32, 0, 0, nullptr, 0,
                                                 s == 5 ? 32 : 0, 0, 0));
        for (int s : {22, 23})
            EXPECT_EQ(0, DDCreateSurfaceFromFile(&g_SurfaceSlots[s], sheet.c_str(), 1, 32, 1, 1, nullptr, 0,
                                                 s == 23 ? 32 : 0, 0, 0));
        MakeSlot(68, 640, 480, 0);
        MakeSlot(70, 256, 256, 0);
        SelectSurfaceSet();
        std::vector<uint32_t> frame;
        {
            cTestWorld t;
            cStageWorld& w = t.Build();
            w.m_ScrollX.m_dPos = 320;
            w.m_ScrollY.m_dPos = 320;
            std::vector<cCharaEffectDef>& list = t.Database().m_CharaEffectList;
            list.emplace_back();
            list.back().m_nKind = kind;
            list.back().m_nParam[0] = 10;
            list.back().m_nParam[1] = list.back().m_nParam[2] = 45;
            BuildDerivedTables();
            cChara& c = t.AddChara(cTestWorld::CharaDef(), 0, 0);
            c.m_dX = 320 + kLeft;
            c.m_dY = 320 + kTop;
            c.m_Def.m_byGiant = static_cast<uint8_t>(giant);
            c.m_nDispW = c.m_nDispH = 32 * giant;
            c.m_Effect.Set(static_cast<int>(list.size()) - 1, EFFECTMODE_FORWARD, 1);
            DDFillPal(&g_sdBackBuffer, 16);
            c.Draw(&g_sdBackBuffer, 1);
            EXPECT_FALSE(IsCloseRequested());
            frame = Frame();
        }
        StopGraphics();
        return frame;
    }

    void StopGraphics()
    {
        g_lpSDMark = g_lpSDWork = g_lpSDWorkLarge = nullptr;
        for (DDSURFACEDATA& sd : g_SurfaceSlots) DDReleaseSurface(&sd);
        DDRelease();
    }

    // The red pixels of each row: first and last column, or (-1, -1).
    static std::vector<std::pair<int, int>> Rows(const std::vector<uint32_t>& frame)
    {
        std::vector<std::pair<int, int>> rows(480, {-1, -1});
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                if ((frame[static_cast<size_t>(y) * 640 + x] & 0xFFFFFFu) != kRed) continue;
                if (rows[y].first < 0) rows[y].first = x;
                rows[y].second = x;
            }
        return rows;
    }

    // Whether every 2 x 2 block counted from (x0, y0) is red throughout or not at all.
    static bool InBlocksOfTwo(const std::vector<uint32_t>& frame, int x0, int y0)
    {
        auto red = [&](int x, int y) { return (frame[static_cast<size_t>(y) * 640 + x] & 0xFFFFFFu) == kRed; };
        for (int y = y0; y + 1 < 480; y += 2)
            for (int x = x0; x + 1 < 640; x += 2)
                if (red(x, y) != red(x + 1, y) || red(x, y) != red(x, y + 1) || red(x, y) != red(x + 1, y + 1))
                    return false;
        return true;
    }
};

TEST_F(CharaRotationTest, KindsSevenAndEightOnBothBackEnds)
{
    for (int giant : {1, 2}) {
        SCOPED_TRACE("giant scale " + std::to_string(giant));
        const std::vector<uint32_t> render7 = Draw(1, 7, giant), render8 = Draw(1, 8, giant);
        const std::vector<uint32_t> blit7 = Draw(0, 7, giant), blit8 = Draw(0, 8, giant);
        ASSERT_EQ(640u * 480u, render7.size());
        ASSERT_EQ(render7.size(), blit7.size());
        EXPECT_TRUE(render7 == render8) << "the render back end draws kind 7 as kind 8";

        // A square turned by 45 degrees about the graphic centre: the rows from the top
        // tip to the bottom one span sqrt(2) x the drawn size, and each row's red run is
        // centred on the centre column, as wide as twice the row's distance from the
        // nearer tip. Every picture holds it within two pixels.
        const int size = 32 * giant;
        const double half = size / std::sqrt(2.0);
        const double cx = kLeft + size / 2.0 - 0.5, cy = kTop + size / 2.0 - 0.5;
        for (const auto* picture : {&render7, &blit7, &blit8}) {
            const std::vector<std::pair<int, int>> rows = Rows(*picture);
            int covered = 0;
            for (int y = 0; y < 480; ++y) {
                const double reach = half - std::abs(y - cy);
                if (rows[y].first < 0) {
                    EXPECT_LT(reach, 2.0) << "row " << y << " has no red";
                    continue;
                }
                ++covered;
                EXPECT_NEAR(cx - reach, rows[y].first, 2.0) << "row " << y;
                EXPECT_NEAR(cx + reach, rows[y].second, 2.0) << "row " << y;
            }
            EXPECT_NEAR(2 * half, covered, 3.0);
        }

        if (giant == 1) {
            EXPECT_TRUE(blit7 == blit8) << "at the cell's own size the work square changes nothing";
        } else {
            // The square is stretched from its top-left corner: side 45 of the cell
            // becomes 90 around the graphic centre.
            const int side = static_cast<int>(std::sqrt(2.0) * 32), out = side * giant;
            const int x0 = kLeft + size / 2 - out / 2, y0 = kTop + size / 2 - out / 2;
            EXPECT_TRUE(InBlocksOfTwo(blit7, x0, y0)) << "kind 7 turns the cell at its own size";
            EXPECT_FALSE(InBlocksOfTwo(blit8, x0, y0)) << "kind 8 turns the enlarged picture";
        }
    }
}

// A character facing the other way draws the mirrored cells whatever its display
// effect. The sheets come in as the play screen loads them: under the render back end
// the mirrored slots are aliases of the unmirrored picture, under the blit back end
// surfaces of their own. Each effect is drawn twice: on Character1 facing the mirrored
// way, and on Character2 (the same sheet with every cell mirrored by hand) facing the
// plain way; the two pictures must be alike. With the plain character drawing set the
// effects read the system copies (under the render back end aliases of the same
// picture). Lens, mosaic and blur compute the same on both back ends.
class MirroredCharaEffectTest : public cPlayDrawFixture {
protected:
    static uint32_t Sheet(int x, int y)
    {
        const int cx = x % 32, cy = y % 32;
        if (cx < 2 || cy < 3) return 0x000000u;   // keyed border, not symmetric
        return static_cast<uint32_t>(40 + cx * 6) << 16 | static_cast<uint32_t>(30 + cy * 6) << 8 |
               static_cast<uint32_t>(60 + (x / 32) * 40);
    }
    static uint32_t SheetMirrored(int x, int y) { return Sheet(32 * (x / 32) + 31 - x % 32, y); }

    struct sKind {
        const char* szName;
        int nKind;
        std::vector<int> vParams;
        bool bSameOnBothBackEnds;
    };
    static std::vector<sKind> Kinds()
    {
        return {{"lens", 12, {10, 6, 6, 2, 1}, true},       {"mosaic", 15, {10, 3, 3}, true},
                {"blur", 16, {10, 2, 2}, true},             {"tint", 13, {10, 2, 2, 200}, false},
                {"half blinking", 14, {10, 3}, false}};
    }
    static constexpr int kLeft = 40, kMirroredTop = 40, kByHandTop = 200, kStep = 100;

    // One frame: for each kind, Character1 facing the mirrored way at (kLeft + k x kStep,
    // kMirroredTop) and Character2 facing the plain way below it.
    std::vector<uint32_t> Draw(int bD3D, int bpp, int bPlain)
    {
        InitSurfaceInfo();
        EXPECT_TRUE(DDInit(bD3D, nullptr, 640, 480, bpp, 0, 1, 1, 60, 0, g_SurfaceSlots, g_SurfaceInfo,
                           SURFACE_SLOT_COUNT, 0));
        for (int i = 0; i < 256; ++i)
            g_PalTable[i] = DDPALENTRY{static_cast<uint8_t>(i * 37 % 256), static_cast<uint8_t>(i * 91 % 256),
                                       static_cast<uint8_t>(i * 53 % 256), 0};
        g_PalTable[0] = DDPALENTRY{0, 0, 0, 0};
        WritePicture("Character1.bmp", Picture(128, 64, Sheet));
        WritePicture("Character2.bmp", Picture(128, 64, SheetMirrored));
        LinkSurfaceAliases();
        const int list[] = {4, 5, 6, 7, 22, 23, 24, 25};
        EXPECT_TRUE(DDLoadSurfaces(g_SurfaceSlots, list, static_cast<int>(std::size(list))));
        MakeSlot(68, 640, 480, 0);
        MakeSlot(70, 256, 256, 0);
        SelectSurfaceSet();
        std::vector<uint32_t> frame;
        {
            cTestWorld t;
            cStageWorld& w = t.Build();
            w.m_ScrollX.m_dPos = 320;
            w.m_ScrollY.m_dPos = 320;
            w.m_Display.m_bPlainCharaDraw = bPlain;
            std::vector<cCharaEffectDef>& effects = t.Database().m_CharaEffectList;
            std::vector<std::pair<cChara*, int>> all;   // the character and its effect
            int column = 0;
            for (const sKind& kind : Kinds()) {
                effects.emplace_back();
                effects.back().m_nKind = kind.nKind;
                for (size_t i = 0; i < kind.vParams.size(); ++i) effects.back().m_nParam[i] = kind.vParams[i];
                const int effect = static_cast<int>(effects.size()) - 1;
                for (const bool byHand : {false, true}) {
                    cChara& c = t.AddChara(cTestWorld::CharaDef(), 0, 0);
                    c.m_nGraphic = byHand ? 15 : 0;   // Character2 : Character1, first row
                    c.m_nDir = byHand ? 0 : 1;
                    c.m_dX = 320 + kLeft + column * kStep;
                    c.m_dY = 320 + (byHand ? kByHandTop : kMirroredTop);
                    c.m_nDispW = c.m_nDispH = 32;
                    all.emplace_back(&c, effect);
                }
                ++column;
            }
            BuildDerivedTables();
            for (auto& [c, effect] : all) c->m_Effect.Set(effect, EFFECTMODE_FORWARD, 1);
            DDFillPal(&g_sdBackBuffer, 16);
            for (auto& [c, effect] : all) c->Draw(&g_sdBackBuffer, 1);
            EXPECT_FALSE(IsCloseRequested());
            EXPECT_EQ(m_pBoxes->Count(), 0u);
            frame = Frame();
        }
        g_lpSDMark = g_lpSDWork = g_lpSDWorkLarge = nullptr;
        for (DDSURFACEDATA& sd : g_SurfaceSlots) DDReleaseSurface(&sd);
        DDRelease();
        for (DDSURFACEDATA& sd : g_SurfaceSlots) sd = DDSURFACEDATA{};
        return frame;
    }

    // The 64 x 64 square around the character at (left, top): the lens reaches past the
    // cell.
    static std::vector<uint32_t> Around(const std::vector<uint32_t>& frame, int left, int top)
    {
        std::vector<uint32_t> out;
        for (int y = top - 16; y < top + 48; ++y)
            for (int x = left - 16; x < left + 48; ++x) out.push_back(frame[static_cast<size_t>(y) * 640 + x] & 0xFFFFFFu);
        return out;
    }
    // The largest difference of one colour channel between two pictures.
    static int Farthest(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int most = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF));
                most = std::max(most, d);
            }
        return most;
    }
};

TEST_F(MirroredCharaEffectTest, LensMosaicBlurTintAndHalfShowTheMirroredCellsOnBothBackEnds)
{
    const std::vector<sKind> kinds = Kinds();
    for (const int bpp : {32, 16}) {
        for (const int bPlain : {0, 1}) {
            std::vector<uint32_t> frames[2];
            for (const int bD3D : {1, 0}) {
                SCOPED_TRACE(testing::Message() << (bD3D ? "render" : "blit") << " back end at " << bpp << " bits"
                                                << (bPlain ? ", plain character drawing" : ""));
                frames[bD3D] = Draw(bD3D, bpp, bPlain);
                ASSERT_EQ(frames[bD3D].size(), 640u * 480u);
                for (size_t k = 0; k < kinds.size(); ++k) {
                    SCOPED_TRACE(kinds[k].szName);
                    const int left = kLeft + static_cast<int>(k) * kStep;
                    const std::vector<uint32_t> mirrored = Around(frames[bD3D], left, kMirroredTop);
                    const std::vector<uint32_t> byHand = Around(frames[bD3D], left, kByHandTop);
                    EXPECT_TRUE(mirrored == byHand) << "facing the mirrored way shows the unmirrored cell";
                    // The effect drew the cell: its inked middle is not the background.
                    EXPECT_NE(mirrored[32 * 64 + 32], frames[bD3D][0] & 0xFFFFFFu);
                }
            }
            // Lens, mosaic and blur: the same picture on both back ends, up to the
            // 16-bit layouts' rounding (5 or 6 bits of green).
            for (size_t k = 0; k < kinds.size(); ++k) {
                if (!kinds[k].bSameOnBothBackEnds) continue;
                SCOPED_TRACE(testing::Message() << kinds[k].szName << " at " << bpp << " bits");
                const int left = kLeft + static_cast<int>(k) * kStep;
                EXPECT_LE(Farthest(Around(frames[0], left, kMirroredTop), Around(frames[1], left, kMirroredTop)),
                          bpp == 32 ? 0 : 12);
            }
        }
    }
}

} // namespace
} // namespace tv::test
