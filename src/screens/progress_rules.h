#pragma once
// What the progress records read of the rest of the game: the system data's lives,
// retry, carried-status and ranking-genre settings, the world map's size and start
// cell, the game mode being played (read from the game session) and the local clock. Start-up fills these from
// the system data and the world map once they are loaded; until then they hold
// the values of a game with default data.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "play/play_progress.h"

namespace tv {

inline constexpr int kGameModeCount = 4;      // 0 story, 1 challenge, 2 free, 3 replay
inline constexpr int kRankingGenreCount = 5;
inline constexpr int kCarriedKindCount = 25;

struct sGameModeRules {
    uint8_t m_bUnlimitedLives = 0;
    int32_t m_nStartLives = 0;
    std::array<uint8_t, kRankingGenreCount> m_Genres{};
};

// A mark per carried kind, set at the listed kinds.
template <class... K>
constexpr std::array<uint8_t, kCarriedKindCount> CarriedMarks(K... kinds)
{
    std::array<uint8_t, kCarriedKindCount> marks{};
    ((marks[static_cast<size_t>(kinds)] = 1), ...);
    return marks;
}

// The initial values are those of a game with the default system data and world map.
struct sProgressRules {
    // World map.
    int32_t m_nMapWidth = 20;
    int32_t m_nMapHeight = 15;
    int32_t m_nMapStartX = 9;
    int32_t m_nMapStartY = 7;
    // Whether a stage and its three entry values still name a route of the map.
    std::function<bool(const std::string& stage, int e1, int e2, int e3)> fnIsStageOnMap;

    // System data.
    int32_t m_nChallengeStages = 40;
    std::array<sGameModeRules, kGameModeCount> m_Modes{{
        {1, 5, {1, 1, 1, 1, 1}},    // story
        {1, 5, {1, 1, 1, 1, 1}},    // challenge
        {1, 5, {1, 1, 1, 1, 1}},    // free
        {1, 99, {0, 0, 0, 0, 0}},   // replay: no rankings
    }};
    uint8_t m_bRetryResetSingle = 0;
    uint8_t m_bRetryResetStory = 1;
    uint8_t m_bRetryResetChallenge = 1;
    uint8_t m_bRetryResetFree = 1;
    std::array<uint8_t, kCarriedKindCount> m_CarriedStatus = CarriedMarks(0, 1, 13, 14, 16, 17, 19, 20, 21);
    std::array<uint8_t, kCarriedKindCount> m_LostOnDeath = CarriedMarks(11, 12);

    // The play stage's time limit and music number, which carried statuses overwrite.
    std::function<void(int32_t seconds)> fnSetStageTimeLimit;
    std::function<void(int32_t bgm)> fnSetStageBgm;
};

sProgressRules& ProgressRules();
void ResetProgressRulesForTest();

// Fills the rules from g_SystemData and g_WorldMap and points the stage hooks at
// g_PlayStage; start-up calls it once both are loaded.
void SetProgressRulesFromGameData();

class cSystemData;
class cWorldMap;
// The data part of that: the values read from a system data and a world map.
void FillProgressRules(sProgressRules& rules, const cSystemData& sys, const cWorldMap& map);

// The running game (kernel/game_session.h): its mode (0 story, 1 challenge, 2 free,
// 3 replay) and whether play began from the free-stage setting or the command line.
int CurrentGameMode();
bool FreeStageStart();

// The local time as the slot save times and replay names use it.
struct sLocalTime {
    uint16_t m_wYear = 0;
    uint16_t m_wMonth = 0;
    uint16_t m_wDayOfWeek = 0;
    uint16_t m_wDay = 0;
    uint16_t m_wHour = 0;
    uint16_t m_wMinute = 0;
    uint16_t m_wSecond = 0;
    uint16_t m_wMilliseconds = 0;
};

sLocalTime LocalTimeNow();
// Tests fix the clock; an empty function restores the system's local time.
void SetLocalTimeSourceForTest(std::function<sLocalTime()> source);

} // namespace tv
