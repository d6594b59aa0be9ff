/*
 * Pins the byte layout of data records and the rules for loading, clearing and copying them.
 * Records are built in memory or as bytes with cByteBuilder, go through a cRecordReader or a write
 * helper, and are compared as members or as whole files. The layout is a version word, a field
 * count and the fields, a string count and the strings, then lists and optional parts. The version
 * decides which members are in the file.
 */
#include <gtest/gtest.h>

#include "records/data_record.h"
#include "records/record_test_util.h"
#include "records/test_records.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

// One string, for the string layout cases.
class cTextRec : public cTypedRecord<cTextRec> {
public:
    std::string m_strText;
    void Fields(cFieldVisitor& v, uint32_t) override { v.Str(m_strText); }
};

// Leaves m_nAdded and m_strNote at their defaults, 77 and empty, which the golden bytes then show.
cVersionedRec SampleVersioned()
{
    cVersionedRec rec;
    rec.m_nA = 1;
    rec.m_nB = 2;
    rec.m_dC = 0.5;
    rec.m_Arr[0] = 7;
    rec.m_Arr[1] = 8;
    rec.m_Arr[2] = 9;
    rec.m_strName = "ab";
    return rec;
}

// The array counts as one field, so seven stored numbers make a count of 5. Values follow each
// other without padding, the 8-byte double straight after the 2-byte m_nB.
Bytes Versioned870Golden(int32_t added, const std::string& note)
{
    return cByteBuilder()
        .U32(870).U32(5).I32(1).I16(2).F64(0.5).U8(7).U8(8).U8(9).I32(added)
        .U32(2).Str("ab").Str(note)
        .Get();
}

TEST(DataRecordStream, CurrentVersionLayoutIsByteExactAndRoundTrips)
{
    cVersionedRec rec = SampleVersioned();
    const Bytes golden = Versioned870Golden(77, "");
    EXPECT_EQ(golden, WriteAtCurrent(rec));

    cVersionedRec loaded;
    cRecordReader reader = cRecordReader::FromBytes(golden);
    loaded.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(golden, WriteAtCurrent(loaded));
}

TEST(DataRecordStream, OldVersionLoadsIntoRegisteredMembersAndSavesAs870)
{
    // Version 400: the dropped field is still there, the 600 additions are not.
    const Bytes old = cByteBuilder()
        .U32(400).U32(5).I32(1).U32(0xDEADBEEF).I16(2).F64(0.5).U8(7).U8(8).U8(9)
        .U32(1).Str("ab")
        .Get();
    cVersionedRec rec;
    // Not the default 77, so a value kept can be told from a value reset.
    rec.m_nAdded = 5;
    rec.m_strNote = "keep";
    cRecordReader reader = cRecordReader::FromBytes(old);
    rec.Load(reader);
    ASSERT_TRUE(reader.Ok());
    // The whole file must be used up: the dropped number is skipped by its 4 bytes, or m_nB would
    // be read from them.
    EXPECT_EQ(reader.Offset(), old.size());
    EXPECT_EQ(1, rec.m_nA);
    EXPECT_EQ(2, rec.m_nB);
    EXPECT_EQ(0.5, rec.m_dC);
    EXPECT_EQ(9, rec.m_Arr[2]);
    EXPECT_EQ(5, rec.m_nAdded);       // not in the file: keeps its value
    EXPECT_EQ("keep", rec.m_strNote);
    EXPECT_EQ(Versioned870Golden(5, "keep"), WriteAtCurrent(rec));

    // The fixture writer makes the same old layout (the dropped field as zeros).
    Bytes rewritten = WriteAtVersion(rec, 400);
    Bytes expected = old;
    // Version, field count and m_nA take 4 bytes each, so the dropped field is bytes 12 to 15.
    std::fill(expected.begin() + 12, expected.begin() + 16, 0);
    EXPECT_EQ(expected, rewritten);
}

TEST(DataRecordStream, FewerFieldsInFileLeaveTheRestAlone)
{
    // The counts in the file set how far reading goes: two fields are taken, then a string count
    // of 0, so m_dC and the name keep what they held.
    const Bytes file = cByteBuilder().U32(870).U32(2).I32(-3).I16(4).U32(0).Get();
    cVersionedRec rec = SampleVersioned();
    cRecordReader reader = cRecordReader::FromBytes(file);
    rec.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(-3, rec.m_nA);
    EXPECT_EQ(4, rec.m_nB);
    EXPECT_EQ(0.5, rec.m_dC);
    EXPECT_EQ("ab", rec.m_strName);
}

TEST(DataRecordStream, StringLayouts)
{
    struct Case {
        const char* name;
        std::string held;
        Bytes stored;
        std::string heldAfterSave;
    };
    // The stored length includes the closing zero, so one character gives 2. The empty string is
    // the exception: the word 1 with no byte behind it. 表 has two bytes in Shift-JIS, the second
    // being the backslash value 0x5C, and is stored with length 3.
    const Case cases[] = {
        {"empty", "", cByteBuilder().U32(1).Get(), ""},
        {"one char", "a", cByteBuilder().U32(2).U8('a').U8(0).Get(), "a"},
        {"embedded zero cut on save", std::string("a\0b", 3), cByteBuilder().U32(2).U8('a').U8(0).Get(), "a"},
        {"shift-jis kept as bytes", "表", cByteBuilder().U32(3).Text("表").U8(0).Get(), "表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cTextRec rec;
        rec.m_strText = c.held;
        Bytes expected = cByteBuilder().U32(870).U32(0).U32(1).Get();
        expected.insert(expected.end(), c.stored.begin(), c.stored.end());
        EXPECT_EQ(expected, WriteAtCurrent(rec));
        // The save shortens the member itself, not just the bytes it writes.
        EXPECT_EQ(c.heldAfterSave, rec.m_strText);
    }
}

TEST(DataRecordStream, StringsReadCutAtZeroAndLoseCarriageReturns)
{
    struct Case {
        const char* name;
        Bytes stored;
        std::string held;
    };
    // Lengths 0 and 1 both mean empty, with nothing behind them. A missing closing zero is
    // accepted: length 2 with xy gives both characters.
    const Case cases[] = {
        {"length 0 is empty", cByteBuilder().U32(0).Get(), ""},
        {"length 1 is empty", cByteBuilder().U32(1).Get(), ""},
        {"CR LF held as LF", cByteBuilder().Str("a\r\nb").Get(), "a\nb"},
        {"embedded zero", cByteBuilder().U32(4).Text(std::string("a\0b\0", 4)).Get(), "a"},
        {"no terminator", cByteBuilder().U32(2).Text("xy").Get(), "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = cByteBuilder().U32(870).U32(0).U32(1).Get();
        file.insert(file.end(), c.stored.begin(), c.stored.end());
        cTextRec rec;
        // Old text shows that an empty string in the file replaces the member.
        rec.m_strText = "old";
        cRecordReader reader = cRecordReader::FromBytes(file);
        rec.Load(reader);
        ASSERT_TRUE(reader.Ok());
        EXPECT_EQ(c.held, rec.m_strText);
    }
}

TEST(DataRecordOps, ClearAndCopyValuesTouchRegisteredMembersOnly)
{
    cVersionedRec rec = SampleVersioned();
    rec.m_strNote = "n";
    rec.m_nRuntime = 42;
    rec.Clear();
    EXPECT_EQ(0, rec.m_nA);
    // Clear writes zeros, not defaults, so this goes to 0 and not to 77. m_nRuntime is not
    // registered, so neither Clear nor CopyValues reaches it.
    EXPECT_EQ(0, rec.m_nAdded);
    EXPECT_EQ(0, rec.m_Arr[1]);
    EXPECT_EQ("", rec.m_strName);
    EXPECT_EQ("", rec.m_strNote);
    EXPECT_EQ(42, rec.m_nRuntime);

    cVersionedRec source = SampleVersioned();
    source.m_nRuntime = 9;
    EXPECT_TRUE(rec.CopyValues(source));
    EXPECT_EQ(WriteAtCurrent(source), WriteAtCurrent(rec));
    EXPECT_EQ(42, rec.m_nRuntime);

    cTextRec other;
    other.m_strText = "x";
    // A source of another record class is refused and the target keeps its text.
    EXPECT_FALSE(other.CopyValues(source));
    EXPECT_EQ("x", other.m_strText);
}

TEST(DataRecordOps, CopiesAreIndependentDownToOptionalParts)
{
    cNode source;
    source.m_nValue = 1;
    source.m_pExtra.Make().m_nValue = 2;
    source.m_Children.resize(1);

    // The optional part is copied with its contents; sharing it would let the 20 below reach the
    // source.
    cNode copy = source;
    copy.m_nValue = 10;
    copy.m_pExtra->m_nValue = 20;
    copy.m_Children[0].m_nValue = 30;
    EXPECT_EQ(2, source.m_pExtra->m_nValue);
    EXPECT_EQ(0, source.m_Children[0].m_nValue);

    const Bytes saved = WriteAtCurrent(copy);
    cNode reloaded;
    cRecordReader reader = cRecordReader::FromBytes(saved);
    reloaded.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(10, reloaded.m_nValue);
    ASSERT_TRUE(reloaded.m_pExtra);
    EXPECT_EQ(20, reloaded.m_pExtra->m_nValue);
    EXPECT_EQ(30, reloaded.m_Children[0].m_nValue);
}

TEST(DataRecordOps, FieldPositionsFollowTheVersion)
{
    cVersionedRec rec;
    EXPECT_EQ(5u, rec.FieldCount(400));
    EXPECT_EQ(1u, rec.StringCount(400));
    EXPECT_EQ(5u, rec.FieldCount(870));
    EXPECT_EQ(2u, rec.StringCount(870));
    const std::vector<FieldRef> old = rec.FieldRefs(400);
    // The dropped field keeps its place as an entry without data, so the array sits at index 4 for
    // version 400 and at 3 for the current one.
    EXPECT_EQ(nullptr, old[1].pData);   // the dropped field
    const std::vector<FieldRef> now = rec.FieldRefs();
    EXPECT_EQ(static_cast<void*>(rec.m_Arr), now[3].pData);
    EXPECT_EQ(3u, now[3].nCount);
    EXPECT_EQ(1u, now[3].nSize);
    EXPECT_EQ(static_cast<void*>(&rec.m_nAdded), now[4].pData);
}

// m_nAdded tells where an element came from: 5 was already in the list, 9 is the given fresh
// element, 77 is a newly constructed one. Version 400 has no such field, so loading does not
// overwrite the sign.
TEST(RecordLists, RefillStartsFreshResizeKeepsExistingElements)
{
    std::vector<cVersionedRec> written(2);
    written[0].m_nA = 100;
    written[1].m_nA = 200;
    cRecordWriter writer(400);   // before m_nAdded existed
    SaveRecordList(writer, written);

    auto existing = [] {
        std::vector<cVersionedRec> list(3);
        for (auto& e : list) e.m_nAdded = 5;
        return list;
    };
    {
        std::vector<cVersionedRec> list = existing();
        cRecordReader reader = cRecordReader::FromBytes(writer.Bytes());
        ASSERT_TRUE(LoadRecordListRefill(reader, list));
        ASSERT_EQ(2u, list.size());
        EXPECT_EQ(200, list[1].m_nA);
        EXPECT_EQ(77, list[0].m_nAdded);   // a fresh element's default
    }
    {
        std::vector<cVersionedRec> list = existing();
        cVersionedRec fresh;
        fresh.m_nAdded = 9;
        cRecordReader reader = cRecordReader::FromBytes(writer.Bytes());
        ASSERT_TRUE(LoadRecordListResize(reader, list, fresh));
        ASSERT_EQ(2u, list.size());
        EXPECT_EQ(100, list[0].m_nA);
        EXPECT_EQ(5, list[0].m_nAdded);    // loaded over, not reset
    }
    {
        // One element for two in the file: index 0 is loaded over, index 1 is appended.
        std::vector<cVersionedRec> list(1);
        cVersionedRec fresh;
        fresh.m_nAdded = 9;
        cRecordReader reader = cRecordReader::FromBytes(writer.Bytes());
        ASSERT_TRUE(LoadRecordListResize(reader, list, fresh));
        ASSERT_EQ(2u, list.size());
        EXPECT_EQ(77, list[0].m_nAdded);
        EXPECT_EQ(9, list[1].m_nAdded);    // grown from the given element
    }
}

TEST(RecordLists, OptionalPartFlagAndPlainList)
{
    cNode node;
    // The zeros after the value are the string count, the child count and the flag of the optional
    // part; the list of plain numbers comes last.
    node.m_Ints = {-1, 2};
    EXPECT_EQ(cByteBuilder().U32(870).U32(1).I32(0).U32(0).U32(0).U32(0).U32(2).I32(-1).I32(2).Get(),
              WriteAtCurrent(node));

    // A zero flag empties a part that was there; a nonzero one makes a fresh part.
    const Bytes without = cByteBuilder().U32(870).U32(1).I32(3).U32(0).U32(0).U32(0).U32(0).Get();
    cNode target;
    target.m_pExtra.Make().m_nValue = 4;
    cRecordReader reader = cRecordReader::FromBytes(without);
    target.Load(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_FALSE(target.m_pExtra);

    // A nested record carries no version word: its five zeros are fields, strings, children, flag
    // and numbers.
    const Bytes with = cByteBuilder()
        .U32(870).U32(1).I32(3).U32(0).U32(0)
        .U32(7).U32(0).U32(0).U32(0).U32(0).U32(0)   // flag 7, then a node with no fields
        .U32(0).Get();
    cNode second;
    second.m_pExtra.Make().m_nValue = 4;
    reader = cRecordReader::FromBytes(with);
    second.Load(reader);
    ASSERT_TRUE(reader.Ok());
    ASSERT_TRUE(second.m_pExtra);
    // 0 belongs to the new part; loading into the old one would have left 4.
    EXPECT_EQ(0, second.m_pExtra->m_nValue);
}

TEST(RecordLists, NestingUpToTheLimitLoadsDeeperFails)
{
    cNode deepest = MakeChain(kMaxRecordDepth);
    cNode loaded;
    cRecordReader reader = cRecordReader::FromBytes(WriteAtCurrent(deepest));
    // Puts the top record inside one nesting level before loading, so a chain of kMaxRecordDepth
    // is tested right at the limit.
    cNestGuard top(reader);
    loaded.Load(reader);
    EXPECT_TRUE(reader.Ok());

    cNode tooDeep = MakeChain(kMaxRecordDepth + 1);
    cRecordReader deep = cRecordReader::FromBytes(WriteAtCurrent(tooDeep));
    cNestGuard top2(deep);
    loaded.Load(deep);
    EXPECT_EQ(RecordError::TooDeep, deep.Error());
}

} // namespace
} // namespace tv::test
