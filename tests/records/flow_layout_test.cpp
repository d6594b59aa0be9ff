/*
 * Holds the stored layout of the flow-related records fixed for current and older format versions.
 * Each table row builds a default record, asks for its field and string counts at a version, then
 * writes the body and measures it, so the counts and the writer check each other. One condition is
 * also compared byte for byte, since a size can't show two swapped fields of equal width. The last
 * test covers the starting values of new records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "records/cond.h"
#include "records/flow.h"
#include "records/move_shot.h"
#include "records/record_test_util.h"

namespace tv::test {
namespace {

struct cLayoutCase {
    const char* pszClass;
    std::function<std::unique_ptr<cDataRecord>()> make;
    uint32_t nVersion;
    uint32_t nFields;
    uint32_t nStrings;
    size_t nBodyBytes;   // u32 N, fields, u32 M, strings of a default record
};

// Gives every record class the same function type so that one table can hold them all; each call
// builds a fresh default record.
template <class T>
std::function<std::unique_ptr<cDataRecord>()> Maker()
{
    return [] { return std::make_unique<T>(); };
}

size_t BodyBytes(cDataRecord& record, uint32_t version)
{
    cRecordWriter writer(version);
    record.SaveBody(writer);
    // The writer's size includes the four-byte version word in front of the body, which the
    // expected sizes leave out.
    return writer.Size() - 4;
}

TEST(FlowRecordLayout, FieldsStringsAndBodySizeByVersion)
{
    // Neighbouring versions mark where fields came in: cCond grows from 7 to 17 between 109 and
    // 110. For cFlow at 870, 4 + 10 one-byte fields + 4 + 4 for the empty string gives 22. Nested
    // lists lie outside the body, so the 19 keys of cKeyCond are not in its 15 bytes.
    const cLayoutCase cases[] = {
        {"cCond", Maker<cCond>(), 870, 17, 0, 36},
        {"cCond", Maker<cCond>(), 110, 17, 0, 36},
        {"cCond", Maker<cCond>(), 109, 7, 0, 20},
        {"cCond", Maker<cCond>(), 43, 7, 0, 20},
        {"cCond", Maker<cCond>(), 42, 6, 0, 19},
        {"cCondList", Maker<cCondList>(), 870, 2, 0, 10},
        {"cKeyCond", Maker<cKeyCond>(), 870, 5, 0, 15},
        {"cFlow", Maker<cFlow>(), 870, 10, 1, 22},
        {"cFlow", Maker<cFlow>(), 767, 10, 1, 22},
        {"cFlow", Maker<cFlow>(), 766, 9, 1, 21},
        {"cFlow", Maker<cFlow>(), 761, 8, 1, 20},
        {"cFlow", Maker<cFlow>(), 675, 8, 0, 16},
        {"cFlowCommand", Maker<cFlowCommand>(), 870, 8, 1, 24},
        {"cFlowCommand", Maker<cFlowCommand>(), 100, 8, 1, 24},
        {"cEdMove", Maker<cEdMove>(), 870, 33, 0, 61},
        {"cEdMove", Maker<cEdMove>(), 766, 32, 0, 60},
        {"cEdMove", Maker<cEdMove>(), 161, 30, 0, 58},
        {"cEdMove", Maker<cEdMove>(), 158, 29, 0, 57},
        {"cEdMove", Maker<cEdMove>(), 157, 28, 0, 56},
        {"cEdShot", Maker<cEdShot>(), 870, 64, 0, 105},
        {"cEdShot", Maker<cEdShot>(), 766, 62, 0, 103},
        {"cEdShot", Maker<cEdShot>(), 761, 60, 0, 101},
        {"cEdShot", Maker<cEdShot>(), 670, 59, 0, 100},
        {"cEdShot", Maker<cEdShot>(), 635, 58, 0, 99},
        {"cEdShot", Maker<cEdShot>(), 212, 55, 0, 94},
        {"cEdShot", Maker<cEdShot>(), 210, 54, 0, 93},
        {"cEdShot", Maker<cEdShot>(), 196, 53, 0, 92},
        {"cEdShot", Maker<cEdShot>(), 157, 52, 0, 91},
    };
    for (const cLayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pszClass << " at " << c.nVersion);
        std::unique_ptr<cDataRecord> record = c.make();
        EXPECT_EQ(record->FieldCount(c.nVersion), c.nFields);
        EXPECT_EQ(record->StringCount(c.nVersion), c.nStrings);
        EXPECT_EQ(BodyBytes(*record, c.nVersion), c.nBodyBytes);
    }
}

TEST(FlowRecordLayout, ConditionIsByteExactInFileOrder)
{
    cCond cond;
    cond.m_byKind = 4;
    // Four different bytes, so a wrong byte order would show.
    cond.m_nValue = 0x11223344;
    cond.m_nRandMin = -1;
    cond.m_nRandMax = 2;
    cond.m_byLeftWho = 3;
    cond.m_byLeftWhat = 4;
    cond.m_byLeftKind = 1;
    cond.m_byLeftVarKind = 1;
    cond.m_wIndex = 500;
    cond.m_byRightSource = 2;
    cond.m_byRightWho = 5;
    cond.m_byRightWhat = 6;
    cond.m_byRightVarKind = 1;
    cond.m_wRightIndex = -7;
    cond.m_byOp = 6;
    cond.m_byPercent = 1;
    cond.m_byShape = 2;
    // 870 is the version word, 17 the field count and the last zero the string count. Without the
    // version word that is 4 + 28 + 4 = 36 bytes, as in the table.
    const Bytes golden = cByteBuilder()
        .U32(870).U32(17).U8(4).I32(0x11223344).I32(-1).I32(2).U8(3).U8(4).U8(1).U8(1).I16(500)
        .U8(2).U8(5).U8(6).U8(1).I16(-7).U8(6).U8(1).U8(2).U32(0)
        .Get();
    EXPECT_EQ(WriteAtCurrent(cond), golden);
}

TEST(FlowRecordLayout, DefaultsOfNewParts)
{
    // Several members start at 1 or higher, so a zeroed record is not the same as a new one.
    cEdMove move;
    EXPECT_EQ(move.m_byAngleMirror, 1);
    EXPECT_EQ(move.m_byUseX, 1);
    EXPECT_EQ(move.m_byUseY, 1);
    EXPECT_EQ(move.m_byArrive, 1);
    EXPECT_EQ(move.m_byMirrorX, 1);
    EXPECT_EQ(move.m_byReverseOnTurn, 1);
    EXPECT_EQ(move.m_wSpeed, 10);
    EXPECT_EQ(move.m_dBrake, 1.0);
    cEdShot shot;
    EXPECT_EQ(shot.m_byAngleMirror, 1);
    EXPECT_EQ(shot.m_byMirrorX, 1);
    EXPECT_EQ(shot.m_byShooterGroup, 1);
    EXPECT_EQ(shot.m_bySize, 1);
    cFlowCommand command;
    EXPECT_EQ(command.m_bySoundOnScreen, 1);
    // One part being set is enough to make the expression true and fail the check.
    EXPECT_FALSE(command.m_pMove || command.m_pShot || command.m_pCondList);
    cFlow flow;
    EXPECT_EQ(flow.m_byKeyGap, 3);
    EXPECT_EQ(cKeyCond().m_vKeys, std::vector<uint8_t>(19, 0));
}

} // namespace
} // namespace tv::test
