#pragma once
// The ranking of one stage and game mode: five tables (score, remaining time, clear
// time, remaining HP, remaining SP) of 20 rows each, kept in a file of the
// extension "rkg" in the game mode's user folder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/data_record.h"

namespace tv {

inline constexpr int kRankingRows = 20;
inline constexpr int kRankingTables = 5;

class cRankingEntry : public cTypedRecord<cRankingEntry> {
public:
    int32_t m_bValid = 0;
    std::string m_sName;
    int32_t m_nValue = 0;

    void Fields(cFieldVisitor& v, uint32_t version) override;
};

class cRankingTable : public cTypedRecord<cRankingTable> {
public:
    std::vector<cRankingEntry> m_Entries;
    int32_t m_bDescending = 0;

    cRankingTable() { Reset(); }

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    // The row a value would take, or -1; an equal value goes below the older one.
    int FindInsertPos(int value) const;
    // Inserts a valid row at FindInsertPos and drops the last row, so the table keeps
    // its length; a value that places nowhere changes nothing.
    void Insert(const std::string& name, int value);
    // Order 0 (smaller first) and exactly 20 empty rows.
    void Reset();
};

class cRanking : public cTypedRecord<cRanking> {
public:
    std::vector<cRankingTable> m_Tables;

    cRanking() { SetDefaults(); }

    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    // Five empty tables, larger values first except the clear time.
    void SetDefaults();
};

extern cRanking g_Ranking;

// user_data\story\, user_data\challenge\ or user_data\free\ by game mode + the
// stage title (with the clear suffix in story mode) without its folders + "rkg".
// Nothing for the replay mode, another mode, or a title that leaves no plain name.
std::optional<std::string> MakeRankingFileName(int gameMode, const std::string& stageTitle,
                                               int entryFlag, int entryVar, int entryValue);

// Loads the stage's ranking; without a name or a readable file the ranking gets the
// defaults and the result is false.
bool LoadRanking(cRanking& ranking, int gameMode, const std::string& stageTitle, int entryFlag,
                 int entryVar, int entryValue);
// Writes the ranking atomically, keeping a file there that cannot be read aside
// first (cDataRecord::SaveToUserFile); false without a name or when the write fails
// (the old file then stays as it was).
bool SaveRanking(cRanking& ranking, int gameMode, const std::string& stageTitle, int entryFlag,
                 int entryVar, int entryValue);

// "mm:ss.cc" of a time in hundredths of a second (minutes may take more digits).
void FormatTime(std::string& out, int hundredths);

int CountValue(const std::vector<int>& values, int value);

} // namespace tv
