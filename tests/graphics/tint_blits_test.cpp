// Tinted and translucent blits on both back ends: the quad path's weights and opacity
// against the software path's, the blit device's halvings and blend-table mixes,
// colour keys, the full-screen back buffer's layout and lock failures.
#include <gtest/gtest.h>

#include "graphics/dd_fade.h"
#include "graphics/dd_fixture.h"
#include "graphics/dd_tint.h"
#include "graphics/pixel_probe.h"

namespace tv::test {
namespace {

class TintTest : public cDDFixture {
protected:
    void TearDown() override
    {
        for (DDSURFACEDATA* sd : {&m_Dst, &m_Src}) DDReleaseSurface(sd);
        cDDFixture::TearDown();
    }
    // w x 1 surfaces; memory type 0 is a render target (quad path when both are 0).
    void Make(int w, int dstMemory, int srcMemory)
    {
        for (DDSURFACEDATA* sd : {&m_Dst, &m_Src}) DDReleaseSurface(sd);
        ASSERT_TRUE(DDCreateSurface(&m_Dst, w, 1, 0, 1, dstMemory, 0, 0));
        ASSERT_TRUE(DDCreateSurface(&m_Src, w, 1, 1, 1, srcMemory, 0, 0));
    }
    void Row(DDSURFACEDATA* sd, std::initializer_list<uint32_t> values)
    {
        std::vector<uint32_t> v(values);
        WriteRaw(sd, [&](int x, int) { return v[x]; });
    }
    void Stop()
    {
        for (DDSURFACEDATA* sd : {&m_Dst, &m_Src}) DDReleaseSurface(sd);
        DDRelease();
    }
    DDSURFACEDATA m_Dst{}, m_Src{};
    DDPALENTRY m_Pal[256] = {};
};

constexpr int kTint = 7;   // palette entry of the tint colour in every test

TEST_F(TintTest, RenderDeviceWeightsDifferBetweenQuadAndSoftware)
{
    // Source (200, 100, 0) toward blue (0, 0, 255). Quad: (tex * L + tint * (255 - L) +
    // 127) / 255 with L = 128/80/48/16; software: level 1 halves, the others truncate
    // tex * P + tint * (1 - P) with P = 128/64/32/16 of 255.
    struct Case { int level; uint32_t quad, soft; };
    const Case cases[] = {
        {1, 0xFF64327Fu, 0xFF64327Fu},
        {2, 0xFF3F1FAFu, 0xFF3219BFu},
        {3, 0xFF2613CFu, 0xFF190CDFu},
        {4, 0xFF0D06EFu, 0xFF0C06EFu},
        {5, 0xFF0000FFu, 0xFF0000FFu},   // no weight: the flat tint colour
    };
    ASSERT_TRUE(Start(1, 32, 1));
    m_Pal[kTint] = {0, 0, 255, 0};
    for (const Case& c : cases) {
        for (const int quad : {1, 0}) {
            Make(1, quad ? 0 : DTMEMORYTYPE_SYSTEM, 0);
            Row(&m_Dst, {0xFF112233u});
            Row(&m_Src, {0xFFC86400u});
            ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, g_BlendTable, kTint, c.level, nullptr));
            EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), quad ? c.quad : c.soft) << "level " << c.level << " quad " << quad;
        }
    }
    // Level 0 draws nothing on either path.
    for (const int quad : {1, 0}) {
        Make(1, quad ? 0 : DTMEMORYTYPE_SYSTEM, 0);
        Row(&m_Dst, {0xFF112233u});
        Row(&m_Src, {0xFFC86400u});
        ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, g_BlendTable, kTint, 0, nullptr));
        EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0xFF112233u);
    }
}

TEST_F(TintTest, RenderDeviceTransparencyAndAddedColour)
{
    ASSERT_TRUE(Start(1, 32, 1));
    m_Pal[kTint] = {0, 0, 255, 0};
    // The quad keeps the texture's alpha: a transparent texel leaves the destination.
    Make(2, 0, 0);
    Row(&m_Dst, {0xFF112233u, 0xFF112233u});
    Row(&m_Src, {0x00000000u, 0xFFC86400u});
    ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 2, 1, &m_Src, 0, 0, 0, m_Pal, g_BlendTable, kTint, 1, nullptr));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0xFF112233u);
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 0), 0xFF64327Fu);

    // Software: the key skips it, without the key it is tinted and made opaque; the
    // add operation's colour goes onto the source first (clamped).
    Make(2, DTMEMORYTYPE_SYSTEM, 0);
    Row(&m_Src, {0x00000000u, 0xFFC86400u});
    for (const int key : {1, 0}) {
        Row(&m_Dst, {0xFF112233u, 0xFF112233u});
        ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 2, 1, &m_Src, 0, 0, key, m_Pal, g_BlendTable, kTint, 1, nullptr));
        EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), key ? 0xFF112233u : 0xFF00007Fu) << key;
    }
    const int add[2] = {static_cast<int>(0x00800010u), static_cast<int>(D3DTOP_ADD)};
    ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 2, 1, &m_Src, 0, 0, 1, m_Pal, g_BlendTable, kTint, 1, add));
    // (255 + 0) >> 1, (100 + 0) >> 1, (16 + 255) >> 1.
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 0), 0xFF7F3287u);
}

TEST_F(TintTest, RenderDeviceSixteenBits)
{
    ASSERT_TRUE(Start(1, 16, 0));
    m_Pal[kTint] = {0, 0, 255, 0};   // 31 in the 5-bit blue field
    const uint32_t src = 0x8000u | 20u << 10 | 10u << 5 | 26u;
    // Software, level 2 (P = 64/255): 20 -> 5, 10 -> 2, 26 toward 31 -> 29; texture
    // layout with the alpha bit.
    Make(1, DTMEMORYTYPE_SYSTEM, 0);
    Row(&m_Src, {src});
    ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, g_BlendTable, kTint, 2, nullptr));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0x8000u | 5u << 10 | 2u << 5 | 29u);
    // The full-screen back buffer takes its own layout, green doubled into 6 bits:
    // level 1 gives (10, 5, 28).
    DDSURFACEDATA sys{};
    ASSERT_TRUE(DDCreateSurface(&sys, 1, 1, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    WriteRaw(&sys, [&](int, int) { return src; });
    ASSERT_TRUE(DDBltTint(&g_sdBackBuffer, 3, 3, 1, 1, &sys, 0, 0, 1, m_Pal, g_BlendTable, kTint, 1, nullptr));
    EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 3, 3), 10u << 11 | 10u << 5 | 28u);
    DDReleaseSurface(&sys);
    // Quad, level 2: the texel widens to (165, 82, 214), (tex * 80 + tint * 175 + 127)
    // / 255 gives (52, 26, 242), narrowed to (6, 3, 30).
    Make(1, 0, 0);
    Row(&m_Src, {src});
    ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, g_BlendTable, kTint, 2, nullptr));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0) & 0x7FFF, 6u << 10 | 3u << 5 | 30u);
}

TEST_F(TintTest, BlitDeviceHalvesTowardTheTintPerLevel)
{
    // 8 bits: the table applied level times; table[d * 256 + s] = d + s here.
    ASSERT_TRUE(Start(0, 8, 0));
    static uint8_t table[kBlendTableSize];
    for (int i = 0; i < kBlendTableSize; ++i) table[i] = static_cast<uint8_t>((i >> 8) + (i & 0xFF));
    struct Case8 { int level; uint32_t expect; };
    const Case8 cases8[] = {{0, 10}, {1, 13}, {2, 16}, {4, 22}, {1000000, (10 + 3000000) % 256}};
    Make(2, 1, 1);
    for (const Case8& c : cases8) {
        Row(&m_Dst, {99, 99});
        Row(&m_Src, {0, 10});
        ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 2, 1, &m_Src, 0, 0, 1, m_Pal, table, 3, c.level, nullptr));
        EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 99u) << "the transparent index is skipped";
        EXPECT_EQ(ReadRaw(&m_Dst, 1, 0), c.expect) << c.level;
    }
    Stop();

    // 16 bits (5-6-5): channels widened to 0..255, halved toward the tint, narrowed back;
    // the palette holds layout-range values at this depth.
    ASSERT_TRUE(Start(0, 16, 0));
    m_Pal[kTint] = {31, 63, 0, 0};
    struct Case16 { int level; uint32_t expect; };
    const Case16 cases16[] = {
        {1, 25u << 11 | 51u << 5 | 4u},   // (164, 161, 82) -> (209, 208, 41)
        {2, 28u << 11 | 57u << 5 | 2u},   // -> (232, 231, 20)
    };
    Make(1, 1, 1);
    for (const Case16& c : cases16) {
        Row(&m_Src, {20u << 11 | 40u << 5 | 10u});
        ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, table, kTint, c.level, nullptr));
        EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), c.expect) << c.level;
    }
    Stop();

    // 32 bits: red, green and blue halved; the destination's fourth byte stays.
    ASSERT_TRUE(Start(0, 32, 1));
    m_Pal[kTint] = {0xF0, 0x00, 0x10, 0};
    Make(1, 1, 1);
    Row(&m_Dst, {0x77000000u});
    Row(&m_Src, {0x5A102030u});
    ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, table, kTint, 2, nullptr));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0x77B80818u);
    // Level 0 is a plain keyed copy.
    ASSERT_TRUE(DDBltTint(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, table, kTint, 0, nullptr));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0x5A102030u);
}

TEST_F(TintTest, TranslucencyIsHonouredOnlyByTheQuadPath)
{
    ASSERT_TRUE(Start(1, 32, 1));
    struct Case { int quad; int alpha; uint32_t expect; };
    const Case cases[] = {
        {1, 0, 0xFFF08040u},     // opaque: an ordinary blit
        {1, 255, 0xFF204060u},   // invisible
        // vertex alpha 127: (s * 127 + d * 128 + 127) / 255 per colour channel
        {1, 128, 0x00886050u},
        {0, 0, 0xFF886050u},     // software: always half and half, opaque
        {0, 255, 0xFF886050u},
    };
    for (const Case& c : cases) {
        Make(1, c.quad ? 0 : DTMEMORYTYPE_SYSTEM, 0);
        Row(&m_Dst, {0xFF204060u});
        Row(&m_Src, {0xFFF08040u});
        ASSERT_TRUE(DDBltAlpha(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, g_BlendTable, c.alpha));
        const uint32_t got = ReadRaw(&m_Dst, 0, 0);
        EXPECT_EQ(c.alpha == 128 ? got & 0xFFFFFF : got, c.expect) << c.quad << " " << c.alpha;
    }
    // DDBltHalf is nAlpha 128.
    Make(1, 0, 0);
    Row(&m_Dst, {0xFF204060u});
    Row(&m_Src, {0xFFF08040u});
    ASSERT_TRUE(DDBltHalf(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, g_BlendTable));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0) & 0xFFFFFF, 0x886050u);
    // Software skips transparent source pixels with the key.
    Make(1, DTMEMORYTYPE_SYSTEM, 0);
    Row(&m_Dst, {0xFF204060u});
    Row(&m_Src, {0x00F08040u});
    ASSERT_TRUE(DDBltAlpha(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, g_BlendTable, 0));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0xFF204060u);
}

TEST_F(TintTest, SoftwareHalfOnSixteenBitsAndTheFullScreenBackBuffer)
{
    ASSERT_TRUE(Start(1, 16, 0));
    const uint32_t s = 0x8000u | 20u << 10 | 10u << 5 | 4u, d = 0x8000u | 2u << 10 | 30u << 5 | 8u;
    Make(1, DTMEMORYTYPE_SYSTEM, 0);
    Row(&m_Dst, {d});
    Row(&m_Src, {s});
    ASSERT_TRUE(DDBltAlpha(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, g_BlendTable, 0));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0x8000u | 11u << 10 | 20u << 5 | 6u);
    // Back buffer: destination in 5-6-5, green (dst green + 2 * src green) >> 1.
    DDSURFACEDATA sys{};
    ASSERT_TRUE(DDCreateSurface(&sys, 1, 1, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    WriteRaw(&sys, [&](int, int) { return s; });
    WriteRaw(&g_sdBackBuffer, [](int, int) { return 2u << 11 | 40u << 5 | 8u; });
    ASSERT_TRUE(DDBltAlpha(&g_sdBackBuffer, 1, 1, 1, 1, &sys, 0, 0, 1, g_BlendTable, 0));
    EXPECT_EQ(ReadRaw(&g_sdBackBuffer, 1, 1), 11u << 11 | 30u << 5 | 6u);
    DDReleaseSurface(&sys);
}

TEST_F(TintTest, BlitDeviceHalfMixesAndFillsTransparentDestinations)
{
    ASSERT_TRUE(Start(0, 8, 0));
    static uint8_t table[kBlendTableSize];
    for (int i = 0; i < kBlendTableSize; ++i) table[i] = static_cast<uint8_t>((i >> 8) + (i & 0xFF));
    Make(3, 1, 1);
    Row(&m_Dst, {0, 5, 5});
    Row(&m_Src, {7, 7, 0});
    ASSERT_TRUE(DDBltHalf(&m_Dst, 0, 0, 3, 1, &m_Src, 0, 0, 1, table));
    // Transparent destination takes the source; otherwise the table; source 0 skipped.
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 7u);
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 0), 12u);
    EXPECT_EQ(ReadRaw(&m_Dst, 2, 0), 5u);
    Row(&m_Dst, {5, 5, 5});
    ASSERT_TRUE(DDBltHalf(&m_Dst, 0, 0, 3, 1, &m_Src, 0, 0, 0, table));
    EXPECT_EQ(ReadRaw(&m_Dst, 2, 0), 5u) << "without the key source 0 mixes through the table";
    Stop();

    ASSERT_TRUE(Start(0, 32, 1));
    g_dwDDColorKey = 0x00FF00FFu;
    Make(3, 1, 1);
    Row(&m_Dst, {0x00FF00FFu, 0x77204060u, 0x77204060u});
    Row(&m_Src, {0x00F08040u, 0x00F08040u, 0x00FF00FFu});
    ASSERT_TRUE(DDBltAlpha(&m_Dst, 0, 0, 3, 1, &m_Src, 0, 0, 1, nullptr, 200));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0x00F08040u);
    EXPECT_EQ(ReadRaw(&m_Dst, 1, 0), 0x77886050u);
    EXPECT_EQ(ReadRaw(&m_Dst, 2, 0), 0x77204060u);
    Stop();

    // 16 bits: widened, averaged, narrowed.
    ASSERT_TRUE(Start(0, 16, 0));
    g_dwDDColorKey = 0;
    Make(1, 1, 1);
    Row(&m_Dst, {2u << 11 | 40u << 5 | 8u});
    Row(&m_Src, {20u << 11 | 10u << 5 | 4u});
    ASSERT_TRUE(DDBltHalf(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, nullptr));
    // red (16 + 164) >> 1 = 90 -> 10; green (161 + 40) >> 1 = 100 -> 24; blue (65 + 32) >> 1 = 48 -> 5
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 10u << 11 | 24u << 5 | 5u);
}

TEST_F(TintTest, LockFailuresReportFalseAndOddArgumentsDrawNothing)
{
    ASSERT_TRUE(Start(1, 32, 1));
    Make(1, DTMEMORYTYPE_SYSTEM, DTMEMORYTYPE_SYSTEM);
    DDSURFACEDATA empty{};
    DDAllocSurfaceParts(&empty);
    EXPECT_FALSE(DDBltAlpha(&m_Dst, 0, 0, 1, 1, &empty, 0, 0, 1, g_BlendTable, 0));
    EXPECT_FALSE(DDBltTint(&empty, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, g_BlendTable, kTint, 2, nullptr));
    DDReleaseSurface(&empty);
    Row(&m_Dst, {0xFF112233u});
    EXPECT_TRUE(DDBltTint(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, g_BlendTable, 300, 2, nullptr));
    EXPECT_TRUE(DDBltTint(&m_Dst, 0, 0, 1, 1, &m_Src, 0, 0, 1, m_Pal, g_BlendTable, -1, 2, nullptr));
    EXPECT_EQ(ReadRaw(&m_Dst, 0, 0), 0xFF112233u) << "a colour outside the palette draws nothing";
}

} // namespace
} // namespace tv::test
