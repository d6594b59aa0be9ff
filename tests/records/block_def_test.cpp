#include <gtest/gtest.h>

#include <vector>

#include "records/block_def.h"
#include "records/item_def.h"
#include "records/palette_refs.h"
#include "records/record_test_util.h"

namespace tv::test {
namespace {

cBlockDef SampleBlock()
{
    cBlockDef b;
    b.m_wX = 7;
    b.m_wY = -2;
    b.m_byInheritSource = 1;
    b.m_wInheritIndex = 1;
    b.m_strName = "岩";
    b.m_byCondMode = 1;
    b.m_byCondLatch = 2;
    b.m_wGraphicIndex = 300;
    b.m_byGraphicKind = 4;
    b.m_wGraphicFrame = -5;
    b.m_byFront = 1;
    b.m_byHidden = 3;
    b.m_byMarkShow = 2;
    b.m_wMark = 44;
    b.m_byHit = 2;
    b.m_byPassGroup = 6;
    b.m_byFloorEffect = 4;
    b.m_nFloorValue = 0x01020304;
    b.m_byItemSource = 2;
    b.m_wItemIndex = 1;
    b.m_byNoSummon = 1;
    b.m_vConds.resize(1);
    b.m_vConds[0].m_byKind = 2;
    return b;
}

// The file form of SampleBlock without its condition (appended by the caller).
cByteBuilder SampleBlockBytes(uint32_t version)
{
    cByteBuilder b;
    b.U32(version).U32(18)
        .U8(1).I16(1).U8(1).U8(2).I16(300).U8(4).I16(-5).U8(1).U8(3).U8(2).I16(44)
        .U8(2).U8(6).U8(4).I32(0x01020304).U8(2).I16(1).U8(1)
        .U32(1).Str("岩")
        .I16(7).I16(-2)
        .U32(11).Raw(std::vector<uint8_t>(11, 0).data(), 11);
    return b;
}

// Palettes 1 and 2 made of test lists for the lifetime of a test.
class BlockDefTest : public ::testing::Test {
protected:
    // The block as a file would hold it with an inheritance reference that this
    // test's palettes do not cover (saving would repair it).
    static Bytes WriteUnchecked(cBlockDef block)
    {
        const uint8_t source = block.m_byInheritSource;
        block.m_byInheritSource = 0;
        Bytes bytes = WriteAtCurrent(block);
        bytes[8] = source;   // the first field byte
        return bytes;
    }

    std::vector<cBlockDef> m_vCommon = std::vector<cBlockDef>(3);
    std::vector<cItemDef> m_vCommonItems = std::vector<cItemDef>(2);
    std::vector<cBlockDef> m_vStage = std::vector<cBlockDef>(2);
    std::vector<cItemDef> m_vStageItems = std::vector<cItemDef>(3);
    cPaletteScope m_Common{PALETTE_COMMON, {&m_vCommon, nullptr, &m_vCommonItems}};
    cPaletteScope m_Stage{PALETTE_STAGE, {&m_vStage, nullptr, &m_vStageItems}};
};

TEST_F(BlockDefTest, FileFormIsByteExactAndRoundTrips)
{
    cBlockDef block = SampleBlock();
    EXPECT_EQ(18u, block.FieldCount(0));
    EXPECT_EQ(18u, block.FieldCount(870));

    cByteBuilder expected = SampleBlockBytes(870);
    expected.U32(1);
    cCond cond;
    cond.m_byKind = 2;
    const Bytes condBytes = WriteAtCurrent(cond);
    expected.Raw(condBytes.data() + 4, condBytes.size() - 4);
    const Bytes saved = WriteAtCurrent(block);
    EXPECT_EQ(expected.Get(), saved);

    cBlockDef loaded;
    cRecordReader reader = cRecordReader::FromBytes(saved);
    loaded.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(saved.size(), reader.Offset());
    EXPECT_EQ(saved, WriteAtCurrent(loaded));
    EXPECT_EQ(-2, loaded.m_wY);
    EXPECT_EQ(6, loaded.m_byPassGroup);

    // A default block: no pass group is the byte 255, read back as -1.
    cBlockDef fresh;
    const Bytes freshBytes = WriteAtCurrent(fresh);
    EXPECT_EQ(4u + 4 + 26 + 4 + 4 + 4 + 4 + 11 + 4, freshBytes.size());
    EXPECT_EQ(0xFF, freshBytes[4 + 4 + 16]);
    EXPECT_EQ(-1, fresh.m_byPassGroup);
}

TEST_F(BlockDefTest, InheritanceCopiesExactlyTheSwitchedGroups)
{
    cBlockDef& source = m_vCommon[2];
    source = SampleBlock();
    source.m_byInheritSource = 0;
    source.m_wInheritIndex = 0;

    cBlockDef block;
    block.m_wGraphicIndex = 9;   // a graphic, so the validation leaves the hit alone
    block.m_byInheritSource = 1;
    block.m_wInheritIndex = 2;
    block.m_vInheritFlags = {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1};   // 0, 5, 6 and two unknown
    Bytes bytes = WriteAtCurrent(block);
    cBlockDef loaded;
    cRecordReader reader = cRecordReader::FromBytes(bytes);
    loaded.Load(reader);
    ASSERT_TRUE(reader.Ok());

    EXPECT_EQ("岩", loaded.m_strName);          // group 0
    EXPECT_EQ(2, loaded.m_byMarkShow);           // group 5
    EXPECT_EQ(44, loaded.m_wMark);
    EXPECT_EQ(2, loaded.m_byHit);                // group 6
    EXPECT_TRUE(loaded.m_vConds.empty());        // group 1 is off
    EXPECT_EQ(9, loaded.m_wGraphicIndex);        // group 2 is off
    EXPECT_EQ(0, loaded.m_byGraphicKind);
    EXPECT_EQ(-1, loaded.m_byPassGroup);         // group 7 is off
    EXPECT_EQ(0, loaded.m_byFloorEffect);
    EXPECT_EQ(0, loaded.m_byNoSummon);
    EXPECT_EQ(0, loaded.m_wX);                   // position and references never inherit
    EXPECT_EQ(1, loaded.m_byInheritSource);
    EXPECT_EQ(2, loaded.m_wInheritIndex);
    EXPECT_EQ(13u, loaded.m_vInheritFlags.size());   // extra switches kept, inert

    // Every group when every switch is on.
    cBlockDef all;
    all.m_byInheritSource = 2;
    all.m_wInheritIndex = 1;
    all.m_vInheritFlags.assign(11, 1);
    m_vStage[1] = source;
    all.ApplyInheritance();
    EXPECT_EQ(1u, all.m_vConds.size());
    EXPECT_EQ(300, all.m_wGraphicIndex);
    EXPECT_EQ(4, all.m_byGraphicKind);
    EXPECT_EQ(-5, all.m_wGraphicFrame);
    EXPECT_EQ(1, all.m_byFront);
    EXPECT_EQ(3, all.m_byHidden);
    EXPECT_EQ(6, all.m_byPassGroup);
    EXPECT_EQ(0x01020304, all.m_nFloorValue);
    EXPECT_EQ(2, all.m_byItemSource);
    EXPECT_EQ(1, all.m_byNoSummon);
    EXPECT_EQ(0, all.m_wX);
}

TEST_F(BlockDefTest, InheritanceReferencesOutsideThePaletteOrSwitchedOff)
{
    m_vCommon[1].m_strName = "source";
    struct Case {
        uint8_t bySource;
        int16_t wIndex;
        bool bCopies;
        uint8_t byNewSource;
        int16_t wNewIndex;
    };
    const Case cases[] = {
        {1, 1, true, 1, 1},
        {1, 0, false, 1, 0},     // index 0: never inherits, whatever the source
        {0, 1, false, 0, 1},
        {1, 5, false, 0, 5},     // past the palette: the source goes, the index stays
        {1, -1, false, 0, -1},   // negative counts as too large
        {2, 2, false, 0, 2},
        {3, 1, false, 3, 1},     // another number names the block itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.bySource) << "/" << c.wIndex);
        cBlockDef block;
        block.m_byInheritSource = c.bySource;
        block.m_wInheritIndex = c.wIndex;
        block.m_vInheritFlags[0] = 1;
        cRecordReader reader = cRecordReader::FromBytes(WriteUnchecked(block));
        cBlockDef loaded;
        loaded.Load(reader);
        ASSERT_TRUE(reader.Ok());
        EXPECT_EQ(c.bCopies ? "source" : "", loaded.m_strName);
        EXPECT_EQ(c.byNewSource, loaded.m_byInheritSource);
        EXPECT_EQ(c.wNewIndex, loaded.m_wInheritIndex);
    }
}

TEST_F(BlockDefTest, ValidationRepairsReferencesAndEmptyCells)
{
    cBlockDef block;
    block.m_byHit = 1;
    block.m_byNoSummon = 1;
    block.m_byInheritSource = 2;
    block.m_wInheritIndex = 2;   // the stage palette holds 2 blocks
    block.m_byItemSource = 1;
    block.m_wItemIndex = 2;      // the common palette holds 2 items
    const Bytes saved = WriteAtCurrent(block);
    EXPECT_EQ(0, block.m_byHit);   // no graphic: passes and protects nothing
    EXPECT_EQ(0, block.m_byNoSummon);
    EXPECT_EQ(0, block.m_byInheritSource);
    EXPECT_EQ(0, block.m_wInheritIndex);
    EXPECT_EQ(0, saved[4 + 4 + 15]);   // the hit byte as written
    EXPECT_EQ(1, block.m_byItemSource);   // item references wait for ValidateItemRef

    block.ValidateItemRef();
    EXPECT_EQ(0, block.m_byItemSource);
    EXPECT_EQ(0, block.m_wItemIndex);
    block.m_byItemSource = 2;
    block.m_wItemIndex = 2;   // the stage palette holds 3 items
    block.ValidateItemRef();
    EXPECT_EQ(2, block.m_byItemSource);
    EXPECT_EQ(2, block.m_wItemIndex);
}

TEST_F(BlockDefTest, ShotChipNumbersMoveUpInFilesBefore219)
{
    struct Case { uint32_t nVersion; uint8_t byKind; int16_t wIndex; int16_t wLoaded; };
    const Case cases[] = {
        {218, 3, 5, 6}, {218, 3, 118, 119}, {218, 3, 119, 119}, {218, 2, 5, 5},
        {219, 3, 5, 5}, {0, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nVersion << " " << int(c.byKind) << " " << c.wIndex);
        cBlockDef block;
        block.m_byGraphicKind = c.byKind;
        block.m_wGraphicIndex = c.wIndex;
        cRecordReader reader = cRecordReader::FromBytes(WriteAtVersion(block, c.nVersion));
        cBlockDef loaded;
        loaded.Load(reader);
        ASSERT_TRUE(reader.Ok());
        EXPECT_EQ(c.wLoaded, loaded.m_wGraphicIndex);
    }
}

TEST_F(BlockDefTest, EveryTruncationAndHostileCountFailsCleanly)
{
    const Bytes whole = WriteAtCurrent(*std::make_unique<cBlockDef>(SampleBlock()));
    for (size_t n = 4; n < whole.size(); ++n) {
        cRecordReader reader = cRecordReader::FromBytes(Bytes(whole.begin(), whole.begin() + n));
        cBlockDef block;
        block.Load(reader);
        EXPECT_FALSE(reader.Ok()) << n;
    }
    // A flag count and a condition count no file could hold.
    cByteBuilder flags = SampleBlockBytes(870);
    Bytes hostile = flags.Get();
    hostile.resize(hostile.size() - 15);
    cByteBuilder b;
    b.Raw(hostile.data(), hostile.size()).U32(0x7FFFFFFF);
    cRecordReader reader = cRecordReader::FromBytes(b.Get());
    cBlockDef block;
    block.Load(reader);
    EXPECT_EQ(RecordError::BadCount, reader.Error());

    cByteBuilder conds = SampleBlockBytes(870);
    conds.U32(0xFFFFFFFF);
    cRecordReader condReader = cRecordReader::FromBytes(conds.Get());
    block.Load(condReader);
    EXPECT_EQ(RecordError::BadCount, condReader.Error());
}

} // namespace
} // namespace tv::test
