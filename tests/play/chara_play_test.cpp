// Characters in a small running stage: the sub-step order of the play step (update
// with the flows, horizontal step and block test, gravity, vertical step and block
// test) over a floor of blocks, so jumps rise, fall back and land as the stage's
// physics make them.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "play/block_map.h"
#include "play/chara_fixture.h"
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

    cHero& Hero(cStageWorld& w)
    {
        cHero& h = w.AddHero();
        h.Setup(0, cTestWorld::CharaDef(), 0, 0);
        // Standing on row 10: the foot one dot above the block line.
        h.m_dX = (5 + 10) * 32 + 8;
        h.m_dY = (10 + 10) * 32 - 24 - 4;
        h.ClampMoveX();
        h.ClampMoveY();
        m_pBlocks = std::make_unique<cBlockWorld>(w.m_BlockMap, w.m_ScrollX, w.m_ScrollY, w.m_nSubSteps,
                                                  8 * w.m_nSubSteps, w.m_Compat);
        return h;
    }

    // One sub-step of the hero as the play step orders it.
    void SubStep(cStageWorld& w, cHero& h, int u)
    {
        w.m_nSubStep = u;
        h.TickInvincible();
        h.ClearHits();
        h.SavePosition();
        h.Update(0);
        h.StepX();
        m_pBlocks->BlockTestX(h);
        h.ApplyGravity();
        h.StepY();
        m_pBlocks->BlockTestY(h);
        h.DecayImpactX();
        h.DecayImpactY();
    }

    // Runs frames and answers the highest point (smallest y) reached.
    double Run(cStageWorld& w, cHero& h, int frames)
    {
        double top = h.m_dY;
        for (int f = 0; f < frames; ++f) {
            for (int u = 1; u <= w.m_nSubSteps; ++u) {
                SubStep(w, h, u);
                if (h.m_dY < top) top = h.m_dY;
            }
            ++m_nFrame;
        }
        return top;
    }

    std::unique_ptr<cBlockWorld> m_pBlocks;
    int m_nFrame = 0;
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
