#pragma once
// The key-state table and the joystick readings the input code polls. The UI thread
// fills them from the window system's events (platform/sdl, or tests set them
// directly); any thread reads them. Keys are indexed by Windows virtual-key codes,
// because the key configuration file stores those.
#include <cstdint>

namespace tv {

// Virtual-key codes the program names.
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_F1 = 112;
constexpr int VK_LSHIFT = 160;
constexpr int VK_RSHIFT = 161;
constexpr int VK_LCONTROL = 162;
constexpr int VK_RCONTROL = 163;
constexpr int VK_LMENU = 164;
constexpr int VK_RMENU = 165;

// --- keyboard ---
// UI thread (or tests): a key went down or up. Codes outside 1..255 are ignored.
// The left and right modifier keys also drive the shared code (VK_SHIFT held while
// either shift key is).
void SetKeyHeld(int vk, bool held);
// Any thread: the key is held now (what the high bit of the asynchronous key state meant).
bool IsKeyHeld(int vk);
// Every key up (focus lost, tests).
void ReleaseAllKeys();

// The one table from keyboard scan codes (USB HID usage numbers, as SDL numbers its
// scan codes) to virtual-key codes; 0 for a scan code without one.
int VirtualKeyFromScancode(int scancode);

// --- joysticks ---
constexpr int kMaxJoysticks = 16;

// One joystick reading as the input code reads it: X and Y from 0 (left, up) to
// 65535 (right, down) with 32767 at rest, and the button bits (bit i = button i + 1).
struct sJoyReading {
    uint32_t uX = 32767;
    uint32_t uY = 32767;
    uint32_t uButtons = 0;
};

// UI thread: joystick id is connected with this reading, or gone (connected false).
void SetJoystick(int id, bool connected, const sJoyReading& reading = {});
// Any thread: false when no joystick with that id is connected (a failed read).
bool ReadJoystick(int id, sJoyReading& out);
// Every joystick gone (tests, shut-down).
void DisconnectAllJoysticks();

} // namespace tv
