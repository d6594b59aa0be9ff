/*
 * Follows the item record from stored bytes through loading, repair and inheritance. The fixture
 * installs a common palette of three items and a stage palette of two for each test, and lookups,
 * inheritance and index repair go through them. Sound numbers are judged against a separately
 * installed limits object and stay as they are when there is none. Saving repairs the record in
 * place, so writing an item can change it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "records/command_limits.h"
#include "records/item_def.h"
#include "records/palette_refs.h"
#include "records/record_test_util.h"

namespace tv::test {
namespace {

// Three sounds make 0 to 2 valid; the other lists are long enough to keep the small indices used
// here in range.
class cSoundLimits final : public cCommandLimits {
public:
    size_t DatabaseCount(DbList list) const override { return list == DbList::Sound ? 3 : 100; }
    std::vector<int32_t> SwordFrameTimes(size_t) const override { return {}; }
};

class ItemDefTest : public ::testing::Test {
protected:
    // A limits object local to the test body is already destroyed here, so its pointer must not
    // stay for the next test. This also runs when an ASSERT ends the body early.
    void TearDown() override { SetCommandLimits(nullptr); }

    static cItemDef LoadFrom(const Bytes& bytes)
    {
        cItemDef item;
        cRecordReader reader = cRecordReader::FromBytes(bytes);
        item.Load(reader);
        EXPECT_TRUE(reader.Ok());
        EXPECT_EQ(bytes.size(), reader.Offset());
        return item;
    }

    // The lists must stay declared before the scopes that point at them: members are built in this
    // order and destroyed in reverse.
    std::vector<cItemDef> m_vCommon = std::vector<cItemDef>(3);
    std::vector<cItemDef> m_vStage = std::vector<cItemDef>(2);
    cPaletteScope m_Common{PALETTE_COMMON, {nullptr, nullptr, &m_vCommon}};
    cPaletteScope m_Stage{PALETTE_STAGE, {nullptr, nullptr, &m_vStage}};
};

TEST_F(ItemDefTest, FileFormStoresTheDisplaySwitchBeforeTheTakeRule)
{
    cByteBuilder b;
    // The 17 fields take 24 bytes. The temporary vector lives until the end of the statement, long
    // enough for Raw to read it.
    b.U32(870).U32(17)
        .U8(0).I16(0).U8(1).U8(0).I16(-3).I16(4).I16(12).U8(2).I16(1).U8(5).U8(0).U8(1).I16(9)
        .U8(1).U8(2).U8(3).I16(1)
        .U32(1).Str("鍵")
        .I16(4).I16(5)
        .U32(13).Raw(std::vector<uint8_t>(13, 0).data(), 13)
        .U32(0).U32(0);
    const Bytes bytes = b.Get();
    cItemDef item = LoadFrom(bytes);
    EXPECT_EQ(1, item.m_byGetDisplay);
    EXPECT_EQ(2, item.m_byTakeRule);   // cannot be taken
    EXPECT_EQ(3, item.m_byGiant);
    EXPECT_EQ(-3, item.m_wOffsetX);
    EXPECT_EQ(4, item.m_wOffsetY);
    EXPECT_EQ(12, item.m_wGraphicIndex);
    EXPECT_EQ(5, item.m_byZ);
    EXPECT_EQ(9, item.m_wMark);
    EXPECT_EQ(1, item.m_wSound);
    EXPECT_EQ("鍵", item.m_strName);
    EXPECT_EQ(5, item.m_wY);
    EXPECT_EQ(bytes, WriteAtCurrent(item));

    cItemDef fresh;
    EXPECT_EQ(17u, fresh.FieldCount(0));
    // Version, field count, fields, string count, empty name, position, flag count, 13 flags and
    // two list counts: 69 bytes.
    EXPECT_EQ(4u + 4 + 24 + 4 + 4 + 4 + 4 + 13 + 4 + 4, WriteAtCurrent(fresh).size());
}

TEST_F(ItemDefTest, GetItemDefResolvesOnlyEntriesOfBothPalettes)
{
    struct Case { int nKind; int16_t wIndex; const cItemDef* pExpected; };
    // Results are compared by address, so the palette's own entry must come back, not a copy.
    // Index 3 of common and 2 of stage are one past the end.
    const Case cases[] = {
        {1, 0, &m_vCommon[0]}, {1, 2, &m_vCommon[2]}, {2, 1, &m_vStage[1]},
        {1, 3, nullptr}, {1, -1, nullptr}, {2, 2, nullptr}, {3, 0, nullptr}, {0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nKind << "/" << c.wIndex);
        EXPECT_EQ(c.pExpected, GetItemDef(c.nKind, c.wIndex));
    }
}

TEST_F(ItemDefTest, InheritanceCopiesExactlyTheSwitchedGroups)
{
    cItemDef& source = m_vCommon[1];
    source.m_byGiant = 4;
    source.m_byGetDisplay = 0;
    source.m_byTakeRule = 1;
    source.m_wOffsetX = 7;
    source.m_vCommands.resize(2);
    source.m_vCommands[1].m_byKind = 1;

    cItemDef item;
    item.m_byInheritSource = 1;
    item.m_wInheritIndex = 1;
    // Flags 8, 10 and 12 together bring over the giant value, the display switch and the commands.
    // The take rule and offset are set in the source as well, so a copy of a group left off would
    // show.
    item.m_vInheritFlags[8] = 1;
    item.m_vInheritFlags[10] = 1;
    item.m_vInheritFlags[12] = 1;
    item.ApplyInheritance();
    EXPECT_EQ(4, item.m_byGiant);
    EXPECT_EQ(0, item.m_byGetDisplay);
    ASSERT_EQ(2u, item.m_vCommands.size());
    EXPECT_EQ(1, item.m_vCommands[1].m_byKind);
    EXPECT_EQ(0, item.m_byTakeRule);   // group 9
    EXPECT_EQ(0, item.m_wOffsetX);     // group 2
}

TEST_F(ItemDefTest, RepairsAndMigration)
{
    cItemDef item;
    item.m_byGiant = 0;
    item.m_wSound = 3;
    item.m_byInheritSource = 2;
    item.m_wInheritIndex = 2;   // the stage palette holds 2 items
    WriteAtCurrent(item);
    EXPECT_EQ(1, item.m_byGiant);
    EXPECT_EQ(3, item.m_wSound);   // no database in memory: left alone
    EXPECT_EQ(0, item.m_byInheritSource);
    EXPECT_EQ(0, item.m_wInheritIndex);

    cSoundLimits limits;
    SetCommandLimits(&limits);
    item.Validate();
    // 3 is one past the last of three sounds and falls to 0, while 2 is the last and stays.
    EXPECT_EQ(0, item.m_wSound);
    item.m_wSound = 2;
    item.Validate();
    EXPECT_EQ(2, item.m_wSound);

    cItemDef shot;
    // For graphic kind 3, a stored 5 loads as 6 from version 218 but stays 5 from 219.
    shot.m_byGraphicKind = 3;
    shot.m_wGraphicIndex = 5;
    EXPECT_EQ(6, LoadFrom(WriteAtVersion(shot, 218)).m_wGraphicIndex);
    EXPECT_EQ(5, LoadFrom(WriteAtVersion(shot, 219)).m_wGraphicIndex);
}

TEST_F(ItemDefTest, EveryTruncationFailsCleanly)
{
    cItemDef item;
    item.m_strName = "x";
    item.m_vConds.resize(1);
    item.m_vCommands.resize(1);
    const Bytes whole = WriteAtCurrent(item);
    // Cuts start at 4 to keep the version word whole. The name, condition and command make some
    // cuts fall inside the string and both lists.
    for (size_t n = 4; n < whole.size(); ++n) {
        cRecordReader reader = cRecordReader::FromBytes(Bytes(whole.begin(), whole.begin() + n));
        cItemDef loaded;
        loaded.Load(reader);
        EXPECT_FALSE(reader.Ok()) << n;
    }
}

} // namespace
} // namespace tv::test
