/*
 * Tests the whole command record: writing and reading it, copying it, repairing it and refusing
 * damaged input. FullCommand supplies a command with every part and a nested flow, and comparing
 * the bytes of WriteAtCurrent stands in for comparing fields. The validation tests set up list or
 * palette counts first, then call Validate or ValidatePalette and look at the repaired values. The
 * last group feeds truncated, lying or deeply nested bytes to the loader, and where the kind of
 * failure matters it uses a cRecordReader directly to read the error.
 */
#include <gtest/gtest.h>

#include "records/flow.h"
#include "records/flow_test_helpers.h"

namespace tv::test {
namespace {

// A command with every optional part, a text and a nested flow that has commands
// of its own.
cFlowCommand FullCommand()
{
    cFlowCommand command;
    // Type and list length have to agree, because loading resizes the list to the count of its
    // type. A fifth value here would be lost and the round trip would no longer match.
    command.m_byType = 16;   // flow operation: 4 parameters
    command.m_vParams = {1, 2, 3, 4};
    command.m_strText = "テキスト";
    command.m_wTime = 30;
    command.m_wTimePerClone = 5;
    command.m_byParallel = 1;
    command.m_wSound = 2;
    command.m_bySoundOnScreen = 0;
    command.m_wAnime = 3;
    // Make returns a reference to the part the command now holds, so the values below are written
    // straight into the command.
    cEdMove& move = command.m_pMove.Make();
    move.m_wAngle = -45;
    move.m_dBrake = 0.25;
    move.m_byTargetSlot = 3;
    cEdShot& shot = command.m_pShot.Make();
    shot.m_wFormationParam[2] = 9;
    shot.m_nPower = 123456;
    shot.m_byImpact = -5;
    shot.m_byAttackFlowId = 26;
    cCondList& gate = command.m_pCondList.Make();
    gate.m_bEnabled = 1;
    gate.m_vConds.resize(1);
    gate.m_vConds[0].m_byKind = 2;
    gate.m_vConds[0].m_nValue = -8;

    // Built from the inside out: each push_back stores a copy, so the inner command must be
    // complete before it goes into the flow, and the flow before it goes into the command.
    cFlow nested;
    nested.m_byId = 5;
    nested.m_byTrigger = 22;
    nested.m_vKeyConds.resize(1);
    nested.m_vKeyConds[0].m_vKeys[3] = 2;
    cFlowCommand inner;
    inner.m_byType = 10;   // jump: 5 parameters
    inner.m_vParams = {7, 0, 0, 0, 1};
    inner.m_pShot.Make().m_wGraphic = 44;
    nested.m_vCommands.push_back(inner);
    command.m_vFlows.push_back(nested);
    return command;
}

// The references are not const because writing may repair the object it writes.
void ExpectSameCommand(cFlowCommand& a, cFlowCommand& b)
{
    // Equal when they write the same bytes, parts and nested flows included.
    EXPECT_EQ(WriteAtCurrent(a), WriteAtCurrent(b));
}

TEST(CommandRecord, FullCommandRoundTripsAtTheCurrentVersion)
{
    // Equal bytes alone would not reveal a field that both the writer and the reader skip, so
    // single values from each part and from the nested command are checked as well.
    cFlowCommand stored = FullCommand();
    const Bytes file = WriteAtCurrent(stored);
    cFlowCommand loaded;
    ASSERT_TRUE(LoadFrom(loaded, file));
    EXPECT_EQ(WriteAtCurrent(loaded), file);
    // The part and size assertions come before the lines that dereference or index what they
    // check.
    ASSERT_TRUE(loaded.m_pMove && loaded.m_pShot && loaded.m_pCondList);
    EXPECT_EQ(loaded.m_strText, "テキスト");
    EXPECT_EQ(loaded.m_pMove->m_dBrake, 0.25);
    EXPECT_EQ(loaded.m_pShot->m_byImpact, -5);
    EXPECT_EQ(loaded.m_pCondList->m_vConds.at(0).m_nValue, -8);
    ASSERT_EQ(loaded.m_vFlows.size(), 1u);
    EXPECT_EQ(loaded.m_vFlows[0].m_byTrigger, 22);
    ASSERT_EQ(loaded.m_vFlows[0].m_vCommands.size(), 1u);
    EXPECT_EQ(loaded.m_vFlows[0].m_vCommands[0].m_vParams, (std::vector<int32_t>{7, 0, 0, 0, 1}));
    EXPECT_EQ(loaded.m_vFlows[0].m_vCommands[0].m_pShot->m_wGraphic, 44);
}

TEST(CommandRecord, CopiesNeverShareParts)
{
    cFlowCommand source = FullCommand();
    // The bytes are taken before any copy exists; at the end they show whether a change to a copy
    // reached the source.
    const Bytes before = WriteAtCurrent(source);
    cFlowCommand copy = source;
    ExpectSameCommand(copy, source);
    // One change for each part and one in the nested command, since a copy could be deep at the
    // top and still share something further down.
    copy.m_pMove->m_wAngle = 90;
    copy.m_pShot->m_nPower = 1;
    copy.m_pCondList->m_vConds.clear();
    copy.m_vFlows[0].m_vCommands[0].m_pShot->m_wGraphic = 1;

    cFlowCommand assigned;
    // The destination already owns a movement part, so the assignment has to replace one and not
    // just fill an empty slot.
    assigned.m_pMove.Make();
    assigned = source;
    assigned.m_pMove->m_wSpeed = 99;
    EXPECT_EQ(WriteAtCurrent(source), before);

    // A source without parts empties the destination's.
    cFlowCommand bare;
    assigned = bare;
    EXPECT_FALSE(assigned.m_pMove || assigned.m_pShot || assigned.m_pCondList);
}

TEST(CommandRecord, CommandWithoutPartsWritesThreeZeroFlags)
{
    cFlowCommand command;
    command.m_byType = 1;
    // After the version and the field count of 8 come eight scalars. Only two are nonzero: the
    // type set above and the seventh, which is 1 in a new command. An absent part costs just its
    // four-byte flag.
    const Bytes expected = cByteBuilder()
        .U32(870).U32(8).U8(0).U8(1).I16(0).I16(0).U8(0).I16(0).U8(1).I16(0).U32(1).U32(1)
        .U32(0).U32(0).U32(0)   // movement, shot, gate
        .U32(0)                 // nested flows
        .U32(0)                 // parameters
        .Get();
    EXPECT_EQ(WriteAtCurrent(command), expected);
}

TEST(CommandRecord, GateFlagZeroLeavesNoGate)
{
    cFlowCommand stored;
    stored.m_byType = 16;
    cFlowCommand command;
    // The gate exists before the load, so the zero flag has to remove it and not merely skip
    // creating one. Version 764 is used because at 763 a flow operation is given a gate on load.
    command.m_pCondList.Make().m_bEnabled = 1;
    ASSERT_TRUE(LoadFrom(command, WriteAtVersion(stored, 764)));
    EXPECT_FALSE(command.m_pCondList);
}

TEST(CommandValidation, ParameterListTakesTheCountOfItsType)
{
    struct cCase {
        uint8_t nKind;
        uint8_t nType;
        std::vector<int32_t> params;
        std::vector<int32_t> expected;
    };
    // Short lists are padded with zeros and long ones cut. The count depends on kind and type
    // together, and a type that does not exist has no parameters, so its list ends up empty.
    const cCase cases[] = {
        {0, 10, {1, 2, 3}, {1, 2, 3, 0, 0}},
        {0, 10, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5}},
        {0, 14, {1, 2}, {}},
        {1, 1, {5}, {5, 0}},             // flow change
        {1, 24, {1, 2, 3}, {1, 2}},      // loop
        {0, 200, {1}, {}},               // no such type
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.nKind) << "/" << int(c.nType));
        cFlowCommand command;
        command.m_byKind = c.nKind;
        command.m_byType = c.nType;
        cFlowCommand loaded;
        // Written at the current version 870, so any change comes from the type's parameter count
        // and not from a migration step.
        ASSERT_TRUE(LoadFrom(loaded, OldCommandFile(command, 870, c.params)));
        EXPECT_EQ(loaded.m_vParams, c.expected);
    }
}

TEST(CommandValidation, DatabaseIndicesOutsideTheirListsAreReplaced)
{
    cFakeLimits limits;
    // Each number is a count, so the highest valid index is one less: with six sounds, 5 is kept
    // and 6 is replaced.
    limits.m_Counts = {{DbList::Anime, 4}, {DbList::Sound, 6}, {DbList::Picture, 3},
                       {DbList::Sword, 2}, {DbList::CharaBmp, 2}, {DbList::AnimeSet, 2},
                       {DbList::Effect, 5}};

    // The same bad index is repaired in two ways: as a parameter it becomes 1, while in m_wSound
    // it becomes 0.
    cFlowCommand sound;
    sound.m_byType = 35;
    sound.m_vParams = {6};
    sound.m_wSound = 6;
    sound.m_wAnime = 65535;   // -1
    sound.Validate();
    EXPECT_EQ(sound.m_vParams, std::vector<int32_t>{1});
    EXPECT_EQ(sound.m_wSound, 0);
    EXPECT_EQ(sound.m_wAnime, 0);
    sound.m_vParams = {5};
    sound.m_wSound = 5;
    sound.m_wAnime = 3;
    sound.Validate();
    EXPECT_EQ(sound.m_vParams, std::vector<int32_t>{5});
    EXPECT_EQ(sound.m_wSound, 5);
    EXPECT_EQ(sound.m_wAnime, 3);

    struct cCase {
        uint8_t nKind;
        uint8_t nType;
        std::vector<int32_t> params;
        std::vector<int32_t> expected;
    };
    // Only the slot holding an index is repaired: of fifteen parameters that are all 3, just the
    // first changes. For type 26 the first parameter decides which list applies. With 4, index 2
    // is past the two character bitmaps and becomes 1; with 3, the same 2 is kept. Type 27 falls
    // back to 0 instead of 1.
    const cCase cases[] = {
        {0, 32, std::vector<int32_t>(15, 3), [] { std::vector<int32_t> v(15, 3); v[0] = 1; return v; }()},
        {1, 17, std::vector<int32_t>(15, -1), [] { std::vector<int32_t> v(15, -1); v[0] = 1; return v; }()},
        {0, 26, {4, 2, 0}, {4, 1, 0}},
        {0, 26, {3, 2, 0}, {3, 2, 0}},
        {0, 27, {2}, {0}},
        {0, 28, {4}, {1}},
        {0, 29, {4, 0, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.nKind) << "/" << int(c.nType));
        cFlowCommand command;
        command.m_byKind = c.nKind;
        command.m_byType = c.nType;
        command.m_vParams = c.params;
        command.Validate();
        EXPECT_EQ(command.m_vParams, c.expected);
    }

    // A nested flow's commands are validated with their owner.
    cFlowCommand owner;
    owner.m_byKind = 1;
    owner.m_byType = 1;
    owner.m_vFlows.resize(1);
    // The nested command is a copy of the valid one above with only its sound spoiled, so the
    // result shows that validating the owner reaches down into its flows.
    owner.m_vFlows[0].m_vCommands.push_back(sound);
    owner.m_vFlows[0].m_vCommands[0].m_wSound = 100;
    owner.Validate();
    EXPECT_EQ(owner.m_vFlows[0].m_vCommands[0].m_wSound, 0);
}

// An author deleted entries: a replacement the list does not hold either would name
// a missing entry again, so the index lands on entry 0. Where the list still holds
// the replacement, it is used as before; valid indices stay.
TEST(CommandValidation, AReplacementTheListLacksFallsToEntryZero)
{
    struct cCase {
        uint8_t nKind, nType;
        DbList list;
        size_t nParam;   // the parameter holding the index
    };
    // Both kinds are covered for each list; the type under kind 1 is the type under kind 0 less
    // 15, as with 26 and 11 for character bitmaps.
    const cCase cases[] = {
        {0, 26, DbList::CharaBmp, 1},    {0, 28, DbList::Anime, 0},       {0, 29, DbList::Effect, 0},
        {0, 30, DbList::CharaEffect, 0}, {0, 31, DbList::ScrEffect, 0},   {0, 32, DbList::Picture, 0},
        {0, 35, DbList::Sound, 0},       {0, 36, DbList::Bgm, 0},         {1, 11, DbList::CharaBmp, 1},
        {1, 13, DbList::Anime, 0},       {1, 14, DbList::Effect, 0},      {1, 15, DbList::CharaEffect, 0},
        {1, 16, DbList::ScrEffect, 0},   {1, 17, DbList::Picture, 0},     {1, 20, DbList::Sound, 0},
        {1, 21, DbList::Bgm, 0},
    };
    struct cStep {
        size_t nCount;
        int32_t nIndex, nExpected;
    };
    // With two entries, index 2 becomes 1 because entry 1 exists; with one entry, index 1 can only
    // become 0. Negative indices follow the same rule, and the last row checks that the highest
    // valid index is left alone.
    const cStep steps[] = {
        {1, 1, 0}, {1, 7, 0}, {1, -1, 0}, {1, 0, 0},   // only entry 0 is left
        {2, 2, 1}, {2, -1, 1}, {2, 1, 1}, {2, 0, 0},   // entry 1 is there
        {5, 5, 1}, {5, 4, 4},
    };
    for (const cCase& c : cases) {
        for (const cStep& step : steps) {
            SCOPED_TRACE(testing::Message() << int(c.nKind) << "/" << int(c.nType) << " in " << step.nCount
                                            << " entries: " << step.nIndex);
            // Created anew for each step, so that only the list under test has a count and nothing
            // carries over from the step before.
            cFakeLimits limits;
            limits.m_Counts = {{c.list, step.nCount}};
            cFlowCommand command;
            command.m_byKind = c.nKind;
            command.m_byType = c.nType;
            // Makes the list just long enough to reach the index.
            command.m_vParams.assign(c.nParam + 1, 0);
            if (c.nParam == 1) command.m_vParams[0] = 4;   // a graphic change to a character bitmap
            command.m_vParams[c.nParam] = step.nIndex;
            command.Validate();
            // Stops before the next line reads past the end, should Validate have shortened the
            // list.
            ASSERT_LT(c.nParam, command.m_vParams.size());
            EXPECT_EQ(step.nExpected, command.m_vParams[c.nParam]);
        }
    }
}

TEST(CommandValidation, SwordTimeIsTheCappedSumOfItsFrames)
{
    cFakeLimits limits;
    limits.m_Counts = {{DbList::Sword, 2}};
    // The second sword adds up to 5000 + 4000 + 2000 + 7 = 11007, which is capped at 9999. The
    // first gives 3 + 4 = 7, so the fallback to sword 0 also shows in the time.
    limits.m_SwordFrames = {{3, 4}, {5000, 4000, 2000, 7}};
    cFlowCommand sword;
    sword.m_byType = 12;
    sword.m_pShot.Make().m_byPattern = 1;
    sword.Validate();
    EXPECT_EQ(sword.m_wTime, 9999);
    sword.m_pShot->m_byPattern = 7;   // no such sword: the first one
    sword.Validate();
    EXPECT_EQ(sword.m_pShot->m_byPattern, 0);
    EXPECT_EQ(sword.m_wTime, 7);
}

// No cFakeLimits is declared here. Without list counts there is nothing to compare an index with,
// so even 500 and 300 have to stay.
TEST(CommandValidation, WithoutADatabaseIndicesAreLeftAlone)
{
    cFlowCommand command;
    command.m_byType = 35;
    command.m_vParams = {500};
    command.m_wSound = 300;
    command.Validate();
    EXPECT_EQ(command.m_vParams, std::vector<int32_t>{500});
    EXPECT_EQ(command.m_wSound, 300);
}

TEST(CommandValidation, PaletteIndicesAgainstTheirPalettes)
{
    // The item counts are used in two ways below. For the shot's m_byItemPalette, 1 selects
    // nItems[0] and 2 selects nItems[1]; the take commands count from 0, so their selector 1 is
    // nItems[1].
    cPaletteCounts palettes;
    palettes.nBlocks[0] = 3;
    palettes.nCharas[1] = 2;
    palettes.nItems[0] = 4;
    palettes.nItems[1] = 1;

    cFlowCommand shot;
    shot.m_byType = 11;
    // Palette 2 has a single item, so index 1 is out of range, and both the palette and the index
    // go back to 0. Palette 1 has four items, so index 3 stays.
    shot.m_pShot.Make().m_byItemPalette = 2;
    shot.m_pShot->m_wItemIndex = 1;
    shot.ValidatePalette(palettes);
    EXPECT_EQ(shot.m_pShot->m_byItemPalette, 0);
    EXPECT_EQ(shot.m_pShot->m_wItemIndex, 0);
    shot.m_pShot->m_byItemPalette = 1;
    shot.m_pShot->m_wItemIndex = 3;
    shot.ValidatePalette(palettes);
    EXPECT_EQ(shot.m_pShot->m_byItemPalette, 1);
    EXPECT_EQ(shot.m_pShot->m_wItemIndex, 3);

    // The type decides which counts apply: 13 uses blocks, 14 characters and 15 items. The palette
    // number then selects the count, so index 2 fails against nCharas[1], which is 2, and becomes
    // 1.
    cFlowCommand summon;
    summon.m_byType = 14;
    summon.m_pShot.Make().m_bySummonPalette = 1;
    summon.m_pShot->m_wSummonIndex = 2;
    summon.ValidatePalette(palettes);
    EXPECT_EQ(summon.m_pShot->m_wSummonIndex, 1);
    summon.m_byType = 13;
    summon.m_pShot->m_bySummonPalette = 0;
    summon.m_pShot->m_wSummonIndex = -1;
    summon.ValidatePalette(palettes);
    EXPECT_EQ(summon.m_pShot->m_wSummonIndex, 1);
    // A palette without entry 1 gets entry 0.
    summon.m_byType = 15;
    summon.m_pShot->m_bySummonPalette = 1;
    summon.m_pShot->m_wSummonIndex = 3;
    summon.ValidatePalette(palettes);
    EXPECT_EQ(summon.m_pShot->m_wSummonIndex, 0);

    struct cCase {
        uint8_t nKind;
        uint8_t nType;
        std::vector<int32_t> params;
        int32_t nExpectIndex;
    };
    // Index 4 of four items becomes 1 and index 3 stays. Where the palette has only item 0, the
    // replacement is 0 as well.
    const cCase takes[] = {
        {0, 25, {0, 4}, 1},
        {0, 25, {0, 3}, 3},
        {1, 10, {1, 1}, 0},     // the stage palette holds item 0 alone
        {0, 25, {1, 7}, 0},
        {1, 10, {1, 0}, 0},
        {0, 25, {2, 50}, 50},   // other selectors are not checked
    };
    for (const cCase& c : takes) {
        cFlowCommand take;
        take.m_byKind = c.nKind;
        take.m_byType = c.nType;
        take.m_vParams = c.params;
        // The command under test is placed in a nested flow, so this also checks that
        // ValidatePalette descends from the owner.
        cFlowCommand owner;
        owner.m_vFlows.resize(1);
        owner.m_vFlows[0].m_vCommands.push_back(take);
        owner.ValidatePalette(palettes);
        EXPECT_EQ(owner.m_vFlows[0].m_vCommands[0].m_vParams[1], c.nExpectIndex);
    }
}

TEST(CommandHostileData, EveryTruncationFailsCleanly)
{
    cFlowCommand stored = FullCommand();
    const Bytes file = WriteAtCurrent(stored);
    // Starts at 4 so that the version word is whole, and stops one byte short of the full file,
    // which is the only length that may load. A new command is used for each length.
    for (size_t length = 4; length < file.size(); ++length) {
        cFlowCommand command;
        EXPECT_FALSE(LoadFrom(command, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length))))
            << length;
    }
}

TEST(CommandHostileData, HugeCountsFailWithoutAllocating)
{
    // A command without parts whose nested-flow count, then whose parameter count,
    // claims far more than the file holds.
    const Bytes head = cByteBuilder().U32(870).U32(8).U8(0).U8(1).I16(0).I16(0).U8(0).I16(0).U8(1)
                           .I16(0).U32(1).U32(1).U32(0).U32(0).U32(0).Get();
    // Runs twice, because the two counts are read at different points: the parameter count is
    // reached only after a flow count of zero.
    for (bool flowsLie : {true, false}) {
        cByteBuilder file;
        file.Raw(head.data(), head.size());
        if (flowsLie) {
            file.U32(0x7FFFFFFF);
        } else {
            // At four bytes each, 0x40000000 values come to 2^32 bytes, which is 0 in 32-bit
            // arithmetic. A size check done in 32 bits would let this count pass.
            file.U32(0).U32(0x40000000).I32(1);
        }
        cFlowCommand command;
        // Loads through a reader of its own instead of LoadFrom, so that the test can ask for the
        // exact error and not only whether the load failed.
        cRecordReader reader = cRecordReader::FromBytes(file.Get());
        command.Load(reader);
        EXPECT_EQ(reader.Error(), RecordError::BadCount);
    }
}

TEST(CommandHostileData, SelfNestingBeyondTheDepthLimitFails)
{
    // A chain of commands each holding one flow holding one command; written by
    // hand so that no recursion builds it in memory.
    const int levels = 100;
    // Holds no version word, since the version is written once for the whole file. The three zeros
    // at the end are the flags for the absent parts, so the flow count comes next.
    const Bytes commandHead = cByteBuilder().U32(8).U8(1).U8(1).I16(0).I16(0).U8(0).I16(0).U8(1)
                                  .I16(0).U32(1).U32(1).U32(0).U32(0).U32(0).Get();
    const Bytes flowHead = cByteBuilder().U32(10).U8(0).U8(0).U8(0).U8(0).U8(0).U8(22).U8(0).U8(0)
                               .U8(3).U8(0).U32(1).U32(1).U32(0).U32(0).Get();
    cByteBuilder file;
    file.U32(870);
    for (int i = 0; i < levels; ++i) {
        file.Raw(commandHead.data(), commandHead.size()).U32(1);   // one nested flow
        file.Raw(flowHead.data(), flowHead.size()).U32(1);         // one command
    }
    // The innermost command closes with no flows and no parameters, but the parameter counts of
    // the commands around it are not written. The load must therefore stop on depth while going
    // down; reading all the way in and back out would run out of data and give a different error.
    file.Raw(commandHead.data(), commandHead.size()).U32(0).U32(0);
    cFlowCommand command;
    cRecordReader reader = cRecordReader::FromBytes(file.Get());
    command.Load(reader);
    EXPECT_EQ(reader.Error(), RecordError::TooDeep);
}

} // namespace
} // namespace tv::test
