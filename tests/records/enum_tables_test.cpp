/*
 * Pins the tables of names, ranges and defaults that records refer to by number. CommandParamCount
 * looks a row up by kind and type, so a row inserted or moved would give commands another row's
 * parameter count. Where a size is checked with ASSERT, the lines after it index the table, and a
 * short table ends the test before it is read past its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/enum_tables.h"
#include "records/param_choices.h"

namespace tv {
namespace {

TEST(EnumTables, CommandSetsAndTheirParameterCounts)
{
    ASSERT_EQ(CommandKindNames.size(), 40u);
    ASSERT_EQ(FlowCommandKindNames.size(), 25u);
    for (auto table : {CommandKindNames, FlowCommandKindNames}) {
        EXPECT_STREQ(table[0].m_strName, "");
        EXPECT_EQ(table[0].m_nParamCount, 0);
    }
    EXPECT_STREQ(FlowCommandKindNames[1].m_strName, "フローの変更");
    EXPECT_EQ(FlowCommandKindNames[1].m_nParamCount, 2);
    // From row 2 on, the flow table repeats CommandKindNames 15 rows further down: 2 pairs with
    // 17, and 24 with 39, the last row. A change to one table needs the same change in the other.
    for (size_t t = 2; t < FlowCommandKindNames.size(); ++t) {
        EXPECT_STREQ(FlowCommandKindNames[t].m_strName, CommandKindNames[t + 15].m_strName) << t;
        EXPECT_EQ(FlowCommandKindNames[t].m_nParamCount, CommandKindNames[t + 15].m_nParamCount) << t;
    }
    EXPECT_STREQ(FlowCommandKindNames[24].m_strName, "ループ");
    EXPECT_EQ(CommandParamCount(1, 24), 2);
    EXPECT_EQ(CommandParamCount(0, 22), 18);
    // Row 40 is one past the end and kind 2 has no table; -1 keeps such cases apart from a real
    // count of 0.
    EXPECT_EQ(CommandParamCount(0, 40), -1);
    EXPECT_EQ(CommandParamCount(2, 1), -1);
    EXPECT_EQ(CommandParamCount(0, -1), -1);
}

// Escaped bytes don't depend on how the compiler encodes literals. If the tables and this file
// were both built as UTF-8, the checks against plain Japanese literals would still pass and these
// would fail.
TEST(EnumTables, TextsAreShiftJisBytes)
{
    // "ループ" in code page 932.
    EXPECT_EQ(std::string(CommandKindNames[39].m_strName), std::string("\x83\x8B\x81\x5B\x83\x76"));
    // The half-width X and the full-width percent sign of the operator list.
    EXPECT_EQ(std::string(OperatorNames[6]), std::string("X \x81\x93"));
    EXPECT_EQ(std::string(ShowHideNames[2]), std::string("\x94\xBD\x93\x5D(\x95\x5C\x8E\xA6\x81\xCC\x94\xF1\x95\x5C\x8E\xA6)"));
}

TEST(EnumTables, SizesAndRowsThatOtherCodeRelies)
{
    EXPECT_EQ(TriggerNames.size(), 23u);
    EXPECT_EQ(CondKindNames.size(), 8u);
    EXPECT_EQ(CompareNames.size(), 8u);
    EXPECT_EQ(FlowIdNames.size(), 27u);
    EXPECT_STREQ(FlowIdNames[26], "Z");
    EXPECT_STREQ(FlowSwitchNames[1], "a");
    EXPECT_EQ(OwnerNames.size(), 5u);
    EXPECT_EQ(OwnerWithSystemNames.size(), 6u);

    ASSERT_EQ(StatusNames.size(), 15u);
    EXPECT_STREQ(StatusNames[6].m_strName, "Z座標");
    EXPECT_EQ(StatusNames[6].m_nMax, 8);
    EXPECT_EQ(StatusNames[7].m_nMax, 119);
    EXPECT_EQ(StatusNames[7].m_nOpMin, -121);
    // Rows 1 and 2 alone carry flag B, and rows 5 to 7 alone lack flag C.
    for (size_t i = 0; i < StatusNames.size(); ++i) {
        EXPECT_EQ(StatusNames[i].m_nFlagB, (i == 1 || i == 2) ? 1 : 0) << i;
        EXPECT_EQ(StatusNames[i].m_nFlagC, (i >= 5 && i <= 7) ? 0 : 1) << i;
    }
    ASSERT_EQ(StateNames.size(), 7u);
    EXPECT_EQ(StateNames[5].m_Choices.size(), 10u);
    EXPECT_EQ(StateNames[5].m_nDefault, 1);
    EXPECT_EQ(StateNames[0].m_Choices.size(), 1u);
}

// Position and value differ by an offset: pass group 7 is at position 8, giant value 10 at
// position 9.
TEST(ParamChoices, ListsWhosePositionIsNotTheValue)
{
    EXPECT_EQ(PassGroupNames.size(), 9u);   // values -1 to 7
    EXPECT_STREQ(PassGroupNames[0], "なし");
    EXPECT_STREQ(PassGroupNames[8], "7");
    ASSERT_EQ(GiantNames.size(), 10u);      // values 1 to 10
    EXPECT_STREQ(GiantNames[0], "しない");
    EXPECT_STREQ(GiantNames[9], "×100");
    ASSERT_EQ(GiantScaleNames.size(), 9u);
    EXPECT_STREQ(GiantScaleNames[0], "×4");
    ASSERT_EQ(FacingChangeNames.size(), 12u);
    EXPECT_STREQ(FacingChangeNames[7], "ターゲット3がいる方の逆を向く");
    EXPECT_EQ(CoordModeShortNames.size(), 3u);
    EXPECT_STREQ(CoordModeShortNames[0], "相対座標");
    EXPECT_EQ(ShotDirectionNames.size(), 13u);
}

TEST(ParamChoices, FormationAndFlightParameterRows)
{
    ASSERT_EQ(FormationParamTable.size(), 6u);
    ASSERT_EQ(MotionParamTable.size(), 10u);
    EXPECT_EQ(FormationParamTable[2][0].m_nDefault, 30);
    EXPECT_EQ(FormationParamTable[3][1].m_nMin, 1);
    EXPECT_EQ(FormationParamTable[5][0].m_nDefault, 6);
    EXPECT_EQ(MotionParamTable[5][1].m_nMax, 999);
    EXPECT_EQ(MotionParamTable[5][1].m_nDefault, 999);
    EXPECT_STREQ(MotionParamTable[5][2].m_strName, "対象勢力");
    EXPECT_EQ(MotionParamTable[8][2].m_nMax, 359);
    // Unused slots are empty with the range 0..0.
    for (auto rows : {FormationParamTable, MotionParamTable}) {
        for (const auto& row : rows) {
            for (const EffectParamDesc& slot : row) {
                // The first character is read without a null check, so an unused slot needs an
                // empty string as its name, not a null pointer.
                if (slot.m_strName[0] == '\0') {
                    EXPECT_EQ(slot.m_nMin, 0);
                    EXPECT_EQ(slot.m_nMax, 0);
                    EXPECT_EQ(slot.m_nDefault, 0);
                }
            }
        }
    }
}

} // namespace
} // namespace tv
