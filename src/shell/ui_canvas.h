#pragma once
// The widget layer's drawing surface: the 640 x 480 frame the dialogs are composed on
// (ARGB, the presenter's form), with fills, frames, a darkening veil and one-line
// Shift-JIS text through the platform's font engine. Independent of the drawing
// layer's back ends, so it works before the graphics start and over either of them.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/font_engine.h"
#include "platform/gfx/pixel_buffer.h"
#include "base/window.h"

namespace tv {

// Colours of the widget layer (0xAARRGGBB).
constexpr uint32_t kUiFace = 0xFFD4D0C8;
constexpr uint32_t kUiLight = 0xFFFFFFFF;
constexpr uint32_t kUiShadow = 0xFF808080;
constexpr uint32_t kUiDark = 0xFF404040;
constexpr uint32_t kUiText = 0xFF000000;
constexpr uint32_t kUiGreyText = 0xFF808080;
constexpr uint32_t kUiCaption = 0xFF0A246A;
constexpr uint32_t kUiCaptionText = 0xFFFFFFFF;
constexpr uint32_t kUiField = 0xFFFFFFFF;
constexpr uint32_t kUiSelection = 0xFF316AC5;
constexpr uint32_t kUiSelectionText = 0xFFFFFFFF;
constexpr uint32_t kUiFocus = 0xFF000000;

// Cell height of the dialogs' text in pixels.
constexpr int kUiFontHeight = 12;

class cUiCanvas {
public:
    cUiCanvas();

    // The frame underneath: 640 x 480 ARGB (a shorter vector leaves black).
    void Load(const std::vector<uint32_t>& argb);
    void Store(std::vector<uint32_t>& argb) const;

    void Fill(const sWindowRect& r, uint32_t colour);
    void Frame(const sWindowRect& r, uint32_t colour);
    // A raised (or, sunken, pressed) 3-D edge around r.
    void Edge(const sWindowRect& r, bool sunken);
    // Halves the brightness of everything (under a modal dialog).
    void Veil();

    // One line of text with the top-left of its first cell at (x, y), clipped to clip.
    void Text(int x, int y, std::string_view sjis, uint32_t colour, const sWindowRect& clip);
    // Text in r, broken between characters where a line would pass r's right edge.
    void TextWrapped(const sWindowRect& r, std::string_view sjis, uint32_t colour);
    // The rows TextWrapped draws for a width: the text broken before the first
    // character that would pass it (every row holds one character at least).
    std::vector<std::string_view> WrapRows(std::string_view sjis, int width);
    int TextWidth(std::string_view sjis);
    int LineHeight() const { return kUiFontHeight; }
    // Rows one line of text covers from the top of its cell: the face's ascent and
    // descent, which may pass the step of the lines (its descenders and underscores
    // lie below the cell then). kUiFontHeight without a face.
    int TextHeight();

    uint32_t Pixel(int x, int y) const;

private:
    gfx::cPixelBuffer m_Buffer;
    gfx::cPixelBuffer m_TextLayer;   // scratch for clipped text
    std::unique_ptr<gfx::cFontFace> m_pFace;
    bool m_bFaceTried = false;
    gfx::cFontFace* Face();
};

} // namespace tv
