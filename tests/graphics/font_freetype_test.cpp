// The installed-font engine: the face name the games ask for finds an installed
// Japanese font, and its glyphs are drawn without smoothing.
#include <gtest/gtest.h>

#include "platform/gfx/font_engine.h"
#include "platform/gfx/pixel_buffer.h"

namespace tv::test {
namespace {

TEST(FreeTypeEngine, OpensTheJapaneseFaceAndDrawsMonoGlyphs)
{
    std::unique_ptr<gfx::cFontFace> face = gfx::InstalledFontEngine().OpenFace("ＭＳ ゴシック", 16, 0);
    if (!face) GTEST_SKIP() << "no Japanese font installed";
    int w = 0, h = 0;
    face->Measure("あA", w, h);
    EXPECT_GT(w, 16);
    EXPECT_LE(w, 32);
    EXPECT_EQ(h, 16);

    gfx::cPixelBuffer px;
    ASSERT_TRUE(px.Allocate(20, 20, gfx::ePixelFormat::A8R8G8B8));
    face->Draw(px, 2, 2, "表", 0xFF123456u);
    int on = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint32_t v = px.Get(x, y);
            EXPECT_TRUE(v == 0 || v == 0xFF123456u) << "no smoothed pixels at " << x << "," << y;
            on += v != 0;
            if (x < 2 || y < 2 || x >= 18) {
                EXPECT_EQ(v, 0u) << x << "," << y;
            }
        }
    EXPECT_GT(on, 20);

    // Clipped at every edge without faults.
    face->Draw(px, -8, -8, "あいう", 1u);
    face->Draw(px, 15, 15, "あいう", 1u);
}


// Text drawn partly outside a buffer keeps exactly the pixels that fall inside it: each
// window of the text, drawn into a small buffer of its own (cut at its left, top, right
// or bottom edge, or at several at once), equals that window of the text drawn whole.
TEST(FreeTypeEngine, ClippedTextKeepsThePixelsOfTheWholeText)
{
    std::unique_ptr<gfx::cFontFace> face = gfx::InstalledFontEngine().OpenFace("ＭＳ ゴシック", 16, 0);
    if (!face) GTEST_SKIP() << "no Japanese font installed";
    const char* text = "Ag\x82\xa0\x95\x5c|";   // A, g, and two double-byte characters
    constexpr int kX = 10, kY = 10;
    for (const gfx::ePixelFormat format : {gfx::ePixelFormat::A8R8G8B8, gfx::ePixelFormat::R5G6B5}) {
        const uint32_t value = format == gfx::ePixelFormat::R5G6B5 ? 0xF81Fu : 0xFF123456u;
        gfx::cPixelBuffer whole;
        ASSERT_TRUE(whole.Allocate(120, 40, format));
        face->Draw(whole, kX, kY, text, value);
        int on = 0;
        for (int y = 0; y < whole.Height(); ++y)
            for (int x = 0; x < whole.Width(); ++x) on += whole.Get(x, y) == value;
        ASSERT_GT(on, 60);

        struct sWindow {
            int x, y, w, h;
        };
        const sWindow windows[] = {
            {17, 0, 30, 40},   // left edge through the first glyph
            {0, 17, 120, 9},   // top and bottom edges through every glyph
            {0, 0, 29, 40},    // right edge through a glyph
            {13, 14, 7, 5},    // all four edges inside one glyph
            {31, 12, 1, 1},    // one pixel
            {5, 3, 50, 10},    // the bottom edge
        };
        for (const sWindow& win : windows) {
            gfx::cPixelBuffer part;
            ASSERT_TRUE(part.Allocate(win.w, win.h, format));
            face->Draw(part, kX - win.x, kY - win.y, text, value);
            for (int y = 0; y < win.h; ++y)
                for (int x = 0; x < win.w; ++x)
                    ASSERT_EQ(part.Get(x, y), whole.Get(win.x + x, win.y + y))
                        << "window " << win.x << "," << win.y << " " << win.w << "x" << win.h << " at " << x << ","
                        << y << " format " << static_cast<int>(format);
        }
    }
}

} // namespace
} // namespace tv::test
