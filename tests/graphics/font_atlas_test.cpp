// Glyph atlases: the fixed registrations, new characters added on first use and drawn
// from their cell, a full atlas falling back to direct drawing, the same pixels as
// direct drawing, restore; and text on render-device targets in the text colour.
#include <string>

#include "graphics/font_fixture.h"

namespace tv::test {
namespace {

// Checks that text drawn through glyph atlases looks the same as text drawn directly, and that
// drawing still works when an atlas is full, refused or could not be created. The fixture's engine
// records its rendering calls in m_vDrawn, so tests clear that list and then see whether a Draw
// rendered a glyph or reused a cell. Surfaces and fonts need a started device, so Start comes
// first. The later tests use the render device and read texels instead of pictures.
class FontAtlasTest : public cFontFixture {};

TEST_F(FontAtlasTest, AtlasTextMatchesDirectTextAndGrowsOnFirstUse)
{
    ASSERT_TRUE(Start(0, 8, 0));
    Font atlas, direct;
    CreateFont(atlas, "ＭＳ ゴシック", nullptr, nullptr, 1);
    CreateFont(direct);
    ASSERT_TRUE(atlas.m_lpFastFont_Half && atlas.m_lpFastFont_FullAdd);
    EXPECT_EQ(atlas.m_lpFastFont_Half->m_sd.nWidth, 80);
    EXPECT_EQ(atlas.m_lpFastFont_Half->m_sd.nHeight, 96);
    // Blit device: 32 columns, at most 30 rows.
    EXPECT_EQ(atlas.m_lpFastFont_FullAdd->m_nCols, 32);
    EXPECT_EQ(atlas.m_lpFastFont_FullAdd->m_nRows, 30);
    // The fixed registrations; characters met later are added after these.
    EXPECT_EQ(atlas.FullAtlasCount(), 258);

    const char* text = "A\xB1\nあ漢 ";
    DDSURFACEDATA* a = Surface(20, 12);
    DDSURFACEDATA* d = Surface(20, 12);
    // Earlier rendering must not count towards the check that follows Draw.
    m_Engine.m_vDrawn.clear();
    atlas.Draw(a, 0, 0, text);
    ASSERT_EQ(m_Engine.m_vDrawn.size(), 1u) << "only the new character is rendered, into its cell";
    EXPECT_EQ(m_Engine.m_vDrawn[0].m_strText, "漢");
    EXPECT_EQ(atlas.FullAtlasCount(), 259);
    direct.Draw(d, 0, 0, text);
    EXPECT_EQ(Picture(a), Picture(d));

    m_Engine.m_vDrawn.clear();
    atlas.Draw(a, 0, 0, "漢");
    EXPECT_TRUE(m_Engine.m_vDrawn.empty());
    EXPECT_EQ(atlas.FullAtlasCount(), 259);

    // Restore redraws the pictures and keeps the registrations.
    DDFillRectPal(&atlas.m_lpFastFont_FullAdd->m_sd, 0, 0, 160, 180, 0);
    atlas.Restore();
    EXPECT_EQ(atlas.FullAtlasCount(), 259);
    DDSURFACEDATA* r = Surface(20, 12);
    atlas.Draw(r, 0, 0, text);
    EXPECT_EQ(Picture(r), Picture(d));
}

TEST_F(FontAtlasTest, FullAtlasDrawsFurtherCharactersDirectly)
{
    ASSERT_TRUE(Start(0, 8, 0));
    Font font;
    CreateFont(font, "ＭＳ ゴシック", nullptr, nullptr, 1);
    DDSURFACEDATA* sd = Surface(8, 8);
    // Kanji codes 0x889F.. are not in the fixed list; 702 of them fill the 960 cells.
    int lead = 0x88, trail = 0x9F;
    // Steps through two-byte codes: trail bytes run from 0x40 to 0xFC without 0x7F, 188 per lead
    // byte. The 702 codes take 94 from lead 0x88, 564 from the next three and 44 from 0x8C, so
    // extra is 0x8C6C.
    const auto next = [&] {
        char ch[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
        if (++trail == 0x7F) ++trail;
        if (trail > 0xFC) {
            trail = 0x40;
            ++lead;
        }
        return std::string(ch);
    };
    while (font.FullAtlasCount() < 960) font.Draw(sd, 0, 0, next().c_str());
    const std::string extra = next();
    // Clears the glyphs left by the filling loop, so the picture shows the last Draw alone.
    DDFillRectPal(sd, 0, 0, 8, 8, 0);
    m_Engine.m_vDrawn.clear();
    font.Draw(sd, 0, 0, extra.c_str());
    EXPECT_EQ(font.FullAtlasCount(), 960);
    ASSERT_EQ(m_Engine.m_vDrawn.size(), 1u);
    EXPECT_EQ(m_Engine.m_vDrawn[0].m_nX, 0) << "drawn straight onto the target";
    EXPECT_EQ(Picture(sd)[3], "####....");
}

TEST_F(FontAtlasTest, ZeroSpacingRefusesAtlases)
{
    ASSERT_TRUE(Start(0, 8, 0));
    Font font;
    // The third number, 0 here and 5 in the last test, is the spacing. The final 1 asks for
    // atlases, but without spacing there is no cell grid, so they are refused.
    font.Create("ＭＳ ゴシック", 0, 4, 0, 6, 241, nullptr, 1, 240, nullptr, 1);
    EXPECT_FALSE(font.m_lpFastFont_Half);
    EXPECT_FALSE(font.m_lpFastFont_FullAdd);
    // Without a grid each line is one run at the line's position.
    DDSURFACEDATA* sd = Surface(8, 8);
    m_Engine.m_vDrawn.clear();
    font.Draw(sd, 1, 0, "Ab\nc");
    ASSERT_EQ(m_Engine.m_vDrawn.size(), 2u);
    EXPECT_EQ(m_Engine.m_vDrawn[0].m_strText, "Ab");
    EXPECT_EQ(m_Engine.m_vDrawn[1].m_nY, 6);
}

TEST_F(FontAtlasTest, RenderDeviceTextTakesThePaletteColour)
{
    // Set before the font is created, because the font stores its colour as m_dwColor at that
    // point.
    g_PalTable[241] = DDPALENTRY{10, 20, 30, 0};
    for (const int fast : {0, 1}) {
        SCOPED_TRACE(fast);
        ASSERT_TRUE(Start(1, 32, 1));
        Font font;
        CreateFont(font, "ＭＳ ゴシック", nullptr, nullptr, fast);
        EXPECT_EQ(font.m_dwColor, 0xFF0A141Eu);
        DDSURFACEDATA* sd = Surface(16, 8);
        const uint32_t background = Texel(*sd, 0, 0);
        font.Draw(sd, 1, 1, "あ");
        DDEndScene();
        // The glyph covers 4 by 4 pixels from (1, 1), so (4, 4) is its last corner and (5, 1) the
        // first pixel outside.
        EXPECT_EQ(Texel(*sd, 1, 1), 0xFF0A141Eu);
        EXPECT_EQ(Texel(*sd, 4, 4), 0xFF0A141Eu);
        EXPECT_EQ(Texel(*sd, 0, 0), background);
        EXPECT_EQ(Texel(*sd, 5, 1), background);
        // Font and surfaces go before the device they belong to, since the next round starts a new
        // one.
        font.Release();
        for (DDSURFACEDATA* s : m_vSurfaces) DDFreeSurface(s);
        DDRelease();
    }
}

TEST_F(FontAtlasTest, LostDeviceDrawsNothing)
{
    ASSERT_TRUE(Start(1, 32, 1));
    Font font;
    CreateFont(font);
    DDSURFACEDATA* sd = Surface(16, 8);
    const uint32_t background = Texel(*sd, 1, 1);
    // The device is lost after the font and surface exist, so the 0 comes from Draw and not from a
    // failed creation.
    lpDevice->InjectDeviceLost();
    EXPECT_EQ(font.Draw(sd, 1, 1, "あ"), 0);
    EXPECT_EQ(Texel(*sd, 1, 1), background);
}

TEST_F(FontAtlasTest, AtlasWithoutItsPictureClosesAndDrawsDirectly)
{
    ASSERT_TRUE(Start(1, 32, 1));
    // The fault hits the atlas picture while the font is being created: the font drops its atlas
    // mode and requests the fatal close.
    lpDevice->FaultsForDefaultPool() = gfx::cFaultPlan{1, gfx::kGfxInvalidCall};
    Font font;
    CreateFont(font, "ＭＳ ゴシック", nullptr, nullptr, 1);
    EXPECT_FALSE(font.m_lpFastFont_Half);
    EXPECT_EQ(font.m_bFastFont, 0);
    EXPECT_TRUE(IsFatalCloseRequested());
    g_PalTable[241] = DDPALENTRY{10, 20, 30, 0};
    // Created again in the same object without atlases; this also picks up the colour just put in
    // entry 241.
    font.Create("ＭＳ ゴシック", 0, 4, 5, 6, 241, nullptr, 1, 240, nullptr, 0);
    DDSURFACEDATA* sd = Surface(16, 8);
    font.Draw(sd, 0, 0, "あ");
    DDEndScene();
    EXPECT_EQ(Texel(*sd, 0, 0), 0xFF0A141Eu) << "the text still appears";
}

} // namespace
} // namespace tv::test
