// What a System.dat of an older editor needs after it is read: settings that did
// not exist get the value that keeps the old behaviour, and lists that grew get
// their new entries at the place the newer editor puts them.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "screens/system_data.h"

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

    if (v < 113) m_bKeepMarkedFlows = 0;
    if (v < 157) m_bTitlePictureMenu = 0;
    if (v < 167) m_bMapShowScore = m_bMenuShowTotal = m_bSelectShowHigh = m_bSelectShowTotal = 1;
    if (v < 168) InsertAt<uint8_t>(m_CarriedStatus, kStatusKindCount, 16, 1);
    if (v < 169) {
        InsertAt(m_MapMenu, 4, 1, cCmd("オートセーブ"));
        InsertAt<std::string>(m_Texts, kSystemTextCount, 12, "保存先が不明です！一度は「セーブ」して下さい！");
        InsertAt<std::string>(m_Texts, kSystemTextCount, 12, "オートセーブＯＦＦ");
        InsertAt<std::string>(m_Texts, kSystemTextCount, 12, "オートセーブＯＮ");
    }
    if (v < 170) m_nFontParam = 0;
    if (v < 181) {
        for (cGameModeInfo& mode : m_GameModes) {
            mode.m_Genres.resize(cGameModeInfo::kGenreCount);
            mode.m_Genres[3] = 0;
            mode.m_Genres[4] = 0;
        }
        InsertAt<std::string>(m_Texts, kSystemTextCount, 8, "残りHP");
        InsertAt<std::string>(m_Texts, kSystemTextCount, 9, "残りSP");
    }
    if (v < 184) m_bReplay = 1;
    if (v < 185) m_bScoreExtend = 1;
    if (v < 187) {
        m_bFullColour = 0;
        m_TransparentRgb[0] = 0;
        m_TransparentRgb[1] = 177;
        m_TransparentRgb[2] = 0;
    }
    if (v < 188) m_bRetryResetStory = m_bRetryResetChallenge = m_bRetryResetFree = 1;
    if (v < 191) {
        m_UnlimitedLives = {0, 0, 0, 1};
        m_bStoryContinue = 0;
        m_bMapShowLives = 0;
    }
    if (v < 192) m_bRetryResetSingle = 1;
    if (v < 193) {
        InsertAt<std::string>(m_Texts, kSystemTextCount, 22, "リトライ");
        InsertAt<std::string>(m_Texts, kSystemTextCount, 23, "マップへ戻る");
    }
    if (v < 201) InsertAt<uint8_t>(m_CarriedStatus, kStatusKindCount, 14, 0);
    if (v < 202) m_BgmFlag.assign(kScreenBgmCount, 1);
    if (v < 205) m_nFontFace = 60;
    if (v < 210) InsertAt<uint8_t>(m_CarriedStatus, kStatusKindCount, 9, 0);
    if (v < 214) m_bCompat214 = 1;
    if (v < 224) m_bStoryPauseRetry = m_bChallengePauseRetry = 0;
    if (v < 261) m_bCompat261 = 1;
    if (v < 272) m_bCompat272 = 0;
    if (v < 286) {
        InsertAt(m_IniKeys, kIniKeyCount, INIKEY_DIRECT3D, IntKey("Direct3D", 1));
        // Synchronisation knew only off, on and automatic.
        cIniKey& vsync = m_IniKeys[INIKEY_VSYNC];
        if (vsync.m_nValue >= 3) vsync.m_nValue = 2;
    }
    if (v < 287) m_bCompat287 = 0;
    if (v < 289) m_bPaletteCycle = m_bFullColour == 0 ? 1 : 0;
    if (v < 501) m_LostOnDeath.assign(kStatusKindCount, 0);
    if (v < 515) m_nCycleStep = 16;
    if (v < 525) m_bCompat525 = 1;
    if (v < 555) m_bCompat555 = 1;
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
    if (v < 669) m_bCompat669 = 1;
    if (v < 670) {
        m_nFullColourBpp = 0;
        m_nBpp = 2;
    }
    if (v < 672) SetAt(m_IniKeys, kIniKeyCount, INIKEY_ENGLISH, IntKey("English", 0));
    for (auto [first, field] : {std::pair{677u, &m_bCompat677}, {695u, &m_bCompat695},
                                {696u, &m_bCompat696}, {697u, &m_bCompat697},
                                {721u, &m_bCompat721}, {728u, &m_bCompat728},
                                {733u, &m_bCompat733}, {744u, &m_bCompat744},
                                {749u, &m_bCompat749}, {752u, &m_bCompat752}}) {
        if (v < first) *field = 1;
    }
    if (v < 756) InsertAt<std::string>(m_Texts, kSystemTextCount, 22, "マップへ戻る");
    if (v < 757) m_bStoryPauseToMap = 0;
    if (v < 763) m_bCompat763a = m_bCompat763b = 1;
    for (auto [first, field] : {std::pair{768u, &m_bCompat768}, {773u, &m_bCompat773},
                                {781u, &m_bCompat781}, {782u, &m_bCompat782},
                                {783u, &m_bCompat783}, {793u, &m_bCompat793},
                                {805u, &m_bCompat805}, {808u, &m_bCompat808}}) {
        if (v < first) *field = 1;
    }
    if (v < 818) m_bCompat818a = m_bCompat818b = 1;
    if (v < 819) m_bUnlimitedLivesReadZero = 1;
    if (v < 821) m_bSaveSlots = 0;
    if (v < 822) m_bCompat822 = 1;
    if (v < 827) m_bCompat827 = 1;
    if (v < 831) m_bCompat831 = 1;
    if (v < 833 && v >= 817) m_bCompat833 = 1;
    if (v < 837) m_bCompat837 = 1;
    if (v < 838) m_bPauseKey = 1;
    if (v < 839) m_bCompat839 = 1;
    if (v < 841) m_bCompat841 = 1;
    if (v < 842) SetAt(m_IniKeys, kIniKeyCount, INIKEY_MIDI_DIRECT_MUSIC, IntKey("Midi_DirectMusic", 1));
    if (v < 845) {
        m_bCompat845a = m_bCompat845b = m_bCompat845c = 1;
        m_bCompat845d = v >= 656 ? 1 : 0;
    }
    if (v < 855) m_bPlainCharaDraw = 1;
    if (v < 861) m_bCompat861 = 1;
}

} // namespace tv
