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

} // namespace
} // namespace tv::test
