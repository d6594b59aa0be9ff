/*
 * Composes a dialog frame in one presenter-sized ARGB buffer: Load copies a frame in, the fills,
 * edges and text draw over it, and Store copies the result out. Text is drawn into a scratch layer
 * first, so that it can be clipped and given its colour. The font face is opened when text is
 * first measured or drawn; without one, text is skipped and widths are 0, while plain fills still
 * work.
 */
#include "shell/ui_canvas.h"

#include <algorithm>
#include <cstring>

#include "base/presenter.h"
#include "base/sjis.h"

namespace tv {

cUiCanvas::cUiCanvas()
{
    m_Buffer.Allocate(kPresentWidth, kPresentHeight, gfx::ePixelFormat::A8R8G8B8);
    m_Buffer.Fill(0, 0, kPresentWidth, kPresentHeight, 0xFF000000u);
}

void cUiCanvas::Load(const std::vector<uint32_t>& argb)
{
    const size_t n = static_cast<size_t>(kPresentWidth) * kPresentHeight;
    // A vector of fewer than 640 * 480 = 307200 pixels is not copied in part; the test also keeps
    // the row copy inside the vector.
    if (argb.size() < n) {
        m_Buffer.Fill(0, 0, kPresentWidth, kPresentHeight, 0xFF000000u);
        return;
    }
    for (int y = 0; y < kPresentHeight; ++y) {
        // Rows are addressed through Row(y), so nothing here assumes that the buffer's rows follow
        // each other without gaps.
        uint32_t* row = reinterpret_cast<uint32_t*>(m_Buffer.Row(y));
        const uint32_t* src = argb.data() + static_cast<size_t>(y) * kPresentWidth;
        for (int x = 0; x < kPresentWidth; ++x) row[x] = src[x] | 0xFF000000u;
    }
}

void cUiCanvas::Store(std::vector<uint32_t>& argb) const
{
    argb.resize(static_cast<size_t>(kPresentWidth) * kPresentHeight);
    for (int y = 0; y < kPresentHeight; ++y)
        std::memcpy(argb.data() + static_cast<size_t>(y) * kPresentWidth, m_Buffer.Row(y),
                    static_cast<size_t>(kPresentWidth) * sizeof(uint32_t));
}

uint32_t cUiCanvas::Pixel(int x, int y) const { return m_Buffer.Get(x, y); }

void cUiCanvas::Fill(const sWindowRect& r, uint32_t colour)
{
    m_Buffer.Fill(r.nLeft, r.nTop, r.Width(), r.Height(), colour);
}

void cUiCanvas::Frame(const sWindowRect& r, uint32_t colour)
{
    if (r.Width() <= 0 || r.Height() <= 0) return;
    m_Buffer.Fill(r.nLeft, r.nTop, r.Width(), 1, colour);
    m_Buffer.Fill(r.nLeft, r.nBottom - 1, r.Width(), 1, colour);
    m_Buffer.Fill(r.nLeft, r.nTop, 1, r.Height(), colour);
    m_Buffer.Fill(r.nRight - 1, r.nTop, 1, r.Height(), colour);
}

void cUiCanvas::Edge(const sWindowRect& r, bool sunken)
{
    // Below two pixels a way, the light and dark sides would fall on the same pixels. The bottom
    // and right sides are drawn last and so take the corners they share with the top and left.
    if (r.Width() <= 1 || r.Height() <= 1) return;
    const uint32_t topLeft = sunken ? kUiShadow : kUiLight;
    const uint32_t bottomRight = sunken ? kUiLight : kUiDark;
    m_Buffer.Fill(r.nLeft, r.nTop, r.Width(), 1, topLeft);
    m_Buffer.Fill(r.nLeft, r.nTop, 1, r.Height(), topLeft);
    m_Buffer.Fill(r.nLeft, r.nBottom - 1, r.Width(), 1, bottomRight);
    m_Buffer.Fill(r.nRight - 1, r.nTop, 1, r.Height(), bottomRight);
}

void cUiCanvas::Veil()
{
    // The shift moves a channel's low bit into the top of the next one, and the mask removes it:
    // 0xFFD4D0C8 becomes 0x7FEA6864, then 0x6A6864, then 0xFF6A6864.
    for (int y = 0; y < kPresentHeight; ++y)
        for (int x = 0; x < kPresentWidth; ++x) m_Buffer.Set(x, y, ((m_Buffer.Get(x, y) >> 1) & 0x7F7F7F) | 0xFF000000u);
}

gfx::cFontFace* cUiCanvas::Face()
{
    if (!m_bFaceTried) {
        // Set before the attempt, so a face that fails to open is not tried again at the next text
        // call.
        m_bFaceTried = true;
        m_pFace = gfx::FontEngine().OpenFace("ＭＳ Ｐゴシック", kUiFontHeight, 0);
    }
    return m_pFace.get();
}

int cUiCanvas::TextWidth(std::string_view sjis)
{
    gfx::cFontFace* face = Face();
    if (!face || sjis.empty()) return 0;
    int w = 0;
    int h = 0;
    face->Measure(sjis, w, h);
    return w;
}

int cUiCanvas::TextHeight()
{
    gfx::cFontFace* face = Face();
    return face ? face->LineHeight() : kUiFontHeight;
}

std::vector<std::string_view> cUiCanvas::WrapRows(std::string_view sjis, int width)
{
    // The rows are views into sjis and last only as long as the caller's text.
    std::vector<std::string_view> rows;
    size_t start = 0;
    while (start < sjis.size()) {
        size_t end = start;
        while (end < sjis.size()) {
            const size_t next = end + SjisCharLength(sjis, end);
            // The end > start test lets a row's first character in whatever its width; without it
            // a narrow width would give empty rows and the outer loop would not end.
            if (end > start && TextWidth(sjis.substr(start, next - start)) > width) break;
            end = next;
        }
        rows.push_back(sjis.substr(start, end - start));
        start = end;
    }
    return rows;
}

void cUiCanvas::TextWrapped(const sWindowRect& r, std::string_view sjis, uint32_t colour)
{
    int y = r.nTop;
    const int textHeight = TextHeight();
    for (std::string_view row : WrapRows(sjis, r.Width())) {
        if (y >= r.nBottom) break;
        // The clip is as tall as the glyphs, not just the line step, so descenders are kept, but
        // it stops at r's bottom.
        Text(r.nLeft, y, row, colour, {r.nLeft, y, r.nRight, std::min(r.nBottom, y + std::max(textHeight, LineHeight()))});
        y += LineHeight();
    }
}

void cUiCanvas::Text(int x, int y, std::string_view sjis, uint32_t colour, const sWindowRect& clip)
{
    gfx::cFontFace* face = Face();
    if (!face || sjis.empty() || clip.Width() <= 0 || clip.Height() <= 0) return;
    // Drawn into a scratch layer of the clip's size, then copied where it covered.
    if (m_TextLayer.Width() != clip.Width() || m_TextLayer.Height() != clip.Height())
        m_TextLayer.Allocate(clip.Width(), clip.Height(), gfx::ePixelFormat::A8R8G8B8);
    else
        m_TextLayer.Fill(0, 0, clip.Width(), clip.Height(), 0);
    // The layer's origin is the clip's corner: x = 102 with clip.nLeft = 100 draws at 2, and a
    // start left of the clip becomes negative.
    face->Draw(m_TextLayer, x - clip.nLeft, y - clip.nTop, sjis, 1);
    for (int py = 0; py < clip.Height(); ++py)
        for (int px = 0; px < clip.Width(); ++px)
            if (m_TextLayer.Get(px, py) != 0) m_Buffer.Set(clip.nLeft + px, clip.nTop + py, colour);
}

} // namespace tv
