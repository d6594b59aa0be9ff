#include "screens/ranking_data.h"

#include <algorithm>
#include <cstring>

#include "base/user_file_name.h"
#include "records/data_paths.h"
#include "records/record_lists.h"
#include "screens/save_data.h"
#include "kernel/helpers.h"
#include "kernel/log.h"

namespace tv {

namespace {

// Files up to this version kept three tables and ranked HP and SP smaller first.
constexpr uint32_t kThreeTableVersion = 180;
constexpr size_t kMaxPathBytes = 259;
constexpr int32_t kDefaultDescending[kRankingTables] = {1, 1, 0, 1, 1};

} // namespace

void cRankingEntry::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_bValid);
    v.I32(m_nValue);
    v.Str(m_sName);
}

void cRankingTable::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_bDescending);
}

void cRankingTable::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (reader.Ok()) LoadRecordListResize(reader, m_Entries);
}

void cRankingTable::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SaveRecordList(writer, m_Entries);
}

int cRankingTable::FindInsertPos(int value) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const cRankingEntry& e = m_Entries[i];
        if (!e.m_bValid || (m_bDescending == 1 && value > e.m_nValue) ||
            (m_bDescending == 0 && value < e.m_nValue))
            return static_cast<int>(i);
    }
    return -1;
}

void cRankingTable::Insert(const std::string& name, int value)
{
    cRankingEntry entry;
    entry.m_bValid = 1;
    entry.m_sName = name;
    entry.m_nValue = value;
    const int p = FindInsertPos(value);
    if (p >= 0 && static_cast<size_t>(p) < m_Entries.size())
        m_Entries.insert(m_Entries.begin() + p, entry);
    else
        m_Entries.push_back(entry);
    m_Entries.pop_back();
}

void cRankingTable::Reset()
{
    Clear();
    m_Entries.assign(kRankingRows, cRankingEntry());
}

void cRanking::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!reader.Ok() || !LoadRecordListRefill(reader, m_Tables)) return;
    if (reader.Version() <= kThreeTableVersion) {
        m_Tables.resize(kRankingTables);
        m_Tables[3].m_bDescending = 1;
        m_Tables[4].m_bDescending = 1;
    }
    // Every genre is looked up by its index, so a file with fewer tables gets the
    // missing ones as defaults.
    for (size_t i = m_Tables.size(); i < static_cast<size_t>(kRankingTables); ++i) {
        m_Tables.emplace_back();
        m_Tables.back().m_bDescending = kDefaultDescending[i];
    }
}

void cRanking::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SaveRecordList(writer, m_Tables);
}

void cRanking::SetDefaults()
{
    Clear();
    m_Tables.assign(kRankingTables, cRankingTable());
    for (int i = 0; i < kRankingTables; ++i) m_Tables[static_cast<size_t>(i)].m_bDescending = kDefaultDescending[i];
}

std::optional<std::string> MakeRankingFileName(int gameMode, const std::string& stageTitle,
                                               int entryFlag, int entryVar, int entryValue)
{
    if (gameMode < 0 || gameMode > 2) return std::nullopt;
    const std::string& folder = g_DataPaths[DATAPATH_RANKING_STORY + static_cast<size_t>(gameMode)];
    const std::string& ext = g_DataExts[DATAEXT_RANKING];
    std::string name(stageTitle.c_str());
    if (gameMode == 0) AppendClearSuffix(name, entryFlag, entryVar, entryValue);
    StripDirectory(name);
    if (!IsPlainFileComponent(name)) return std::nullopt;
    // A name too long is never cut: two stages would share one ranking file. Such a
    // stage has none (the path limit, and the host's limit of one file name).
    std::string path;
    FormatString(path, "%s%s%s", folder.c_str(), name.c_str(), ext.c_str());
    if (path.size() > kMaxPathBytes || HostNameBytes(name + ext) > kHostComponentLimit) return std::nullopt;
    return path;
}

bool LoadRanking(cRanking& ranking, int gameMode, const std::string& stageTitle, int entryFlag,
                 int entryVar, int entryValue)
{
    const auto name = MakeRankingFileName(gameMode, stageTitle, entryFlag, entryVar, entryValue);
    // A file that cannot be read gives a fresh ranking; the next registration keeps
    // that file aside before it writes the new one (SaveRanking).
    if (name && ranking.LoadFromFile(*name)) return true;
    ranking.SetDefaults();
    return false;
}

bool SaveRanking(cRanking& ranking, int gameMode, const std::string& stageTitle, int entryFlag,
                 int entryVar, int entryValue)
{
    const auto name = MakeRankingFileName(gameMode, stageTitle, entryFlag, entryVar, entryValue);
    if (!name) return false;
    if (ranking.SaveToUserFile(*name)) return true;
    AppendReportLog("%s の書き込みに失敗しました！", name->c_str());
    return false;
}

void FormatTime(std::string& out, int hundredths)
{
    const int seconds = hundredths / 100;
    std::string m, s, c;
    FormatNumber(m, seconds / 60, 2, true, false);
    FormatNumber(s, seconds % 60, 2, true, false);
    FormatNumber(c, hundredths % 100, 2, true, false);
    FormatString(out, "%s:%s.%s", m.c_str(), s.c_str(), c.c_str());
}

int CountValue(const std::vector<int>& values, int value)
{
    return static_cast<int>(std::count(values.begin(), values.end(), value));
}

} // namespace tv
