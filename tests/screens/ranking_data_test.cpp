/*
 * Checks ranking tables, the files they are stored in and the text of clear times. The table tests
 * insert values and read the valid rows back in order. The file tests save or hand-write bytes
 * under a temporary game root, load them through the mode and stage title that form the file name,
 * and compare tables or raw bytes. A load that fails is expected to leave default tables behind,
 * and a save that fails to leave the earlier file as it was.
 */
#include <gtest/gtest.h>

#include "records/record_test_util.h"
#include "base/sjis.h"
#include "screens/ranking_data.h"
#include "kernel/helpers.h"
#include "screens_test_util.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

// Fills the table through Insert, so the order of the result is Insert's work and not that of the
// list given.
cRankingTable TableOf(int descending, std::initializer_list<int> values)
{
    cRankingTable t;
    t.m_bDescending = descending;
    for (int v : values) t.Insert("p", v);
    return t;
}

// Skips rows without m_bValid: a table keeps its unfilled rows as entries too, and their values
// must not count as results.
std::vector<int> Values(const cRankingTable& t)
{
    std::vector<int> out;
    for (const cRankingEntry& e : t.m_Entries) {
        if (e.m_bValid) out.push_back(e.m_nValue);
    }
    return out;
}

TEST(RankingTableTest, InsertPlacesByOrder)
{
    cRankingTable empty;
    empty.m_bDescending = 1;
    // Unfilled rows do not compete: even a negative score takes row 0 of an empty descending
    // table.
    EXPECT_EQ(0, empty.FindInsertPos(-5));

    cRankingTable score = TableOf(1, {300, 500, 100, 500});
    EXPECT_EQ((std::vector<int>{500, 500, 300, 100}), Values(score));
    // Four inserts leave the row count at 20, since an insert pushes the last row out instead of
    // growing the table.
    EXPECT_EQ(20u, score.m_Entries.size());

    // Clear time: smaller first; an equal time goes below the older one.
    cRankingTable time = TableOf(0, {900, 300, 600});
    time.Insert("new", 300);
    EXPECT_EQ((std::vector<int>{300, 300, 600, 900}), Values(time));
    EXPECT_EQ("p", time.m_Entries[0].m_sName);
    EXPECT_EQ("new", time.m_Entries[1].m_sName);
}

TEST(RankingTableTest, FullTableRejectsWhatDoesNotBeatTheLastRow)
{
    cRankingTable t;
    t.m_bDescending = 1;
    // Fills the 20 rows with 100 down to 81. A further 81 only ties with the last row and gets no
    // place, while 82 goes below the equal 82 in row 18, takes row 19 and drops the 81.
    for (int i = 0; i < 20; ++i) t.Insert("p", 100 - i);
    EXPECT_EQ(-1, t.FindInsertPos(81));
    const std::vector<int> before = Values(t);
    t.Insert("late", 81);
    EXPECT_EQ(before, Values(t));
    EXPECT_EQ(19, t.FindInsertPos(82));
    t.Insert("edge", 82);
    EXPECT_EQ(82, t.m_Entries[19].m_nValue);
    EXPECT_EQ(20u, t.m_Entries.size());
}

class RankingFileTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        for (const char* folder : {"story", "challenge", "free"})
            m_Dir.WriteFile(std::string("user_data/") + folder + "/.keep", "");
    }
};

TEST_F(RankingFileTest, FileLayoutAndRoundTrip)
{
    cRanking r;
    r.m_Tables[2].Insert("あ", 345);
    // The title carries its trailing dot, which the file name replaces with the extension; mode 2
    // selects the free folder.
    ASSERT_TRUE(SaveRanking(r, 2, "forest.", 0, 0, 0));
    const std::string file = m_Dir.ReadFile("user_data/free/forest.rkg");

    cByteBuilder expected;
    expected.U32(870).U32(0).U32(0).U32(5);
    // Sort direction per table: only table 2, the clear time, puts smaller values first.
    const int descending[] = {1, 1, 0, 1, 1};
    for (int t = 0; t < 5; ++t) {
        expected.U32(1).I32(descending[t]).U32(0).U32(20);
        for (int e = 0; e < 20; ++e) {
            // One row of the 100 is filled. The others are still written in full, so the file's
            // row count does not depend on how many results there are.
            const bool mine = t == 2 && e == 0;
            expected.U32(2).I32(mine ? 1 : 0).I32(mine ? 345 : 0).U32(1).Str(mine ? "あ" : "");
        }
    }
    EXPECT_EQ(expected.AsString(), file);

    cRanking back;
    // Emptied first, so that the tables compared below can only come from the load.
    back.m_Tables.clear();
    ASSERT_TRUE(LoadRanking(back, 2, "forest.", 0, 0, 0));
    EXPECT_EQ(file, ToString(WriteAtCurrent(back)));
    EXPECT_EQ("あ", back.m_Tables[2].m_Entries[0].m_sName);
}

TEST_F(RankingFileTest, OldThreeTableFileBecomesFive)
{
    cByteBuilder old;
    // Three tables of two rows each. Loading must append tables 3 and 4 with default settings and
    // 20 unfilled rows, yet leave the stored tables at two rows.
    old.U32(180).U32(0).U32(0).U32(3);
    for (int t = 0; t < 3; ++t) {
        old.U32(1).I32(t == 2 ? 0 : 1).U32(0).U32(2);
        for (int e = 0; e < 2; ++e) old.U32(2).I32(1).I32(10 - e).U32(1).Str("x");
    }
    m_Dir.WriteFile("user_data/story/old.rkg", old.AsString());
    cRanking r;
    ASSERT_TRUE(LoadRanking(r, 0, "old.", 0, 0, 0));
    ASSERT_EQ(5u, r.m_Tables.size());
    EXPECT_EQ(2u, r.m_Tables[0].m_Entries.size());   // rows as stored
    EXPECT_EQ(10, r.m_Tables[1].m_Entries[0].m_nValue);
    EXPECT_EQ(1, r.m_Tables[3].m_bDescending);
    EXPECT_EQ(1, r.m_Tables[4].m_bDescending);
    EXPECT_EQ(20u, r.m_Tables[4].m_Entries.size());
    EXPECT_TRUE(Values(r.m_Tables[3]).empty());
}

TEST_F(RankingFileTest, FileNames)
{
    // The folder part is dropped at either kind of slash. The second byte of 表 in Shift-JIS equals
    // a backslash, so the split has to go by characters, not bytes. A title with nothing left
    // before its dot gives no name.
    struct Row {
        int mode;
        const char* title;
        int flag, var, value;
        std::optional<std::string> want;
    } rows[] = {
        {0, "forest.", 0, 0, 0, "user_data\\story\\forest.rkg"},
        {0, "forest.", 1, 12, 3, "user_data\\story\\forest_c012_3.rkg"},
        {1, "c01-1.", 1, 12, 3, "user_data\\challenge\\c01-1.rkg"},   // suffix in story mode only
        {2, "data\\stg4\\表.", 0, 0, 0, "user_data\\free\\表.rkg"},
        {2, "a/b.", 0, 0, 0, "user_data\\free\\b.rkg"},
        {3, "forest.", 0, 0, 0, std::nullopt},
        {-1, "forest.", 0, 0, 0, std::nullopt},
        {0, "", 0, 0, 0, std::nullopt},
        {0, "..", 0, 0, 0, std::nullopt},
        {0, "data\\..", 0, 0, 0, std::nullopt},
        {0, "data\\", 0, 0, 0, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(row.want, MakeRankingFileName(row.mode, row.title, row.flag, row.var, row.value));
    }

    // A name is never cut: a path over 259 characters, or a file name over the host's
    // limit, means no ranking file for that stage.
    const std::string folder = "user_data\\story\\";
    // The folder takes 16 characters and the extension 4, so 239 letters make exactly 259 and 240
    // are one too many. With 236 letters the path would fit at 256, but the seven characters of
    // _c002_3 bring it to 263.
    EXPECT_EQ(folder + std::string(239, 'a') + ".rkg", MakeRankingFileName(0, std::string(239, 'a') + ".", 0, 0, 0));
    EXPECT_EQ(std::nullopt, MakeRankingFileName(0, std::string(240, 'a') + ".", 0, 0, 0));
    EXPECT_EQ(std::nullopt, MakeRankingFileName(0, std::string(236, 'a') + ".", 1, 2, 3));   // the suffix counts
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "表";
    EXPECT_EQ(std::nullopt, MakeRankingFileName(0, wide + ".", 0, 0, 0));
    std::string kana;
    for (int i = 0; i < 100; ++i) kana += "ｱ";   // one byte here, three on disk
    // The path is only 119 bytes in memory, so it is the name's 304 bytes on disk that rule it
    // out.
    EXPECT_EQ(std::nullopt, MakeRankingFileName(2, kana + ".", 0, 0, 0));
}

// A name as long as a file name on disk can be (here 83 characters of three bytes
// each and the extension: 253 bytes) saves and loads like any other.
TEST_F(RankingFileTest, TheLongestNameSavesAndLoads)
{
    std::string title;
    for (int i = 0; i < 83; ++i) title += "表";
    title += ".";
    // Both limits hold here: the path is 186 bytes in memory, two per character, and one more
    // character would make the name 256 bytes on disk.
    ASSERT_TRUE(MakeRankingFileName(0, title, 0, 0, 0).has_value());
    cRanking r;
    r.m_Tables[0].Insert("p", 5);
    ASSERT_TRUE(SaveRanking(r, 0, title, 0, 0, 0));
    cRanking back;
    ASSERT_TRUE(LoadRanking(back, 0, title, 0, 0, 0));
    EXPECT_EQ(Values(r.m_Tables[0]), Values(back.m_Tables[0]));
}

TEST_F(RankingFileTest, MissingDamagedAndReplayRankingsGiveDefaults)
{
    cRanking r;
    // The ranking starts with an entry, so the empty table after the failed load shows that old
    // results were cleared and not just left alone.
    r.m_Tables[0].Insert("p", 5);
    EXPECT_FALSE(LoadRanking(r, 0, "none.", 0, 0, 0));
    EXPECT_TRUE(Values(r.m_Tables[0]).empty());
    EXPECT_EQ(5u, r.m_Tables.size());

    cRanking good;
    good.m_Tables[0].Insert("p", 5);
    const Bytes bytes = WriteAtCurrent(good);
    // The cuts fall inside the file header, inside the first table's row count, and one byte
    // before the end, so even a nearly whole file is refused.
    for (size_t cut : {size_t(6), size_t(30), bytes.size() - 1}) {
        m_Dir.WriteFile("user_data/story/bad.rkg", ToString(Bytes(bytes.begin(), bytes.begin() + cut)));
        // Put in again on each pass, because the failed load before it has already reset the
        // tables.
        r.m_Tables[1].Insert("q", 9);
        EXPECT_FALSE(LoadRanking(r, 0, "bad.", 0, 0, 0)) << cut;
        EXPECT_TRUE(Values(r.m_Tables[1]).empty());
    }
    // A table count far beyond the file.
    m_Dir.WriteFile("user_data/story/bad.rkg", ToString(cByteBuilder().U32(870).U32(0).U32(0).U32(0x7FFFFFFF).Get()));
    EXPECT_FALSE(LoadRanking(r, 0, "bad.", 0, 0, 0));

    // Mode 3 has no ranking file name, so both load and save report failure.
    EXPECT_FALSE(LoadRanking(r, 3, "bad.", 0, 0, 0));
    EXPECT_FALSE(SaveRanking(r, 3, "bad.", 0, 0, 0));

    // A newer file with fewer tables still gives a table per genre.
    m_Dir.WriteFile("user_data/story/two.rkg",
                    ToString(cByteBuilder().U32(870).U32(0).U32(0).U32(1).U32(1).I32(0).U32(0).U32(0).Get()));
    ASSERT_TRUE(LoadRanking(r, 0, "two.", 0, 0, 0));
    ASSERT_EQ(5u, r.m_Tables.size());
    EXPECT_EQ(1, r.m_Tables[4].m_bDescending);
}

TEST_F(RankingFileTest, FailedSaveKeepsTheOldFile)
{
    cRanking r;
    ASSERT_TRUE(SaveRanking(r, 0, "forest.", 0, 0, 0));
    const std::string before = m_Dir.ReadFile("user_data/story/forest.rkg");
    // Makes the second save differ from the first, so that a file overwritten in part or in full
    // would show in the comparison.
    r.m_Tables[0].Insert("p", 1);
    bool saved = true;
    {
        // The limit lives for this block only; the result is carried out in saved and checked once
        // the limit is gone.
        cWriteLimit limit;
        ASSERT_TRUE(limit.Ok());
        saved = SaveRanking(r, 0, "forest.", 0, 0, 0);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(before, m_Dir.ReadFile("user_data/story/forest.rkg"));
}

TEST(RankingTextTest, TimesAndCounts)
{
    // Times count hundredths of a second: 345 is 3.45 seconds, and 6000 is the first value to
    // reach a minute. Minutes do not roll over into hours, so 720000 gives 120 minutes and a third
    // digit.
    const std::pair<int, const char*> rows[] = {
        {0, "00:00.00"}, {345, "00:03.45"}, {720000, "120:00.00"}, {5999, "00:59.99"}, {6000, "01:00.00"},
    };
    for (const auto& [t, text] : rows) {
        std::string out;
        FormatTime(out, t);
        EXPECT_EQ(text, out);
    }
    EXPECT_EQ(2, CountValue({-1, 3, -1, 0}, -1));
    EXPECT_EQ(0, CountValue({}, 4));
}

} // namespace
} // namespace tv::test
