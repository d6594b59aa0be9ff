/*
 * Loads commands written the way older format versions stored them and checks what the loader
 * turns them into. Each case goes through LoadOld, which fills a command in memory, has it written
 * as a file of a given version with a given parameter list, and reads it back. One test drives
 * this from a table and compares type and parameters; the other mostly uses the setup callback to
 * store movement or shot parts and checks those, and also looks at the gate. The cases share no
 * state, so their order is free.
 */
#include <gtest/gtest.h>

#include <functional>

#include "records/flow.h"
#include "records/flow_test_helpers.h"

namespace tv::test {
namespace {

// One row holds what goes into the file, then what must come out. The expected list is compared
// whole, so its length is tested too: {1} becoming {1, 0} means the list was also lengthened.
struct cMigrationCase {
    const char* pszWhat;
    uint32_t nVersion;
    uint8_t nKind;
    uint8_t nType;
    std::vector<int32_t> params;
    uint8_t nExpectType;
    std::vector<int32_t> expected;
};

// Every slot gets a different value, so a parameter that moved can be recognised in the result.
// Seq(1, 3) is {1, 2, 3}.
std::vector<int32_t> Seq(int from, int count)
{
    std::vector<int32_t> v;
    for (int i = 0; i < count; ++i) v.push_back(from + i);
    return v;
}

// The raw list goes to OldCommandFile instead of m_vParams, so a row can use a length its type no
// longer has. The setup callback runs before the file is written, which is how a part gets into
// it. A failed load is reported with EXPECT_TRUE because gtest's ASSERT macros cannot be used in a
// function that returns a value.
cFlowCommand LoadOld(uint8_t kind, uint8_t type, uint32_t version, const std::vector<int32_t>& params,
                     const std::function<void(cFlowCommand&)>& setup = {})
{
    cFlowCommand stored;
    stored.m_byKind = kind;
    stored.m_byType = type;
    if (setup) setup(stored);
    cFlowCommand loaded;
    EXPECT_TRUE(LoadFrom(loaded, OldCommandFile(stored, version, params)));
    return loaded;
}

TEST(CommandMigration, ParametersAndTypesOfOldFiles)
{
    // Some rows sit on either side of a boundary: item type 9 becomes 10 at 733 and stays 9 at
    // 734. Insertions show through Seq: the picture row gains a 1 at index 6, pushing 7 to 10
    // along, while 11 to 14 give way to zeros. The wrapping rows follow from the step size: a turn
    // of 4 becomes 10, so INT32_MAX + 6 ends at INT32_MIN + 5, and a status operation adds 3,
    // which ends at INT32_MIN + 2.
    const cMigrationCase cases[] = {
        // Resized to 5 with the shot command as target, the target renumbered,
        // then the type raised past the inserted vanish command.
        {"arrange at 700", 700, 0, 37, {3, 5, 6, 7}, 38, {11, 8, 6, 7, 0}},
        {"arrange 11 and up rise by 7", 726, 0, 37, {11, 11, 0, 0, 0}, 38, {11, 18, 0, 0, 0}},
        {"arrange other target at 726", 726, 0, 37, {2, 5, 0, 0, 0}, 38, {2, 5, 0, 0, 0}},
        {"arrange target past vanish", 733, 0, 37, {24, 0, 0, 0, 0}, 38, {25, 0, 0, 0, 0}},
        {"item arrange at 700", 700, 1, 22, {3, 10, 6, 7}, 23, {11, 13, 6, 7, 0}},
        {"item type 9 at 733", 733, 1, 9, {1}, 10, {1, 0}},
        {"item type 8 at 733", 733, 1, 8, Seq(1, 5), 8, Seq(1, 5)},
        {"item type 9 kept at 734", 734, 1, 9, {1}, 9, {1, 0, 0}},
        // Step 4, then step 21, then step 24.
        {"set target at 188", 188, 0, 21, Seq(1, 15), 21,
         {0, 1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 0, 1, 12, 13, 0}},
        {"status operation at 200", 200, 0, 22, {0, 0, 0, 1, 7}, 22,
         {0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"status operation at 766", 766, 0, 22, {0, 0, 0, 2, 7, 0, 2, 0, 0, 0, 0, 0, 3}, 22,
         {0, 0, 0, 5, 7, 0, 2, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0}},
        {"summon character at 100", 100, 0, 14, {1, 2, 3}, 14, {}},
        {"flow operation at 202", 202, 0, 16, {1, 2, 3, 4, 5}, 16, {1, 2, 3, 0}},
        {"stage clear at 144", 144, 0, 17, {3}, 17, {4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"play BGM at 165", 165, 0, 35, {4}, 36, {4, 1}},
        {"picture at 193", 193, 0, 31, Seq(1, 14), 32,
         {1, 2, 3, 4, 5, 6, 1, 7, 8, 9, 10, 0, 0, 0, 0}},
        {"screen effect at 194", 194, 0, 30, {5, 6}, 31, {5, 0, 6}},
        {"status operation 2 at 209", 209, 0, 23, {1, 6}, 23, {1, 7, 0, 0, 0}},
        {"graphic change capped at 218", 218, 0, 25, {3, 119, 0}, 26, {3, 119, 0}},
        {"graphic change at 218", 218, 0, 25, {3, 9, 0}, 26, {3, 10, 0}},
        {"message at 544", 544, 0, 19, {3}, 19, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
        {"message at 545 top", 545, 0, 19, {7}, 19, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0}},
        {"stage clear at 721", 721, 0, 17, {2, 1}, 17, {3, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"set target at 766", 766, 0, 21, Seq(1, 16), 21, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"turn at 766", 766, 0, 9, {4}, 9, {10}},
        {"turn kept at 766", 766, 0, 9, {3}, 9, {3}},
        {"current file untouched", 870, 0, 9, {4}, 9, {4}},
        // Stored values at the top of the range wrap as the game's arithmetic does.
        {"stage clear at INT32_MAX", 721, 0, 17, {INT32_MAX}, 17, {INT32_MIN, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"turn at INT32_MAX", 766, 0, 9, {INT32_MAX}, 9, {INT32_MIN + 5}},
        {"graphic change at INT32_MAX", 218, 0, 25, {3, INT32_MAX, 0}, 26, {3, INT32_MIN, 0}},
        {"status operation 2 at INT32_MAX", 209, 0, 23, {1, INT32_MAX}, 23, {1, INT32_MIN, 0, 0, 0}},
        {"status operation at INT32_MAX", 766, 0, 22, {0, 0, 0, INT32_MAX, 7, 0, 2, 0, 0, 0, 0, 0, INT32_MAX},
         22, {0, 0, 0, INT32_MIN + 2, 7, 0, 2, 0, 0, 0, 0, 0, INT32_MIN + 2, 0, 0, 0, 0, 0}},
        {"arrange target at INT32_MAX", 726, 0, 37, {11, INT32_MAX, 0, 0, 0}, 38,
         {11, INT32_MIN, 0, 0, 0}},   // past the first raise it is below every bound
    };
    // The checks in the loop do not abort, so one bad row still lets the rest run, and the trace
    // names the row in the failure message.
    for (const cMigrationCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        cFlowCommand command = LoadOld(c.nKind, c.nType, c.nVersion, c.params);
        EXPECT_EQ(command.m_byType, c.nExpectType);
        EXPECT_EQ(command.m_vParams, c.expected);
    }
}

TEST(CommandMigration, PartsOfOldFiles)
{
    // The three stored values all differ from the expected ones, so the reset is visible; the part
    // itself has to survive it.
    cFlowCommand charge = LoadOld(0, 5, 513, {}, [](cFlowCommand& c) {
        c.m_pMove.Make().m_wAngle = 30;
        c.m_pMove->m_wAnglePerClone = 4;
        c.m_pMove->m_byAngleMirror = 0;
    });
    // Stops the test here if the part is gone, since the lines below dereference it.
    ASSERT_TRUE(charge.m_pMove);
    EXPECT_EQ(charge.m_pMove->m_wAngle, 0);
    EXPECT_EQ(charge.m_pMove->m_wAnglePerClone, 0);
    EXPECT_EQ(charge.m_pMove->m_byAngleMirror, 1);

    // The captures are copies by name: clang 14 cannot capture a structured binding.
    for (auto [mode, expected] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{3, 6}}) {
        // The renumbering is not one shift for all modes: 1 stays 1, while 2 and 3 rise by three
        // to 5 and 6.
        cFlowCommand warp = LoadOld(0, 20, 766, {}, [mode = mode](cFlowCommand& c) {
            c.m_pMove.Make().m_byDirMode = static_cast<uint8_t>(mode);
        });
        EXPECT_EQ(warp.m_pMove->m_byDirMode, expected);
    }

    // The graphic in the shot part follows the same rule as the graphic change parameter in the
    // table above: 5 moves up to 6, and 119 stays where it is.
    for (auto [graphic, expected] : {std::pair{5, 6}, std::pair{119, 119}}) {
        cFlowCommand shot = LoadOld(0, 11, 219, {}, [graphic = graphic](cFlowCommand& c) {
            c.m_pShot.Make().m_wGraphic = static_cast<uint16_t>(graphic);
        });
        EXPECT_EQ(shot.m_pShot->m_wGraphic, expected);
    }

    // No gate is stored here, yet at 763 the loader supplies one that is disabled and has no
    // conditions. From 764 on a zero flag means no gate, which command_record_test.cpp checks.
    cFlowCommand flowOp = LoadOld(0, 16, 763, {1, 2, 3, 4});
    ASSERT_TRUE(flowOp.m_pCondList);
    EXPECT_EQ(flowOp.m_pCondList->m_bEnabled, 0);
    EXPECT_TRUE(flowOp.m_pCondList->m_vConds.empty());
    EXPECT_EQ(flowOp.m_vParams, (std::vector<int32_t>{1, 2, 3, 4}));   // p3 is reset below 760 only

    // Commands without the part the step needs are left alone, not crashed on.
    cFlowCommand bare = LoadOld(0, 11, 219, {});
    EXPECT_FALSE(bare.m_pShot);
}

} // namespace
} // namespace tv::test
