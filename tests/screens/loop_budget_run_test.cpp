// Loops of placed characters on a stage file played on the play screen: every
// character keeps its loops however many stand before it, and a stage whose loops
// would make more copies than memory holds still builds, within a bounded heap.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_meter.h"
#include "play/chara.h"
#include "records/flow.h"
#include "play_run_world.h"

namespace tv::test {
namespace {

cFlowCommand Command(int nType, int nTenths = 0)
{
    cFlowCommand c;
    c.m_byType = static_cast<uint8_t>(nType);
    c.m_vParams.assign(18, 0);
    c.m_wTime = static_cast<uint16_t>(nTenths);
    return c;
}

cFlowCommand Loop(int nRepeat, int nCount)
{
    cFlowCommand c = Command(39);
    c.m_vParams[0] = nRepeat;
    c.m_vParams[1] = nCount;
    return c;
}

// A tenth of a second of walking by the direction code (2 left, 3 right) at a dot a
// frame.
cFlowCommand Walk(int nDirection)
{
    cFlowCommand c = Command(2, 1);
    c.m_pMove.Make();
    c.m_pMove->m_byDirMode = 0;
    c.m_pMove->m_byDirection = static_cast<uint8_t>(nDirection);
    c.m_pMove->m_wSpeed = 10;
    return c;
}

// A jump of four half blocks (the low byte of parameter 2).
cFlowCommand Jump()
{
    cFlowCommand c = Command(10);
    c.m_vParams[2] = 4;
    return c;
}

class LoopBudgetRun : public cPlayRunWorld {
protected:
    // A stage of n characters placed along the floor, each with one flow: the loop of
    // repeat x the commands given, then a jump.
    void PlayLoopingStage(int n, int nRepeat, const std::vector<cFlowCommand>& block)
    {
        cFlow flow;
        flow.m_byTrigger = 0;
        flow.m_vCommands.push_back(Loop(nRepeat, static_cast<int>(block.size())));
        flow.m_vCommands.insert(flow.m_vCommands.end(), block.begin(), block.end());
        flow.m_vCommands.push_back(Jump());
        cStageData stage = FloorStage();
        for (int i = 0; i < n; ++i) {
            cCharaDef placed = stage.m_Charas[0];
            placed.m_byKind = 1;
            placed.m_wX = static_cast<int16_t>(5 + i % 12);
            placed.m_wY = 9;
            placed.m_vFlows = {flow};
            stage.m_Charas.push_back(placed);
        }
        g_GameType = GAMETYPE_FREE;
        g_GameMode = 2;
        ASSERT_TRUE(stage.SaveToFile("data/stg4/loops.stg4"));
        InvalidatePathCache();
        ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\loops.stg4", false));
        EnterPlay();
    }
};

// Thirty walkers, each looping 999 times over five tenths to the right and five back
// (9,990 commands, well below what one list may hold) before it jumps: for 400 frames
// every one of them walks to and fro on the floor exactly as the first one does, none
// jumps.
TEST_F(LoopBudgetRun, ThirtyLoopingWalkersKeepEveryLoop)
{
    std::vector<cFlowCommand> block;
    for (int i = 0; i < 5; ++i) block.push_back(Walk(3));
    for (int i = 0; i < 5; ++i) block.push_back(Walk(2));
    PlayLoopingStage(30, 999, block);
    const cStageWorld& w = *Play()->World();
    ASSERT_EQ(w.m_CharaList.size(), 30u);
    std::vector<double> x0, y0;
    for (const cChara& c : w.m_CharaList) {
        x0.push_back(c.m_dX);
        y0.push_back(c.m_dY);
    }
    double farthest = 0;
    for (int frame = 1; frame <= 400; ++frame) {
        Frame();
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PLAY);
        ASSERT_EQ(w.m_CharaList.size(), 30u);
        size_t i = 0;
        const double dx = w.m_CharaList.front().m_dX - x0[0], dy = w.m_CharaList.front().m_dY - y0[0];
        farthest = std::max(farthest, dx);
        ASSERT_LT(std::abs(dy), 1.0) << "frame " << frame << ": on the floor";
        for (const cChara& c : w.m_CharaList) {
            ASSERT_EQ(c.m_dX - x0[i], dx) << "walker " << i << ", frame " << frame;
            ASSERT_EQ(c.m_dY - y0[i], dy) << "walker " << i << ", frame " << frame;
            ++i;
        }
    }
    EXPECT_GT(farthest, 20.0) << "they walk";
    EXPECT_EQ(Report().find("loop commands"), std::string::npos) << Report();
}

// Two thousand characters, each looping 60,000 times over one command: 120 million
// copies asked for. The stage builds and plays, its loops cut down with a report-log
// line, and the heap it takes stays bounded.
TEST_F(LoopBudgetRun, AHostileStageBuildsWithinABoundedHeap)
{
    ResetHeapPeak();
    const size_t before = HeapInUse();
    PlayLoopingStage(2000, 60000, {Walk(3)});
    Frames(3);
    EXPECT_EQ(Play()->m_nState, PLAYSTATE_PLAY);
    EXPECT_EQ(Play()->World()->m_CharaList.size(), 2000u);
    EXPECT_LT(HeapPeak() - before, size_t{1} << 30);
    EXPECT_NE(Report().find("loop commands"), std::string::npos) << "the cut is reported";
}

} // namespace
} // namespace tv::test
