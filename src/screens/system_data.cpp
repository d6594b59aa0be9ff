/*
 * Reads and writes the game-wide settings record, and brings a file of any accepted version to one
 * meaning. Load takes the body through Fields, then the lists in file order, then lets Migrate and
 * Normalize finish the record; Save walks the same order, so the two change together. The start-up
 * functions fill the global g_SystemData and copy one switch out of it. The BGM list in g_Database
 * has to be filled before a load or save, because Normalize measures the screen music indices
 * against its size.
 */
#include "screens/system_data.h"

#include <cstring>

#include "records/data_paths.h"
#include "records/database.h"
#include "records/flow.h"
#include "records/record_lists.h"
#include "screens/system_data_added_settings.h"
#include "kernel/log.h"

namespace tv {

namespace {

// The smallest stored string: its u32 length word.
constexpr size_t kMinStringBytes = 4;

// Writes the layout LoadStringList reads back: a u32 count, then the strings one after another
// with nothing between them.
void SaveStringList(cRecordWriter& writer, const std::vector<std::string>& list)
{
    writer.WriteU32(static_cast<uint32_t>(list.size()));
    for (const std::string& text : list) writer.WriteString(text);
}

// The list becomes exactly the file's strings, each kept up to its first 0 byte.
bool LoadStringList(cRecordReader& reader, std::vector<std::string>& list)
{
    const uint32_t count = reader.ReadU32();
    // Refused counts end the load before the list is touched. The minimum is 4 bytes per entry
    // because even an empty string stores its length word.
    if (!reader.CheckCount(count, kMinStringBytes)) return false;
    // The file's list replaces the defaults and is not merged with them: a count of 0 leaves an
    // empty list.
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::string text;
        if (!reader.ReadString(text)) return false;
        list.push_back(std::move(text));
    }
    return true;
}

} // namespace

// The order of the calls is the order in the file, not that of the declarations: the label is
// declared third but comes last. A version 300 entry holds show, icon, cells, show-value and
// label, and both low-level fields keep their 0 until Migrate sets them for HP and SP.
void cHudStatus::Fields(cFieldVisitor& v, uint32_t version)
{
    v.I32(m_bShow);
    v.I32(m_bIcon);
    v.I32(m_nCells);
    if (version >= 204) v.I32(m_bShowValue);
    if (version >= 587) {
        v.I32(m_nLowLevel);
        v.I32(m_bLowPercent);
    }
    v.Str(m_strLabel);
}

void cHudStatus::Load(cRecordReader& reader)
{
    LoadBody(reader);
    // Gauges always showed their number before it became a choice.
    if (reader.Version() < 204) m_bShowValue = 1;
}

// The genre list is not visited here. Load and Save handle it straight after the body, so a field
// added here lands in front of the list in the file.
void cGameModeInfo::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_bRanking);
}

// The number of genres comes from the file and need not be kGenreCount, so readers of m_Genres go
// by its size.
void cGameModeInfo::Load(cRecordReader& reader)
{
    LoadBody(reader);
    LoadPlainList(reader, m_Genres);
}

void cGameModeInfo::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SavePlainList(writer, m_Genres);
}

cSystemData::cSystemData()
{
    SetDefaults();
}

// Lays out the body; moving a line changes the file format. Each field is tested against the
// version on its own, so an older file simply lacks some of them: at version 200
// m_bRetryResetSingle (from 192) is present, while m_nFontFace (from 205) is passed over and
// Migrate sets it to 60.
void cSystemData::Fields(cFieldVisitor& v, uint32_t version)
{
    // Each field only from the first version that stores it; the added settings take
    // their version from their table (screens/system_data_added_settings.h).
    auto from = [&](uint32_t first, int32_t& field) {
        if (version >= first) v.I32(field);
    };
    AddedSettingField<&cSystemData::m_bScoreExtend>(v, version, *this);
    v.I32(m_nScoreExtendStep);
    AddedSettingField<&cSystemData::m_bPauseKey>(v, version, *this);
    v.I32(m_bPauseHideStage);
    v.I32(m_bFontOption);
    AddedSettingField<&cSystemData::m_nFontFace>(v, version, *this);
    AddedSettingField<&cSystemData::m_nFontParam>(v, version, *this);
    AddedSettingField<&cSystemData::m_bKeepMarkedFlows>(v, version, *this);
    AddedSettingField<&cSystemData::m_bPlainCharaDraw>(v, version, *this);
    AddedSettingField<&cSystemData::m_bReplay>(v, version, *this);
    AddedSettingField<&cSystemData::m_bTitlePictureMenu>(v, version, *this);
    AddedSettingField<&cSystemData::m_bSaveSlots>(v, version, *this);
    v.I32(m_bKeepLives);
    AddedSettingField<&cSystemData::m_bStoryContinue>(v, version, *this);
    AddedSettingField<&cSystemData::m_bMapShowLives>(v, version, *this);
    v.I32(m_nChallengeStages);
    v.I32(m_bAllChallengeOpen);
    AddedSettingField<&cSystemData::m_bMapShowScore>(v, version, *this);
    AddedSettingField<&cSystemData::m_bMenuShowTotal>(v, version, *this);
    AddedSettingField<&cSystemData::m_bRetryResetStory>(v, version, *this);
    AddedSettingField<&cSystemData::m_bStoryPauseRetry>(v, version, *this);
    AddedSettingField<&cSystemData::m_bSelectShowHigh>(v, version, *this);
    AddedSettingField<&cSystemData::m_bSelectShowTotal>(v, version, *this);
    AddedSettingField<&cSystemData::m_bRetryResetChallenge>(v, version, *this);
    AddedSettingField<&cSystemData::m_bChallengePauseRetry>(v, version, *this);
    AddedSettingField<&cSystemData::m_bRetryResetFree>(v, version, *this);
    AddedSettingField<&cSystemData::m_bRetryResetSingle>(v, version, *this);
    AddedSettingField<&cSystemData::m_bFullColour>(v, version, *this);
    // Stored as three single bytes, not as 32-bit words. Below 187 Migrate supplies 0, 177, 0.
    if (version >= 187) {
        for (uint8_t& channel : m_TransparentRgb) v.U8(channel);
    }
    AddedSettingField<&cSystemData::m_bCompat214>(v, version, *this);
    // A switch that lived from 221 to 259; its value means nothing any more.
    if (version >= 221 && version <= 259) v.Skip32();
    AddedSettingField<&cSystemData::m_bCompat261>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat272>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat287>(v, version, *this);
    AddedSettingField<&cSystemData::m_nCycleStep>(v, version, *this);
    // Kept out of the table because its old value depends on another setting: below 289 Migrate
    // sets it to 1 when m_bFullColour is 0, else to 0.
    from(289, m_bPaletteCycle);
    AddedSettingField<&cSystemData::m_bStoryPauseToMap>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat525>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat555>(v, version, *this);
    // Migrated by hand: 1 for files up to 616, 0 for 617 to 636.
    from(637, m_bCompat637);
    AddedSettingField<&cSystemData::m_bCompat669>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat677>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat695>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat696>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat697>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat721>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat728>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat733>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat744>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat749>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat752>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat763a>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat763b>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat768>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat773>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat781>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat782>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat783>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat793>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat805>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat808>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat818a>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat818b>(v, version, *this);
    AddedSettingField<&cSystemData::m_bUnlimitedLivesReadZero>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat822>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat827>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat831>(v, version, *this);
    // Migrate sets this to 1 for versions 817 to 832 and leaves it alone for older ones.
    from(833, m_bCompat833);
    AddedSettingField<&cSystemData::m_bCompat837>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat839>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat841>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat845a>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat845b>(v, version, *this);
    AddedSettingField<&cSystemData::m_bCompat845c>(v, version, *this);
    // Unlike the three switches before it, which become 1 for every file below 845, this one
    // becomes 1 only from 656 on: version 700 gets 1, version 600 gets 0.
    from(845, m_bCompat845d);
    AddedSettingField<&cSystemData::m_bCompat861>(v, version, *this);
    // Stored from 670 although it follows a switch from 861; a field's place in the file says
    // nothing about its age.
    AddedSettingField<&cSystemData::m_nFullColourBpp>(v, version, *this);
    AddedSettingField<&cSystemData::m_nBpp>(v, version, *this);
    v.Str(m_strTitle);
}

// The lists follow each other without offsets, so each must be consumed whole before the next. A
// wrong version test would read the following list's bytes as this one. Every early return leaves
// Migrate and Normalize undone.
void cSystemData::Load(cRecordReader& reader)
{
    const uint32_t version = reader.Version();
    LoadBody(reader);
    // LoadBody's outcome is taken from the reader's state, before any list count is read.
    if (!reader.Ok()) return;
    if (!LoadPlainList(reader, m_CarriedStatus)) return;
    if (version >= 501 && !LoadPlainList(reader, m_LostOnDeath)) return;
    if (!LoadRecordListResize(reader, m_Hud)) return;
    if (!LoadPlainList(reader, m_StartLives)) return;
    if (version >= 191 && !LoadPlainList(reader, m_UnlimitedLives)) return;
    if (version >= 186 && !LoadRecordListResize(reader, m_GameModes)) return;
    if (!LoadStringList(reader, m_Texts)) return;
    if (!LoadStringList(reader, m_SystemSounds)) return;
    if (!LoadPlainList(reader, m_BgmIndex)) return;
    if (version >= 202 && !LoadPlainList(reader, m_BgmFlag)) return;
    if (!LoadRecordListResize(reader, m_TitleMenu)) return;
    if (!LoadRecordListResize(reader, m_MapMenu)) return;
    if (!LoadRecordListResize(reader, m_OptionMenu)) return;
    if (version >= 674 && !LoadStringList(reader, m_RankingModeNames)) return;
    if (!LoadRecordListResize(reader, m_IniKeys)) return;
    // Migrate inserts entries into the lists just read, so it waits for the last of them. It must
    // run once per load: a second run would insert the same entries again.
    if (version < g_DataVersion) Migrate(version);
    Normalize();
}

// The version tests here must match those in Load, list by list.
void cSystemData::Save(cRecordWriter& writer)
{
    // The program writes only the current version; older layouts are for fixtures.
    const uint32_t version = writer.Version();
    // Corrects the indices in this object itself, not just in the file, so saving can change the
    // record in memory.
    Normalize();
    SaveBody(writer);
    SavePlainList(writer, m_CarriedStatus);
    if (version >= 501) SavePlainList(writer, m_LostOnDeath);
    SaveRecordList(writer, m_Hud);
    SavePlainList(writer, m_StartLives);
    if (version >= 191) SavePlainList(writer, m_UnlimitedLives);
    if (version >= 186) SaveRecordList(writer, m_GameModes);
    SaveStringList(writer, m_Texts);
    SaveStringList(writer, m_SystemSounds);
    SavePlainList(writer, m_BgmIndex);
    if (version >= 202) SavePlainList(writer, m_BgmFlag);
    SaveRecordList(writer, m_TitleMenu);
    SaveRecordList(writer, m_MapMenu);
    SaveRecordList(writer, m_OptionMenu);
    if (version >= 674) SaveStringList(writer, m_RankingModeNames);
    SaveRecordList(writer, m_IniKeys);
}

void cSystemData::Normalize()
{
    Normalize(g_Database.m_BgmList.size());
}

// The indices are unsigned, so only the upper end needs a test. With 3 BGM entries, 0, 2, 3, 7
// become 0, 2, 0, 0. With an empty BGM list everything becomes 0, so an index of 0 does not prove
// that an entry exists.
void cSystemData::Normalize(size_t bgmCount)
{
    for (uint32_t& index : m_BgmIndex) {
        if (index >= bgmCount) index = 0;
    }
}

// Counts the entries and does not add up their values: genres 1, 0, 2, 0, 1 give 3. The ranking
// switch is tested first, so a mode with m_bRanking 0 gives 0 whatever its genres hold.
int cSystemData::CountRankingGenres(size_t gameMode) const
{
    if (gameMode >= m_GameModes.size()) return 0;
    const cGameModeInfo& mode = m_GameModes[gameMode];
    if (mode.m_bRanking == 0) return 0;
    int count = 0;
    for (uint8_t genre : mode.m_Genres) {
        if (genre != 0) ++count;
    }
    return count;
}

// Works on the global record; a failed load returns before the test-play switch is touched.
bool LoadSystemDataFrom(const std::string& gamePath)
{
    if (!g_SystemData.LoadFromFile(gamePath)) {
        // The same words for a missing, damaged or newer file: the game cannot start.
        AppendReportLogBox("%s の読み込みに失敗…", gamePath.c_str());
        return false;
    }
    // Taken after the load, so it already reflects migration: a file below 113 gives 0. It is a
    // copy, and later changes to g_SystemData do not reach it.
    g_bKeepTestPlayFlows = g_SystemData.m_bKeepMarkedFlows;
    return true;
}

// g_DataPaths must be set up before this call, since the path is looked up here.
bool LoadSystemData()
{
    return LoadSystemDataFrom(g_DataPaths[DATAPATH_SYSTEM]);
}

} // namespace tv
