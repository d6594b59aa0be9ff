// Text layout on the fixed grid with box glyphs: cells, line ends, spaces, the bracket
// shift of the proportional face, centring, symbols, extents, text boxes centred on the
// window picture, the bounded formatting buffers and the digit images.
#include <string>
#include <vector>

#include "graphics/font_fixture.h"

namespace tv::test {
namespace {

using Rows = std::vector<std::string>;

class FontLayoutTest : public cFontFixture {
protected:
    void SetUp() override
    {
        cFontFixture::SetUp();
        ASSERT_TRUE(Start(0, 8, 0));
    }
};

TEST_F(FontLayoutTest, GlyphsSitInTheirGridCells)
{
    Font font;
    CreateFont(font);
    DDSURFACEDATA* sd = Surface(14, 10);
    font.Draw(sd, 0, 0, "A\nあB");
    // Half-width glyphs sit at (cell + spaceX / 8, cell + spaceY / 16 - 1), full-width
    // ones at the cell's corner; every character advances one cell.
    const Rows expected = {
        "##............",
        "##............",
        "##............",
        "..............",
        "..............",
        ".....##.......",
        "####.##.......",
        "####.##.......",
        "####.##.......",
        "####..........",
    };
    EXPECT_EQ(Picture(sd), expected);
}

TEST_F(FontLayoutTest, PositionsOfDirectGlyphs)
{
    struct Call { int x, y; std::string text; };
    struct Case { const char* face; int center; const char* text; std::vector<Call> calls; };
    const Case cases[] = {
        {"ＭＳ ゴシック", 0, "A あ", {{20, 29, "A"}, {30, 30, "あ"}}},
        {"ＭＳ ゴシック", 0, "　A", {{25, 29, "A"}}},
        {"ＭＳ ゴシック", 0, "x\n\xB1", {{20, 29, "x"}, {20, 35, "\xB1"}}},
        {"ＭＳ ゴシック", 0, "(（", {{20, 29, "("}, {25, 30, "（"}}},
        // The proportional face shifts brackets by a quarter cell unless centred.
        {"ＭＳ Ｐゴシック", 0, "(（{x", {{21, 29, "("}, {26, 30, "（"}, {31, 29, "{"}, {35, 29, "x"}}},
        {"ＭＳ Ｐゴシック", 1, "(", {{21, 31, "("}}},
        // Centred glyphs: measured box centred in the cell.
        {"ＭＳ ゴシック", 1, "Aあ", {{21, 31, "A"}, {25, 31, "あ"}}},
        // A lead byte at the end is a single byte.
        {"ＭＳ ゴシック", 0, "\x81", {{20, 29, "\x81"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Font font;
        CreateFont(font, c.face);
        font.m_bCenter = c.center;
        m_Engine.m_vDrawn.clear();
        DDSURFACEDATA* sd = Surface(64, 48);
        font.Draw(sd, 20, 30, c.text);
        ASSERT_EQ(m_Engine.m_vDrawn.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(m_Engine.m_vDrawn[i].m_nX, c.calls[i].x) << i;
            EXPECT_EQ(m_Engine.m_vDrawn[i].m_nY, c.calls[i].y) << i;
            EXPECT_EQ(m_Engine.m_vDrawn[i].m_strText, c.calls[i].text) << i;
        }
        font.Release();
    }
}

TEST_F(FontLayoutTest, SymbolCellsStandForLowercaseLetters)
{
    // One row of 26 symbol cells: a = index 7, b = index 8, c transparent.
    DDSURFACEDATA* symbol = Surface(26 * 5, 6);
    DDFillRectPal(symbol, 0, 0, 5, 6, 7);
    DDFillRectPal(symbol, 5, 0, 5, 6, 8);
    Font font;
    CreateFont(font, "ＭＳ ゴシック", nullptr, symbol);
    ASSERT_EQ(font.m_bSymbol, 1);
    DDSURFACEDATA* sd = Surface(20, 6);
    font.Draw(sd, 0, 0, "aBcb");
    const Rows expected = {
        "77777##........88888",
        "77777##........88888",
        "77777##........88888",
        "77777..........88888",
        "77777..........88888",
        "77777..........88888",
    };
    EXPECT_EQ(Picture(sd), expected);
    ASSERT_EQ(m_Engine.m_vDrawn.size(), 1u);
    EXPECT_EQ(m_Engine.m_vDrawn[0].m_strText, "B");

    // Without the option the letters are text.
    font.m_bSymbol = 0;
    m_Engine.m_vDrawn.clear();
    font.Draw(sd, 0, 0, "ab");
    EXPECT_EQ(m_Engine.m_vDrawn.size(), 2u);
}

TEST_F(FontLayoutTest, Extents)
{
    Font font;
    CreateFont(font);
    struct Case { std::string text; int w, h; int pw, ph; };
    const Case cases[] = {
        {"", 0, 6, 0, 6},
        {"ab\n", 10, 12, 4, 12},          // a closing line end counts one more line
        {"あいう\nx", 15, 12, 12, 12},
        {"\n", 0, 12, 0, 12},
        {std::string(600, 'x'), 3000, 6, 1200, 6},   // longer than any copy buffer: measured whole
    };
    for (const Case& c : cases) {
        int w = -1, h = -1;
        font.GetFastTextExtent(c.text.c_str(), w, h);
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
        font.GetTextExtent(c.text.c_str(), w, h);
        EXPECT_EQ(w, c.pw) << c.text;
        EXPECT_EQ(h, c.ph) << c.text;
    }
}

TEST_F(FontLayoutTest, TextBoxesCentreOnTheWindowPicture)
{
    DDSURFACEDATA* window = Surface(20, 10);
    DDFillRectPal(window, 0, 0, 20, 10, 3);
    Font font;
    CreateFont(font, "ＭＳ ゴシック", window);
    DDSURFACEDATA* sd = Surface(40, 12);
    // 10000 centres on the window picture (20 x 10), not on the 40-wide target.
    font.DrawWindow(sd, TEXT_CENTER, TEXT_CENTER, 8, 4);
    const Rows box = {
        "........................................",
        "........................................",
        ".....FFFFFFFFFF.........................",
        ".....F33333333F.........................",
        ".....F33333333F.........................",
        ".....F33333333F.........................",
        ".....F33333333F.........................",
        ".....FFFFFFFFFF.........................",
        "........................................",
        "........................................",
        "........................................",
        "........................................",
    };
    EXPECT_EQ(Picture(sd), box);

    // Zero sizes come from the text: width margin + 2 cells, height one line; the text
    // starts after the margin.
    DDSURFACEDATA* sd2 = Surface(40, 12);
    font.DrawCentered(sd2, TEXT_CENTER, 0, 0, 0, "AB", 2);
    // x = 20 / 2 - 12 / 2 = 4; the frame lies outside the box (clipped at the top).
    const Rows centred = {
        "...F33##333##333F.......................",
        "...F33##333##333F.......................",
        "...F33##333##333F.......................",
        "...F333333333333F.......................",
        "...F333333333333F.......................",
        "...F333333333333F.......................",
        "...FFFFFFFFFFFFFF.......................",
        "........................................", "........................................", "........................................", "........................................", "........................................",
    };
    EXPECT_EQ(Picture(sd2), centred);
}

TEST_F(FontLayoutTest, FormattingBuffersCutAtCharacterBoundaries)
{
    Font font;
    CreateFont(font);
    DDSURFACEDATA* sd = Surface(16, 8);
    std::string long1;
    for (int i = 0; i < 300; ++i) long1 += "あ";
    FontPrintf(font, sd, 0, 0, "%s", long1.c_str());
    ASSERT_EQ(m_Engine.m_vDrawn.size(), 127u) << "255 bytes hold 127 whole characters";
    for (const auto& call : m_Engine.m_vDrawn) EXPECT_EQ(call.m_strText, "あ");

    m_Engine.m_vDrawn.clear();
    FontPrintfCentered(font, sd, 0, 0, 8, 8, "%s%s", long1.c_str(), long1.c_str());
    EXPECT_EQ(m_Engine.m_vDrawn.size(), 255u) << "511 bytes hold 255 whole characters";
    EXPECT_EQ(m_Engine.m_vDrawn.back().m_strText, "あ");
}

TEST_F(FontLayoutTest, DigitImagesHoldTheTenDigits)
{
    InitNumberSurfaceInfo();
    Font fonts[FONT_COUNT];
    FONTINFO infos[FONT_COUNT];
    InitFontInfo();
    for (int i = 0; i < FONT_COUNT; ++i) {
        infos[i] = g_FontInfo[i];
        infos[i].nFastFont = 0;
        infos[i].nWindowSlot = -1;
        infos[i].nSymbolSlot = -1;
    }
    ASSERT_EQ(CreateFonts(fonts, infos, FONT_COUNT), 1);
    EXPECT_EQ(fonts[1].m_nSpaceX, 16);
    EXPECT_EQ(fonts[2].m_nHeight, 30);
    DDSURFACEDATA digits[FONT_COUNT] = {};
    m_Engine.m_vDrawn.clear();
    ASSERT_EQ(CreateNumberSurfaces(digits, g_NumberSurfaceInfo, FONT_COUNT, fonts, infos), 1);
    EXPECT_EQ(digits[0].nWidth, 100);
    EXPECT_EQ(digits[0].nHeight, 10);
    EXPECT_EQ(digits[2].nWidth, 320);
    ASSERT_EQ(m_Engine.m_vDrawn.size(), 30u);
    EXPECT_EQ(m_Engine.m_vDrawn[13].m_strText, "3");
    EXPECT_EQ(m_Engine.m_vDrawn[13].m_nX, 3 * 16 + 2);
    for (DDSURFACEDATA& d : digits) DDFreeSurface(&d);
}

TEST_F(FontLayoutTest, BitmapFontRowsAndWrapping)
{
    // A 32 x 28 picture of 2 x 2 cells, cell (col, row) holding index row * 16 + col + 1.
    DDSURFACEDATA* picture = Surface(32, 28);
    for (int row = 0; row < 14; ++row)
        for (int col = 0; col < 16; ++col) DDFillRectPal(picture, col * 2, row * 2, 2, 2, row * 16 + col + 1);
    DDSURFACEDATA* sd = Surface(4, 4);
    struct Case { uint8_t byte; int col, row; };
    const Case cases[] = {{'A', 1, 4}, {0xA0, 0, 10}, {0xA5, 5, 10}, {0xA6, 6, 0}, {0xBF, 15, 1},
                          {0xC0, 0, 8}, {0xDD, 13, 9}, {0xDE, 14, 13}, {0xDF, 15, 13}};
    for (const Case& c : cases) {
        const char text[2] = {static_cast<char>(c.byte), 0};
        DDBmpFontText(sd, 0, 0, 2, 2, picture, text);
        EXPECT_EQ(sd->lpDDraw->lpSurface->Pixels().Get(1, 1), static_cast<uint32_t>(c.row * 16 + c.col + 1)) << int(c.byte);
    }
    // "\n" starts a new line; reaching the screen width wraps.
    DDFillRectPal(sd, 0, 0, 4, 4, 0);
    DDBmpFontText(sd, 0, 0, 2, 2, picture, "A\nB");
    EXPECT_EQ(sd->lpDDraw->lpSurface->Pixels().Get(0, 2), 4u * 16 + 2 + 1);
    DDFillRectPal(sd, 0, 0, 4, 4, 0);
    DDBmpFontText(sd, 0, 0, 2, 2, picture, std::string(321, 'C').c_str());
    EXPECT_EQ(sd->lpDDraw->lpSurface->Pixels().Get(0, 2), 4u * 16 + 3 + 1) << "the 321st cell starts line two";
}

} // namespace
} // namespace tv::test
