/*
 * Checks the system settings record: its layout and defaults, how files of older versions are
 * brought up to the present form, and how damaged files are turned down. The migration tests
 * follow one path: a source record is filled in, written to bytes as a chosen version would store
 * it, and loaded into a second record whose fields are then compared. Marker values in source and
 * target tell a value read from the file from one set by migration or left alone. The last tests
 * load a real data/System.dat into the global record, which their fixture saves and puts back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/database.h"
#include "records/flow.h"
#include "records/record_test_util.h"
#include "screens/system_data.h"
#include "screens/system_data_defaults.h"
#include "support/logged_fixture.h"
#include "support/u8.h"

namespace tv::test {
namespace {

// Loads a stream into the target as the whole-file read would, after the version
// word; false when the reader failed.
bool LoadInto(cDataRecord& target, const Bytes& bytes)
{
    cRecordReader reader = cRecordReader::FromBytes(bytes);
    target.Load(reader);
    // Load returns nothing; a failed read shows only in the reader's state, so this has to be
    // asked after the load.
    return reader.Ok();
}

TEST(SystemDataLayout, FieldAndStringCountsByVersion)
{
    auto sys = [] { return std::make_unique<cSystemData>(); };
    auto hud = [] { return std::make_unique<cHudStatus>(); };
    // The columns are name, factory, version, field count, string count and body size in bytes.
    // The body is a count word, the fields, a second count word and the strings, where an empty
    // string takes 4 bytes. For version 187 the 19 fields are 16 words and 3 colour bytes: 4 + 16
    // * 4 + 3 + 4 + 4 = 79.
    ExpectLayouts({
        // The title is the only string; the transparent colour is three 1-byte fields.
        {"system", sys, 100, 6, 1, 4 + 6 * 4 + 4 + 4},
        {"system", sys, 113, 7, 1, 4 + 7 * 4 + 8},
        {"system", sys, 187, 19, 1, 4 + 16 * 4 + 3 + 8},
        {"system", sys, 220, 27, 1, 4 + 24 * 4 + 3 + 8},
        {"system", sys, 221, 28, 1, 4 + 25 * 4 + 3 + 8},   // the retired field appears
        {"system", sys, 259, 30, 1, 4 + 27 * 4 + 3 + 8},
        {"system", sys, 260, 29, 1, 4 + 26 * 4 + 3 + 8},   // and is gone again
        {"system", sys, 669, 38, 1, 4 + 35 * 4 + 3 + 8},
        {"system", sys, 670, 40, 1, 4 + 37 * 4 + 3 + 8},
        {"system", sys, 860, 78, 1, 4 + 75 * 4 + 3 + 8},
        {"system", sys, 870, 79, 1, 4 + 76 * 4 + 3 + 8},
        {"hud", hud, 203, 3, 1, 4 + 3 * 4 + 8},
        {"hud", hud, 204, 4, 1, 4 + 4 * 4 + 8},
        {"hud", hud, 587, 6, 1, 4 + 6 * 4 + 8},
        {"gamemode", [] { return std::make_unique<cGameModeInfo>(); }, 870, 1, 0, 4 + 4 + 4},
        {"cmd", [] { return std::make_unique<cCmd>(); }, 870, 1, 1, 4 + 4 + 4 + 4},
        {"inikey", [] { return std::make_unique<cIniKey>(); }, 870, 2, 2, 4 + 8 + 4 + 8},
    });
}

TEST(SystemDataDefaults, KeyValuesAndTexts)
{
    cSystemData d;
    EXPECT_EQ("", d.m_strTitle);
    EXPECT_EQ(100, d.m_nScoreExtendStep);
    EXPECT_EQ(60, d.m_nFontFace);
    EXPECT_EQ("ＭＳ Ｐゴシック", FontFaceName(d.m_nFontFace));
    EXPECT_EQ(40, d.m_nChallengeStages);
    EXPECT_EQ(16, d.m_nCycleStep);
    EXPECT_EQ(2, d.m_nBpp);
    EXPECT_EQ(0, d.m_nFullColourBpp);
    EXPECT_EQ(0, d.m_bKeepMarkedFlows);
    EXPECT_EQ(0, d.m_bCompat861);

    ASSERT_EQ(29u, d.m_Texts.size());
    const std::pair<size_t, const char*> texts[] = {
        {0, "ワールド"}, {8, "残りHP"}, {14, "オートセーブＯＮ"},
        {16, "保存先が不明です！一度は「セーブ」して下さい！"}, {22, "マップへ戻る"},
        {23, "リトライ"}, {28, "F3キーでランキングへ登録"},
    };
    for (auto [index, text] : texts) EXPECT_EQ(text, d.m_Texts[index]) << index;

    EXPECT_EQ((std::vector<uint32_t>{5, 5, 5, 99}), d.m_StartLives);
    ASSERT_EQ(4u, d.m_GameModes.size());
    EXPECT_EQ(0, d.m_GameModes[GAMEMODE_REPLAY].m_bRanking);
    // Replay has its ranking off and counts no genres. Mode 9 lies past the four modes and must
    // also give 0 instead of reading outside the list.
    EXPECT_EQ(0, d.CountRankingGenres(GAMEMODE_REPLAY));
    EXPECT_EQ(5, d.CountRankingGenres(GAMEMODE_STORY));
    EXPECT_EQ(0, d.CountRankingGenres(9));

    const std::vector<uint8_t> carried = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 0};
    EXPECT_EQ(carried, d.m_CarriedStatus);
    ASSERT_EQ(25u, d.m_LostOnDeath.size());
    // Holds when entries 11 and 12 add up to 2, as they do when both are 1.
    EXPECT_EQ(1, d.m_LostOnDeath[11] + d.m_LostOnDeath[12] - 1);
    ASSERT_EQ(5u, d.m_Hud.size());
    EXPECT_EQ("人", d.m_Hud[HUD_LIVES].m_strLabel);
    EXPECT_EQ(4, d.m_Hud[HUD_SCORE].m_nCells);
    ASSERT_EQ(7u, d.m_TitleMenu.size());
    EXPECT_EQ("しゅうりょう", d.m_TitleMenu[6].m_sLabel);
    ASSERT_EQ(4u, d.m_MapMenu.size());
    EXPECT_EQ("オートセーブ", d.m_MapMenu[1].m_sLabel);
    EXPECT_EQ(6u, d.m_OptionMenu.size());
    EXPECT_EQ("自動登録（登録名固定）", d.m_RankingModeNames.at(3));
    EXPECT_TRUE(d.m_SystemSounds.empty());
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1}), d.m_BgmFlag);

    // Index 121 is the last one here with a name; 122, 123 and -1 are answered with an empty
    // string.
    EXPECT_EQ("System", FontFaceName(0));
    EXPECT_EQ("Sydnie", FontFaceName(121));
    EXPECT_EQ("", FontFaceName(122));
    EXPECT_EQ("", FontFaceName(123));
    EXPECT_EQ("", FontFaceName(-1));
}

TEST(SystemDataDefaults, IniKeys)
{
    struct Key { const char* name; int32_t kind; int32_t value; };
    const Key keys[] = {
        {"Direct3D", 0, 2}, {"WindowMode", 0, 0}, {"Bpp", 0, 0}, {"VSync", 0, 2},
        {"D3D_FontCache", 0, 0}, {"DD_FontCache", 0, 1}, {"DD_VideoStretch", 0, 0},
        {"ShowFps", 0, 1}, {"FreeStage", 1, 0}, {"English", 0, 0}, {"Midi_DirectMusic", 0, 1},
    };
    cSystemData d;
    ASSERT_EQ(11u, d.m_IniKeys.size());
    for (size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].name, d.m_IniKeys[i].m_strName);
        EXPECT_EQ(keys[i].kind, d.m_IniKeys[i].m_nKeyKind);
        EXPECT_EQ(keys[i].value, d.m_IniKeys[i].m_nValue);
        EXPECT_EQ("", d.m_IniKeys[i].m_strText);
    }
}

// A record unlike the defaults in every list and in fields across the versions.
cSystemData Sample()
{
    cSystemData d;
    d.m_strTitle = "テストゲーム";
    d.m_bScoreExtend = 1;
    d.m_nFontFace = 59;
    d.m_TransparentRgb[1] = 200;
    d.m_bCompat214 = 1;
    d.m_bCompat845d = 1;
    d.m_nFullColourBpp = 1;
    d.m_CarriedStatus[24] = 1;
    // Lengths are changed as well as values: 26 entries against 25, and further down 30 texts, 3
    // map commands and 12 keys. A reader that relied on the default counts would lose its place in
    // the stream.
    d.m_LostOnDeath.resize(26, 1);
    d.m_Hud[HUD_HP].m_nLowLevel = 10;
    d.m_Hud[HUD_SP].m_bShowValue = 1;
    d.m_StartLives[1] = 9;
    d.m_GameModes[2].m_Genres = {0, 1, 0, 1, 0, 1};
    d.m_Texts[5] = "";
    d.m_Texts.push_back("追加");
    d.m_SystemSounds = {"sound\\cursor.wav", "", "sound\\ok.wav"};
    d.m_BgmIndex = {1, 0, 1, 0};
    d.m_BgmFlag[3] = 0;
    d.m_TitleMenu[2].m_bEnabled = 0;
    d.m_MapMenu.pop_back();
    d.m_OptionMenu[0].m_sLabel = "色";
    d.m_RankingModeNames[0] = "手動";
    d.m_IniKeys[INIKEY_FREE_STAGE].m_strText = "data\\stage\\a.stg4";
    d.m_IniKeys.push_back(cIniKey());
    return d;
}

TEST(SystemDataFile, RoundTripAtCurrentVersionIsByteIdentical)
{
    cSystemData source = Sample();
    // Writing can also change source, since music indices past the BGM list are set to 0, so the
    // test compares bytes with bytes and not the two records.
    const Bytes first = WriteAtCurrent(source);
    cSystemData loaded;
    ASSERT_TRUE(LoadInto(loaded, first));
    EXPECT_EQ(first, WriteAtCurrent(loaded));
    EXPECT_EQ("テストゲーム", loaded.m_strTitle);
    EXPECT_EQ(200, loaded.m_TransparentRgb[1]);
    EXPECT_EQ(3u, loaded.m_SystemSounds.size());
    EXPECT_EQ(30u, loaded.m_Texts.size());
    EXPECT_EQ(3u, loaded.m_MapMenu.size());
    EXPECT_EQ(12u, loaded.m_IniKeys.size());
    EXPECT_EQ(6u, loaded.m_GameModes[2].m_Genres.size());
    // No migration ran: the switches stay as stored.
    EXPECT_EQ(0, loaded.m_bCompat861);
    EXPECT_EQ(0, loaded.m_bPauseKey);
}

// Switches and settings that an older file does not store and gets by migration.
struct SwitchCase {
    uint32_t bound;  // first version that stores the field; older files are migrated
    int32_t cSystemData::*field;
    int32_t migrated;
};

TEST(SystemDataMigration, EachSwitchAtItsVersionBound)
{
    using S = cSystemData;
    // For a bound B the field is read from files of version B and filled in by migration for B -
    // 1. Several fields can share a bound, as the three retry switches at 188 do. A new stored
    // switch is covered only once it has an entry here.
    const SwitchCase cases[] = {
        {113, &S::m_bKeepMarkedFlows, 0}, {157, &S::m_bTitlePictureMenu, 0},
        {167, &S::m_bMapShowScore, 1}, {167, &S::m_bMenuShowTotal, 1},
        {167, &S::m_bSelectShowHigh, 1}, {167, &S::m_bSelectShowTotal, 1},
        {170, &S::m_nFontParam, 0}, {184, &S::m_bReplay, 1}, {185, &S::m_bScoreExtend, 1},
        {187, &S::m_bFullColour, 0}, {188, &S::m_bRetryResetStory, 1},
        {188, &S::m_bRetryResetChallenge, 1}, {188, &S::m_bRetryResetFree, 1},
        {191, &S::m_bStoryContinue, 0}, {191, &S::m_bMapShowLives, 0},
        {192, &S::m_bRetryResetSingle, 1}, {205, &S::m_nFontFace, 60},
        {214, &S::m_bCompat214, 1}, {224, &S::m_bStoryPauseRetry, 0},
        {224, &S::m_bChallengePauseRetry, 0}, {261, &S::m_bCompat261, 1},
        {272, &S::m_bCompat272, 0}, {287, &S::m_bCompat287, 0}, {515, &S::m_nCycleStep, 16},
        {525, &S::m_bCompat525, 1}, {555, &S::m_bCompat555, 1}, {669, &S::m_bCompat669, 1},
        {670, &S::m_nFullColourBpp, 0}, {670, &S::m_nBpp, 2},
        {677, &S::m_bCompat677, 1}, {695, &S::m_bCompat695, 1}, {696, &S::m_bCompat696, 1},
        {697, &S::m_bCompat697, 1}, {721, &S::m_bCompat721, 1}, {728, &S::m_bCompat728, 1},
        {733, &S::m_bCompat733, 1}, {744, &S::m_bCompat744, 1}, {749, &S::m_bCompat749, 1},
        {752, &S::m_bCompat752, 1}, {757, &S::m_bStoryPauseToMap, 0},
        {763, &S::m_bCompat763a, 1}, {763, &S::m_bCompat763b, 1}, {768, &S::m_bCompat768, 1},
        {773, &S::m_bCompat773, 1}, {781, &S::m_bCompat781, 1}, {782, &S::m_bCompat782, 1},
        {783, &S::m_bCompat783, 1}, {793, &S::m_bCompat793, 1}, {805, &S::m_bCompat805, 1},
        {808, &S::m_bCompat808, 1}, {818, &S::m_bCompat818a, 1}, {818, &S::m_bCompat818b, 1},
        {819, &S::m_bUnlimitedLivesReadZero, 1}, {821, &S::m_bSaveSlots, 0},
        {822, &S::m_bCompat822, 1}, {827, &S::m_bCompat827, 1}, {831, &S::m_bCompat831, 1},
        {837, &S::m_bCompat837, 1}, {838, &S::m_bPauseKey, 1}, {839, &S::m_bCompat839, 1},
        {841, &S::m_bCompat841, 1}, {845, &S::m_bCompat845a, 1}, {845, &S::m_bCompat845b, 1},
        {845, &S::m_bCompat845c, 1}, {855, &S::m_bPlainCharaDraw, 1}, {861, &S::m_bCompat861, 1},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.bound);
        cSystemData source;
        // 7 marks a stored value and differs from every migrated value in the table. For
        // m_nFontFace, bound 205, version 204 gives 60 and version 205 gives 7.
        source.*c.field = 7;
        for (uint32_t version : {c.bound - 1, c.bound}) {
            cSystemData target;
            target.*c.field = 9;  // shows whether the migration wrote it
            ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, version)));
            EXPECT_EQ(version < c.bound ? c.migrated : 7, target.*c.field) << version;
        }
    }
}

TEST(SystemDataMigration, SwitchesThatDependOnTheFileVersion)
{
    struct Case { uint32_t version; int32_t cSystemData::*field; int32_t expected; };
    // Here the outcome depends on how old the file is: 7 was read from the file, 9 was left as it
    // stood, and 0 or 1 was set by migration. So m_bCompat833 is untouched at 816, set to 1 at 817
    // and 820, and read at 833.
    const Case cases[] = {
        {600, &cSystemData::m_bCompat637, 1}, {616, &cSystemData::m_bCompat637, 1},
        {617, &cSystemData::m_bCompat637, 0}, {620, &cSystemData::m_bCompat637, 0},
        {816, &cSystemData::m_bCompat833, 9}, {817, &cSystemData::m_bCompat833, 1},
        {820, &cSystemData::m_bCompat833, 1}, {833, &cSystemData::m_bCompat833, 7},
        {655, &cSystemData::m_bCompat845d, 0}, {656, &cSystemData::m_bCompat845d, 1},
        {844, &cSystemData::m_bCompat845d, 1}, {845, &cSystemData::m_bCompat845d, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cSystemData source;
        source.*c.field = 7;
        cSystemData target;
        target.*c.field = 9;
        ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, c.version)));
        EXPECT_EQ(c.expected, target.*c.field);
    }
}

TEST(SystemDataMigration, PaletteCycleFollowsTheColourMode)
{
    for (int32_t fullColour : {0, 1}) {
        cSystemData source;
        source.m_bFullColour = fullColour;
        source.m_bPaletteCycle = 5;
        cSystemData target;
        // Version 288 stores the colour mode but not the palette switch, so the switch becomes the
        // reverse of m_bFullColour: 0 gives 1 and 1 gives 0. The source's 5 must not come through.
        ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, 288)));
        EXPECT_EQ(fullColour ? 0 : 1, target.m_bPaletteCycle);
        ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, 289)));
        EXPECT_EQ(5, target.m_bPaletteCycle);
    }
    cSystemData source;
    source.m_TransparentRgb[0] = 9;
    cSystemData target;
    // The three colour bytes are stored from 187, so at 186 the source's 9 is not in the file and
    // the colour becomes 0, 177, 0.
    ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, 186)));
    EXPECT_EQ(0, target.m_TransparentRgb[0]);
    EXPECT_EQ(177, target.m_TransparentRgb[1]);
    EXPECT_EQ(0, target.m_TransparentRgb[2]);
}

// The default texts as an editor of an older version wrote them: without the texts
// added later at 8-9 (181), 14-16 (169) and 22-24 (193, 756).
std::vector<std::string> OldTexts(std::initializer_list<size_t> missing)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < 29; ++i) {
        // The positions in missing are those of the present 29-entry list, not the indices the old
        // file used. Leaving out 8 and 9, for example, moves the text at 10 to 8.
        if (std::find(missing.begin(), missing.end(), i) == missing.end()) texts.push_back(kDefaultSystemTexts[i]);
    }
    return texts;
}

TEST(SystemDataMigration, TextsGrowToTheCurrentList)
{
    struct Case { uint32_t version; std::vector<std::string> stored; };
    // The stored lists hold 21, 24, 26, 28 and 29 texts. The last two differ only in entry 22,
    // which pins its insertion between 755 and 756.
    const Case cases[] = {
        {168, OldTexts({8, 9, 14, 15, 16, 22, 23, 24})},
        {180, OldTexts({8, 9, 22, 23, 24})},
        {192, OldTexts({22, 23, 24})},
        {755, OldTexts({22})},
        {756, OldTexts({})},
    };
    cSystemData defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cSystemData source;
        source.m_Texts = c.stored;
        cSystemData target;
        // Cleared so that a pass needs the file's texts plus the inserted ones and cannot come
        // from the constructor's list.
        target.m_Texts.clear();
        ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, c.version)));
        EXPECT_EQ(defaults.m_Texts, target.m_Texts);
    }
}

TEST(SystemDataMigration, ListsOfOldFiles)
{
    cSystemData source;
    // Carried statuses of a 167 file: 22 kinds, grown at 16 (168), 14 (201), 9 (210).
    source.m_CarriedStatus.clear();
    // The values 10 to 31 encode the old index, so the expected list shows where each status went.
    for (uint8_t i = 0; i < 22; ++i) source.m_CarriedStatus.push_back(static_cast<uint8_t>(10 + i));
    // The disabled last command shows that its flag moves with its label when a command is
    // inserted at index 1.
    source.m_MapMenu = {cCmd("セーブ"), cCmd("もどる"), cCmd("タイトルへ", 0)};
    // The key list before the Direct3D key, the font caches and the stretch switch.
    source.m_IniKeys.clear();
    const std::pair<const char*, int32_t> oldKeys[] = {
        {"WindowMode", 1}, {"Bpp", 16}, {"VSync", 5}, {"ShowFps", 0}};
    for (auto [name, value] : oldKeys) {
        source.m_IniKeys.emplace_back();
        source.m_IniKeys.back().SetInt(name, value);
    }
    source.m_IniKeys.emplace_back();
    source.m_IniKeys.back().SetText("FreeStage", "a.stg4");
    for (cGameModeInfo& mode : source.m_GameModes) mode.m_Genres.assign(5, 1);

    cSystemData target;
    // 3 marks the target's own values. All 25 must be 0 afterwards, so the load has to overwrite
    // the list and not just keep it.
    target.m_LostOnDeath.assign(25, 3);
    ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, 167)));

    // Inserting at 16, then 14, then 9 leaves the new entries at 18, 15 and 9, because each later
    // insertion lies lower and pushes the earlier ones up. Old index 14 thus ends at 16 and old 21
    // at 24. Another order of insertions would give a different list.
    std::vector<uint8_t> carried;
    for (int i = 0; i <= 8; ++i) carried.push_back(static_cast<uint8_t>(10 + i));
    carried.push_back(0);
    for (int i = 9; i <= 13; ++i) carried.push_back(static_cast<uint8_t>(10 + i));
    carried.push_back(0);
    carried.push_back(24);
    carried.push_back(25);
    // The entry added by 168 gets 1, unlike the default list, which has 0 at index 18.
    carried.push_back(1);
    for (int i = 16; i <= 21; ++i) carried.push_back(static_cast<uint8_t>(10 + i));
    EXPECT_EQ(carried, target.m_CarriedStatus);

    ASSERT_EQ(4u, target.m_MapMenu.size());
    EXPECT_EQ("オートセーブ", target.m_MapMenu[1].m_sLabel);
    EXPECT_EQ(1u, target.m_MapMenu[1].m_bEnabled);
    EXPECT_EQ("タイトルへ", target.m_MapMenu[3].m_sLabel);
    EXPECT_EQ(0u, target.m_MapMenu[3].m_bEnabled);

    // Inserted keys take migration values that can differ from the defaults: Direct3D is 1 here
    // but 2 in a new record. The stored WindowMode, Bpp and ShowFps are kept, while the stored
    // VSync of 5 becomes 2.
    const std::pair<const char*, int32_t> keys[] = {
        {"Direct3D", 1}, {"WindowMode", 1}, {"Bpp", 16}, {"VSync", 2}, {"D3D_FontCache", 0},
        {"DD_FontCache", 1}, {"DD_VideoStretch", 0}, {"ShowFps", 0}, {"FreeStage", 0},
        {"English", 0}, {"Midi_DirectMusic", 1}};
    ASSERT_EQ(11u, target.m_IniKeys.size());
    for (size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].first, target.m_IniKeys[i].m_strName);
        EXPECT_EQ(keys[i].second, target.m_IniKeys[i].m_nValue);
    }
    EXPECT_EQ("a.stg4", target.m_IniKeys[INIKEY_FREE_STAGE].m_strText);

    // No game-mode list before 186: the record's own four stay, genres 3 and 4 cleared.
    ASSERT_EQ(4u, target.m_GameModes.size());
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 0, 0}), target.m_GameModes[GAMEMODE_STORY].m_Genres);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 1}), target.m_UnlimitedLives);
    EXPECT_EQ(std::vector<uint8_t>(25, 0), target.m_LostOnDeath);
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1}), target.m_BgmFlag);
    ASSERT_EQ(5u, target.m_Hud.size());
    for (const cHudStatus& entry : target.m_Hud) EXPECT_EQ(1, entry.m_bShowValue);
    EXPECT_EQ(33, target.m_Hud[HUD_HP].m_nLowLevel);
    EXPECT_EQ(1, target.m_Hud[HUD_SP].m_bLowPercent);
    EXPECT_EQ(0, target.m_Hud[HUD_SCORE].m_bLowPercent);
}

std::vector<cIniKey> Keys(std::initializer_list<std::pair<const char*, int32_t>> list)
{
    std::vector<cIniKey> keys;
    for (auto [name, value] : list) {
        keys.emplace_back();
        keys.back().SetInt(name, value);
    }
    return keys;
}

// The order of the names matters as much as the names, because keys are reached by position, as
// with INIKEY_VSYNC.
std::vector<std::string> KeyNames(const std::vector<cIniKey>& keys)
{
    std::vector<std::string> names;
    for (const cIniKey& key : keys) names.push_back(key.m_strName);
    return names;
}

TEST(SystemDataMigration, IniKeysAtEachBound)
{
    const std::vector<std::string> current = KeyNames(DefaultIniKeys());
    // Other names in the last two slots show whether migration replaces those slots or keeps them.
    std::vector<std::string> oldTail = current;
    oldTail[9] = "Old9";
    oldTail[10] = "Old10";
    struct Case { uint32_t version; std::vector<cIniKey> stored; std::vector<std::string> names; int32_t vsync; };
    // Files of 286 and 566 have six keys, 567 adds the stretch switch, and 568 adds the two font
    // caches and the last two slots, eleven in all. Slot 9 is replaced through 671 but kept at
    // 672; slot 10 is still replaced at 672 and kept at 842.
    const Case cases[] = {
        {286, Keys({{"Direct3D", 0}, {"WindowMode", 0}, {"Bpp", 0}, {"VSync", 3}, {"ShowFps", 1}, {"FreeStage", 0}}), current, 3},
        {566, Keys({{"Direct3D", 0}, {"WindowMode", 0}, {"Bpp", 0}, {"VSync", 1}, {"ShowFps", 1}, {"FreeStage", 0}}), current, 1},
        {567, Keys({{"Direct3D", 0}, {"WindowMode", 0}, {"Bpp", 0}, {"VSync", 1}, {"DD_VideoStretch", 0},
                    {"ShowFps", 1}, {"FreeStage", 0}}), current, 1},
        {568, Keys({{"Direct3D", 0}, {"WindowMode", 0}, {"Bpp", 0}, {"VSync", 1}, {"D3D_FontCache", 0},
                    {"DD_FontCache", 0}, {"DD_VideoStretch", 0}, {"ShowFps", 1}, {"FreeStage", 0},
                    {"Old9", 7}, {"Old10", 7}}), current, 1},
        {671, Keys({{"Direct3D", 0}, {"WindowMode", 0}, {"Bpp", 0}, {"VSync", 1}, {"D3D_FontCache", 0},
                    {"DD_FontCache", 0}, {"DD_VideoStretch", 0}, {"ShowFps", 1}, {"FreeStage", 0},
                    {"Old9", 7}, {"Old10", 7}}), current, 1},
        {672, Keys({{"Direct3D", 0}, {"WindowMode", 0}, {"Bpp", 0}, {"VSync", 1}, {"D3D_FontCache", 0},
                    {"DD_FontCache", 0}, {"DD_VideoStretch", 0}, {"ShowFps", 1}, {"FreeStage", 0},
                    {"Old9", 7}, {"Old10", 7}}), [&] { auto n = current; n[9] = "Old9"; return n; }(), 1},
        {842, Keys({{"Direct3D", 0}, {"WindowMode", 0}, {"Bpp", 0}, {"VSync", 1}, {"D3D_FontCache", 0},
                    {"DD_FontCache", 0}, {"DD_VideoStretch", 0}, {"ShowFps", 1}, {"FreeStage", 0},
                    {"Old9", 7}, {"Old10", 7}}), oldTail, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cSystemData source;
        source.m_IniKeys = c.stored;
        cSystemData target;
        ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, c.version)));
        EXPECT_EQ(c.names, KeyNames(target.m_IniKeys));
        EXPECT_EQ(c.vsync, target.m_IniKeys.at(INIKEY_VSYNC).m_nValue);
    }
}

TEST(SystemDataMigration, ListsPresentFromTheirVersionKeepWhatIsStored)
{
    cSystemData source;
    source.m_GameModes[GAMEMODE_FREE].m_Genres.assign(5, 1);
    source.m_GameModes[GAMEMODE_FREE].m_bRanking = 0;
    source.m_LostOnDeath.assign(25, 1);
    source.m_Hud[HUD_HP].m_nLowLevel = 5;
    source.m_RankingModeNames = {"一", "二"};
    cSystemData target;
    ASSERT_TRUE(LoadInto(target, WriteAtVersion(source, 185)));
    // 185 stores no game modes: the record's own stay unchanged (no 181 clearing).
    EXPECT_EQ(1, target.m_GameModes[GAMEMODE_FREE].m_bRanking);

    cSystemData later;
    // By 674 the lists checked below are in the file and come back as given, even the ranking
    // names, now two instead of four. At 673 those names are not stored yet and the default four
    // stay.
    ASSERT_TRUE(LoadInto(later, WriteAtVersion(source, 674)));
    EXPECT_EQ(0, later.m_GameModes[GAMEMODE_FREE].m_bRanking);
    EXPECT_EQ(std::vector<uint8_t>(25, 1), later.m_LostOnDeath);
    EXPECT_EQ(5, later.m_Hud[HUD_HP].m_nLowLevel);
    EXPECT_EQ(2u, later.m_RankingModeNames.size());

    cSystemData older;
    ASSERT_TRUE(LoadInto(older, WriteAtVersion(source, 673)));
    EXPECT_EQ(4u, older.m_RankingModeNames.size());
}

TEST(SystemDataNormalize, MusicIndicesPastTheBgmListOnSaveAndLoad)
{
    const size_t saved = g_Database.m_BgmList.size();
    // Valid indices run from 0 to the list size - 1, so with three entries 3 and 7 are out of
    // range and become 0. The list is global, so its size is put back at the end.
    g_Database.m_BgmList.resize(3);
    cSystemData source;
    source.m_BgmIndex = {2, 3, 7, 0};
    // The write corrects source itself and not just the bytes, which is why source is checked
    // after the call.
    WriteAtCurrent(source);
    EXPECT_EQ((std::vector<uint32_t>{2, 0, 0, 0}), source.m_BgmIndex);

    // A file written for a longer BGM list than the one loaded.
    g_Database.m_BgmList.resize(5);
    // With five entries all four indices are valid and are stored unchanged. Loading with three
    // then resets 3 and 4 but keeps 1 and 2, so the check on save cannot replace the one on load.
    source.m_BgmIndex = {3, 1, 4, 2};
    const Bytes bytes = WriteAtCurrent(source);
    g_Database.m_BgmList.resize(3);
    cSystemData target;
    ASSERT_TRUE(LoadInto(target, bytes));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 0, 2}), target.m_BgmIndex);
    g_Database.m_BgmList.resize(saved);
}

TEST(SystemDataFile, EveryTruncationFailsCleanly)
{
    cSystemData source = Sample();
    const Bytes full = WriteAtCurrent(source);
    // Starts at 4 so that the version word is whole; a shorter file is tried in the file tests
    // below. A cut at any later byte must leave the reader failed, so an early error has to stay
    // set through the reads that follow.
    for (size_t size = 4; size < full.size(); ++size) {
        cSystemData target;
        EXPECT_FALSE(LoadInto(target, Bytes(full.begin(), full.begin() + static_cast<long>(size)))) << size;
    }
}

TEST(SystemDataFile, HostileCountsFail)
{
    cSystemData source;
    const Bytes good = WriteAtCurrent(source);
    // The carried-status count follows the body: version, N, fields, M, title.
    const size_t carriedCount = 4 + BodySize(source, g_DataVersion);
    Bytes hostile = good;
    // Makes the count 4294967295, far beyond the bytes that follow; the load has to fail instead
    // of filling a list of that size.
    for (size_t i = 0; i < 4; ++i) hostile[carriedCount + i] = 0xFF;
    cSystemData target;
    EXPECT_FALSE(LoadInto(target, hostile));

    // A field count above the registered ones.
    hostile = good;
    // Byte 4 is the low byte of the field count, right after the version word: 79 becomes 200.
    // Starting again from the good bytes keeps this the only change.
    hostile[4] = 200;
    EXPECT_FALSE(LoadInto(target, hostile));
}

// For tests that load into the program's globals. The system record is copied after the base
// set-up and put back before the base tear-down.
class SystemDataLoadTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        m_Saved = g_SystemData;
    }
    void TearDown() override
    {
        g_SystemData = m_Saved;
        // This switch is global too, and the bad-file test expects it to be 0 without clearing it
        // first.
        g_bKeepTestPlayFlows = 0;
        cLoggedGameRootFixture::TearDown();
    }
    void Write(const Bytes& bytes)
    {
        m_Dir.WriteFile("data/System.dat", ToString(bytes));
        // The file has changed on disk, so cached path results are dropped before the next load
        // looks it up.
        InvalidatePathCache();
    }
    cSystemData m_Saved;
};

TEST_F(SystemDataLoadTest, LoadsTheFileAndSetsTheTestPlayFlowSwitch)
{
    cSystemData source = Sample();
    source.m_bKeepMarkedFlows = 1;
    Write(WriteAtCurrent(source));
    g_bKeepTestPlayFlows = 0;
    ASSERT_TRUE(LoadSystemData());
    EXPECT_EQ("テストゲーム", g_SystemData.m_strTitle);
    EXPECT_EQ(1, g_bKeepTestPlayFlows.load());
}

TEST_F(SystemDataLoadTest, BadFilesKeepThePreviousValues)
{
    g_SystemData.m_strTitle = "前の値";
    cSystemData source = Sample();
    // Set so that a load which applied the switch before finding the file bad would show as 1
    // below.
    source.m_bKeepMarkedFlows = 1;
    Bytes full = WriteAtCurrent(source);
    // The cases lack the last byte, hold only half the version word, or carry version 0x367 = 871,
    // one above the present 870. Each must fail with the title and the switch left as they were.
    const std::vector<Bytes> bad = {
        Bytes(full.begin(), full.end() - 1),          // truncated
        Bytes(full.begin(), full.begin() + 2),         // no whole version word
        [&] { Bytes b = full; b[0] = 0x67; b[1] = 0x03; return b; }(),  // 871: newer
    };
    for (const Bytes& bytes : bad) {
        Write(bytes);
        EXPECT_FALSE(LoadSystemData());
        EXPECT_EQ("前の値", g_SystemData.m_strTitle);
        EXPECT_EQ(0, g_bKeepTestPlayFlows.load());
    }
    m_Dir.WriteFile("data/System.dat", "");
    // The fourth case is a file that is gone altogether, after a load had already found it at this
    // path.
    std::filesystem::remove(m_Dir.Path() / "data/System.dat");
    InvalidatePathCache();
    EXPECT_FALSE(LoadSystemData());
    EXPECT_EQ("前の値", g_SystemData.m_strTitle);
    // One text for every way the file cannot be read, newer files included.
    EXPECT_NE(std::string::npos, Report().find(U8(u8"data\\System.dat の読み込みに失敗…")));
    // Three bad files and the missing one make four boxes, one for each failed load.
    EXPECT_EQ(std::vector<std::string>(4, "data\\System.dat の読み込みに失敗…"), m_pBoxes->Texts());
}

} // namespace
} // namespace tv::test
