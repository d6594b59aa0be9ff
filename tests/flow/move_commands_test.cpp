#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/command_table.h"
#include "flow/move_commands.h"
#include "play/block_map.h"
#include "play/chara.h"
#include "play/flow_port.h"
#include "play/flow_state.h"
#include "records/flow_command.h"
#include "kernel/close_request.h"
#include "support/logged_fixture.h"
#include "support/world/test_world.h"

namespace tv {
namespace {

class MoveCommandTest : public test::cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        m_T.Build();
        m_pSelf = &m_T.AddChara(test::cTestWorld::CharaDef(), 5, 9);
        m_pOther = &m_T.AddChara(test::cTestWorld::CharaDef(), 9, 9);
        m_pSelf->m_Def.m_byFixedFacing = 0;
        m_pSelf->m_nDir = 1;
        m_Cmd.m_byType = 2;
        m_Cmd.m_vParams.assign(1, 0);
        m_Cmd.m_pMove.Make();
        m_State.m_pCmd = &m_Cmd;
        m_State.m_dSpeed = 2;
    }
    void TearDown() override
    {
        EXPECT_FALSE(IsCloseRequested());
        cLoggedGameRootFixture::TearDown();
    }
    cEdMove& Move() { return *m_Cmd.m_pMove; }
    // One sub-step of the command with the speeds cleared first, as the character's
    // update does before its flows run.
    void Step(CharaCommandFn fn)
    {
        m_pSelf->m_dVX = m_pSelf->m_dVY = 0;
        fn(*m_pSelf, m_State);
    }

    test::cTestWorld m_T;
    cChara* m_pSelf = nullptr;
    cChara* m_pOther = nullptr;
    cFlowCommand m_Cmd;
    cCommandState m_State;
};

TEST_F(MoveCommandTest, ResolveDirectionByFacingInputAndFlight)
{
    struct Case {
        int code, key, facing, flying, want;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, 0, 3}, {0, 0, 0, 0, 2}, {1, 0, 1, 0, 2}, {1, 0, 0, 0, 3},
        {4, 0, 1, 1, 7}, {4, 0, 0, 1, 6}, {5, 0, 1, 1, 6}, {5, 0, 0, 1, 7},
        // A stored diagonal stays diagonal for a walker too.
        {6, 0, 1, 0, 6}, {8, 0, 1, 0, 8}, {9, 0, 1, 1, 9}, {10, 0, 0, 0, 10}, {11, 0, 0, 1, 11},
        // Input direction: the neutral key moves by facing, a diagonal collapses on the ground.
        {12, 0, 1, 0, 3}, {12, 0, 0, 0, 2}, {12, 1, 1, 0, 2}, {12, 4, 1, 1, 7}, {12, 8, 0, 0, 3},
        {12, 8, 0, 1, 11},
    };
    for (const Case& c : cases) {
        m_pSelf->m_nDir = static_cast<uint32_t>(c.facing);
        EXPECT_EQ(ResolveMoveDirection(*m_pSelf, c.code, c.key, 1, c.flying), c.want)
            << "code " << c.code << " key " << c.key << " facing " << c.facing << " flying " << c.flying;
    }
}

TEST_F(MoveCommandTest, DirectionAndAngleVelocities)
{
    const double k = 0.7071067811865476;
    struct Case {
        int dir, flying, fixed;
        double vx, vy;
        int turn;   // -1: untouched
    };
    const std::vector<Case> cases = {
        {2, 0, 0, -2, 0, 1},      {3, 0, 0, 2, 0, 2},       {6, 0, 0, 0, 0, 0},   {6, 1, 0, 0, -2, 0},
        {7, 1, 0, 0, 2, 0},       {8, 1, 0, -2 * k, -2 * k, 1}, {9, 0, 0, -2 * k, 0, 1},
        {10, 1, 0, 2 * k, -2 * k, 2}, {11, 1, 0, 2 * k, 2 * k, 2}, {3, 0, 1, 2, 0, -1},
        {5, 1, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        m_pSelf->m_bFlying = c.flying;
        m_pSelf->m_Def.m_byFixedFacing = static_cast<uint8_t>(c.fixed);
        double vx = 9, vy = 9;
        int turn = -1;
        DirectionVelocity(*m_pSelf, c.dir, 2, vx, vy, turn);
        EXPECT_NEAR(vx, c.vx, 1e-12) << "dir " << c.dir;
        EXPECT_NEAR(vy, c.vy, 1e-12) << "dir " << c.dir;
        EXPECT_EQ(turn, c.turn) << "dir " << c.dir;
    }
    // Angle 90 on "left" (base 0) points up; on "right" (base 180) it points down.
    m_pSelf->m_Def.m_byFixedFacing = 0;
    m_pSelf->m_bFlying = 1;
    double vx = 0, vy = 0;
    int turn = 0;
    AngleVelocity(*m_pSelf, 2, 90, 2, vx, vy, turn);
    EXPECT_NEAR(vx, 0, 1e-12);
    EXPECT_NEAR(vy, -2, 1e-12);
    EXPECT_EQ(turn, 1);
    AngleVelocity(*m_pSelf, 3, 90, 2, vx, vy, turn);
    EXPECT_NEAR(vy, 2, 1e-12);
    EXPECT_EQ(turn, 2);
    m_pSelf->m_bFlying = 0;
    AngleVelocity(*m_pSelf, 2, 45, 2, vx, vy, turn);
    EXPECT_NEAR(vx, -2 * std::cos(45 * 0.017453292519943278), 1e-12);
    EXPECT_EQ(vy, 0);
}

TEST_F(MoveCommandTest, MoveAngleAndOffsetMirrorForMirroredClones)
{
    Move().m_wAngle = 300;
    Move().m_wAnglePerClone = 100;
    Move().m_wTargetBlockX = 2;
    Move().m_wTargetDotX = 5;
    Move().m_wTargetBlockY = -1;
    Move().m_byMirrorX = 1;
    Move().m_byMirrorY = 1;
    m_pSelf->m_nCopyIndex = 1;
    CalcMoveAngle(*m_pSelf, m_State);
    EXPECT_EQ(m_State.m_nMoveAngle, 40);
    m_pSelf->m_bMirrored = 1;
    CalcMoveAngle(*m_pSelf, m_State);
    EXPECT_EQ(m_State.m_nMoveAngle, -40);   // 360 - 400: negative angles stay
    CalcMoveOffset(*m_pSelf, m_State);
    EXPECT_EQ(m_State.m_nOffsetX, -69);
    EXPECT_EQ(m_State.m_nOffsetY, 32);
}

TEST_F(MoveCommandTest, StraightMoveKeepsItsVelocityAndHonoursNoAxisSwitch)
{
    Move().m_byDirection = 0;   // front
    Move().m_byNoX = 1;
    for (int compat : {0, 1}) {
        m_T.World().m_Compat.m_bCompat773 = compat;
        m_State.m_bStarted = 0;
        m_pSelf->m_nDir = 1;
        Step(CmdStraightMove);
        EXPECT_EQ(m_pSelf->m_dVX, compat ? 2.0 : 0.0);
        Step(CmdStraightMove);
        EXPECT_EQ(m_pSelf->m_dVX, compat ? 2.0 : 0.0);
        EXPECT_EQ(m_State.m_dMoveX, 2.0);
        EXPECT_EQ(m_pSelf->m_nAnimRequest, 1);
    }
}

TEST_F(MoveCommandTest, StraightMoveReversesOnTurnInTheModesTheSwitchAllows)
{
    struct Case {
        int mode, compat;
        bool reversed;
    };
    for (const Case& c : std::vector<Case>{{0, 0, true}, {1, 0, false}, {1, 1, true}, {0, 1, true}}) {
        m_T.World().m_Compat.m_bCompat783 = c.compat;
        Move().m_byDirMode = static_cast<uint8_t>(c.mode);
        Move().m_byCoordMode = 1;   // relative: offset (64, 0)
        Move().m_wTargetBlockX = 2;
        Move().m_byArrive = 0;
        m_pSelf->m_Def.m_byFixedFacing = 1;
        m_pSelf->m_nDir = 1;
        m_State.m_bStarted = 0;
        Step(CmdStraightMove);
        ASSERT_EQ(m_pSelf->m_dVX, 2.0) << "mode " << c.mode;
        m_pSelf->m_nDir = 0;   // something else turned it
        Step(CmdStraightMove);
        EXPECT_EQ(m_pSelf->m_dVX, c.reversed ? -2.0 : 2.0) << "mode " << c.mode << " compat " << c.compat;
    }
}

TEST_F(MoveCommandTest, TargetPointStopsAtTheTargetAndSnapsTheLastStep)
{
    Move().m_byDirMode = 1;
    Move().m_byCoordMode = 1;
    Move().m_wTargetDotX = 0;
    Move().m_wTargetDotY = 0;
    m_State.m_nRemaining = 50;
    double vx = 1, vy = 1;
    int turn = 7;
    TargetPointVelocity(*m_pSelf, m_State, m_T.World(), vx, vy, turn);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);
    EXPECT_EQ(turn, 0);
    EXPECT_EQ(m_State.m_nRemaining, 0);

    m_State.m_nOffsetX = -30;
    m_State.m_nOffsetY = 40;
    m_pSelf->m_bFlying = 1;
    TargetPointVelocity(*m_pSelf, m_State, m_T.World(), vx, vy, turn);
    EXPECT_NEAR(vx, -1.2, 1e-12);
    EXPECT_NEAR(vy, 1.6, 1e-12);
    EXPECT_EQ(turn, 1);
    EXPECT_EQ(m_State.m_nRemaining, 25);

    Move().m_bySnap = 1;
    m_State.m_nOffsetX = 1;
    m_State.m_nOffsetY = 0;
    TargetPointVelocity(*m_pSelf, m_State, m_T.World(), vx, vy, turn);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(turn, 0);

    // A speed of 0 leaves the remaining time alone.
    m_State.m_dSpeed = 0;
    m_State.m_nRemaining = 9;
    TargetPointVelocity(*m_pSelf, m_State, m_T.World(), vx, vy, turn);
    EXPECT_EQ(m_State.m_nRemaining, 9);

    // An unknown coordinate mode moves nothing, but still turns by the (zero) velocity
    // and arrives at once.
    Move().m_byCoordMode = 4;
    m_State.m_nOffsetX = 100;
    m_State.m_dSpeed = 2;
    m_State.m_nRemaining = 50;
    vx = vy = 1;
    turn = 7;
    TargetPointVelocity(*m_pSelf, m_State, m_T.World(), vx, vy, turn);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);
    EXPECT_EQ(turn, 0);
    EXPECT_EQ(m_State.m_nRemaining, 0);
}

TEST_F(MoveCommandTest, InertiaBrakesAgainstTheMotionAndCapsTheCarriedSpeed)
{
    Move().m_byInertia = 1;
    Move().m_dBrake = 3;
    m_State.m_dMaxSpeed = 0.1;
    m_pSelf->m_dCarryVX = 0.05;
    m_pSelf->m_bCarryFrictionX = 1;
    m_pSelf->m_dCarryVY = 0.05;
    m_pSelf->m_bCarryFrictionY = 1;
    ApplyMoveStep(*m_pSelf, 1.2, -1.2, 0, m_State, Move(), 0, 1);
    EXPECT_NEAR(m_pSelf->m_dCarryVX, 0.07, 1e-12);
    EXPECT_EQ(m_pSelf->m_bCarryFrictionX, 0);
    EXPECT_NEAR(m_pSelf->m_dCarryVY, 0.05 - 0.06, 1e-12);
    EXPECT_EQ(m_pSelf->m_bCarryFrictionY, 1);
    EXPECT_EQ(m_pSelf->m_dVX, 0);
    for (int i = 0; i < 5; ++i) ApplyMoveStep(*m_pSelf, 1.2, 0, 0, m_State, Move(), 0, 1);
    EXPECT_EQ(m_pSelf->m_dCarryVX, 0.1);
}

TEST_F(MoveCommandTest, AnimationRequestsAndTurnRules)
{
    struct Case {
        int anime, flying, before;
        int wantRank, wantAnime;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 0, 2, 1}, {0, 1, 0, 2, 3}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 2},
                                           {1, 0, 2, -1, -1}, {2, 0, 0, 0, -1}}) {
        Move().m_byAnimeChoice = static_cast<uint8_t>(c.anime);
        m_pSelf->m_bFlying = c.flying;
        m_pSelf->m_bAnimRequest = c.before;
        m_pSelf->m_nAnimRequest = -1;
        ApplyMoveStep(*m_pSelf, 0, 0, 0, m_State, Move(), 0, 1);
        EXPECT_EQ(m_pSelf->m_bAnimRequest, c.wantRank < 0 ? c.before : c.wantRank);
        EXPECT_EQ(m_pSelf->m_nAnimRequest, c.wantAnime);
    }
    // A fixed facing turns only when forced; keeping the facing wins over force.
    m_pSelf->m_Def.m_byFixedFacing = 1;
    m_pSelf->m_nDir = 1;
    ApplyMoveStep(*m_pSelf, 0, 0, 1, m_State, Move(), 0, 1);
    EXPECT_EQ(m_pSelf->m_nDir, 1u);
    ApplyMoveStep(*m_pSelf, 0, 0, 1, m_State, Move(), 1, 1);
    EXPECT_EQ(m_pSelf->m_nDir, 0u);
    Move().m_byKeepFacing = 1;
    ApplyMoveStep(*m_pSelf, 0, 0, 2, m_State, Move(), 1, 1);
    EXPECT_EQ(m_pSelf->m_nDir, 0u);
}

TEST_F(MoveCommandTest, CircleWithoutRadiusDoesNothingAndSenseFollowsFacing)
{
    m_pSelf->m_bFlying = 1;
    m_State.m_nTypeValue = 0;
    m_pSelf->m_bHoldScreenX = 1;
    Step(CmdCircleMove);
    EXPECT_EQ(m_pSelf->m_dVX, 0);
    EXPECT_EQ(m_pSelf->m_bHoldScreenX, 1);
    EXPECT_EQ(m_State.m_bStarted, 0);

    // Sense 2 on a right-facing character runs as sense 1, on a left-facing one as 0:
    // the vertical speeds of the two are mirror images.
    m_State.m_nTypeValue = 32;
    m_State.m_nStartAngle = 0;
    double vy[2] = {0, 0};
    for (int facing : {0, 1}) {
        m_State.m_bStarted = 0;
        m_State.m_nMoveDir = 2;
        m_pSelf->m_nDir = static_cast<uint32_t>(facing);
        Step(CmdCircleMove);
        vy[facing] = m_pSelf->m_dVY;
        EXPECT_EQ(m_pSelf->m_bHoldScreenX, 0);
    }
    EXPECT_NE(vy[0], 0);
    EXPECT_NEAR(vy[0], -vy[1], 1e-12);
}

TEST_F(MoveCommandTest, HomingAimsWhereTheTargetWasOneIntervalEarlier)
{
    m_pSelf->m_bFlying = 1;
    m_pSelf->m_Targets = {m_pOther, nullptr, nullptr, nullptr};
    m_State.m_nTypeValue = 2;
    m_State.m_dSpeed = 1;
    auto placeTarget = [&](int x) {
        m_pOther->m_ScreenRect.m_nLeft = x;
        m_pOther->m_ScreenRect.m_nTop = m_pSelf->m_ScreenRect.m_nTop;
        m_pOther->m_nDispW = m_pSelf->m_nDispW;
        m_pOther->m_nDispH = m_pSelf->m_nDispH;
    };
    const int own = m_pSelf->m_ScreenRect.m_nLeft;
    placeTarget(own + 100);   // right of it
    Step(CmdHomingMove);
    EXPECT_GT(m_pSelf->m_dVX, 0);
    placeTarget(own - 100);   // jumps to the left
    Step(CmdHomingMove);      // between re-aims the velocity stays
    EXPECT_GT(m_pSelf->m_dVX, 0);
    Step(CmdHomingMove);      // re-aim at the point of one interval ago: still right
    EXPECT_GT(m_pSelf->m_dVX, 0);
    Step(CmdHomingMove);
    Step(CmdHomingMove);      // now the left position recorded at the last re-aim
    EXPECT_LT(m_pSelf->m_dVX, 0);
    EXPECT_EQ(m_State.m_nCount, 5);

    // Without a live target nothing happens and the counter stands.
    m_pOther->SetDead(1);
    Step(CmdHomingMove);
    EXPECT_EQ(m_pSelf->m_dVX, 0);
    EXPECT_EQ(m_State.m_nCount, 5);
}

TEST_F(MoveCommandTest, ChargeAimsOnceAndTurnsByTheAngleUnderBothSwitchSettings)
{
    m_pSelf->m_Targets = {m_pOther, nullptr, nullptr, nullptr};
    m_pSelf->m_bFlying = 1;
    m_pOther->m_ScreenRect = m_pSelf->m_ScreenRect;
    m_pOther->m_ScreenRect.m_nLeft += 100;
    m_pOther->m_nDispW = m_pSelf->m_nDispW;
    m_pOther->m_nDispH = m_pSelf->m_nDispH;
    Step(CmdChargeMove);
    EXPECT_NEAR(m_pSelf->m_dVX, 2, 1e-12);
    EXPECT_NEAR(m_pSelf->m_dVY, 0, 1e-12);
    m_pOther->m_ScreenRect.m_nLeft -= 300;   // aims only once
    Step(CmdChargeMove);
    EXPECT_NEAR(m_pSelf->m_dVX, 2, 1e-12);

    // An angle of 90 turns the aim: atan2 of (0, 2) is 0 degrees.
    Move().m_wAngle = 90;
    m_pOther->m_ScreenRect.m_nLeft += 300;
    struct Case {
        int compat;
        double vx, vy;
    };
    // Off: a = 0 + 180 + 90 = 270 -> (-cos, -sin) x 2 = (0, 2).
    // On: a = atan2(2, 0) = 90, + 90 + 90 = 270 -> (cos, -sin) x 2 = (0, 2).
    for (const Case& c : std::vector<Case>{{0, 0, 2}, {1, 0, 2}}) {
        m_T.World().m_Compat.m_bCompat728 = c.compat;
        m_State.m_bStarted = 0;
        Step(CmdChargeMove);
        EXPECT_NEAR(m_pSelf->m_dVX, c.vx, 1e-12) << c.compat;
        EXPECT_NEAR(m_pSelf->m_dVY, c.vy, 1e-12) << c.compat;
    }
    // No target: no motion now or later.
    m_pSelf->m_Targets[0] = nullptr;
    m_State.m_bStarted = 0;
    Step(CmdChargeMove);
    Step(CmdChargeMove);
    EXPECT_EQ(m_pSelf->m_dVX, 0);
}

TEST_F(MoveCommandTest, ChangeDirectionOnlyForFixedFacingAndRepeatsEveryTenth)
{
    m_Cmd.m_byType = 9;
    m_Cmd.m_wSound = 4;
    m_Cmd.m_vParams = {2};   // face target 1
    m_pSelf->m_Targets = {m_pOther, nullptr, nullptr, nullptr};
    m_pSelf->m_nDir = 0;
    Step(CmdChangeDirection);   // facing not fixed: nothing
    EXPECT_EQ(m_pSelf->m_nDir, 0u);
    EXPECT_EQ(m_State.m_nCount, 0);

    m_pSelf->m_Def.m_byFixedFacing = 1;
    for (int i = 0; i < 7; ++i) Step(CmdChangeDirection);
    EXPECT_EQ(m_pSelf->m_nDir, 1u);   // the target stands to the right
    EXPECT_EQ(m_T.Audio().m_UserSounds, (std::vector<int>{4, 4}));

    struct Case {
        int choice, wallSide;
        uint32_t before, want;
    };
    for (const Case& c : std::vector<Case>{{0, -1, 1, 0}, {1, -1, 0, 1}, {3, -1, 1, 0}, {10, 1, 0, 1},
                                           {11, 1, 1, 0}, {10, -1, 1, 1}, {12, -1, 1, 1}}) {
        m_Cmd.m_vParams = {c.choice};
        m_pSelf->m_nWallSide = c.wallSide;
        m_pSelf->m_nDir = c.before;
        m_State.m_nCount = 0;
        Step(CmdChangeDirection);
        EXPECT_EQ(m_pSelf->m_nDir, c.want) << "choice " << c.choice;
    }
    // An empty target slot ends the step without counting, so it tries again.
    m_Cmd.m_vParams = {4};
    m_State.m_nCount = 0;
    Step(CmdChangeDirection);
    EXPECT_EQ(m_State.m_nCount, 0);
}

TEST_F(MoveCommandTest, GroundTurnBackAtLedgesByTheSpeedSignAndSwitch)
{
    // A single-block platform under stage block (5, 10).
    m_T.PlaceBlock(5, 10, BLOCK_SOLID);
    cStageWorld& w = m_T.Build();
    cChara& c = m_T.AddChara(test::cTestWorld::CharaDef(), 5, 9);
    m_State.m_nTypeValue = 0;
    const int col = 5 + w.m_ScrollX.m_nBorder;
    c.m_dY2 = (10 + w.m_ScrollY.m_nBorder) * 32 - 1;   // the foot on the platform's top
    struct Case {
        int left, right;   // cell columns under the character's two sides
        double speed;
        int compat;
        uint32_t before, want;
    };
    const std::vector<Case> cases = {
        {col, col + 1, 2, 0, 1, 0},    // over the right edge: ground on the left only
        {col - 1, col, 2, 0, 0, 1},    // over the left edge
        {col, col, 2, 0, 1, 1},        // both sides on ground: no turn
        {col + 3, col + 4, 2, 0, 1, 1},   // neither
        {col, col + 1, -2, 0, 1, 1},   // a negative speed turns the other way
        {col, col + 1, -2, 1, 1, 0},   // unless the switch is set
    };
    for (const Case& k : cases) {
        w.m_Compat.m_bCompat805 = k.compat;
        c.m_CellRect.m_nLeft = k.left;
        c.m_CellRect.m_nRight = k.right;
        c.m_nDir = k.before;
        c.m_Def.m_byFixedFacing = 1;   // the ground turn-back turns even a fixed facing
        c.m_dVX = 0;
        m_State.m_dSpeed = k.speed;
        CmdGroundTurnMove(c, m_State);
        EXPECT_EQ(c.m_nDir, k.want) << k.left << " " << k.speed << " " << k.compat;
        EXPECT_EQ(c.m_dVX, (k.before ? 1 : -1) * k.speed);
    }
    // A lost ride turns back and keeps up with the carrier; a carrier that is gone
    // clears the request without motion.
    cChara& carrier = m_T.AddChara(test::cTestWorld::CharaDef(), 8, 9);
    c.m_bPushed = 1;
    c.m_nCarrierId = carrier.Id();
    c.m_RideOrigin[0] = carrier.m_dX - 3;   // it moved 3 dots right
    c.m_nDir = 1;
    c.m_dVX = 0;
    m_State.m_dSpeed = 2;
    CmdGroundTurnMove(c, m_State);
    EXPECT_EQ(c.m_nDir, 0u);
    EXPECT_EQ(c.m_dVX, 3 - 2);
    EXPECT_EQ(c.m_bPushed, 0);
    c.m_bPushed = 1;
    c.m_nCarrierId = -77;
    c.m_dVX = 0;
    CmdGroundTurnMove(c, m_State);
    EXPECT_EQ(c.m_bPushed, 0);
    EXPECT_EQ(c.m_dVX, 0);
    // Flying characters do not walk.
    c.m_bFlying = 1;
    CmdGroundTurnMove(c, m_State);
    EXPECT_EQ(c.m_dVX, 0);
}

// A stored diagonal moves a walker at the diagonal's horizontal part and turns the
// angle from the diagonal's base; only a diagonal input key collapses sideways.
TEST_F(MoveCommandTest, StoredDiagonalsMoveAWalkerAtTheDiagonalsHorizontalPart)
{
    const double k = 0.7071067811865476;
    const double rad = 0.017453292519943278;
    struct Case {
        int dir, angle;
        double vx;
        uint32_t facing;   // afterwards
    };
    const std::vector<Case> cases = {
        {8, 0, -2 * k, 0},  {9, 0, -2 * k, 0},  {10, 0, 2 * k, 1}, {11, 0, 2 * k, 1},
        {8, 10, -std::cos((10 + 45) * rad) * 2, 0}, {11, 10, -std::cos((10 + 225) * rad) * 2, 1},
    };
    for (const Case& c : cases) {
        m_State.m_nMoveDir = static_cast<uint8_t>(c.dir);
        Move().m_wAngle = static_cast<int16_t>(c.angle);
        m_pSelf->m_bFlying = 0;
        m_pSelf->m_nDir = 1 - c.facing;
        m_State.m_bStarted = 0;
        Step(CmdStraightMove);
        EXPECT_NEAR(m_pSelf->m_dVX, c.vx, 1e-12) << "dir " << c.dir << " angle " << c.angle;
        EXPECT_EQ(m_pSelf->m_dVY, 0) << "dir " << c.dir;
        EXPECT_EQ(m_pSelf->m_nDir, c.facing) << "dir " << c.dir;
    }
}

// Back into view: the horizontal scroll decides the rule for both axes. At rest (or
// at its limit) a character a block out of view steps back at its speed; while it
// scrolls, each axis adds its own auto-scroll speed and moves only while its view can
// still scroll that way.
TEST_F(MoveCommandTest, AvoidOffscreenByTheHorizontalScroll)
{
    struct Scroll {
        double speed;
        int atLimit;
        double pos;
    };
    struct Case {
        const char* name;
        Scroll h, v;
        int dir, facing, flying;
        IntRect rect;   // left, top, right, bottom on screen
        double vx, vy;
    };
    const Scroll rest{0, 0, 100}, hScroll{1, 0, 100}, hLimit{1, 1, 100}, vScroll{1.5, 0, 100};
    const Scroll vTop{0, 0, 0};
    const std::vector<Case> cases = {
        {"left, past the right edge", rest, rest, 2, 1, 1, {620, 200, 640, 220}, -2, 0},
        {"left, still in view", rest, rest, 2, 1, 1, {600, 200, 620, 220}, 0, 0},
        {"right, past the left edge", rest, rest, 3, 0, 1, {0, 200, 20, 220}, 2, 0},
        {"front facing left", rest, rest, 0, 0, 1, {620, 200, 640, 220}, -2, 0},
        {"back facing left", rest, rest, 1, 0, 1, {0, 200, 20, 220}, 2, 0},
        {"up-left", rest, rest, 8, 1, 1, {620, 460, 640, 480}, -2, -2},
        {"a walker never moves up", rest, rest, 8, 1, 0, {620, 460, 640, 480}, -2, 0},
        {"up at rest while the view scrolls vertically", rest, vScroll, 6, 1, 1, {300, 460, 320, 480}, 0, -2},
        {"at the horizontal limit", hLimit, vScroll, 6, 1, 1, {300, 460, 320, 480}, 0, -2},
        {"left while scrolling", hScroll, rest, 2, 1, 1, {620, 200, 640, 220}, 1 - 2, 0},
        {"up while scrolling vertically", hScroll, vScroll, 6, 1, 1, {300, 460, 320, 480}, 0, 1.5 - 2},
        {"down with the view at the top", hScroll, vTop, 7, 1, 1, {300, 0, 320, 20}, 0, 0},
        {"down-front facing right", hScroll, rest, 11, 1, 1, {0, 0, 20, 20}, 1 + 2, 0 + 2},
    };
    cStageWorld& w = m_T.World();
    for (const Case& c : cases) {
        auto set = [](ScrollAxis& axis, const Scroll& sc) {
            axis.m_dAutoSpeed = sc.speed;
            axis.m_bAtLimit = sc.atLimit;
            axis.m_dPos = sc.pos;
            axis.m_nExtent = 4000;
        };
        set(w.m_ScrollX, c.h);
        set(w.m_ScrollY, c.v);
        m_Cmd.m_byType = 7;
        Move().m_byDirection = static_cast<uint8_t>(c.dir);
        m_pSelf->m_nDir = static_cast<uint32_t>(c.facing);
        m_pSelf->m_bFlying = c.flying;
        m_pSelf->m_ScreenRect = c.rect;
        Step(CmdAvoidOffscreenMove);
        EXPECT_DOUBLE_EQ(m_pSelf->m_dVX, c.vx) << c.name;
        EXPECT_DOUBLE_EQ(m_pSelf->m_dVY, c.vy) << c.name;
    }
}

TEST_F(MoveCommandTest, DisableMoveStopsEverySpeed)
{
    m_pSelf->m_dVX = m_pSelf->m_dVY = 1;
    m_pSelf->m_dCarryVX = m_pSelf->m_dCarryVY = 1;
    m_pSelf->m_dImpactX = m_pSelf->m_dImpactY = 1;
    m_pSelf->m_bHoldScreenY = 1;
    CmdDisableMove(*m_pSelf, m_State);
    EXPECT_EQ(m_pSelf->m_dVX + m_pSelf->m_dVY + m_pSelf->m_dCarryVX + m_pSelf->m_dCarryVY, 0);
    EXPECT_EQ(m_pSelf->m_dImpactX + m_pSelf->m_dImpactY, 0);
    EXPECT_EQ(m_pSelf->m_bHoldScreenY, 0);
    EXPECT_EQ(m_pSelf->m_bMoveSuspended, 1);
}

TEST_F(MoveCommandTest, CommandsWithoutMovementPartAndUnknownPairsDoNothing)
{
    m_Cmd.m_pMove.Reset();
    m_pSelf->m_bFlying = 1;
    m_pSelf->m_Targets = {m_pOther, nullptr, nullptr, nullptr};
    m_State.m_nTypeValue = 32;
    for (int type = 2; type <= 7; ++type) {
        m_Cmd.m_byType = static_cast<uint8_t>(type);
        m_State.m_bStarted = 0;
        m_pSelf->m_dVX = m_pSelf->m_dVY = 0;
        RunCommand(*m_pSelf, m_State);
        EXPECT_EQ(m_pSelf->m_dVX, 0) << type;
        EXPECT_EQ(m_pSelf->m_dVY, 0) << type;
    }
    // Kind 1 type 2 is not the straight move; types past the table run nothing.
    m_Cmd.m_pMove.Make();
    for (auto [kind, type] : std::vector<std::pair<int, int>>{{1, 2}, {0, 40}, {0, 255}, {2, 2}}) {
        m_Cmd.m_byKind = static_cast<uint8_t>(kind);
        m_Cmd.m_byType = static_cast<uint8_t>(type);
        m_pSelf->m_dVX = 0;
        m_State.m_bStarted = 0;
        RunCommand(*m_pSelf, m_State);
        EXPECT_EQ(m_pSelf->m_dVX, 0) << kind << " " << type;
    }
    m_Cmd.m_byKind = 0;
    m_Cmd.m_byType = 2;
    RunCommand(*m_pSelf, m_State);
    EXPECT_EQ(m_pSelf->m_dVX, 2);
}

} // namespace
} // namespace tv

namespace tv {
namespace {

class CommandsInFlowsTest : public test::cWorldTest {};

TEST_F(CommandsInFlowsTest, FlowRunsAStraightMoveAndAShotThroughTheTable)
{
    m_T.Build();
    cFlowCommand move;
    move.m_byType = 2;
    move.m_wTime = 1;   // six sub-steps
    cEdMove& m = move.m_pMove.Make();
    m.m_byDirection = 3;   // right
    m.m_wSpeed = 10;       // one dot per frame
    cFlowCommand shot;
    shot.m_byType = 11;
    shot.m_wTime = 1;
    shot.m_byParallel = 1;
    shot.m_pShot.Make().m_byCount = 1;
    cFlow flow;
    flow.m_byTrigger = TRIGGER_ALWAYS;
    flow.m_vCommands = {shot, move};
    cCharaDef def = test::cTestWorld::CharaDef();
    def.m_byFixedFacing = 0;
    def.m_byDirection = 0;
    def.m_vFlows = {flow};
    cChara& c = m_T.AddChara(def, 5, 9);
    c.m_nDir = 0;
    m_T.RunFrames(3);
    // The frame body runs flows only: the speeds add up, nothing clears them.
    EXPECT_DOUBLE_EQ(c.m_dVX, 3.0);
    EXPECT_EQ(c.m_nDir, 1u);
    EXPECT_EQ(m_T.World().m_Shots.size(), 1u);
    m_T.RunFrames(6);   // the flow ends after six sub-steps and starts again
    EXPECT_EQ(m_T.World().m_Shots.size(), 2u);
}

// The solid pass looks at the solids again within a sub-step after a character was
// resized or died there: running a command notes nothing by itself (the moves, the
// turn, the jump, a wait, a set target leave the count), resizing another moves it.
TEST_F(MoveCommandTest, OnlyAResizeIsNotedOfTheCommands)
{
    m_pSelf->m_Targets = {m_pOther, nullptr, nullptr, nullptr};
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 21}) {
        m_Cmd.m_byType = static_cast<uint8_t>(type);
        m_State.m_bStarted = 0;
        const uint64_t before = m_T.World().m_Changes.ResizesAndDeaths();
        RunCommand(*m_pSelf, m_State);
        EXPECT_EQ(m_T.World().m_Changes.ResizesAndDeaths(), before) << type;
    }
    m_pSelf->m_Targets = {m_pOther, nullptr, nullptr, nullptr};   // a set target may have cleared it
    m_Cmd.m_byType = 23;   // the second status operation: target 1's scale to 3
    m_Cmd.m_vParams.assign(18, 0);
    m_Cmd.m_vParams[0] = 1;
    m_Cmd.m_vParams[1] = 5;
    m_Cmd.m_vParams[2] = 3;
    const uint64_t before = m_T.World().m_Changes.ResizesAndDeaths();
    RunCommand(*m_pSelf, m_State);
    EXPECT_EQ(3, m_pOther->GiantScale());
    EXPECT_NE(m_T.World().m_Changes.ResizesAndDeaths(), before);
}

} // namespace
} // namespace tv
