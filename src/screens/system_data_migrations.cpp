// What a System.dat of an older editor needs after it is read: settings that did
// not exist get the value that keeps the old behaviour, and lists that grew get
// their new entries at the place the newer editor puts them.
#include <cstddef>
#include <string>
#include <vector>

#include "screens/system_data.h"
#include "screens/system_data_added_settings.h"

namespace tv {
namespace {

// The list is made exactly count long (new entries default), then the entries from
// index on move one place towards the end (the last drops off) and value takes
// index.
template <class T>
void InsertAt(std::vector<T>& list, size_t count, size_t index, const T& value)
{
    list.resize(count);
    if (index >= list.size()) return;
    for (size_t i = list.size() - 1; i > index; --i) list[i] = list[i - 1];
    list[index] = value;
}

template <class T>
void SetAt(std::vector<T>& list, size_t count, size_t index, const T& value)
{
    list.resize(count);
    if (index < list.size()) list[index] = value;
}

cIniKey IntKey(const char* name, int32_t value)
{
    cIniKey key;
    key.SetInt(name, value);
    return key;
}

} // namespace

void cSystemData::Migrate(uint32_t fileVersion)
{
    const uint32_t v = fileVersion;
    if (v >= g_DataVersion) return;

    // The settings an older file does not hold, each with its old value (only the
    // full-colour switch is read by the steps below, after it is set here as before).
    for (const sAddedSetting& s : kAddedSettings) {
        if (v < s.nFirstVersion) this->*s.pField = s.nOldValue;
    }

    if (v < 168) InsertAt<uint8_t>(m_CarriedStatus, kStatusKindCount, 16, 1);
    if (v < 169) {
        InsertAt(m_MapMenu, 4, 1, cCmd("オートセーブ"));
        InsertAt<std::string>(m_Texts, kSystemTextCount, 12, "保存先が不明です！一度は「セーブ」して下さい！");
        InsertAt<std::string>(m_Texts, kSystemTextCount, 12, "オートセーブＯＦＦ");
        InsertAt<std::string>(m_Texts, kSystemTextCount, 12, "オートセーブＯＮ");
    }
    if (v < 181) {
        for (cGameModeInfo& mode : m_GameModes) {
            mode.m_Genres.resize(cGameModeInfo::kGenreCount);
            mode.m_Genres[3] = 0;
            mode.m_Genres[4] = 0;
        }
        InsertAt<std::string>(m_Texts, kSystemTextCount, 8, "残りHP");
        InsertAt<std::string>(m_Texts, kSystemTextCount, 9, "残りSP");
    }
    if (v < 187) {
        m_TransparentRgb[0] = 0;
        m_TransparentRgb[1] = 177;
        m_TransparentRgb[2] = 0;
    }
    if (v < 191) m_UnlimitedLives = {0, 0, 0, 1};
    if (v < 193) {
        InsertAt<std::string>(m_Texts, kSystemTextCount, 22, "リトライ");
        InsertAt<std::string>(m_Texts, kSystemTextCount, 23, "マップへ戻る");
    }
    if (v < 201) InsertAt<uint8_t>(m_CarriedStatus, kStatusKindCount, 14, 0);
    if (v < 202) m_BgmFlag.assign(kScreenBgmCount, 1);
    if (v < 210) InsertAt<uint8_t>(m_CarriedStatus, kStatusKindCount, 9, 0);
    if (v < 286) {
        InsertAt(m_IniKeys, kIniKeyCount, INIKEY_DIRECT3D, IntKey("Direct3D", 1));
        // Synchronisation knew only off, on and automatic.
        cIniKey& vsync = m_IniKeys[INIKEY_VSYNC];
        if (vsync.m_nValue >= 3) vsync.m_nValue = 2;
    }
    if (v < 289) m_bPaletteCycle = m_bFullColour == 0 ? 1 : 0;
    if (v < 501) m_LostOnDeath.assign(kStatusKindCount, 0);
    if (v < 567) InsertAt(m_IniKeys, kIniKeyCount, 4, IntKey("DD_VideoStretch", 0));
    if (v < 568) {
        InsertAt(m_IniKeys, kIniKeyCount, 4, IntKey("D3D_FontCache", 0));
        InsertAt(m_IniKeys, kIniKeyCount, 5, IntKey("DD_FontCache", 1));
    }
    if (v < 587) {
        m_Hud.resize(5);
        for (size_t entry : {HUD_HP, HUD_SP}) {
            m_Hud[entry].m_nLowLevel = 33;
            m_Hud[entry].m_bLowPercent = 1;
        }
    }
    if (v < 637) m_bCompat637 = v <= 616 ? 1 : 0;
    if (v < 672) SetAt(m_IniKeys, kIniKeyCount, INIKEY_ENGLISH, IntKey("English", 0));
    if (v < 756) InsertAt<std::string>(m_Texts, kSystemTextCount, 22, "マップへ戻る");
    if (v < 833 && v >= 817) m_bCompat833 = 1;
    if (v < 842) SetAt(m_IniKeys, kIniKeyCount, INIKEY_MIDI_DIRECT_MUSIC, IntKey("Midi_DirectMusic", 1));
    if (v < 845) m_bCompat845d = v >= 656 ? 1 : 0;
}

} // namespace tv
