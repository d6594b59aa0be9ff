/*
 * Keeps the player's progress: reads and writes it as a versioned record, moves it between slots
 * and files, and updates it as stages are cleared, retried and left. Load and Save go through the
 * fixed fields, the time and then the lists in one shared order, and loading ends with the steps
 * that fit the record to the current version and rules. ProgressRules supplies the map, mode and
 * carried-status settings, so it must be filled in before a record is loaded, saved or moved on.
 * Carried statuses take effect only after StoreCarriedStatus, or a loaded file, has set their
 * flag.
 */
#include "screens/save_data.h"

#include <algorithm>
#include <cstring>

#include "records/data_paths.h"
#include "records/record_lists.h"
#include "kernel/checked_access.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "sound_input/bgm_ports.h"

namespace tv {

namespace {
// Hands out atomic references to the two BGM fields inside g_SaveData itself, so there is no
// second copy to keep in step and a write through them is what the next save stores.
class cSaveDataStageBgm final : public cStageBgmStore {
public:
    sStageBgmFields Fields() override
    {
        return {std::atomic_ref<int32_t>(g_SaveData.m_nStageBgm),
                std::atomic_ref<int32_t>(g_SaveData.m_bStageBgmLoop)};
    }
};
} // namespace

cStageBgmStore& SaveDataStageBgmStore()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static cSaveDataStageBgm s_Store;
    return s_Store;
}

namespace {

// These mark the first data version with a new value or rule. Fields, Load and Save test some of
// them to know what the file holds, and Migrate fills in for older files. Raising or lowering a
// number that guards a field would put files between the old and the new number out of step.
constexpr uint32_t kBgmLoopVersion = 166;
constexpr uint32_t kAutoSaveVersion = 169;
constexpr uint32_t kRestHpVersion = 182;
constexpr uint32_t kStepBackVersion = 190;
constexpr uint32_t kPrevMapVersion = 191;
constexpr uint32_t kMapDirVersion = 194;
constexpr uint32_t kCarriedKindsVersion = 501;
constexpr uint32_t kHeroPosVersion = 678;
constexpr uint32_t kHeroDirVersion = 679;
constexpr uint32_t kStageKeyVersion = 724;
constexpr uint32_t kVarCountVersion = 754;
constexpr uint32_t kEntryVarVersion = 758;
constexpr uint32_t kFlagZeroVersion = 804;

void ReadTime(cRecordReader& reader, sLocalTime& t)
{
    // The day of the week sits between month and day, as in the Windows SYSTEMTIME structure. Each
    // word is stored low byte first: the bytes 0x34 0x12 give 0x1234.
    uint16_t* words[] = {&t.m_wYear, &t.m_wMonth, &t.m_wDayOfWeek, &t.m_wDay,
                         &t.m_wHour, &t.m_wMinute, &t.m_wSecond, &t.m_wMilliseconds};
    for (uint16_t* w : words) {
        uint8_t b[2] = {};
        reader.ReadBytes(b, 2);
        *w = static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
}

void WriteTime(cRecordWriter& writer, const sLocalTime& t)
{
    // Must list the words in the same order as ReadTime.
    const uint16_t words[] = {t.m_wYear, t.m_wMonth,
                              t.m_wDayOfWeek, t.m_wDay, t.m_wHour, t.m_wMinute, t.m_wSecond,
                              t.m_wMilliseconds};
    for (uint16_t w : words) {
        const uint8_t b[2] = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)};
        writer.WriteBytes(b, 2);
    }
}

// Grows a list read from a short or hostile file to the length the game indexes.
template <class T>
void PadTo(std::vector<T>& list, size_t count)
{
    if (list.size() < count) list.resize(count, T{});
}

const sGameModeRules* ModeRules(int mode)
{
    // Callers take the null pointer for an unknown mode as a reason to change nothing.
    if (mode < 0 || mode >= kGameModeCount) return nullptr;
    return &ProgressRules().m_Modes[static_cast<size_t>(mode)];
}

// Copies the definition field at a 1-based position of the current layout.
void CopyDefField(cCharaDef& to, const cCharaDef& from, size_t position)
{
    std::vector<FieldRef> dst = to.FieldRefs(g_DataVersion);
    // FieldRefs needs a non-const definition; the const is cast away just to list the fields, and
    // the source is only read.
    std::vector<FieldRef> src = const_cast<cCharaDef&>(from).FieldRefs(g_DataVersion);
    if (position == 0 || position > dst.size() || position > src.size()) return;
    const FieldRef& d = dst[position - 1];
    const FieldRef& s = src[position - 1];
    // A field is copied whole or not at all: both sides must have storage and agree in element
    // size and count, or the memcpy could run past the smaller one.
    if (!d.pData || !s.pData || d.nSize != s.nSize || d.nCount != s.nCount) return;
    std::memcpy(d.pData, s.pData, static_cast<size_t>(d.nCount) * d.nSize);
}

// The definition fields each kind carries (kinds 0-10 and 13-20); 0 ends a list.
constexpr uint8_t kKindFields[21][3] = {
    {13, 14, 15}, {16}, {17}, {18}, {19, 20, 21}, {31}, {30}, {32}, {35}, {36}, {37, 38},
    {}, {}, {39}, {40}, {42}, {43}, {44}, {46}, {47}, {41},
};

// Kinds 11 and 12 have empty rows in kKindFields, and 21 to 24 lie past its 21 rows, so these
// kinds are handled by name where statuses are stored and applied.
constexpr int kKindHp = 11;
constexpr int kKindSp = 12;
constexpr int kKindFlows = 21;
constexpr int kKindTime = 22;
constexpr int kKindLives = 23;
constexpr int kKindBgm = 24;

// The slot values that do not live in the definition.
enum CarriedValue { CARRIED_HP, CARRIED_SP, CARRIED_TIME, CARRIED_LIVES, CARRIED_BGM };

} // namespace

void cSaveData::Fields(cFieldVisitor& v, uint32_t version)
{
    // The order of these calls is the order of the values in the file. A new field needs its own
    // version test, or older files would be read out of step from there on. A version 170 file,
    // for example, has the loop flag (166) and the autosave flag (169) but no rest HP (182).
    v.U32(m_bCarriedStatus);
    v.I32(m_nMapX);
    v.I32(m_nMapY);
    // A reference has no meaning in a file, but its 32 bits still take up room there and must be
    // stepped over.
    v.Skip32();   // the route reference
    v.I32(m_nLap);
    if (version >= kEntryVarVersion) {
        v.I32(m_nEntryVarFlag);
        v.I32(m_nEntryVar);
        v.I32(m_nEntryValue);
    }
    v.I32(m_nStageNo);
    v.I32(m_nArea);
    v.I32(m_nStartLives);
    v.I32(m_nLives);
    v.I32(m_nStageScore);
    v.I32(m_nScore);
    v.I32(m_nTotalScore);
    v.I32(m_nRestTime);
    v.I32(m_nClearTime);
    if (version >= kRestHpVersion) {
        v.I32(m_nRestHp);
        v.I32(m_nRestSp);
    }
    v.U32(m_bAreaStage);
    v.I32(m_nStageBgm);
    if (version >= kBgmLoopVersion) v.I32(m_bStageBgmLoop);
    if (version >= kMapDirVersion) v.I32(m_nMapDir);
    if (version >= kStepBackVersion) v.U32(m_bStepBack);
    if (version >= kPrevMapVersion) {
        v.I32(m_nPrevMapX);
        v.I32(m_nPrevMapY);
    }
    v.I32(m_nChallengeOpen);
    v.I32(m_nSlot);
    if (version >= kAutoSaveVersion) v.U32(m_bAutoSave);
    v.U32(m_bRankView);
    v.I32(m_nRankGenre);
    if (version >= kHeroPosVersion) {
        v.U32(m_bHeroPos);
        v.I32(m_nHeroX);
        v.I32(m_nHeroY);
    }
    if (version >= kHeroDirVersion) v.I32(m_nHeroDir);

    v.Str(m_sStageFile);
    if (version >= kStageKeyVersion) v.Str(m_sStageKey);
    v.Str(m_sName);
}

void cSaveData::Load(cRecordReader& reader)
{
    // Nothing but zeros is what a crash or a full disk leaves of a save, not a save of
    // version 0 (which would put the walker at map cell 0, 0): it is damaged.
    if (reader.OnlyZeros()) {
        reader.Fail(RecordError::Blank);
        return;
    }
    const uint32_t version = reader.Version();
    // From here on the reads must follow the order in which Save writes.
    LoadBody(reader);
    if (!reader.Ok()) return;
    ReadTime(reader, m_SaveTime);
    // A list that cannot be read ends the load at once and leaves this record partly filled, so a
    // caller that needs the old values loads into a copy, as LoadReplayTail does.
    if (version >= kCarriedKindsVersion && !LoadPlainList(reader, m_CarriedKinds)) return;
    if (!LoadRecordListRefill(reader, m_StatusSlots)) return;
    if (!LoadRecordListRefill(reader, m_ClearRecs)) return;
    if (!LoadRecordListRefill(reader, m_ChallengeRecs)) return;
    if (!LoadPlainList(reader, m_Flags)) return;
    if (!LoadPlainList(reader, m_Vars)) return;
    // Migrate sees the lists as the file gave them, Validate then grows the short ones, and
    // Normalize fits map position and challenge records to the current rules.
    if (version < g_DataVersion) Migrate(version);
    Validate();
    Normalize();
}

void cSaveData::Migrate(uint32_t fileVersion)
{
    // The tests stand alone and not in an else chain, so an old file passes through each step it
    // needs. A version 168 file skips this first one and meets the conditions on version of those
    // that follow.
    if (fileVersion < kBgmLoopVersion) m_bStageBgmLoop = 1;
    if (fileVersion < kAutoSaveVersion) m_bAutoSave = 0;
    if (fileVersion < kRestHpVersion) m_nRestHp = m_nRestSp = 0;
    if (fileVersion < kStepBackVersion) m_bStepBack = 0;
    if (fileVersion < kPrevMapVersion) m_nPrevMapX = m_nPrevMapY = 0;
    if (fileVersion < kMapDirVersion) m_nMapDir = 0;
    // With 1 in each entry, ApplyCarriedStatus passes over no kind for want of its mark.
    if (fileVersion < kCarriedKindsVersion) m_CarriedKinds.assign(kCarriedKindCount, 1);
    // Older files kept 1000 variables; a stage may address every variable of the
    // game, so the migrated record holds all of them.
    if (fileVersion < kVarCountVersion) {
        m_Vars.resize(kGameVarCount, 0);
        // The retry copy gets the same length, so restoring it cannot shrink the variables.
        m_RetryVars.assign(kGameVarCount, 0);
    }
    // Flag 0 is held at 1, as Reset and StartNextLap also set it.
    if (fileVersion < kFlagZeroVersion && !m_Flags.empty()) m_Flags[0] = 1;
}

// Lists that the game indexes at fixed positions are grown to those positions, so a
// short or hostile file cannot send play code past their ends; every game has one
// status slot and a genre inside the five.
void cSaveData::Validate()
{
    PadTo(m_CarriedKinds, static_cast<size_t>(kCarriedKindCount));
    if (m_StatusSlots.empty()) m_StatusSlots.emplace_back();
    PadTo(m_Flags, kStageFlagCount);
    PadTo(m_Vars, kGameVarCount);
    // The genre is used as an index into a mode's genre list, so a value out of range falls back
    // to 0.
    if (m_nRankGenre < 0 || m_nRankGenre >= kRankingGenreCount) m_nRankGenre = 0;
}

void cSaveData::Save(cRecordWriter& writer)
{
    // This changes the record in memory as well as the file: a position off the map moves to the
    // start cell here too.
    Normalize();
    const uint32_t version = writer.Version();
    SaveBody(writer);
    WriteTime(writer, m_SaveTime);
    if (version >= kCarriedKindsVersion) SavePlainList(writer, m_CarriedKinds);
    SaveRecordList(writer, m_StatusSlots);
    SaveRecordList(writer, m_ClearRecs);
    SaveRecordList(writer, m_ChallengeRecs);
    SavePlainList(writer, m_Flags);
    SavePlainList(writer, m_Vars);
}

void cSaveData::Reset()
{
    // Clear has to come first, so that the starting values below are not wiped again.
    Clear();
    m_pRoute = nullptr;
    // A new game carries nothing; StoreCarriedStatus sets the mark of a kind when it stores it.
    m_CarriedKinds.assign(kCarriedKindCount, 0);
    m_StatusSlots.assign(1, cCharaStatusSave());
    m_Flags.assign(kStageFlagCount, 0);
    m_Flags[0] = 1;
    m_Vars.assign(kGameVarCount, 0);
    m_ClearRecs.clear();
    m_ChallengeRecs.clear();
    m_nChallengeOpen = 1;
    // -1 lies outside the slots that SaveToSlot and LoadFromSlot accept.
    m_nSlot = -1;
    m_sName = "aaa";
}

void cSaveData::Normalize()
{
    const sProgressRules& rules = ProgressRules();
    // A negative cell is as far off the map as one past its edge.
    if (m_nMapX < 0 || m_nMapX >= rules.m_nMapWidth) m_nMapX = rules.m_nMapStartX;
    if (m_nMapY < 0 || m_nMapY >= rules.m_nMapHeight) m_nMapY = rules.m_nMapStartY;
    const int32_t stages = std::max<int32_t>(0, rules.m_nChallengeStages);
    // Leaves one record per challenge stage: surplus ones are dropped and missing ones added
    // empty. With 10 stages in the rules, a file with 12 records loses the last two, and an open
    // count of 12 becomes 10.
    m_ChallengeRecs.resize(static_cast<size_t>(stages));
    if (m_nChallengeOpen > stages) m_nChallengeOpen = stages;
}

// ---- slots and files ----

std::string StorySaveFileName(int slot)
{
    std::string number;
    // Slots count from 0 and file numbers from 1, so slot 0 is written as 01 and slot 9 as 10.
    FormatString(number, "%02d", slot + 1);
    std::string name;
    FormatString(name, "%s%s.dat", g_DataPaths[DATAPATH_STORY_SAVE_PREFIX].c_str(), number.c_str());
    return name;
}

bool cSaveData::SaveToSlot(int slot)
{
    if (slot < 0 || slot >= kSaveSlotCount) {
        AppendReportLog("セーブスロット %d は範囲外です", slot + 1);
        return false;
    }
    const sLocalTime previous = m_SaveTime;
    // The time is part of the file and must be set before writing. When the write fails the former
    // time comes back, so the record does not claim a save that never happened.
    m_SaveTime = LocalTimeNow();
    const std::string name = StorySaveFileName(slot);
    if (!SaveToUserFile(name)) {
        m_SaveTime = previous;
        AppendReportLog("%s の書き込みに失敗しました！", name.c_str());
        return false;
    }
    // The slot table changes only after a successful write and then agrees with the disk without a
    // new scan.
    cSaveSlot& entry = CheckedAt(g_SaveSlots, slot, "save slot");
    entry.m_bUsed = 1;
    entry.m_SaveTime = m_SaveTime;
    return true;
}

void cSaveData::ApplyModeLives(int mode)
{
    const sGameModeRules* rules = ModeRules(mode);
    if (!rules) return;
    // kUnlimitedLives is a marker value and not a count. A record that carries it into a mode with
    // counted lives gets that mode's starting number; an ordinary count stays as it is.
    if (rules->m_bUnlimitedLives) {
        m_nStartLives = m_nLives = kUnlimitedLives;
    } else if (m_nLives == kUnlimitedLives) {
        m_nLives = rules->m_nStartLives;
    }
}

bool cSaveData::LoadFromSlot(int slot)
{
    // The range is tested first, so a bad slot number never becomes a file name.
    if (slot < 0 || slot >= kSaveSlotCount || !LoadFromFile(StorySaveFileName(slot))) return false;
    // The lives rule may differ from the one the file was saved under, so it is applied again
    // after loading.
    ApplyModeLives(0);
    return true;
}

bool cSaveData::LoadChallenge()
{
    if (!LoadFromFile(g_DataPaths[DATAPATH_CHALLENGE_SAVE])) return false;
    ApplyModeLives(1);
    return true;
}

bool cSaveData::SaveChallenge()
{
    const std::string& name = g_DataPaths[DATAPATH_CHALLENGE_SAVE];
    if (SaveToUserFile(name)) return true;
    AppendReportLog("%s の書き込みに失敗しました！", name.c_str());
    return false;
}

void cSaveSlot::Fields(cFieldVisitor& v, uint32_t)
{
    v.U32(m_bUsed);
}

void ScanSaveSlots(SaveSlotTable& table)
{
    for (size_t i = 0; i < table.size(); ++i) {
        // A file that opens makes its slot used even when its contents are damaged (its
        // time is then a new record's); missing files, files too short to hold a
        // version and files of a newer program count as free. A save into a slot whose
        // file cannot be read keeps that file aside first (SaveToUserFile), so a slot
        // shown as free never loses what was in it.
        const std::string path = StorySaveFileName(static_cast<int>(i));
        cRecordReader reader;
        if (!reader.Open(path)) {
            table[i].m_bUsed = 0;
            continue;
        }
        // A new scratch record for each slot keeps the time of one file from showing up under the
        // next.
        cSaveData scratch;
        scratch.Reset();
        scratch.LoadFromFile(path);   // a damaged file leaves the scratch record as it was
        table[i].m_bUsed = 1;
        table[i].m_SaveTime = scratch.m_SaveTime;
    }
}

// ---- progress ----

void AppendClearSuffix(std::string& key, int flag, int a, int b)
{
    if (flag == 0) return;
    // Cuts the key at its first null character, so the suffix joins the text that string
    // comparisons see.
    key.resize(strnlen(key.c_str(), key.size()));
    // A final dot moves behind the suffix: with a = 12 and b = 5, "cave." becomes "cave_c012_5."
    // and "cave" becomes "cave_c012_5".
    const bool dot = !key.empty() && key.back() == '.';
    if (dot) key.pop_back();
    AppendFormat(key, "_c%03d_%d", a, b);
    if (dot) key.push_back('.');
}

void cSaveData::SetCurrentStage(const std::string& name, int entryFlag, int entryVar, int entryValue)
{
    m_sStageFile = name;
    m_sStageFile.resize(strnlen(m_sStageFile.c_str(), m_sStageFile.size()));
    m_nEntryVarFlag = entryFlag;
    m_nEntryVar = entryVar;
    m_nEntryValue = entryValue;
    m_bAreaStage = 0;

    // This is a reference, so the cuts below shorten m_sStageFile itself and not only the key.
    std::string& text = m_sStageFile;
    size_t area = std::string::npos;
    // Searches backwards for the last "-1", which marks an area stage; stopping at 2 keeps both
    // indexes inside the text. "3-1.dat" becomes "3.", while "cave.dat", without the mark, becomes
    // "cave." in the other branch.
    for (size_t i = text.size(); i >= 2; --i) {
        if (text[i - 2] == '-' && text[i - 1] == '1') {
            area = i - 2;
            break;
        }
    }
    if (area != std::string::npos) {
        m_bAreaStage = 1;
        text[area] = '.';
        text.resize(area + 1);
    } else {
        const size_t dot = text.rfind('.');
        if (dot != std::string::npos) text.resize(dot + 1);
    }
    m_sStageKey = text;
    // The suffix goes into the key alone, so one stage entered with different variable values
    // keeps separate clear records under the same file name.
    if (m_nEntryVarFlag != 0) AppendClearSuffix(m_sStageKey, m_nEntryVarFlag, m_nEntryVar, m_nEntryValue);
}

void cSaveData::RecordStageClear(const std::string& name, const std::string& key, int e1, int e2,
                                 int e3, int score)
{
    const std::string wanted(key.c_str());
    for (cStageClearRec& rec : m_ClearRecs) {
        if (std::string(rec.m_strKey.c_str()) != wanted) continue;
        // The total grows by the improvement, so a stage counts once with its best score. After
        // 300 points a clear with 500 adds 200, and a later one with 400 changes nothing.
        if (rec.m_nScore < score) {
            m_nTotalScore += score - rec.m_nScore;
            rec.m_nScore = score;
        }
        return;
    }
    cStageClearRec rec;
    rec.m_strStage = name;
    rec.m_strKey = key;
    rec.m_nExit[0] = e1;
    rec.m_nExit[1] = e2;
    rec.m_nExit[2] = e3;
    rec.m_nScore = score;
    m_ClearRecs.push_back(rec);
    m_nTotalScore += score;
}

int cSaveData::GetStageScore(const std::string& key) const
{
    const std::string wanted(key.c_str());
    for (const cStageClearRec& rec : m_ClearRecs) {
        if (std::string(rec.m_strKey.c_str()) == wanted) return rec.m_nScore;
    }
    // An uncleared stage and one cleared with 0 points give the same answer.
    return 0;
}

void cSaveData::RecalcTotalScore()
{
    const auto& onMap = ProgressRules().fnIsStageOnMap;
    int32_t total = 0;
    for (const cStageClearRec& rec : m_ClearRecs) {
        // Without the hook each record counts. With it, a stage that is not on the map is left out
        // of the total, but its record stays.
        if (!onMap || onMap(rec.m_strStage, rec.m_nExit[0], rec.m_nExit[1], rec.m_nExit[2]))
            total += rec.m_nScore;
    }
    m_nTotalScore = total;
}

void cSaveData::SaveRetryPoint()
{
    // Save writes none of these three values, so a retry point lasts only as long as the record in
    // memory.
    m_RetryVars = m_Vars;
    m_nRetryLives = m_nLives;
    m_nRetryScore = m_nScore;
}

int cSaveData::RestoreRetryPoint(int all)
{
    // A retry point never taken holds no variables; restoring it would empty them.
    const bool haveVars = !m_RetryVars.empty();
    // A full restore also brings back the lives. The other path leaves m_nLives alone, so a life
    // lost since the retry point stays lost.
    if (all) {
        if (haveVars) m_Vars = m_RetryVars;
        m_nScore = m_nRetryScore;
        m_nLives = m_nRetryLives;
        return m_nScore;
    }
    const sProgressRules& rules = ProgressRules();
    bool resetVars = false;
    // A free stage start has its own rule and is asked before the game mode. An unknown mode keeps
    // the variables as they are.
    if (FreeStageStart()) {
        resetVars = rules.m_bRetryResetSingle != 0;
    } else {
        switch (CurrentGameMode()) {
        case 0: resetVars = rules.m_bRetryResetStory != 0; break;
        case 1: resetVars = rules.m_bRetryResetChallenge != 0; break;
        case 2: resetVars = rules.m_bRetryResetFree != 0; break;
        case 3: resetVars = true; break;
        default: break;
        }
    }
    if (resetVars && haveVars) m_Vars = m_RetryVars;
    m_nScore = m_nRetryScore;
    return m_nScore;
}

void cSaveData::StartNextLap()
{
    ++m_nLap;
    // Only the flags and the map position start over; variables, clear records, scores and lives
    // go on into the next lap.
    std::fill(m_Flags.begin(), m_Flags.end(), 0u);
    if (m_Flags.empty()) m_Flags.resize(kStageFlagCount, 0);
    m_Flags[0] = 1;
    m_nMapX = ProgressRules().m_nMapStartX;
    m_nMapY = ProgressRules().m_nMapStartY;
}

void cSaveData::NextRankingGenre(int mode, int step)
{
    const sGameModeRules* rules = ModeRules(mode);
    if (!rules) return;
    const auto& genres = rules->m_Genres;
    // With no genre enabled, the search loop below would never end.
    if (std::none_of(genres.begin(), genres.end(), [](uint8_t g) { return g != 0; })) return;
    if (m_nRankGenre < 0 || m_nRankGenre >= kRankingGenreCount) m_nRankGenre = 0;
    auto enabled = [&](int g) { return genres[static_cast<size_t>(g)] != 0; };
    auto advance = [&](int dir) {
        do {
            // Adding the count before the remainder keeps the result from going negative: stepping
            // back from 0 gives (0 - 1 + 5) % 5 = 4.
            m_nRankGenre = (m_nRankGenre + dir + kRankingGenreCount) % kRankingGenreCount;
        } while (!enabled(m_nRankGenre));
    };
    // A step of 0 keeps an enabled genre and otherwise moves on to the next enabled one.
    if (step == 0) {
        if (!enabled(m_nRankGenre)) advance(1);
        return;
    }
    // Every step lands on an enabled genre, so after the first one the steps go round
    // the enabled genres: only the remainder of a long run needs walking.
    const int dir = step > 0 ? 1 : -1;
    // Widened before the sign changes, because the lowest int has no positive counterpart.
    const int64_t steps = step > 0 ? static_cast<int64_t>(step) : -static_cast<int64_t>(step);
    const int64_t count = std::count_if(genres.begin(), genres.end(), [](uint8_t g) { return g != 0; });
    advance(dir);
    // With 3 genres enabled and a step of 7, the first advance is done and (7 - 1) % 3 = 0 are
    // left, which ends on the same genre as walking all 7.
    for (int64_t i = 0; i < (steps - 1) % count; ++i) advance(dir);
}

// ---- carried statuses ----

void cSaveData::StoreCarriedStatus(int hero, const cCharaDef& def, int hp, int sp, const int effect[3],
                                   int time, int lives, int stageBgm)
{
    m_bCarriedStatus = 1;
    cCharaStatusSave& slot = CheckedAt(m_StatusSlots, hero, "carried status");
    const auto& marks = ProgressRules().m_CarriedStatus;
    for (int kind = 0; kind < kCarriedKindCount; ++kind) {
        if (!marks[static_cast<size_t>(kind)]) continue;
        // Kind 4 takes the effect values passed in and not those of the definition. They land in
        // the slot's definition, so ApplyCarriedStatus needs no special case for this kind.
        if (kind == 4) {
            slot.m_Def.m_wCharaEffect = static_cast<int16_t>(effect[0]);
            slot.m_Def.m_byCharaEffectMode = static_cast<uint8_t>(effect[1]);
            slot.m_Def.m_byCharaEffectRepeat = static_cast<uint8_t>(effect[2]);
        } else if (kind < static_cast<int>(std::size(kKindFields))) {
            for (uint8_t position : kKindFields[kind]) {
                if (position) CopyDefField(slot.m_Def, def, position);
            }
        }
        switch (kind) {
        case kKindHp: slot.m_nCarried[CARRIED_HP] = hp; break;
        case kKindSp: slot.m_nCarried[CARRIED_SP] = sp; break;
        case kKindFlows: slot.m_Def.m_vFlows = def.m_vFlows; break;
        case kKindTime: slot.m_nCarried[CARRIED_TIME] = time; break;
        case kKindLives: slot.m_nCarried[CARRIED_LIVES] = lives; break;
        case kKindBgm: slot.m_nCarried[CARRIED_BGM] = stageBgm; break;
        default: break;
        }
        // One list of marks serves the slots of all heroes. Marks are only added here; a kind
        // stored earlier keeps its mark until DropCarriedStatus or a reset.
        CheckedAt(m_CarriedKinds, kind, "carried status kind") = 1;
    }
}

void cSaveData::ApplyCarriedStatus(int hero, cCharaDef& def)
{
    if (!m_bCarriedStatus) return;
    const cCharaStatusSave& slot = CheckedAt(m_StatusSlots, hero, "carried status");
    const sProgressRules& rules = ProgressRules();
    for (int kind = 0; kind < kCarriedKindCount; ++kind) {
        // HP and SP do not belong to the definition; GetCarriedValues hands them out.
        if (kind == kKindHp || kind == kKindSp) continue;
        if (!CheckedAt(m_CarriedKinds, kind, "carried status kind")) continue;
        if (kind < static_cast<int>(std::size(kKindFields))) {
            for (uint8_t position : kKindFields[kind]) {
                if (position) CopyDefField(def, slot.m_Def, position);
            }
            // A stored graphic index of 0 is not passed on; the definition gets 1 in its place.
            if (kind == 0 && slot.m_Def.m_wGraphicIndex == 0) def.m_wGraphicIndex = 1;
        }
        switch (kind) {
        case kKindFlows: def.m_vFlows = slot.m_Def.m_vFlows; break;
        case kKindTime:
            // Time and BGM go out through hooks, and without a hook the value is dropped. Lives go
            // straight into this record.
            if (rules.fnSetStageTimeLimit) rules.fnSetStageTimeLimit(slot.m_nCarried[CARRIED_TIME]);
            break;
        case kKindLives: m_nLives = slot.m_nCarried[CARRIED_LIVES]; break;
        case kKindBgm:
            if (rules.fnSetStageBgm) rules.fnSetStageBgm(slot.m_nCarried[CARRIED_BGM]);
            break;
        default: break;
        }
    }
}

void cSaveData::GetCarriedValues(int hero, int& hp, int& sp)
{
    if (!m_bCarriedStatus) return;
    const cCharaStatusSave& slot = CheckedAt(m_StatusSlots, hero, "carried status");
    const auto& marks = ProgressRules().m_CarriedStatus;
    // Both the current rules and the stored mark must allow the kind. Otherwise hp and sp keep
    // what the caller put in, so they must hold usable values before the call.
    if (marks[kKindHp] && CheckedAt(m_CarriedKinds, kKindHp, "carried status kind")) hp = slot.m_nCarried[CARRIED_HP];
    if (marks[kKindSp] && CheckedAt(m_CarriedKinds, kKindSp, "carried status kind")) sp = slot.m_nCarried[CARRIED_SP];
}

void cSaveData::DropCarriedStatus()
{
    const auto& lost = ProgressRules().m_LostOnDeath;
    for (int kind = 0; kind < kCarriedKindCount; ++kind) {
        // Only the mark is cleared. The stored value stays in its slot but is ignored until the
        // kind is stored again.
        if (lost[static_cast<size_t>(kind)]) CheckedAt(m_CarriedKinds, kind, "carried status kind") = 0;
    }
}

} // namespace tv
