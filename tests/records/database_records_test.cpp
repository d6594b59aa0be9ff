/*
 * Checks how the database records are laid out, written and read back at different file versions.
 * The loading tests build a record, write it with WriteAtVersion, which puts the version in front
 * of the bytes, and pass the result to LoadFrom, which fills a second record. What that second
 * record held beforehand matters, because a field absent from an old file can keep its earlier
 * value, while some values are replaced by a fixed default. The layout table and the byte
 * comparisons pin the format itself, and the last test checks cell geometry without any file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/anime_records.h"
#include "records/effect_defs.h"
#include "records/media_defs.h"
#include "records/record_test_util.h"
#include "records/save_sub.h"

namespace tv::test {
namespace {

// One expected layout at one file version. nBodyBytes covers the field values alone, without the
// counts, the strings or nested lists such as frames, so cAnime at 55 has 2 + 1 + 2 = 5 bytes.
struct LayoutCase {
    const char* pClass;
    // A factory instead of a finished record, since a unique_ptr cannot be copied and the vector
    // copies its cases out of the initializer list.
    std::function<std::unique_ptr<cDataRecord>()> make;
    uint32_t nVersion;
    uint32_t nFields;
    uint32_t nStrings;
    size_t nBodyBytes;
};

template <class T>
std::function<std::unique_ptr<cDataRecord>()> Maker()
{
    // The unique_ptr<T> converts to the base pointer when std::function returns it, so one table
    // can hold factories for different record classes.
    return [] { return std::make_unique<T>(); };
}

TEST(DatabaseRecordsTest, RegisteredLayoutByVersion)
{
    // Neighbouring versions mark where a field appears: cBgmDef has one field of 4 bytes at 813
    // and two, 8 bytes, at 814. An array counts as one field, which is why cCharaEffectDef shows
    // two fields but 24 bytes: the kind and five parameters of 4 bytes.
    const std::vector<LayoutCase> cases = {
        {"cAnimeFrame", Maker<cAnimeFrame>(), 870, 3, 0, 12},
        {"cAnime", Maker<cAnime>(), 54, 0, 1, 0},
        {"cAnime", Maker<cAnime>(), 55, 3, 1, 5},
        {"cAnimeSet", Maker<cAnimeSet>(), 118, 2, 1, 8},
        {"cAnimeSet", Maker<cAnimeSet>(), 119, 3, 1, 12},
        {"cCharaBmpDef", Maker<cCharaBmpDef>(), 151, 0, 2, 0},
        {"cCharaBmpDef", Maker<cCharaBmpDef>(), 152, 1, 2, 4},
        {"cCharaBmpDef", Maker<cCharaBmpDef>(), 171, 1, 2, 4},
        {"cCharaBmpDef", Maker<cCharaBmpDef>(), 172, 3, 2, 12},
        {"cSwordDef", Maker<cSwordDef>(), 150, 0, 3, 0},
        {"cSwordDef", Maker<cSwordDef>(), 151, 1, 3, 4},
        {"cSwordFrame", Maker<cSwordFrame>(), 137, 8, 0, 32},
        {"cSwordFrame", Maker<cSwordFrame>(), 138, 10, 0, 40},
        {"cPictureDef", Maker<cPictureDef>(), 150, 0, 2, 0},
        {"cPictureDef", Maker<cPictureDef>(), 151, 1, 2, 4},
        {"cSoundDef", Maker<cSoundDef>(), 150, 0, 2, 0},
        {"cSoundDef", Maker<cSoundDef>(), 151, 1, 2, 4},
        {"cBgmDef", Maker<cBgmDef>(), 150, 0, 2, 0},
        {"cBgmDef", Maker<cBgmDef>(), 813, 1, 2, 4},
        {"cBgmDef", Maker<cBgmDef>(), 814, 2, 2, 8},
        {"cEffectFrame", Maker<cEffectFrame>(), 870, 2, 0, 8},
        {"cEffectDef", Maker<cEffectDef>(), 150, 3, 2, 12},
        {"cEffectDef", Maker<cEffectDef>(), 151, 4, 2, 16},
        {"cCharaEffectDef", Maker<cCharaEffectDef>(), 100, 2, 1, 24},
        {"cScrEffectDef", Maker<cScrEffectDef>(), 870, 2, 1, 24},
        {"cStageClearRec", Maker<cStageClearRec>(), 758, 1, 1, 4},
        {"cStageClearRec", Maker<cStageClearRec>(), 759, 4, 2, 16},
        {"cSaveIntPair", Maker<cSaveIntPair>(), 870, 2, 0, 8},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::string(c.pClass) + " v" + std::to_string(c.nVersion));
        std::unique_ptr<cDataRecord> record = c.make();
        EXPECT_EQ(c.nFields, record->FieldCount(c.nVersion));
        EXPECT_EQ(c.nStrings, record->StringCount(c.nVersion));
        size_t bytes = 0;
        for (const FieldRef& field : record->FieldRefs(c.nVersion)) {
            bytes += static_cast<size_t>(field.nCount) * field.nSize;
        }
        EXPECT_EQ(c.nBodyBytes, bytes);
    }
}

TEST(DatabaseRecordsTest, FieldBlockPrecedesStringsInFileOrder)
{
    // The bytes read as version, field count, field values, string count, strings. At 151 the
    // sound has one field, so m_nExtra follows the count 1 and both strings come after it.
    cSoundDef sound;
    sound.m_strName = "A";
    sound.m_strFile = "se.wav";
    sound.m_nExtra = 7;
    EXPECT_EQ(cByteBuilder().U32(151).U32(1).I32(7).U32(2).Str("A").Str("se.wav").Get(),
              WriteAtVersion(sound, 151));

    cAnime anime;
    anime.m_strName = "x";
    anime.m_wExtra1 = 0x0102;
    anime.m_byExtra2 = 3;
    anime.m_wExtra3 = 0x0405;
    anime.m_Frames[0] = cAnimeFrame();
    anime.m_Frames[0].m_nCell = 9;
    // The three extras take 2, 1 and 2 bytes with no padding. After the strings comes the frame
    // list: the count 1, then the frame as a nested record with its own field count 3, the values
    // 9, 1, 0 and the string count 0. The version stands once at the front and is not repeated for
    // the frame.
    EXPECT_EQ(cByteBuilder()
                  .U32(870)
                  .U32(3).I16(0x0102).U8(3).I16(0x0405)
                  .U32(1).Str("x")
                  .U32(1).U32(3).I32(9).I32(1).I32(0).U32(0)
                  .Get(),
              WriteAtCurrent(anime));
}

TEST(DatabaseRecordsTest, DefaultsOfConstructedRecords)
{
    cAnimeSet set;
    ASSERT_EQ(4u, set.m_Animes.size());
    EXPECT_EQ("立ち", set.m_Animes[0].m_strName);
    EXPECT_EQ("立ち移動", set.m_Animes[1].m_strName);
    EXPECT_EQ("飛行", set.m_Animes[2].m_strName);
    EXPECT_EQ("飛行移動", set.m_Animes[3].m_strName);
    EXPECT_EQ(4, set.m_nSheetOffsetA);
    EXPECT_EQ(8, set.m_nSheetOffsetB);
    ASSERT_EQ(1u, set.m_Animes[0].m_Frames.size());
    EXPECT_EQ(1, set.m_Animes[0].m_Frames[0].m_nTime);
    EXPECT_EQ(1, set.m_Animes[0].m_byExtra2);

    cSwordDef sword;
    ASSERT_EQ(1u, sword.m_Frames.size());
    EXPECT_EQ(1, sword.m_Frames[0].m_bMirrorX);
    EXPECT_EQ(1, sword.m_Frames[0].m_nTime);
    // A bare cSwordFrame has time 0, whereas the first frame of a new cSwordDef has time 1, so the
    // two defaults must not be taken for each other.
    EXPECT_EQ(0, cSwordFrame().m_nTime);

    cEffectDef effect;
    EXPECT_EQ(32, effect.m_nCellW);
    EXPECT_EQ(32, effect.m_nCellH);
    ASSERT_EQ(1u, effect.m_Frames.size());
    EXPECT_EQ(1, cCharaEffectDef().m_nKind);
    EXPECT_EQ(1, cScrEffectDef().m_nKind);
    EXPECT_EQ(100, cBgmDef().m_nVolume);
    EXPECT_EQ(2, cCharaBmpDef().m_nCellSizeBl);
}

// Loads bytes written by a writer of the given version into a record.
template <class T>
bool LoadFrom(const Bytes& bytes, T& record)
{
    cRecordReader reader = cRecordReader::FromBytes(bytes);
    record.Load(reader);
    // Both conditions are needed: Ok() covers a failed read, and Remaining() == 0 catches a load
    // that stops early, which would misalign whatever follows the record in a larger file.
    return reader.Ok() && reader.Remaining() == 0;
}

cAnime NamedAnime(const std::string& name)
{
    cAnime anime;
    anime.m_strName = name;
    return anime;
}

TEST(DatabaseRecordsTest, AnimeSetMigrations)
{
    struct Case {
        uint32_t nVersion;
        size_t nStored;
        std::vector<std::string> vNames;
    };
    // Below 128 the result has four animes: the first two come from the file and the last two
    // carry the default flying names, whatever the file held there. With 120 and six stored, a2 to
    // a5 are dropped; with 118 and two stored, the missing pair is filled in. From 128 on the list
    // stays as stored, so a single anime is not padded to four.
    const std::vector<Case> cases = {
        {118, 2, {"a0", "a1", "飛行", "飛行移動"}},
        {120, 6, {"a0", "a1", "飛行", "飛行移動"}},
        {127, 3, {"a0", "a1", "飛行", "飛行移動"}},
        {128, 6, {"a0", "a1", "a2", "a3", "a4", "a5"}},
        {128, 1, {"a0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVersion);
        cAnimeSet stored;
        // A new set already holds four default animes, which would otherwise stand before the
        // named ones.
        stored.m_Animes.clear();
        for (size_t i = 0; i < c.nStored; ++i) stored.m_Animes.push_back(NamedAnime("a" + std::to_string(i)));
        stored.m_nSheetOffsetC = 5;
        cAnimeSet loaded;
        loaded.m_nSheetOffsetC = 9;
        ASSERT_TRUE(LoadFrom(WriteAtVersion(stored, c.nVersion), loaded));
        std::vector<std::string> names;
        for (const cAnime& anime : loaded.m_Animes) names.push_back(anime.m_strName);
        EXPECT_EQ(c.vNames, names);
        // Offset C is in the file from 119 on; before, the element keeps its own.
        EXPECT_EQ(c.nVersion >= 119 ? 5 : 9, loaded.m_nSheetOffsetC);
    }
}

TEST(DatabaseRecordsTest, OldFilesKeepPreviousValuesOfMissingFields)
{
    // cAnime before 55: no field block, the extras keep what the element held.
    cAnime stored;
    // Set to show that they are not written at 54: the loaded record ends with its constructed 0
    // and 1, not with 11 and 22.
    stored.m_wExtra1 = 11;
    stored.m_byExtra2 = 22;
    cAnime loaded;
    loaded.m_wExtra3 = 5;
    ASSERT_TRUE(LoadFrom(WriteAtVersion(stored, 54), loaded));
    EXPECT_EQ(0, loaded.m_wExtra1);
    EXPECT_EQ(1, loaded.m_byExtra2);
    EXPECT_EQ(5, loaded.m_wExtra3);

    // Sword frames before 138 keep the mirror flags of the appended frame.
    cSwordDef sword;
    sword.m_Frames.assign(2, cSwordFrame());
    for (cSwordFrame& frame : sword.m_Frames) {
        frame.m_bMirrorX = 0;
        frame.m_bMirrorY = 1;
        frame.m_nTime = 3;
    }
    // The loaded frames show mirror flags 1 and 0, the opposite of the stored 0 and 1, while the
    // time 3 is already part of the file at 137.
    cSwordDef swordLoaded;
    ASSERT_TRUE(LoadFrom(WriteAtVersion(sword, 137), swordLoaded));
    ASSERT_EQ(2u, swordLoaded.m_Frames.size());
    EXPECT_EQ(1, swordLoaded.m_Frames[1].m_bMirrorX);
    EXPECT_EQ(0, swordLoaded.m_Frames[1].m_bMirrorY);
    EXPECT_EQ(3, swordLoaded.m_Frames[1].m_nTime);

    // Music before 814 plays at 100 percent; from 814 the stored volume.
    cBgmDef bgm;
    bgm.m_nVolume = 40;
    cBgmDef bgmOld;
    ASSERT_TRUE(LoadFrom(WriteAtVersion(bgm, 813), bgmOld));
    EXPECT_EQ(100, bgmOld.m_nVolume);
    cBgmDef bgmNew;
    ASSERT_TRUE(LoadFrom(WriteAtVersion(bgm, 814), bgmNew));
    EXPECT_EQ(40, bgmNew.m_nVolume);
}

TEST(DatabaseRecordsTest, ExtraValueReadsZeroBefore153)
{
    struct Case {
        uint32_t nVersion;
        int32_t nExpected;
    };
    // Unlike the fields above, the old value is not kept: targets preset to 3 must read 0 before
    // 153. A sound written at 151 even has the 7 in its bytes, yet loading yields 0, so storing
    // the value and using it begin at different versions.
    const std::vector<Case> cases = {{151, 0}, {152, 0}, {153, 7}, {870, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVersion);
        cCharaBmpDef bmp;
        bmp.m_nExtra = 7;
        cEffectDef effect;
        effect.m_nExtra = 7;
        cSwordDef sword;
        sword.m_nExtra = 7;
        cSoundDef sound;
        sound.m_nExtra = 7;
        cCharaBmpDef bmpLoaded;
        bmpLoaded.m_nExtra = 3;
        cEffectDef effectLoaded;
        effectLoaded.m_nExtra = 3;
        cSwordDef swordLoaded;
        cSoundDef soundLoaded;
        ASSERT_TRUE(LoadFrom(WriteAtVersion(bmp, c.nVersion), bmpLoaded));
        ASSERT_TRUE(LoadFrom(WriteAtVersion(effect, c.nVersion), effectLoaded));
        ASSERT_TRUE(LoadFrom(WriteAtVersion(sword, c.nVersion), swordLoaded));
        ASSERT_TRUE(LoadFrom(WriteAtVersion(sound, c.nVersion), soundLoaded));
        EXPECT_EQ(c.nExpected, bmpLoaded.m_nExtra);
        EXPECT_EQ(c.nExpected, effectLoaded.m_nExtra);
        EXPECT_EQ(c.nExpected, swordLoaded.m_nExtra);
        EXPECT_EQ(c.nExpected, soundLoaded.m_nExtra);
    }
}

TEST(DatabaseRecordsTest, NestedListsStoredEmptyLoadEmpty)
{
    // A new record starts with one frame, so an empty list after loading proves that a stored
    // count of 0 replaces the default instead of leaving it.
    cAnime anime;
    anime.m_Frames.clear();
    cAnime animeLoaded;
    ASSERT_TRUE(LoadFrom(WriteAtCurrent(anime), animeLoaded));
    EXPECT_TRUE(animeLoaded.m_Frames.empty());

    cSwordDef sword;
    sword.m_Frames.clear();
    cSwordDef swordLoaded;
    ASSERT_TRUE(LoadFrom(WriteAtCurrent(sword), swordLoaded));
    EXPECT_TRUE(swordLoaded.m_Frames.empty());

    cEffectDef effect;
    effect.m_Frames.clear();
    cEffectDef effectLoaded;
    ASSERT_TRUE(LoadFrom(WriteAtCurrent(effect), effectLoaded));
    EXPECT_TRUE(effectLoaded.m_Frames.empty());
}

TEST(DatabaseRecordsTest, CellGridOfDedicatedBitmaps)
{
    struct Case {
        int32_t bSet, nBlocks, nCell;
        cCharaBmpDef::CellRect expected;
    };
    // A block measures 32 and a row is 16 blocks wide, so it holds 16 / nBlocks cells, rounded
    // down. Cell 9 with two blocks: side 64, 8 a row, so column 1 and row 1 give 64, 64. With
    // three blocks 5 fit, and cell 5 opens the second row at 0, 96. A size of 0 acts as 1, and 99
    // acts as 16, where a row holds a single cell.
    const std::vector<Case> cases = {
        {0, 2, 17, {32, 32, 32}},     // unset: one-block cells, 16 a row
        {1, 2, 9, {32 * 2, 64, 64}},  // 8 a row
        {1, 3, 5, {0, 96, 96}},       // 5 a row
        {1, 16, 2, {0, 1024, 512}},
        {1, 0, 3, {96, 0, 32}},       // out of range: no division by zero
        {1, 99, 1, {0, 512, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBlocks);
        cCharaBmpDef bmp;
        bmp.m_bCellSizeSet = c.bSet;
        bmp.m_nCellSizeBl = c.nBlocks;
        EXPECT_EQ(c.expected, bmp.Cell(c.nCell));
    }
}

} // namespace
} // namespace tv::test
