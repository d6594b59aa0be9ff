/*
 * Fills the start settings from a key list and then from the user's text file. The list's order
 * ties the two together: an entry's name is looked up in the list, and the position found selects
 * the field to write. Defaults must go in first, since parsing changes just the fields the text
 * names. Entries are stored as they are read, so a parse that fails late has already altered the
 * settings, and the start-up reader sets the defaults again.
 */
#include "shell/system_ini.h"

#include <limits>

#include "base/file_io.h"
#include "base/sjis.h"
#include "kernel/checked_access.h"
#include "kernel/log.h"

namespace tv {

SystemIniSettings g_SystemIni;

namespace {

// The key list comes from the system data file, so its length is data: an entry
// that is not there is logged like every other bad index and reads as empty.
const cIniKey& KeyAt(const std::vector<cIniKey>& keys, size_t index)
{
    // Static, because the caller receives a reference that must outlive this call.
    static const cIniKey s_Empty;
    if (index < keys.size()) return keys[index];
    ReportBadVectorIndex(static_cast<int>(index), keys.size(), sizeof(cIniKey), "System.ini key", static_cast<int>(index));
    return s_Empty;
}

// Names must match exactly, including case. A later entry for the same key overwrites an earlier
// one, but a FreeStage value of unsuitable length leaves the previous text in place.
void ApplyEntry(const std::string& key, const std::string& value, SystemIniSettings& settings,
                const std::vector<cIniKey>& keys)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].m_strName != key) continue;
        if (i == INIKEY_FREE_STAGE) {
            if (value.size() >= kFreeStageMinLength && value.size() <= kFreeStageMaxLength) {
                settings.strFreeStage = value;
            }
        } else if (int32_t* setting = SystemIniIntSetting(settings, i)) {
            *setting = SaturatingAtoi(value);
        }
        return;   // the first equal name decides, even when it feeds nothing
    }
}

} // namespace

int32_t* SystemIniIntSetting(SystemIniSettings& settings, size_t keyIndex)
{
    switch (keyIndex) {
    case INIKEY_DIRECT3D: return &settings.nDirect3D;
    case INIKEY_WINDOW_MODE: return &settings.nWindowMode;
    case INIKEY_BPP: return &settings.nBpp;
    case INIKEY_VSYNC: return &settings.nVSync;
    case INIKEY_D3D_FONT_CACHE: return &settings.nD3DFontCache;
    case INIKEY_DD_FONT_CACHE: return &settings.nDDFontCache;
    case INIKEY_DD_VIDEO_STRETCH: return &settings.nDDVideoStretch;
    case INIKEY_SHOW_FPS: return &settings.nShowFps;
    case INIKEY_ENGLISH: return &settings.nEnglish;
    case INIKEY_MIDI_DIRECT_MUSIC: return &settings.nMidiDirectMusic;
    default: return nullptr;
    }
}

void SetSystemIniDefaults(SystemIniSettings& settings, const std::vector<cIniKey>& keys)
{
    // Runs to the fixed count, not keys.size(), so a short list is reported for each missing
    // position.
    for (size_t i = 0; i < kIniKeyCount; ++i) {
        const cIniKey& key = KeyAt(keys, i);
        if (i == INIKEY_FREE_STAGE) {
            settings.strFreeStage = key.m_strText;
            SjisTruncate(settings.strFreeStage, kFreeStageMaxLength);
        } else if (int32_t* setting = SystemIniIntSetting(settings, i)) {
            *setting = key.m_nValue;
        }
    }
}

// Text without leading digits gives 0, so "abc" overwrites a default with 0. "1\r" gives 1, which
// makes the CR kept in a value harmless for numbers.
int32_t SaturatingAtoi(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // Held in 64 bits because the negative limit, 2147483648, does not fit int32_t. "-2147483649"
    // reaches the limit at its last digit and returns -2147483648.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value >= limit) {
            value = limit;
            // The rest of the digits cannot bring it back into range.
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int ParseSystemIniText(const std::vector<uint8_t>& bytes, SystemIniSettings& settings,
                       const std::vector<cIniKey>& keys)
{
    size_t pos = 0;
    std::string key;
    std::string value;
    for (int entry = 0; entry < kSystemIniMaxEntries; ++entry) {
        key.clear();
        bool haveValue = false;
        while (!haveValue) {
            // Bytes that run out before "=" or an end mark make the result 0, even for a last line
            // "Exit" without LF.
            if (pos >= bytes.size()) return 0;
            const char c = static_cast<char>(bytes[pos++]);
            if (c == '\t' || c == '\r' || c == ' ') continue;
            if (c == '=') {
                haveValue = true;
            } else if (c == '\0') {
                return 1;
            } else if (c == '\n') {
                if (key == "Exit") return 1;
                break;   // a line without "=": the next entry begins
            } else {
                key.push_back(c);
            }
        }
        if (!haveValue) continue;

        value.clear();
        while (pos < bytes.size()) {
            const char c = static_cast<char>(bytes[pos++]);
            // The ending character is consumed, and what follows is read as the next key. After "1
            // // note" the key becomes "//note", which the LF discards, but a "=" in that remark
            // would make it an entry.
            if (c == ' ' || c == '\t' || c == '/' || c == '\n' || c == '\0') break;
            value.push_back(c);
        }
        ApplyEntry(key, value, settings, keys);
    }
    return 1;
}

int ParseSystemIni(const std::string& gamePath, SystemIniSettings& settings,
                   const std::vector<cIniKey>& keys)
{
    std::vector<uint8_t> bytes;
    if (ReadGameFile(gamePath, bytes) != ReadResult::Ok) return 0;
    return ParseSystemIniText(bytes, settings, keys);
}

bool ReadSystemIni(SystemIniSettings& settings, const std::vector<cIniKey>& keys)
{
    SetSystemIniDefaults(settings, keys);
    if (ParseSystemIni("System.ini", settings, keys)) return true;
    AppendReportLogBox("System.ini の読み込みに失敗しました！");
    // Removes entries stored before the parse failed.
    SetSystemIniDefaults(settings, keys);
    return false;
}

} // namespace tv
