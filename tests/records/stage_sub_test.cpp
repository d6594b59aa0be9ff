/*
 * Checks the small records that make up parts of a stage: the out-of-area rule, the background
 * layer and the variable name. Hand-built bytes go through cRecordReader into a record, and the
 * record is written back with WriteAtVersion or WriteAtCurrent, so both directions are held to
 * exact layouts. Old versions must fill only the members they contain and leave the others as they
 * were before Load. The remaining tests cover the removal test, the wrapping of scroll offsets and
 * the reading of lists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "records/record_test_util.h"
#include "records/stage_sub.h"

namespace tv::test {
namespace {

struct LayoutCase {
    const char* pName;
    std::function<std::unique_ptr<cDataRecord>()> make;
    uint32_t nVersion;
    uint32_t nFields;
    uint32_t nStrings;
    size_t nBodyBytes;   // a default record's body at that version
};

TEST(StageSubLayout, FieldAndStringCountsAndBodySizeByVersion)
{
    auto block = [] { return std::make_unique<cStageBlock>(); };
    auto layer = [] {
        auto r = std::make_unique<cStageBackground>();
        r->SetDefaults();
        return r;
    };
    auto name = [] { return std::make_unique<cVarName>(); };
    // A body is a 4-byte field count, the fields, a 4-byte string count and the strings, where an
    // empty string takes 4 bytes. Layer 61 has five 4-byte values, two doubles and two retired
    // words: 20 + 16 + 8 = 44 bytes in 9 fields. The versions sit on both sides of each layout
    // change.
    const LayoutCase cases[] = {
        {"block 0", block, 0, 5, 0, 4 + 20 + 4},
        {"block 124", block, 124, 5, 0, 4 + 20 + 4},
        {"block 125", block, 125, 8, 0, 4 + 32 + 4},
        {"block 870", block, 870, 8, 0, 4 + 32 + 4},
        {"layer 60", layer, 60, 5, 1, 4 + 20 + 4 + 4},
        {"layer 61", layer, 61, 9, 1, 4 + 44 + 4 + 4},
        {"layer 62", layer, 62, 10, 1, 4 + 56 + 4 + 4},
        {"layer 870", layer, 870, 10, 1, 4 + 56 + 4 + 4},
        {"name 0", name, 0, 0, 1, 4 + 4 + 4},
        {"name 870", name, 870, 0, 1, 4 + 4 + 4},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.pName);
        auto record = c.make();
        EXPECT_EQ(c.nFields, record->FieldCount(c.nVersion));
        EXPECT_EQ(c.nStrings, record->StringCount(c.nVersion));
        // The extra 4 bytes are the version word in front of the body.
        EXPECT_EQ(c.nBodyBytes + 4, WriteAtVersion(*record, c.nVersion).size());
    }
}

TEST(StageBlock, Version124HoldsLeftSwitchAndMarginsOnly)
{
    const Bytes old = cByteBuilder().U32(124).U32(5).I32(1).I32(2).I32(3).I32(4).I32(5).U32(0).Get();
    cStageBlock rule;
    // The 9s mark members that the file must overwrite and the 7s those it must not touch, so a
    // value read into the wrong member shows up.
    rule.Set(9, 7, 7, 7, 9, 9, 9, 9);
    cRecordReader reader = cRecordReader::FromBytes(old);
    rule.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(old.size(), reader.Offset());
    EXPECT_EQ(1, rule.m_bOutLeft);
    EXPECT_EQ(7, rule.m_bOutRight);   // not in the file: unchanged
    EXPECT_EQ(7, rule.m_bOutTop);
    EXPECT_EQ(7, rule.m_bOutBottom);
    EXPECT_EQ(2, rule.m_nOutLeft);
    EXPECT_EQ(3, rule.m_nOutRight);
    EXPECT_EQ(4, rule.m_nOutTop);
    EXPECT_EQ(5, rule.m_nOutBottom);

    // Saved again, it is the current layout in member order.
    const Bytes now = cByteBuilder().U32(870).U32(8).I32(1).I32(7).I32(7).I32(7)
                          .I32(2).I32(3).I32(4).I32(5).U32(0).Get();
    // The three switches missing from the old file are saved with the 7s they held in memory,
    // between the left switch and the margins.
    EXPECT_EQ(now, WriteAtCurrent(rule));
}

TEST(StageBlock, OutOfAreaTest)
{
    cStageBlock rule;
    // Margins count in steps of 32. With the view at x 1000, the left margin of 1 puts the limit
    // at 1000 - 32 = 968 and the right margin of 2 puts it at 1000 + 640 + 64 = 1704. An edge
    // exactly on the limit is already out.
    rule.Set(1, 1, 1, 1, 1, 2, 0, 0);
    // View at (1000, 500); bounds 640 + 5000 in both directions.
    struct Case { double left, top, right, bottom; bool bOut; };
    const Case cases[] = {
        {1000, 600, 1016, 624, false},     // inside the view
        {900, 600, 968, 624, true},        // right edge at view x - 32
        {900, 600, 969, 624, false},
        {1704, 600, 1720, 624, true},      // left edge at view x + 640 + 64
        {1703, 600, 1719, 624, false},
        {1000, 400, 1016, 500, true},      // bottom edge at the view top
        {1000, 980, 1016, 1000, true},     // top edge at view y + 480
        {1000, 979, 1016, 999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        SCOPED_TRACE(c.top);
        EXPECT_EQ(c.bOut, rule.IsOut(1000, 500, c.left, c.top, c.right, c.bottom, 5000, 5000));
    }

    // With every switch off only the coordinate bounds remove an object.
    cStageBlock off;
    EXPECT_FALSE(off.IsOut(0, 0, 5000, 5000, 5016, 5024, 10000, 10000));
    // A left edge at 0 is beyond the bounds, even though this object lies wholly inside the view.
    EXPECT_TRUE(off.IsOut(0, 0, 0, 100, 16, 124, 10000, 10000));
    EXPECT_TRUE(off.IsOut(0, 0, 100, 100, 739, 124, 100, 100));   // right at 640 + 100 - 1
    EXPECT_TRUE(off.IsOut(0, 0, 100, 100, 116, 739, 100, 100));
}

TEST(StageBackground, OldLayoutsSkipRetiredWordsAndKeepDefaults)
{
    {
        SCOPED_TRACE("version 60");
        const Bytes old = cByteBuilder().U32(60).U32(5).I32(1).I32(33).I32(1)
                              .U32(0xAAAAAAAA).U32(0xBBBBBBBB).U32(1).Str("sky.bmp").Get();
        cStageBackground layer;
        layer.SetDefaults();
        cRecordReader reader = cRecordReader::FromBytes(old);
        layer.Load(reader);
        ASSERT_TRUE(reader.Ok());
        // Ending exactly at the last byte shows that the retired words were stepped over;
        // otherwise 0xAAAAAAAA would be taken for the string count.
        EXPECT_EQ(old.size(), reader.Offset());
        EXPECT_EQ(1, layer.m_bShown);
        EXPECT_EQ(1, layer.m_bFillColor);
        EXPECT_EQ(33, layer.m_nFillColor);
        EXPECT_EQ(1, layer.m_nLayer);
        EXPECT_EQ(0.1, layer.m_dScrollX);
        EXPECT_EQ("sky.bmp", layer.m_strFile);
    }
    {
        SCOPED_TRACE("version 61");
        const Bytes old = cByteBuilder().U32(61).U32(9).I32(0).I32(16).I32(0).F64(0.5).F64(2.0)
                              .I32(1).I32(0).U32(0xAAAAAAAA).U32(0xBBBBBBBB).U32(1).Str("").Get();
        cStageBackground layer;
        layer.SetDefaults();
        cRecordReader reader = cRecordReader::FromBytes(old);
        layer.Load(reader);
        ASSERT_TRUE(reader.Ok());
        EXPECT_EQ(old.size(), reader.Offset());
        EXPECT_EQ(1, layer.m_bShown);
        EXPECT_EQ(0.5, layer.m_dScrollX);
        EXPECT_EQ(2.0, layer.m_dScrollY);
        EXPECT_EQ(1, layer.m_bAutoScrollX);
        EXPECT_EQ(0, layer.m_dOffsetX);

        // The current layout puts the shown flag in front and has two double offsets where the
        // retired words were, so the fields grow from 44 to 44 + 4 - 8 + 16 = 56 bytes.
        const Bytes now = cByteBuilder().U32(870).U32(10).I32(1).I32(0).I32(16).I32(0)
                              .F64(0.5).F64(2.0).I32(1).I32(0).F64(0).F64(0).U32(1).Str("").Get();
        EXPECT_EQ(now, WriteAtCurrent(layer));
    }
}

TEST(StageBackground, AutoScrollOffsetsWrapIntoThePicture)
{
    cStageBackground layer;
    layer.SetDefaults();
    layer.m_bAutoScrollX = 1;
    layer.m_dScrollX = 0.5;
    layer.m_dScrollY = 3;   // vertical auto-scroll off: the offset stays
    layer.AdvanceOffsets(100, 50);
    // The speed is subtracted: 0 - 0.5 falls below the picture and wraps by its width of 100 to
    // 99.5.
    EXPECT_EQ(99.5, layer.m_dOffsetX);
    layer.AdvanceOffsets(100, 50);
    EXPECT_EQ(99.0, layer.m_dOffsetX);
    EXPECT_EQ(0, layer.m_dOffsetY);

    // Negative, huge and undefined speeds stay inside the picture without looping.
    layer.m_bAutoScrollY = 1;
    // Near 1e300 a double doesn't change when 50 is added or subtracted, so wrapping by repeated
    // steps would not end.
    layer.m_dScrollY = -1e300;
    layer.AdvanceOffsets(100, 50);
    EXPECT_GE(layer.m_dOffsetY, 0);
    EXPECT_LT(layer.m_dOffsetY, 50);
    // Comparisons with NaN are false, so a plain range check could let it through; the offset has
    // to fall back to 0.
    layer.m_dScrollX = std::numeric_limits<double>::quiet_NaN();
    layer.AdvanceOffsets(100, 50);
    EXPECT_EQ(0, layer.m_dOffsetX);
    layer.m_dScrollX = 1;
    layer.AdvanceOffsets(0, 50);   // no picture
    EXPECT_EQ(0, layer.m_dOffsetX);
}

TEST(StageSubLists, NewElementsAreDefaultsAndHostileCountsFail)
{
    // Two layers of version 60: each starts from the default layer, not the one
    // loaded before it.
    cByteBuilder b;
    b.U32(60).U32(2);
    b.U32(5).I32(0).I32(40).I32(1).U32(0).U32(0).U32(1).Str("");
    b.U32(2).I32(1).I32(41).U32(0);
    std::vector<cStageBackground> layers(5);
    // The three possible sources differ: the old element holds 9, the first record 1 and the
    // default 0. The 0 expected below therefore proves a fresh start for the second layer.
    layers[1].m_nLayer = 9;
    cRecordReader reader = cRecordReader::FromBytes(b.Get());
    ASSERT_TRUE(ReadStageBackgrounds(layers, reader));
    ASSERT_EQ(2u, layers.size());
    EXPECT_EQ(40, layers[0].m_nFillColor);
    EXPECT_EQ(41, layers[1].m_nFillColor);
    EXPECT_EQ(0, layers[1].m_nLayer);      // not in the short record: the default
    EXPECT_EQ(0.1, layers[1].m_dScrollX);

    ResizeStageBackgrounds(layers, 4);
    ASSERT_EQ(4u, layers.size());
    EXPECT_EQ(1, layers[3].m_bShown);
    EXPECT_EQ(16, layers[3].m_nFillColor);

    std::vector<cVarName> names;
    cRecordReader nameReader = cRecordReader::FromBytes(
        cByteBuilder().U32(870).U32(2).U32(0).U32(1).Str("hp").U32(0).U32(1).Str("").Get());
    ASSERT_TRUE(ReadVarNames(names, nameReader));
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ("hp", names[0].m_strName);

    // A count no file could hold fails before anything is allocated; a list cut
    // short fails the reader.
    cRecordReader hostile = cRecordReader::FromBytes(cByteBuilder().U32(870).U32(0xFFFFFFFF).Get());
    EXPECT_FALSE(ReadVarNames(names, hostile));
    EXPECT_EQ(RecordError::BadCount, hostile.Error());
    Bytes cut = WriteAtCurrent(layers[0]);
    cut.resize(cut.size() - 3);
    cByteBuilder shortList;
    // A list stores the version once, ahead of its count, so the version word of the single record
    // is left out here.
    shortList.U32(870).U32(1).Raw(cut.data() + 4, cut.size() - 4);
    cRecordReader shortReader = cRecordReader::FromBytes(shortList.Get());
    EXPECT_FALSE(ReadStageBackgrounds(layers, shortReader));
}

} // namespace
} // namespace tv::test
