// Indices naming entries an author deleted: what they are repaired to, and the one
// report line per repair that tells the author where the entry was named.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/flow_test_helpers.h"
#include "records/item_def.h"
#include "records/load_repairs.h"
#include "records/stage_data.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

// A definition drawn from a character bitmap the list does not hold: bitmap 1 while
// the list has it, else entry 0; valid numbers stay.
TEST(LoadRepairs, DefinitionsDrawnFromAMissingBitmapLandOnOneOrElseZero)
{
    struct cStep {
        size_t nCount;
        int16_t nIndex, nExpected;
    };
    const cStep steps[] = {{1, 1, 0}, {1, 9, 0}, {1, -2, 0}, {2, 2, 1}, {2, 1, 1}, {3, 2, 2}};
    for (const cStep& step : steps) {
        SCOPED_TRACE(testing::Message() << step.nIndex << " of " << step.nCount);
        cFakeLimits limits;
        limits.m_Counts = {{DbList::CharaBmp, step.nCount}};
        cCharaDef chara;
        chara.m_byGraphicKind = 4;
        chara.m_wGraphicIndex = step.nIndex;
        chara.Validate();
        EXPECT_EQ(step.nExpected, chara.m_wGraphicIndex) << "character";
        cItemDef item;
        item.m_byGraphicKind = 4;
        item.m_wGraphicIndex = step.nIndex;
        item.Validate();
        EXPECT_EQ(step.nExpected, item.m_wGraphicIndex) << "item";
        cBlockDef block;
        block.m_byGraphicKind = 4;
        block.m_wGraphicIndex = step.nIndex;
        block.m_byHit = 1;
        block.Validate();
        EXPECT_EQ(step.nExpected, block.m_wGraphicIndex) << "block";
        // A block left without a graphic is the empty block, as one stored so.
        EXPECT_EQ(step.nExpected == 0 ? 0 : 1, block.m_byHit) << "block";
    }
    // Other graphic kinds number other pictures.
    cFakeLimits limits;
    limits.m_Counts = {{DbList::CharaBmp, 1}};
    cBlockDef chip;
    chip.m_wGraphicIndex = 9;
    chip.Validate();
    EXPECT_EQ(9, chip.m_wGraphicIndex);
    cItemDef sheet;
    sheet.m_wGraphicIndex = 9;
    sheet.Validate();
    EXPECT_EQ(9, sheet.m_wGraphicIndex);
}

// A placed character holding an item placement the stage lacks holds the first one,
// or none when no item is placed; the hero's number is not a held item.
TEST(LoadRepairs, AHeldItemPastThePlacementsIsTheFirstOrNone)
{
    struct cCase {
        size_t nItems;
        uint8_t nKind;
        int32_t nHeld, nExpected;
    };
    const cCase cases[] = {
        {2, 1, 5, 0}, {2, 1, 2, 0}, {2, 1, 1, 1}, {2, 1, -1, -1}, {0, 1, 0, -1}, {0, 1, 3, -1}, {0, 0, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.nKind) << " holding " << c.nHeld << " of " << c.nItems);
        cStageData stage;
        stage.Reset();
        stage.m_Items.resize(c.nItems);
        cCharaDef chara;
        chara.SetDefaults();
        chara.m_byKind = c.nKind;
        chara.m_nHeldItem = c.nHeld;
        stage.m_Charas = {chara};
        stage.Normalise();
        EXPECT_EQ(c.nExpected, stage.m_Charas[0].m_nHeldItem);
    }
}

class LoadRepairReport : public cLoggedGameRootFixture {
protected:
    void TearDown() override
    {
        ForgetReportedRepairs();
        cLoggedGameRootFixture::TearDown();
    }
    // The hero, placed at (3, 4) and drawn from character bitmap 1.
    static cCharaDef HeroAt34()
    {
        cCharaDef hero;
        hero.SetDefaults();
        hero.m_byKind = 0;
        hero.m_wGraphicIndex = 1;
        hero.m_wX = 3;
        hero.m_wY = 4;
        return hero;
    }
    // A stage whose character at (3, 4) plays sound 5 in its second flow's first
    // command, and whose item at (6, 7) is drawn from character bitmap 4.
    static Bytes StageBytes()
    {
        cStageData stage;
        stage.Reset();
        cCharaDef hero = HeroAt34();
        hero.m_vFlows.resize(2);
        hero.m_vFlows[0].m_vCommands = {MakeCharaCommand(1, {}, 10)};
        hero.m_vFlows[1].m_vCommands = {MakeCharaCommand(35, {5})};
        stage.m_Charas = {hero};
        cItemDef item;
        item.SetDefaults();
        item.m_wX = 6;
        item.m_wY = 7;
        item.m_byGraphicKind = 4;
        item.m_wGraphicIndex = 4;
        stage.m_Items = {item};
        return WriteAtCurrent(stage);
    }
    static size_t Count(const std::string& text, const std::string& line)
    {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }
};

TEST_F(LoadRepairReport, EachRepairOfAFileIsReportedOnceWithWhereItWasNamed)
{
    const Bytes bytes = StageBytes();
    m_Dir.WriteFile("data/stg4/cut.stg4", ToString(bytes));
    m_Dir.WriteFile("data/stg4/short.stg4", ToString(Bytes(bytes.begin(), bytes.end() - 40)));
    cFakeLimits limits;
    limits.m_Counts = {{DbList::Sound, 1}, {DbList::CharaBmp, 1}};
    const std::string sound =
        "data\\stg4\\cut.stg4: character placement 0 at (3, 4), flow 2, command 1: parameter 0 names sound effect "
        "5, which is missing (the list ends at 0); 0 is played\n";
    const std::string bitmap = "data\\stg4\\cut.stg4: item placement 0 at (6, 7): its graphic names character "
                               "bitmap 4, which is missing (the list ends at 0); 0 is played\n";

    // A file that fails to load is not used: its repairs are not reported.
    cStageData stage;
    EXPECT_FALSE(stage.LoadFromFile("data\\stg4\\short.stg4"));
    EXPECT_EQ(std::string::npos, Report().find("is played")) << Report();

    ASSERT_TRUE(stage.LoadFromFile("data\\stg4\\cut.stg4"));
    EXPECT_EQ(1u, Count(Report(), sound)) << Report();
    EXPECT_EQ(1u, Count(Report(), bitmap)) << Report();
    EXPECT_EQ(0, stage.m_Charas[0].m_vFlows[1].m_vCommands[0].m_vParams[0]);
    EXPECT_EQ(0, stage.m_Items[0].m_wGraphicIndex);

    // Read again (play reads a stage it started with once more): nothing new.
    ASSERT_TRUE(stage.LoadFromFile("data\\stg4\\cut.stg4"));
    EXPECT_EQ(1u, Count(Report(), sound)) << Report();
    EXPECT_EQ(1u, Count(Report(), bitmap)) << Report();

    // New database lists: the file's repairs are told again.
    ForgetReportedRepairs();
    ASSERT_TRUE(stage.LoadFromFile("data\\stg4\\cut.stg4"));
    EXPECT_EQ(2u, Count(Report(), sound)) << Report();

    // With the entries there, nothing is repaired or reported.
    ForgetReportedRepairs();
    limits.m_Counts = {{DbList::Sound, 6}, {DbList::CharaBmp, 5}};
    const std::string before = Report();
    ASSERT_TRUE(stage.LoadFromFile("data\\stg4\\cut.stg4"));
    EXPECT_EQ(before, Report());
    EXPECT_EQ(5, stage.m_Charas[0].m_vFlows[1].m_vCommands[0].m_vParams[0]);
    EXPECT_EQ(4, stage.m_Items[0].m_wGraphicIndex);
}

// A stage whose hero's flow stores target slot bytes past the four slots (its own, its
// shot's aim and homing slots, its movement's): each lands on slot 0 and is reported
// once as such; slot 3 is a slot and stays.
TEST_F(LoadRepairReport, TargetSlotsPastTheFourLandOnSlotZero)
{
    auto stageBytes = [](uint8_t flowSlot, uint8_t aimSlot, uint8_t homingSlot, uint8_t moveSlot) {
        cStageData stage;
        stage.Reset();
        cCharaDef hero = HeroAt34();
        cFlowCommand shot = MakeCharaCommand(11, {});
        shot.m_pShot.Make().m_byAimSlot = aimSlot;
        shot.m_pShot->m_byHomingSlot = homingSlot;
        cFlowCommand charge = MakeCharaCommand(5, {});
        charge.m_pMove.Make().m_byTargetSlot = moveSlot;
        cFlow flow;
        flow.m_byTargetSet = 1;
        flow.m_byTargetSlot = flowSlot;
        flow.m_vCommands = {shot, charge};
        hero.m_vFlows = {flow};
        stage.m_Charas = {hero};
        return WriteAtCurrent(stage);
    };
    // Saving repairs too, so the stored bytes are put in afterwards: each slot's byte
    // is where a file with that slot 1 and one with it 2 differ.
    const Bytes base = stageBytes(1, 1, 1, 1);
    auto byteOf = [&](const Bytes& other) {
        EXPECT_EQ(base.size(), other.size());
        return static_cast<size_t>(std::mismatch(base.begin(), base.end(), other.begin()).first - base.begin());
    };
    const size_t at[4] = {byteOf(stageBytes(2, 1, 1, 1)), byteOf(stageBytes(1, 2, 1, 1)),
                          byteOf(stageBytes(1, 1, 2, 1)), byteOf(stageBytes(1, 1, 1, 2))};
    const char* const what[4] = {"flow 1: its target slot", "flow 1, command 1: its shot's aim slot",
                                 "flow 1, command 1: its shot's homing slot",
                                 "flow 1, command 2: its movement's target slot"};
    const std::string place = "data\\stg4\\slots.stg4: character placement 0 at (3, 4), ";
    for (const uint8_t stored : {uint8_t(3), uint8_t(4), uint8_t(255)}) {
        SCOPED_TRACE(int(stored));
        Bytes bytes = base;
        for (size_t i = 0; i < 4; ++i) bytes[at[i]] = stored;
        m_Dir.WriteFile("data/stg4/slots.stg4", ToString(bytes));
        ForgetReportedRepairs();
        const std::string before = Report();
        cStageData stage;
        ASSERT_TRUE(stage.LoadFromFile("data\\stg4\\slots.stg4"));
        const std::string report = Report().substr(before.size());
        const cFlow& flow = stage.m_Charas[0].m_vFlows[0];
        const uint8_t expected = stored < 4 ? stored : 0;
        EXPECT_EQ(expected, flow.m_byTargetSlot);
        EXPECT_EQ(expected, flow.m_vCommands[0].m_pShot->m_byAimSlot);
        EXPECT_EQ(expected, flow.m_vCommands[0].m_pShot->m_byHomingSlot);
        EXPECT_EQ(expected, flow.m_vCommands[1].m_pMove->m_byTargetSlot);
        for (const char* slot : what) {
            const std::string line = place + slot + " names target slot " + std::to_string(stored) +
                                     ", which is missing (the list ends at 3); 0 is played\n";
            EXPECT_EQ(stored < 4 ? 0u : 1u, Count(report, line)) << report;
        }
        EXPECT_EQ(stored < 4 ? 0u : 4u, Count(report, "is played")) << report;
    }
}

} // namespace
} // namespace tv::test
