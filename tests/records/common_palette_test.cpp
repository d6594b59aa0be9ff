/*
 * Saves and loads the common palette inside a temporary game root and compares file bytes and
 * loaded entries. A case either saves with SaveToFile or puts bytes in place with WritePalette,
 * calls LoadCommonPalette and reads the result from the global g_CommonPalette. The cases share
 * that global, so the fixture puts a default palette back after each of them.
 */
#include <gtest/gtest.h>

#include "base/host_path.h"
#include "records/common_palette.h"
#include "records/record_test_util.h"
#include "support/logged_fixture.h"
#include "support/u8.h"

namespace tv::test {
namespace {

constexpr const char* kPalettePath = "data\\CommonPalette.cplt4";
constexpr const char* kHostPath = "data/CommonPalette.cplt4";

// An element's file form without the leading version word.
template <class T>
Bytes ElementBytes(T element)
{
    // An element inside a list has no version of its own, the palette's first word covers it, so
    // the first 4 bytes go. The argument is a copy because saving can change a record's strings.
    const Bytes bytes = WriteAtCurrent(element);
    return Bytes(bytes.begin() + 4, bytes.end());
}

class CommonPaletteTest : public cLoggedGameRootFixture {
protected:
    void TearDown() override
    {
        // A palette left from one case would be the starting state of the next; the bad-file case
        // counts on the single character of a default palette.
        g_CommonPalette = cCommonPalette();
        cLoggedGameRootFixture::TearDown();
    }
    void WritePalette(const Bytes& bytes)
    {
        m_Dir.WriteFile(kHostPath, ToString(bytes));
        // The bytes go straight to the host folder, so path lookups remembered from before the
        // write must be dropped.
        InvalidatePathCache();
    }
};

// Puts its data mostly in entries 1 and up: loading resets the name and graphic of entry 0, and
// values there would break the byte comparison after a reload.
cCommonPalette SamplePalette()
{
    cCommonPalette palette;
    palette.m_vBlocks.resize(3);
    palette.m_vBlocks[0].m_vConds.resize(1);   // entry 0 keeps its conditions
    palette.m_vBlocks[1].m_strName = "土";
    palette.m_vBlocks[1].m_wGraphicIndex = 4;
    palette.m_vBlocks[2].m_wGraphicIndex = 5;
    palette.m_vBlocks[2].m_byItemSource = 1;
    palette.m_vBlocks[2].m_wItemIndex = 1;
    palette.m_vCharas.resize(2);
    palette.m_vCharas[1].m_strName = "スライム";
    palette.m_vCharas[1].m_nMaxHp = 3;
    palette.m_vCharas[1].m_vFlows.resize(1);
    palette.m_vCharas[1].m_vFlows[0].m_byTrigger = 1;
    palette.m_vCharas[1].m_vFlows[0].m_vCommands.resize(1);
    palette.m_vItems.resize(2);
    palette.m_vItems[1].m_wSound = 1;
    palette.m_vItems[1].m_vCommands.resize(1);
    palette.m_vItems[1].m_vCommands[0].m_byKind = 1;
    return palette;
}

TEST_F(CommonPaletteTest, FileRoundTripIsByteIdentical)
{
    ASSERT_TRUE(CreateGameDirectory("data"));
    cCommonPalette palette = SamplePalette();
    ASSERT_TRUE(palette.SaveToFile(kPalettePath));
    const std::string first = m_Dir.ReadFile(kHostPath);
    // The words are little-endian: 0x66 + 0x03 * 256 = 102 + 768 = 870.
    ASSERT_EQ(Bytes({0x66, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}),
              Bytes(first.begin(), first.begin() + 16));   // 870, no fields, no strings, 3 blocks

    ASSERT_TRUE(LoadCommonPalette());
    EXPECT_EQ("土", g_CommonPalette.m_vBlocks[1].m_strName);
    EXPECT_EQ(3, g_CommonPalette.m_vCharas[1].m_nMaxHp);
    ASSERT_TRUE(g_CommonPalette.SaveToFile(kPalettePath));
    EXPECT_EQ(first, m_Dir.ReadFile(kHostPath));
}

// Inheritance is resolved while a list is read from front to back. Character 3 points at 5, which
// is still unread and gives the default 10 instead of 55; character 4 points at 2, already read,
// and gets 77.
TEST_F(CommonPaletteTest, EntriesInheritFromEarlierEntriesAsLoadedAndLaterOnesAsDefaults)
{
    cCommonPalette palette;
    palette.m_vCharas.resize(6);
    palette.m_vCharas[2].m_nMaxHp = 77;
    palette.m_vCharas[5].m_nMaxHp = 55;
    for (size_t i : {3u, 4u}) {
        palette.m_vCharas[i].m_byInheritSource = 1;
        // One switch per inheritable value, 37 for a character and 11 for a block; a set switch
        // takes that value from the entry referred to.
        palette.m_vCharas[i].m_vInheritFlags[23] = 1;   // max HP
    }
    palette.m_vCharas[3].m_wInheritIndex = 5;
    palette.m_vCharas[4].m_wInheritIndex = 2;
    // A block of the palette inheriting from an entry before it.
    palette.m_vBlocks.resize(3);
    palette.m_vBlocks[1].m_strName = "元";
    palette.m_vBlocks[2].m_byInheritSource = 1;
    palette.m_vBlocks[2].m_wInheritIndex = 1;
    palette.m_vBlocks[2].m_vInheritFlags[0] = 1;
    WritePalette(WriteAtCurrent(palette));

    ASSERT_TRUE(LoadCommonPalette());
    const auto& charas = g_CommonPalette.m_vCharas;
    ASSERT_EQ(6u, charas.size());
    EXPECT_EQ(10, charas[3].m_nMaxHp);   // entry 5 was still a default entry
    EXPECT_EQ(77, charas[4].m_nMaxHp);
    EXPECT_EQ("元", g_CommonPalette.m_vBlocks[2].m_strName);
    for (const cCharaDef& chara : charas) {
        EXPECT_EQ(std::vector<uint8_t>(37, 0), chara.m_vInheritFlags);
    }
    EXPECT_EQ(std::vector<uint8_t>(11, 0), g_CommonPalette.m_vBlocks[2].m_vInheritFlags);
    EXPECT_EQ(1, charas[3].m_byInheritSource);   // the reference stays, its switches go
}

TEST_F(CommonPaletteTest, ShortListsGrowToTwoAndEntryZeroIsReset)
{
    cBlockDef block;
    block.m_strName = "zero";
    block.m_wGraphicIndex = 9;
    block.m_byHit = 2;
    block.m_wX = 3;
    block.m_vConds.resize(2);
    cItemDef item0;
    item0.m_byZ = 1;
    item0.m_strName = "zero";
    item0.m_vCommands.resize(1);
    cItemDef item2;
    item2.m_strName = "two";
    cByteBuilder b;
    // The header has no fields and no strings, then each list is a count and its elements: 1
    // block, 0 characters, 3 items.
    b.U32(870).U32(0).U32(0);
    // The temporary behind data() lives to the end of the statement, so the pointer holds while
    // Raw runs.
    b.U32(1).Raw(ElementBytes(block).data(), ElementBytes(block).size());
    b.U32(0);
    b.U32(3);
    for (const cItemDef& item : {item0, cItemDef(), item2}) {
        const Bytes e = ElementBytes(item);
        b.Raw(e.data(), e.size());
    }
    WritePalette(b.Get());

    ASSERT_TRUE(LoadCommonPalette());
    const cCommonPalette& p = g_CommonPalette;
    // Two is a minimum, not a fixed size: 1 block and 0 characters grow to 2, while 3 items stay
    // 3.
    ASSERT_EQ(2u, p.m_vBlocks.size());
    ASSERT_EQ(2u, p.m_vCharas.size());
    ASSERT_EQ(3u, p.m_vItems.size());
    EXPECT_EQ("", p.m_vBlocks[0].m_strName);
    EXPECT_EQ(0, p.m_vBlocks[0].m_wGraphicIndex);
    EXPECT_EQ(0, p.m_vBlocks[0].m_byHit);    // no graphic: the validation clears the hit
    EXPECT_EQ(-1, p.m_vBlocks[0].m_byPassGroup);
    // The reset of entry 0 is partial: conditions and m_wX come through from the file, as do an
    // item's commands.
    EXPECT_EQ(2u, p.m_vBlocks[0].m_vConds.size());
    EXPECT_EQ(3, p.m_vBlocks[0].m_wX);
    EXPECT_EQ(6, p.m_vItems[0].m_byZ);
    EXPECT_EQ("", p.m_vItems[0].m_strName);
    EXPECT_EQ(1u, p.m_vItems[0].m_vCommands.size());
    EXPECT_EQ("two", p.m_vItems[2].m_strName);
    EXPECT_EQ(10, p.m_vCharas[1].m_nMaxHp);
}

TEST_F(CommonPaletteTest, BadFilesFailCleanlyAndLeaveThePaletteAsItWas)
{
    cCommonPalette sample = SamplePalette();
    const Bytes whole = WriteAtCurrent(sample);
    g_CommonPalette.m_vBlocks[0].m_strName = "before";

    struct Case { const char* pName; Bytes bytes; };
    std::vector<Case> cases;
    // Starts behind the version word and cuts every 7 bytes, which lands inside different values
    // and lists without trying each length.
    for (size_t n = 4; n < whole.size(); n += 7) {
        cases.push_back({"truncated", Bytes(whole.begin(), whole.begin() + n)});
    }
    cases.push_back({"hostile block count",
                     cByteBuilder().U32(870).U32(0).U32(0).U32(0x40000000).Get()});
    cases.push_back({"hostile item count",
                     cByteBuilder().U32(870).U32(0).U32(0).U32(0).U32(0).U32(0xFFFFFFFF).Get()});
    cases.push_back({"fields in the body", cByteBuilder().U32(870).U32(1).U32(0).Get()});
    // Well formed apart from a version one above 870, so the version alone makes it fail.
    cases.push_back({"newer", cByteBuilder().U32(871).U32(0).U32(0).U32(0).U32(0).U32(0).Get()});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pName << " " << c.bytes.size());
        WritePalette(c.bytes);
        EXPECT_FALSE(LoadCommonPalette());
        EXPECT_EQ("before", g_CommonPalette.m_vBlocks[0].m_strName);
        // A partly applied load would have grown this list to 2.
        EXPECT_EQ(1u, g_CommonPalette.m_vCharas.size());
    }
    EXPECT_NE(std::string::npos, Report().find(U8(u8"data\\CommonPalette.cplt4 のロードに失敗！")));
    // One box for each failed load, counted before the missing file below adds another attempt.
    EXPECT_EQ(cases.size(), m_pBoxes->Count());

    std::filesystem::remove(m_Dir.Path() / kHostPath);
    InvalidatePathCache();
    EXPECT_FALSE(LoadCommonPalette());
}

} // namespace
} // namespace tv::test
