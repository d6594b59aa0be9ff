/*
 * Tests stage clear records, integer pairs and character status slots as a save stores them. Byte
 * images are built by hand and compared with what a record writes, or loaded through a reader and
 * checked field by field, so the stored order is pinned down as well as the round trip.
 */
#include <gtest/gtest.h>

#include "records/record_test_util.h"
#include "records/save_sub.h"

namespace tv::test {
namespace {

TEST(SaveSubTest, OldClearRecordTakesItsStageAsKey)
{
    // Version 700 holds a score and a single string; the load uses that string for both stage and
    // key.
    const Bytes old = cByteBuilder().U32(700).U32(1).I32(1234).U32(1).Str("stage\\a.stg4").Get();
    cRecordReader reader = cRecordReader::FromBytes(old);
    cStageClearRec rec;
    // Other values are put in first, because the load must replace even what the old form does not
    // store.
    rec.m_nExit[1] = 9;
    rec.m_strKey = "stale";
    rec.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(0u, reader.Remaining());
    EXPECT_EQ("stage\\a.stg4", rec.m_strStage);
    EXPECT_EQ("stage\\a.stg4", rec.m_strKey);
    EXPECT_EQ(1234, rec.m_nScore);
    EXPECT_EQ(0, rec.m_nExit[0]);
    EXPECT_EQ(0, rec.m_nExit[1]);
    EXPECT_EQ(0, rec.m_nExit[2]);

    rec.m_nExit[2] = 5;
    // The current form puts the three exits before the score and stores stage and key apart.
    EXPECT_EQ(cByteBuilder()
                  .U32(870)
                  .U32(4).I32(0).I32(0).I32(5).I32(1234)
                  .U32(2).Str("stage\\a.stg4").Str("stage\\a.stg4")
                  .Get(),
              WriteAtCurrent(rec));
}

TEST(SaveSubTest, CurrentClearRecordAndPairRoundTrip)
{
    cStageClearRec rec;
    rec.m_strStage = "s.stg4";
    rec.m_strKey = "key";
    rec.m_nExit[0] = 1;
    rec.m_nExit[1] = -2;
    rec.m_nExit[2] = 3;
    rec.m_nScore = 77;
    cRecordReader reader = cRecordReader::FromBytes(WriteAtCurrent(rec));
    cStageClearRec back;
    back.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ("key", back.m_strKey);
    EXPECT_EQ(-2, back.m_nExit[1]);
    EXPECT_EQ(77, back.m_nScore);

    cSaveIntPair pair;
    pair.m_nFirst = 5;
    pair.m_nSecond = -6;
    EXPECT_EQ(cByteBuilder().U32(870).U32(2).I32(5).I32(-6).U32(0).Get(), WriteAtCurrent(pair));
}

TEST(SaveSubTest, StatusSlotIsFiveValuesThenTheDefinition)
{
    cCharaStatusSave slot;
    for (int i = 0; i < 5; ++i) slot.m_nCarried[i] = 10 * (i + 1);
    slot.m_Def.m_strName = "hero";
    slot.m_Def.m_nMaxHp = 42;
    const Bytes bytes = WriteAtCurrent(slot);

    Bytes expected = cByteBuilder().U32(870).U32(5).I32(10).I32(20).I32(30).I32(40).I32(50).U32(0).Get();
    const Bytes def = WriteAtCurrent(slot.m_Def);
    // The definition follows without its own version word, so its first four bytes are skipped.
    expected.insert(expected.end(), def.begin() + 4, def.end());
    EXPECT_EQ(expected, bytes);

    cRecordReader reader = cRecordReader::FromBytes(bytes);
    cCharaStatusSave back;
    back.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(0u, reader.Remaining());
    EXPECT_EQ(30, back.m_nCarried[2]);
    EXPECT_EQ("hero", back.m_Def.m_strName);
    EXPECT_EQ(42, back.m_Def.m_nMaxHp);
    EXPECT_EQ(bytes, WriteAtCurrent(back));
}

TEST(SaveSubTest, TruncatedStatusSlotFails)
{
    cCharaStatusSave slot;
    const Bytes bytes = WriteAtCurrent(slot);
    // Starts at 4, so the version word is whole and the cut falls into the body.
    for (size_t length = 4; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        cRecordReader reader = cRecordReader::FromBytes(Bytes(bytes.begin(), bytes.begin() + length));
        cCharaStatusSave back;
        back.Load(reader);
        EXPECT_FALSE(reader.Ok());
    }
}

} // namespace
} // namespace tv::test
