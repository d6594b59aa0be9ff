// Small stages played through the frame as the play screen runs it: placed characters
// whose flows are the real commands (the flow runtime every test program connects), the
// shots, touches and kill check of the program, blocks, solid characters and riders.
#include <algorithm>
#include <cmath>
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
#include "records/palette_refs.h"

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

    // A placement of the kind (0 the hero, 1 a character) and group at block (bx, by),
    // with the flows given.
    cCharaDef& Placement(int nKind, int nGroup, int bx, int by, std::vector<cFlow> flows)
    {
        return m_T.PlaceCharaDef(nKind, nGroup, bx, by, std::move(flows));
    }
    // The hero, in group 0.
    cCharaDef& PlaceHero(int bx, int by, std::vector<cFlow> flows = {})
    {
        return Placement(0, 0, bx, by, std::move(flows));
    }
    cCharaDef& Place(int bx, int by, int nGroup, std::vector<cFlow> flows = {})
    {
        return Placement(1, nGroup, bx, by, std::move(flows));
    }
    // A floor of solid blocks along the row, each with the floor effect and value.
    void Floor(int nRow = kFloorRow, int nEffect = 0, int32_t nValue = 0)
    {
        for (int x = 0; x < 20; ++x) {
            cBlockDef& b = m_T.PlaceBlock(x, nRow, BLOCK_SOLID);
            b.m_byFloorEffect = static_cast<uint8_t>(nEffect);
            b.m_nFloorValue = nValue;
        }
    }
    static constexpr int kFloorTop = (kFloorRow + 10) * 32;   // map y of the floor's top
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
    // Moves for a tenth of a second by the direction code (2 left, 3 right, 6 up,
    // 7 down) at the speed (tenths of a dot per frame).
    static cFlowCommand Move(int nDirection, int nSpeed)
    {
        cFlowCommand c = Command(2, {}, 1);
        c.m_pMove.Make();
        c.m_pMove->m_byDirMode = 0;
        c.m_pMove->m_byDirection = static_cast<uint8_t>(nDirection);
        c.m_pMove->m_wSpeed = static_cast<int16_t>(nSpeed);
        return c;
    }
    static cFlowCommand WalkRight(int nSpeed) { return Move(3, nSpeed); }
    // A solid character (flying when bFlying) of group 2 at block (bx, by).
    cCharaDef& PlaceSolid(int bx, int by, bool bFlying, std::vector<cFlow> flows = {})
    {
        cCharaDef& c = Place(bx, by, 2, std::move(flows));
        c.m_byBlockChara = 1;
        c.m_byFlying = bFlying ? 1 : 0;
        return c;
    }
    static cChara& OfGroup(cStageWorld& w, int nGroup)
    {
        for (cChara& c : w.m_CharaList)
            if (c.Group() == nGroup) return c;
        ADD_FAILURE() << "no character of group " << nGroup;
        return w.m_CharaList.front();
    }
    // A jump by the height in half blocks (the low byte of parameter 2).
    static cFlowCommand Jump(std::vector<int32_t> params) { return Command(10, std::move(params)); }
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
            if (c.Group() == nGroup) return true;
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

TEST_F(StagePlayTest, AnAlwaysFlowRunningAsItsTriggerFiresWaitsForTheNextFrameUnderSwitch744)
{
    // Two sub-steps a frame; the flow lasts 13 (a wait of 12, then one of none), so,
    // started in sub-step 1 of frame 1, it ends in sub-step 1 of frame 7. Under 744
    // (without 525) its trigger's firing in that sub-step, made while it still ran,
    // holds for the frame: it starts again only in frame 8. Without the hold it
    // starts again in sub-step 2 of frame 7.
    const struct {
        int c525, c744;
        bool runningAfterFrame7;
    } rows[] = {{0, 1, false}, {1, 1, true}, {1, 0, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "525 " << r.c525 << ", 744 " << r.c744);
        m_T.Stage().m_Charas.clear();
        m_T.Stage().m_Blocks.clear();
        m_T.Stage().SetSpeedLevel(2);
        m_T.Compat().m_bCompat525 = r.c525;
        m_T.Compat().m_bCompat744 = r.c744;
        m_T.Compat().m_bCompat861 = 0;
        Floor();
        PlaceHero(3, 10);
        Place(8, 10, 1, {Flow(TRIGGER_ALWAYS, {Wait(1), Wait(0)})});
        cStageWorld& w = Start();
        ASSERT_EQ(w.m_nSubSteps, 2);
        cChara& c = OfGroup(w, 1);
        for (int f = 1; f <= 6; ++f) {
            ASSERT_EQ(Play(w, 1), PLAYFRAME_DRAWN);
            EXPECT_TRUE(c.m_FlowStates.at(0).m_bRunning) << "frame " << f;
        }
        ASSERT_EQ(Play(w, 1), PLAYFRAME_DRAWN);
        EXPECT_EQ(c.m_FlowStates.at(0).m_bRunning != 0, r.runningAfterFrame7);
        ASSERT_EQ(Play(w, 1), PLAYFRAME_DRAWN);
        EXPECT_TRUE(c.m_FlowStates.at(0).m_bRunning);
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

TEST_F(StagePlayTest, JumpsRiseByTheirHeightAndNoStoredHeightLeavesThePlay)
{
    // A jump floor takes the low byte of its value as a signed height in half blocks,
    // a jump command its height byte. A height below 0 is no jump: the hero stays on
    // the floor with every position a number.
    struct Case {
        const char* what;
        int nFloorEffect;
        int32_t nFloorValue;
        std::vector<int32_t> jump;   // the hero's jump command's parameters, none when empty
        int nRise;                   // dots
    };
    const std::vector<Case> cases = {
        {"jump floor 3", 1, 3, {}, 48},
        {"jump floor 258 (low byte 2)", 1, 258, {}, 32},
        {"jump floor 200 (low byte -56)", 1, 200, {}, 0},
        {"jump floor 128", 1, 128, {}, 0},
        {"jump command 3", 0, 0, {0, 0, 3}, 48},
        {"jump command 200", 0, 0, {0, 0, 200}, 0},
        {"jump command 3 on a no-jump floor", 2, 0, {0, 0, 3}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        m_T.Stage().m_Charas.clear();
        m_T.Stage().m_Blocks.clear();
        m_Host = cFakeHost{};
        Floor(kFloorRow, k.nFloorEffect, k.nFloorValue);
        std::vector<cFlow> flows;
        if (!k.jump.empty()) flows = {Flow(TRIGGER_ALWAYS, {Jump(k.jump)})};
        PlaceHero(3, kFloorRow - 1, flows);
        cStageWorld& w = Start();
        cHero& h = *w.FirstHero();
        double top = h.m_dY2;
        for (int f = 0; f < 90; ++f) {
            ASSERT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN) << f;
            for (double v : {h.m_dX, h.m_dY, h.m_dVX, h.m_dVY, w.m_ScrollX.m_dPos, w.m_ScrollY.m_dPos})
                ASSERT_TRUE(std::isfinite(v)) << f;
            top = std::min(top, h.m_dY2);
        }
        EXPECT_NEAR(kFloorTop - 1 - top, k.nRise, 1.0);
        if (k.nRise == 0) {
            EXPECT_EQ(Trunc(h.m_dY2), kFloorTop - 1);
        }
        EXPECT_EQ(h.Dead(), 0);
    }
}

TEST_F(StagePlayTest, SpeedAndPushFloorsMoveTheHeroStandingOrWalkingOnThem)
{
    // Over 30 frames at 2 sub-steps: a walk of 3 dots a frame, at half speed on a floor
    // of factor 50 %, and a standing hero carried 1 dot a frame (value 10) by a push
    // floor each way.
    struct Case {
        const char* what;
        int nEffect;
        int32_t nValue;
        int nWalk;     // tenths of a dot per frame, 0 standing
        double dMoved;
    };
    const std::vector<Case> cases = {
        {"plain floor", 0, 0, 30, 90},
        {"speed 50 %", 3, 50, 30, 45},
        {"push left", 4, 10, 0, -30},
        {"push right", 5, 10, 0, 30},
        {"push right against a walk", 5, 10, 30, 120},
    };
    m_T.Stage().SetSpeedLevel(2);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        m_T.Stage().m_Charas.clear();
        m_T.Stage().m_Blocks.clear();
        Floor(kFloorRow, k.nEffect, k.nValue);
        std::vector<cFlow> flows;
        if (k.nWalk) flows = {Flow(TRIGGER_ALWAYS, {WalkRight(k.nWalk)})};
        PlaceHero(8, kFloorRow - 1, flows);
        cStageWorld& w = Start();
        cHero& h = *w.FirstHero();
        ASSERT_EQ(Play(w, 10), PLAYFRAME_DRAWN);   // settled and under way
        const double x = h.m_dX;
        ASSERT_EQ(Play(w, 30), PLAYFRAME_DRAWN);
        EXPECT_NEAR(h.m_dX - x, k.dMoved, 0.5);
        EXPECT_EQ(Trunc(h.m_dY2), kFloorTop - 1);
    }
}

TEST_F(StagePlayTest, AnItemFloorGivesItsItemAndAgainAfterSixtyFrames)
{
    // The item plays its sound 7 when it is given. Standing still on the floor, the
    // hero gets it as it lands and then every 60 frames; at 3 sub-steps the wait
    // counts 180 sub-steps.
    cItemDef item;
    item.m_wGraphicIndex = 1;
    item.m_byGetDisplay = 0;
    item.m_wSound = 7;
    m_T.Palette().m_vItems = {cItemDef(), item};
    m_T.Stage().SetSpeedLevel(3);
    Floor();
    for (cBlockDef& b : m_T.Stage().m_Blocks) {
        b.m_byItemSource = PALETTE_COMMON;
        b.m_wItemIndex = 1;
    }
    PlaceHero(8, kFloorRow - 1);
    cStageWorld& w = Start();
    std::vector<int> given;   // the frames the item came on
    for (int f = 1; f <= 130; ++f) {
        const size_t before = m_T.Audio().m_UserSounds.size();
        ASSERT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN);
        const auto& sounds = m_T.Audio().m_UserSounds;
        for (size_t i = before; i < sounds.size(); ++i)
            if (sounds[i] == 7) given.push_back(f);
    }
    ASSERT_EQ(given.size(), 3u);
    EXPECT_LE(given[0], 5);   // once the hero has come down onto the floor
    EXPECT_EQ(given[1] - given[0], 60);
    EXPECT_EQ(given[2] - given[1], 60);
}

TEST_F(StagePlayTest, ADeathOfTheStageStartTriggerThatEndsTheStageEndsIt)
{
    // A character placed without HP dies when the stage-start trigger has fired; its
    // death flow clears the stage (or, in the second case, does nothing).
    for (bool bClears : {true, false}) {
        SCOPED_TRACE(bClears);
        m_T.Stage().m_Charas.clear();
        Floor();
        PlaceHero(3, kFloorRow - 1);
        std::vector<cFlowCommand> death;
        if (bClears) death.push_back(Command(17, {}));
        Place(8, kFloorRow - 1, 2, {Flow(TRIGGER_DIED, death)}).m_nMaxHp = 0;
        cStageWorld& w = m_T.Build();
        EXPECT_EQ(BuildStage(w, cStageStart{}), bClears ? 1 : 0);
        EXPECT_TRUE(w.m_CharaList.empty());
    }
}

TEST_F(StagePlayTest, ACarrierTakesItsRiderAlongOverManyFrames)
{
    // A flying platform moves right 2 dots a frame with the hero standing on it; the
    // hero keeps its place on the platform.
    Floor();
    PlaceHero(5, 7);
    PlaceSolid(5, 8, true, {Flow(TRIGGER_ALWAYS, {Move(3, 20)})});
    cStageWorld& w = Start();
    cHero& h = *w.FirstHero();
    cChara& platform = OfGroup(w, 2);
    ASSERT_EQ(Play(w, 30), PLAYFRAME_DRAWN);
    ASSERT_EQ(h.m_bRiding, 1);
    const double dx = h.m_dX - platform.m_dX, x = h.m_dX, y = h.m_dY;
    ASSERT_EQ(Play(w, 60), PLAYFRAME_DRAWN);
    EXPECT_EQ(h.m_bRiding, 1);
    EXPECT_NEAR(h.m_dX - x, 120, 1.0);
    EXPECT_NEAR(h.m_dX - platform.m_dX, dx, 1.0);
    EXPECT_EQ(h.m_dY, y);
    EXPECT_EQ(h.m_dY2 + 1, platform.m_dY);
}

TEST_F(StagePlayTest, AJumpIntoASolidAboveStopsJustBelowIt)
{
    // The hero jumps 3 half blocks (48 dots) under a flying solid 1 block above its
    // head: its top stops one dot below the solid's bottom, and it falls back.
    Floor();
    PlaceHero(5, kFloorRow - 1, {Flow(TRIGGER_ALWAYS, {Jump({0, 0, 3})})});
    PlaceSolid(5, kFloorRow - 3, true);
    cStageWorld& w = Start();
    cHero& h = *w.FirstHero();
    const cChara& above = OfGroup(w, 2);
    double top = h.m_dY;
    for (int f = 0; f < 40; ++f) {
        ASSERT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN) << f;
        top = std::min(top, h.m_dY);
    }
    EXPECT_EQ(top, above.m_dY2 + 1);
    EXPECT_GT(h.m_dY, top);
}

TEST_F(StagePlayTest, AWalkerAgainstASolidStopsBesideIt)
{
    // Walking into a solid standing on the floor the walker stops 1.5 dots from its
    // edge: pushed right to its x2 + 1.5, or left to its x - width - 0.5.
    struct Case {
        int nFrom;        // block column the hero starts at
        int nDirection;   // 2 left, 3 right
    };
    for (const Case& k : {Case{9, 2}, Case{3, 3}}) {
        SCOPED_TRACE(k.nDirection);
        m_T.Stage().m_Charas.clear();
        m_T.Stage().m_Blocks.clear();
        Floor();
        PlaceHero(k.nFrom, kFloorRow - 1, {Flow(TRIGGER_ALWAYS, {Move(k.nDirection, 20)})});
        PlaceSolid(6, kFloorRow - 1, false);
        cStageWorld& w = Start();
        cHero& h = *w.FirstHero();
        const cChara& solid = OfGroup(w, 2);
        ASSERT_EQ(Play(w, 90), PLAYFRAME_DRAWN);
        if (k.nDirection == 2) EXPECT_EQ(h.m_dX, solid.m_dX2 + 1.5);
        else EXPECT_EQ(h.m_dX, solid.m_dX - h.m_nW - 0.5);
        EXPECT_EQ(h.Dead(), 0);
    }
}

TEST_F(StagePlayTest, ASolidComingDownOntoTheHeroCrushesIt)
{
    // A flying solid moves down onto the hero standing on the floor: pressed between
    // the solid and the floor the hero dies of the solid pass, with its code.
    Floor();
    PlaceHero(5, kFloorRow - 1);
    PlaceSolid(5, kFloorRow - 4, true, {Flow(TRIGGER_ALWAYS, {Move(7, 20)})});
    cStageWorld& w = Start();
    ePlayFrameEnd e = PLAYFRAME_DRAWN;
    for (int f = 0; f < 120 && e == PLAYFRAME_DRAWN; ++f) {
        m_Host.m_Trace.clear();
        e = RunPlayFrame(w, m_Host);
    }
    ASSERT_EQ(e, PLAYFRAME_NOT_DRAWN);
    EXPECT_EQ(m_Host.m_Trace.back(), "Dead 6");
    EXPECT_EQ(w.FirstHero()->Dead(), 1);
}

TEST_F(StagePlayTest, AHeroGrownIntoTheCeilingIsCrushedAfterItsResizeGrace)
{
    // Under a ceiling one block above the floor the hero doubles its size: pressed
    // between the blocks it dies crushed ("Dead SP"), at once with switch 831 on, two
    // sub-steps later without it (the resize grace; one sub-step a frame here).
    for (int b831 : {1, 0}) {
        SCOPED_TRACE(b831);
        m_T.Stage().m_Charas.clear();
        m_T.Stage().m_Blocks.clear();
        m_T.Compat().m_bCompat831 = b831;
        m_Host = cFakeHost{};
        Floor();
        Floor(kFloorRow - 2);
        PlaceHero(5, kFloorRow - 1, {Flow(TRIGGER_ALWAYS, {Wait(5), Command(23, {0, 5, 2})})});
        cStageWorld& w = Start();
        cHero& h = *w.FirstHero();
        const int nH = h.m_nH;
        int nGrown = -1, f = 0;
        ePlayFrameEnd e = PLAYFRAME_DRAWN;
        for (; f < 60 && e == PLAYFRAME_DRAWN; ++f) {
            m_Host.m_Trace.clear();
            e = RunPlayFrame(w, m_Host);
            if (nGrown < 0 && h.m_nH == 2 * nH) nGrown = f;
        }
        ASSERT_EQ(e, PLAYFRAME_NOT_DRAWN);
        ASSERT_GE(nGrown, 0);
        EXPECT_EQ(f - 1 - nGrown, b831 ? 0 : 2);
        EXPECT_EQ(m_Host.m_Trace.back(), "Dead SP");
        EXPECT_EQ(h.Dead(), 1);
    }
}

TEST_F(StagePlayTest, AShotStandingInACellGoesWhenACommandPutsABlockThere)
{
    // A character fires a shot that stands still in an empty cell, and half a second
    // later a summon command of its flow puts a solid block at the same spot: the
    // shot goes in that sub-step, though neither it nor its cells have moved.
    Floor();
    PlaceHero(2, kFloorRow - 1);
    cBlockDef wall;
    wall.m_wGraphicIndex = 1;
    wall.m_byHit = BLOCK_SOLID;
    m_T.Stage().m_PaletteBlocks = {wall};
    auto part = [](int nType) {
        cFlowCommand c = Command(nType, {});
        c.m_pShot.Make();
        c.m_pShot->m_byCount = 1;
        c.m_pShot->m_wSpeed = 0;
        c.m_pShot->m_byGroup = 1;
        c.m_pShot->m_wOffsetX = -96;
        c.m_pShot->m_bySummonPalette = 1;   // the stage's palette
        c.m_pShot->m_wSummonIndex = 0;
        return c;
    };
    Place(12, 5, 1, {Flow(TRIGGER_ALWAYS, {part(11), Wait(5), part(13), Wait(6000)})}).m_byFlying = 1;
    cStageWorld& w = Start();
    const int nBorderX = w.m_ScrollX.m_nBorder, nBorderY = w.m_ScrollY.m_nBorder;
    auto blockUnder = [&](const cShot& s) {
        const IntRect& c = s.m_CellRect;
        for (int cy = c.m_nTop; cy <= c.m_nBottom; ++cy)
            for (int cx = c.m_nLeft; cx <= c.m_nRight; ++cx)
                if (m_T.Cell(cx - nBorderX, cy - nBorderY).m_byHit != 0) return true;
        return false;
    };
    ASSERT_EQ(Play(w, 1), PLAYFRAME_DRAWN);
    ASSERT_EQ(w.m_Shots.size(), 1u);
    const IntRect cells = w.m_Shots.front().m_CellRect;
    int f = 1;
    for (; f < 100 && !w.m_Shots.empty(); ++f) {
        ASSERT_FALSE(blockUnder(w.m_Shots.front())) << "frame " << f;
        ASSERT_EQ(Play(w, 1), PLAYFRAME_DRAWN);
        if (!w.m_Shots.empty()) {
            EXPECT_EQ(w.m_Shots.front().m_CellRect, cells);
        }
    }
    EXPECT_TRUE(w.m_Shots.empty()) << "the summoned block did not take the shot out";
    EXPECT_GE(f, 30);   // it stood in its cell for half a second first
    // The block stands where the shot stood.
    bool bBlock = false;
    for (int cy = cells.m_nTop; cy <= cells.m_nBottom; ++cy)
        for (int cx = cells.m_nLeft; cx <= cells.m_nRight; ++cx)
            bBlock = bBlock || m_T.Cell(cx - nBorderX, cy - nBorderY).m_byHit == BLOCK_SOLID;
    EXPECT_TRUE(bBlock);
}

// A cell changed through the map between two frames (one sub-step each) is seen by a
// shot that has stood in it for a while, in the next sub-step: the answer the shot
// kept from the plain cell it stood in is not used again.
TEST_F(StagePlayTest, AShotStandingInACellSeesTheCellChangedThroughTheMap)
{
    struct sCase {
        const char* what;
        uint8_t byHit;
        int8_t nPassGroup;
        bool bConds;      // a condition list that holds (stage variable 0 is 0)
        bool bGone;
    } cases[] = {
        {"solid", BLOCK_SOLID, -1, false, true},
        {"deadly", BLOCK_DEADLY, -1, false, true},
        {"solid with a list that holds", BLOCK_SOLID, -1, true, true},
        {"solid, letting the shot's group through", BLOCK_SOLID, 1, false, false},
        {"passing", BLOCK_PASS, -1, false, false},
    };
    Floor();
    PlaceHero(2, kFloorRow - 1);
    cFlowCommand fire = Command(11, {});
    fire.m_pShot.Make();
    fire.m_pShot->m_byCount = 1;
    fire.m_pShot->m_wSpeed = 0;
    fire.m_pShot->m_byGroup = 1;
    fire.m_pShot->m_wOffsetX = -96;
    Place(12, 5, 1, {Flow(TRIGGER_ALWAYS, {fire, Wait(6000)})}).m_byFlying = 1;
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cStageWorld& w = Start();
        ASSERT_EQ(w.m_nSubSteps, 1);
        ASSERT_EQ(Play(w, 5), PLAYFRAME_DRAWN);
        ASSERT_EQ(w.m_Shots.size(), 1u);
        const cShot& shot = w.m_Shots.front();
        const IntRect cells = shot.m_CellRect;
        cBlockDef block;
        block.m_wGraphicIndex = 1;
        block.m_byHit = c.byHit;
        block.m_byPassGroup = c.nPassGroup;
        if (c.bConds) {
            block.m_vConds.resize(1);
            block.m_vConds[0].m_byKind = 2;   // stage variable 0 == 0
        }
        cBlockWorld blocks(w.m_BlockMap, w.m_ScrollX, w.m_ScrollY, w.m_nSubSteps, 8, w.m_Compat);
        for (int cy = cells.m_nTop; cy <= cells.m_nBottom; ++cy)
            for (int cx = cells.m_nLeft; cx <= cells.m_nRight; ++cx)
                w.m_BlockMap.SetCell(blocks.CellIndex(cx, cy), w.m_BlockMap.CellOf(block));
        ASSERT_EQ(Play(w, 1), PLAYFRAME_DRAWN);
        EXPECT_EQ(w.m_Shots.empty(), c.bGone);
        if (!w.m_Shots.empty()) {
            EXPECT_EQ(w.m_Shots.front().m_CellRect, cells);
        }
    }
}

} // namespace
} // namespace tv::test
