#pragma once
// The three text fonts: fixed-grid layout of Shift-JIS text (every character one cell
// of the font's spacing), glyphs from the font engine, optional glyph atlases so steady
// text becomes blits from one picture, text boxes on the window picture, the symbol
// picture that stands for the letters a..z, and the digit images.
#include <list>
#include <memory>
#include <string_view>

#include "graphics/dd.h"
#include "graphics/dd_surface.h"
#include "graphics/slots.h"
#include "platform/gfx/font_engine.h"

namespace tv {

// Drawing position of the text boxes that means "centred on the window picture".
constexpr int TEXT_CENTER = 10000;

struct FONTINFO {
    char szFaceName[256];
    int nWidth;
    int nHeight;
    int nSpaceX;
    int nSpaceY;
    int nPalColor;
    int nWindowSlot;
    int nFrameSize;
    int nFrameColor;
    int nSymbolSlot;
    int nFastFont;   // 0 no atlases, 1 atlases, 2 the back end's System.ini setting
};

extern FONTINFO g_FontInfo[FONT_COUNT];
// The built-in descriptors.
void InitFontInfo();

struct FASTFONTCHAR {
    char szCode[4];
    int nCell;
    int nX, nY;
};

// A glyph atlas: cell n at ((n mod cols) x cellW, (n div cols) x cellH).
class FastFont {
public:
    FastFont(int nKind, int nCellW, int nCellH, int nCols, int nRows);
    ~FastFont();
    FastFont(const FastFont&) = delete;
    FastFont& operator=(const FastFont&) = delete;

    // 1, or 0 when full.
    int AddChar(const char* code);
    void DrawHalf(DDSURFACEDATA* lpDstSD, int x, int y, uint8_t c, int dwFlags);
    // 1, or 0 when the character is not registered.
    int DrawFull(DDSURFACEDATA* lpDstSD, int x, int y, const char* code, int dwFlags);
    const FASTFONTCHAR* Find(const char* code) const;

    int m_nKind;
    int m_nCellW, m_nCellH;
    int m_nCols, m_nRows;
    int m_nCapacity;
    DDSURFACEDATA m_sd{};
    std::list<FASTFONTCHAR> m_Chars;
    int m_nCount = 0;
};

class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void Create(const char* face, int nWidth, int nHeight, int nSpaceX, int nSpaceY, int nPalColor,
                DDSURFACEDATA* lpWindowSD, int nFrameSize, int nFrameColor, DDSURFACEDATA* lpSymbolSD, int nFastFont);
    void Release();

    int Draw(DDSURFACEDATA* lpDstSD, int x, int y, const char* text);
    void DrawWindow(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h);
    void DrawCentered(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, const char* text, int margin);
    void DrawCenteredDefault(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, const char* text, int margin)
    {
        DrawCentered(lpDstSD, x, y, w, h, text, margin);
    }

    // Widest line and total height: on the grid, and through the face's own widths.
    void GetFastTextExtent(const char* text, int& w, int& h) const;
    void GetTextExtent(const char* text, int& w, int& h);
    // What Draw(x, y, text) covers, relative to (x, y): the cells of the grid (or, without
    // a grid, each line's run at the line pitch) and every glyph drawn through the face,
    // which may reach past its cell. Left and top may be negative.
    gfx::cGfxRect GetDrawnBox(const char* text);

    void Restore();
    void RenderHalfAtlas();
    void RenderFullAtlas(int bRestore);

    // Full-width characters registered in the full atlas (0 without atlases).
    int FullAtlasCount() const { return m_lpFastFont_FullAdd ? m_lpFastFont_FullAdd->m_nCount : 0; }

    int m_nIndex = 0;
    std::unique_ptr<gfx::cFontFace> m_pFace;   // the engine's face (stands for the back ends' font objects)
    const char* m_lpFaceName = nullptr;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nSpaceX = 0, m_nSpaceY = 0;
    int m_nPalColor = 0;
    uint32_t m_dwColor = 0;
    int m_bCenter = 0;
    DDSURFACEDATA* m_lpWindowSD = nullptr;
    int m_nFrameSize = 0, m_nFrameColor = 0;
    DDSURFACEDATA* m_lpSymbolSD = nullptr;
    int m_bSymbol = 0;
    int m_bFastFont = 0;
    std::unique_ptr<FastFont> m_lpFastFont_Half;
    std::unique_ptr<FastFont> m_lpFastFont_FullAdd;

private:
    struct cCanvas;
    bool OpenCanvas(DDSURFACEDATA*& lpSD, cCanvas& canvas) const;
    void DrawChars(cCanvas& canvas, int gx, int gy, const char* bytes, int len, const gfx::cGfxRect* clip = nullptr);
    // Where DrawChars puts a glyph of size w x h (the size matters only when centred)
    // whose cell is at (gx, gy).
    void GlyphOrigin(int gx, int gy, std::string_view ch, int w, int h, int& x, int& y) const;
    void LayoutGrid(DDSURFACEDATA* lpDstSD, cCanvas& canvas, int x, int y, const char* text);
    void LayoutFree(cCanvas& canvas, int x, int y, const char* text);
    void DrawSymbols(DDSURFACEDATA* lpDstSD, int x, int y, const char* text);
    void RenderFullGlyph(const FASTFONTCHAR& ch);
    void FreeAtlases();
    void AtlasFailed(const char* message);
    bool SymbolReady() const;
    int BracketOffset(const char* bytes, int len) const;

    gfx::cPixelBuffer m_CellBuffer;   // one atlas cell while it is drawn
};

extern Font g_Fonts[FONT_COUNT];
// Every created font, for the recoveries (a destroyed font removes itself).
extern std::list<Font*> g_FontList;
extern DDSURFACEDATA g_NumberSurfaces[FONT_COUNT];

// Font::Create for each descriptor with the slot records of its window and symbol
// slots; 1.
int CreateFonts(Font* fonts, FONTINFO* infos, int n);
// Formats into 256 bytes (cut at a character boundary) and draws.
int FontPrintf(Font& font, DDSURFACEDATA* lpDstSD, int x, int y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Formats into 512 bytes (cut at a character boundary): box and text, no margin.
void FontPrintfCentered(Font& font, DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, const char* format, ...)
    __attribute__((format(printf, 7, 8)));

// Digit images "0123456789", one per font.
int CreateNumberSurfaces(DDSURFACEDATA* sds, DDSURFACEINFO* infos, int n, Font* fonts, FONTINFO* fontInfos);
void RenderNumberSurface(DDSURFACEDATA* lpSD, Font& font);

// Text from a bitmap-font picture of 16 columns of cellW x cellH cells (the frame-rate
// overlay): byte b from column b & 15, row b >> 4 (the katakana rows folded onto 0..1
// and 8..9); wraps at the screen width.
void DDBmpFontText(DDSURFACEDATA* lpDstSD, int x, int y, int cellW, int cellH, DDSURFACEDATA* lpFontSD,
                   const char* text);
// Formats into 256 bytes (cut at a character boundary).
void DDBmpFontPrintf(DDSURFACEDATA* lpDstSD, int x, int y, int cellW, int cellH, DDSURFACEDATA* lpFontSD,
                     const char* format, ...) __attribute__((format(printf, 7, 8)));

} // namespace tv
