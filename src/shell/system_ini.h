#pragma once
// System.ini: the user-edited text file that picks the drawing back end, window
// mode, depth, synchronisation, font caches, the frame-rate display, a stage to play
// at start, English texts and the MIDI device. Read once at start; never written.
//
// Format: entries "key=value". Blanks, tabs and CRs inside a key are dropped; a value
// ends at a blank, tab, "/", LF or 0 byte (a CR stays in it), so a comment may follow
// a blank. A line "Exit" or a 0 byte in a key ends the file; a file that ends
// without either is unreadable as a whole.
#include <cstdint>
#include <string>
#include <vector>

#include "records/system_ini_keys.h"

namespace tv {

struct SystemIniSettings {
    int32_t nDirect3D = 0;          // 0 DirectDraw, 1 Direct3D, 2+ ask at start
    int32_t nWindowMode = 0;        // 0 full screen, else a window (2: resizable)
    int32_t nBpp = 0;               // 0 automatic
    int32_t nVSync = 0;             // 0 off, 1 on, 2 automatic
    int32_t nD3DFontCache = 0;
    int32_t nDDFontCache = 0;
    int32_t nDDVideoStretch = 0;
    int32_t nShowFps = 0;
    int32_t nEnglish = 0;
    int32_t nMidiDirectMusic = 0;
    std::string strFreeStage;       // at most kFreeStageMaxLength characters

    bool operator==(const SystemIniSettings&) const = default;
};

inline constexpr size_t kFreeStageMinLength = 2;
inline constexpr size_t kFreeStageMaxLength = 259;
inline constexpr int kSystemIniMaxEntries = 10000;

extern SystemIniSettings g_SystemIni;

// The integer setting a key-list position feeds, or null (FreeStage, beyond 10).
int32_t* SystemIniIntSetting(SystemIniSettings& settings, size_t keyIndex);

// The key list's defaults into the settings by position. A list shorter than eleven
// entries is a checked-access failure (logged, the program asked to close) and the
// missing entries give 0 and "".
void SetSystemIniDefaults(SystemIniSettings& settings, const std::vector<cIniKey>& keys);

// Parses the bytes of a System.ini over the settings: 1 read, 0 unreadable.
int ParseSystemIniText(const std::vector<uint8_t>& bytes, SystemIniSettings& settings,
                       const std::vector<cIniKey>& keys);

// Reads the game file and parses it; 0 when it is missing or unreadable.
int ParseSystemIni(const std::string& gamePath, SystemIniSettings& settings,
                   const std::vector<cIniKey>& keys);

// Start-up's reading: defaults, then "System.ini"; an unreadable file is reported
// ("System.ini の読み込みに失敗しました！") and leaves the defaults alone.
bool ReadSystemIni(SystemIniSettings& settings, const std::vector<cIniKey>& keys);

// atoi's reading (leading white space, a sign, digits; the rest ignored), clamped
// to the 32-bit range instead of overflowing.
int32_t SaturatingAtoi(const std::string& text);

} // namespace tv
