/*
 * Connects the play scene to the program's global state: save data, stage, system data, replay
 * buffers, rankings and scene manager. PrepareWorld copies settings into a world, while
 * BeginAttempt, AttemptSeed and the retry-point methods set up the progress it is played with. At
 * a stage end BeginStageOver adds the score and finds ranking places, and Tally records the clear
 * and chooses the next scene. That order matters, because Tally compares and stores the totals
 * BeginStageOver added, and RegisterRanking uses the places it found. RequestScene hands the
 * chosen scene to the manager.
 */
#include "screens/play_session.h"

#include <algorithm>

#include "graphics/dd_core.h"
#include "graphics/dd_fade.h"
#include "graphics/dd_surface.h"
#include "play/display_objects.h"
#include "play/hero.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "base/clock.h"
#include "base/input_state.h"
#include "records/data_paths.h"
#include "records/replay_ops.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "screens/command_menu.h"
#include "screens/game_start.h"
#include "sound_input/menu_cursor.h"
#include "screens/menu_scene.h"
#include "screens/option_data.h"
#include "screens/ranking_data.h"
#include "screens/ranking_view.h"
#include "base/thread_context.h"
#include "kernel/thread.h"
#include "screens/replay_data.h"
#include "screens/replay_keys.h"
#include "screens/save_data.h"
#include "screens/screen_host.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "kernel/app_flags.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "kernel/game_session.h"
#include "kernel/helpers.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "kernel/scene_manager.h"
#include "sound_input/input.h"

namespace tv {

namespace {

constexpr int VK_SPACE_KEY = 0x20;
constexpr int VK_F3_KEY = 0x72;
constexpr int kSoundStageOver = 14;
constexpr int kSoundExtraLife = 15;
constexpr int32_t kMaxLivesByScore = 99;

// The title of the save data's stage file without the final "." it keeps.
std::string TitleWithoutDot(const std::string& s)
{
    // The last character is dropped whatever it is, so the argument must still carry its dot:
    // "cave." gives "cave".
    return s.empty() ? s : s.substr(0, s.size() - 1);
}

} // namespace

// ---- progress over the save data ----

std::vector<int32_t>& cSaveDataProgress::GameVars() { return m_Save.m_Vars; }
int32_t cSaveDataProgress::Lives() const { return m_Save.m_nLives; }
void cSaveDataProgress::SetLives(int32_t n) { m_Save.m_nLives = n; }
int32_t cSaveDataProgress::Score() const { return m_Save.m_nScore; }
void cSaveDataProgress::SetScore(int32_t n) { m_Save.m_nScore = n; }
int32_t cSaveDataProgress::StageScore() const { return m_Save.m_nStageScore; }
void cSaveDataProgress::SetStageScore(int32_t n) { m_Save.m_nStageScore = n; }
void cSaveDataProgress::GetCarriedValues(int nHero, int32_t& nHp, int32_t& nSp)
{
    m_Save.GetCarriedValues(nHero, nHp, nSp);
}

void RestoreLiveStage(cStageData& live, const cStageData& loaded, const cCharaDef& loadedHero, bool bHeroToo)
{
    // The settings only: the placement lists keep what earlier attempts left in them.
    live.CopySettings(loaded);
    if (bHeroToo) {
        const int nHero = live.FindHero();
        // The hero's index is looked up in the live stage, and a stage without a hero keeps its
        // characters as they are.
        if (nHero >= 0) CheckedAt(live.m_Charas, nHero, "stage character") = loadedHero;
    }
    live.SetSpeedLevel(live.m_nSpeedLevel);
}

void cSaveDataProgress::SetClearPlacement(const cStageClearPlacement& p)
{
    cSaveData& save = m_Save;
    // The map position is written only when the placement supplies one, but the hero override is
    // written every time, so a placement with m_bHeroPos 0 switches the override off.
    if (p.m_bMapPos) {
        save.m_nMapX = p.m_nMapX;
        save.m_nMapY = p.m_nMapY;
        save.m_nMapDir = p.m_nMapDir;
    }
    save.m_bHeroPos = p.m_bHeroPos ? 1u : 0u;
    save.m_nHeroX = p.m_nHeroX;
    save.m_nHeroY = p.m_nHeroY;
    save.m_nHeroDir = p.m_nHeroDir;
}

// ---- stage end ----

int AddStageScore(cSaveData& save, cStageWorld& w, int bScoreExtend, int nExtendStep, cPlayAudio& audio,
                  const std::function<bool()>& onLife)
{
    const int32_t nOld = save.m_nScore;
    // Each call adds to the running totals, so a second call for the same stage end would count it
    // twice.
    save.m_nScore = WrapAdd(save.m_nScore, save.m_nStageScore);
    if (!w.m_bTimeStopped) save.m_nRestTime = WrapAdd(save.m_nRestTime, w.m_nTime);
    save.m_nClearTime = WrapAdd(save.m_nClearTime, w.m_nPlayTime);
    if (cHero* h = w.FirstHero()) {
        save.m_nRestHp = WrapAdd(save.m_nRestHp, h->m_nHp);
        save.m_nRestSp = WrapAdd(save.m_nRestSp, h->m_nSp);
    }
    // Unlimited lives are a marker value rather than a count and must not be incremented. A step
    // of zero awards nothing.
    if (save.m_nLives == kUnlimitedLives || !bScoreExtend || nExtendStep == 0) return 0;
    // Counts the extension steps crossed by this addition: with a step of 1000, going from 900 to
    // 2100 gives 2 - 0 = 2 lives. A result of zero or below skips the loop.
    const int32_t n = WrapSub(DivOrKeep(save.m_nScore, nExtendStep), DivOrKeep(nOld, nExtendStep));
    int nGiven = 0;
    for (int32_t i = 0; i < n; ++i) {
        // At 99 the count stays put, but the sound, the callback and the returned number still go
        // on for each step crossed.
        save.m_nLives = std::min(WrapAdd(save.m_nLives, 1), kMaxLivesByScore);
        audio.PlaySystemSound(kSoundExtraLife);
        ++nGiven;
        // A false callback cancels the remaining awards; the life just given stays counted.
        if (onLife && !onLife()) break;
    }
    return nGiven;
}

// Adds a mark message, tied to the first hero if there is one, and runs a wait while it shows. A
// zero result from the wait comes back as false, which makes AddStageScore stop awarding lives.
bool ShowExtraLife(cStageWorld& w)
{
    cMessageParams p;
    p.nType = MESSAGE_MARK;
    p.nPosMode = 4;
    p.bFixed = 1;
    p.nLifeMode = 2;
    p.nFrames = 30;
    p.bCountWhilePaused = 1;
    if (cHero* h = w.FirstHero()) p.nCharaId = h->Id();
    w.m_Messages.emplace_back();
    cMessageObj& mark = w.m_Messages.back();
    mark.Init(p, w);
    if (mark.m_nObjectId == 0) mark.m_nObjectId = w.NewObjectId();
    // The id is copied before the wait, since messages added or erased during it could invalidate
    // the reference.
    const int32_t nId = mark.m_nObjectId;
    const int r = w.RunWait(4, 0, 30, 0);
    // Removed by identity: the wait's drawing may have ended it already, and other
    // messages may have come after it.
    for (auto it = w.m_Messages.begin(); it != w.m_Messages.end(); ++it) {
        if (it->m_nObjectId == nId) {
            it->ReleaseSurface();
            w.m_Messages.erase(it);
            break;
        }
    }
    return r != 0;
}

bool ShowExtraLifeAndWaitActive(cStageWorld& w, const std::function<bool()>& fnActive)
{
    if (!ShowExtraLife(w)) return false;
    // A close while the application is in the background ends the waiting too, so
    // the program can still be shut from outside.
    const uint64_t nCloses = CloseRequestCount();
    while (!fnActive()) {
        if (CloseRequestCount() != nCloses || StopRequested()) return false;
        ClockSleepMs(1);
    }
    return true;
}

// Returns 1 with the file in out, or 0 with out empty when the stage has no areas, no next area is
// set or no file is found. An explicit next path wins; otherwise the name comes from the current
// file, so "cave." with number 2 becomes "cave-2" plus the stage extension. The file found may
// differ from the name asked for, so the found one is returned.
int NextAreaFile(std::string& out, const cSaveData& save, const cStageWorld& w, int nNumber)
{
    out.clear();
    if (!save.m_bAreaStage || w.m_nNextStage == 0) return 0;
    const std::string& ext = g_DataExts[DATAEXT_STAGE];
    std::string name;
    if (!w.m_sNextStagePath.empty()) FormatString(name, "%s.%s", TitleWithoutDot(w.m_sNextStagePath).c_str(), ext.c_str());
    else FormatString(name, "%s-%d.%s", TitleWithoutDot(save.m_sStageFile).c_str(), nNumber, ext.c_str());
    std::string found;
    if (FindNewestVersionFileStr(found, name, ext.c_str()) && !found.empty()) {
        out = found;
        return 1;
    }
    return 0;
}

// ---- the session ----

cGamePlaySession::cGamePlaySession() : m_Progress(g_SaveData) {}

// The session owns the snapshot that BeginAttempt allocates and replaces.
cGamePlaySession::~cGamePlaySession() { delete m_pReplaySnapshot; }

const cStageData& cGamePlaySession::Stage() { return g_PlayStage; }
const cCompatSwitches& cGamePlaySession::Compat() { return g_SystemData; }
std::vector<cPlayerInput>& cGamePlaySession::Inputs() { return g_PlayerInputs; }

void cGamePlaySession::PrepareWorld(cStageWorld& w)
{
    w.m_bUnlimitedLivesReadZero = g_SystemData.m_bUnlimitedLivesReadZero;
    cPlayDisplaySettings& d = w.m_Display;
    d.m_bPlainCharaDraw = g_SystemData.m_bPlainCharaDraw;
    d.m_bFullColour = g_SystemData.m_bFullColour;
    d.m_bPauseHideStage = g_SystemData.m_bPauseHideStage;
    d.m_bPaletteCycle = g_SystemData.m_bPaletteCycle;
    for (size_t i = 0; i < d.m_Hud.size(); ++i) {
        cHudEntry& e = d.m_Hud[i];
        // Entries are reset first, so those beyond the end of the system list hold defaults
        // instead of values from earlier use.
        e = cHudEntry{};
        if (i >= g_SystemData.m_Hud.size()) continue;
        const cHudStatus& s = g_SystemData.m_Hud[i];
        e.m_bShow = s.m_bShow;
        e.m_bIcon = s.m_bIcon;
        e.m_strLabel = s.m_strLabel;
        e.m_bShowValue = s.m_bShowValue;
        e.m_nCells = s.m_nCells;
        e.m_nLowLevel = s.m_nLowLevel;
        e.m_bLowPercent = s.m_bLowPercent;
    }
    // Outside playback the version is 0, so one left over from a replay loaded earlier has no
    // effect.
    w.m_nReplayVersion = ReplayPlayback() ? g_LoadedReplayVersion : 0;
    // What the stage-clear command reads and changes: the area, the world map's size
    // for its clamp, and the hero start override as the progress holds it now (so a
    // stage that ends without the command leaves the override as it was).
    const cSaveData& s = g_SaveData;
    w.m_nArea = s.m_nArea;
    cStageClearPlacement& place = w.m_ClearPlacement;
    place.m_nMapWidth = g_WorldMap.m_nWidth;
    place.m_nMapHeight = g_WorldMap.m_nHeight;
    place.m_bHeroPos = s.m_bHeroPos ? 1 : 0;
    place.m_nHeroX = s.m_nHeroX;
    place.m_nHeroY = s.m_nHeroY;
    place.m_nHeroDir = s.m_nHeroDir;
    // A stage rate of zero or below falls back to 60, the same rate RequestScene sets when a scene
    // is requested.
    g_SceneManager.m_nFrameRate = g_PlayStage.m_nFps > 0 ? g_PlayStage.m_nFps : 60;
}

bool cGamePlaySession::ReplayPlayback() { return g_GameType == GAMETYPE_REPLAY; }
bool cGamePlaySession::FreeStageStart() { return g_bFreeStageStart != 0; }
bool cGamePlaySession::FromEditor() { return g_bFromEditor.load() != 0; }
cPlayTexts cGamePlaySession::Texts()
{
    cPlayTexts t;
    t.m_PauseMenu = SystemTexts(19, 4);
    t.m_ContinueMenu = SystemTexts(23, 2);
    t.m_strEditorHint = SystemText(26);
    t.m_strStageFileHint = SystemText(27);
    t.m_strRegisterHint = SystemText(28);
    return t;
}

int32_t cGamePlaySession::AreaNumber() { return g_SaveData.m_nArea; }

cStageStart cGamePlaySession::StartValues(int bFreshStart)
{
    cStageStart s;
    s.bFreshStart = bFreshStart;
    s.bHeroPos = g_SaveData.m_bHeroPos ? 1 : 0;
    s.nHeroX = g_SaveData.m_nHeroX;
    s.nHeroY = g_SaveData.m_nHeroY;
    s.nHeroDir = static_cast<uint32_t>(g_SaveData.m_nHeroDir);
    s.nPlayingStageBgm = g_SaveData.m_nStageBgm;
    return s;
}

void cGamePlaySession::RestoreLiveStage(int bLoadStage)
{
    // Nothing is restored unless a reload is asked for. The hero's definition is put back too,
    // except during playback or with m_bCompat827 set.
    if (!bLoadStage) return;
    tv::RestoreLiveStage(g_PlayStage, g_LoadedStage, g_LoadedHeroDef,
                         !ReplayPlayback() && !g_SystemData.m_bCompat827);
}

void cGamePlaySession::ApplyCarriedStatus()
{
    const int nHero = g_PlayStage.FindHero();
    if (nHero < 0) return;
    // Carried lives come back at every build unless the lives' lost-on-death mark made
    // the death drop them: a game may carry its lives in without loss.
    g_SaveData.ApplyCarriedStatus(0, CheckedAt(g_PlayStage.m_Charas, nHero, "stage character"));
}

void cGamePlaySession::DropCarriedStatus() { g_SaveData.DropCarriedStatus(); }

bool cGamePlaySession::EnteredFromAnotherScreen() { return g_SceneManager.m_nPrevious != SCENE_PLAY; }

bool cGamePlaySession::LoadPictures(bool bAll)
{
    if (LoadPlayPictures(g_PlayStage, bAll)) return true;
    NoteRunFailed();   // play cannot start: the close that follows ends a failed run
    return false;
}
void cGamePlaySession::ReleasePictures()
{
    ReleasePlayPictures();
    ReleaseMenuPageSurfaces();
}

void cGamePlaySession::BeginAttempt()
{
    cSaveData& s = g_SaveData;
    const bool bPlayback = ReplayPlayback();
    // The snapshot is taken before the resets below. AttemptSeed copies it back, so a playback
    // attempt starts from the values held on entry and not from the zeros written here. Any
    // snapshot from an earlier playback is freed first.
    if (bPlayback) {
        delete m_pReplaySnapshot;
        m_pReplaySnapshot = new cSaveData(s);
    }
    if (!bPlayback && s.m_nEntryVarFlag) CheckedAt(s.m_Vars, s.m_nEntryVar, "common variable") = s.m_nEntryValue;
    s.m_nLives = s.m_nStartLives;
    s.m_nStageScore = s.m_nScore = 0;
    s.m_nRestTime = s.m_nClearTime = s.m_nRestHp = s.m_nRestSp = 0;
    s.m_bHeroPos = 0;
    // During playback g_ReplayInput holds the recording being played, so clearing it here would
    // lose the input.
    if (!bPlayback) {
        g_ReplayInput.Clear();
        g_PrevReplayInput.Clear();
    }
    if (g_bFreeStageStart) s.m_nArea = 1;
    // The table is chosen by mode, stage file and entry variable, so those fields must be settled
    // before this point.
    if (g_RankingEnabled)
        LoadRanking(g_Ranking, g_GameMode, s.m_sStageFile, s.m_nEntryVarFlag, s.m_nEntryVar, s.m_nEntryValue);
    // A new play screen always asks for the stage music on its first build.
    s.m_nStageBgm = 0;
}

uint32_t cGamePlaySession::AttemptSeed()
{
    if (ReplayPlayback()) {
        // Each attempt of a playback starts from the recording's own progress.
        if (m_pReplaySnapshot) g_SaveData = *m_pReplaySnapshot;
        // Input is read from its start again and the recorded seed returned, so a repeated attempt
        // gets the same input and the same seed.
        g_ReplayInput.RewindPlayback();
        return g_ReplayInput.m_nSeed;
    }
    const uint32_t nSeed = TimeGetTime();
    if (g_SystemData.m_bReplay) {
        // The last recording moves to the previous pair before the current one is overwritten; in
        // the reverse order both pairs would describe the new attempt. The seed is stored after
        // Clear for the same reason of order.
        g_PrevReplaySaveData = g_ReplaySaveData;
        g_ReplaySaveData = g_SaveData;
        g_PrevReplayInput = g_ReplayInput;
        g_ReplayInput.Clear();
        g_ReplayInput.m_nSeed = nSeed;
    }
    return nSeed;
}

void cGamePlaySession::SaveRetryPoint()
{
    cSaveData& s = g_SaveData;
    // Playback and a free start from the editor zero the totals first, so the retry point holds
    // nothing added by an earlier round. Lives and variables are not touched here.
    if (ReplayPlayback() || (FromEditor() && FreeStageStart())) {
        s.m_nScore = 0;
        s.m_nRestTime = s.m_nClearTime = s.m_nRestHp = s.m_nRestSp = 0;
    }
    s.SaveRetryPoint();
}

void cGamePlaySession::RestoreRetryPoint(int bWithLives) { g_SaveData.RestoreRetryPoint(bWithLives); }

// Returns 1 when play may go on and 0 when no life is left. With one life the count drops to 0 and
// the result is still 1; the next call returns 0. Free starts and unlimited lives cost nothing.
int cGamePlaySession::TakeLife()
{
    cSaveData& s = g_SaveData;
    if (g_bFreeStageStart || s.m_nLives == kUnlimitedLives) return 1;
    if (s.m_nLives <= 0) return 0;
    --s.m_nLives;
    return 1;
}

bool cGamePlaySession::StoryContinueMenu() { return g_GameMode == 0 && g_SystemData.m_bStoryContinue; }

// Story and challenge allow a retry only when their setting is on and the stage has been cleared
// before; other modes allow it without a test. Story flags are indexed by the stage number itself,
// but challenge records by one less, so challenge stage 1 uses record 0.
bool cGamePlaySession::RetryAllowed()
{
    const cSaveData& s = g_SaveData;
    switch (g_GameMode) {
    case 0: {
        const bool bCleared = s.m_nStageNo >= 0 && static_cast<size_t>(s.m_nStageNo) < s.m_Flags.size() &&
                              s.m_Flags[static_cast<size_t>(s.m_nStageNo)] != 0;
        return g_SystemData.m_bStoryPauseRetry && bCleared;
    }
    case 1: {
        const int n = s.m_nStageNo - 1;
        const bool bCleared = n >= 0 && static_cast<size_t>(n) < s.m_ChallengeRecs.size() &&
                              s.m_ChallengeRecs[static_cast<size_t>(n)].m_nFirst != 0;
        return g_SystemData.m_bChallengePauseRetry && bCleared;
    }
    default:
        return true;
    }
}

bool cGamePlaySession::MapAllowed()
{
    const cSaveData& s = g_SaveData;
    if (g_GameMode != 0) return false;
    // A stage number outside the flag list counts as not cleared, which refuses the map instead of
    // reading past the list.
    const bool bCleared = s.m_nStageNo >= 0 && static_cast<size_t>(s.m_nStageNo) < s.m_Flags.size() &&
                          s.m_Flags[static_cast<size_t>(s.m_nStageNo)] != 0;
    return g_SystemData.m_bStoryPauseToMap && bCleared;
}

void cGamePlaySession::SetStepBack() { g_SaveData.m_bStepBack = 1; }

// Adds the stage's score first, because the ranking values below are read from the new totals. It
// only looks up places in the tables; RegisterRanking makes the entry later.
void cGamePlaySession::BeginStageOver(cStageWorld& w)
{
    m_Audio.PlaySystemSound(kSoundStageOver);
    AddStageScore(g_SaveData, w, g_SystemData.m_bScoreExtend, g_SystemData.m_nScoreExtendStep, m_Audio,
                  [this, &w] { return ShowExtraLifeAndWaitActive(w, [this] { return Active(); }); });
    const cSaveData& s = g_SaveData;
    m_bNewRankEntry = 0;
    m_bRankingShown = 0;
    m_RankPlaces.assign(5, -1);
    std::string next;
    // Without a free start, places are sought only when no further area file is found, so a run
    // through several areas is ranked on its final totals.
    const bool bLastArea = NextAreaFile(next, s, w, w.m_nNextStage) == 0;
    if (!g_bFreeStageStart && (!g_RankingEnabled || !bLastArea)) return;
    // The order of these five values must match the order of the ranking tables, since one index
    // selects both.
    m_RankValues = {s.m_nScore, s.m_nRestTime, s.m_nClearTime, s.m_nRestHp, s.m_nRestSp};
    if (FromEditor()) return;
    // Places only in tables that were loaded: a free stage started without rankings
    // has none to compare with.
    if (!g_RankingEnabled) return;
    const cGameModeInfo* mode = g_GameMode >= 0 && static_cast<size_t>(g_GameMode) < g_SystemData.m_GameModes.size()
                                    ? &g_SystemData.m_GameModes[static_cast<size_t>(g_GameMode)]
                                    : nullptr;
    for (size_t i = 0; i < 5; ++i) {
        // A table takes part only if both the game mode and the stage's result lines switch it on;
        // otherwise its place stays -1, meaning no entry.
        const bool bMode = mode && i < mode->m_Genres.size() && mode->m_Genres[i] != 0;
        const bool bStage = i < g_PlayStage.m_ResultLines.size() && g_PlayStage.m_ResultLines[i] != 0;
        if (!bMode || !bStage || i >= g_Ranking.m_Tables.size()) continue;
        m_RankPlaces[i] = g_Ranking.m_Tables[i].FindInsertPos(m_RankValues[i]);
        if (m_RankPlaces[i] != -1) m_bNewRankEntry = 1;
    }
}

// Records the cleared stage and returns the next scene. Challenge and story try nextArea first, so
// their clear flags and records change only once no further area can be entered.
int cGamePlaySession::Tally(cStageWorld& w)
{
    cSaveData& s = g_SaveData;
    // Carried values are stored before the game type is looked at, so they are available in a
    // following area as well as after the last one.
    if (g_PlayStage.m_bCarryOut) {
        if (cHero* h = w.FirstHero()) {
            const int effect[3] = {h->m_Effect.m_nIndex, h->m_Effect.m_nMode, h->m_Effect.m_bLoop};
            s.StoreCarriedStatus(0, h->m_Def, h->m_nHp, h->m_nSp, effect, w.m_nTime, s.m_nLives, s.m_nStageBgm);
        }
    }
    // nextArea changes m_nArea before it knows whether the file can be loaded, so the old number
    // is kept for the branches that put it back.
    const int32_t nSaved = s.m_nArea;
    // The next area of a stage with areas: loaded, its attempt records emptied.
    auto nextArea = [&]() -> bool {
        if (!s.m_bAreaStage || w.m_nNextStage == 0) return false;
        s.m_nArea = w.m_nNextStage;
        std::string file;
        if (!NextAreaFile(file, s, w, w.m_nNextStage)) return false;
        if (!LoadStageFile(file, true, &g_LoadedStage, &g_LoadedHeroDef)) return false;
        g_ReplayInput.Clear();
        g_PrevReplayInput.Clear();
        return true;
    };
    switch (g_GameType) {
    case GAMETYPE_CHALLENGE: {
        if (nextArea()) return SCENE_PLAY;
        const int n = s.m_nStageNo - 1;
        if (n >= 0 && static_cast<size_t>(n) < s.m_ChallengeRecs.size()) {
            cSaveIntPair& rec = s.m_ChallengeRecs[static_cast<size_t>(n)];
            rec.m_nFirst = 1;
            if (rec.m_nSecond < s.m_nScore) {
                // Only the improvement is added: a best score of 500 beaten by 800 raises the
                // total by 300.
                s.m_nTotalScore = WrapAdd(s.m_nTotalScore, WrapSub(s.m_nScore, rec.m_nSecond));
                rec.m_nSecond = s.m_nScore;
            }
        }
        // Clearing the highest open stage opens the next, up to the number of challenge stages:
        // with 5 open, clearing stage 5 opens 6, while clearing stage 3 changes nothing.
        if (s.m_nStageNo >= s.m_nChallengeOpen)
            s.m_nChallengeOpen = std::min(WrapAdd(s.m_nStageNo, 1), g_SystemData.m_nChallengeStages);
        s.SaveChallenge();
        s.m_nArea = nSaved;
        return SCENE_STAGE_SELECT;
    }
    case GAMETYPE_FREE:
        // A stage without areas, or any free start, is played again, with the hero override
        // switched off so that it does not reach the next round.
        if (!s.m_bAreaStage || g_bFreeStageStart) {
            s.m_bHeroPos = 0;
            return SCENE_PLAY;
        }
        if (nextArea()) return SCENE_PLAY;
        s.m_nArea = nSaved;
        return SCENE_TITLE;
    case GAMETYPE_REPLAY:
        // A finished playback leaves no clear or record behind; it returns to the retry point,
        // lives included, and plays again.
        s.RestoreRetryPoint(1);
        return SCENE_PLAY;
    case GAMETYPE_NEW_STORY:
    case GAMETYPE_CONTINUE: {
        if (nextArea()) return SCENE_PLAY;
        // RetryAllowed and MapAllowed test this same flag when the stage is entered again.
        if (s.m_nStageNo >= 0 && static_cast<size_t>(s.m_nStageNo) < s.m_Flags.size())
            s.m_Flags[static_cast<size_t>(s.m_nStageNo)] = 1;
        s.RecordStageClear(s.m_sStageFile, s.m_sStageKey, s.m_nEntryVarFlag, s.m_nEntryVar, s.m_nEntryValue,
                           s.m_nScore);
        // Only stage routes are entered, so the route's kind is always "stage": what
        // the clear ends in is the route's end kind.
        const int32_t nEnd = s.m_pRoute ? s.m_pRoute->m_nExtra : MAPROUTE_END_NONE;
        // A lap end starts the next lap and still goes on to the world map, while a game end goes
        // to the title.
        if (nEnd == MAPROUTE_END_LAP) s.StartNextLap();
        if (nEnd == MAPROUTE_END_GAME) {
            TitleCursorOnGameType();
            return SCENE_TITLE;
        }
        s.m_nArea = nSaved;
        return SCENE_WORLD_MAP;
    }
    default:
        return SCENE_STAGE_SELECT;
    }
}

int cGamePlaySession::PauseKeyDown()
{
    if (!g_SystemData.m_bPauseKey || !IsKeyHeld(VK_SPACE_KEY)) return 0;
    m_Audio.PlaySystemSound(4);
    return 1;
}

int cGamePlaySession::RankEntryMode() { return static_cast<int>(g_OptionData.m_nRankEntryMode); }
bool cGamePlaySession::ManualRankingKey() { return IsKeyHeld(VK_F3_KEY); }
bool cGamePlaySession::RankingsKept() { return g_RankingEnabled != 0; }

bool cGamePlaySession::AnyRankPlace()
{
    return std::any_of(m_RankPlaces.begin(), m_RankPlaces.end(), [](int32_t p) { return p != -1; });
}

void cGamePlaySession::RegisterRanking(const std::function<void()>& drawHeld)
{
    // m_bRankingShown lets the entry be made once per stage end; BeginStageOver clears it for the
    // next one.
    if (!g_RankingEnabled || !m_bNewRankEntry || m_bRankingShown) return;
    const std::string name = EnterRankingName();
    m_Audio.PlaySystemSound(16);
    int places[kRankingTables];
    int values[kRankingTables];
    for (int i = 0; i < kRankingTables; ++i) {
        places[i] = m_RankPlaces[static_cast<size_t>(i)];
        values[i] = m_RankValues[static_cast<size_t>(i)];
    }
    // A write that fails is told to the player there; the display below still shows
    // the entry for this run.
    RegisterRankingEntry(name, places, values);
    m_bRankingShown = 1;
    sRankingDisplayFrame frame;
    frame.fnWaitFrame = [] { g_SceneManager.WaitFrame(); };
    frame.fnRestoreSurfaces = [] { return g_SceneManager.RestoreLostSurfaces(); };
    frame.fnPollInput = [] { g_SceneManager.UpdateInput(); };
    frame.fnDrawBackground = drawHeld;
    frame.fnPresent = [] { g_SceneManager.Present(); };
    frame.fnIsActive = [] { return g_bActive.load() != 0; };
    // The thread's function captures frame and places by reference, so WaitEnd has to finish
    // before this method returns and those locals disappear.
    if (thRanking.Start([&]() -> uint32_t { return static_cast<uint32_t>(RunRankingDisplay(frame, 184, 64, places)); }))
        thRanking.WaitEnd();
}

void cGamePlaySession::DrawResult(DDSURFACEDATA* pSurface, int x, int y)
{
    int places[kRankingTables];
    // BeginStageOver fills these places, so it must have run for the current stage end before the
    // window is drawn.
    for (int i = 0; i < kRankingTables; ++i) places[i] = m_RankPlaces[static_cast<size_t>(i)];
    DrawResultWindow(pSurface, x, y, places);
}

int cGamePlaySession::CheckReplaySaveKeys() { return tv::CheckReplaySaveKeys(); }
bool cGamePlaySession::Recording() { return g_SystemData.m_bReplay != 0; }
void cGamePlaySession::RecordReplay(uint16_t wDir, uint16_t wButtons) { g_ReplayInput.Record(wDir, wButtons); }
int cGamePlaySession::PlayReplay(uint16_t& wDir, uint16_t& wButtons) { return g_ReplayInput.Play(wDir, wButtons); }

void cGamePlaySession::RequestScene(int32_t nType)
{
    DDFillPal(&g_sdBackBuffer, kScreenChangeColour);
    // These cases load the stage for free play again. If that fails, the run is marked as failed
    // and a close is requested, but the scene fields below are still set.
    if ((g_GameType == GAMETYPE_FREE && !g_SaveData.m_bAreaStage) || g_bFreeStageStart) {
        g_SaveData.m_bAreaStage = 0;
        // The path is copied because the load could replace g_PlayStage, and with it the string
        // being read.
        const std::string path = g_PlayStage.m_strPath;
        if (!LoadStageForFreePlay(path, false)) {
            NoteRunFailed();
            RequestClose();
        }
    }
    g_SceneManager.m_nFrameRate = 60;
    g_SceneManager.m_nRequested = nType;
    // Current is set together with requested, so no exit state is needed for the change. The
    // previous type set next is what EnteredFromAnotherScreen tests.
    g_SceneManager.m_nCurrent = nType;
    g_SceneManager.m_nPrevious = SCENE_PLAY;
}

void cGamePlaySession::TitleCursorOnGameType()
{
    // The reset must come first, since it would undo the row. The game type's number serves
    // directly as the row on the title screen.
    g_MenuCursor.Reset();
    g_MenuCursor.Cur().nRow = g_GameType;
}

void cGamePlaySession::RequestClose() { tv::RequestClose(false); }

void cGamePlaySession::CycleColours() { ScreenHost().CycleColours(); }

bool cGamePlaySession::FadeStep(bool bIn)
{
    if (bIn) return DDFadeIn(g_PalOut, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_PalTable, 0) != 0;
    return DDFadeOut(g_PalOut, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_PalTable, 0) != 0;
}

DDSURFACEDATA* cGamePlaySession::BackBuffer() { return &g_sdBackBuffer; }

// Paces a nested loop by one frame and then restores lost surfaces before anything is drawn. False
// tells the loop to stop, with the close already requested.
bool cGamePlaySession::NestedFrameBegin()
{
    g_SceneManager.WaitFrame();
    if (g_SceneManager.RestoreLostSurfaces()) return true;
    NoteRunFailed();   // a lost device that cannot be restored
    RequestClose();
    return false;
}

void cGamePlaySession::PollNestedInput(std::vector<cPlayerInput>& inputs)
{
    PollPlayerInput(inputs);
}

void cGamePlaySession::Present() { g_SceneManager.Present(); }
bool cGamePlaySession::Active() { return g_bActive.load() != 0; }

void RegisterPlayScreen()
{
    // The session is built at the first registration and handed to each new play scene, so its
    // ranking places and replay snapshot persist from one scene to the next.
    static cGamePlaySession s_Session;
    SetSceneFactory(SCENE_PLAY, [] { return new cPlayScene(s_Session); });
}

} // namespace tv
