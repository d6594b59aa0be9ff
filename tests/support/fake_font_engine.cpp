// Box glyphs for tests.
#include "support/fake_font_engine.h"

#include "base/sjis.h"

namespace tv {

namespace {

// Holds a reference to the engine that opened it, because Draw records into that engine's list;
// the engine must therefore outlive its faces.
class cFakeFace : public gfx::cFontFace {
public:
    cFakeFace(cFakeFontEngine& engine, int height) : m_Engine(engine), m_nHeight(height) {}

    void Measure(std::string_view sjis, int& width, int& height) override
    {
        // Widths add up per character, not per byte: at height 12 a one-byte character adds 6 and
        // a two-byte one 12, so one of each measures 18 by 12. Empty text gives width 0 but still
        // the full height.
        width = 0;
        for (size_t pos = 0; pos < sjis.size();) {
            const size_t len = SjisCharLength(sjis, pos);
            width += len == 2 ? cFakeFontEngine::FullWidth(m_nHeight) : cFakeFontEngine::HalfWidth(m_nHeight);
            pos += len;
        }
        height = m_nHeight;
    }

    int LineHeight() override { return m_nHeight; }

    void Draw(gfx::cPixelBuffer& target, int x, int y, std::string_view sjis, uint32_t value) override
    {
        // Recorded before x advances, so the entry holds the start position of the whole text.
        m_Engine.m_vDrawn.push_back({x, y, std::string(sjis)});
        for (size_t pos = 0; pos < sjis.size();) {
            const size_t len = SjisCharLength(sjis, pos);
            const int w = len == 2 ? cFakeFontEngine::FullWidth(m_nHeight) : cFakeFontEngine::HalfWidth(m_nHeight);
            target.Fill(x, y, w, m_nHeight, value);
            x += w;
            pos += len;
        }
    }

private:
    cFakeFontEngine& m_Engine;
    int m_nHeight;
};

} // namespace

bool cFakeFontEngine::DefaultUiFont(std::string& sjisFace, int& pixelHeight)
{
    // A refusal leaves both output arguments as the caller set them.
    if (m_bRefuse) return false;
    sjisFace = "Fake Box";
    pixelHeight = 12;
    return true;
}

std::unique_ptr<gfx::cFontFace> cFakeFontEngine::OpenFace(std::string_view sjisFaceName, int height, int width)
{
    // Recorded before the refusal check, so failed attempts show up too. The width is kept for the
    // record and does not affect the boxes.
    m_vOpened.push_back({std::string(sjisFaceName), height, width});
    if (m_bRefuse || height <= 0) return nullptr;
    return std::make_unique<cFakeFace>(*this, height);
}

} // namespace tv
