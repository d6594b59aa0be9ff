// The ranking as shown: the window's rows and right-aligned values, the clear-time
// column, the genre hint, the result window's lines; the name a result is registered
// under, the entry written to the ranking file (a damaged one kept aside, one that
// cannot be written told), and the display loop after an entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "base/user_file_name.h"
#include "screens/ranking_view.h"
#include "screen_world.h"
#include "screens_test_util.h"

namespace tv::test {
namespace {

class RankingView : public cScreenWorld {
protected:
    void SetUp() override
    {
        cScreenWorld::SetUp();
        g_GameMode = 0;
        g_RankingEnabled = 1;
    }
    // Drawn calls whose text is `text`.
    std::vector<int> XOf(const std::string& text) const
    {
        std::vector<int> xs;
        for (const auto& call : m_FontEngine.m_vDrawn)
            if (call.m_strText == text) xs.push_back(call.m_nX);
        return xs;
    }
    // Registers "new" with 900 in the first table; said gets what stderr was told.
    bool RegisterNew(std::string& said)
    {
        testing::internal::CaptureStderr();
        const int places[5] = {0, -1, -1, -1, -1};
        const int values[5] = {900, 0, 0, 0, 0};
        const bool written = RegisterRankingEntry("new", places, values);
        said = testing::internal::GetCapturedStderr();
        return written;
    }
};

TEST_F(RankingView, ValuesLineUpOnTheRightAndTheHintNeedsTwoGenres)
{
    cRankingTable table;
    table.m_bDescending = 1;
    table.Insert("abc", 12345);
    table.Insert("ddd", 7);
    m_FontEngine.m_vDrawn.clear();
    DrawRankingWindow(table, &g_sdBackBuffer, 100, 40, 0, -1);
    // Width 5 from the first row: 12345 at x + 9 * 16, 7 at x + 13 * 16; the place at
    // x + 16 (glyphs sit at the same offset inside their cells).
    // Digits are drawn one per cell: the place "1", then the first digit of 12345.
    ASSERT_EQ(XOf("1").size(), 2u);
    ASSERT_FALSE(XOf("7").empty());
    EXPECT_EQ(XOf("1")[1] - XOf("1")[0], 8 * 16);
    EXPECT_EQ(XOf("7").front() - XOf("1")[0], 12 * 16);
    std::string all = TakeDrawnText();
    EXPECT_NE(all.find("ランキング"), std::string::npos);
    EXPECT_NE(all.find("スコア"), std::string::npos);
    EXPECT_NE(all.find("Vキーでジャンルの切り替え"), std::string::npos);

    g_SystemData.m_GameModes[0].m_Genres = {1, 0, 0, 0, 0};
    m_Host.m_bEnglish = true;
    DrawRankingWindow(table, &g_sdBackBuffer, 100, 40, 0, 1);
    all = TakeDrawnText();
    EXPECT_EQ(all.find("Vキー"), std::string::npos) << "one genre: no hint";
    EXPECT_NE(all.find("Ranking"), std::string::npos);
}

TEST_F(RankingView, ClearTimesShowAsMinutesSecondsAndHundredths)
{
    cRankingTable table;
    table.Insert("abc", 345);
    m_FontEngine.m_vDrawn.clear();
    DrawRankingWindow(table, &g_sdBackBuffer, 0, 0, 2, -1);
    EXPECT_NE(TakeDrawnText().find("00:03.45"), std::string::npos);
}

TEST_F(RankingView, ResultWindowShowsTheGenresTheStageAndModeKeep)
{
    g_PlayStage.m_ResultLines = {1, 0, 1, 1, 1};
    g_SystemData.m_GameModes[0].m_Genres = {1, 1, 1, 0, 1};
    g_SaveData.m_nScore = 4321;
    g_SaveData.m_nClearTime = 720000;   // two hours
    g_SaveData.m_nRestHp = 55;
    g_SaveData.m_nRestSp = 66;
    const int places[5] = {0, -1, 3, -1, -1};
    m_FontEngine.m_vDrawn.clear();
    DrawResultWindow(&g_sdBackBuffer, 10, 20, places);
    // Labels at x + 16, values after the widest label ("クリア時間", five characters).
    ASSERT_FALSE(XOf("4").empty());   // the first digit of 4321
    ASSERT_FALSE(XOf("6").empty());
    EXPECT_EQ(XOf("4").front(), XOf("6").front()) << "values share one column";
    EXPECT_GE(XOf("4").front(), 10 + 32 + 16 * 5) << "after the widest label";
    EXPECT_LT(XOf("4").front(), 10 + 32 + 16 * 6);
    const std::string all = TakeDrawnText();
    EXPECT_NE(all.find("4321"), std::string::npos);
    EXPECT_NE(all.find("120:00.00"), std::string::npos);
    EXPECT_NE(all.find("66"), std::string::npos);
    EXPECT_EQ(all.find("55"), std::string::npos) << "remaining HP: the mode keeps no such genre";
    EXPECT_EQ(all.find("残り時間"), std::string::npos) << "remaining time: the stage keeps no such line";

    g_bFreeStageStart = 1;
    DrawResultWindow(&g_sdBackBuffer, 10, 20, places);
    EXPECT_NE(TakeDrawnText().find("55"), std::string::npos) << "a free-stage start shows every stage line";
}

TEST_F(RankingView, NameComesFromTheDialogOrTheOptionsByRegistrationMode)
{
    g_OptionData.m_sName = "opt";
    g_SaveData.m_sName = "sav";
    m_Host.m_strTypedName = "new";
    struct Case {
        uint32_t mode;
        const char* want;
        size_t dialogs;
    };
    const Case cases[] = {{1, "opt", 0}, {3, "opt", 0}, {0, "new", 1}, {2, "new", 2}};
    for (const Case& c : cases) {
        g_OptionData.m_nRankEntryMode = c.mode;
        EXPECT_EQ(EnterRankingName(), c.want) << c.mode;
        EXPECT_EQ(m_Host.m_vNamesShown.size(), c.dialogs) << c.mode;
    }
    EXPECT_EQ(m_Host.m_vNamesShown[0], "sav") << "the dialog opens on the save data's name";
    EXPECT_EQ(g_SaveData.m_sName, "new");
    m_Host.m_bNameConfirmed = false;
    g_OptionData.m_nRankEntryMode = 0;
    EXPECT_EQ(EnterRankingName(), "new") << "a cancelled dialog keeps the name";
}

// A ranking file that cannot be read gives a fresh ranking when play starts; the
// registration that follows keeps the old file beside the new one.
TEST_F(RankingView, ARankingFileThatCannotBeReadIsKeptAsideBeforeTheEntryIsWritten)
{
    g_SaveData.SetCurrentStage("data\\stg4\\forest-1.stg4", 0, 0, 0);
    const std::string file = *MakeRankingFileName(0, g_SaveData.m_sStageFile, 0, 0, 0);
    cRanking ranking;
    ranking.SetDefaults();
    cRecordWriter current;
    ranking.Save(current);
    const std::string whole(current.Bytes().begin(), current.Bytes().end());
    cRecordWriter newer(g_DataVersion + 1);
    ranking.Save(newer);
    const std::string damaged[] = {std::string(newer.Bytes().begin(), newer.Bytes().end()),
                                   whole.substr(0, whole.size() - 3)};
    for (size_t i = 0; i < std::size(damaged); ++i) {
        SCOPED_TRACE(i);
        m_Dir.WriteFile(HostName(file), damaged[i]);
        ASSERT_FALSE(LoadRanking(g_Ranking, 0, g_SaveData.m_sStageFile, 0, 0, 0));
        const size_t reportFrom = Report().size();
        std::string said;
        ASSERT_TRUE(RegisterNew(said));
        ExpectKeptAside(m_Dir, Report().substr(reportFrom), said, file, KeptFileName(file, static_cast<int>(i)),
                        damaged[i]);
        cRanking stored;
        ASSERT_TRUE(LoadRanking(stored, 0, g_SaveData.m_sStageFile, 0, 0, 0));
        EXPECT_EQ(stored.m_Tables[0].m_Entries[0].m_nValue, 900);
    }
}

std::string Repeat(const std::string& text, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) out += text;
    return out;
}

// A stage whose ranking file's name takes 250 bytes on disk (its title of double-byte
// characters): a damaged ranking there leaves no room for the plain kept name, so the
// copy takes a shorter one, and the new entry is written all the same.
TEST_F(RankingView, ADamagedRankingWithANameNearTheLimitIsKeptUnderANameThatFits)
{
    g_SaveData.SetCurrentStage("data\\stg4\\" + Repeat("森", 80) + "stage1.stg4", 0, 0, 0);
    const std::string file = *MakeRankingFileName(0, g_SaveData.m_sStageFile, 0, 0, 0);
    const std::string name = file.substr(std::string("user_data\\story\\").size());
    ASSERT_EQ(HostNameBytes(name), 250u);
    cRanking ranking;
    cRecordWriter newer(g_DataVersion + 1);
    ranking.Save(newer);
    const std::string damaged(newer.Bytes().begin(), newer.Bytes().end());
    m_Dir.WriteFile(Utf8HostName(file), damaged);
    InvalidatePathCache();
    ASSERT_FALSE(LoadRanking(g_Ranking, 0, g_SaveData.m_sStageFile, 0, 0, 0));

    const size_t reportFrom = Report().size();
    std::string said;
    ASSERT_TRUE(RegisterNew(said)) << Report();
    EXPECT_EQ(m_pBoxes->Count(), 0u);
    const std::string kept = KeptFileName(file, 0);
    EXPECT_EQ(kept.compare(0, file.size() - 8, file, 0, file.size() - 8), 0) << "the file's own name, cut";
    ExpectKeptAside(m_Dir, Report().substr(reportFrom), said, file, kept, damaged);
    cRanking stored;
    ASSERT_TRUE(LoadRanking(stored, 0, g_SaveData.m_sStageFile, 0, 0, 0));
    EXPECT_EQ(stored.m_Tables[0].m_Entries[0].m_sName, "new");
    EXPECT_EQ(stored.m_Tables[0].m_Entries[0].m_nValue, 900);
}

// An entry whose ranking cannot be written is lost to the next run: the player is told
// in an error box (on stderr and in the report log too). A stage that keeps no ranking
// file loses nothing and says nothing.
TEST_F(RankingView, ARankingThatCannotBeWrittenIsToldInAnErrorBox)
{
    struct Case {
        const char* what;
        int mode;
        const char* stage;
        std::function<void(const std::string& file)> block;
        bool told;
    };
    const Case cases[] = {
        {"a folder where the file goes", 0, "data\\stg4\\held.stg4",
         [this](const std::string& file) { std::filesystem::create_directories(m_Dir / Utf8HostName(file)); },
         true},
        {"a file where its folder goes", 1, "data\\stg4\\lone.stg4",
         [this](const std::string&) {
             std::filesystem::remove_all(m_Dir / "user_data/challenge");
             m_Dir.WriteFile("user_data/challenge", "not a folder");
         },
         true},
        {"the replay mode keeps no ranking", 3, "data\\stg4\\replay.stg4", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pBoxes->Clear();
        g_GameMode = c.mode;
        g_SaveData.SetCurrentStage(c.stage, 0, 0, 0);
        const std::optional<std::string> file = MakeRankingFileName(c.mode, g_SaveData.m_sStageFile, 0, 0, 0);
        ASSERT_EQ(file.has_value(), c.told);
        if (c.block) c.block(*file);
        InvalidatePathCache();
        g_Ranking.SetDefaults();
        const size_t reportFrom = Report().size();
        std::string said;
        EXPECT_FALSE(RegisterNew(said));
        if (!c.told) {
            EXPECT_EQ(m_pBoxes->Count(), 0u);
            continue;
        }
        const std::string text = *file + " にランキングを記録できませんでした！";
        EXPECT_EQ(m_pBoxes->Texts(), std::vector<std::string>{text});
        EXPECT_NE(said.find(SjisToUtf8Lossy(text)), std::string::npos) << said;
        EXPECT_NE(Report().substr(reportFrom).find(SjisToUtf8Lossy(text)), std::string::npos) << Report();
    }
}

TEST_F(RankingView, EntryIsInsertedWhereItPlacesAndWrittenToTheStageRanking)
{
    g_SaveData.SetCurrentStage("data\\stg4\\forest-1.stg4", 0, 0, 0);
    g_Ranking.SetDefaults();
    g_Ranking.m_Tables[0].Insert("old", 500);
    const int places[5] = {0, -1, 0, -1, -1};
    const int values[5] = {900, 11, 345, 0, 0};
    ASSERT_TRUE(RegisterRankingEntry("new", places, values));
    cRanking stored;
    ASSERT_TRUE(LoadRanking(stored, 0, g_SaveData.m_sStageFile, 0, 0, 0));
    EXPECT_EQ(stored.m_Tables[0].m_Entries[0].m_sName, "new");
    EXPECT_EQ(stored.m_Tables[0].m_Entries[0].m_nValue, 900);
    EXPECT_EQ(stored.m_Tables[0].m_Entries[1].m_sName, "old");
    EXPECT_EQ(stored.m_Tables[2].m_Entries[0].m_nValue, 345);
    EXPECT_EQ(stored.m_Tables[1].m_Entries[0].m_bValid, 0) << "no place, no entry";
}

TEST_F(RankingView, DisplayRunsUntilConfirmAndStepsThroughTheKeptGenres)
{
    g_SystemData.m_GameModes[0].m_Genres = {0, 1, 0, 1, 0};
    EXPECT_EQ(FirstRankingGenre(0), 1);
    EXPECT_EQ(NextKeptGenre(0, 1), 3);
    EXPECT_EQ(NextKeptGenre(0, 3), 1);

    const uint16_t script[] = {0, 8, 0, 8, 0, 1};
    int frame = 0;
    int drawn = 0;
    int presented = 0;
    sRankingDisplayFrame hooks;
    hooks.fnPollInput = [&] {
        g_PlayerInputs[0].m_wDir = 0;
        g_PlayerInputs[0].m_wButtons = frame < 6 ? script[frame] : 1;
        ++frame;
    };
    hooks.fnDrawBackground = [&] { ++drawn; };
    hooks.fnPresent = [&] { ++presented; };
    const int places[5] = {-1, 2, -1, 0, -1};
    EXPECT_EQ(RunRankingDisplay(hooks, 352, 64, places), 1);
    EXPECT_EQ(frame, 6);
    EXPECT_EQ(presented, 5) << "the confirming frame is not drawn";
    EXPECT_EQ(drawn, 5);
    EXPECT_EQ(TakeSounds(), (std::vector<int>{6, 6, 1}));
}

} // namespace
} // namespace tv::test
