#pragma once
// The key configuration: the 108-byte block of user_data\KeyConfig.dat. Read once at
// start, never written by the runtime.
#include <cstdint>
#include <string>

namespace tv {

constexpr int32_t kKeyDeviceKeyboard = 8;
// Joystick codes of a binding; any other code is a mask of joystick buttons.
constexpr int16_t kJoyCodeLeft = 256;
constexpr int16_t kJoyCodeRight = 512;
constexpr int16_t kJoyCodeUp = 1024;
constexpr int16_t kJoyCodeDown = 2048;
constexpr int kKeyBindingSlots = 12;   // left, right, up, down, buttons 1-8

struct KeyBinding {
    int32_t nDevice = kKeyDeviceKeyboard;   // 8 keyboard, else a joystick id
    int16_t nCode = 0;                      // virtual key, or joystick code/mask
    uint8_t uPad[2] = {0, 0};
};
static_assert(sizeof(KeyBinding) == 8);

struct KeyConfig {
    KeyBinding m_Bindings[kKeyBindingSlots];
    int32_t m_nBindingCount = 12;   // directions + buttons
    int32_t m_nJoyCount = 1;        // joysticks polled: ids 0 .. count - 1
    int32_t m_bUseBindings = 0;     // 0 fixed map, 1 the bindings above
};
static_assert(sizeof(KeyConfig) == 108);

extern KeyConfig g_KeyConfig;

// 1 when the file opened, 0 when it did not. Reads up to 108 bytes over the block: a
// shorter file leaves the rest of the block as it was (and says so in the report log).
// Counts outside what the block can hold are brought into range with a report line,
// so the polls never index past the 12 bindings.
int LoadKeyConfig(const std::string& gamePath, KeyConfig& block);
// The default bindings: arrow keys, Z X C V A S D F, one joystick, bindings off.
void DefaultKeyConfig(KeyConfig& block);
// Start-up's step: the defaults, then the file over them (a missing or short file
// keeps the defaults where it gives nothing).
void StartUpKeyConfig(const std::string& gamePath);

} // namespace tv
