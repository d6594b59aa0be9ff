/*
 * Checks what becomes of a flow between being stored and being read back: old trigger numbers are
 * renumbered, missing fields become zero, the name is dropped and nested lists keep their order.
 * Records travel through bytes in memory, so writer and reader are tested together. Pruning of
 * test-play flows is tried on a plain list first, then as part of loading a command, where two
 * global switches can turn it off.
 */
#include <gtest/gtest.h>

#include "records/flow.h"
#include "records/flow_test_helpers.h"
#include "shell/main_window.h"

namespace tv::test {
namespace {

// Writing at an old version stores the trigger number as it stands, so the renumbering seen by the
// tests comes from loading. A failed load is recorded, but the flow is still returned.
cFlow Loaded(cFlow stored, uint32_t version)
{
    cFlow loaded;
    EXPECT_TRUE(LoadFrom(loaded, WriteAtVersion(stored, version)));
    return loaded;
}

TEST(FlowRecord, TriggerRenumberingOfOldFiles)
{
    struct cCase {
        uint32_t nVersion;
        uint8_t nTrigger;
        uint8_t nSwitch;
        uint8_t nExpectTrigger;
        uint8_t nExpectSwitch;
    };
    // The shifts add up with age: 11 becomes 14 from version 131 but 13 from 132, and 5 becomes 7
    // from 163 but stays 5 from 164. At 700, 18 moves to 21 while 17 stays; at 762, 18 stays too.
    const cCase cases[] = {
        {130, 12, 4, 15, 0},   // 13, then 15; not always-running: switch dropped
        {130, 0, 4, 0, 4},     // always-running keeps its switch
        {131, 11, 0, 14, 0},
        {132, 11, 0, 13, 0},
        {163, 5, 2, 7, 2},
        {164, 5, 2, 5, 2},
        {700, 18, 1, 21, 1},
        {700, 17, 1, 17, 1},
        {761, 19, 0, 22, 0},
        {762, 18, 0, 18, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nVersion << " trigger " << int(c.nTrigger));
        cFlow stored;
        stored.m_byTrigger = c.nTrigger;
        stored.m_bySwitch = c.nSwitch;
        cFlow flow = Loaded(stored, c.nVersion);
        EXPECT_EQ(flow.m_byTrigger, c.nExpectTrigger);
        EXPECT_EQ(flow.m_bySwitch, c.nExpectSwitch);
    }
}

TEST(FlowRecord, TargetFieldsAbsentFromOlderFilesLoadAsZero)
{
    cFlow stored;
    stored.m_byTargetSet = 1;
    stored.m_byTargetSlot = 2;
    // Differs from the default of 3, so finding 7 again proves that the value was read from the
    // bytes.
    stored.m_byKeyGap = 7;
    stored.m_byKeyHold = 1;
    cFlow flow = Loaded(stored, 761);
    EXPECT_EQ(flow.m_byTargetSet, 0);
    EXPECT_EQ(flow.m_byTargetSlot, 0);
    EXPECT_EQ(flow.m_byKeyGap, 7);
    EXPECT_EQ(flow.m_byKeyHold, 1);
    flow = Loaded(stored, 766);
    EXPECT_EQ(flow.m_byTargetSet, 1);
    EXPECT_EQ(flow.m_byTargetSlot, 0);
}

TEST(FlowRecord, NameIsDroppedOnLoadAndSavedEmpty)
{
    cFlow stored;
    stored.m_strName = "ジャンプ";
    stored.m_byId = 2;
    cFlow flow = Loaded(stored, 870);
    EXPECT_EQ(flow.m_strName, "");
    EXPECT_EQ(flow.m_byId, 2);
    const Bytes saved = WriteAtCurrent(flow);
    // Body: N, 10 bytes, M = 1, the empty string, then three empty lists.
    EXPECT_EQ(saved, cByteBuilder().U32(870).U32(10).U8(2).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0)
                         .U8(0).U8(3).U8(0).U32(1).U32(1).U32(0).U32(0).U32(0).Get());
}

TEST(FlowRecord, ListsRoundTripInOrder)
{
    cFlow stored;
    stored.m_vConds.resize(2);
    stored.m_vConds[1].m_byKind = 3;
    stored.m_vKeyConds.resize(1);
    stored.m_vKeyConds[0].m_vKeys[18] = 1;
    stored.m_vCommands.resize(2);
    stored.m_vCommands[1].m_byType = 9;
    // Saving fits the parameter list to the command's type, so this needs a type with one
    // parameter for the single value to survive.
    stored.m_vCommands[1].m_vParams = {4};
    cFlow flow = Reloaded(stored);
    ASSERT_EQ(flow.m_vConds.size(), 2u);
    EXPECT_EQ(flow.m_vConds[1].m_byKind, 3);
    ASSERT_EQ(flow.m_vKeyConds.size(), 1u);
    EXPECT_EQ(flow.m_vKeyConds[0].m_vKeys[18], 1);
    ASSERT_EQ(flow.m_vCommands.size(), 2u);
    EXPECT_EQ(flow.m_vCommands[1].m_vParams, std::vector<int32_t>{4});
}

// Ids count from 1 in list order, so the ids left after pruning name the original positions.
std::vector<cFlow> MarkedFlows(std::initializer_list<int> marks)
{
    std::vector<cFlow> flows;
    uint8_t id = 1;
    for (int mark : marks) {
        flows.emplace_back();
        flows.back().m_byId = id++;
        flows.back().m_byTestPlayOnly = static_cast<uint8_t>(mark);
    }
    return flows;
}

std::vector<int> Ids(const std::vector<cFlow>& flows)
{
    std::vector<int> ids;
    for (const cFlow& flow : flows) ids.push_back(flow.m_byId);
    return ids;
}

TEST(FlowPruning, RemovesMarkedFlowsKeepingOrder)
{
    // Two marked flows in a row catch a loop that erases one and then steps over the next.
    std::vector<cFlow> flows = MarkedFlows({1, 1, 0});
    PruneTestPlayFlows(flows);
    EXPECT_EQ(Ids(flows), std::vector<int>{3});
    // Positions 2, 4 and 5 are marked and go, leaving 1, 3 and 6; the mark 2 shows that values
    // other than 1 count too.
    flows = MarkedFlows({0, 2, 0, 1, 1, 0});
    PruneTestPlayFlows(flows);
    EXPECT_EQ(Ids(flows), (std::vector<int>{1, 3, 6}));
}

TEST(FlowPruning, CommandLoadPrunesItsFlowsUnlessTestPlayOrTheSwitchKeepsThem)
{
    cFlowCommand stored;
    stored.m_byKind = 1;
    stored.m_byType = 1;   // flow change
    stored.m_vFlows = MarkedFlows({1, 0, 1});
    const Bytes file = WriteAtCurrent(stored);

    struct cCase {
        int32_t bFromEditor;
        int32_t bKeep;
        std::vector<int> expected;
    };
    const cCase cases[] = {
        {0, 0, {2}},
        {1, 0, {1, 2, 3}},
        {0, 1, {1, 2, 3}},
    };
    // The switches are globals that other tests share, so they are reset at the end. The loop uses
    // EXPECT, which doesn't leave the function early and skip that.
    const int32_t savedEditor = g_bFromEditor;
    for (const cCase& c : cases) {
        g_bFromEditor = c.bFromEditor;
        g_bKeepTestPlayFlows = c.bKeep;
        cFlowCommand command;
        EXPECT_TRUE(LoadFrom(command, file));
        EXPECT_EQ(Ids(command.m_vFlows), c.expected);
    }
    g_bFromEditor = savedEditor;
    g_bKeepTestPlayFlows = 0;
}

} // namespace
} // namespace tv::test
