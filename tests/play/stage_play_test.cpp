// Small stages played through the frame as the play screen runs it: placed characters
// whose flows are the real commands (the flow runtime every test program connects), the
// shots, touches and kill check of the program, blocks, solid characters and riders.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chara_fixture.h"
#include "fake_frame_host.h"
#include "play/attack_pass.h"
#include "play/play_step.h"
#include "play/stage_build.h"
#include "play/summons.h"
#include "records/move_shot.h"

namespace tv::test {
namespace {

constexpr int kFloorRow = 11;

class StagePlayTest : public cCharaTest {
protected:
    void SetUp() override
    {
        cCharaTest::SetUp();
        m_T.SetFlowPort(nullptr);
        m_SavedPasses = PlayPasses();
        ConnectShotPasses(PlayPasses());
    }
    void TearDown() override
    {
        PlayPasses() = m_SavedPasses;
        cCharaTest::TearDown();
    }

    // The hero's placement at block (bx, by), in group 0, with the flows given.
    cCharaDef& PlaceHero(int bx, int by, std::vector<cFlow> flows = {})
    {
        cCharaDef h = cTestWorld::CharaDef();
        h.m_byKind = 0;
        h.m_byGroup = 0;
        h.m_wX = static_cast<int16_t>(bx);
        h.m_wY = static_cast<int16_t>(by);
        h.m_nHeldItem = -1;
        h.m_vFlows = std::move(flows);
        m_T.Stage().m_Charas.push_back(h);
        return m_T.Stage().m_Charas.back();
    }
    // A placed character of the group at block (bx, by).
    cCharaDef& Place(int bx, int by, int nGroup, std::vector<cFlow> flows = {})
    {
        cCharaDef c = cTestWorld::CharaDef();
        c.m_byKind = 1;
        c.m_byGroup = static_cast<uint8_t>(nGroup);
        c.m_wX = static_cast<int16_t>(bx);
        c.m_wY = static_cast<int16_t>(by);
        c.m_nHeldItem = -1;
        c.m_vFlows = std::move(flows);
        m_T.Stage().m_Charas.push_back(c);
        return m_T.Stage().m_Charas.back();
    }
    void Floor(int nRow = kFloorRow)
    {
        for (int x = 0; x < 20; ++x) m_T.PlaceBlock(x, nRow, BLOCK_SOLID);
    }
    cStageWorld& Start()
    {
        cStageWorld& w = m_T.Build();
        BuildStage(w, cStageStart{});
        return w;
    }
    // Frames until one is not drawn (its end is answered) or n frames were drawn.
    ePlayFrameEnd Play(cStageWorld& w, int n)
    {
        for (int i = 0; i < n; ++i)
            if (const ePlayFrameEnd e = RunPlayFrame(w, m_Host); e != PLAYFRAME_DRAWN) return e;
        return PLAYFRAME_DRAWN;
    }

    static cFlowCommand Command(int nType, std::vector<int32_t> params, int nTenths = 0)
    {
        cFlowCommand c;
        c.m_byType = static_cast<uint8_t>(nType);
        c.m_vParams = std::move(params);
        c.m_vParams.resize(18, 0);
        c.m_wTime = static_cast<uint16_t>(nTenths);
        return c;
    }
    static cFlowCommand Wait(int nTenths) { return Command(1, {}, nTenths); }
    // Sets status `what` of the subject (0 itself, 1-4 its target slots) to v.
    static cFlowCommand SetStatus(int nWho, int nWhat, int32_t v) { return Command(22, {0, 0, 0, nWho, nWhat, 0, 0, v}); }
    // Every character of the group, on screen or not.
    static cFlowCommand VanishGroup(int nGroup) { return Command(24, {0, nGroup, 1}); }
    static cFlow Flow(int nTrigger, std::vector<cFlowCommand> commands)
    {
        cFlow f;
        f.m_byTrigger = static_cast<uint8_t>(nTrigger);
        f.m_vCommands = std::move(commands);
        return f;
    }
    static bool Has(cStageWorld& w, int nGroup)
    {
        for (const cChara& c : w.m_CharaList)
            if (c.m_nGroup == nGroup) return true;
        return false;
    }

    cPlayPasses m_SavedPasses;
    cFakeHost m_Host;
};

TEST_F(StagePlayTest, ADeathWhoseFlowsVanishTheKillerLeavesThePassOnTheNextCharacter)
{
    // The killer's flow sets the boss's HP to 0; the kill check runs the boss's death,
    // whose flow vanishes the killer's group, the killer among it, while the pass
    // stands on the killer. The pass goes on with the character after it.
    struct Case {
        bool bSolid;
        int b272;
    };
    for (const Case& k : {Case{false, 0}, Case{false, 1}, Case{true, 0}, Case{true, 1}}) {
        SCOPED_TRACE(testing::Message() << "solid " << k.bSolid << ", switch 272 " << k.b272);
        m_T.Stage().m_Charas.clear();
        m_T.Stage().m_Blocks.clear();
        m_T.Compat().m_bCompat272 = k.b272;
        m_Host = cFakeHost{};
        Floor();
        PlaceHero(3, kFloorRow - 1);
        const cFlowCommand target = Command(21, {0, 3, 2});            // slot 1: the first of group 2
        const cFlowCommand count = Command(22, {1, 1, 0, 0, 0, 1, 0, 1});  // stage variable 0 += 1
        Place(8, kFloorRow - 1, 2, {Flow(TRIGGER_DIED, {VanishGroup(1)})});
        Place(10, kFloorRow - 1, 1, {Flow(TRIGGER_ALWAYS, {target, SetStatus(1, 1, 0)})}).m_byBlockChara = k.bSolid;
        Place(12, kFloorRow - 1, 3, {Flow(TRIGGER_ALWAYS, {count})}).m_byBlockChara = k.bSolid;
        cStageWorld& w = Start();
        ASSERT_EQ(w.m_CharaList.size(), 3u);

        // The killer's first command takes the target, its second (next frame) kills.
        ASSERT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN);
        ASSERT_EQ(w.m_StageVars[0], 1);
        ASSERT_TRUE(Has(w, 1) && Has(w, 2));
        EXPECT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN);
        EXPECT_FALSE(Has(w, 1));
        EXPECT_EQ(Has(w, 2), k.b272 != 0);   // with the switch the boss stays for its death display
        EXPECT_EQ(w.m_StageVars[0], 2);
    }
}

TEST_F(StagePlayTest, ARiderFallsOnceItsCarrierHasGone)
{
    // The hero rides a flying platform above the floor until the platform goes, in
    // one of the ways a character leaves the stage; then it falls to the floor.
    enum eHow { KILLED_BY_ITS_FLOWS, VANISHED_BY_THE_HERO, LIFE_OUT };
    for (eHow how : {KILLED_BY_ITS_FLOWS, VANISHED_BY_THE_HERO, LIFE_OUT}) {
        SCOPED_TRACE(testing::Message() << "way " << how);
        m_T.Stage().m_Charas.clear();
        m_T.Stage().m_Blocks.clear();
        m_T.Compat().m_bCompat272 = 0;
        Floor();
        std::vector<cFlow> heroFlows;
        if (how == VANISHED_BY_THE_HERO) heroFlows = {Flow(TRIGGER_ALWAYS, {Wait(10), VanishGroup(2)})};
        PlaceHero(5, 6, heroFlows);
        cCharaDef platform = cTestWorld::CharaDef();
        platform.m_byGroup = 2;
        platform.m_byBlockChara = 1;
        platform.m_byFlying = 1;
        platform.m_nHeldItem = -1;
        if (how == KILLED_BY_ITS_FLOWS) platform.m_vFlows = {Flow(TRIGGER_ALWAYS, {Wait(10), SetStatus(0, 1, 0)})};
        if (how != LIFE_OUT) {
            platform.m_wX = 5;
            platform.m_wY = 8;
            m_T.Stage().m_Charas.push_back(platform);
        }
        cStageWorld& w = Start();
        if (how == LIFE_OUT) {
            cEdShot summon;
            summon.m_byLifeLimit = 1;
            summon.m_wLife = 10;   // tenths of a second
            SummonChara(w, (5 + 10) * 32, (8 + 10) * 32, 2, 0, summon, platform, nullptr);
        }
        ASSERT_TRUE(Has(w, 2));
        cHero& h = *w.FirstHero();
        ASSERT_EQ(Play(w, 40), PLAYFRAME_DRAWN);
        ASSERT_EQ(h.m_bRiding, 1);
        const double dRideY = h.m_dY;

        ASSERT_EQ(Play(w, 90), PLAYFRAME_DRAWN);
        EXPECT_FALSE(Has(w, 2));
        EXPECT_EQ(h.m_bRiding, 0);
        EXPECT_GT(h.m_dY, dRideY);
        EXPECT_EQ(Trunc(h.m_dY2), (kFloorRow + 10) * 32 - 1);   // standing on the floor
    }
}

} // namespace
} // namespace tv::test
