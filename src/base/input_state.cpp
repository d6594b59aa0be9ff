#include "base/input_state.h"

#include <array>
#include <atomic>

namespace tv {

namespace {

std::array<std::atomic<uint8_t>, 256> s_Keys{};

// A reading packed into one word, so that a reader never sees X of one event with Y
// of another: bits 0-15 X, 16-31 Y, 32-63 buttons.
// Connection is its own flag.
std::array<std::atomic<uint64_t>, kMaxJoysticks> s_JoyWords{};
std::array<std::atomic<bool>, kMaxJoysticks> s_JoyConnected{};

uint64_t Pack(const sJoyReading& r)
{
    uint64_t x = r.uX > 65535 ? 65535 : r.uX;
    uint64_t y = r.uY > 65535 ? 65535 : r.uY;
    return x | (y << 16) | (static_cast<uint64_t>(r.uButtons) << 32);
}

struct sModifierPair {
    int nShared, nLeft, nRight;
};
constexpr sModifierPair kModifiers[] = {
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    {VK_MENU, VK_LMENU, VK_RMENU},
};

// Scan code (USB HID usage) -> virtual-key code. Unlisted entries are 0.
struct sScanRow {
    uint16_t uScan;
    uint8_t uVk;
};
constexpr sScanRow kScanRows[] = {
    // letters A..Z are 4..29, digits 1..9 are 30..38 and 0 is 39 (filled below)
    {40, 13},   // Return
    {41, 27},   // Escape
    {42, 8},    // Backspace
    {43, 9},    // Tab
    {44, 32},   // Space
    {45, 189},  // - (OEM minus)
    {46, 187},  // = (OEM plus); ^ on a Japanese keyboard
    {47, 219},  // [ ; @ on a Japanese keyboard
    {48, 221},  // ]
    {49, 220},  // backslash
    {50, 221},  // non-US # (] on a Japanese keyboard)
    {51, 186},  // ;
    {52, 222},  // '
    {53, 192},  // `
    {54, 188},  // ,
    {55, 190},  // .
    {56, 191},  // /
    {57, 20},   // Caps Lock
    {70, 44},   // Print Screen
    {71, 145},  // Scroll Lock
    {72, 19},   // Pause
    {73, 45},   // Insert
    {74, 36},   // Home
    {75, 33},   // Page Up
    {76, 46},   // Delete
    {77, 35},   // End
    {78, 34},   // Page Down
    {79, 39},   // Right
    {80, 37},   // Left
    {81, 40},   // Down
    {82, 38},   // Up
    {83, 144},  // Num Lock
    {84, 111},  // keypad /
    {85, 106},  // keypad *
    {86, 109},  // keypad -
    {87, 107},  // keypad +
    {88, 13},   // keypad Enter
    {99, 110},  // keypad .
    {100, 226}, // non-US backslash
    {101, 93},  // Application
    {133, 108}, // keypad , (separator)
    {135, 226}, // International 1 (ro)
    {136, 21},  // International 2 (katakana/hiragana): kana
    {137, 220}, // International 3 (yen)
    {138, 28},  // International 4 (henkan): convert
    {139, 29},  // International 5 (muhenkan): non-convert
    {144, 21},  // Lang 1
    {145, 25},  // Lang 2
    {224, 162}, // left Ctrl
    {225, 160}, // left Shift
    {226, 164}, // left Alt
    {227, 91},  // left GUI
    {228, 163}, // right Ctrl
    {229, 161}, // right Shift
    {230, 165}, // right Alt
    {231, 92},  // right GUI
};

struct sScanTable {
    std::array<uint8_t, 512> uVk{};
    constexpr sScanTable()
    {
        for (int i = 0; i < 26; ++i) uVk[4 + i] = static_cast<uint8_t>('A' + i);
        for (int i = 0; i < 9; ++i) uVk[30 + i] = static_cast<uint8_t>('1' + i);
        uVk[39] = '0';
        for (int i = 0; i < 12; ++i) uVk[58 + i] = static_cast<uint8_t>(112 + i);   // F1..F12
        for (int i = 0; i < 12; ++i) uVk[104 + i] = static_cast<uint8_t>(124 + i);  // F13..F24
        for (int i = 0; i < 9; ++i) uVk[89 + i] = static_cast<uint8_t>(97 + i);    // keypad 1..9
        uVk[98] = 96;                                                               // keypad 0
        for (const sScanRow& r : kScanRows) uVk[r.uScan] = r.uVk;
    }
};
constexpr sScanTable kScanTable;

} // namespace

void SetKeyHeld(int vk, bool held)
{
    if (vk <= 0 || vk > 255) return;
    s_Keys[static_cast<size_t>(vk)].store(held ? 1 : 0);
    for (const sModifierPair& m : kModifiers) {
        if (vk == m.nLeft || vk == m.nRight) {
            bool any = s_Keys[static_cast<size_t>(m.nLeft)].load() || s_Keys[static_cast<size_t>(m.nRight)].load();
            s_Keys[static_cast<size_t>(m.nShared)].store(any ? 1 : 0);
        }
    }
}

bool IsKeyHeld(int vk)
{
    if (vk <= 0 || vk > 255) return false;
    return s_Keys[static_cast<size_t>(vk)].load() != 0;
}

void ReleaseAllKeys()
{
    for (auto& k : s_Keys) k.store(0);
}

int VirtualKeyFromScancode(int scancode)
{
    if (scancode < 0 || scancode >= static_cast<int>(kScanTable.uVk.size())) return 0;
    return kScanTable.uVk[static_cast<size_t>(scancode)];
}

void SetJoystick(int id, bool connected, const sJoyReading& reading)
{
    if (id < 0 || id >= kMaxJoysticks) return;
    s_JoyWords[static_cast<size_t>(id)].store(Pack(reading));
    s_JoyConnected[static_cast<size_t>(id)].store(connected);
}

bool ReadJoystick(int id, sJoyReading& out)
{
    if (id < 0 || id >= kMaxJoysticks) return false;
    if (!s_JoyConnected[static_cast<size_t>(id)].load()) return false;
    uint64_t w = s_JoyWords[static_cast<size_t>(id)].load();
    out.uX = static_cast<uint32_t>(w & 0xFFFF);
    out.uY = static_cast<uint32_t>((w >> 16) & 0xFFFF);
    out.uButtons = static_cast<uint32_t>(w >> 32);
    return true;
}

void DisconnectAllJoysticks()
{
    for (int i = 0; i < kMaxJoysticks; ++i) SetJoystick(i, false);
}

} // namespace tv
