// The installed-font rasteriser: fontconfig maps the face name the program asks for to
// an installed Japanese font, FreeType renders its glyphs as 1-bit bitmaps (no smoothing).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/font_engine.h"
#include "base/sjis.h"

namespace tv::gfx {

namespace {

// A rendered glyph: bitmap offset from the pen on the baseline, kept as the runs of
// covered pixels along each row, so drawing it clips and fills whole runs.
struct cGlyphRun {
    // Counted from the bitmap's top row and left column, not from the pen.
    int m_nRow = 0;
    int m_nCol = 0;
    int m_nLength = 0;
};

struct cGlyph {
    // Pixels from the pen right to the bitmap's left column; can be negative.
    int m_nLeft = 0;
    // Pixels from the baseline up to the bitmap's top row, so Draw subtracts it.
    int m_nTop = 0;
    int m_nAdvance = 0;
    std::vector<cGlyphRun> m_vRuns;
};

// One opened face at one size. Measure and Draw both walk the text through GlyphOf, so measured
// and drawn advances agree; each character is rendered once and then kept for the face's life.
class cFreeTypeFace : public cFontFace {
public:
    // Takes over both handles. The face must already have its pixel size set, because the metrics
    // are read here.
    cFreeTypeFace(FT_Library library, FT_Face face, int height) : m_Library(library), m_Face(face), m_nHeight(height)
    {
        // FreeType gives 26.6 fixed point, 64 units a pixel; adding 32 before the shift rounds to
        // the nearest: 870 gives 902 >> 6 = 14.
        m_nAscent = static_cast<int>((m_Face->size->metrics.ascender + 32) >> 6);
        // The descender is negative below the baseline, so it is negated to give a count of rows.
        m_nDescent = static_cast<int>((-m_Face->size->metrics.descender + 32) >> 6);
    }
    ~cFreeTypeFace() override
    {
        // The face goes first: closing the library also destroys the faces still open in it, and
        // the handle would dangle.
        FT_Done_Face(m_Face);
        FT_Done_FreeType(m_Library);
    }

    void Measure(std::string_view sjis, int& width, int& height) override
    {
        width = 0;
        for (size_t pos = 0; pos < sjis.size();) {
            const size_t len = SjisCharLength(sjis, pos);
            width += GlyphOf(sjis.substr(pos, len)).m_nAdvance;
            pos += len;
        }
        // The cell height asked for, not LineHeight, which comes from the font's own metrics and
        // may differ.
        height = m_nHeight;
    }

    int LineHeight() override { return m_nAscent + m_nDescent; }

    void Draw(cPixelBuffer& target, int x, int y, std::string_view sjis, uint32_t value) override
    {
        int pen = x;
        // Glyphs hang from a shared baseline: with y = 10 and an ascent of 14 it is row 24, and a
        // glyph with top 12 starts at row 12.
        const int baseline = y + m_nAscent;
        for (size_t pos = 0; pos < sjis.size();) {
            const size_t len = SjisCharLength(sjis, pos);
            // The reference stays good while the cache grows, since an unordered_map does not move
            // its elements on a rehash.
            const cGlyph& g = GlyphOf(sjis.substr(pos, len));
            const int gx = pen + g.m_nLeft, gy = baseline - g.m_nTop;
            for (const cGlyphRun& run : g.m_vRuns) {
                const int py = gy + run.m_nRow;
                if (py < 0 || py >= target.Height()) continue;
                // Trims the run to the target's columns: one starting at -3 with length 5 leaves
                // x0 = 0 and x1 = 2. A run wholly outside gives x0 >= x1 and is skipped.
                const int x0 = std::max(gx + run.m_nCol, 0);
                const int x1 = std::min(gx + run.m_nCol + run.m_nLength, target.Width());
                if (x0 >= x1) continue;
                // At four bytes a pixel the run is written straight into the row; other depths go
                // through Fill.
                if (target.Bpp() == 4) {
                    uint32_t* dst = reinterpret_cast<uint32_t*>(target.Row(py)) + x0;
                    for (int i = 0; i < x1 - x0; ++i) dst[i] = value;
                } else {
                    target.Fill(x0, py, x1 - x0, 1, value);
                }
            }
            pen += g.m_nAdvance;
            pos += len;
        }
    }

private:
    const cGlyph& GlyphOf(std::string_view ch)
    {
        // Two bytes make one key, 0x82 0xA0 giving 0x82A0; a single byte stays below 0x100. The
        // casts to uint8_t keep bytes above 0x7F from being sign-extended.
        const uint32_t key = ch.size() == 2 ? (static_cast<uint32_t>(static_cast<uint8_t>(ch[0])) << 8) | static_cast<uint8_t>(ch[1])
                                            : static_cast<uint8_t>(ch[0]);
        auto it = m_Cache.find(key);
        if (it != m_Cache.end()) return it->second;
        // Glyphs that failed to render are cached as well, so they are not tried again.
        return m_Cache.emplace(key, Render(ch)).first->second;
    }

    // Renders one character into runs. Whatever fails returns the default glyph, which has no runs
    // and advance 0, so the text goes on as if the character were absent.
    cGlyph Render(std::string_view ch)
    {
        cGlyph g;
        if (ch.size() == 1 && static_cast<uint8_t>(ch[0]) < 0x20) return g;   // control codes draw nothing
        const std::optional<std::u32string> text = DecodeUtf8(SjisToUtf8Lossy(ch));
        if (!text || text->empty()) return g;
        // Index 0 means the font lacks the character; it is still loaded, so the font's own
        // missing-glyph shape is drawn.
        const FT_UInt index = FT_Get_Char_Index(m_Face, (*text)[0]);
        if (FT_Load_Glyph(m_Face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return g;
        // The slot belongs to the face and is overwritten by the next load, so what is needed is
        // copied out below.
        const FT_GlyphSlot slot = m_Face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.m_nLeft = slot->bitmap_left;
        g.m_nTop = slot->bitmap_top;
        g.m_nAdvance = static_cast<int>((slot->advance.x + 32) >> 6);
        const int width = static_cast<int>(bm.width), height = static_cast<int>(bm.rows);
        for (int row = 0; row < height; ++row) {
            // Rows are stepped by pitch, since a row may hold padding bytes beyond its width.
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
            // In a mono bitmap the leftmost pixel is the highest bit: column 10 is bit 5 of byte
            // 1. Otherwise a byte a pixel is read and cut at half coverage.
            const auto on = [&](int col) {
                return bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1) != 0
                                                           : src[col] >= 128;
            };
            // Collects each unbroken stretch as one run: covered columns 2, 3, 4 and 7 give a run
            // at 2 of length 3 and one at 7 of length 1.
            for (int col = 0; col < width;) {
                if (!on(col)) {
                    ++col;
                    continue;
                }
                const int start = col;
                while (col < width && on(col)) ++col;
                g.m_vRuns.push_back({row, start, col - start});
            }
        }
        return g;
    }

    FT_Library m_Library;
    FT_Face m_Face;
    int m_nHeight;
    int m_nAscent = 0;
    int m_nDescent = 0;
    std::unordered_map<uint32_t, cGlyph> m_Cache;
};

// Installed families that stand for the face names games ask for.
std::vector<std::string> FamiliesFor(const std::string& utf8Name)
{
    // In order of preference: the name asked for, then substitutes by style, then the general
    // fallbacks. A name holding both 明朝 and Ｐ gets IPAMincho ahead of IPAPGothic.
    std::vector<std::string> families;
    if (!utf8Name.empty()) families.push_back(utf8Name);
    // Generic because u8 literals and plain ones can differ in character type.
    const auto has = [&](const auto* s) { return utf8Name.find(reinterpret_cast<const char*>(s)) != std::string::npos; };
    if (has(u8"明朝") || has("Mincho")) families.push_back("IPAMincho");
    if (has(u8"Ｐ") || has("PGothic")) families.push_back("IPAPGothic");
    families.push_back("IPAGothic");
    families.push_back("Noto Sans CJK JP");
    return families;
}

// Gives the path of the best match, or an empty string when there is none. Fontconfig answers with
// the nearest font it has, perhaps of another family, so OpenFace still checks the font for kana.
std::string MatchFontFile(FcConfig* config, const std::string& utf8Name)
{
    if (!config) return {};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    for (const std::string& family : FamiliesFor(utf8Name))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Both substitutions must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        // The path belongs to the match, so it is copied before the match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

class cFreeTypeEngine : public cFontEngine {
public:
    ~cFreeTypeEngine() override
    {
        if (m_pConfig) FcConfigDestroy(m_pConfig);
    }
    // A width is doubled because a half-width character takes half the em: 8 asks for 16 pixels
    // across. With 0, FreeType takes the width from the height.
    std::unique_ptr<cFontFace> OpenFace(std::string_view sjisFaceName, int height, int width) override
    {
        if (height <= 0) return nullptr;
        const std::string file = MatchFontFile(Config(), SjisToUtf8Lossy(sjisFaceName));
        if (file.empty()) return nullptr;
        // One library per face: faces are used from one thread each, never shared.
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
            FT_Done_FreeType(library);
            return nullptr;
        }
        // A font without kana cannot show the game's text.
        if (FT_Get_Char_Index(face, 0x3042) == 0 ||
            FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(width > 0 ? 2 * width : 0), static_cast<FT_UInt>(height)) != 0) {
            // Until the cFreeTypeFace takes the handles, each failing path has to release what is
            // open.
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            return nullptr;
        }
        return std::make_unique<cFreeTypeFace>(library, face, height);
    }

    // True means a family name was found; the height may still be 0 when the match has no usable
    // size. The early failures leave both outputs untouched.
    bool DefaultUiFont(std::string& sjisFace, int& pixelHeight) override
    {
        FcConfig* config = Config();
        if (!config) return false;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        if (!pattern) return false;
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) return false;
        FcChar8* family = nullptr;
        double pixels = 0;
        const bool named = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family;
        if (named) sjisFace = Utf8ToSjisLossy(reinterpret_cast<const char*>(family));
        if (FcPatternGetDouble(match, FC_PIXEL_SIZE, 0, &pixels) != FcResultMatch) pixels = 0;
        // Rounds to the nearest pixel, 13.5 becoming 14; a size of 1000 or more, or none, is
        // reported as 0.
        pixelHeight = pixels > 0 && pixels < 1000 ? static_cast<int>(std::lround(pixels)) : 0;
        FcPatternDestroy(match);
        return named;
    }

private:
    // A configuration of our own, made on first use and released with the engine.
    FcConfig* Config()
    {
        // Two threads may open faces at once, so creation is locked. A failed load leaves null,
        // and the next call tries again.
        std::lock_guard<std::mutex> lock(m_ConfigMutex);
        if (!m_pConfig) m_pConfig = FcInitLoadConfigAndFonts();
        return m_pConfig;
    }

    std::mutex m_ConfigMutex;
    FcConfig* m_pConfig = nullptr;
};

} // namespace

cFontEngine& InstalledFontEngine()
{
    // Built on the first call, which the language makes thread-safe, and kept until the program
    // exits.
    static cFreeTypeEngine engine;
    return engine;
}

} // namespace tv::gfx
