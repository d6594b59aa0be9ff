/*
 * Writes condition records in the layout of an old version, loads them and checks the renumbered
 * values, then checks the layouts of condition lists and key conditions. WriteAtVersion makes the
 * old bytes, LoadFrom or a reader takes them in with the migration, and WriteAtCurrent shows what
 * a save would write back.
 */
#include <gtest/gtest.h>

#include "records/cond.h"
#include "records/flow_test_helpers.h"

namespace tv::test {
namespace {

cCond Kind(uint8_t kind)
{
    cCond cond;
    cond.m_byKind = kind;
    return cond;
}

// Takes a condition through an old file. A failed load is reported but does not stop the caller,
// which then compares whatever was loaded.
cCond Loaded(cCond stored, uint32_t version)
{
    cCond loaded;
    EXPECT_TRUE(LoadFrom(loaded, WriteAtVersion(stored, version)));
    return loaded;
}

TEST(CondMigration, OldDistanceConditionBecomesKindSevenWithItsDefaults)
{
    cCond stored = Kind(5);   // distance, before the two status kinds were inserted
    stored.m_nValue = 4;
    stored.m_nRandMin = 9;    // not in a version-100 file
    // Set to 3 so that the 0 expected below cannot be the stored owner coming through.
    stored.m_byLeftWho = 3;
    cCond cond = Loaded(stored, 100);
    EXPECT_EQ(cond.m_byKind, 7);
    EXPECT_EQ(cond.m_nValue, 4);
    EXPECT_EQ(cond.m_byLeftWho, 0);
    EXPECT_EQ(cond.m_byLeftKind, 0);
    EXPECT_EQ(cond.m_byRightSource, 1);
    EXPECT_EQ(cond.m_byRightWho, 1);
    EXPECT_EQ(cond.m_nRandMin, 0);
    EXPECT_EQ(cond.m_nRandMax, 0);
}

// Owners 2 and 3 of old files become 5 and 6, while 0 and 1 stay. A status number moves up by one
// for each threshold it has reached: at version 200, left 12 becomes 13 and right 4 stays, being
// below 5.
TEST(CondMigration, StatusNumbersAndOwnersFollowTheInsertions)
{
    struct cCase {
        const char* pszWhat;
        uint32_t nVersion;
        cCond stored;
        cCond expected;
    };
    auto status = [](uint8_t who, uint8_t what, uint8_t rightWho, uint8_t rightWhat) {
        cCond c = Kind(4);
        c.m_byLeftWho = who;
        c.m_byLeftWhat = what;
        // With right source 2 the right side has an owner and a number too, and the cases expect
        // the same renumbering there.
        c.m_byRightSource = 2;
        c.m_byRightWho = rightWho;
        c.m_byRightWhat = rightWhat;
        return c;
    };
    // At version 209 kind 5 keeps its kind, unlike the version-100 file above, where 5 became 7.
    auto kind5 = [](uint8_t who, uint8_t what) {
        cCond c = Kind(5);
        c.m_byLeftWho = who;
        c.m_byLeftWhat = what;
        return c;
    };
    // The operator flips for number 2 at version 160; number 1, and number 2 at version 161, keep
    // theirs.
    auto kind6 = [](uint8_t what, uint8_t op) {
        cCond c = Kind(6);
        c.m_byLeftWhat = what;
        c.m_byOp = op;
        return c;
    };
    const cCase cases[] = {
        // Threshold 5 only (files from 168), owner 0 stays.
        {"status 12 at 200", 200, status(0, 12, 0, 4), status(0, 13, 0, 4)},
        // Both thresholds below 168: 10 -> 11 -> 12; 5 -> 6.
        {"both steps at 150", 150, status(1, 10, 1, 5), status(1, 12, 1, 6)},
        // The system (old owner 2) keeps its numbering and becomes owner 5.
        {"system owner at 150", 150, status(2, 10, 2, 7), status(5, 10, 5, 7)},
        {"no renumbering at 766", 766, status(1, 12, 3, 9), status(1, 12, 6, 9)},
        {"current file untouched", 870, status(2, 12, 3, 9), status(2, 12, 3, 9)},
        {"kind 5 at 209", 209, kind5(0, 6), kind5(0, 7)},
        {"kind 5 system at 209", 209, kind5(2, 6), kind5(5, 6)},
        {"block test flips at 160", 160, kind6(2, 0), kind6(2, 1)},
        {"block test kept at 161", 161, kind6(2, 0), kind6(2, 0)},
        {"other state test at 160", 160, kind6(1, 0), kind6(1, 0)},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        cCond cond = Loaded(c.stored, c.nVersion);
        EXPECT_EQ(cond.m_byKind, c.expected.m_byKind);
        EXPECT_EQ(cond.m_byLeftWho, c.expected.m_byLeftWho);
        EXPECT_EQ(cond.m_byLeftWhat, c.expected.m_byLeftWhat);
        EXPECT_EQ(cond.m_byRightWho, c.expected.m_byRightWho);
        EXPECT_EQ(cond.m_byRightWhat, c.expected.m_byRightWhat);
        EXPECT_EQ(cond.m_byOp, c.expected.m_byOp);
    }
}

TEST(CondListRecord, EarlyGateHasNoListAndIsWrittenBackWithAnEmptyOne)
{
    cCondList stored;
    stored.m_bEnabled = 1;
    stored.m_byMode = 1;
    stored.m_vConds.push_back(Kind(1));   // not written at 765
    const Bytes old = WriteAtVersion(stored, 765);
    EXPECT_EQ(old, cByteBuilder().U32(765).U32(2).U8(1).U8(1).U32(0).Get());

    cCondList gate;
    // A condition already present shows that loading a file without a list empties the old one.
    gate.m_vConds.push_back(Kind(2));
    ASSERT_TRUE(LoadFrom(gate, old));
    EXPECT_EQ(gate.m_bEnabled, 1);
    EXPECT_EQ(gate.m_byMode, 1);
    EXPECT_TRUE(gate.m_vConds.empty());
    EXPECT_EQ(WriteAtCurrent(gate), cByteBuilder().U32(870).U32(2).U8(1).U8(1).U32(0).U32(0).Get());

    stored.m_vConds.push_back(Kind(7));
    cCondList back = Reloaded(stored);
    ASSERT_EQ(back.m_vConds.size(), 2u);
    EXPECT_EQ(back.m_vConds[1].m_byKind, 7);
}

TEST(KeyCondRecord, KeepsTheFileKeyCountAndItsBytes)
{
    // Counts below, at and above the 19 keys a new record has. The written bytes must match the
    // file, so nothing is padded or cut to 19.
    for (uint32_t n : {0u, 3u, 19u, 25u}) {
        SCOPED_TRACE(n);
        cByteBuilder file;
        file.U32(870).U32(5).U8(1).I16(2).I16(30).U8(0).U8(2).U32(0).U32(n);
        for (uint32_t i = 0; i < n; ++i) file.U8(static_cast<uint8_t>(i % 3));
        cKeyCond key;
        ASSERT_TRUE(LoadFrom(key, file.Get()));
        ASSERT_EQ(key.m_vKeys.size(), n);
        if (n > 2) {
            EXPECT_EQ(key.m_vKeys[2], 2);
        }
        EXPECT_EQ(key.m_byMirror, 1);
        EXPECT_EQ(key.m_wMaxFrames, 30);
        EXPECT_EQ(key.m_byMode, 2);
        EXPECT_EQ(WriteAtCurrent(key), file.Get());
    }
}

TEST(KeyCondRecord, KeyCountBeyondTheFileFailsWithoutGrowing)
{
    const Bytes file = cByteBuilder().U32(870).U32(5).U8(0).I16(0).I16(0).U8(0).U8(0).U32(0)
                           .U32(0xFFFFFFF0u).U8(1).Get();
    cKeyCond key;
    // Uses a reader of its own to see which error stopped the load.
    cRecordReader reader = cRecordReader::FromBytes(file);
    key.Load(reader);
    EXPECT_EQ(reader.Error(), RecordError::BadCount);
    // The count is refused before the list is resized, so the 19 keys of a new record are still
    // there.
    EXPECT_EQ(key.m_vKeys.size(), 19u);
}

} // namespace
} // namespace tv::test
