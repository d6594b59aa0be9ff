// Screen fades step by step on both back ends and at each depth, the skip, a speed
// that does not divide the quarter turn, the true-colour fade of the blit device and
// the colour wash of the render device.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/dd_fade.h"
#include "graphics/dd_fixture.h"
#include "graphics/pixel_probe.h"
#include "kernel/log.h"
#include "support/u8.h"

namespace tv::test {
namespace {

// Per step of a fade-out at speed 10 (angle 90, 80, ..., 0): the red, green and blue
// of (200, 100, 56) on each back end. The blit device mixes by trunc(sin * 256) with
// a shift, the render device by trunc(sin * 255) through the alpha blend.
struct sStep { int blit[3]; int render[3]; };
constexpr sStep kSteps[10] = {
    {{200, 100, 56}, {200, 100, 56}}, {{196, 98, 55}, {197, 98, 55}}, {{187, 93, 52}, {187, 94, 52}},
    {{172, 86, 48}, {173, 86, 48}},   {{153, 76, 42}, {153, 76, 43}}, {{128, 64, 35}, {128, 64, 36}},
    {{99, 49, 27}, {100, 50, 28}},    {{67, 33, 19}, {68, 34, 19}},   {{34, 17, 9}, {35, 17, 10}},
    {{0, 0, 0}, {0, 0, 0}}};

class FadeTest : public cDDFixture {
protected:
    void SetUp() override
    {
        cDDFixture::SetUp();
        DDResetFadesForTest();
        ResetLogsForTest();
        SetErrorLog(1, "EC_Game.txt");
    }
    void TearDown() override
    {
        DDResetFadesForTest();
        ResetLogsForTest();
        cDDFixture::TearDown();
    }
    static int Out(double speed = 10, uint8_t skip = 0)
    {
        return DDFadeOut(g_PalOut, 0, 255, 0, 0, 0, speed, g_PalTable, skip);
    }
    static int In(double speed = 10, uint8_t skip = 0)
    {
        return DDFadeIn(g_PalOut, 0, 255, 0, 0, 0, speed, g_PalTable, skip);
    }
    std::string ErrorLog() const { return m_Dir.ReadFile("EC_Game.txt"); }
};

TEST_F(FadeTest, PaletteFadeOutStepsTheBlitDevicePalette)
{
    ASSERT_TRUE(Start(0, 8, 1));
    g_PalTable[77] = DDPALENTRY{200, 100, 56, 0};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(Out(), k == 9 ? 1 : 0) << k;
        gfx::cPaletteEntry e;
        ASSERT_EQ(lpDDPal->GetEntries(77, 1, &e), gfx::kGfxOk);
        EXPECT_EQ(e.m_uRed, kSteps[k].blit[0]) << k;
        EXPECT_EQ(e.m_uGreen, kSteps[k].blit[1]) << k;
        EXPECT_EQ(e.m_uBlue, kSteps[k].blit[2]) << k;
        EXPECT_EQ(g_PalOut[77].peFlags, 1);
    }
    // Rewound: the next fade starts from the full palette again.
    EXPECT_EQ(Out(), 0);
    EXPECT_EQ(g_PalOut[77].peRed, 200);
}

TEST_F(FadeTest, PaletteFadeInRunsFromTheColourToThePalette)
{
    ASSERT_TRUE(Start(0, 8, 1));
    g_PalTable[5] = DDPALENTRY{200, 100, 56, 0};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(In(), k == 9 ? 1 : 0) << k;
        EXPECT_EQ(g_PalOut[5].peRed, kSteps[9 - k].blit[0]) << k;
        EXPECT_EQ(g_PalOut[5].peBlue, kSteps[9 - k].blit[2]) << k;
    }
}

TEST_F(FadeTest, TrueColourBlitFadeRedrawsFromTheSnapshotEachStep)
{
    for (const int bpp : {32, 16}) {
        ASSERT_TRUE(Start(0, bpp, 0));
        DDResetFadesForTest();
        const uint32_t start = bpp == 32 ? 0x00C86438u : (25u << 11 | 50u << 5 | 7u);
        WriteRaw(&g_sdBackBuffer, [&](int, int) { return start; });
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(Out(), k == 9 ? 1 : 0);
            if (bpp == 32) {
                const uint32_t px = ReadRaw(&g_sdBackBuffer, 1, 1);
                EXPECT_EQ(px, static_cast<uint32_t>(kSteps[k].blit[0] << 16 | kSteps[k].blit[1] << 8 | kSteps[k].blit[2])) << k;
            }
            if (bpp == 16 && k == 4) {
                // 25/50/7 widen to 205/202/57, mix by 196 to 156/154/43, narrow to 18/38/5.
                EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 0, 0), 18u << 11 | 38u << 5 | 5u);
            }
            // Whatever is drawn meanwhile, the next step starts from the snapshot.
            WriteRaw(&g_sdBackBuffer, [](int, int) { return 0x00FFFFFFu; });
        }
        DDRelease();
    }
}

TEST_F(FadeTest, RenderFadeBlendsABlackQuadEachStep)
{
    for (const int bpp : {32, 16}) {
        ASSERT_TRUE(Start(1, bpp, 1));
        DDResetFadesForTest();
        for (int k = 0; k < 10; ++k) {
            DDFillColor(&g_sdBackBuffer, 0xFFC86438u);
            EXPECT_EQ(Out(), k == 9 ? 1 : 0);
            const uint32_t px = ReadRaw(&g_sdBackBuffer, 2, 3);
            if (bpp == 32) {
                EXPECT_EQ(px, 0xFF000000u | kSteps[k].render[0] << 16 | kSteps[k].render[1] << 8 | kSteps[k].render[2]) << k;
            } else if (k == 4) {
                // A1R5G5B5: 206/99/57 widened, blended by 195 to 158/76/44, alpha 209.
                EXPECT_EQ(px, 0x8000u | 19u << 10 | 9u << 5 | 5u);
            }
        }
        DDRelease();
    }
}

TEST_F(FadeTest, SkipEndsAtOnceAndUnevenSpeedClampsToTheEnd)
{
    for (const int bD3D : {1, 0}) {
        ASSERT_TRUE(Start(bD3D, 32, 1));
        DDResetFadesForTest();
        auto fill = [&] {
            if (bD3D) DDFillColor(&g_sdBackBuffer, 0xFFC86438u);
            else WriteRaw(&g_sdBackBuffer, [](int, int) { return 0x00C86438u; });
        };
        const uint32_t black = bD3D ? 0xFF000000u : 0u;
        fill();
        EXPECT_EQ(Out(10, 1), 1);
        EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 0, 0), black);

        fill();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Out(25), 0) << k;   // 90, 65, 40, 15 -> 0
        fill();
        EXPECT_EQ(Out(25), 1);
        EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 0, 0), black);

        fill();
        EXPECT_EQ(In(10, 1), 1);   // the skip of a fade-in shows the picture
        EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 0, 0) & 0xFFFFFFu, 0xC86438u);
        fill();
        EXPECT_EQ(In(40), 0);      // the first fade-in step is fully covered
        EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 0, 0), black);
        DDRelease();
    }
}

TEST_F(FadeTest, TrueColourFadeStaysInsideASmallerSource)
{
    ASSERT_TRUE(Start(0, 32, 1));
    DDSURFACEDATA dst{}, src{};
    ASSERT_TRUE(DDCreateSurface(&dst, 4, 3, 0, 1, 0, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&src, 2, 2, 0, 1, 0, 0, 0));
    WriteRaw(&dst, [](int, int) { return 0x11223344u; });
    WriteRaw(&src, [](int x, int y) { return static_cast<uint32_t>(0x00808080u + x + 16 * y); });
    EXPECT_EQ(DDFade_UnPal(&dst, 128, 255, 0, 0, &src), 1);
    // (255 * 128 + 128 * 0x80) >> 8 = 191; (0 + 128 * 0x81) >> 8 = 64; top byte kept.
    EXPECT_EQ(ReadRaw(&dst, 1, 0), 0x11BF4040u);
    EXPECT_EQ(ReadRaw(&dst, 0, 1), 0x11BF4048u);
    EXPECT_EQ(ReadRaw(&dst, 2, 0), 0x11223344u);
    EXPECT_EQ(ReadRaw(&dst, 0, 2), 0x11223344u);
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
}

TEST_F(FadeTest, EachBackEndRefusesTheOthersOperation)
{
    ASSERT_TRUE(Start(1, 32, 1));
    EXPECT_EQ(DDFade_UnPal(&g_sdBackBuffer, 0, 0, 0, 0, &g_sdBackBuffer), 1);
    EXPECT_NE(ErrorLog().find(U8(u8"D3DではDDFade_UnPalは未対応")), std::string::npos);
    DDRelease();
    ASSERT_TRUE(Start(0, 32, 1));
    EXPECT_EQ(DDChangeColor(&g_sdBackBuffer, 0, 0, 640, 480, 0, 1, 2, 3), 1);
    EXPECT_NE(ErrorLog().find(U8(u8"DDrawでは DDChangeColor(")), std::string::npos);
}

TEST_F(FadeTest, ColourWashOfTheBackBuffer)
{
    ASSERT_TRUE(Start(1, 32, 1));
    struct Case { int alpha; uint32_t expected; };
    // Over black: the wash colour scaled by (255 - alpha) / 255, rounded.
    const Case cases[] = {{0, 0xFF0A141Eu}, {255, 0xFF000000u}, {155, 0xFF04080Cu}};
    for (const Case& c : cases) {
        DDFillColor(&g_sdBackBuffer, 0xFF000000u);
        EXPECT_EQ(DDChangeColor(&g_sdBackBuffer, 0, 0, 640, 480, c.alpha, 10, 20, 30), 1);
        EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 639, 479), c.expected) << c.alpha;
    }
}

} // namespace
} // namespace tv::test
