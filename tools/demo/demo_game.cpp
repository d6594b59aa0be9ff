#include "demo/demo_game.h"

#include <fstream>

#include "demo/demo_assets.h"
#include "base/host_path.h"
#include "records/common_palette.h"
#include "records/data_paths.h"
#include "records/database.h"
#include "records/flow.h"
#include "records/record_lists.h"
#include "records/record_stream.h"
#include "records/stage_data.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"

namespace tv::demo {

const std::vector<std::string> kDemoStageFiles = {
    "data\\stg4\\stage1-1.stg4_000",
    "data\\stg4\\stage1-2.stg4_000",
    "data\\stg4\\stage1-3.stg4_000",
    "data\\stg4\\c01-1.stg4_000",
};

namespace {

// The stage graphics: block chips of Block.bmp, character cells of Character1.bmp.
enum : int16_t {
    kChipGround = 1,
    kChipBrick = 2,
    kChipSpikes = 3,
    kChipSpring = 4,
    kChipCloud = 5,
    kChipPrize = 6,
};
enum : int16_t {
    kCellHero = 1,
    kCellWalker = 2,
    kCellHopper = 3,
    kCellGunner = 4,
    kCellCaller = 5,
    kCellSign = 6,
    kCellGoal = 7,
};
// Entries of the sound list.
enum : uint16_t { kSoundJump = 1, kSoundShot = 2, kSoundItem = 3, kSoundClear = 4 };
// Entries of the character display effect list.
enum : int16_t { kEffectHeroDeath = 1 };

class cWriter {
public:
    cWriter(const std::filesystem::path& root, std::string& error) : m_Root(root), m_strError(error) {}

    bool Ok() const { return m_strError.empty(); }

    void Bytes(const std::string& gamePath, const std::vector<uint8_t>& bytes)
    {
        if (!Ok()) return;
        std::string rel = gamePath;
        for (char& c : rel) {
            if (c == '\\') c = '/';
        }
        const std::filesystem::path p = m_Root / rel;
        std::error_code ec;
        std::filesystem::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) m_strError = "cannot write " + p.string();
    }
    void Text(const std::string& gamePath, const std::string& text)
    {
        Bytes(gamePath, std::vector<uint8_t>(text.begin(), text.end()));
    }
    template <class R>
    void Record(const std::string& gamePath, R& record)
    {
        cRecordWriter writer;
        record.Save(writer);
        Bytes(gamePath, writer.Bytes());
    }
    template <class L>
    void List(size_t pathIndex, L& list)
    {
        cRecordWriter writer;
        SaveRecordList(writer, list);
        Bytes(g_DataPaths[pathIndex], writer.Bytes());
    }
    void Picture(const std::string& gamePath, const gfx::cBmpImage& image) { Bytes(gamePath, gfx::EncodeBmp(image)); }

private:
    std::filesystem::path m_Root;
    std::string& m_strError;
};

// ---- pictures ----

// Palette indices of the 6 x 6 x 6 cube.
constexpr uint8_t Cube(int r, int g, int b)
{
    return static_cast<uint8_t>(16 + r * 36 + g * 6 + b);
}

// Block.bmp: 32-dot chips in columns of 15; chip n at column n / 15, row n % 15.
uint8_t BlockChips(int x, int y)
{
    const int chip = (x / 32) * 15 + y / 32, cx = x % 32, cy = y % 32;
    const bool edge = cx == 0 || cy == 0 || cx == 31 || cy == 31;
    switch (chip) {
    case kChipGround: return cy < 6 ? Cube(0, 4, 0) : edge ? Cube(2, 1, 0) : Cube(3, 2, 1);
    case kChipBrick: return (cy % 8 == 0 || (cx + (cy / 8) * 8) % 16 == 0) ? Cube(2, 2, 2) : Cube(4, 1, 0);
    case kChipSpikes: return cy > 31 - 2 * (cx % 8 < 4 ? cx % 8 : 7 - cx % 8) * 4 ? Cube(4, 4, 4) : 0;
    case kChipSpring: return cy > 20 ? Cube(5, 0, 0) : (cy > 10 && cx % 6 < 3) ? Cube(3, 3, 3) : 0;
    case kChipCloud: return (cx - 16) * (cx - 16) + (cy - 18) * (cy - 18) * 3 < 220 ? Cube(5, 5, 5) : 0;
    case kChipPrize: return edge ? Cube(3, 2, 0) : (cx > 12 && cx < 20 && cy > 8 && cy < 24) ? Cube(5, 5, 5) : Cube(5, 4, 0);
    default: return 0;
    }
}

// A round body of the given colour with two eyes, in a 32-dot cell.
uint8_t Body(int cx, int cy, uint8_t colour)
{
    const int dx = cx - 16, dy = cy - 18;
    if (dx * dx + dy * dy > 160) return 0;
    if ((cx == 12 || cx == 20) && cy >= 12 && cy <= 15) return Cube(0, 0, 0);
    return colour;
}

// Character1.bmp: one 32-dot row per character (row n % 15), its animation frames
// from left to right; every frame of a row shows the same figure.
uint8_t CharaCells(int x, int y)
{
    const int cell = y / 32, cx = x % 32, cy = y % 32;
    switch (cell) {
    case kCellHero: return Body(cx, cy, Cube(0, 2, 5));
    case kCellWalker: return Body(cx, cy, Cube(5, 1, 1));
    case kCellHopper: return Body(cx, cy, Cube(1, 5, 1));
    case kCellGunner: return Body(cx, cy, Cube(4, 0, 4));
    case kCellCaller: return Body(cx, cy, Cube(5, 3, 0));
    case kCellSign:
        if (cx >= 14 && cx <= 17) return Cube(2, 1, 0);
        return (cy >= 4 && cy <= 16 && cx >= 4 && cx <= 27) ? Cube(4, 3, 1) : 0;
    case kCellGoal:
        if (cx == 6 || cx == 7) return Cube(3, 3, 3);
        return (cy >= 2 && cy <= 14 && cx > 7 && cx <= 28) ? Cube(5, 5, 0) : 0;
    default: return 0;
    }
}

// Shot.bmp: 16-dot cells in columns of 30, two frames wide; shot n at row n % 30 and
// the frame pair n / 30. Shot 1 is a ball: a white core in a crimson of its own (no
// other picture of the stages has it), ringed in the darkest blue, so it stands out on
// the pale sky as well as on the ground.
uint8_t ShotCells(int x, int y)
{
    const int cell = (x / 32) * 30 + y / 16, dx = x % 16 - 8, dy = y % 16 - 8;
    if (cell != 1) return 0;
    const int d = dx * dx + dy * dy;
    return d < 8 ? Cube(5, 5, 5) : d < 30 ? Cube(5, 0, 2) : d < 50 ? Cube(0, 0, 1) : 0;
}

// Item.bmp: 32-dot cells in columns of 15, two frames wide; item n at row n % 15 and
// the frame pair n / 15. Cell 1 a coin, cell 2 a heart.
uint8_t ItemCells(int x, int y)
{
    const int cell = (x / 64) * 15 + y / 32, dx = x % 32 - 16, dy = y % 32 - 16;
    if (cell == 1) return dx * dx * 2 + dy * dy < 150 ? (dx * dx * 2 + dy * dy < 60 ? Cube(5, 5, 1) : Cube(4, 3, 0)) : 0;
    if (cell == 2) {
        const int ax = dx < 0 ? -dx : dx;
        return (dy < 0 ? (ax - 6) * (ax - 6) + (dy + 2) * (dy + 2) < 40 : ax + dy < 12) ? Cube(5, 0, 1) : 0;
    }
    return 0;
}

// Item_Mini.bmp: the items at half size, 16-dot cells in columns of 15 rows (columns
// 32 dots apart); item n at x = 32 * (n / 15), y = 16 * (n % 15).
uint8_t ItemMini(int x, int y)
{
    if (x % 32 >= 16) return 0;
    const int n = (x / 32) * 15 + y / 16;
    return ItemCells((n / 15) * 64 + (x % 16) * 2, (n % 15) * 32 + (y % 16) * 2);
}

// Window.bmp: the plain ground of every menu window, copied from its top left corner
// at the window's size (the frame is drawn round it), so it spans the screen.
uint8_t WindowGround(int x, int y)
{
    return ((x + y) / 4) % 16 == 0 ? Cube(0, 0, 3) : Cube(0, 0, 2);
}

// StatusWindow.bmp: the band behind the status bar, 640 x 20 from its top.
uint8_t StatusBand(int x, int y)
{
    (void)x;
    return y == 19 ? Cube(3, 3, 5) : y < 2 ? Cube(1, 1, 3) : Cube(0, 0, 1);
}

// Accessory.bmp: the menu cursor at (0, 0), the 16-dot pointers at (64, 0) and
// (80, 0), the first-clear star at (96, 0), the
// lives icon at (0, 48), the world map's walker from row 64, the status icons in row 32 (score,
// stage score, hit points, skill points, lives from x 0 by 16), the 50 x 16 gauges
// from row 128 (frame, fill, low fill; hit points at x 0, skill points at x 64), and
// the thin character gauges, 2 dots each, from row 208.
uint8_t AccessoryCells(int x, int y)
{
    if (y < 32 && x < 32) {
        // The 32-dot menu cursor: an arrow pointing right at the choice.
        const int reach = y < 16 ? y : 31 - y;
        return y >= 4 && y <= 27 && x >= 6 && x <= 6 + reach * 3 / 2 ? Cube(5, 5, 0) : 0;
    }
    if (y < 16 && x >= 64 && x < 96) {
        // The 16-dot pointers: right-pointing at x 64, left-pointing at x 80.
        const int cx = x < 80 ? x - 64 : 95 - x, cy = y;
        return cx >= 3 && cx <= 3 + (cy < 8 ? cy : 15 - cy) && cy >= 1 && cy <= 14 ? Cube(5, 5, 0) : 0;
    }
    if (y < 32 && x >= 96 && x < 128) {
        const int dx = x - 112, dy = y - 16, ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
        return ax + ay <= 12 && (ax <= 3 || ay <= 3 || ax + ay <= 7) ? Cube(5, 4, 0) : 0;
    }
    if (y >= 48 && y < 64 && x < 16) {
        const int dx = x - 8, dy = y - 56;
        return dx * dx + dy * dy < 36 ? Cube(0, 2, 5) : 0;
    }
    if (y >= 64 && y < 128 && x < 128) {
        // The walker on the world map: the hero, two steps (32 dots apart) per facing.
        const int cx = x % 32, cy = y % 32, step = x / 32 % 2;
        if (cy >= 28 && (step == 0 ? cx >= 10 && cx <= 13 : cx >= 18 && cx <= 21)) return Cube(0, 0, 2);
        return Body(cx, cy, Cube(0, 2, 5));
    }
    if (y >= 32 && y < 48 && x < 80) {
        const int icon = x / 16, dx = x % 16 - 8, dy = y - 40;
        static const uint8_t kColours[5] = {Cube(5, 5, 1), Cube(5, 3, 0), Cube(5, 0, 1), Cube(0, 3, 5), Cube(0, 2, 5)};
        return dx * dx + dy * dy < 36 ? kColours[icon] : 0;
    }
    const int col = x < 64 ? 0 : x < 128 ? 1 : -1;
    if (col < 0 || x % 64 >= 50) return 0;
    // Fills dark enough for the white figures written over the gauges: green hit
    // points turning red when low, blue skill points.
    const uint8_t fill = col == 0 ? Cube(0, 2, 0) : Cube(0, 1, 4);
    const uint8_t low = Cube(4, 0, 0);
    if (y >= 128 && y < 144) return (y == 128 || y == 143 || x % 64 == 0 || x % 64 == 49) ? Cube(5, 5, 5) : Cube(0, 0, 0);
    if (y >= 144 && y < 160) return (y == 144 || y == 159) ? 0 : fill;
    if (y >= 160 && y < 176) return (y == 160 || y == 175) ? 0 : low;
    if (y >= 208 && y < 210) return Cube(0, 0, 0);
    if (y >= 210 && y < 212) return fill;
    if (y >= 212 && y < 214) return low;
    return 0;
}


// World map chips: 32-dot cells, five to a row (chip n at column n % 5, row n / 5);
// 0 grass, 1 water, the rest road.
uint8_t MapChips(int x, int y)
{
    const int chip = x / 32 + (y / 32) * 5, cx = x % 32, cy = y % 32;
    if (chip == 0) return (cx * 7 + cy * 3) % 11 == 0 ? Cube(0, 3, 0) : Cube(1, 4, 1);
    if (chip == 1) return (cy + cx / 4) % 8 == 0 ? Cube(2, 3, 5) : Cube(0, 1, 4);
    return Cube(4, 3, 2);
}

// World map icons: one 32-dot row per icon, the open marker at x 0 and the cleared
// one at x 32.
uint8_t MapIcons(int x, int y)
{
    const int row = y / 32, dx = x % 32 - 16, dy = y % 32 - 16;
    const int radius = 10 - 2 * (row % 4);
    if (dx * dx + dy * dy > radius * radius) return 0;
    return x < 32 ? Cube(5, 0, 0) : Cube(0, 0, 5);
}

uint8_t Glyphs(int x, int y);

// Mark.bmp: 32-dot marks in columns of 15 (mark n at column n / 15, row n % 15), each
// a small diamond in the top right corner, of a colour that follows the number.
uint8_t MarkCells(int x, int y)
{
    const int n = (x / 32) * 15 + y / 32, dx = x % 32 - 24, dy = y % 32 - 7;
    if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) > 5) return 0;
    return Cube(5, 5 - n % 6, n % 3 * 2);
}

// Symbol.bmp: the pictures that stand for the small letters a to z in the status font,
// one 16-dot cell each from the left: a ring, a diamond or a bar by turns.
uint8_t SymbolCells(int x, int y)
{
    const int n = x / 16, dx = x % 16 - 7, dy = y % 16 - 7;
    if (y >= 16 || n >= 26) return 0;
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const uint8_t colour = Cube(5 - n % 4, 2 + n % 4, n % 6);
    switch (n % 3) {
    case 0: return dx * dx + dy * dy <= 36 && dx * dx + dy * dy >= 12 ? colour : 0;
    case 1: return ax + ay <= 6 ? colour : 0;
    default: return ay <= 2 && ax <= 6 ? colour : 0;
    }
}

// The digits 0 to 9 in 3 x 5 blocks of 6-dot squares, in 32-dot cells.
bool Digit(int cell, int cx, int cy)
{
    static const uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
    const int column = (cx - 7) / 6, row = (cy - 1) / 6;
    if (cell < 0 || cell > 9 || cx < 7 || cy < 1 || column > 2 || row > 4) return false;
    return (kDigits[cell] >> (14 - (row * 3 + column))) & 1;
}

bool OnText(const char* text, int dot, int left, int top, int x, int y);

// Word.bmp: the play screen's captions (the stage's start at (0, 0), a replay's at
// (0, 32), the start mark at (160, 0), the clear at (0, 64), game over at (0, 96)),
// each centred in its box, and from rows 128 and 160 the 32-dot digits of the
// counters (digit d at x = 32 * d).
uint8_t WordCells(int x, int y)
{
    if (y >= 128) return Digit(x / 32, x % 32, y % 32) ? (y >= 160 ? Cube(5, 5, 0) : Cube(5, 5, 5)) : 0;
    struct sCaption {
        const char* m_pszText;
        int m_nX, m_nY, m_nW, m_nDot;
        uint8_t m_byColour;
    };
    static const sCaption kCaptions[] = {
        {"STAGE", 0, 0, 128, 3, Cube(5, 5, 5)}, {"GO", 160, 0, 80, 3, Cube(5, 5, 0)},
        {"REPLAY", 0, 32, 128, 3, Cube(3, 5, 5)}, {"CLEAR", 0, 64, 128, 3, Cube(5, 5, 0)},
        {"GAME OVER", 0, 96, 144, 2, Cube(5, 1, 1)},
    };
    for (const sCaption& c : kCaptions) {
        if (x < c.m_nX || x >= c.m_nX + c.m_nW || y < c.m_nY || y >= c.m_nY + 32) continue;
        int letters = 0;
        while (c.m_pszText[letters]) ++letters;
        const int left = c.m_nX + (c.m_nW - (6 * letters - 1) * c.m_nDot) / 2, top = c.m_nY + (32 - 7 * c.m_nDot) / 2;
        if (OnText(c.m_pszText, c.m_nDot, left, top, x, y)) return c.m_byColour;
        if (OnText(c.m_pszText, c.m_nDot, left + 1, top + 1, x, y)) return Cube(0, 0, 0);
    }
    return 0;
}

uint8_t Glyphs(int x, int y)
{
    return ((x % 8) < 6 && (y % 16) < 12 && ((x / 8 + y / 16) % 3 != 0)) ? Cube(5, 5, 5) : 0;
}

// One row (0 to 6) of a 5 x 7 block letter, bit 4 the leftmost column; 0 for a
// space or a letter not drawn here.
int LetterRow(char c, int row)
{
    struct sLetter {
        char m_c;
        uint8_t m_Rows[7];
    };
    static const sLetter kLetters[] = {
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
        {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
        {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}}, {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    };
    if (row < 0 || row > 6) return 0;
    for (const sLetter& l : kLetters) {
        if (l.m_c == c) return l.m_Rows[row];
    }
    return 0;
}

// Whether (x, y) falls on a dot of text written in block letters of dot-sized squares
// from (left, top), letters six squares apart.
bool OnText(const char* text, int dot, int left, int top, int x, int y)
{
    if (x < left || y < top || y >= top + 7 * dot) return false;
    const int advance = 6 * dot, letter = (x - left) / advance, column = (x - left) % advance / dot;
    for (int i = 0; i < letter; ++i) {
        if (!text[i]) return false;
    }
    if (!text[letter] || column >= 5) return false;
    return (LetterRow(text[letter], (y - top) / dot) >> (4 - column)) & 1;
}

// The game's name in 8-dot block letters, centred in the title band.
bool TitleLetters(int x, int y)
{
    constexpr int kDot = 8;
    return OnText("TRELVANE", kDot, (640 - 8 * 6 * kDot + kDot) / 2, 132, x, y);
}

// GameMode.bmp: one 32-dot strip per game kind (new story, continue, challenge, free
// play, replay, options, quit), each its word in 3-dot letters with a shadow.
uint8_t GameModeStrips(int x, int y)
{
    static const char* const kWords[7] = {"START", "CONTINUE", "CHALLENGE", "FREE", "REPLAY", "OPTIONS", "EXIT"};
    const char* word = kWords[y / 32 % 7];
    const int top = y / 32 * 32 + 5;
    if (OnText(word, 3, 4, top, x, y)) return Cube(5, 5, 5);
    if (OnText(word, 3, 4, top, x - 2, y - 2)) return Cube(0, 0, 1);
    return 0;
}

// Title.bmp (24-bit): a dusk sky over hills with a band for the title.
uint32_t TitleColours(int x, int y)
{
    const int hill = 360 + ((x / 4) % 40 < 20 ? (x / 4) % 40 : 40 - (x / 4) % 40);
    if (y > hill) return 0x1E5A28;
    if (y > 120 && y < 200) return TitleLetters(x, y) ? 0xF0D060 : 0x202040;
    const uint32_t r = static_cast<uint32_t>(40 + y * 200 / 480), g = static_cast<uint32_t>(20 + y * 80 / 480),
                   b = static_cast<uint32_t>(120 - y * 80 / 480);
    return (r << 16) | (g << 8) | b;
}

// The stage background (24-bit): sky with bands of cloud that thin out towards the
// middle of the sky. The bands repeat every 320 dots, so the picture, tiled side by
// side as the sky scrolls, shows no seam.
uint32_t SkyColours(int x, int y)
{
    const bool cloud = y < 200 && (x + y * 3) % 320 < 40 * (200 - y) / 200;
    if (cloud) return 0xE8F0FF;
    const uint32_t b = static_cast<uint32_t>(255 - y / 4);
    return (static_cast<uint32_t>(90 + y / 6) << 16) | (static_cast<uint32_t>(150 + y / 8) << 8) | b;
}

uint32_t MapBack(int x, int y)
{
    return ((x / 16 + y / 16) % 2) ? 0x103010 : 0x184018;
}

// Palette.bmp in the layout start-up reads at every depth: its top-left pixel is the
// transparent colour, and rows 8 to 23 hold the 256 entries, entry i at column i % 16
// of row 8 + i / 16 (a true-colour display takes its palette from those pixels, so a
// chart without them would give it other colours than the picture's colour table).
uint8_t PaletteChart(int x, int y)
{
    return y < 8 ? 0 : static_cast<uint8_t>((y - 8) * 16 + x);
}

void WritePictures(cWriter& w)
{
    w.Picture("bmp\\plt\\Palette.bmp", IndexedPicture(16, 24, PaletteChart));
    w.Picture("bmp\\Debug.bmp", IndexedPicture(128, 64, Glyphs));
    w.Picture("bmp\\Symbol.bmp", IndexedPicture(416, 16, SymbolCells));
    w.Picture("bmp\\Word.bmp", IndexedPicture(320, 192, WordCells));
    w.Picture("bmp\\Block.bmp", IndexedPicture(512, 480, BlockChips));
    w.Picture("bmp\\Character1.bmp", IndexedPicture(640, 480, CharaCells));
    // Play loads every character sheet; the demo's characters are all on the first,
    // so the others are empty (transparent) sheets.
    for (int sheet = 2; sheet <= 8; ++sheet) {
        w.Picture("bmp\\Character" + std::to_string(sheet) + ".bmp",
                  IndexedPicture(64, 32, [](int, int) -> uint8_t { return 0; }));
    }
    w.Picture("bmp\\Shot.bmp", IndexedPicture(256, 480, ShotCells));
    w.Picture("bmp\\Item.bmp", IndexedPicture(512, 480, ItemCells));
    w.Picture("bmp\\Item_Mini.bmp", IndexedPicture(256, 240, ItemMini));
    w.Picture("bmp\\Mark.bmp", IndexedPicture(256, 480, MarkCells));
    w.Picture("bmp\\Window.bmp", IndexedPicture(640, 480, WindowGround));
    w.Picture("bmp\\StatusWindow.bmp", IndexedPicture(640, 32, StatusBand));
    w.Picture("bmp\\Accessory.bmp", IndexedPicture(256, 256, AccessoryCells));
    w.Picture("bmp\\GameMode.bmp", IndexedPicture(192, 224, GameModeStrips));
    w.Picture("bmp\\WorldMapChip.bmp", IndexedPicture(160, 64, MapChips));
    w.Picture("bmp\\WorldEvent.bmp", IndexedPicture(64, 128, MapIcons));
    w.Picture("bmp\\Title.bmp", TruePicture(640, 480, TitleColours));
    w.Picture("bmp\\WorldBack.bmp", TruePicture(640, 480, MapBack));
    w.Picture("bmp\\back\\Sky.bmp", TruePicture(640, 480, SkyColours));
}

// ---- sounds and music ----

void WriteSounds(cWriter& w, cDatabase& db)
{
    struct sEffect {
        const char* pszName;
        const char* pszFile;
        int nMs;
        double dFrom, dTo;
        bool bNoise;
    };
    static const sEffect kEffects[] = {
        {"ジャンプ", "wave\\Jump.wav", 180, 300, 900, false},
        {"ショット", "wave\\Shot.wav", 120, 1400, 400, false},
        {"アイテム", "wave\\Item.wav", 220, 900, 1800, false},
        {"クリア", "wave\\Clear.wav", 500, 500, 1000, false},
    };
    for (const sEffect& e : kEffects) {
        w.Bytes(e.pszFile, SynthWave(e.nMs, e.dFrom, e.dTo, e.bNoise));
        cSoundDef def;
        def.m_strName = e.pszName;
        def.m_strFile = e.pszFile;
        db.m_SoundList.push_back(def);
    }
    // The system sounds: cursor, confirm, cancel, ... one short tone or burst each.
    for (size_t i = 0; i < kSystemSoundCount; ++i) {
        const std::string file = "wave\\System" + std::to_string(i) + ".wav";
        w.Bytes(file, SynthWave(60 + static_cast<int>(i) * 10, 600.0 + 80.0 * i, 700.0 + 40.0 * i, i % 5 == 4));
    }

    const std::vector<int> stageTune = {60, 64, 67, 72, 67, 64, 60, 0, 62, 65, 69, 74, 69, 65, 62, 0};
    const std::vector<int> mapTune = {67, 0, 64, 0, 65, 67, 69, 0, 67, 65, 64, 62, 60, 0, 0, 0};
    w.Bytes("bgm\\Stage.ogg", OggTune(stageTune, 160));
    w.Bytes("bgm\\Field.mid", MidiTune(mapTune, 120, 73));
    cBgmDef ogg;
    ogg.m_strName = "ステージ";
    ogg.m_strFile = "bgm\\Stage.ogg";
    ogg.m_nVolume = 80;
    db.m_BgmList.push_back(ogg);
    cBgmDef mid;
    mid.m_strName = "フィールド";
    mid.m_strFile = "bgm\\Field.mid";
    db.m_BgmList.push_back(mid);
}

// ---- definitions ----

cBlockDef Block(int16_t chip, uint8_t hit, uint8_t floorEffect = 0)
{
    cBlockDef b;
    b.SetDefaults();
    b.m_wGraphicIndex = chip;
    b.m_byGraphicKind = 0;
    b.m_byHit = hit;
    b.m_byFloorEffect = floorEffect;
    return b;
}

cFlowCommand Command(uint8_t type, std::vector<int32_t> params, uint16_t tenths = 0)
{
    return MakeCharaCommand(type, std::move(params), tenths);
}

cFlowCommand Walk(uint8_t direction, int16_t speed, uint16_t tenths)
{
    cFlowCommand c = Command(2, {}, tenths);
    c.m_pMove.Make();
    c.m_pMove->m_byDirMode = 0;
    c.m_pMove->m_byDirection = direction;
    c.m_pMove->m_wSpeed = speed;
    return c;
}

cFlowCommand Shot(int16_t speed)
{
    cFlowCommand c = Command(11, {}, 10);
    c.m_wSound = kSoundShot;
    c.m_pShot.Make();
    c.m_pShot->m_byCount = 1;
    c.m_pShot->m_wGraphic = 1;
    c.m_pShot->m_wSpeed = speed;
    c.m_pShot->m_byLifeLimit = 1;
    c.m_pShot->m_wLife = 40;
    c.m_pShot->m_nPower = 1;
    return c;
}

cFlow Flow(uint8_t trigger, std::vector<cFlowCommand> commands)
{
    cFlow f;
    f.m_byTrigger = trigger;
    f.m_vCommands = std::move(commands);
    return f;
}

constexpr uint8_t kTriggerAlways = 0;
constexpr uint8_t kTriggerTouched = 4;   // hit by a character (the hero walking into it)

// Key-condition slots: the directions, then (after the ten direction slots and the
// no-button slot) buttons 1 and 2.
constexpr int kKeyLeft = 1;
constexpr int kKeyRight = 2;
constexpr int kKeyButton1 = 11;
constexpr int kKeyButton2 = 12;
// Walk directions on the map, whichever way the walker faces (0 and 1 are forward
// and back).
constexpr uint8_t kMoveLeft = 2;
constexpr uint8_t kMoveRight = 3;

// A flow run again and again while the key is held (without the hold flag a key
// condition fires once per press).
cFlow HeldKeyFlow(int key, cFlowCommand command)
{
    cFlow f = Flow(kTriggerAlways, {std::move(command)});
    f.m_byKeyHold = 1;
    cKeyCond k;
    k.m_vKeys[static_cast<size_t>(key)] = 1;
    k.m_byAnyLength = 1;
    f.m_vKeyConds.push_back(k);
    return f;
}

// A flow started once per press of the key.
cFlow PressedKeyFlow(int key, std::vector<cFlowCommand> commands)
{
    cFlow f = Flow(kTriggerAlways, std::move(commands));
    cKeyCond k;
    k.m_vKeys[static_cast<size_t>(key)] = 1;
    k.m_byAnyLength = 1;
    f.m_vKeyConds.push_back(k);
    return f;
}

cCharaDef Chara(int16_t cell, int32_t hp)
{
    cCharaDef c;
    c.SetDefaults();
    c.m_byKind = 1;
    c.m_wGraphicIndex = cell;
    c.m_byGraphicKind = 1;
    c.m_nMaxHp = hp;
    c.m_nHeldItem = -1;
    c.m_nScore = 100;
    return c;
}

cCharaDef Hero()
{
    cCharaDef h = Chara(kCellHero, 10);
    h.m_strName = "主人公";
    h.m_byKind = 0;
    h.m_byGroup = 0;   // the player's side; every other character is of side 1
    h.m_byDirection = 1;
    h.m_nPower = 1;
    h.m_nScore = 0;
    // The hero moves only through its own flows: one walk a frame while left or right
    // is held, a jump on button 1 (higher the longer it is held, up to three blocks)
    // and a ball shot ahead on button 2.
    h.m_vFlows.push_back(HeldKeyFlow(kKeyLeft, Walk(kMoveLeft, 30, 1)));
    h.m_vFlows.push_back(HeldKeyFlow(kKeyRight, Walk(kMoveRight, 30, 1)));
    cFlowCommand jump = Command(10, {1, 0, 6, 0, 0});
    jump.m_wSound = kSoundJump;
    h.m_vFlows.push_back(PressedKeyFlow(kKeyButton1, {jump}));
    cFlowCommand shot = Shot(80);
    shot.m_wTime = 3;
    h.m_vFlows.push_back(PressedKeyFlow(kKeyButton2, {shot}));
    // A fall or a hit shows the hero bursting apart before the stage starts again.
    h.m_wDeathEffect = kEffectHeroDeath;
    return h;
}

// A walker pacing left and right.
cCharaDef Walker()
{
    cCharaDef c = Chara(kCellWalker, 2);
    c.m_strName = "テクテク";
    c.m_nPower = 1;
    c.m_vFlows.push_back(Flow(kTriggerAlways, {Walk(0, 10, 20), Walk(1, 10, 20)}));
    return c;
}

// A hopper jumping on the spot.
cCharaDef Hopper()
{
    cCharaDef c = Chara(kCellHopper, 2);
    c.m_strName = "ピョン";
    c.m_nPower = 1;
    cFlowCommand jump = Command(10, {0, 0, 4, 0, 0}, 8);
    jump.m_wSound = kSoundJump;
    c.m_vFlows.push_back(Flow(kTriggerAlways, {jump, Command(1, {}, 10)}));
    return c;
}

// A gunner firing a ball every second and a half.
cCharaDef Gunner()
{
    cCharaDef c = Chara(kCellGunner, 3);
    c.m_strName = "ドカン";
    c.m_vFlows.push_back(Flow(kTriggerAlways, {Shot(40), Command(1, {}, 15)}));
    return c;
}

// A caller summoning a walker (palette entry 1) every four seconds.
cCharaDef Caller()
{
    cCharaDef c = Chara(kCellCaller, 4);
    c.m_strName = "ヨビヨビ";
    cFlowCommand summon = Command(14, {}, 10);
    summon.m_pShot.Make();
    summon.m_pShot->m_byCount = 1;
    summon.m_pShot->m_bySummonPalette = 1;
    summon.m_pShot->m_wSummonIndex = 1;
    c.m_vFlows.push_back(Flow(kTriggerAlways, {Command(1, {}, 30), summon}));
    return c;
}

// The status operation setting one of the character's own variables.
cFlowCommand SetCharaVar(int16_t index, int32_t value)
{
    cFlowCommand c = Command(22, std::vector<int32_t>(18, 0));
    c.m_vParams[0] = 0;   // a status
    c.m_vParams[2] = index;
    c.m_vParams[3] = 0;   // of the character itself
    c.m_vParams[4] = 0;   // its variable
    c.m_vParams[5] = 0;   // set
    c.m_vParams[6] = 0;   // to a constant
    c.m_vParams[7] = value;
    return c;
}

cCond CharaVarIs(int16_t index, int32_t value)
{
    cCond c;
    c.m_byKind = 3;
    c.m_wIndex = index;
    c.m_nValue = value;
    c.m_byOp = 0;   // equal
    return c;
}

// The hero's picture is farther to the side than the distance (in half blocks) from
// either edge of the character's. Only the columns count: a jump straight up, however
// high, leaves the hero as near as it was.
cCond HeroFartherSidewaysThan(int32_t halfBlocks)
{
    cCond c;
    c.m_byKind = 7;
    c.m_byLeftWho = 0;   // the hero
    c.m_nValue = halfBlocks;
    c.m_byShape = 0;     // sideways, on both sides
    c.m_byOp = 1;        // outside it
    return c;
}

// A sign that stops the game with a message until the confirm key: once each time
// the hero comes to it. Its variable 1 is set when the message opens and cleared once
// the hero has walked two blocks clear of it to either side, so standing or jumping
// at the sign after the message does not open it again.
cCharaDef Sign(const std::string& text)
{
    constexpr int16_t kShown = 0;
    cCharaDef c = Chara(kCellSign, 1);
    c.m_strName = "看板";
    c.m_byInvincible = 1;
    c.m_nPower = 0;
    c.m_nScore = 0;
    cFlowCommand message = Command(19, std::vector<int32_t>(18, 0));
    message.m_vParams[0] = 0;   // screen centre
    message.m_vParams[6] = 0;   // until the confirm key
    message.m_vParams[8] = 1;   // the game waits
    message.m_vParams[14] = 1;  // in a window
    message.m_strText = text;
    cFlow show = Flow(kTriggerTouched, {SetCharaVar(kShown, 1), message});
    show.m_vConds = {CharaVarIs(kShown, 0)};
    c.m_vFlows.push_back(show);
    cFlow leave = Flow(kTriggerAlways, {SetCharaVar(kShown, 0)});
    leave.m_vConds = {CharaVarIs(kShown, 1), HeroFartherSidewaysThan(4)};
    c.m_vFlows.push_back(leave);
    return c;
}

// The goal flag: touching it clears the stage to the next one (or by number).
cCharaDef Goal(int32_t destination, int32_t number)
{
    cCharaDef c = Chara(kCellGoal, 1);
    c.m_strName = "ゴール";
    c.m_byInvincible = 1;
    c.m_nPower = 0;
    c.m_nScore = 0;
    cFlowCommand clear = Command(17, {destination, number, 0, 0, 0, 0, 0, 0, 2});
    clear.m_wSound = kSoundClear;
    c.m_vFlows.push_back(Flow(kTriggerTouched, {clear}));
    return c;
}

// A coin adds 10 to the stage's score, which the status bar shows.
cItemDef Coin()
{
    cItemDef i;
    i.SetDefaults();
    i.m_strName = "コイン";
    i.m_wGraphicIndex = 1;
    i.m_byGraphicKind = 2;
    i.m_byGetDisplay = 0;
    i.m_wSound = kSoundItem;
    cFlowCommand score = Command(7, std::vector<int32_t>(18, 0));
    score.m_byKind = 1;          // an item's command
    score.m_vParams[3] = 5;      // the system's
    score.m_vParams[4] = 3;      // score
    score.m_vParams[5] = 1;      // add
    score.m_vParams[7] = 10;
    i.m_vCommands.push_back(score);
    return i;
}

cItemDef Heart()
{
    cItemDef i = Coin();
    i.m_strName = "ハート";
    i.m_wGraphicIndex = 2;
    i.m_byGetDisplay = 1;
    i.m_vCommands.clear();
    return i;
}

template <class Def>
Def At(Def def, int x, int y)
{
    def.m_wX = static_cast<int16_t>(x);
    def.m_wY = static_cast<int16_t>(y);
    return def;
}

// ---- stages ----

struct sStagePlan {
    const char* pszText;
    int nWidth;
    std::vector<int> vPits;            // columns without ground
    int nGoalDestination;              // stage-clear p0
    int nGoalNumber;                   // stage-clear p1
    int nTimeLimit;                    // seconds, 0 none
    std::string strSign;
    int bShowNumber;                   // the start caption's "STAGE" and area number
};

cStageData BuildStage(const sStagePlan& plan)
{
    cStageData s;
    s.Reset();
    s.m_strStageText = plan.pszText;
    s.m_nStageW = plan.nWidth;
    s.m_nStageH = 15;
    s.m_nBoundX = plan.nWidth * 32;
    s.m_nBoundY = 15 * 32;
    s.m_nBgm = 1;
    s.m_nBgmValue = 1;   // the stage piece is a few seconds long: it loops for as long as the stage lasts
    s.m_bShowStatus = 1;
    s.m_bShowStartCaption = plan.bShowNumber;
    s.m_bShowClear = 1;
    s.m_bShowGameOver = 1;
    if (plan.nTimeLimit > 0) {
        s.m_bTimeLimit = 1;
        s.m_nTimeLimit = plan.nTimeLimit;
        s.m_nTimeWarning = 20;
    }

    // Palette: ground, brick, spikes, spring, cloud (passes), prize block.
    s.m_PaletteBlocks.resize(1);
    s.m_PaletteBlocks.push_back(Block(kChipGround, 1));
    s.m_PaletteBlocks.push_back(Block(kChipBrick, 1));
    s.m_PaletteBlocks.push_back(Block(kChipSpikes, 2));
    s.m_PaletteBlocks.push_back(Block(kChipSpring, 1, 1));
    s.m_PaletteBlocks.push_back(Block(kChipCloud, 0));
    cBlockDef prize = Block(kChipPrize, 1);
    prize.m_byItemSource = 2;
    prize.m_wItemIndex = 2;
    s.m_PaletteBlocks.push_back(prize);
    s.m_PaletteCharas.resize(1);
    s.m_PaletteCharas.push_back(Walker());
    s.m_PaletteItems.resize(1);
    s.m_PaletteItems.push_back(Coin());
    s.m_PaletteItems.push_back(Heart());

    auto is_pit = [&](int x) {
        for (int p : plan.vPits) {
            if (p == x) return true;
        }
        return false;
    };
    for (int x = 0; x < plan.nWidth; ++x) {
        if (is_pit(x)) continue;
        s.m_Blocks.push_back(At(s.m_PaletteBlocks[1], x, 13));
        s.m_Blocks.push_back(At(s.m_PaletteBlocks[2], x, 14));
    }
    for (int x = 10; x < 14; ++x) s.m_Blocks.push_back(At(s.m_PaletteBlocks[2], x, 9));
    s.m_Blocks.push_back(At(s.m_PaletteBlocks[6], 12, 9));
    s.m_Blocks.push_back(At(s.m_PaletteBlocks[4], 18, 12));
    s.m_Blocks.push_back(At(s.m_PaletteBlocks[3], 24, 12));
    for (int x = 3; x < plan.nWidth - 2; x += 9) s.m_Blocks.push_back(At(s.m_PaletteBlocks[5], x, 3));

    s.m_Charas.push_back(At(Hero(), 2, 11));
    s.m_Charas.push_back(At(Sign(plan.strSign), 5, 12));
    s.m_Charas.push_back(At(Walker(), 15, 12));
    s.m_Charas.push_back(At(Hopper(), 21, 12));
    s.m_Charas.push_back(At(Gunner(), 28, 12));
    s.m_Charas.push_back(At(Caller(), 34, 12));
    s.m_Charas.push_back(At(Goal(plan.nGoalDestination, plan.nGoalNumber), plan.nWidth - 3, 12));
    // A wall from the ground to the stage's top right behind the flag: a jump over the
    // flag meets the wall and falls back onto the flag, so no way past it misses it.
    for (int x = plan.nWidth - 2; x < plan.nWidth; ++x) {
        for (int y = 0; y < 13; ++y) s.m_Blocks.push_back(At(s.m_PaletteBlocks[2], x, y));
    }
    // Coins on the hero's way, taken by walking on.
    for (int x = 7; x < 10; ++x) s.m_Items.push_back(At(Coin(), x, 12));
    // The heart rests on the bricks, below the start caption's row (block row 7 of
    // the first view, where the caption's transparent dots would show it).
    s.m_Items.push_back(At(Heart(), 11, 8));

    cStageBackground sky;
    sky.SetDefaults();
    sky.m_strFile = "bmp\\back\\Sky.bmp";
    sky.m_dScrollX = 0.25;
    sky.m_dScrollY = 0.0;
    s.m_Backgrounds.assign(1, sky);
    return s;
}

void WriteStages(cWriter& w)
{
    // Each story stage is a point of its own on the world map, so its flag ends the
    // stage (destination 3) instead of going on to the file named like its next area;
    // the challenge stage has no next area and takes the plain next-stage clear.
    // The start caption's number is the area, which is 1 for every stage entered from
    // the map or the stage select: only the first story stage and the first challenge
    // are stage 1, so the others open with the start mark alone.
    const sStagePlan plans[] = {
        {"はじまりの草原", 40, {}, 3, 0, 0,
         "ようこそ！\n矢印キーで歩き、Zでジャンプ（長押しで高く）、\nXで弾を撃ちます。コインを取るとスコアが増えます。\n旗に触れるとステージクリアです。",
         1},
        {"穴だらけの丘", 48, {16, 17, 30, 31}, 3, 0, 300, "穴に落ちないように気をつけて。\nZでジャンプ、Xで弾を撃ちます。", 0},
        {"最後の砦", 56, {20, 21, 22, 40}, 3, 0, 0, "ここを越えればワールドクリア！\nZでジャンプ、Xで弾を撃ちます。", 0},
        {"チャレンジ：駆け抜けろ", 40, {12, 26}, 0, 0, 120, "時間内にゴールを目指せ！\nZでジャンプ、Xで弾を撃ちます。", 1},
    };
    for (size_t i = 0; i < kDemoStageFiles.size() && i < std::size(plans); ++i) {
        cStageData stage = BuildStage(plans[i]);
        w.Record(kDemoStageFiles[i], stage);
    }
}

// ---- game-wide records ----

// The system data is saved against the game's own music list (its save drops every
// screen's music index the list does not reach), so the list the database holds while
// it is written is the demo's.
void WriteSystem(cWriter& w, const std::vector<cBgmDef>& music)
{
    struct sMusicListScope {
        std::vector<cBgmDef> saved;
        explicit sMusicListScope(const std::vector<cBgmDef>& list) : saved(g_Database.m_BgmList)
        {
            g_Database.m_BgmList = list;
        }
        ~sMusicListScope() { g_Database.m_BgmList = std::move(saved); }
    } scope(music);
    cSystemData system;
    system.m_strTitle = "トレルヴェーン・デモ";
    system.m_nChallengeStages = 1;
    system.m_SystemSounds.clear();
    for (size_t i = 0; i < kSystemSoundCount; ++i) system.m_SystemSounds.push_back("wave\\System" + std::to_string(i) + ".wav");
    system.m_BgmIndex.assign(kScreenBgmCount, 2);
    // Space pauses a stage (and opens its pause menu).
    system.m_bPauseKey = 1;
    // The pause menu stands over the stage as it was held, not over the sky alone.
    system.m_bPauseHideStage = 0;
    w.Record(g_DataPaths[DATAPATH_SYSTEM], system);
}

// The view of the world map is 20 x 15 cells with the walker at column 9, row 7 of it,
// and it is not held inside the map: cells beyond the map's edge show nothing. So the
// island the walker goes about lies 9 cells from the map's left edge, 10 from its
// right and 7 from its top and bottom, in water; wherever the walker stands, the view
// lies inside the map.
void WriteWorldMap(cWriter& w)
{
    constexpr int kLandLeft = 9, kLandTop = 7, kLandWidth = 18, kLandHeight = 13;
    constexpr int kLandRight = kLandLeft + kLandWidth - 1, kLandBottom = kLandTop + kLandHeight - 1;
    constexpr int kRoadRow = kLandTop + 6, kRoadLeft = kLandLeft + 2;
    cWorldMap map;
    map.SetDefaults();
    map.SetSize(kLandRight + 11, kLandBottom + 8);
    map.m_strName = "デモの世界";
    map.m_Terrains.clear();
    cMapTerrain grass;
    grass.m_strName = "草原";
    grass.m_nChip = 0;
    cMapTerrain water = grass;
    water.m_strName = "水";
    water.m_nChip = 1;
    water.m_bBlocked = 1;
    cMapTerrain road = grass;
    road.m_strName = "道";
    road.m_nChip = 2;
    map.m_Terrains = {grass, water, road};
    for (int y = 0; y < map.m_nHeight; ++y) {
        for (int x = 0; x < map.m_nWidth; ++x) {
            const bool land = x >= kLandLeft && x <= kLandRight && y >= kLandTop && y <= kLandBottom;
            uint32_t t = land ? 0 : 1;
            if (y == kRoadRow && x >= kRoadLeft && x <= kRoadLeft + 12) t = 2;
            map.m_Cells[map.CellIndex(x, y)] = t;
        }
    }
    map.m_nStartX = kRoadLeft;
    map.m_nStartY = kRoadRow;
    map.m_Points.clear();
    const char* const kFiles[] = {"data\\stg4\\stage1-1.stg4", "data\\stg4\\stage1-2.stg4", "data\\stg4\\stage1-3.stg4"};
    const char* const kNames[] = {"草原", "丘", "砦"};
    for (int i = 0; i < 3; ++i) {
        cMapPoint point;
        point.m_nX = kRoadLeft + 2 + i * 5;
        point.m_nY = kRoadRow;
        point.m_strName = kNames[i];
        point.m_Routes.assign(1, cMapRoute());
        cMapRoute& route = point.m_Routes[0];
        route.m_nRouteKind = MAPROUTE_STAGE;
        route.m_nIcon = 0;
        route.m_nClearFlag = i + 1;
        route.m_nNeedFlag = i;   // the stage before it cleared (0: always open)
        route.m_bReenterable = 1;
        route.m_strCaption = kNames[i];
        route.m_strStageFile = kFiles[i];
        map.m_Points.push_back(point);
    }
    w.Record(g_DataPaths[DATAPATH_WORLD_MAP], map);
}

// Returns the music list written.
std::vector<cBgmDef> WriteDatabaseAndPalette(cWriter& w)
{
    // Entry 0 of each list is reserved; the demo's own entries follow it, so the
    // numbers the stages and commands use are 1, 2, ...
    cDatabase db;
    db.m_SoundList.resize(1);
    db.m_BgmList.resize(1);
    db.m_PictureList.resize(1);
    WriteSounds(w, db);
    // Entry 0 is no effect; entry 1 the hero's death: its picture bursts into four
    // quarters that fly 48 dots apart in 0.8 s.
    db.m_CharaEffectList.resize(1);
    cCharaEffectDef burst;
    burst.m_strName = "破裂";
    burst.m_nKind = 1;
    burst.m_nParam[0] = 8;
    burst.m_nParam[1] = 0;
    burst.m_nParam[2] = 48;
    db.m_CharaEffectList.push_back(burst);
    cPictureDef sky;
    sky.m_strName = "空";
    sky.m_strFile = "bmp\\back\\Sky.bmp";
    db.m_PictureList.push_back(sky);
    w.List(DATAPATH_ANIME_SET, db.m_AnimeSetList);
    w.List(DATAPATH_ANIME, db.m_AnimeList);
    w.List(DATAPATH_BMP_CHARA_EXC, db.m_CharaBmpList);
    w.List(DATAPATH_SWORD_TYPE, db.m_SwordList);
    w.List(DATAPATH_EFFECT, db.m_EffectList);
    w.List(DATAPATH_CHARA_EFFECT, db.m_CharaEffectList);
    w.List(DATAPATH_SCR_EFFECT, db.m_ScrEffectList);
    w.List(DATAPATH_PICTURE, db.m_PictureList);
    w.List(DATAPATH_SOUND, db.m_SoundList);
    w.List(DATAPATH_BGM, db.m_BgmList);

    // The common palette holds the summoned walker too, so a summon naming either
    // palette finds it.
    cCommonPalette palette;
    palette.m_vBlocks.push_back(Block(kChipGround, 1));
    palette.m_vCharas.push_back(Walker());
    palette.m_vItems.push_back(Coin());
    w.Record(g_DataPaths[DATAPATH_COMMON_PALETTE], palette);
    return db.m_BgmList;
}

} // namespace

bool WriteDemoGame(const std::filesystem::path& root, std::string& error)
{
    error.clear();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    SetGameRoot(root.string());
    cWriter w(root, error);
    const std::vector<cBgmDef> music = WriteDatabaseAndPalette(w);
    WriteSystem(w, music);
    WriteWorldMap(w);
    WriteStages(w);
    WritePictures(w);
    // No frame-rate text: its figures follow the machine's speed, and the demo's
    // screenshots compare whole frames.
    w.Text("System.ini", "WindowMode=1\nDirect3D=1\nShowFps=0\nExit\n");
    InvalidatePathCache();
    return w.Ok();
}

} // namespace tv::demo
