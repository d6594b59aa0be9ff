/*
 * Fills the key configuration block that the input polls read. Start-up writes the defaults first
 * and decodes the file over them, so fields the file doesn't reach keep usable values. The counts
 * are checked after decoding, whether they came from the file or were already in the block.
 */
#include "sound_input/key_config.h"

#include <cstring>
#include <vector>

#include "base/file_io.h"
#include "base/input_state.h"
#include "kernel/log.h"

namespace tv {

KeyConfig g_KeyConfig;

namespace {

// In slot order, left, right, up, down and then the buttons; PollConfigured relies on the
// directions being the first four.
constexpr int16_t kDefaultCodes[kKeyBindingSlots] = {37, 39, 38, 40, 90, 88, 67, 86, 65, 83, 68, 70};

// Little-endian fields from the file bytes, independent of the host's layout.
int32_t ReadI32(const uint8_t* p)
{
    // The bytes are widened to unsigned before shifting, so a high top byte is not shifted into
    // the sign bit of an int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

int16_t ReadI16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void Decode(const uint8_t* bytes, size_t size, KeyConfig& block)
{
    for (int i = 0; i < kKeyBindingSlots; ++i) {
        size_t at = static_cast<size_t>(i) * 8;
        // A field is replaced only when all its bytes are present. A 14-byte file sets slot 0
        // whole and the device and code of slot 1, leaving the padding of slot 1 and everything
        // after it alone.
        if (at + 4 <= size) block.m_Bindings[i].nDevice = ReadI32(bytes + at);
        if (at + 6 <= size) block.m_Bindings[i].nCode = ReadI16(bytes + at + 4);
        if (at + 7 <= size) block.m_Bindings[i].uPad[0] = bytes[at + 6];
        if (at + 8 <= size) block.m_Bindings[i].uPad[1] = bytes[at + 7];
    }
    // The three counts follow the bindings, at 12 * 8 = 96.
    if (size >= 100) block.m_nBindingCount = ReadI32(bytes + 96);
    if (size >= 104) block.m_nJoyCount = ReadI32(bytes + 100);
    if (size >= 108) block.m_bUseBindings = ReadI32(bytes + 104);
}

} // namespace

void DefaultKeyConfig(KeyConfig& block)
{
    for (int i = 0; i < kKeyBindingSlots; ++i) {
        block.m_Bindings[i] = KeyBinding{};
        block.m_Bindings[i].nDevice = kKeyDeviceKeyboard;
        block.m_Bindings[i].nCode = kDefaultCodes[i];
    }
    block.m_nBindingCount = 12;
    block.m_nJoyCount = 1;
    block.m_bUseBindings = 0;
}

int LoadKeyConfig(const std::string& gamePath, KeyConfig& block)
{
    std::vector<uint8_t> bytes;
    if (ReadGameFile(gamePath, bytes) != ReadResult::Ok) return 0;
    // Bytes past the block are ignored, so a longer file loads without a report line.
    size_t size = bytes.size() < sizeof(KeyConfig) ? bytes.size() : sizeof(KeyConfig);
    Decode(bytes.data(), size, block);
    if (size < sizeof(KeyConfig))
        AppendReportLogErr("%s is %d bytes, shorter than %d: the rest keeps its values", gamePath.c_str(),
                           static_cast<int>(size), static_cast<int>(sizeof(KeyConfig)));
    // Too small and too large both end at 12: a count of 3 is not raised to 4. The block is
    // changed here, so later readers see the corrected value.
    if (block.m_nBindingCount < 4 || block.m_nBindingCount > kKeyBindingSlots) {
        AppendReportLogErr("%s: binding count %d is out of range 4..%d; %d is used", gamePath.c_str(),
                           block.m_nBindingCount, kKeyBindingSlots, kKeyBindingSlots);
        block.m_nBindingCount = kKeyBindingSlots;
    }
    if (block.m_nJoyCount < 0 || block.m_nJoyCount > kMaxJoysticks) {
        AppendReportLogErr("%s: joystick count %d is out of range 0..%d; 1 is used", gamePath.c_str(),
                           block.m_nJoyCount, kMaxJoysticks);
        block.m_nJoyCount = 1;
    }
    return 1;
}

void StartUpKeyConfig(const std::string& gamePath)
{
    DefaultKeyConfig(g_KeyConfig);
    LoadKeyConfig(gamePath, g_KeyConfig);
}

} // namespace tv
