// The placed character: set-up of its body and rectangles, appearance and activation
// with shared switches and view modes, its stage-bounded steps, its jump that gives
// up, the update's carried speed and the held item.
#include <gtest/gtest.h>

#include "play/chara_fixture.h"
#include "records/flow_command.h"

namespace tv::test {
namespace {

class CharaTest : public cCharaTest {
protected:
    cChara& Place(const cCharaDef& def, int bx, int by, const cItem* pItem = nullptr)
    {
        return m_T.SetUpChara(def, bx, by, pItem);
    }
};

TEST_F(CharaTest, SetUpGivesTheBodyAndRectanglesOfItsKind)
{
    m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    cChara& walker = Place(def, 3, 3);
    EXPECT_EQ(16, walker.m_nW);
    EXPECT_EQ(24, walker.m_nH);
    EXPECT_EQ(8, walker.m_nDispOffX);
    EXPECT_EQ(8, walker.m_nDispOffY);
    EXPECT_EQ(2, walker.BodyRect().m_nOffX);   // 12 x 24 on the cell's bottom
    EXPECT_EQ(0, walker.BodyRect().m_nOffY);
    EXPECT_EQ(16 - 15 - 8, walker.ShotRect().m_nOffX);
    EXPECT_EQ(30, walker.ShotRect().m_nW);
    EXPECT_EQ(1, walker.m_Anim.Anim());          // walking animation
    EXPECT_EQ((3 + 10) * 32 + 8 + 0.5, walker.m_dX);
    EXPECT_EQ((3 + 10) * 32 + 8, walker.m_dY);

    def.m_byFlying = 2;
    cChara& flier = Place(def, 3, 3);
    EXPECT_EQ(16, flier.m_nH);
    EXPECT_EQ(8, flier.m_nDispOffY);               // centred: (32 - 16) / 2
    EXPECT_EQ(0, flier.m_Anim.Anim());

    def.m_byFlying = 0;
    def.m_byHitRangeKind = 3;
    cChara& big = Place(def, 3, 3);
    EXPECT_EQ(32, big.BodyRect().m_nW);
    EXPECT_EQ(16 - 8 - 16, big.BodyRect().m_nOffX);

    // A solid character is a whole cell whatever its kinds and scale say.
    def.m_byBlockChara = 1;
    def.m_byGiant = 2;
    cChara& solid = Place(def, 3, 3);
    EXPECT_EQ(64, solid.m_nW);
    EXPECT_EQ(0, solid.BodyRect().m_nOffX);
    EXPECT_EQ(64, solid.BodyRect().m_nW);
    EXPECT_EQ(64, solid.ShotRect().m_nH);
}

TEST_F(CharaTest, ASharedSwitchActivatesFarCharactersInTheSamePass)
{
    cStageWorld& w = m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    def.m_byGroupActivate = 1;
    def.m_wActivateGroup = 5;
    cChara& near = Place(def, 2, 2);
    cChara& far = Place(def, 19, 14);
    w.m_ScrollX.m_dPos = 320;
    w.m_ScrollY.m_dPos = 0;   // rows 0-14 of the map: the far one is below
    std::vector<uint8_t> switches(60, 0);
    EXPECT_EQ(1, near.CheckAppear(switches));
    EXPECT_EQ(0, far.CheckAppear(switches));
    EXPECT_EQ(1, switches[5]);
    EXPECT_EQ(1, far.CheckActive(switches));
    EXPECT_EQ(1, far.m_bWasActive);
    // Without the switch the far one rests.
    std::fill(switches.begin(), switches.end(), 0);
    far.m_bWasActive = 0;
    far.m_bAirborne = 0;
    EXPECT_EQ(0, far.CheckActive(switches));
    // A jump under way keeps it going.
    far.m_bJumping = 1;
    EXPECT_EQ(1, far.CheckActive(switches));
}

TEST_F(CharaTest, ViewModesAndStayingActive)
{
    cStageWorld& w = m_T.Build();
    w.m_ScrollX.m_dPos = 320;
    w.m_ScrollY.m_dPos = 0;
    cCharaDef def = cTestWorld::CharaDef();
    def.m_byActiveRange = 1;   // columns only
    cChara& low = Place(def, 3, 14);
    std::vector<uint8_t> switches(60, 0);
    EXPECT_EQ(1, low.CheckAppear(switches));
    def.m_byActiveRange = 0;
    def.m_byActivateMode = 1;
    cChara& stays = Place(def, 3, 3);
    EXPECT_EQ(1, stays.CheckAppear(switches));
    EXPECT_EQ(1, stays.CheckActive(switches));
    w.m_ScrollY.m_dPos = 3000;   // far away now: still in view for good
    EXPECT_EQ(1, stays.CheckAppear(switches));
}

TEST_F(CharaTest, StepsReportLeavingAndFallingOut)
{
    cStageWorld& w = m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    cChara& walker = Place(def, 3, 14);
    walker.m_dY = w.m_ScrollY.m_nHi - 20;
    walker.m_dVY = 5;
    EXPECT_EQ(7, walker.StepY());
    def.m_byFlying = 2;
    cChara& flier = Place(def, 3, 14);
    flier.m_dY = w.m_ScrollY.m_nExtent - 18;
    flier.m_dVY = 5;
    EXPECT_EQ(8, flier.StepY());
    cChara& left = Place(def, 0, 3);
    left.m_dX = 2;
    left.m_dVX = -5;
    EXPECT_EQ(4, left.StepX());   // put back at the map edge: removed
    EXPECT_EQ(0.0, left.m_dX);
}

TEST_F(CharaTest, AJumpThatCannotStartGivesUpAfterFourFrames)
{
    m_T.Stage().SetSpeedLevel(2);
    m_T.Build();
    cChara& c = Place(cTestWorld::CharaDef(), 3, 3);
    c.m_bAirborne = 1;
    cFlowCommand cmd;
    cmd.m_wSound = 3;
    cCommandState st;
    st.m_pCmd = &cmd;
    st.m_nRemaining = 50;
    st.m_dSpeed = -5;
    for (int i = 0; i < 7; ++i) {
        c.Jump(st);
        ++st.m_nCount;
        EXPECT_EQ(50, st.m_nRemaining) << i;
    }
    c.Jump(st);
    EXPECT_EQ(0, st.m_nRemaining);
    EXPECT_EQ(1, st.m_bStarted);
    EXPECT_EQ(0.0, c.m_dVY);
    EXPECT_TRUE(m_T.Audio().m_UserSounds.empty());

    // From the ground it starts, quietly off screen when the command says so.
    cChara& d = Place(cTestWorld::CharaDef(), 3, 3);
    d.m_bAirborne = 0;
    d.m_bOnScreen = 0;
    cCommandState st2;
    st2.m_pCmd = &cmd;
    st2.m_dSpeed = -5;
    d.Jump(st2);
    EXPECT_EQ(-5.0, d.m_dVY);
    EXPECT_EQ(1, d.m_bJumping);
    EXPECT_TRUE(m_T.Audio().m_UserSounds.empty());
}

TEST_F(CharaTest, UpdateCarriesTheScrollAndClearsTheHandOver)
{
    cStageWorld& w = m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    def.m_byScrollSync = 1;
    cChara& c = Place(def, 3, 3);
    w.m_ScrollX.m_dAutoSpeed = 1.5;
    w.m_ScrollX.m_bAtLimit = 0;
    c.m_dVX = 9;
    c.m_nHp = 4;
    EXPECT_EQ(0, c.Update(0));
    EXPECT_EQ(1.5, c.m_dVX);
    EXPECT_EQ(nullptr, w.m_Cur.m_pCurChara);
    EXPECT_EQ(0, c.m_Anim.Anim());   // standing still: the standing animation
    // A flow pass that ends the character also clears the hand-over.
    m_Port.m_nPassResult = 1;
    EXPECT_EQ(1, c.Update(0));
    EXPECT_EQ(nullptr, w.m_Cur.m_pCurChara);
    m_Port.m_nPassResult = 0;
    c.m_nHp = 0;
    EXPECT_EQ(1, c.Update(0));
}

TEST_F(CharaTest, TheHeldItemIsAlwaysThere)
{
    m_T.Build();
    cChara& none = Place(cTestWorld::CharaDef(), 3, 3);
    ASSERT_NE(nullptr, none.GetHeldItem());
    EXPECT_EQ(0, none.GetHeldItem()->m_Def.m_wGraphicIndex);   // gives nothing
    cItem item;
    item.m_bHeld = 1;
    item.m_Def.m_wGraphicIndex = 7;
    cChara& holder = Place(cTestWorld::CharaDef(), 3, 3, &item);
    EXPECT_EQ(7, holder.GetHeldItem()->m_Def.m_wGraphicIndex);
    EXPECT_EQ(1, holder.GetHeldItem()->m_bHeld);
}

TEST_F(CharaTest, TheHeldItemIconCountsA96FrameCycle)
{
    m_T.Build();
    cItem item;
    item.m_bHeld = 1;
    cChara& c = Place(cTestWorld::CharaDef(), 3, 3, &item);
    c.m_bOnScreen = 1;
    for (int i = 1; i <= 95; ++i) {
        c.DrawHeldItemIcon(nullptr);
        EXPECT_EQ(i, c.m_nItemIconTimer);
    }
    c.DrawHeldItemIcon(nullptr);   // frame 96, the last one shown
    EXPECT_EQ(0, c.m_nItemIconTimer);
    // Off screen, hidden or holding nothing: the timer rests.
    c.m_bOnScreen = 0;
    c.DrawHeldItemIcon(nullptr);
    EXPECT_EQ(0, c.m_nItemIconTimer);
}

} // namespace
} // namespace tv::test
