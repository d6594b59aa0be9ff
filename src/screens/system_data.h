#pragma once
// The game-wide settings of a game (data\System.dat): title, menus, system texts,
// lives per game mode, the play screen's status display, carried statuses, screen
// music, the System.ini key names and the behaviour switches that keep games of
// older editor versions playing as they did. Read once at start-up, then only read.
//
// File: u32 data version, the plain body (fields by version, the title as its only
// string), then the lists in this order: carried statuses, lost-on-death marks
// (from 501), status display, start lives, unlimited lives (from 191), game modes
// (from 186), texts, system sound names, screen music indices, screen music flags
// (from 202), title / map / option menus, ranking-mode names (from 674), System.ini
// keys. An older file leaves the defaults of what it does not store, then the
// migrations of system_data_migrations.cpp bring it to the current meaning.
#include <cstdint>
#include <string>
#include <vector>

#include "records/compat_switches.h"
#include "records/data_record.h"
#include "records/cmd_record.h"
#include "records/system_ini_keys.h"

namespace tv {

// One entry of the play screen's status display.
class cHudStatus : public cTypedRecord<cHudStatus> {
public:
    int32_t m_bShow = 0;
    int32_t m_bIcon = 0;       // a 16 x 16 icon instead of the label
    std::string m_strLabel;
    int32_t m_bShowValue = 0;  // HP and SP: the number drawn on the gauge (from 204)
    int32_t m_nCells = 0;      // width of the value in 16-pixel cells
    int32_t m_nLowLevel = 0;   // "low" threshold (from 587)
    int32_t m_bLowPercent = 0; // threshold in percent of the maximum (from 587)

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
};

// Ranking use of one game mode.
class cGameModeInfo : public cTypedRecord<cGameModeInfo> {
public:
    static constexpr size_t kGenreCount = 5;

    int32_t m_bRanking = 0;
    std::vector<uint8_t> m_Genres = std::vector<uint8_t>(kGenreCount, 0);

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
};

// Game modes, the index of the per-mode lists.
enum GameModeIndex : size_t {
    GAMEMODE_STORY = 0,
    GAMEMODE_CHALLENGE = 1,
    GAMEMODE_FREE = 2,
    GAMEMODE_REPLAY = 3,
};

// Entries of the status display.
enum HudIndex : size_t {
    HUD_SCORE = 0,
    HUD_STAGE_SCORE = 1,
    HUD_HP = 2,
    HUD_SP = 3,
    HUD_LIVES = 4,
};

inline constexpr size_t kSystemTextCount = 29;
inline constexpr size_t kStatusKindCount = 25;
inline constexpr size_t kSystemSoundCount = 17;
inline constexpr size_t kScreenBgmCount = 4;

class cSystemData : public cTypedRecord<cSystemData>, public cCompatSwitches {
public:
    cSystemData();

    std::string m_strTitle;
    int32_t m_bScoreExtend = 0;
    int32_t m_nScoreExtendStep = 0;
    int32_t m_bPauseKey = 0;
    int32_t m_bPauseHideStage = 0;
    int32_t m_bFontOption = 0;
    int32_t m_nFontFace = 0;
    int32_t m_nFontParam = 0;
    int32_t m_bReplay = 0;
    int32_t m_bKeepMarkedFlows = 0;
    int32_t m_bPlainCharaDraw = 0;
    int32_t m_bTitlePictureMenu = 0;
    int32_t m_bSaveSlots = 0;
    int32_t m_bKeepLives = 0;
    int32_t m_bStoryContinue = 0;
    int32_t m_bMapShowLives = 0;
    int32_t m_nChallengeStages = 0;
    int32_t m_bAllChallengeOpen = 0;
    int32_t m_bMapShowScore = 0;
    int32_t m_bMenuShowTotal = 0;
    int32_t m_bRetryResetStory = 0;
    int32_t m_bStoryPauseRetry = 0;
    int32_t m_bStoryPauseToMap = 0;
    int32_t m_bSelectShowHigh = 0;
    int32_t m_bSelectShowTotal = 0;
    int32_t m_bRetryResetChallenge = 0;
    int32_t m_bChallengePauseRetry = 0;
    int32_t m_bRetryResetFree = 0;
    int32_t m_bRetryResetSingle = 0;
    int32_t m_bFullColour = 0;
    uint8_t m_TransparentRgb[3] = {0, 0, 0};
    int32_t m_nCycleStep = 0;
    int32_t m_bPaletteCycle = 0;
    int32_t m_bUnlimitedLivesReadZero = 0;
    int32_t m_nFullColourBpp = 0;
    int32_t m_nBpp = 0;

    // The behaviour switches are the cCompatSwitches base.

    std::vector<uint8_t> m_CarriedStatus;   // per status kind: carried between stages
    std::vector<uint8_t> m_LostOnDeath;     // per status kind: carried mark dropped at death
    std::vector<cHudStatus> m_Hud;          // HudIndex order
    std::vector<uint32_t> m_StartLives;     // per game mode
    std::vector<uint32_t> m_UnlimitedLives; // per game mode
    std::vector<cGameModeInfo> m_GameModes; // per game mode
    std::vector<std::string> m_Texts;       // system texts by index
    std::vector<std::string> m_SystemSounds;// built-in sound files 0-16
    std::vector<uint32_t> m_BgmIndex;       // per screen: title, map, select, options
    std::vector<uint8_t> m_BgmFlag;         // per screen, passed with its music request
    std::vector<cCmd> m_TitleMenu;
    std::vector<cCmd> m_MapMenu;
    std::vector<cCmd> m_OptionMenu;
    std::vector<std::string> m_RankingModeNames;
    std::vector<cIniKey> m_IniKeys;         // IniKeyIndex order

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    // The contents before any file is read (system_data_defaults.cpp).
    void SetDefaults();
    // Brings the record of a file of the given older version to the current meaning.
    void Migrate(uint32_t fileVersion);
    // Screen music indices past the BGM list (g_Database) become 0.
    void Normalize();
    void Normalize(size_t bgmCount);

    // Ranking genres kept by a game mode: 0 when the mode keeps no rankings, else
    // its nonzero genre entries. 0 for a mode outside the list.
    int CountRankingGenres(size_t gameMode) const;
};

extern cSystemData g_SystemData;

// Start-up: reads data\System.dat into g_SystemData and sets the test-play flow
// switch from it. False (the failure reported, the previous contents kept) when the
// file is missing, newer, truncated or corrupt.
bool LoadSystemData();
// The same from another game path (tests, tools).
bool LoadSystemDataFrom(const std::string& gamePath);

} // namespace tv
