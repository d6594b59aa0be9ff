#pragma once
// Fonts over the box-glyph engine on a started graphics layer, with small targets read
// back as text pictures.
#include <string>
#include <vector>

#include "graphics/dd_fixture.h"
#include "graphics/font.h"
#include "support/fake_font_engine.h"

namespace tv::test {

class cFontFixture : public cDDFixture {
protected:
    void SetUp() override
    {
        cDDFixture::SetUp();
        gfx::SetFontEngine(&m_Engine);
    }
    void TearDown() override
    {
        for (Font* f : g_FontList) f->Release();
        g_FontList.clear();
        for (DDSURFACEDATA* sd : m_vSurfaces) DDFreeSurface(sd);
        for (DDSURFACEDATA* sd : m_vSurfaces) delete sd;
        gfx::SetFontEngine(nullptr);
        cDDFixture::TearDown();
    }

    // A keyed system-memory surface (blit device) or render target (render device),
    // cleared to palette index 0.
    DDSURFACEDATA* Surface(int w, int h)
    {
        m_vSurfaces.push_back(new DDSURFACEDATA{});
        EXPECT_TRUE(DDCreateSurface(m_vSurfaces.back(), w, h, 1, 1, 0, 0, 0));
        return m_vSurfaces.back();
    }

    // Cells of 5 x 6 with glyph boxes 4 high: half-width 2 wide, full-width 4 wide.
    void CreateFont(Font& font, const char* face = "ＭＳ ゴシック", DDSURFACEDATA* window = nullptr,
                    DDSURFACEDATA* symbol = nullptr, int fast = 0)
    {
        font.Create(face, 0, 4, 5, 6, 241, window, 1, 240, symbol, fast);
    }

    // Rows of a blit-device surface: '.' index 0, '#' the text colour 241, 'F' the frame
    // colour 240, other indices as a digit or letter.
    static std::vector<std::string> Picture(const DDSURFACEDATA* sd)
    {
        const gfx::cPixelBuffer& px = sd->lpDDraw->lpSurface->Pixels();
        std::vector<std::string> rows;
        for (int y = 0; y < px.Height(); ++y) {
            std::string row;
            for (int x = 0; x < px.Width(); ++x) {
                const uint32_t v = px.Get(x, y);
                row += v == 0 ? '.' : v == 241 ? '#' : v == 240 ? 'F' : v < 10 ? static_cast<char>('0' + v) : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    cFakeFontEngine m_Engine;
    std::vector<DDSURFACEDATA*> m_vSurfaces;
};

} // namespace tv::test
