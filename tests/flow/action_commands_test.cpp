/*
 * Runs command types 11 to 15 (shot, sword, block, character and item) on a small built world and
 * checks what each leaves there. A test shapes the shared m_Cmd and its shot part, Start runs it
 * from count 0 through m_State, and the results are read from the world's lists and cells and from
 * the recorded sounds. The rule most tests share is that a command acts once per start, however
 * many sub-steps follow.
 */
#include <gtest/gtest.h>

#include <vector>

#include "flow/action_commands.h"
#include "flow/command_table.h"
#include "play/chara.h"
#include "play/flow_state.h"
#include "play/hero.h"
#include "play/item.h"
#include "play/shot.h"
#include "records/flow_command.h"
#include "kernel/close_request.h"
#include "support/logged_fixture.h"
#include "support/world/test_world.h"

namespace tv {
namespace {

class ActionCommandTest : public test::cLoggedGameRootFixture {
protected:
    // The owner stands in column 8 of row 9, facing right (m_nDir 1) and on screen. The positions
    // and columns expected below are relative to that. m_State points at m_Cmd, so a test's later
    // edits apply from its next Start.
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        m_T.Build();
        m_pSelf = &m_T.SetUpChara(test::cTestWorld::CharaDef(), 8, 9);
        m_pSelf->m_nDir = 1;
        m_pSelf->m_bOnScreen = 1;
        m_Cmd.m_byType = 11;
        m_Cmd.m_wSound = 3;
        m_Cmd.m_bySoundOnScreen = 1;
        m_Cmd.m_pShot.Make();
        m_Cmd.m_pShot->m_byCount = 1;
        m_State.m_pCmd = &m_Cmd;
    }
    void TearDown() override
    {
        // A test that provokes a close request on purpose sets m_bCloseExpected, and the request
        // is reset here so that it does not carry over into the next test. In the others a pending
        // request is a failure.
        if (m_bCloseExpected) ResetCloseRequestsForTest();
        else EXPECT_FALSE(IsCloseRequested());
        cLoggedGameRootFixture::TearDown();
    }
    // A command start followed by n sub-steps of it.
    void Start(int n)
    {
        // Count 0 is what marks a new start. Each sub-step raises it, so Start(5) leaves 5.
        m_State.m_nCount = 0;
        for (int i = 0; i < n; ++i) RunCommand(*m_pSelf, m_State);
    }
    // Needs the shot part to exist, so it must not be called after m_pShot.Reset().
    cEdShot& Part() { return *m_Cmd.m_pShot; }

    test::cTestWorld m_T;
    cChara* m_pSelf = nullptr;
    cFlowCommand m_Cmd;
    cCommandState m_State;
    bool m_bCloseExpected = false;
};

TEST_F(ActionCommandTest, ShotFiresOncePerStartWithItsSound)
{
    Start(5);
    EXPECT_EQ(m_T.World().m_Shots.size(), 1u);
    EXPECT_EQ(m_State.m_nCount, 5);
    Start(3);
    EXPECT_EQ(m_T.World().m_Shots.size(), 2u);
    EXPECT_EQ(m_T.Audio().m_UserSounds, (std::vector<int>{3, 3}));
    EXPECT_EQ(m_T.World().m_Shots.front().m_pOwner, m_pSelf);
}

TEST_F(ActionCommandTest, OnScreenSoundRule)
{
    struct Case {
        int onScreenByte, onScreen, sound;
        bool heard;
    };
    // With the byte at 1 an off-screen owner is silent, and with 0 it is heard anywhere. The last
    // case shows that sound number 0 is played like the others and does not mean "no sound".
    for (const Case& c : std::vector<Case>{{1, 0, 3, false}, {1, 1, 3, true}, {0, 0, 3, true}, {0, 1, 0, true}}) {
        m_T.Audio().m_UserSounds.clear();
        m_Cmd.m_bySoundOnScreen = static_cast<uint8_t>(c.onScreenByte);
        m_Cmd.m_wSound = static_cast<uint16_t>(c.sound);
        m_pSelf->m_bOnScreen = c.onScreen;
        Start(1);
        EXPECT_EQ(m_T.Audio().m_UserSounds.size(), c.heard ? 1u : 0u) << c.onScreenByte << c.onScreen;
    }
    // The hero always counts as on screen; an off-screen character still fires.
    EXPECT_EQ(m_T.World().m_Shots.size(), 4u);
    cHero& hero = m_T.SetUpHero(test::cTestWorld::CharaDef(), 3, 9);
    hero.m_bOnScreen = 0;
    m_Cmd.m_bySoundOnScreen = 1;
    m_Cmd.m_wSound = 5;
    m_T.Audio().m_UserSounds.clear();
    // Start only runs m_pSelf, so the hero's start is made by hand: the count goes back to 0, then
    // one sub-step.
    m_State.m_nCount = 0;
    CmdShot(hero, m_State);
    EXPECT_EQ(m_T.Audio().m_UserSounds, (std::vector<int>{5}));
}

TEST_F(ActionCommandTest, SwordBuildsOneSwordLinkedToItsOwner)
{
    cSwordDef sword;
    sword.m_Frames.assign(2, cSwordFrame{});
    sword.m_Frames[0].m_nWidth = 40;
    sword.m_Frames[0].m_nHeight = 12;
    // Two types, so that pattern 1 below is a valid index.
    m_T.Database().m_SwordList = {sword, sword};
    m_Cmd.m_byType = 12;
    Part().m_byPattern = 1;
    Start(4);
    ASSERT_EQ(m_T.World().m_Shots.size(), 1u);
    cShot& s = m_T.World().m_Shots.front();
    EXPECT_EQ(s.m_bProjectile, 0);
    EXPECT_EQ(s.m_pOwner, m_pSelf);
    EXPECT_EQ(s.m_pTarget, nullptr);
    // The link runs both ways: the sword names its owner, and the owner lists the sword.
    EXPECT_EQ(m_pSelf->m_ShotLinks, (std::vector<ShotLink>{{&s, LINK_PARENT}}));
    EXPECT_EQ(m_T.World().m_nNextShotId, 1);
}

TEST_F(ActionCommandTest, BadOrEmptySwordTypesNeverThrow)
{
    m_Cmd.m_byType = 12;
    // No sword types at all: nothing swung.
    m_T.Database().m_SwordList.clear();
    EXPECT_NO_THROW(Start(1));
    EXPECT_TRUE(m_T.World().m_Shots.empty());
    // A type whose frame list is empty: nothing swung.
    cSwordDef empty;
    // Emptied explicitly because a default cSwordDef does swing, as the last case here shows.
    empty.m_Frames.clear();
    m_T.Database().m_SwordList = {empty};
    EXPECT_NO_THROW(Start(1));
    EXPECT_TRUE(m_T.World().m_Shots.empty());
    EXPECT_FALSE(IsCloseRequested());
    // An index past the list is reported and swings type 0.
    m_T.Database().m_SwordList = {cSwordDef{}};
    Part().m_byPattern = 3;
    Start(1);
    EXPECT_EQ(m_T.World().m_Shots.size(), 1u);
    EXPECT_TRUE(IsCloseRequested());
    m_bCloseExpected = true;
}

TEST_F(ActionCommandTest, SummonedCharacterIsPlacedOnTheFacingSideOncePerStart)
{
    cCharaDef def = test::cTestWorld::CharaDef();
    m_T.Palette().m_vCharas = {def, def};
    m_T.Stage().m_PaletteCharas = {def, def};
    m_T.World();
    m_Cmd.m_byType = 14;
    Part().m_wSummonIndex = 1;
    Part().m_wOffsetX = -64;   // offsets count leftwards and mirror for a right-facing owner
    // The owner is already in the list, so summons are counted from here.
    const size_t before = m_T.World().m_CharaList.size();
    double x[2] = {0, 0};
    // Facing also indexes x, and right (1) goes first, so the list grows by 1 and then by 2.
    for (uint32_t facing : {1u, 0u}) {
        m_pSelf->m_nDir = facing;
        Start(3);
        ASSERT_EQ(m_T.World().m_CharaList.size(), before + (facing ? 1 : 2));
        x[facing] = m_T.World().m_CharaList.back().m_dX - m_pSelf->m_dX;
    }
    EXPECT_GT(x[1], 0);
    EXPECT_LT(x[0], 0);
    EXPECT_EQ(x[1], -x[0]);
}

TEST_F(ActionCommandTest, SummonedBlockLandsInTheCellInFrontOncePerStart)
{
    cBlockDef block;
    block.m_wGraphicIndex = 77;
    m_T.Palette().m_vBlocks.resize(2);
    // Only entry 1 carries graphic 77, which marks the summoned cells in the scan of row 9.
    m_T.Palette().m_vBlocks[1] = block;
    m_T.Stage().m_PaletteBlocks = {block, block};
    m_Cmd.m_byType = 13;
    Part().m_wSummonIndex = 1;
    Part().m_wOffsetX = 0;
    auto summonedColumns = [&] {
        std::vector<int> cols;
        for (int bx = 0; bx < 20; ++bx)
            if (m_T.Cell(bx, 9).m_wGraphicIndex == 77) cols.push_back(bx);
        return cols;
    };
    Start(3);
    EXPECT_EQ(summonedColumns(), (std::vector<int>{9}));
    m_pSelf->m_nDir = 0;
    Start(3);
    // The first block stays in column 9, so the columns add up from one start to the next.
    EXPECT_EQ(summonedColumns(), (std::vector<int>{7, 9}));
    // The offset counts leftwards and mirrors for a right-facing owner: one block further.
    m_pSelf->m_nDir = 1;
    Part().m_wOffsetX = -32;
    Start(2);
    // Column 8, plus 1 for the cell in front, plus 1 for the mirrored offset, gives 10.
    EXPECT_EQ(summonedColumns(), (std::vector<int>{7, 9, 10}));
}

TEST_F(ActionCommandTest, SummonedItemAppearsInFrontOncePerStart)
{
    cItemDef item;
    m_T.Palette().m_vItems = {item, item};
    m_T.Stage().m_PaletteItems = {item, item};
    m_Cmd.m_byType = 15;
    Part().m_wSummonIndex = 1;
    Start(4);
    ASSERT_EQ(m_T.World().m_Items.size(), 1u);
    // The newest item is at the back of the list.
    EXPECT_GT(m_T.World().m_Items.back().m_dX, m_pSelf->m_dX);
    m_pSelf->m_nDir = 0;
    Start(4);
    ASSERT_EQ(m_T.World().m_Items.size(), 2u);
    EXPECT_LT(m_T.World().m_Items.back().m_dX, m_pSelf->m_dX);
}

TEST_F(ActionCommandTest, CommandsWithoutShotPartOnlySound)
{
    m_Cmd.m_pShot.Reset();
    for (int type = 11; type <= 15; ++type) {
        m_Cmd.m_byType = static_cast<uint8_t>(type);
        Start(2);
    }
    EXPECT_TRUE(m_T.World().m_Shots.empty());
    // Five types started once each, with two sub-steps apiece, give five sounds and not ten.
    EXPECT_EQ(m_T.Audio().m_UserSounds.size(), 5u);
}

} // namespace
} // namespace tv
