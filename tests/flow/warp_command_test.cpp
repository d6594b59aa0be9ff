/*
 * Runs the warp command (type 20, or its item form) on a character and checks where it ends up.
 * Build must come first in a test: it makes the world, the two characters and a fresh command with
 * its movement part. The test then fills that part through Move and calls Step, which passes the
 * command to the table as a flow would. Direction mode 0 starts from the character's own place, 1
 * and 2 from a target slot, and 5 goes to coordinates. A place that cannot be taken leaves the
 * character where it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/command_table.h"
#include "flow/warp_command.h"
#include "play/block_map.h"
#include "play/chara.h"
#include "play/flow_state.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "records/flow_command.h"
#include "records/move_shot.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

// The share of a diagonal distance that falls on each axis, 1 / sqrt(2): 32 dots become about
// 22.63 across and 22.63 down.
constexpr double kDiag = 0.7071067811865476;

// Self stands on block (5, 5): x = y = 488 (16 x 24 dots). Its target 1 stands on
// block (8, 3): x 584, y 424, facing right, with display offsets of its own. The view
// is at (320, 320), the top-left corner of the stage proper.
class WarpTest : public cWorldTest {
protected:
    cStageWorld& Build()
    {
        cStageWorld& w = m_T.Build();
        // World position minus 320 is the screen position, less the display offset: x 488 with
        // offset 1 has its picture's left edge at 167.
        w.m_ScrollX.m_dPos = 320;
        w.m_ScrollY.m_dPos = 320;
        // A block is 32 dots and the stage proper starts at 320, so block 5 begins at 480. The
        // 16-dot body is centred in it at 488, and its 24 dots of height from y 488 end on the
        // block's lower edge, 512.
        m_pSelf = &m_T.AddChara(cTestWorld::CharaDef(), 5, 5);
        m_pSelf->m_nDispOffX = m_pSelf->m_nBaseDispOffX = 1;
        m_pSelf->m_nDispW = 18;
        m_pSelf->m_nDispH = 24;
        m_pTarget = &m_T.AddChara(cTestWorld::CharaDef(), 8, 3);
        m_pTarget->m_nDir = 1;
        m_pTarget->m_nDispOffX = 2;
        m_pTarget->m_nDispOffY = 4;
        m_pTarget->m_nDispW = 20;
        m_pTarget->m_nDispH = 28;
        m_pSelf->m_Targets[0] = m_pTarget;
        for (cChara* c : {m_pSelf, m_pTarget}) {
            c->ClampMoveX();
            c->ClampMoveY();
        }
        // The table tests call Build once per case, so the command starts from default fields and
        // keeps nothing from the case before.
        m_Cmd = cFlowCommand();
        m_Cmd.m_byType = 20;
        m_Cmd.m_pMove.Make();
        return w;
    }
    // Needs the movement part made in Build; after a Reset of m_pMove there is nothing to refer
    // to.
    cEdMove& Move() { return *m_Cmd.m_pMove; }
    // One step of the command as a flow runs it.
    void Step(cCharaBase& c)
    {
        cCommandState s;
        s.m_pCmd = &m_Cmd;
        CharaCommandTable[20](c, s);
    }

    cChara* m_pSelf = nullptr;
    cChara* m_pTarget = nullptr;
    cFlowCommand m_Cmd;
};

TEST_F(WarpTest, ModesPlaceTheCharacter)
{
    // One row sets the whole movement part. Distances count half blocks of 16 dots, and distStep
    // is added once per copy index: dist 1, distStep 1 and copy 2 give 3 half blocks, so x goes
    // from 488 to 536.
    struct Case {
        const char* name;
        int mode, dir, dist, distStep, copy;
        // For relative coordinates bx 1 and dx 4 make 36 dots. Facing right they are subtracted,
        // 488 - 36 = 452, and facing left added, 524. by -1 moves up one block either way, from
        // 488 to 456.
        int coord, bx, dx, by, dy;
        // The rows with a walking target under the old rule make the character itself a flier, so
        // it shows that the target's flight decides when the warp starts from the target.
        int facing, flying, targetFlying, compat721, compat822;
        const char* input;
        double x, y;
    };
    const double d32 = 32 * kDiag, d16 = 16 * kDiag;
    const std::vector<Case> cases = {
        // By direction and distance (half blocks, plus the clone addend).
        {"right", 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "", 520, 488},
        {"front facing left", 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 456, 488},
        {"up for a walker", 0, 6, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "", 488, 472},
        {"clone addend", 0, 3, 1, 1, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "", 536, 488},
        {"held input", 0, 12, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "L", 472, 488},
        {"diagonal walker, new rule", 0, 8, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "", 488 - d32, 488 - d32},
        {"diagonal walker, old rule", 0, 8, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, "", 488 - d32, 488 - d32},
        // A diagonal input key: a walker under the old rule goes sideways only.
        {"diagonal key, walker, new rule", 0, 12, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "UL", 488 - d32, 488 - d32},
        {"diagonal key, walker, old rule", 0, 12, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, "UL", 456, 488},
        {"diagonal key, flier, old rule", 0, 12, 2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, "UL", 488 - d32, 488 - d32},
        // From target 1: display centres matched (584 - 2 + 10 + 1 - 9, 424 - 4 + 14 - 12),
        // the direction by the target's facing and flight.
        {"target centre, down", 1, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 584, 438},
        {"target's front", 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 616, 422},
        {"target diagonal, new rule", 1, 11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 584 + d16, 422 + d16},
        {"target flies, old rule", 1, 11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, "", 584 + d16, 422 + d16},
        {"target walks, old rule", 1, 11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, "", 584 + d16, 422 + d16},
        {"diagonal key, target walks, old rule", 1, 12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, "DR", 600, 422},
        {"empty target slot", 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "", 488, 488},
        // To coordinates: X = 32 bx + dx, Y = 32 by + dy.
        {"relative facing right mirrors X", 5, 0, 0, 0, 0, 0, 1, 4, -1, 0, 1, 0, 0, 0, 0, "", 452, 456},
        {"relative facing left", 5, 0, 0, 0, 0, 0, 1, 4, -1, 0, 0, 0, 0, 0, 0, "", 524, 456},
        {"stage block", 5, 0, 0, 0, 0, 1, 4, 5, 3, 2, 1, 0, 0, 0, 0, "", 454.5, 418},
        {"stage flier, old rule", 5, 0, 0, 0, 0, 1, 4, 5, 3, 2, 1, 1, 0, 0, 0, "", 461.5, 422.5},
        {"stage flier, new rule", 5, 0, 0, 0, 0, 1, 4, 5, 3, 2, 1, 1, 0, 0, 1, "", 454.5, 418},
        {"screen, new rule", 5, 0, 0, 0, 0, 2, 3, 4, 2, 0, 1, 0, 0, 0, 1, "", 421, 384},
        {"screen walker, old rule", 5, 0, 0, 0, 0, 2, 3, 4, 2, 0, 1, 0, 0, 0, 0, "", 428.5, 408.5},
        {"screen flier, old rule", 5, 0, 0, 0, 0, 2, 3, 4, 2, 0, 1, 1, 0, 0, 0, "", 428.5, 388.5},
        {"unknown coordinate mode", 5, 0, 0, 0, 0, 3, 3, 4, 2, 0, 1, 0, 0, 0, 0, "", 488, 488},
    };
    for (const Case& c : cases) {
        cStageWorld& w = Build();
        // The two switches run opposite ways in the case names: m_bCompat721 set to 1 is the old
        // rule for diagonal keys, while m_bCompat822 set to 1 is the new rule for coordinates.
        w.m_Compat.m_bCompat721 = c.compat721;
        w.m_Compat.m_bCompat822 = c.compat822;
        // Only direction 12 reads the held keys, so rows with a fixed direction leave the input
        // text empty.
        m_T.Input(*c.input ? c.input : "N");
        Move().m_byDirMode = static_cast<uint8_t>(c.mode);
        Move().m_byDirection = static_cast<uint8_t>(c.dir);
        Move().m_wDistance = static_cast<int16_t>(c.dist);
        Move().m_wDistancePerClone = static_cast<int16_t>(c.distStep);
        Move().m_byCoordMode = static_cast<uint8_t>(c.coord);
        Move().m_wTargetBlockX = static_cast<int16_t>(c.bx);
        Move().m_wTargetDotX = static_cast<int16_t>(c.dx);
        Move().m_wTargetBlockY = static_cast<int16_t>(c.by);
        Move().m_wTargetDotY = static_cast<int16_t>(c.dy);
        m_pSelf->m_nCopyIndex = static_cast<int16_t>(c.copy);
        m_pSelf->m_nDir = static_cast<uint32_t>(c.facing);
        m_pSelf->m_bFlying = c.flying;
        m_pTarget->m_bFlying = c.targetFlying;
        Step(*m_pSelf);
        EXPECT_DOUBLE_EQ(m_pSelf->m_dX, c.x) << c.name;
        EXPECT_DOUBLE_EQ(m_pSelf->m_dY, c.y) << c.name;
        // The far edges name the last dot of the body, 16 - 1 and 24 - 1 away, and must follow the
        // near ones in each case, also when the warp leaves the character in place.
        EXPECT_DOUBLE_EQ(m_pSelf->m_dX2, m_pSelf->m_dX + 15) << c.name;
        EXPECT_DOUBLE_EQ(m_pSelf->m_dY2, m_pSelf->m_dY + 23) << c.name;
    }
}

TEST_F(WarpTest, TheHeroStopsAtTheStageEdge)
{
    Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 2, 5);
    Move().m_byDirection = 2;
    // 64 half blocks are 1024 dots, far beyond the 72 dots between the hero at x 392 and the edge
    // at 320. The hero is stopped there, not refused.
    Move().m_wDistance = 64;
    Step(h);
    EXPECT_DOUBLE_EQ(h.m_dX, 320);   // the hero's own clamp keeps it on the stage proper
    EXPECT_DOUBLE_EQ(h.m_dY, 488);
}

TEST_F(WarpTest, BlockedOrOutsidePlacesKeepTheCharacterWhereItWas)
{
    struct Case {
        const char* name;
        // A distance of 40 asks for x 488 + 640 = 1128, which is refused outright. The flier with
        // block mode 0 is the one that may land in the solid block.
        int solidBlock, solidChara, charaAppears, flying, blockMode, dist;
        bool moves;
    };
    // Right by 32 dots lands on block (6, 5), where the block or the other character is.
    const std::vector<Case> cases = {
        {"free, walker", 0, 0, 0, 0, 0, 2, true},
        {"free, flier", 0, 0, 0, 1, 1, 2, true},
        {"solid block", 1, 0, 0, 0, 0, 2, false},
        {"flier through blocks", 1, 0, 0, 1, 0, 2, true},
        {"solid character", 0, 1, 1, 0, 0, 2, false},
        {"solid character not yet there", 0, 1, 0, 0, 0, 2, true},
        {"plain character", 0, 0, 1, 0, 0, 2, true},
        {"into the border band", 0, 0, 0, 0, 0, 40, false},
    };
    for (const Case& c : cases) {
        // The stage keeps its blocks between cases, so the one placed before is dropped. A new one
        // goes in ahead of Build.
        m_T.Stage().m_Blocks.clear();
        if (c.solidBlock) m_T.PlaceBlock(6, 5, BLOCK_SOLID);
        Build();
        cChara& other = m_T.AddChara(cTestWorld::CharaDef(), 6, 5);
        other.m_Def.m_byBlockChara = static_cast<uint8_t>(c.solidChara);
        other.m_bAppear = c.charaAppears;
        m_pSelf->m_bFlying = c.flying;
        m_pSelf->m_cBlockMode = static_cast<uint8_t>(c.blockMode);
        // A speed other than 0, so that a stopped fall can be told from one left alone.
        m_pSelf->m_dVY = 3;
        Move().m_byDirection = 3;
        Move().m_wDistance = static_cast<int16_t>(c.dist);
        Step(*m_pSelf);
        EXPECT_DOUBLE_EQ(m_pSelf->m_dX, c.moves ? 520 : 488) << c.name;
        EXPECT_DOUBLE_EQ(m_pSelf->m_dX2, c.moves ? 535 : 503) << c.name;
        EXPECT_DOUBLE_EQ(m_pSelf->m_dY, 488) << c.name;
        EXPECT_EQ(m_pSelf->m_ScreenRect.m_nLeft, c.moves ? 199 : 167) << c.name;   // x - 1 - 320
        // A walker that arrived stops falling; a flier or a refused warp keeps its speed.
        EXPECT_EQ(m_pSelf->m_dVY, c.moves && !c.flying ? 0 : 3) << c.name;
    }
}

TEST_F(WarpTest, ScreenCoordinatesHoldTheCharacterOnTheScreen)
{
    cStageWorld& w = Build();
    w.m_Compat.m_bCompat822 = 1;
    Move().m_byDirMode = 5;
    Move().m_byCoordMode = 2;
    // With the view at 320 and display offset 1, 100 dots give x = 320 + 100 + 1 = 421, which puts
    // the picture's left edge at screen x 100.
    Move().m_wTargetDotX = 100;
    Move().m_wTargetDotY = 64;
    Step(*m_pSelf);
    EXPECT_DOUBLE_EQ(m_pSelf->m_dX, 421);
    EXPECT_EQ(m_pSelf->m_bHoldScreenX, 1);
    EXPECT_EQ(m_pSelf->m_bHoldScreenY, 1);
    EXPECT_EQ(m_pSelf->m_nHeldScreenX, m_pSelf->m_ScreenRect.m_nLeft);
    EXPECT_EQ(m_pSelf->m_nHeldScreenY, m_pSelf->m_ScreenRect.m_nTop);
    const int heldX = m_pSelf->m_nHeldScreenX;

    // A refused screen warp still holds, at the spot the character kept.
    Move().m_wTargetDotX = -200;
    // The asked place is x 320 - 200 + 1 = 121, left of the stage proper, so the character stays
    // at 421.
    Step(*m_pSelf);
    EXPECT_DOUBLE_EQ(m_pSelf->m_dX, 421);
    EXPECT_EQ(m_pSelf->m_bHoldScreenX, 1);
    EXPECT_EQ(m_pSelf->m_nHeldScreenX, heldX);

    // Any other warp lets go.
    Move().m_byDirMode = 0;
    // The coordinate mode is still 2 here, but direction mode 0 does not look at it, so the hold
    // is released on both axes.
    Move().m_byDirection = 3;
    Move().m_wDistance = 1;
    Step(*m_pSelf);
    EXPECT_DOUBLE_EQ(m_pSelf->m_dX, 437);
    EXPECT_EQ(m_pSelf->m_bHoldScreenX, 0);
    EXPECT_EQ(m_pSelf->m_bHoldScreenY, 0);
}

TEST_F(WarpTest, ItemCommandFormWarpsTheTaker)
{
    Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 5, 8);
    m_Cmd.m_byKind = 1;
    m_Cmd.m_byType = 5;
    Move().m_byDirection = 6;
    Move().m_wDistance = 4;
    // The item's type 5 is turned into character type 20 before the warp runs, so both forms share
    // one command.
    ASSERT_EQ(CharaCommandType(m_Cmd), 20);
    // The hero starts on block row 8 at y 584, and 4 half blocks up are 64 dots, giving 520.
    EXPECT_EQ(FlowCommandTable[5](h, m_Cmd), 0);
    EXPECT_DOUBLE_EQ(h.m_dY, 520);

    // A command stored without its movement part does nothing.
    m_Cmd.m_pMove.Reset();
    EXPECT_EQ(FlowCommandTable[5](h, m_Cmd), 0);
    EXPECT_DOUBLE_EQ(h.m_dY, 520);
}

} // namespace
} // namespace tv::test
