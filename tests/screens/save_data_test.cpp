/*
 * Checks the progress record that lies behind story slots, the challenge file and replays: its
 * bytes at the versions that changed them, the upgrade of older files, and its rules for stages,
 * scores, retries and carried statuses. Most file tests write one record to bytes and load those
 * into another, whose preset marks tell a value that was read from one that was set or left alone.
 * Limits such as map size, start lives and the number of challenges come from the shared
 * ProgressRules(), so a test sets these before the call that uses them. The fixture resets the
 * rules, the clock, the slot table and g_SaveData.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "records/record_test_util.h"
#include "records/stage_data.h"
#include "screens/save_data.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "screens_test_util.h"
#include "kernel/game_session.h"
#include "shell/wnd_proc_services.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

class SaveDataTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        ResetProgressRulesForTest();
        ProgressRules().m_nChallengeStages = 3;
        // Unlimited lives are off in all modes, so loaded lives are plain numbers until a test
        // switches a mode on.
        for (sGameModeRules& mode : ProgressRules().m_Modes) mode.m_bUnlimitedLives = 0;
        SetLocalTimeSourceForTest([] { return FixedTime(2016, 5, 3, 14, 22); });
        m_Dir.WriteFile("user_data/story/.keep", "");
        m_Dir.WriteFile("user_data/challenge/.keep", "");
        g_SaveSlots.assign(kSaveSlotCount, cSaveSlot());
    }
    void TearDown() override
    {
        SetLocalTimeSourceForTest(nullptr);
        ResetProgressRulesForTest();
        ResetGameSessionForTest();
        g_SaveSlots.assign(kSaveSlotCount, cSaveSlot());
        g_SaveData.Reset();
        cLoggedGameRootFixture::TearDown();
    }

    // A record with something other than a default in every part.
    static cSaveData Filled()
    {
        cSaveData s;
        s.m_bCarriedStatus = 1;
        s.m_CarriedKinds[3] = 1;
        s.m_StatusSlots[0].m_nCarried[0] = 55;
        s.m_StatusSlots[0].m_Def.m_wGraphicIndex = 12;
        s.m_nMapX = 4;
        s.m_nMapY = 6;
        s.m_Flags[17] = 1;
        s.m_nLap = 2;
        // Index 1000 is the last of the 1001 variables and the one that files below version 754 do
        // not hold.
        s.m_Vars[1000] = -9;
        s.m_Vars[3] = 12345;
        // The name sets several fields at once: the "-1" marks an area stage, and the condition 1,
        // 5, 2 makes the key "forest_c005_2.".
        s.SetCurrentStage("forest-1.stg4_870", 1, 5, 2);
        s.m_nStageNo = 8;
        s.m_nArea = 2;
        s.m_nStartLives = 3;
        s.m_nLives = 4;
        s.m_nScore = 900;
        s.m_nRestHp = 7;
        s.m_nRestSp = 8;
        s.m_nStageBgm = 3;
        s.m_bStageBgmLoop = 0;
        s.m_nMapDir = 2;
        s.m_bStepBack = 1;
        s.m_nPrevMapX = 3;
        s.m_nPrevMapY = 5;
        s.RecordStageClear("forest.", "forest_c005_2.", 1, 5, 2, 700);
        // Three records match the fixture's three challenge stages, so loading neither cuts nor
        // extends the list and the bytes can round-trip.
        s.m_ChallengeRecs.resize(3);
        s.m_ChallengeRecs[1].m_nFirst = 1;
        s.m_ChallengeRecs[1].m_nSecond = 321;
        s.m_nChallengeOpen = 2;
        // Differs from the slot the tests save to, which shows whether saving changes the slot in
        // use.
        s.m_nSlot = 6;
        s.m_bAutoSave = 1;
        s.m_SaveTime = FixedTime(2020, 1, 2, 3, 4);
        s.m_sName = "名前";
        s.m_bRankView = 1;
        s.m_nRankGenre = 2;
        s.m_bHeroPos = 1;
        s.m_nHeroX = 11;
        s.m_nHeroY = 12;
        s.m_nHeroDir = 1;
        return s;
    }

    static bool LoadBytes(cSaveData& s, const Bytes& bytes)
    {
        cRecordReader reader = cRecordReader::FromBytes(bytes);
        s.Load(reader);
        // Bytes left over count as a failure too, so a load that skips a field cannot pass
        // unnoticed.
        return reader.Ok() && reader.Remaining() == 0;
    }
};

TEST_F(SaveDataTest, NewGameHoldsTheStartingProgress)
{
    cSaveData s = Filled();
    s.Reset();
    EXPECT_EQ(std::vector<uint32_t>(25, 0), s.m_CarriedKinds);
    ASSERT_EQ(1u, s.m_StatusSlots.size());
    EXPECT_EQ(0, s.m_StatusSlots[0].m_nCarried[0]);
    ASSERT_EQ(1000u, s.m_Flags.size());
    // Flag 0 is the one flag set in a new game; the count on the next line makes sure that there
    // is no other.
    EXPECT_EQ(1u, s.m_Flags[0]);
    EXPECT_EQ(1u, std::count(s.m_Flags.begin(), s.m_Flags.end(), 1u));
    EXPECT_EQ(std::vector<int32_t>(1001, 0), s.m_Vars);
    EXPECT_TRUE(s.m_ClearRecs.empty());
    EXPECT_TRUE(s.m_ChallengeRecs.empty());
    EXPECT_EQ(1, s.m_nChallengeOpen);
    // -1 stands for no slot chosen, and SaveToSlot refuses it.
    EXPECT_EQ(-1, s.m_nSlot);
    EXPECT_EQ("aaa", s.m_sName);
    EXPECT_EQ("", s.m_sStageFile);
    EXPECT_EQ(0, s.m_nLives);
    EXPECT_EQ(2020, s.m_SaveTime.m_wYear);   // kept
}

// Fixed fields N, strings M and the bytes of a new game's file without its status
// slot, at every version that changed the layout.
TEST_F(SaveDataTest, LayoutByVersion)
{
    struct Row {
        uint32_t nVersion, nFields, nStrings;
    } rows[] = {
        {100, 20, 2}, {165, 20, 2}, {166, 21, 2}, {169, 22, 2}, {182, 24, 2}, {190, 25, 2},
        {191, 27, 2}, {194, 28, 2}, {500, 28, 2}, {501, 28, 2}, {678, 31, 2}, {679, 32, 2},
        {724, 32, 3}, {758, 35, 3}, {870, 35, 3},
    };
    ProgressRules().m_nChallengeStages = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nVersion);
        cSaveData s;
        // Together with the rule of no challenge stages this leaves the challenge list empty, so
        // it adds no records to the size.
        s.m_nChallengeOpen = 0;
        EXPECT_EQ(row.nFields, s.FieldCount(row.nVersion));
        EXPECT_EQ(row.nStrings, s.StringCount(row.nVersion));
        cCharaStatusSave slot;
        // Written alone, the slot starts with a four-byte version that it does not have inside the
        // save file, so that is taken off.
        const size_t slotBytes = WriteAtVersion(slot, row.nVersion).size() - 4;
        // A string costs four bytes even when empty, and "aaa" adds four more. With three strings
        // that is 4 * 3 + 4 = 16.
        const size_t strings = 4 * row.nStrings + 4;   // empty strings and "aaa"
        const size_t kinds = row.nVersion >= 501 ? 4 + 25 * 4 : 0;
        // In order: the version, the fixed fields behind a four-byte word, the strings behind
        // another, 16 bytes of save time, the carried kinds from version 501 on, three more
        // four-byte words, then 1000 flags and 1001 variables, both behind a count. For version
        // 870 this gives 8312 bytes, for version 100 it gives 8144.
        const size_t expected = 4 + 4 + 4 * row.nFields + 4 + strings + 16 + kinds + 4 + 4 + 4 +
                                4 + 1000 * 4 + 4 + 1001 * 4;
        EXPECT_EQ(expected, WriteAtVersion(s, row.nVersion).size() - slotBytes);
    }
}

TEST_F(SaveDataTest, CurrentFileRoundTripsByteForByte)
{
    cSaveData s = Filled();
    const Bytes first = WriteAtCurrent(s);
    cSaveData back;
    ASSERT_TRUE(LoadBytes(back, first));
    // Writing the loaded record again compares the whole file; the checks below pick out single
    // values so that a loss shows where it happened.
    EXPECT_TRUE(first == WriteAtCurrent(back));
    EXPECT_EQ("forest.", back.m_sStageFile);
    EXPECT_EQ("forest_c005_2.", back.m_sStageKey);
    EXPECT_EQ("名前", back.m_sName);
    EXPECT_EQ(-9, back.m_Vars[1000]);
    EXPECT_EQ(1u, back.m_Flags[17]);
    EXPECT_EQ(700, back.GetStageScore("forest_c005_2."));
    EXPECT_EQ(321, back.m_ChallengeRecs[1].m_nSecond);
    EXPECT_EQ(12, back.m_StatusSlots[0].m_Def.m_wGraphicIndex);
    // FixedTime() puts 123 into the milliseconds, so even the smallest part of the time survives.
    EXPECT_EQ(123, back.m_SaveTime.m_wMilliseconds);
    EXPECT_EQ(11, back.m_nHeroX);
    EXPECT_EQ(0, back.m_bStageBgmLoop);
}

TEST_F(SaveDataTest, SaveTimeIsEightLittleEndianWordsAfterTheStrings)
{
    cSaveData s;
    s.m_nChallengeOpen = 0;
    s.m_SaveTime = FixedTime(0x07E0, 5, 3, 14, 22);
    const Bytes bytes = WriteAtCurrent(s);
    // The version, a word before the fields, 35 fields, a word before the strings, two empty
    // strings and "aaa" with its length: 168 bytes come before the time.
    const size_t at = 4 + 4 + 35 * 4 + 4 + 4 + 4 + 8;
    // The words are year 2016 (0x07E0), month 5, weekday 2 for a Tuesday, day 3, 14 hours, 22
    // minutes, 7 seconds and 123 milliseconds. The length is given because the zero bytes would
    // end a C string early.
    const Bytes expected = cByteBuilder()
                               .Raw("\xE0\x07\x05\x00\x02\x00\x03\x00\x0E\x00\x16\x00\x07\x00\x7B\x00", 16)
                               .Get();
    EXPECT_EQ(expected, Bytes(bytes.begin() + at, bytes.begin() + at + 16));
}

// Each migration bound: a file one version below it is brought up to date, a file at
// the bound keeps what it holds. The target starts with values no file gives.
TEST_F(SaveDataTest, MigrationsOfOlderFiles)
{
    // A row has the version to write, a change to the source record before writing, and the check
    // on the loaded one. Rows mostly come in pairs around a bound, so a bound moved by one version
    // makes one of the two fail.
    struct Row {
        uint32_t nVersion;
        std::function<void(cSaveData&)> prepare;
        std::function<void(const cSaveData&)> check;
    };
    auto none = [](cSaveData&) {};
    const Row rows[] = {
        {165, none, [](const cSaveData& s) { EXPECT_EQ(1, s.m_bStageBgmLoop); }},
        {166, none, [](const cSaveData& s) { EXPECT_EQ(0, s.m_bStageBgmLoop); }},
        {168, none, [](const cSaveData& s) { EXPECT_EQ(0u, s.m_bAutoSave); }},
        {169, [](cSaveData& s) { s.m_bAutoSave = 1; }, [](const cSaveData& s) { EXPECT_EQ(1u, s.m_bAutoSave); }},
        {181, none, [](const cSaveData& s) { EXPECT_EQ(0, s.m_nRestHp); EXPECT_EQ(0, s.m_nRestSp); }},
        {182, none, [](const cSaveData& s) { EXPECT_EQ(7, s.m_nRestHp); EXPECT_EQ(8, s.m_nRestSp); }},
        {189, none, [](const cSaveData& s) { EXPECT_EQ(0u, s.m_bStepBack); }},
        {190, none, [](const cSaveData& s) { EXPECT_EQ(1u, s.m_bStepBack); EXPECT_EQ(0, s.m_nPrevMapX); }},
        {191, none, [](const cSaveData& s) { EXPECT_EQ(3, s.m_nPrevMapX); EXPECT_EQ(5, s.m_nPrevMapY); }},
        {193, none, [](const cSaveData& s) { EXPECT_EQ(0, s.m_nMapDir); }},
        {194, none, [](const cSaveData& s) { EXPECT_EQ(2, s.m_nMapDir); }},
        {500, none, [](const cSaveData& s) { EXPECT_EQ(std::vector<uint32_t>(25, 1), s.m_CarriedKinds); }},
        {501, none,
         [](const cSaveData& s) {
             ASSERT_EQ(25u, s.m_CarriedKinds.size());
             EXPECT_EQ(1u, s.m_CarriedKinds[3]);
             EXPECT_EQ(0u, s.m_CarriedKinds[4]);
         }},
        {677, none, [](const cSaveData& s) { EXPECT_EQ(99, s.m_nHeroX); }},
        {678, none, [](const cSaveData& s) { EXPECT_EQ(11, s.m_nHeroX); EXPECT_EQ(99, s.m_nHeroDir); }},
        {723, none, [](const cSaveData& s) { EXPECT_EQ("stale", s.m_sStageKey); }},
        // Every variable a stage can address, not the 1000 such files kept.
        {753, [](cSaveData& s) { s.m_Vars.resize(1000); },
         [](const cSaveData& s) {
             // The source is cut to 1000 variables, as such files held. Loading adds the last one
             // as 0 and also makes the retry copy full size.
             EXPECT_EQ(1001u, s.m_Vars.size());
             EXPECT_EQ(0, s.m_Vars[1000]);
             EXPECT_EQ(std::vector<int32_t>(1001, 0), s.m_RetryVars);
         }},
        {754, none, [](const cSaveData& s) { ASSERT_EQ(1001u, s.m_Vars.size()); EXPECT_EQ(-9, s.m_Vars[1000]); }},
        {757, none, [](const cSaveData& s) { EXPECT_EQ(99, s.m_nEntryVar); }},
        {758, none, [](const cSaveData& s) { EXPECT_EQ(5, s.m_nEntryVar); }},
        {803, [](cSaveData& s) { s.m_Flags[0] = 0; }, [](const cSaveData& s) { EXPECT_EQ(1u, s.m_Flags[0]); }},
        {804, [](cSaveData& s) { s.m_Flags[0] = 0; }, [](const cSaveData& s) { EXPECT_EQ(0u, s.m_Flags[0]); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nVersion);
        cSaveData source = Filled();
        row.prepare(source);
        const Bytes file = WriteAtVersion(source, row.nVersion);
        cSaveData target;
        // The marks separate three outcomes. A file at the bound gives the source's value: version
        // 166 gives loop 0. An older one may get a value from the migration: version 165 gives
        // loop 1. Or the field is left alone: version 677 keeps hero X at 99, where 678 gives 11.
        // Sharing a value between source and mark would hide one of these.
        target.m_bStageBgmLoop = 5;
        target.m_bAutoSave = 5;
        target.m_nRestHp = target.m_nRestSp = 5;
        target.m_bStepBack = 5;
        target.m_nPrevMapX = target.m_nPrevMapY = 5;
        target.m_nMapDir = 5;
        target.m_nHeroX = target.m_nHeroDir = 99;
        target.m_nEntryVar = 99;
        target.m_sStageKey = "stale";
        ASSERT_TRUE(LoadBytes(target, file));
        row.check(target);
    }
}

TEST_F(SaveDataTest, NormalizeKeepsTheWalkerOnTheMapAndSizesTheChallenges)
{
    sProgressRules& rules = ProgressRules();
    rules.m_nMapWidth = 5;
    rules.m_nMapHeight = 8;
    rules.m_nMapStartX = 1;
    rules.m_nMapStartY = 2;
    struct Row {
        // A coordinate outside the map goes back to the start, and the two axes are judged apart:
        // (5, 7) becomes (1, 7) on a map five wide, since y = 7 is still inside a height of 8. The
        // last inside position, (4, 7), stays.
        int x, y, wantX, wantY;
    } rows[] = {{4, 7, 4, 7}, {5, 7, 1, 7}, {4, 8, 4, 2}, {9, 9, 1, 2}, {-1, 3, 1, 3}};
    for (const Row& row : rows) {
        cSaveData s;
        s.m_nMapX = row.x;
        s.m_nMapY = row.y;
        cSaveData back;
        // Going through the bytes shows that loading applies this repair by itself, without a
        // separate call to Normalize().
        ASSERT_TRUE(LoadBytes(back, WriteAtCurrent(s)));
        EXPECT_EQ(row.wantX, back.m_nMapX) << row.x;
        EXPECT_EQ(row.wantY, back.m_nMapY) << row.y;
    }
    cSaveData s;
    // Two records more than there are stages: the list is cut to 3, the third keeps its value, and
    // the open count comes down from 5 to 3 with it.
    s.m_ChallengeRecs.resize(5);
    s.m_ChallengeRecs[2].m_nSecond = 4;
    s.m_nChallengeOpen = 5;
    s.Normalize();
    ASSERT_EQ(3u, s.m_ChallengeRecs.size());
    EXPECT_EQ(4, s.m_ChallengeRecs[2].m_nSecond);
    EXPECT_EQ(3, s.m_nChallengeOpen);
    // When the game gains stages the list grows again, and the added records start at zero.
    rules.m_nChallengeStages = 6;
    s.Normalize();
    EXPECT_EQ(6u, s.m_ChallengeRecs.size());
    EXPECT_EQ(0, s.m_ChallengeRecs[5].m_nFirst);
}

TEST_F(SaveDataTest, SlotFileNames)
{
    const std::pair<int, const char*> rows[] = {
        {0, "user_data\\story\\Story01.dat"},
        {8, "user_data\\story\\Story09.dat"},
        {9, "user_data\\story\\Story10.dat"},
        {98, "user_data\\story\\Story99.dat"},
    };
    // Slots count from 0 and files from 1, with at least two digits, so slot 8 is Story09.
    for (const auto& [slot, name] : rows) EXPECT_EQ(name, StorySaveFileName(slot));
}

TEST_F(SaveDataTest, SlotsSaveScanAndLoad)
{
    cSaveData s = Filled();
    ASSERT_TRUE(s.SaveToSlot(4));
    // Saving stamps the record with the current time in place of the 2020 that Filled() set.
    EXPECT_EQ(2016, s.m_SaveTime.m_wYear);
    EXPECT_EQ(6, s.m_nSlot);   // the slot in use is not changed
    EXPECT_TRUE(m_Dir.Exists("user_data/story/Story05.dat"));
    EXPECT_EQ(1u, g_SaveSlots[4].m_bUsed);

    // Too new files and files too short for a version count as free; a damaged file
    // that opens is used, so it is not offered as free to be overwritten.
    Bytes newer = WriteAtCurrent(s);
    newer[0] = 0x67;
    newer[1] = 0x03;   // 871
    m_Dir.WriteFile("user_data/story/Story02.dat", ToString(newer));
    // Slot 2: ninety bytes hold a valid version but end within the fixed fields, so the file opens
    // and then fails to load.
    m_Dir.WriteFile("user_data/story/Story03.dat", ToString(WriteAtCurrent(s)).substr(0, 90));
    m_Dir.WriteFile("user_data/story/Story04.dat", "garbage");   // reads as a version far too new
    // Slot 6: one byte, where the version needs four.
    m_Dir.WriteFile("user_data/story/Story07.dat", "\x10");

    SaveSlotTable table(kSaveSlotCount);
    // Slot 0 has no file, so the scan has to clear this mark as well as set others.
    table[0].m_bUsed = 1;
    ScanSaveSlots(table);
    for (int i = 0; i < kSaveSlotCount; ++i) EXPECT_EQ(i == 2 || i == 4 ? 1u : 0u, table[i].m_bUsed) << i;
    EXPECT_EQ(0, table[2].m_SaveTime.m_wYear);   // nothing could be read of it
    EXPECT_EQ(22, table[4].m_SaveTime.m_wMinute);
    EXPECT_EQ(5, table[4].m_SaveTime.m_wMonth);

    // The mode's start lives are 5 but the file has 4, so the next check shows that an ordinary
    // number is not replaced.
    ProgressRules().m_Modes[0].m_nStartLives = 5;
    cSaveData loaded;
    EXPECT_TRUE(loaded.LoadFromSlot(4));
    EXPECT_EQ("forest.", loaded.m_sStageFile);
    EXPECT_EQ(4, loaded.m_nLives);

    s.m_nLives = kUnlimitedLives;
    // The save itself keeps the unlimited marker. What becomes of it is decided at loading, by the
    // mode's rule at that time.
    ASSERT_TRUE(s.SaveToSlot(4));
    loaded.LoadFromSlot(4);
    EXPECT_EQ(5, loaded.m_nLives);   // unlimited no longer: the mode's start lives
    ProgressRules().m_Modes[0].m_bUnlimitedLives = 1;
    loaded.LoadFromSlot(4);
    EXPECT_EQ(kUnlimitedLives, loaded.m_nLives);
    // The start lives follow too, replacing the 3 that was saved.
    EXPECT_EQ(kUnlimitedLives, loaded.m_nStartLives);
}

TEST_F(SaveDataTest, ChallengeFileAndItsLives)
{
    cSaveData s = Filled();
    s.m_nLives = kUnlimitedLives;
    // The challenge file takes its lives from mode 1, where a story slot takes them from mode 0.
    // Unlimited lives are off there, so the saved marker turns into these 9.
    ProgressRules().m_Modes[1].m_nStartLives = 9;
    cSaveData loaded;
    // Without a file the load reports failure and does not start a fresh record as a success.
    EXPECT_FALSE(loaded.LoadChallenge());
    ASSERT_TRUE(s.SaveChallenge());
    ASSERT_TRUE(loaded.LoadChallenge());
    EXPECT_EQ(9, loaded.m_nLives);
    EXPECT_EQ(321, loaded.m_ChallengeRecs[1].m_nSecond);
}

TEST_F(SaveDataTest, FailedSaveKeepsTheOldFileAndSaysSo)
{
    cSaveData s = Filled();
    ASSERT_TRUE(s.SaveToSlot(0));
    const std::string before = m_Dir.ReadFile("user_data/story/Story01.dat");
    const cSaveSlot entry = g_SaveSlots[0];
    // The clock is moved on so that a failed save leaves a trace if it stamps too early: the
    // record and the slot entry must still say 2016 afterwards, not 2030.
    SetLocalTimeSourceForTest([] { return FixedTime(2030, 1, 1, 0, 0); });
    s.m_nScore = 1;
    // Both start as true, so the false found afterwards must come from the calls.
    bool saved = true, challenge = true;
    {
        cWriteLimit limit;
        ASSERT_TRUE(limit.Ok());
        saved = s.SaveToSlot(0);
        challenge = s.SaveChallenge();
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(challenge);
    EXPECT_TRUE(before == m_Dir.ReadFile("user_data/story/Story01.dat"));
    EXPECT_EQ(2016, g_SaveSlots[0].m_SaveTime.m_wYear);
    EXPECT_EQ(entry.m_bUsed, g_SaveSlots[0].m_bUsed);
    EXPECT_EQ(2016, s.m_SaveTime.m_wYear);

    // A slot folder that is gone: the failure is reported in the log.
    std::filesystem::remove_all(m_Dir.Path() / "user_data" / "story");
    InvalidatePathCache();
    EXPECT_FALSE(s.SaveToSlot(1));
    EXPECT_EQ(0u, g_SaveSlots[1].m_bUsed);
    EXPECT_NE(std::string::npos, Report().find("Story02.dat"));

    // No slot chosen yet: nothing is written, not even a "Story00.dat".
    EXPECT_FALSE(s.SaveToSlot(-1));
    EXPECT_FALSE(s.SaveToSlot(99));
    EXPECT_FALSE(m_Dir.Exists("user_data/story/Story00.dat"));
    EXPECT_FALSE(m_Dir.Exists("user_data/story/Story100.dat"));
}

TEST_F(SaveDataTest, TruncatedOrHostileFilesFailAndChangeNothing)
{
    cSaveData s = Filled();
    const Bytes good = WriteAtCurrent(s);
    cSaveData target;
    // A mark for the whole test: a load that fails halfway must not have changed the record,
    // however far it read.
    target.m_nScore = 4242;
    // The cuts go from an empty file upwards in steps of 97 bytes and stay below the full length,
    // so no whole file is tried.
    for (size_t cut = 0; cut < good.size(); cut += 97) {
        m_Dir.WriteFile("user_data/story/Story01.dat", ToString(Bytes(good.begin(), good.begin() + cut)));
        EXPECT_FALSE(target.LoadFromFile(StorySaveFileName(0))) << cut;
    }
    EXPECT_EQ(4242, target.m_nScore);

    // A list count far beyond the file: refused before anything is allocated.
    Bytes hostile = good;
    // The variables are the last list in the file: 1001 of four bytes each, with a four-byte count
    // directly in front of them.
    const size_t varsCount = hostile.size() - 4 - 1001 * 4;
    // The highest byte of the count is replaced, which turns 1001 (0x000003E9) into 0x7F0003E9,
    // over two thousand million entries.
    hostile[varsCount + 3] = 0x7F;
    m_Dir.WriteFile("user_data/story/Story01.dat", ToString(hostile));
    EXPECT_FALSE(target.LoadFromFile(StorySaveFileName(0)));
    EXPECT_EQ(4242, target.m_nScore);
}

TEST_F(SaveDataTest, ShortListsAndBadGenreAreRepairedOnLoad)
{
    cSaveData s;
    // The lists are written shorter than the game indexes them. Loading must bring them to full
    // size, or later access by a fixed index would run past the end.
    s.m_StatusSlots.clear();
    s.m_Flags.resize(3);
    s.m_Vars.resize(2);
    s.m_CarriedKinds.resize(4);
    // There are five genres, 0 to 4, so 77 falls back to 0.
    s.m_nRankGenre = 77;
    cSaveData back;
    ASSERT_TRUE(LoadBytes(back, WriteAtCurrent(s)));
    EXPECT_EQ(1u, back.m_StatusSlots.size());
    EXPECT_EQ(1000u, back.m_Flags.size());
    EXPECT_EQ(1001u, back.m_Vars.size());
    EXPECT_EQ(25u, back.m_CarriedKinds.size());
    EXPECT_EQ(0, back.m_nRankGenre);
}

TEST_F(SaveDataTest, CurrentStageAndItsKey)
{
    // The extension goes but its dot stays. A "-1" right before it is dropped and marks an area
    // stage; "-2" is part of the name, and so is the first "-1" in "a-1b-1". The key puts the
    // condition before the final dot: variable 5 and value 2 give "forest_c005_2.", while 1234 and
    // -7 are written in full.
    struct Row {
        const char* name;
        int flag, var, value;
        const char* file;
        const char* key;
        uint32_t area;
    } rows[] = {
        {"forest-1.stg4_870", 0, 0, 0, "forest.", "forest.", 1},
        {"forest.stg4_870", 0, 0, 0, "forest.", "forest.", 0},
        {"a-1b-1.stg4_870", 0, 0, 0, "a-1b.", "a-1b.", 1},
        {"forest-2.stg4_870", 0, 0, 0, "forest-2.", "forest-2.", 0},
        {"noext", 0, 0, 0, "noext", "noext", 0},
        {"", 1, 2, 3, "", "_c002_3", 0},
        {"forest-1.stg4_870", 1, 5, 2, "forest.", "forest_c005_2.", 1},
        {"forest.", 1, 1234, -7, "forest.", "forest_c1234_-7.", 0},
        {"表-1.stg4_870", 0, 0, 0, "表.", "表.", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cSaveData s;
        // 9 is neither outcome, so an area flag of 0 shows that the call writes it for ordinary
        // stages too.
        s.m_bAreaStage = 9;
        s.SetCurrentStage(row.name, row.flag, row.var, row.value);
        EXPECT_EQ(row.file, s.m_sStageFile);
        EXPECT_EQ(row.key, s.m_sStageKey);
        EXPECT_EQ(row.area, s.m_bAreaStage);
        EXPECT_EQ(row.var, s.m_nEntryVar);
    }
    std::string key = "forest.";
    // With the flag at 0 the key stays as it is, whatever the variable and value.
    AppendClearSuffix(key, 0, 1, 12);
    EXPECT_EQ("forest.", key);
    AppendClearSuffix(key, 1, 1, 12);
    EXPECT_EQ("forest_c001_12.", key);
}

TEST_F(SaveDataTest, StageClearsKeepTheBestScore)
{
    cSaveData s;
    s.RecordStageClear("a.", "a.", 0, 0, 0, 500);
    s.RecordStageClear("a.", "a.", 0, 0, 0, 300);
    EXPECT_EQ(500, s.GetStageScore("a."));
    // A repeated clear replaces nothing and adds nothing: the total is 500, not 800. For "b." the
    // higher score comes second and takes the place of the first.
    EXPECT_EQ(500, s.m_nTotalScore);
    s.RecordStageClear("b.", "b.", 0, 0, 0, 300);
    s.RecordStageClear("b.", "b.", 0, 0, 0, 500);
    EXPECT_EQ(1u + 1u, s.m_ClearRecs.size());
    EXPECT_EQ(1000, s.m_nTotalScore);
    EXPECT_EQ(0, s.GetStageScore("A."));   // keys compare case-sensitively
    // This clear carries a condition, which is handed to the map test below along with the stage
    // name.
    s.RecordStageClear("c.", "c_c001_1.", 1, 1, 1, 40);

    // This map lacks "b." and accepts the other stages only with the condition flag they were
    // cleared with. The new total is therefore 500 for "a." and 40 for "c."; the record of "b." no
    // longer counts.
    ProgressRules().fnIsStageOnMap = [](const std::string& stage, int e1, int, int) {
        return stage != "b." && e1 == (stage == "c." ? 1 : 0);
    };
    s.RecalcTotalScore();
    EXPECT_EQ(540, s.m_nTotalScore);
}

TEST_F(SaveDataTest, RetryPointByModeAndStart)
{
    // varsBack says whether RestoreRetryPoint(0) brings the variables back. The mode's own rule
    // decides, unless the stage was started freely, in which case the single-stage rule does.
    struct Row {
        int mode;
        bool freeStart;
        bool varsBack;
    } rows[] = {{0, false, true}, {1, false, false}, {2, false, true}, {3, false, true}, {1, true, true}, {0, true, false}};
    sProgressRules& rules = ProgressRules();
    rules.m_bRetryResetStory = 1;
    rules.m_bRetryResetChallenge = 0;
    rules.m_bRetryResetFree = 1;
    rules.m_bRetryResetSingle = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode * 10 + row.freeStart);
        g_GameMode = row.mode;
        g_bFreeStageStart = row.freeStart ? 1 : 0;
        // The single-stage rule is set opposite to the rule of the mode for modes 0 and 1. Story
        // has its rule on and this one off, challenge the reverse, so using the wrong one gives
        // the wrong variables.
        rules.m_bRetryResetSingle = row.mode == 0 ? 0 : 1;
        cSaveData s;
        s.m_Vars[1] = 10;
        s.m_nLives = 3;
        s.m_nScore = 100;
        // The retry point holds variable 10, 3 lives and score 100; the lines after it move all
        // three away from that.
        s.SaveRetryPoint();
        s.m_Vars[1] = 20;
        s.m_nLives = 1;
        s.m_nScore = 150;
        // Argument 0 returns the score of the retry point and leaves the lives at 1; the variables
        // depend on the rule.
        EXPECT_EQ(100, s.RestoreRetryPoint(0));
        EXPECT_EQ(row.varsBack ? 10 : 20, s.m_Vars[1]);
        EXPECT_EQ(1, s.m_nLives);
        // Changed once more, so the 10 found below must come from the second call even where the
        // first had already restored it.
        s.m_Vars[1] = 30;
        // Argument 1 restores the variables and the lives whatever the rules say.
        EXPECT_EQ(100, s.RestoreRetryPoint(1));
        EXPECT_EQ(10, s.m_Vars[1]);
        EXPECT_EQ(3, s.m_nLives);
    }
    cSaveData fresh;
    fresh.m_Vars[2] = 8;
    // The variables must keep their full size; copying an empty retry list over them would leave
    // nothing to index.
    fresh.RestoreRetryPoint(1);   // no retry point taken yet
    EXPECT_EQ(1001u, fresh.m_Vars.size());
}

TEST_F(SaveDataTest, NextLapClearsTheFlags)
{
    ProgressRules().m_nMapStartX = 3;
    ProgressRules().m_nMapStartY = 4;
    cSaveData s;
    s.m_Flags[5] = 1;
    s.m_nMapX = 7;
    s.StartNextLap();
    EXPECT_EQ(1, s.m_nLap);
    // Exactly one flag is left: the one set above is cleared and flag 0 stays on, as in a new
    // game.
    EXPECT_EQ(1u, std::count(s.m_Flags.begin(), s.m_Flags.end(), 1u));
    EXPECT_EQ(1u, s.m_Flags[0]);
    // The walker goes back to the map's start for the new lap.
    EXPECT_EQ(3, s.m_nMapX);
    EXPECT_EQ(4, s.m_nMapY);
}

TEST_F(SaveDataTest, RankingGenreSteps)
{
    // A step moves to the next allowed genre and goes round at the ends. From 2 with 0, 2 and 4
    // allowed, -3 passes 0 and 4 and lands on 2 again. A step of 0 leaves an allowed genre but
    // moves off a forbidden one, and with none allowed the genre stays. INT32_MIN has no positive
    // counterpart in 32 bits, so simply negating the step would overflow.
    struct Row {
        std::array<uint8_t, 5> genres;
        int start, step, want;
    } rows[] = {
        {{1, 1, 1, 1, 1}, 0, 1, 1},  {{1, 1, 1, 1, 1}, 4, 1, 0},  {{1, 0, 1, 0, 1}, 0, 1, 2},
        {{1, 0, 1, 0, 1}, 0, 2, 4},  {{1, 0, 1, 0, 1}, 0, -1, 4}, {{1, 1, 1, 1, 1}, 0, -1, 4},
        {{1, 0, 1, 0, 1}, 2, -3, 2}, {{0, 0, 1, 0, 0}, 3, 0, 2},  {{0, 0, 1, 0, 0}, 2, 0, 2},
        {{0, 1, 0, 0, 0}, 3, 7, 1},  {{0, 0, 0, 0, 0}, 3, 1, 3},  {{0, 0, 0, 0, 0}, 3, -2, 3},
        {{0, 0, 0, 0, 0}, 3, 0, 3},
        // Long runs go all the way round, backwards as forwards.
        {{1, 1, 0, 0, 0}, 0, -11, 1}, {{1, 1, 0, 0, 0}, 0, 11, 1},  {{1, 1, 0, 0, 0}, 0, INT32_MIN, 0},
        {{1, 0, 1, 0, 1}, 0, INT32_MAX, 2}, {{1, 0, 1, 0, 1}, 3, -13, 2},
    };
    for (const Row& row : rows) {
        // The genres are looked up by mode, so the row goes into the same mode that is passed
        // below.
        ProgressRules().m_Modes[2].m_Genres = row.genres;
        cSaveData s;
        s.m_nRankGenre = row.start;
        s.NextRankingGenre(2, row.step);
        EXPECT_EQ(row.want, s.m_nRankGenre) << row.start << " step " << row.step;
    }
}

TEST_F(SaveDataTest, CarriedStatusesGoBetweenStages)
{
    sProgressRules& rules = ProgressRules();
    rules.m_CarriedStatus.fill(0);
    rules.m_LostOnDeath.fill(0);
    // The carried kinds are chosen one by one here, so what comes back below is known exactly and
    // the others can be checked as absent.
    for (int kind : {0, 4, 11, 13, 21, 22, 23}) rules.m_CarriedStatus[kind] = 1;
    int timeLimit = -1;
    // The time limit does not go into the character: it is handed to this hook, and the lambda
    // notes it.
    rules.fnSetStageTimeLimit = [&](int32_t t) { timeLimit = t; };

    cCharaDef hero;
    hero.SetDefaults();
    hero.m_wGraphicIndex = 0;
    hero.m_byGraphicKind = 4;
    hero.m_wGraphicFrame = 6;
    hero.m_nMaxHp = 321;
    hero.m_nMaxSp = 77;   // kind 14, not carried
    hero.m_vFlows.resize(2);
    hero.m_vFlows[0].m_byId = 1;
    hero.m_vFlows[1].m_byId = 2;
    const int effect[3] = {9, 2, 3};

    cSaveData s;
    // Of the values after the character, 50 comes back as HP and 120 as the time limit; 4 returns
    // as the lives. The 6 is the SP, whose kind is not carried.
    s.StoreCarriedStatus(0, hero, 50, 6, effect, 120, 4, 7);
    EXPECT_EQ(1u, s.m_bCarriedStatus);
    for (int kind = 0; kind < 25; ++kind) {
        // The choice of kinds is copied into the record at storing time and is saved with it.
        EXPECT_EQ(rules.m_CarriedStatus[kind], s.m_CarriedKinds[kind]) << kind;
    }

    // Through the file, as the stage end saves and the next stage loads.
    cSaveData back;
    cRecordReader reader = cRecordReader::FromBytes(WriteAtCurrent(s));
    back.Load(reader);
    ASSERT_TRUE(reader.Ok());

    cCharaDef next;
    next.SetDefaults();
    // Set apart from the stored 4, so the 4 seen below shows that applying the status restored the
    // lives.
    back.m_nLives = 1;
    back.ApplyCarriedStatus(0, next);
    EXPECT_EQ(1, next.m_wGraphicIndex);   // a stored 0 comes back as 1
    EXPECT_EQ(4, next.m_byGraphicKind);
    EXPECT_EQ(6, next.m_wGraphicFrame);
    EXPECT_EQ(9, next.m_wCharaEffect);
    EXPECT_EQ(2, next.m_byCharaEffectMode);
    EXPECT_EQ(3, next.m_byCharaEffectRepeat);
    EXPECT_EQ(321, next.m_nMaxHp);
    // The stored character had 77, but kind 14 is off, so the next one keeps its default.
    EXPECT_EQ(0, next.m_nMaxSp);
    EXPECT_EQ(2u, next.m_vFlows.size());
    EXPECT_EQ(120, timeLimit);
    EXPECT_EQ(4, back.m_nLives);

    // -1 shows whether a value was written: a kind that is not carried leaves its output alone.
    int hp = -1, sp = -1;
    back.GetCarriedValues(0, hp, sp);
    EXPECT_EQ(50, hp);
    EXPECT_EQ(-1, sp);   // SP is not carried

    rules.m_LostOnDeath[11] = 1;
    rules.m_LostOnDeath[23] = 1;
    // Kinds that are carried and also marked as lost on death are dropped; kind 0 is not marked
    // and stays.
    back.DropCarriedStatus();
    EXPECT_EQ(0u, back.m_CarriedKinds[11]);
    EXPECT_EQ(0u, back.m_CarriedKinds[23]);
    EXPECT_EQ(1u, back.m_CarriedKinds[0]);
    hp = -1;
    back.GetCarriedValues(0, hp, sp);
    // Kind 11 is the HP, so once it is dropped the 50 is no longer handed out.
    EXPECT_EQ(-1, hp);

    // A record that has stored nothing must leave the character's defaults in place.
    cSaveData none;
    cCharaDef untouched;
    untouched.SetDefaults();
    none.ApplyCarriedStatus(0, untouched);
    EXPECT_EQ(10, untouched.m_nMaxHp);
}

TEST_F(SaveDataTest, StageMusicFieldsAreTheSaveDataFields)
{
    // Writing by one name and reading by the other, in both directions, shows that the two share
    // storage and are not copies that need syncing.
    StageBgmFields().m_nStageBgm = 6;
    StageBgmFields().m_bStageBgmLoop = 1;
    EXPECT_EQ(6, g_SaveData.m_nStageBgm);
    EXPECT_EQ(1, g_SaveData.m_bStageBgmLoop);
    g_SaveData.m_nStageBgm = 2;
    EXPECT_EQ(2, StageBgmFields().m_nStageBgm.load());
}

TEST_F(SaveDataTest, RulesComeFromTheSystemDataAndTheWorldMap)
{
    // The test overwrites these globals, so copies are taken first and put back at the end; the
    // fixture does not restore them.
    const cSystemData savedSystem = g_SystemData;
    const cWorldMap savedMap = g_WorldMap;
    const int32_t savedLimit = g_PlayStage.m_nTimeLimit;
    g_WorldMap.m_nWidth = 9;
    g_WorldMap.m_nHeight = 4;
    g_WorldMap.m_nStartX = 2;
    g_WorldMap.m_nStartY = 3;
    g_SystemData.m_nChallengeStages = 7;
    g_SystemData.m_StartLives.assign(4, 0);
    g_SystemData.m_StartLives[1] = 6;
    g_SystemData.m_UnlimitedLives.assign(4, 0);
    g_SystemData.m_UnlimitedLives[2] = 1;
    g_SystemData.m_CarriedStatus.assign(25, 0);
    g_SystemData.m_CarriedStatus[22] = 1;
    g_SystemData.m_bRetryResetChallenge = 1;
    // The list of modes may be shorter than two, in which case the genre is neither set here nor
    // checked below.
    if (g_SystemData.m_GameModes.size() > 1) g_SystemData.m_GameModes[1].m_Genres = {0, 1, 0, 0, 1};

    // The rules are taken over by this call, so the changes to the globals have to come before it.
    SetProgressRulesFromGameData();
    const sProgressRules& rules = ProgressRules();
    EXPECT_EQ(9, rules.m_nMapWidth);
    EXPECT_EQ(3, rules.m_nMapStartY);
    EXPECT_EQ(7, rules.m_nChallengeStages);
    EXPECT_EQ(6, rules.m_Modes[1].m_nStartLives);
    EXPECT_EQ(1, rules.m_Modes[2].m_bUnlimitedLives);
    EXPECT_EQ(1, rules.m_CarriedStatus[22]);
    EXPECT_EQ(1, rules.m_bRetryResetChallenge);
    if (g_SystemData.m_GameModes.size() > 1) {
        EXPECT_EQ(1, rules.m_Modes[1].m_Genres[4]);
    }
    // The call also installs the hook that passes a carried time limit on to the stage in play.
    rules.fnSetStageTimeLimit(321);
    EXPECT_EQ(321, g_PlayStage.m_nTimeLimit);

    g_PlayStage.m_nTimeLimit = savedLimit;
    g_SystemData = savedSystem;
    g_WorldMap = savedMap;
}

// Before start-up fills them, the rules describe a game with the default data.
TEST(ProgressRulesDefaults, AreThoseOfTheDefaultSystemDataAndWorldMap)
{
    cSystemData sys;
    cWorldMap map;
    sys.SetDefaults();
    map.SetDefaults();
    sProgressRules filled;
    // One set of rules is filled from default game data and the other keeps its own initial
    // values. The defaults are written down in both places, so changing one without the other
    // fails here.
    FillProgressRules(filled, sys, map);
    const sProgressRules initial;
    EXPECT_EQ(initial.m_nMapWidth, filled.m_nMapWidth);
    EXPECT_EQ(initial.m_nMapHeight, filled.m_nMapHeight);
    EXPECT_EQ(initial.m_nMapStartX, filled.m_nMapStartX);
    EXPECT_EQ(initial.m_nMapStartY, filled.m_nMapStartY);
    EXPECT_EQ(initial.m_nChallengeStages, filled.m_nChallengeStages);
    for (int mode = 0; mode < kGameModeCount; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(initial.m_Modes[mode].m_bUnlimitedLives, filled.m_Modes[mode].m_bUnlimitedLives);
        EXPECT_EQ(initial.m_Modes[mode].m_nStartLives, filled.m_Modes[mode].m_nStartLives);
        EXPECT_EQ(initial.m_Modes[mode].m_Genres, filled.m_Modes[mode].m_Genres);
    }
    EXPECT_EQ(initial.m_bRetryResetSingle, filled.m_bRetryResetSingle);
    EXPECT_EQ(initial.m_bRetryResetStory, filled.m_bRetryResetStory);
    EXPECT_EQ(initial.m_bRetryResetChallenge, filled.m_bRetryResetChallenge);
    EXPECT_EQ(initial.m_bRetryResetFree, filled.m_bRetryResetFree);
    EXPECT_EQ(initial.m_CarriedStatus, filled.m_CarriedStatus);
    EXPECT_EQ(initial.m_LostOnDeath, filled.m_LostOnDeath);
    // The figures a player of a default game meets.
    EXPECT_EQ(40, initial.m_nChallengeStages);
    EXPECT_EQ(9, initial.m_nMapStartX);
    EXPECT_EQ(7, initial.m_nMapStartY);
}

} // namespace
} // namespace tv::test
