// Fonts: creation, the grid layout, direct glyphs, atlases, symbols, boxes and extents.
#include "graphics/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "graphics/text.h"
#include "kernel/close_request.h"
#include "kernel/log.h"

namespace tv {

FONTINFO g_FontInfo[FONT_COUNT];

namespace {

constexpr const char* kProportionalGothic = "ＭＳ Ｐゴシック";

// Registered in this order when a full atlas is made (duplicates included).
constexpr const char* kFullAtlasChars =
    "０１２３４５６７８９ー～、。．！？「」（）｛｝・…※→↑↓←＋－＝○●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴ"
    "ＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚあいうえおかきくけこさしすせそたちつてとなに"
    "ぬねのはひふへほまみむめもやゆよらりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇ"
    "ぉっゃゅょアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンガギ"
    "グゲゴザジズゼゾダヂヅデトバビブベボヴパピプペポァィゥェォッャュョ□■☆★％＆＜＞：";

void SetInfo(FONTINFO& info, const char* face, int width, int height, int sx, int sy, int fast)
{
    CopyTextBounded(info.szFaceName, sizeof info.szFaceName, face);
    info.nWidth = width;
    info.nHeight = height;
    info.nSpaceX = sx;
    info.nSpaceY = sy;
    info.nPalColor = 241;
    info.nWindowSlot = 45;
    info.nFrameSize = 1;
    info.nFrameColor = 240;
    info.nSymbolSlot = 50;
    info.nFastFont = fast;
}

bool HasPicture(const DDSURFACEDATA* sd)
{
    if (!sd) return false;
    if (lpDTCon) {
        const DDSURFACEDATA* r = sd->lpAlias ? sd->lpAlias : sd;
        return r->lpDT && r->lpDT->lpTexture;
    }
    return sd->lpDDraw && sd->lpDDraw->lpSurface;
}

DDSURFACEDATA* SlotRecord(int slot)
{
    return slot >= 0 && slot < SURFACE_SLOT_COUNT ? &g_SurfaceSlots[slot] : nullptr;
}

// The window picture at (x, y) with the colour key, then a frame of thickness t round it.
void FramedBox(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int t, int palColor)
{
    if (src) DDBltFast(dst, x, y, w, h, src, 0, 0, 1);
    const int fx = x - t, fy = y - t, fw = w + 2 * t, fh = h + 2 * t;
    if (t <= 0) return;
    DDFillRectPal(dst, fx, fy, fw, t, palColor);
    DDFillRectPal(dst, fx, fy + fh - t, fw, t, palColor);
    DDFillRectPal(dst, fx, fy, t, fh, palColor);
    DDFillRectPal(dst, fx + fw - t, fy, t, fh, palColor);
}

std::string FormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Walks a text on the grid: fn(px, py, p, len) for every character at its cell (len 2
// for a double-byte pair); a line feed starts the next row.
template <class F>
void ForEachCell(const char* text, int nSpaceX, int nSpaceY, F fn)
{
    int px = 0, py = 0;
    for (const char* p = text; *p;) {
        if (*p == '\n') {
            px = 0;
            py += nSpaceY;
            ++p;
            continue;
        }
        const int len = IsDBCS(p) ? 2 : 1;
        fn(px, py, p, len);
        px += nSpaceX;
        p += len;
    }
}

} // namespace

void InitFontInfo()
{
    SetInfo(g_FontInfo[0], "ＭＳ ゴシック", 0, 9, 10, 10, 2);
    SetInfo(g_FontInfo[1], "ＭＳ ゴシック", 0, 16, 16, 16, 2);
    SetInfo(g_FontInfo[2], "ＭＳ ゴシック", 0, 30, 32, 32, 0);
}

// ---- atlases ----

FastFont::FastFont(int nKind, int nCellW, int nCellH, int nCols, int nRows)
    : m_nKind(nKind), m_nCellW(nCellW), m_nCellH(nCellH), m_nCols(nCols), m_nRows(nRows), m_nCapacity(nCols * nRows)
{
    if (!DDCreateSurface(&m_sd, nCols * nCellW, nRows * nCellH, 1, 0, 0, 0, 0))
        WriteErrorLogF("FastFont DDCreateSurface Err %d x %d", nCols * nCellW, nRows * nCellH);
}

// Once the drawing layer is released its device objects are gone with it; a font that
// ends later (at exit) has nothing left to give back.
FastFont::~FastFont()
{
    if (lpDevice || lpDD) DDFreeSurface(&m_sd);
}

int FastFont::AddChar(const char* code)
{
    if (!code || m_nCount >= m_nCapacity) return 0;
    FASTFONTCHAR ch{};
    ch.szCode[0] = code[0];
    ch.szCode[1] = code[0] ? code[1] : 0;
    ch.nCell = m_nCount;
    ch.nX = (m_nCount % m_nCols) * m_nCellW;
    ch.nY = (m_nCount / m_nCols) * m_nCellH;
    m_Chars.push_back(ch);
    ++m_nCount;
    return 1;
}

const FASTFONTCHAR* FastFont::Find(const char* code) const
{
    for (const FASTFONTCHAR& ch : m_Chars)
        if (ch.szCode[0] == code[0] && ch.szCode[1] == code[1]) return &ch;
    return nullptr;
}

void FastFont::DrawHalf(DDSURFACEDATA* lpDstSD, int x, int y, uint8_t c, int dwFlags)
{
    DDBltFast(lpDstSD, x, y, m_nCellW, m_nCellH, &m_sd, (c % m_nCols) * m_nCellW, (c / m_nCols) * m_nCellH, dwFlags);
}

int FastFont::DrawFull(DDSURFACEDATA* lpDstSD, int x, int y, const char* code, int dwFlags)
{
    const FASTFONTCHAR* ch = Find(code);
    if (!ch) return 0;
    DDBltFast(lpDstSD, x, y, m_nCellW, m_nCellH, &m_sd, ch->nX, ch->nY, dwFlags);
    return 1;
}

// ---- the canvas text is drawn into ----

// Glyphs are written straight into the target's pixels, as the devices' own text
// drawing would: the pixel buffer and the raw value of the text colour in its format.
struct Font::cCanvas {
    gfx::cPixelBuffer* m_pPixels = nullptr;
    uint32_t m_uValue = 0;
};

bool Font::OpenCanvas(DDSURFACEDATA*& lpSD, cCanvas& canvas) const
{
    if (!lpSD) return false;
    if (lpDTCon) {
        DDResolveAlias(lpSD);
        DDRedirectBackBuffer(lpSD);
        DTDATA* dt = lpSD->lpDT;
        if (!lpDevice || !dt || !dt->lpSurface || lpDevice->IsLost()) return false;
        if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT && !DDBeginScene()) return false;
        // Only the colour packed for the surface's format is stored.
        canvas.m_pPixels = &dt->lpSurface->PackedPixels();
        canvas.m_uValue = gfx::PackArgb(dt->lpSurface->Format(), m_dwColor);
        return true;
    }
    if (!lpSD->lpDDraw || !lpSD->lpDDraw->lpSurface || lpSD->lpDDraw->lpSurface->IsLost()) return false;
    canvas.m_pPixels = &lpSD->lpDDraw->lpSurface->Pixels();
    canvas.m_uValue = PalNumToRGB(static_cast<uint32_t>(m_nPalColor));
    return true;
}

// ---- creation ----

// A font that ends leaves the recovery list, so a later restore never reaches it.
Font::~Font() { g_FontList.remove(this); }

void Font::FreeAtlases()
{
    m_lpFastFont_Half.reset();
    m_lpFastFont_FullAdd.reset();
}

void Font::Create(const char* face, int nWidth, int nHeight, int nSpaceX, int nSpaceY, int nPalColor,
                  DDSURFACEDATA* lpWindowSD, int nFrameSize, int nFrameColor, DDSURFACEDATA* lpSymbolSD, int nFastFont)
{
    m_lpFaceName = face ? face : "";
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nSpaceX = nSpaceX;
    m_nSpaceY = nSpaceY;
    m_nPalColor = std::clamp(nPalColor, 0, 255);
    const DDPALENTRY& e = g_PalTable[m_nPalColor];
    if (lpDTCon) {
        m_dwColor = 0xFF000000u | (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
    } else if (g_nDDBpp == 16) {
        const auto scale = [](uint32_t v, int mask) { return mask > 0 ? v * 255 / static_cast<uint32_t>(mask) : v; };
        m_dwColor = scale(e.peRed, g_ColorFormat.nRMask) | (scale(e.peGreen, g_ColorFormat.nGMask) << 8) |
                    (scale(e.peBlue, g_ColorFormat.nBMask) << 16);
    } else {
        m_dwColor = e.peRed | (static_cast<uint32_t>(e.peGreen) << 8) | (static_cast<uint32_t>(e.peBlue) << 16);
    }
    m_lpWindowSD = lpWindowSD;
    m_nFrameSize = nFrameSize;
    m_nFrameColor = nFrameColor;
    m_lpSymbolSD = lpSymbolSD;
    m_bSymbol = lpSymbolSD ? 1 : 0;

    m_pFace = gfx::FontEngine().OpenFace(m_lpFaceName, nHeight, nWidth);
    if (!m_pFace) WriteErrorLogF("Font Err : no installed font for %s (%d)", m_lpFaceName, nHeight);

    if (lpDTCon) m_nIndex = lpDTCon->nFontCount++;
    else if (lpDDCon) m_nIndex = lpDDCon->nFontCount++;
    g_FontList.push_back(this);

    m_bFastFont = nFastFont;
    if (!nFastFont) {
        FreeAtlases();
        return;
    }
    if (nSpaceX == 0 || nSpaceY == 0) {
        WriteErrorLog("※フォントクラスで文字間が未設定！");
        // A font without a grid cannot use cells (older ones would have another size):
        // it draws directly.
        FreeAtlases();
        m_bFastFont = 0;
        return;
    }
    FreeAtlases();
    m_lpFastFont_Half = std::make_unique<FastFont>(0, nSpaceX, nSpaceY, 16, 16);
    if (!HasPicture(&m_lpFastFont_Half->m_sd)) {
        AtlasFailed("m_lpFastFont_Half Err");
        return;
    }
    int cols, rows;
    if (lpDTCon) {
        cols = std::min(1024 / nSpaceX, 32);
        rows = std::min(1024 / nSpaceY, 32);
    } else {
        cols = std::min(g_nDDWidth / nSpaceX, 32);
        rows = std::min(g_nDDHeight / nSpaceY, 30);
    }
    m_lpFastFont_FullAdd = std::make_unique<FastFont>(1, nSpaceX, nSpaceY, std::max(cols, 1), std::max(rows, 1));
    if (!HasPicture(&m_lpFastFont_FullAdd->m_sd)) {
        AtlasFailed("m_lpFastFont_FullAdd Err");
        return;
    }
    RenderHalfAtlas();
    RenderFullAtlas(0);
}

// An atlas without its picture: the error, the fatal close, and direct drawing until then.
void Font::AtlasFailed(const char* message)
{
    WriteErrorLog(message);
    RequestClose(true);
    FreeAtlases();
    m_bFastFont = 0;
}

void Font::Release()
{
    FreeAtlases();
    m_pFace.reset();
}

// ---- glyphs ----

int Font::BracketOffset(const char* bytes, int len) const
{
    if (m_bCenter || !m_lpFaceName || std::strcmp(m_lpFaceName, kProportionalGothic) != 0) return 0;
    const std::string_view ch(bytes, static_cast<size_t>(len));
    static const char* const kWide[] = {"（", "）", "｛", "｝"};
    if (len == 2) {
        for (const char* w : kWide)
            if (ch == w) return m_nSpaceX >> 2;
        return 0;
    }
    return ch == "(" || ch == ")" || ch == "{" || ch == "}" ? m_nSpaceX >> 2 : 0;
}

void Font::GlyphOrigin(int gx, int gy, std::string_view ch, int w, int h, int& x, int& y) const
{
    if (m_bCenter) {
        x = gx + (m_nSpaceX >> 1) - (w >> 1);
        y = gy + (m_nSpaceY >> 1) - (h >> 1);
    } else if (ch.size() == 1) {
        x = gx + (m_nSpaceX >> 3);
        y = gy + (m_nSpaceY >> 4) - 1;
    } else {
        x = gx;
        y = gy;
    }
}

void Font::DrawChars(cCanvas& canvas, int gx, int gy, const char* bytes, int len, const gfx::cGfxRect* clip)
{
    if (!m_pFace || !canvas.m_pPixels) return;
    const std::string_view ch(bytes, static_cast<size_t>(len));
    int w = 0, h = 0, x = 0, y = 0;
    if (m_bCenter) m_pFace->Measure(ch, w, h);
    GlyphOrigin(gx, gy, ch, w, h, x, y);
    if (!clip) {
        m_pFace->Draw(*canvas.m_pPixels, x, y, ch, canvas.m_uValue);
        return;
    }
    // An atlas cell keeps its own glyph only: a glyph reaching past the cell would leave
    // stray pixels under a neighbouring character.
    gfx::cPixelBuffer& cell = m_CellBuffer;
    const int cw = clip->Width(), chh = clip->Height();
    if (cell.Width() != cw || cell.Height() != chh || cell.Format() != canvas.m_pPixels->Format()) {
        if (!cell.Allocate(cw, chh, canvas.m_pPixels->Format())) return;
    } else {
        cell.Fill(0, 0, cw, chh, 0);
    }
    m_pFace->Draw(cell, x - clip->m_nLeft, y - clip->m_nTop, ch, canvas.m_uValue);
    for (int j = 0; j < chh; ++j)
        for (int i = 0; i < cw; ++i)
            if (canvas.m_uValue != 0 && cell.Get(i, j) == canvas.m_uValue)
                canvas.m_pPixels->Set(clip->m_nLeft + i, clip->m_nTop + j, canvas.m_uValue);
}

void Font::RenderFullGlyph(const FASTFONTCHAR& ch)
{
    FastFont& atlas = *m_lpFastFont_FullAdd;
    DDSURFACEDATA* sd = &atlas.m_sd;
    cCanvas canvas;
    if (!m_pFace || !OpenCanvas(sd, canvas)) return;
    const gfx::cGfxRect clip{ch.nX, ch.nY, ch.nX + atlas.m_nCellW, ch.nY + atlas.m_nCellH};
    // The render device's new cells keep the glyph at the cell's corner, uncentred.
    const int center = m_bCenter;
    if (lpDTCon) m_bCenter = 0;
    DrawChars(canvas, ch.nX, ch.nY, ch.szCode, 2, &clip);
    m_bCenter = center;
}

void Font::RenderHalfAtlas()
{
    if (!m_lpFastFont_Half) return;
    FastFont& atlas = *m_lpFastFont_Half;
    DDFillRectPal(&atlas.m_sd, 0, 0, atlas.m_sd.nWidth, atlas.m_sd.nHeight, 0);
    DDSURFACEDATA* sd = &atlas.m_sd;
    cCanvas canvas;
    if (!OpenCanvas(sd, canvas)) return;
    // Each byte from 16 on in its own cell, drawn as a single-byte glyph; drawing the
    // rows as one text would pair lead bytes with their neighbours and shift the cells.
    for (int c = 16; c < 256; ++c) {
        if (c == ' ' || c == '\n') continue;
        const char b = static_cast<char>(c);
        const int cx = (c % atlas.m_nCols) * atlas.m_nCellW, cy = (c / atlas.m_nCols) * atlas.m_nCellH;
        const gfx::cGfxRect clip{cx, cy, cx + atlas.m_nCellW, cy + atlas.m_nCellH};
        DrawChars(canvas, cx, cy, &b, 1, &clip);
    }
}

void Font::RenderFullAtlas(int bRestore)
{
    if (!m_lpFastFont_FullAdd) return;
    FastFont& atlas = *m_lpFastFont_FullAdd;
    if (!bRestore) {
        for (const char* p = kFullAtlasChars; p[0] && p[1]; p += 2)
            if (!atlas.AddChar(p)) break;
    }
    DDFillRectPal(&atlas.m_sd, 0, 0, atlas.m_sd.nWidth, atlas.m_sd.nHeight, 0);
    DDSURFACEDATA* sd = &atlas.m_sd;
    cCanvas canvas;
    if (!OpenCanvas(sd, canvas)) return;
    for (const FASTFONTCHAR& ch : atlas.m_Chars) {
        if (std::string_view(ch.szCode, 2) == "　") continue;
        const gfx::cGfxRect clip{ch.nX, ch.nY, ch.nX + atlas.m_nCellW, ch.nY + atlas.m_nCellH};
        DrawChars(canvas, ch.nX, ch.nY, ch.szCode, 2, &clip);
    }
}

// ---- layout ----

void Font::LayoutGrid(DDSURFACEDATA* lpDstSD, cCanvas& canvas, int x, int y, const char* text)
{
    DDBeginBatch(1);
    const bool symbols = m_bSymbol && SymbolReady();
    ForEachCell(text, m_nSpaceX, m_nSpaceY, [&](int px, int py, const char* p, int len) {
        if (len == 2) {
            if (std::string_view(p, 2) == "　") return;
            if (m_bFastFont && m_lpFastFont_FullAdd) {
                FastFont& atlas = *m_lpFastFont_FullAdd;
                if (!atlas.DrawFull(lpDstSD, x + px, y + py, p, 1)) {
                    if (atlas.AddChar(p)) {
                        RenderFullGlyph(atlas.m_Chars.back());
                        atlas.DrawFull(lpDstSD, x + px, y + py, p, 1);
                    } else {
                        DrawChars(canvas, x + px, y + py, p, 2);
                    }
                }
            } else {
                DrawChars(canvas, x + px + BracketOffset(p, 2), y + py, p, 2);
            }
            return;
        }
        const uint8_t c = static_cast<uint8_t>(*p);
        if (c == ' ' || (c >= 'a' && c <= 'z' && symbols)) return;
        if (m_bFastFont && m_lpFastFont_Half) m_lpFastFont_Half->DrawHalf(lpDstSD, x + px, y + py, c, 1);
        else DrawChars(canvas, x + px + BracketOffset(p, 1), y + py, p, 1);
    });
    DDEndBatch();
}

void Font::LayoutFree(cCanvas& canvas, int x, int y, const char* text)
{
    if (!m_pFace) return;
    for (const char* p = text;;) {
        const int len = LineLength(p);
        m_pFace->Draw(*canvas.m_pPixels, x, y, std::string_view(p, static_cast<size_t>(len)), canvas.m_uValue);
        y += m_nSpaceY;
        if (p[len] == 0) break;
        p += len + 1;
    }
}

bool Font::SymbolReady() const { return HasPicture(m_lpSymbolSD); }

void Font::DrawSymbols(DDSURFACEDATA* lpDstSD, int x, int y, const char* text)
{
    if (!m_bSymbol || !SymbolReady() || m_nSpaceX == 0) return;
    DDBeginBatch(0);
    ForEachCell(text, m_nSpaceX, m_nSpaceY, [&](int px, int py, const char* p, int len) {
        if (len == 1 && *p >= 'a' && *p <= 'z')
            DDBltFast(lpDstSD, x + px, y + py, m_nSpaceX, m_nSpaceY, m_lpSymbolSD, (*p - 'a') * m_nSpaceX, 0, 1);
    });
    DDEndBatch();
}

int Font::Draw(DDSURFACEDATA* lpDstSD, int x, int y, const char* text)
{
    if (!lpDstSD || !text) return 0;
    DDSURFACEDATA* target = lpDstSD;
    cCanvas canvas;
    if (!OpenCanvas(target, canvas)) return 0;
    if (m_nSpaceX) LayoutGrid(target, canvas, x, y, text);
    else LayoutFree(canvas, x, y, text);
    DrawSymbols(target, x, y, text);
    return 1;
}

// ---- extents and boxes ----

void Font::GetFastTextExtent(const char* text, int& w, int& h) const
{
    w = 0;
    int lines = 1;
    const char* p = text ? text : "";
    for (;;) {
        const int len = LineLength(p);
        // Counted in place: a line of any length is measured whole.
        int count = 0;
        for (int i = 0; i < len;) {
            const bool dbcs = i + 1 < len && IsDBCS(p + i);
            i += dbcs ? 2 : 1;
            ++count;
        }
        w = std::max(w, count * m_nSpaceX);
        if (p[len] == 0) break;
        ++lines;
        p += len + 1;
    }
    h = lines * m_nSpaceY;
}

void Font::GetTextExtent(const char* text, int& w, int& h)
{
    w = 0;
    int lines = 1;
    const char* p = text ? text : "";
    for (;;) {
        const int len = LineLength(p);
        int lw = 0, lh = 0;
        if (m_pFace) m_pFace->Measure(std::string_view(p, static_cast<size_t>(len)), lw, lh);
        w = std::max(w, lw);
        if (p[len] == 0) break;
        ++lines;
        p += len + 1;
    }
    h = lines * m_nSpaceY;
}

gfx::cGfxRect Font::GetDrawnBox(const char* text)
{
    gfx::cGfxRect box;
    auto unite = [&box](int l, int t, int r, int b) {
        box.m_nLeft = std::min(box.m_nLeft, l);
        box.m_nTop = std::min(box.m_nTop, t);
        box.m_nRight = std::max(box.m_nRight, r);
        box.m_nBottom = std::max(box.m_nBottom, b);
    };
    auto glyph = [&](int gx, int gy, std::string_view ch) {
        if (!m_pFace) return;
        int w = 0, h = 0, x = 0, y = 0;
        m_pFace->Measure(ch, w, h);
        GlyphOrigin(gx, gy, ch, w, h, x, y);
        if (w > 0 && h > 0) unite(x, y, x + w, y + h);
    };
    const char* p = text ? text : "";
    if (!m_nSpaceX) {
        for (int y = 0;; y += m_nSpaceY) {
            const int len = LineLength(p);
            unite(0, y, 0, y + m_nSpaceY);
            const std::string_view line(p, static_cast<size_t>(len));
            if (m_pFace && len > 0) {
                int w = 0, h = 0;
                m_pFace->Measure(line, w, h);
                if (w > 0 && h > 0) unite(0, y, w, y + h);
            }
            if (p[len] == 0) break;
            p += len + 1;
        }
        return box;
    }
    // The walk of LayoutGrid: each character a cell; a glyph comes from an atlas cell
    // (which keeps it inside) or from the face.
    const bool symbols = m_bSymbol && SymbolReady();
    const int lines = 1 + static_cast<int>(std::count(p, p + std::strlen(p), '\n'));
    unite(0, 0, 0, lines * m_nSpaceY);
    ForEachCell(p, m_nSpaceX, m_nSpaceY, [&](int px, int py, const char* q, int len) {
        unite(px, py, px + m_nSpaceX, py + m_nSpaceY);
        const std::string_view ch(q, static_cast<size_t>(len));
        if (len == 2) {
            if (ch == "　") return;
            if (!m_bFastFont || !m_lpFastFont_FullAdd) {
                glyph(px + BracketOffset(q, 2), py, ch);
            } else {
                const FastFont& atlas = *m_lpFastFont_FullAdd;
                if (!atlas.Find(q) && atlas.m_nCount >= atlas.m_nCapacity) glyph(px, py, ch);
            }
            return;
        }
        const uint8_t c = static_cast<uint8_t>(*q);
        const bool blank = c == ' ' || (c >= 'a' && c <= 'z' && symbols);
        if (!blank && !(m_bFastFont && m_lpFastFont_Half)) glyph(px + BracketOffset(q, 1), py, ch);
    });
    return box;
}

void Font::DrawWindow(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h)
{
    const int pw = m_lpWindowSD ? m_lpWindowSD->nWidth : 0;
    const int ph = m_lpWindowSD ? m_lpWindowSD->nHeight : 0;
    if (x == TEXT_CENTER) x = (pw >> 1) - (w >> 1);
    if (y == TEXT_CENTER) y = (ph >> 1) - (h >> 1);
    FramedBox(lpDstSD, x, y, w, h, m_lpWindowSD, m_nFrameSize, m_nFrameColor);
}

void Font::DrawCentered(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, const char* text, int margin)
{
    if (!text) text = "";
    if (w == 0 || h == 0) {
        int tw = 0, th = 0;
        if (m_nSpaceX) GetFastTextExtent(text, tw, th);
        else GetTextExtent(text, tw, th);
        if (w == 0) w = margin + tw;
        if (h == 0) h = th;
    }
    const int pw = m_lpWindowSD ? m_lpWindowSD->nWidth : 0;
    const int ph = m_lpWindowSD ? m_lpWindowSD->nHeight : 0;
    if (x == TEXT_CENTER) x = (pw >> 1) - (w >> 1);
    if (y == TEXT_CENTER) y = (ph >> 1) - (h >> 1);
    FramedBox(lpDstSD, x, y, w, h, m_lpWindowSD, m_nFrameSize, m_nFrameColor);
    Draw(lpDstSD, x + margin, y, text);
}

// ---- restore ----

void Font::Restore()
{
    FastFont* atlases[2] = {m_lpFastFont_Half.get(), m_lpFastFont_FullAdd.get()};
    if (lpDTCon) {
        if (atlases[0] && atlases[0]->m_sd.bLost) {
            RenderHalfAtlas();
            atlases[0]->m_sd.bLost = 0;
        }
        if (atlases[1] && atlases[1]->m_sd.bLost) {
            RenderFullAtlas(1);
            atlases[1]->m_sd.bLost = 0;
        }
        return;
    }
    for (FastFont* a : atlases) {
        if (!a || !a->m_sd.lpDDraw || !a->m_sd.lpDDraw->lpSurface) continue;
        if (a->m_sd.lpDDraw->lpSurface->IsLost()) a->m_sd.lpDDraw->lpSurface->Restore();
    }
    if (atlases[0]) RenderHalfAtlas();
    if (atlases[1]) RenderFullAtlas(1);
}

// ---- free functions ----

int CreateFonts(Font* fonts, FONTINFO* infos, int n)
{
    for (int i = 0; i < n; ++i) {
        const FONTINFO& f = infos[i];
        fonts[i].Create(f.szFaceName, f.nWidth, f.nHeight, f.nSpaceX, f.nSpaceY, f.nPalColor, SlotRecord(f.nWindowSlot),
                        f.nFrameSize, f.nFrameColor, SlotRecord(f.nSymbolSlot), f.nFastFont);
    }
    return 1;
}

int FontPrintf(Font& font, DDSURFACEDATA* lpDstSD, int x, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    char buffer[256];
    CopyTextBounded(buffer, sizeof buffer, text.c_str());
    return font.Draw(lpDstSD, x, y, buffer);
}

void FontPrintfCentered(Font& font, DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    char buffer[512];
    CopyTextBounded(buffer, sizeof buffer, text.c_str());
    font.DrawCentered(lpDstSD, x, y, w, h, buffer, 0);
}

void RenderNumberSurface(DDSURFACEDATA* lpSD, Font& font)
{
    if (!lpSD) return;
    DDFillRectPal(lpSD, 0, 0, lpSD->nWidth, lpSD->nHeight, 0);
    font.Draw(lpSD, 0, 0, "0123456789");
}

int CreateNumberSurfaces(DDSURFACEDATA* sds, DDSURFACEINFO* infos, int n, Font* fonts, FONTINFO* fontInfos)
{
    for (int i = 0; i < n; ++i) {
        const DDSURFACEINFO& info = infos[i];
        if (!DDCreateSurface(&sds[i], 10 * fontInfos[i].nSpaceX, fontInfos[i].nSpaceY, info.bColorKey, info.nDDMemory,
                             info.nD3DMemory, info.bAlias, 0))
            continue;
        RenderNumberSurface(&sds[i], fonts[i]);
    }
    return 1;
}

void DDBmpFontText(DDSURFACEDATA* lpDstSD, int x, int y, int cellW, int cellH, DDSURFACEDATA* lpFontSD,
                   const char* text)
{
    if (!lpDstSD || !lpFontSD || !text || cellW <= 0 || cellH <= 0) return;
    DDBeginBatch(0);
    int offset = 0;
    for (const char* p = text; *p; ++p) {
        const uint8_t b = static_cast<uint8_t>(*p);
        if (b == '\n') {
            y += cellH;
            offset = 0;
            continue;
        }
        int row = b >> 4;
        if (b >= 0xA6 && b <= 0xBF) row -= 10;
        else if (b >= 0xC0 && b <= 0xDD) row -= 4;
        DDBltFast(lpDstSD, x + offset, y, cellW, cellH, lpFontSD, (b & 15) * cellW, row * cellH, 1);
        offset += cellW;
        if (offset >= g_nDDWidth) {
            offset = 0;
            y += cellH;
        }
    }
    DDEndBatch();
}

void DDBmpFontPrintf(DDSURFACEDATA* lpDstSD, int x, int y, int cellW, int cellH, DDSURFACEDATA* lpFontSD,
                     const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    char buffer[256];
    CopyTextBounded(buffer, sizeof buffer, text.c_str());
    DDBmpFontText(lpDstSD, x, y, cellW, cellH, lpFontSD, buffer);
}

} // namespace tv
