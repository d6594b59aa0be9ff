/*
 * Writes the ten database list files into a temporary game root, loads them with cDatabase::Load
 * and checks lists, message boxes and close requests. Most cases write a complete set with
 * WriteAll and then replace or remove one file, because the load stops at a file it cannot read.
 * Lists are compared as saved bytes, which covers their registered members without naming them.
 * Boxes and close requests outlast a single load, so the loops that check them clear them between
 * passes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/data_paths.h"
#include "records/database.h"
#include "records/record_lists.h"
#include "records/record_test_util.h"
#include "kernel/close_request.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

const std::string kEffectPath = "data\\database\\Effect.dat";

// The result is a whole list file: version word, element count, elements. The list is a plain
// reference because saving can shorten strings in it.
template <class List>
Bytes ListBytes(List& list, uint32_t version = g_DataVersion)
{
    cRecordWriter writer(version);
    SaveRecordList(writer, list);
    return writer.Bytes();
}

class DatabaseLoadTest : public cLoggedGameRootFixture {
protected:
    static std::string HostRel(const std::string& gamePath)
    {
        std::string rel = gamePath;
        for (char& c : rel) {
            if (c == '\\') c = '/';
        }
        return rel;
    }
    void WriteBytes(const std::string& gamePath, const Bytes& bytes)
    {
        m_Dir.WriteFile(HostRel(gamePath), ToString(bytes));
        // Without this a lookup from before the write could still be used, which matters where a
        // case replaces a file and loads again.
        InvalidatePathCache();
    }
    // Takes the list by value, so saving changes just the copy and temporaries can be passed.
    template <class List>
    void WriteList(size_t pathIndex, List list, uint32_t version = g_DataVersion)
    {
        WriteBytes(g_DataPaths[pathIndex], ListBytes(list, version));
    }

    // A database whose every list differs from the defaults.
    static cDatabase Sample()
    {
        // The constructor fills the lists, so many changes go to entries that exist; the sword
        // list starts with one entry and must grow before index 2 is used.
        cDatabase db;
        db.m_AnimeSetList[0].m_strName = "set";
        db.m_AnimeSetList[0].m_Animes.resize(5);
        db.m_AnimeSetList[0].m_nSheetOffsetC = 3;
        db.m_AnimeList[1].m_Frames.resize(3);
        db.m_AnimeList[1].m_Frames[2].m_bSync = 1;
        db.m_AnimeList[1].m_wExtra3 = 4;
        db.m_CharaBmpList[1].m_strFile = "bmp\\big.bmp";
        db.m_CharaBmpList[1].m_bCellSizeSet = 1;
        db.m_SwordList.resize(3);
        db.m_SwordList[2].m_Frames[0].m_nAttach = 2;
        db.m_EffectList[1].m_nCellW = 48;
        db.m_EffectList[1].m_Frames.resize(4);
        // Entry 0 is given a kind on purpose: loading has to set it to 0.
        db.m_CharaEffectList[0].m_nKind = 5;
        db.m_CharaEffectList[1].m_nParam[4] = 9;
        db.m_ScrEffectList[0].m_nKind = 7;
        db.m_ScrEffectList.resize(3);
        db.m_PictureList[1].m_strFile = "picture\\p.bmp";
        db.m_SoundList[1].m_strFile = "sound\\s.wav";
        db.m_SoundList[1].m_nExtra = 8;
        db.m_BgmList[1].m_nVolume = 60;
        return db;
    }
    void WriteAll(cDatabase& db, uint32_t version = g_DataVersion)
    {
        // Each file has its own version word, so a case can later swap in a single old file.
        WriteList(DATAPATH_ANIME_SET, db.m_AnimeSetList, version);
        WriteList(DATAPATH_ANIME, db.m_AnimeList, version);
        WriteList(DATAPATH_BMP_CHARA_EXC, db.m_CharaBmpList, version);
        WriteList(DATAPATH_SWORD_TYPE, db.m_SwordList, version);
        WriteList(DATAPATH_EFFECT, db.m_EffectList, version);
        WriteList(DATAPATH_CHARA_EFFECT, db.m_CharaEffectList, version);
        WriteList(DATAPATH_SCR_EFFECT, db.m_ScrEffectList, version);
        WriteList(DATAPATH_PICTURE, db.m_PictureList, version);
        WriteList(DATAPATH_SOUND, db.m_SoundList, version);
        WriteList(DATAPATH_BGM, db.m_BgmList, version);
    }
    std::string LastBox() const
    {
        const auto boxes = m_pBoxes->Boxes();
        // No box gives an empty string, so a comparison fails without reading the back of an empty
        // list.
        return boxes.empty() ? std::string() : boxes.back().m_strText;
    }
};

TEST_F(DatabaseLoadTest, EveryFileRoundTripsAtTheCurrentVersion)
{
    cDatabase source = Sample();
    WriteAll(source);
    cDatabase loaded;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(0u, m_pBoxes->Count());

    // Entry 0 of both display-effect lists is "no effect" whatever the file says.
    EXPECT_EQ(0, loaded.m_CharaEffectList[0].m_nKind);
    EXPECT_EQ(0, loaded.m_ScrEffectList[0].m_nKind);
    // The source follows the change the load makes, or the bytes of these two lists would differ.
    source.m_CharaEffectList[0].m_nKind = 0;
    source.m_ScrEffectList[0].m_nKind = 0;

    EXPECT_EQ(ListBytes(source.m_AnimeSetList), ListBytes(loaded.m_AnimeSetList));
    EXPECT_EQ(ListBytes(source.m_AnimeList), ListBytes(loaded.m_AnimeList));
    EXPECT_EQ(ListBytes(source.m_CharaBmpList), ListBytes(loaded.m_CharaBmpList));
    EXPECT_EQ(ListBytes(source.m_SwordList), ListBytes(loaded.m_SwordList));
    EXPECT_EQ(ListBytes(source.m_EffectList), ListBytes(loaded.m_EffectList));
    EXPECT_EQ(ListBytes(source.m_CharaEffectList), ListBytes(loaded.m_CharaEffectList));
    EXPECT_EQ(ListBytes(source.m_ScrEffectList), ListBytes(loaded.m_ScrEffectList));
    EXPECT_EQ(ListBytes(source.m_PictureList), ListBytes(loaded.m_PictureList));
    EXPECT_EQ(ListBytes(source.m_SoundList), ListBytes(loaded.m_SoundList));
    EXPECT_EQ(ListBytes(source.m_BgmList), ListBytes(loaded.m_BgmList));
    EXPECT_EQ(5u, loaded.m_AnimeSetList[0].m_Animes.size());
    EXPECT_EQ(3u, loaded.m_ScrEffectList.size());
}

TEST_F(DatabaseLoadTest, DefaultContents)
{
    cDatabase db;
    EXPECT_EQ(1u, db.m_AnimeSetList.size());
    ASSERT_EQ(2u, db.m_AnimeList.size());
    EXPECT_EQ("なし", db.m_AnimeList[0].m_strName);
    EXPECT_EQ("アクションA", db.m_AnimeList[1].m_strName);
    EXPECT_EQ(2u, db.m_CharaBmpList.size());
    EXPECT_EQ(1u, db.m_SwordList.size());
    EXPECT_EQ(2u, db.m_EffectList.size());
    ASSERT_EQ(2u, db.m_CharaEffectList.size());
    // A new database has kind 1 here and a loaded one 0, so 1 shows that a load did not reach this
    // list.
    EXPECT_EQ(1, db.m_CharaEffectList[0].m_nKind);
    EXPECT_EQ(1, db.m_ScrEffectList[1].m_nKind);
    EXPECT_EQ(2u, db.m_PictureList.size());
    EXPECT_EQ(2u, db.m_SoundList.size());
    ASSERT_EQ(2u, db.m_BgmList.size());
    EXPECT_EQ(100, db.m_BgmList[1].m_nVolume);
    EXPECT_TRUE(db.m_CharaEffectRevList.empty());
    EXPECT_TRUE(db.m_ScrEffectRevList.empty());
}

// Files are read in a fixed order without rollback: three sword types come from the file, while
// later lists keep their defaults, such as 2 screen effects instead of the sample's 3 and volume
// 100 instead of 60.
TEST_F(DatabaseLoadTest, MissingFileStopsTheLoadAndIsNamed)
{
    cDatabase source = Sample();
    WriteAll(source);
    std::filesystem::remove(m_Dir.Path() / "data/database/Effect.dat");
    InvalidatePathCache();

    cDatabase loaded;
    EXPECT_FALSE(loaded.Load());
    EXPECT_EQ(kEffectPath + " の読み込みに失敗しました！", LastBox());
    EXPECT_NE(std::string::npos, Report().find("Effect.dat"));
    // The files before it were read; CharaEffect.dat and the later ones were not.
    EXPECT_EQ(3u, loaded.m_SwordList.size());
    EXPECT_EQ(2u, loaded.m_EffectList.size());
    EXPECT_EQ(1, loaded.m_CharaEffectList[0].m_nKind);
    EXPECT_EQ(2u, loaded.m_ScrEffectList.size());
    EXPECT_EQ(100, loaded.m_BgmList[1].m_nVolume);
}

TEST_F(DatabaseLoadTest, NewerFileIsRefusedWithTheNewerVersionLine)
{
    cDatabase source = Sample();
    WriteAll(source);
    Bytes bytes = ListBytes(source.m_PictureList);
    // Just the version word changes, to 0x0367 = 871; the list behind it stays readable, so the
    // refusal rests on the version.
    bytes[0] = 0x67;  // 871
    bytes[1] = 0x03;
    WriteBytes(g_DataPaths[DATAPATH_PICTURE], bytes);

    cDatabase loaded;
    EXPECT_FALSE(loaded.Load());
    EXPECT_EQ("data\\database\\Picture.dat の読み込みに失敗しました！\n"
              "実行ファイル(.exe)より上位のバージョンのファイルは使用できません。",
              LastBox());
    EXPECT_EQ("", loaded.m_PictureList[1].m_strFile);
}

TEST_F(DatabaseLoadTest, OldSwordFilesAreCutTo128Types)
{
    struct Case {
        uint32_t nVersion;
        size_t nStored;
        size_t nExpected;
    };
    // The limit of 128 ends with version 828: 200 types at 827 are cut, at 828 they all stay. It
    // is an upper limit, so 5 stay 5.
    const std::vector<Case> cases = {{827, 200, 128}, {828, 200, 200}, {827, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVersion);
        cDatabase source;
        WriteAll(source);
        std::vector<cSwordDef> swords(c.nStored);
        WriteList(DATAPATH_SWORD_TYPE, swords, c.nVersion);
        cDatabase loaded;
        ASSERT_TRUE(loaded.Load());
        EXPECT_EQ(c.nExpected, loaded.m_SwordList.size());
    }
}

TEST_F(DatabaseLoadTest, ListsResizeWithoutResetting)
{
    cDatabase source;
    WriteAll(source);
    // Music from before the volume field, over elements that already hold volumes:
    // the two that exist keep theirs, the appended one takes the class default.
    std::vector<cBgmDef> bgm(3);
    // Version 813 has no volume, so 20 never reaches the file and must not show up after loading.
    for (cBgmDef& entry : bgm) entry.m_nVolume = 20;
    bgm[2].m_strFile = "bgm\\c.ogg";
    WriteList(DATAPATH_BGM, bgm, 813);
    // Fewer animations than the defaults: exactly the file's.
    std::vector<cAnime> anime(1);
    WriteList(DATAPATH_ANIME, anime);
    // An empty picture list stays empty.
    WriteList(DATAPATH_PICTURE, std::vector<cPictureDef>());

    cDatabase loaded;
    // Values unlike 20 and the default 100 tell a kept element from a new one.
    loaded.m_BgmList[0].m_nVolume = 55;
    loaded.m_BgmList[1].m_nVolume = 66;
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(3u, loaded.m_BgmList.size());
    EXPECT_EQ(55, loaded.m_BgmList[0].m_nVolume);
    EXPECT_EQ(66, loaded.m_BgmList[1].m_nVolume);
    EXPECT_EQ(100, loaded.m_BgmList[2].m_nVolume);
    EXPECT_EQ("bgm\\c.ogg", loaded.m_BgmList[2].m_strFile);
    EXPECT_EQ(1u, loaded.m_AnimeList.size());
    EXPECT_TRUE(loaded.m_PictureList.empty());
}

TEST_F(DatabaseLoadTest, CarriageReturnsAreStripped)
{
    cDatabase source;
    // A carriage return goes with or without a line feed after it, also in a record nested inside
    // a set.
    source.m_AnimeSetList[0].m_Animes[1].m_strName = "a\r\nb";
    source.m_SoundList[1].m_strName = "x\ry";
    WriteAll(source);
    cDatabase loaded;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ("a\nb", loaded.m_AnimeSetList[0].m_Animes[1].m_strName);
    EXPECT_EQ("xy", loaded.m_SoundList[1].m_strName);
}

// Load returns true here, so its result alone is not enough: the fatal close request carries the
// failure. An empty list has no entry 0 to set to "no effect", while the character effects still
// get their 0.
TEST_F(DatabaseLoadTest, EmptyEffectListClosesWithoutTouchingOutside)
{
    cDatabase source;
    WriteAll(source);
    WriteList(DATAPATH_SCR_EFFECT, std::vector<cScrEffectDef>());
    cDatabase loaded;
    EXPECT_TRUE(loaded.Load());
    EXPECT_TRUE(loaded.m_ScrEffectList.empty());
    EXPECT_EQ(0, loaded.m_CharaEffectList[0].m_nKind);
    EXPECT_TRUE(IsFatalCloseRequested());
}

// A screen-effect or character-effect list without even its "no effect" entry cannot
// be played: the close that follows says which file it is, in a box.
TEST_F(DatabaseLoadTest, EmptyEffectListNamesItsFileBeforeTheClose)
{
    // The braces turn both constants into size_t, so the list has one element type.
    for (size_t path : {size_t{DATAPATH_SCR_EFFECT}, size_t{DATAPATH_CHARA_EFFECT}}) {
        SCOPED_TRACE(g_DataPaths[path]);
        cDatabase source;
        WriteAll(source);
        if (path == DATAPATH_SCR_EFFECT) {
            WriteList(DATAPATH_SCR_EFFECT, std::vector<cScrEffectDef>());
        } else {
            WriteList(DATAPATH_CHARA_EFFECT, std::vector<cCharaEffectDef>());
        }
        m_pBoxes->Clear();
        cDatabase loaded;
        loaded.Load();
        EXPECT_EQ(g_DataPaths[path] + " の読み込みに失敗しました！", LastBox());
        EXPECT_TRUE(IsFatalCloseRequested());
        // A request still set from the first pass would satisfy the check in the second.
        ResetCloseRequestsForTest();
    }
}

TEST_F(DatabaseLoadTest, TruncatedFilesFailCleanlyAndKeepTheList)
{
    cDatabase source = Sample();
    WriteAll(source);
    const Bytes full = ListBytes(source.m_AnimeSetList);
    // Runs from an empty file to one byte short of the whole, so the cut falls inside each count,
    // number and string in turn.
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        WriteBytes(g_DataPaths[DATAPATH_ANIME_SET], Bytes(full.begin(), full.begin() + length));
        m_pBoxes->Clear();
        cDatabase loaded;
        // A fresh database gives the expected list: after a failure the old elements must be
        // there, not some already read from the file.
        cDatabase pristine;
        EXPECT_FALSE(loaded.Load());
        EXPECT_EQ("data\\database\\AnimeSet.dat の読み込みに失敗しました！", LastBox());
        EXPECT_EQ(ListBytes(pristine.m_AnimeSetList), ListBytes(loaded.m_AnimeSetList));
    }
}

TEST_F(DatabaseLoadTest, HostileCountsFailWithoutHugeAllocations)
{
    cDatabase source;
    WriteAll(source);
    // The files are well formed up to one bad number, so the load gets that far. An effect has 4
    // fields and 2 strings; the third file claims 40 fields.
    const std::vector<Bytes> hostile = {
        cByteBuilder().U32(870).U32(0xFFFFFFFFu).Get(),
        // One effect claiming four billion frames.
        cByteBuilder().U32(870).U32(1).U32(4).I32(0).I32(32).I32(32).I32(0).U32(2).Str("").Str("")
            .U32(0xFFFFFFF0u).Get(),
        // More fields than the class registers.
        cByteBuilder().U32(870).U32(1).U32(40).Get(),
        // A string longer than the file.
        cByteBuilder().U32(870).U32(1).U32(4).I32(0).I32(32).I32(32).I32(0).U32(2).U32(0x7FFFFFFF).Get(),
    };
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(i);
        WriteBytes(kEffectPath, hostile[i]);
        m_pBoxes->Clear();
        cDatabase loaded;
        EXPECT_FALSE(loaded.Load());
        EXPECT_EQ(kEffectPath + " の読み込みに失敗しました！", LastBox());
        // Still the two default effects. The files claim 1 or about four billion, so a list
        // resized before the failure would show.
        EXPECT_EQ(2u, loaded.m_EffectList.size());
    }
}

} // namespace
} // namespace tv::test
