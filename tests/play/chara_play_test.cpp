// The hero in a small running stage, played through the frame over a floor of blocks,
// so jumps rise, fall back and land as the stage's physics make them.
#include <algorithm>

#include <gtest/gtest.h>

#include "fake_frame_host.h"
#include "play/chara_fixture.h"
#include "play/play_step.h"
#include "play/stage_build.h"
#include "play/units.h"
#include "records/flow_command.h"

namespace tv::test {
namespace {

class CharaPlayTest : public cCharaTest {
protected:
    void SetUp() override
    {
        cCharaTest::SetUp();
        for (int bx = 0; bx < 20; ++bx) m_T.PlaceBlock(bx, 10, BLOCK_SOLID);
    }

    // The stage built with the hero placed on block (5, 9), standing on row 10.
    cHero& Hero(cStageWorld& w)
    {
        cCharaDef def = cTestWorld::CharaDef();
        def.m_byKind = 0;
        def.m_wX = 5;
        def.m_wY = 9;
        def.m_nHeldItem = -1;
        m_T.Stage().m_Charas = {def};
        BuildStage(w, cStageStart{});
        return *w.FirstHero();
    }

    // Runs frames and answers the highest point (smallest y) reached at a frame's end.
    double Run(cStageWorld& w, cHero& h, int frames)
    {
        double top = h.m_dY;
        for (int f = 0; f < frames; ++f) {
            EXPECT_EQ(PLAYFRAME_DRAWN, RunPlayFrame(w, m_Host));
            top = std::min(top, h.m_dY);
        }
        return top;
    }

    cFakeHost m_Host;
};

TEST_F(CharaPlayTest, AFixedJumpReachesItsHeightAndLandsOnTheFloor)
{
    for (int level : {1, 3}) {
        m_T.Stage().SetSpeedLevel(level);
        cStageWorld& w = m_T.Build();
        cHero& h = Hero(w);
        Run(w, h, 10);
        ASSERT_EQ(0, h.m_bAirborne);
        const double floorY = h.m_dY;

        const int8_t hbl = 3;
        cFlowCommand cmd;
        cmd.m_byType = 10;
        cmd.m_vParams = {0, 0, 0, 0, 0};
        cCommandState st;
        st.m_pCmd = &cmd;
        st.m_dSpeed = JumpSpeedFromHbl(w.m_Jump, hbl, 0);
        st.m_nDuration = TimeToApex(w.m_Jump, st.m_dSpeed);
        // The command runs until the top of the jump, as its duration says.
        int calls = 0;
        m_Port.m_OnPass = [&](cCharaBase& c) {
            if (calls < st.m_nDuration) {
                c.Jump(st);
                ++calls;
            }
        };
        const double top = Run(w, h, 40);
        const double rise = floorY - top;
        EXPECT_GE(rise, hbl * 16 - 1) << "level " << level;
        EXPECT_LE(rise, hbl * 16 + 1) << "level " << level;
        // Back on the floor: the foot inside the last dot row above the block line
        // (landing keeps the fraction, so the standing height varies below a dot).
        EXPECT_EQ(639, Trunc(h.m_dY2)) << "level " << level;
        EXPECT_EQ(0, h.m_bAirborne);
        m_Port.m_OnPass = nullptr;
    }
}

TEST_F(CharaPlayTest, ReleasingTheKeyEarlyCutsTheJumpShort)
{
    cStageWorld& w = m_T.Build();
    cHero& h = Hero(w);
    Run(w, h, 10);
    const double floorY = h.m_dY;
    cFlowCommand cmd;
    cmd.m_byType = 10;
    cmd.m_vParams = {1, 0, 0, 0, 0};
    cCommandState st;
    st.m_pCmd = &cmd;
    st.m_dSpeed = JumpSpeedFromHbl(w.m_Jump, 6, 0);
    st.m_nDuration = TimeToApex(w.m_Jump, st.m_dSpeed);
    cFlowState flow;
    cKeyCond key;
    flow.m_KeyConds = {&key};
    int held = 3;   // frames the key stays down
    m_Port.m_OnPass = [&](cCharaBase& c) {
        w.m_Cur.m_pCurFlow = &flow;
        m_Port.m_bKeyHeld = held > 0;
        c.Jump(st);
    };
    double top = floorY;
    for (int f = 0; f < 60; ++f) {
        top = std::min(top, Run(w, h, 1));
        --held;
    }
    EXPECT_GT(floorY - top, 3.0);
    EXPECT_LT(floorY - top, 6 * 16 / 2.0);   // well below the full height
    EXPECT_EQ(639, Trunc(h.m_dY2));
}

} // namespace
} // namespace tv::test
