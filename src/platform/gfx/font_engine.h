#pragma once
// Text rasterising behind a small interface: a face opened by the Shift-JIS face name the
// program asks for, runs of Shift-JIS text measured and drawn into a pixel buffer with
// one raw pixel value. Glyphs are drawn without smoothing (every pixel fully on or off),
// so colour-keyed copies of drawn text keep clean edges.
//
// The default engine rasterises installed fonts; tests install a fake with box glyphs.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/pixel_buffer.h"

namespace tv::gfx {

class cFontFace {
public:
    virtual ~cFontFace() = default;
    // Extent of a run of text on one line: summed advances and the cell height.
    virtual void Measure(std::string_view sjis, int& width, int& height) = 0;
    // Draws a run with the top-left of its first cell at (x, y). Covered pixels get
    // `value`; everything outside the buffer is clipped.
    virtual void Draw(cPixelBuffer& target, int x, int y, std::string_view sjis, uint32_t value) = 0;
    // Rows a line of text covers from the y of Draw down: the face's ascent and descent.
    // It may pass the cell height the face was opened with (a descender or an
    // underscore can lie below the cell).
    virtual int LineHeight() = 0;
};

class cFontEngine {
public:
    virtual ~cFontEngine() = default;
    // height: cell height in pixels; width: character width, 0 = the face's own.
    // Null when no usable font is installed.
    virtual std::unique_ptr<cFontFace> OpenFace(std::string_view sjisFaceName, int height, int width) = 0;
    // The desktop's default interface font: its face name (Shift-JIS) and character
    // height in pixels. False when the system names none.
    virtual bool DefaultUiFont(std::string& sjisFace, int& pixelHeight)
    {
        (void)sjisFace;
        (void)pixelHeight;
        return false;
    }
};

// The installed engine (the installed-font rasteriser unless a test set another).
cFontEngine& FontEngine();
// Installs an engine (not owned); null restores the default.
void SetFontEngine(cFontEngine* engine);

// The rasteriser of installed fonts, created on first use.
cFontEngine& InstalledFontEngine();

} // namespace tv::gfx
