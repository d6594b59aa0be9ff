#pragma once
// The play screen as the game runs it: its session over the game's own records (the
// live stage, the system data, the save data and its retry point, the replay records)
// and the play screen's factory. The stage-over bookkeeping (score totals, extra lives
// by score, the ranking-free part of the result) and the tally that chooses the next
// screen live here, because they are the saved progress's.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "play/play_audio.h"
#include "play/play_progress.h"
#include "graphics/dd.h"
#include "play/play_scene.h"

namespace tv {

class cCharaDef;
class cSaveData;
class cStageData;

// The play-side view of the save data.
class cSaveDataProgress final : public cPlayProgress {
public:
    explicit cSaveDataProgress(cSaveData& save) : m_Save(save) {}
    std::vector<int32_t>& GameVars() override;
    int32_t Lives() const override;
    void SetLives(int32_t n) override;
    int32_t Score() const override;
    void SetScore(int32_t n) override;
    int32_t StageScore() const override;
    void SetStageScore(int32_t n) override;
    void GetCarriedValues(int nHero, int32_t& nHp, int32_t& nSp) override;
    // The world-map position and facing when the command set them, the hero start
    // override always.
    void SetClearPlacement(const cStageClearPlacement& placement) override;

private:
    cSaveData& m_Save;
};

// The live stage's settings (fields, backgrounds, variable names, the five
// out-of-area rules, the result lines) back from the stage as loaded, its derived
// speed values again, and with bHeroToo the hero placement back from the hero as
// loaded. The other placements are left as they are.
void RestoreLiveStage(cStageData& live, const cStageData& loaded, const cCharaDef& loadedHero, bool bHeroToo);

// Score totals of an ended attempt and the extra lives they earn; answers the number
// of lives given (each with sound 15, then onLife: false stops the giving).
int AddStageScore(cSaveData& save, cStageWorld& w, int bScoreExtend, int nExtendStep, cPlayAudio& audio,
                  const std::function<bool()>& onLife = {});
// The rising mark over the hero for an extra life, shown for 30 frames while play
// waits; the mark made here is the one removed. false when a close ended the wait.
bool ShowExtraLife(cStageWorld& w);
// One extra life's mark, then, while the application is inactive (fnActive false),
// 1 ms sleeps on the program clock before the next life; false when a close ended
// the mark or the sleeping (no more lives are given).
bool ShowExtraLifeAndWaitActive(cStageWorld& w, const std::function<bool()>& fnActive);
// The file of area nNumber after the current stage: the stage-clear command's path or
// "title-n", the newest version of it; "" and 0 when there is none.
int NextAreaFile(std::string& out, const cSaveData& save, const cStageWorld& w, int nNumber);

class cGamePlaySession final : public cPlaySession {
public:
    cGamePlaySession();
    ~cGamePlaySession() override;
    const cStageData& Stage() override;
    const cCompatSwitches& Compat() override;
    cPlayProgress& Progress() override { return m_Progress; }
    cPlayAudio& Audio() override { return m_Audio; }
    std::vector<cPlayerInput>& Inputs() override;
    void PrepareWorld(cStageWorld& w) override;
    bool ReplayPlayback() override;
    bool FreeStageStart() override;
    bool FromEditor() override;
    cPlayTexts Texts() override;
    int32_t AreaNumber() override;
    cStageStart StartValues(int bFreshStart) override;
    void RestoreLiveStage(int bLoadStage) override;
    void ApplyCarriedStatus() override;
    void DropCarriedStatus() override;
    bool EnteredFromAnotherScreen() override;
    bool LoadPictures(bool bAll) override;
    void ReleasePictures() override;
    void BeginAttempt() override;
    uint32_t AttemptSeed() override;
    void SaveRetryPoint() override;
    void RestoreRetryPoint(int bWithLives) override;
    int TakeLife() override;
    bool StoryContinueMenu() override;
    bool RetryAllowed() override;
    bool MapAllowed() override;
    void SetStepBack() override;
    void BeginStageOver(cStageWorld& w) override;
    int Tally(cStageWorld& w) override;
    int PauseKeyDown() override;
    void CycleColours() override;
    int RankEntryMode() override;
    bool ManualRankingKey() override;
    bool NewRankEntry() override { return m_bNewRankEntry != 0; }
    bool AnyRankPlace() override;
    bool RankingShown() override { return m_bRankingShown != 0; }
    bool RankingsKept() override;
    void RegisterRanking(const std::function<void()>& drawHeld) override;
    void DrawResult(DDSURFACEDATA* pSurface, int x, int y) override;
    int CheckReplaySaveKeys() override;
    bool Recording() override;
    void RecordReplay(uint16_t wDir, uint16_t wButtons) override;
    int PlayReplay(uint16_t& wDir, uint16_t& wButtons) override;
    void RequestScene(int32_t nType) override;
    void RequestClose() override;
    void TitleCursorOnGameType() override;
    bool FadeStep(bool bIn) override;
    DDSURFACEDATA* BackBuffer() override;
    bool NestedFrameBegin() override;
    void PollNestedInput(std::vector<cPlayerInput>& inputs) override;
    void Present() override;
    bool Active() override;

private:
    cSaveDataProgress m_Progress;
    cLivePlayAudio m_Audio;
public:
    // The ended attempt's ranking values and places per genre (-1 none).
    std::vector<int32_t> m_RankValues = std::vector<int32_t>(5, 0);
    std::vector<int32_t> m_RankPlaces = std::vector<int32_t>(5, -1);
    int32_t m_bNewRankEntry = 0;
    int32_t m_bRankingShown = 0;

private:
    // Playback: the progress as the replay file gave it; every attempt starts from it.
    cSaveData* m_pReplaySnapshot = nullptr;
};

// Gives the scene manager its play-screen factory.
void RegisterPlayScreen();

} // namespace tv
