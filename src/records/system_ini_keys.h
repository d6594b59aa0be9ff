#pragma once
// The System.ini key list: which names System.ini knows and their built-in values.
// The list belongs to the project's system data (data\System.dat), which may rename
// keys or change defaults; a key's position in the list decides which setting it
// feeds. The system data (screens/system_data.h, g_SystemData.m_IniKeys) holds the
// list a game uses; DefaultIniKeys() is the built-in list its defaults start from.
#include <cstdint>
#include <string>
#include <vector>

#include "records/data_record.h"

namespace tv {

inline constexpr size_t kIniKeyCount = 11;

// Positions in the key list.
enum IniKeyIndex : size_t {
    INIKEY_DIRECT3D = 0,
    INIKEY_WINDOW_MODE = 1,
    INIKEY_BPP = 2,
    INIKEY_VSYNC = 3,
    INIKEY_D3D_FONT_CACHE = 4,
    INIKEY_DD_FONT_CACHE = 5,
    INIKEY_DD_VIDEO_STRETCH = 6,
    INIKEY_SHOW_FPS = 7,
    INIKEY_FREE_STAGE = 8,
    INIKEY_ENGLISH = 9,
    INIKEY_MIDI_DIRECT_MUSIC = 10,
};

// One key of the list: its name, the kind of value (0 integer, 1 text) and the
// default of that kind.
class cIniKey : public cTypedRecord<cIniKey> {
public:
    int32_t m_nKeyKind = 0;
    std::string m_strName;
    int32_t m_nValue = 0;
    std::string m_strText;

    void Fields(cFieldVisitor& v, uint32_t version) override;

    void SetInt(const std::string& name, int32_t value);
    void SetText(const std::string& name, const std::string& text);
};

// The eleven built-in keys: "Direct3D" 2, "WindowMode" 0, "Bpp" 0, "VSync" 2,
// "D3D_FontCache" 0, "DD_FontCache" 1, "DD_VideoStretch" 0, "ShowFps" 1,
// "FreeStage" "", "English" 0, "Midi_DirectMusic" 1.
std::vector<cIniKey> DefaultIniKeys();

} // namespace tv
