/*
 * Copies the settings of the system data and the world map into the shared progress rules, then
 * sets the hooks that reach the live map and stage. The settings are copies, so a later change to
 * either source shows only after another fill. The hooks instead use the global objects at each
 * call. FillProgressRules leaves the hooks alone and reads only the records it is given.
 */
#include "records/stage_data.h"
#include "screens/progress_rules.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"

namespace tv {
namespace {

// The target's length decides: a source of 2, 0, 5 copied into five places gives 1, 0, 1, 0, 0,
// and surplus source entries are dropped.
template <class List, class Array>
void CopyMarks(const List& from, Array& to)
{
    for (size_t i = 0; i < to.size(); ++i) to[i] = i < from.size() ? static_cast<uint8_t>(from[i] != 0) : 0;
}

} // namespace

void FillProgressRules(sProgressRules& rules, const cSystemData& sys, const cWorldMap& map)
{
    rules.m_nMapWidth = map.m_nWidth;
    rules.m_nMapHeight = map.m_nHeight;
    rules.m_nMapStartX = map.m_nStartX;
    rules.m_nMapStartY = map.m_nStartY;

    rules.m_nChallengeStages = sys.m_nChallengeStages;
    for (size_t mode = 0; mode < rules.m_Modes.size(); ++mode) {
        sGameModeRules& m = rules.m_Modes[mode];
        // The size test must come first, or a short list would be read past its end. A mode
        // without an entry gets limited lives, not the struct's initial 1.
        m.m_bUnlimitedLives = mode < sys.m_UnlimitedLives.size() && sys.m_UnlimitedLives[mode] != 0;
        m.m_nStartLives = mode < sys.m_StartLives.size() ? static_cast<int32_t>(sys.m_StartLives[mode]) : 0;
        if (mode < sys.m_GameModes.size()) {
            CopyMarks(sys.m_GameModes[mode].m_Genres, m.m_Genres);
        } else {
            m.m_Genres.fill(0);
        }
    }
    rules.m_bRetryResetSingle = sys.m_bRetryResetSingle != 0;
    rules.m_bRetryResetStory = sys.m_bRetryResetStory != 0;
    rules.m_bRetryResetChallenge = sys.m_bRetryResetChallenge != 0;
    rules.m_bRetryResetFree = sys.m_bRetryResetFree != 0;
    CopyMarks(sys.m_CarriedStatus, rules.m_CarriedStatus);
    CopyMarks(sys.m_LostOnDeath, rules.m_LostOnDeath);
}

void SetProgressRulesFromGameData()
{
    sProgressRules& rules = ProgressRules();
    FillProgressRules(rules, g_SystemData, g_WorldMap);
    rules.fnIsStageOnMap = [](const std::string& stage, int e1, int e2, int e3) {
        return g_WorldMap.IsStageOnMap(stage, e1, e2, e3) != 0;
    };
    rules.fnSetStageTimeLimit = [](int32_t seconds) { g_PlayStage.m_nTimeLimit = seconds; };
    rules.fnSetStageBgm = [](int32_t bgm) { g_PlayStage.m_nBgm = bgm; };
}

} // namespace tv
