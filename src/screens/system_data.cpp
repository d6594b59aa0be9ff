#include "screens/system_data.h"

#include <cstring>

#include "records/data_paths.h"
#include "records/database.h"
#include "records/flow.h"
#include "records/record_lists.h"
#include "shell/log.h"

namespace tv {

namespace {

// The smallest stored string: its u32 length word.
constexpr size_t kMinStringBytes = 4;

void SaveStringList(cRecordWriter& writer, const std::vector<std::string>& list)
{
    writer.WriteU32(static_cast<uint32_t>(list.size()));
    for (const std::string& text : list) writer.WriteString(text);
}

// The list becomes exactly the file's strings, each kept up to its first 0 byte.
bool LoadStringList(cRecordReader& reader, std::vector<std::string>& list)
{
    const uint32_t count = reader.ReadU32();
    if (!reader.CheckCount(count, kMinStringBytes)) return false;
    list.assign(count, std::string());
    for (std::string& text : list) {
        if (!reader.ReadString(text)) return false;
    }
    return true;
}

} // namespace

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

void cGameModeInfo::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_bRanking);
}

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

void cSystemData::Fields(cFieldVisitor& v, uint32_t version)
{
    // Each field only from the first version that stores it.
    auto from = [&](uint32_t first, int32_t& field) {
        if (version >= first) v.I32(field);
    };
    from(185, m_bScoreExtend);
    v.I32(m_nScoreExtendStep);
    from(838, m_bPauseKey);
    v.I32(m_bPauseHideStage);
    v.I32(m_bFontOption);
    from(205, m_nFontFace);
    from(170, m_nFontParam);
    from(113, m_bKeepMarkedFlows);
    from(855, m_bPlainCharaDraw);
    from(184, m_bReplay);
    from(157, m_bTitlePictureMenu);
    from(821, m_bSaveSlots);
    v.I32(m_bKeepLives);
    from(191, m_bStoryContinue);
    from(191, m_bMapShowLives);
    v.I32(m_nChallengeStages);
    v.I32(m_bAllChallengeOpen);
    from(167, m_bMapShowScore);
    from(167, m_bMenuShowTotal);
    from(188, m_bRetryResetStory);
    from(224, m_bStoryPauseRetry);
    from(167, m_bSelectShowHigh);
    from(167, m_bSelectShowTotal);
    from(188, m_bRetryResetChallenge);
    from(224, m_bChallengePauseRetry);
    from(188, m_bRetryResetFree);
    from(192, m_bRetryResetSingle);
    from(187, m_bFullColour);
    if (version >= 187) {
        for (uint8_t& channel : m_TransparentRgb) v.U8(channel);
    }
    from(214, m_bCompat214);
    // A switch that lived from 221 to 259; its value means nothing any more.
    if (version >= 221 && version <= 259) v.Skip32();
    from(261, m_bCompat261);
    from(272, m_bCompat272);
    from(287, m_bCompat287);
    from(515, m_nCycleStep);
    from(289, m_bPaletteCycle);
    from(757, m_bStoryPauseToMap);
    from(525, m_bCompat525);
    from(555, m_bCompat555);
    from(637, m_bCompat637);
    from(669, m_bCompat669);
    from(677, m_bCompat677);
    from(695, m_bCompat695);
    from(696, m_bCompat696);
    from(697, m_bCompat697);
    from(721, m_bCompat721);
    from(728, m_bCompat728);
    from(733, m_bCompat733);
    from(744, m_bCompat744);
    from(749, m_bCompat749);
    from(752, m_bCompat752);
    from(763, m_bCompat763a);
    from(763, m_bCompat763b);
    from(768, m_bCompat768);
    from(773, m_bCompat773);
    from(781, m_bCompat781);
    from(782, m_bCompat782);
    from(783, m_bCompat783);
    from(793, m_bCompat793);
    from(805, m_bCompat805);
    from(808, m_bCompat808);
    from(818, m_bCompat818a);
    from(818, m_bCompat818b);
    from(819, m_bUnlimitedLivesReadZero);
    from(822, m_bCompat822);
    from(827, m_bCompat827);
    from(831, m_bCompat831);
    from(833, m_bCompat833);
    from(837, m_bCompat837);
    from(839, m_bCompat839);
    from(841, m_bCompat841);
    from(845, m_bCompat845a);
    from(845, m_bCompat845b);
    from(845, m_bCompat845c);
    from(845, m_bCompat845d);
    from(861, m_bCompat861);
    from(670, m_nFullColourBpp);
    from(670, m_nBpp);
    v.Str(m_strTitle);
}

void cSystemData::Load(cRecordReader& reader)
{
    const uint32_t version = reader.Version();
    LoadBody(reader);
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
    if (version < g_DataVersion) Migrate(version);
    Normalize();
}

void cSystemData::Save(cRecordWriter& writer)
{
    // The program writes only the current version; older layouts are for fixtures.
    const uint32_t version = writer.Version();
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

void cSystemData::Normalize(size_t bgmCount)
{
    for (uint32_t& index : m_BgmIndex) {
        if (index >= bgmCount) index = 0;
    }
}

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

bool LoadSystemDataFrom(const std::string& gamePath)
{
    if (!g_SystemData.LoadFromFile(gamePath)) {
        ReportLoadFailure(gamePath);
        return false;
    }
    g_bKeepTestPlayFlows = g_SystemData.m_bKeepMarkedFlows;
    return true;
}

bool LoadSystemData()
{
    return LoadSystemDataFrom(g_DataPaths[DATAPATH_SYSTEM]);
}

} // namespace tv
