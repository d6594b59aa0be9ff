/*
 * Sets up g_SaveData and the mode globals before a run starts. Both kinds of start reset the
 * record first and fill in position and lives afterwards, because the reset would discard them.
 * The lives come from per-mode lists in the system data.
 */
#include "screens/game_start.h"

#include "records/stage_data.h"
#include "records/stage_file.h"
#include "screens/progress_rules.h"
#include "screens/save_data.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "kernel/game_session.h"
#include "kernel/helpers.h"
#include "kernel/log.h"

namespace tv {

namespace {

// A mode without an entry reads as 0, which for the unlimited list means limited lives.
uint32_t ModeEntry(const std::vector<uint32_t>& list, int mode)
{
    return mode >= 0 && static_cast<size_t>(mode) < list.size() ? list[static_cast<size_t>(mode)] : 0;
}

} // namespace

void SelectGameMode(int mode)
{
    g_GameMode = mode;
    const std::vector<cGameModeInfo>& modes = g_SystemData.m_GameModes;
    // A mode outside the list is still stored in g_GameMode, but has no ranking.
    g_RankingEnabled =
        mode >= 0 && static_cast<size_t>(mode) < modes.size() && modes[static_cast<size_t>(mode)].m_bRanking ? 1 : 0;
}

void SetModeStartLives(int mode)
{
    if (ModeEntry(g_SystemData.m_UnlimitedLives, mode) != 0) {
        g_SaveData.m_nStartLives = g_SaveData.m_nLives = kUnlimitedLives;
        return;
    }
    const int32_t start = static_cast<int32_t>(ModeEntry(g_SystemData.m_StartLives, mode));
    g_SaveData.m_nStartLives = start;
    // The life in play is not counted as left: a start value of 3 leaves 2.
    g_SaveData.m_nLives = start - 1;
}

void StartNewGame()
{
    g_SaveData.Reset();
    g_SaveData.m_nMapX = g_WorldMap.m_nStartX;
    g_SaveData.m_nMapY = g_WorldMap.m_nStartY;
    g_SaveData.m_nLap = 0;
    SetModeStartLives(0);
}

bool LoadStageForFreePlay(const std::string& path, bool findNewest)
{
    // The reset comes before the load, so a failed load still loses the progress that was in
    // g_SaveData.
    g_SaveData.Reset();
    if (!LoadStageFile(path, findNewest, &g_LoadedStage, &g_LoadedHeroDef)) return false;
    g_SaveData.m_nStageNo = 1;
    g_SaveData.m_nArea = 1;
    if (g_bFreeStageStart) {
        g_SaveData.m_nStartLives = g_SaveData.m_nLives = kUnlimitedLives;
    } else {
        SetModeStartLives(2);
    }
    // This is the path asked for; with findNewest, the numbered file actually read is named in
    // g_PlayStage.m_strPath.
    std::string relative = path;
    ToRelativePath(relative);
    g_SaveData.SetCurrentStage(relative, 0, 0, 0);
    return true;
}

bool SaveProgressToSlot(int slot)
{
    // The box is shown here, so callers need only react to the result.
    if (g_SaveData.SaveToSlot(slot)) return true;
    ErrorBoxF("%s にセーブできませんでした！", StorySaveFileName(slot).c_str());
    return false;
}

} // namespace tv
