/*
 * Runs the character and screen effect states frame by frame and checks when they end, turn or
 * restart. A test puts a definition into entry 1 of the global database, rebuilds the derived
 * tables, starts a state with Set and then calls Step until it reports the end. Set depends on
 * those tables, so it must come after SetChara or SetScreen. Because the database is global, the
 * fixture saves it before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "records/database.h"
#include "records/derived_tables.h"
#include "records/effect_states.h"
#include "kernel/close_request.h"

namespace tv::test {
namespace {

// A database whose display-effect entry 1 is the given definition, with the tables
// built; restores the previous database afterwards.
class EffectStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_Database;
        g_Database = cDatabase();
        ResetCloseRequestsForTest();
    }
    void TearDown() override
    {
        g_Database = m_Saved;
        // The derived tables were built from the test's database, so they have to be rebuilt once
        // the saved one is back.
        BuildDerivedTables();
        ResetCloseRequestsForTest();
    }

    static void SetChara(int kind, std::vector<int> p)
    {
        // Two entries, so that the definition under test sits at index 1, the index passed to Set.
        // Parameters not given keep what the entry held, including values from an earlier call in
        // the same test.
        g_Database.m_CharaEffectList.resize(2);
        cCharaEffectDef& def = g_Database.m_CharaEffectList[1];
        def.m_nKind = kind;
        for (size_t i = 0; i < p.size(); ++i) def.m_nParam[i] = p[i];
        BuildDerivedTables();
    }
    static void SetScreen(int kind, std::vector<int> p)
    {
        g_Database.m_ScrEffectList.resize(2);
        cScrEffectDef& def = g_Database.m_ScrEffectList[1];
        def.m_nKind = kind;
        for (size_t i = 0; i < p.size(); ++i) def.m_nParam[i] = p[i];
        BuildDerivedTables();
    }

    // Steps until the state reports the end; -1 when it has not within limit.
    template <class StepFn>
    static int FramesUntilEnd(StepFn step, int limit = 10000)
    {
        // The call that reports the end is counted too, so an effect of 60 steps that ends on
        // passing its limit gives 61.
        for (int n = 1; n <= limit; ++n)
            if (step()) return n;
        return -1;
    }

    cDatabase m_Saved;
};

TEST_F(EffectStatesTest, CharacterRunsAndTheirLengths)
{
    struct Case {
        const char* pName;
        int nKind;
        std::vector<int> vParams;  // p0 .. p4
        int nMode, bLoop;
        double dFirstValue;        // value right after Set
        int nFrames;               // Step calls until it reports the end, -1 never
    };
    // The first parameter is the duration in tenths of a second, at 60 steps a second. {10, 0, 60}
    // therefore moves by 1 a step, reaches 60 at step 60 and passes it at 61. A round trip of {1,
    // 0, 6} needs 7 steps each way, 14 together. Blinking with 2 runs 12 steps and ends on the
    // 13th.
    const std::vector<Case> cases = {
        {"0 to 60 in 1 s: rate 1, ends past 60", 1, {10, 0, 60}, EFFECTMODE_FORWARD, 0, 0.0, 61},
        {"backward starts at the end value", 1, {10, 0, 60}, EFFECTMODE_BACKWARD, 0, 60.0, 61},
        {"round trip ends after the way back", 1, {1, 0, 6}, EFFECTMODE_ROUNDTRIP, 0, 0.0, 14},
        {"equal start and end run by time", 9, {10, 5, 5}, EFFECTMODE_FORWARD, 0, 5.0, 61},
        {"blinking counts up to its time", 6, {2, 7}, EFFECTMODE_FORWARD, 0, 0.0, 13},
        {"blinking backward is the same", 6, {2, 7}, EFFECTMODE_BACKWARD, 0, 0.0, 13},
        {"a loop never ends", 1, {1, 0, 6}, EFFECTMODE_FORWARD, 1, 0.0, -1},
        {"a looping round trip never ends", 1, {1, 0, 6}, EFFECTMODE_ROUNDTRIP, 1, 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        SetChara(c.nKind, c.vParams);
        cCharaEffectState state;
        state.Set(1, c.nMode, c.bLoop);
        EXPECT_EQ(c.dFirstValue, state.m_dValue);
        // A backward run points at a definition other than the database entry; the other modes
        // start on the entry itself.
        EXPECT_EQ(&g_Database.m_CharaEffectList[1] == state.m_pDef, c.nMode != EFFECTMODE_BACKWARD);
        EXPECT_EQ(c.nFrames, FramesUntilEnd([&] { return state.Step(); }, 1000));
    }
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(EffectStatesTest, RoundTripTurnsAndLoopRestartsFromTheSameEnd)
{
    SetChara(1, {1, 0, 6});
    cCharaEffectState trip;
    trip.Set(1, EFFECTMODE_ROUNDTRIP, 0);
    // Six steps reach 6 and the seventh passes it. That step turns the trip round, putting the
    // value back to exactly 6 and making 0 the new end.
    for (int i = 0; i < 7; ++i) trip.Step();
    EXPECT_EQ(1, trip.m_bReversed);
    EXPECT_EQ(6.0, trip.m_dValue);
    EXPECT_EQ(0, trip.m_nEnd);

    cCharaEffectState loop;
    loop.Set(1, EFFECTMODE_BACKWARD, 1);
    // From 6 the seventh step falls below 0, and the loop starts again at 6, still reversed.
    for (int i = 0; i < 7; ++i) loop.Step();
    EXPECT_EQ(1, loop.m_bReversed);
    EXPECT_EQ(6.0, loop.m_dValue);
}

TEST_F(EffectStatesTest, TemplatesHoldTheRangesOfBothDirections)
{
    SetChara(4, {10, 0, 32, 3, 2});
    EXPECT_EQ(0, g_CharaEffectStates[1].m_nStart);
    EXPECT_EQ(32, g_CharaEffectStates[1].m_nEnd);
    EXPECT_EQ(32, g_CharaEffectStatesReverse[1].m_nStart);
    EXPECT_EQ(0, g_CharaEffectStatesReverse[1].m_nEnd);
    // A distance of 32 over 10 tenths, which is 60 steps.
    EXPECT_DOUBLE_EQ(32.0 / 60.0, g_CharaEffectStates[1].m_dRate);
    ASSERT_EQ(g_Database.m_CharaEffectList.size(), g_CharaEffectStates.size());
    ASSERT_EQ(g_Database.m_CharaEffectList.size(), g_CharaEffectStatesReverse.size());

    SetScreen(1, {10, 0, 0, 640, 0});
    EXPECT_EQ(0, g_ScrEffectStates[1].m_nA);
    // The reversed definition exchanges the pairs (0, 0) and (640, 0), so the first value now
    // starts at 640 while the second stays 0.
    EXPECT_EQ(640, g_ScrEffectStatesReverse[1].m_nA);
    EXPECT_EQ(0, g_ScrEffectStatesReverse[1].m_nB);
    ASSERT_EQ(g_Database.m_ScrEffectList.size(), g_ScrEffectStatesReverse.size());
}

TEST_F(EffectStatesTest, ScreenComparesTheTruncatedValueCharacterTheExactOne)
{
    SetChara(1, {10, 0, 10});
    cCharaEffectState chara;
    chara.Set(1, EFFECTMODE_FORWARD, 0);
    // A rate of a half makes exact and truncated comparison differ. The exact one ends at 10.5,
    // step 21; the truncated one still sees 10 there and ends at 11.0, step 22.
    chara.m_dRate = 0.5;
    EXPECT_EQ(21, FramesUntilEnd([&] { return chara.Step(); }));
    EXPECT_EQ(10.5, chara.m_dValue);

    SetScreen(4, {10, 0, 10, 15});
    cScreenEffectState screen;
    screen.Set(1, EFFECTMODE_FORWARD, 0);
    // The screen state is handed its start, end and rate on each call, whereas the character state
    // steps by its own members.
    EXPECT_EQ(22, FramesUntilEnd([&] { return screen.Step(0, 10, 0.5); }));
    EXPECT_EQ(11.0, screen.m_dValue);

    // Downwards too: from 10 to 0 it ends below 0 (-1.0 truncates to -1).
    screen.Set(1, EFFECTMODE_BACKWARD, 0);
    EXPECT_EQ(10.0, screen.m_dValue);
    EXPECT_EQ(22, FramesUntilEnd([&] { return screen.Step(10, 0, 0.5); }));
}

TEST_F(EffectStatesTest, ScreenKindsStartTheirOwnMembers)
{
    SetScreen(6, {10, 20, 20, 4, 8});  // equal ends: by time
    cScreenEffectState wave;
    // A leftover value, to show that Set clears a member even when the new run does not start it
    // from a parameter.
    wave.m_nA = 99;
    wave.Set(1, EFFECTMODE_FORWARD, 0);
    EXPECT_EQ(1, wave.m_bTimed);
    EXPECT_EQ(0, wave.m_nA);
    EXPECT_EQ(61, FramesUntilEnd([&] { return wave.Step(20, 20, wave.m_dRate); }));

    SetScreen(2, {10, 4, 4});
    cScreenEffectState shake;
    shake.m_dAux = 3.0;
    shake.Set(1, EFFECTMODE_BACKWARD, 0);
    EXPECT_EQ(0.0, shake.m_dAux);
    EXPECT_EQ(0, shake.m_bTimed);
    // The time-driven kinds end when the truncated time passes its end: 11 tenths.
    EXPECT_EQ(67, FramesUntilEnd([&] { return shake.Step(0, 10, shake.m_dRate); }));

    shake.Clear();
    EXPECT_EQ(0, shake.m_nIndex);
    EXPECT_EQ(nullptr, shake.m_pDef);
}

// Clear drops the index, the definition and the loop and reverse flags but leaves m_nMode, so a
// cleared state is recognised by its index or null definition, not by its mode.
TEST_F(EffectStatesTest, ClearedCharacterStateKeepsItsMode)
{
    SetChara(1, {1, 0, 6});
    cCharaEffectState state;
    state.Set(1, EFFECTMODE_ROUNDTRIP, 1);
    state.Step();
    state.Clear();
    EXPECT_EQ(0, state.m_nIndex);
    EXPECT_EQ(nullptr, state.m_pDef);
    EXPECT_EQ(0, state.m_bLoop);
    EXPECT_EQ(0, state.m_bReversed);
    EXPECT_EQ(EFFECTMODE_ROUNDTRIP, state.m_nMode);
}

} // namespace
} // namespace tv::test
