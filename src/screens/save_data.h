#pragma once
// The progress of one run of the game: map position, cleared stages and their best
// scores, game variables, lives, carried statuses, the retry point, the challenge
// progress and a few display choices. g_SaveData is the live record;
// g_ReplaySaveData and g_PrevReplaySaveData are the snapshots taken at the start
// of the current and of the previous attempt, which replays store.
//
// Story runs are kept in 99 slot files "user_data\story\Story01.dat" to
// "Story99.dat", a challenge run in "user_data\challenge\Challenge.dat".
#include <cstdint>
#include <string>
#include <vector>

#include "play/play_progress.h"
#include "records/data_record.h"
#include "records/save_sub.h"
#include "screens/progress_rules.h"
#include "sound_input/bgm_ports.h"

namespace tv {

class cMapRoute;

inline constexpr int kSaveSlotCount = 99;
inline constexpr size_t kStageFlagCount = 1000;

class cSaveData : public cTypedRecord<cSaveData> {
public:
    uint32_t m_bCarriedStatus = 0;
    std::vector<uint32_t> m_CarriedKinds;
    std::vector<cCharaStatusSave> m_StatusSlots;
    int32_t m_nMapX = 0;
    int32_t m_nMapY = 0;
    // Set at every stage entry before anything reads it; its stored word means nothing.
    const cMapRoute* m_pRoute = nullptr;
    std::vector<uint32_t> m_Flags;
    int32_t m_nLap = 0;
    std::vector<int32_t> m_Vars;
    std::string m_sStageFile;
    std::string m_sStageKey;
    int32_t m_nEntryVarFlag = 0;
    int32_t m_nEntryVar = 0;
    int32_t m_nEntryValue = 0;
    int32_t m_nStageNo = 0;
    int32_t m_nArea = 0;
    int32_t m_nStartLives = 0;
    int32_t m_nLives = 0;
    int32_t m_nStageScore = 0;
    int32_t m_nScore = 0;
    int32_t m_nTotalScore = 0;
    int32_t m_nRestTime = 0;
    int32_t m_nClearTime = 0;
    int32_t m_nRestHp = 0;
    int32_t m_nRestSp = 0;
    uint32_t m_bAreaStage = 0;
    int32_t m_nStageBgm = 0;
    int32_t m_bStageBgmLoop = 0;
    int32_t m_nMapDir = 0;
    uint32_t m_bStepBack = 0;
    int32_t m_nPrevMapX = 0;
    int32_t m_nPrevMapY = 0;
    std::vector<cStageClearRec> m_ClearRecs;
    int32_t m_nChallengeOpen = 0;
    std::vector<cSaveIntPair> m_ChallengeRecs;
    std::vector<int32_t> m_RetryVars;
    int32_t m_nRetryLives = 0;
    int32_t m_nRetryScore = 0;
    int32_t m_nSlot = -1;
    uint32_t m_bAutoSave = 0;
    sLocalTime m_SaveTime;
    std::string m_sName;
    uint32_t m_bRankView = 0;
    int32_t m_nRankGenre = 0;
    uint32_t m_bHeroPos = 0;
    int32_t m_nHeroX = 0;
    int32_t m_nHeroY = 0;
    int32_t m_nHeroDir = 0;

    cSaveData() { Reset(); }

    void Fields(cFieldVisitor& v, uint32_t version) override;
    // Reads the stream at the reader's version, brings old files up to date and
    // normalises. Counts beyond the bytes present fail the reader.
    void Load(cRecordReader& reader) override;
    // Normalises, then writes at the writer's version.
    void Save(cRecordWriter& writer) override;

    // A new game's progress (the save time and the retry point are kept).
    void Reset();
    // Map cell inside the world map, challenge list sized to the challenge stages.
    void Normalize();

    // ---- slots and files ----
    // False (logged) for a slot outside 0..98 or a failed write; the old file and
    // the slot table entry then stay as they were. A slot file that cannot be read is
    // kept aside before it is written over (cDataRecord::SaveToUserFile), as is
    // Challenge.dat by SaveChallenge.
    bool SaveToSlot(int slot);
    // False when the slot file cannot be read whole: the record is left as it was.
    bool LoadFromSlot(int slot);
    bool LoadChallenge();
    bool SaveChallenge();

    // ---- progress ----
    void SetCurrentStage(const std::string& name, int entryFlag, int entryVar, int entryValue);
    void RecordStageClear(const std::string& name, const std::string& key, int e1, int e2, int e3,
                          int score);
    int GetStageScore(const std::string& key) const;
    void RecalcTotalScore();
    void SaveRetryPoint();
    int RestoreRetryPoint(int all);
    void StartNextLap();
    void NextRankingGenre(int mode, int step);

    // ---- carried statuses ----
    void StoreCarriedStatus(int hero, const cCharaDef& def, int hp, int sp, const int effect[3],
                            int time, int lives, int stageBgm);
    void ApplyCarriedStatus(int hero, cCharaDef& def);
    void GetCarriedValues(int hero, int& hp, int& sp);
    void DropCarriedStatus();

private:
    void Migrate(uint32_t fileVersion);
    void Validate();
    void ApplyModeLives(int mode);
};

// An entry of the slot table: whether the slot file holds a save, and its time.
class cSaveSlot : public cTypedRecord<cSaveSlot> {
public:
    uint32_t m_bUsed = 0;
    sLocalTime m_SaveTime;

    void Fields(cFieldVisitor& v, uint32_t version) override;
};

using SaveSlotTable = std::vector<cSaveSlot>;

extern cSaveData g_SaveData;
extern cSaveData g_ReplaySaveData;
extern cSaveData g_PrevReplaySaveData;
extern SaveSlotTable g_SaveSlots;   // exactly kSaveSlotCount entries

// "user_data\story\Story" + slot + 1 in two or more digits + ".dat".
std::string StorySaveFileName(int slot);

// Marks every entry used (with its file's save time) or free: a file that holds a
// version this program reads makes its slot used even when the rest is damaged;
// missing files, files too short for a version and too-new files count as free.
void ScanSaveSlots(SaveSlotTable& table);

// With a nonzero flag: "_c" + a in three or more digits + "_" + b before the text's
// trailing '.' (or at its end when there is none).
void AppendClearSuffix(std::string& key, int flag, int a, int b);

// The stage music fields of g_SaveData as the music requests keep them.
cStageBgmStore& SaveDataStageBgmStore();

} // namespace tv
