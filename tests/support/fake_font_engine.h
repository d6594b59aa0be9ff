#pragma once
// A font engine for tests: every character is a filled box of a fixed size (half-width
// characters half the cell height wide, double-byte ones as wide as high), so text
// layout can be checked pixel by pixel without installed fonts. Records each draw.
#include <string>
#include <vector>

#include "platform/gfx/font_engine.h"

namespace tv {

class cFakeFontEngine : public gfx::cFontEngine {
public:
    struct cDrawCall {
        int m_nX, m_nY;
        std::string m_strText;
    };
    struct cOpenCall {
        std::string m_strFace;
        int m_nHeight, m_nWidth;
    };

    std::unique_ptr<gfx::cFontFace> OpenFace(std::string_view sjisFaceName, int height, int width) override;
    // "Fake Box" at 12 pixels, unless refusing.
    bool DefaultUiFont(std::string& sjisFace, int& pixelHeight) override;

    // Box size of one character of a face opened with `height`.
    static int HalfWidth(int height) { return height / 2; }
    static int FullWidth(int height) { return height; }

    std::vector<cOpenCall> m_vOpened;
    std::vector<cDrawCall> m_vDrawn;
    bool m_bRefuse = false;   // OpenFace answers null (no font installed)
};

} // namespace tv
