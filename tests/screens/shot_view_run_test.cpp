// Shots as the play screen shows them: a placed character fires at the hero on a stage
// file played on the game's own records, and the frame shows the ball (or the sword)
// where the shot stands, on both back ends, whatever its motion.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "play/shot.h"
#include "play/stage_graphics.h"
#include "records/database.h"
#include "records/flow.h"
#include "kernel/int32.h"
#include "play_run_world.h"

namespace tv::test {
namespace {

constexpr uint32_t kBall = 0xE04090;
constexpr uint32_t kBlade = 0x20E0A0;

// The ball of shot graphic 1: a disc a little off the cell's middle, so that a mirrored
// cell is told from the plain one.
bool BallAt(int px, int py)
{
    const int dx = px - 8, dy = py - 8;
    return dx * dx + dy * dy < 30;
}

enum eShotKind { kStraight, kHoming, kAiming, kSword };

std::string KindName(eShotKind kind)
{
    switch (kind) {
    case kStraight: return "Straight";
    case kHoming: return "Homing";
    case kAiming: return "Aiming";
    default: return "Sword";
    }
}

class ShotViewRun : public cPlayRunWorld, public ::testing::WithParamInterface<std::tuple<int, eShotKind>> {
protected:
    void SetUp() override
    {
        m_bRenderBackEnd = std::get<0>(GetParam());
        cPlayRunWorld::SetUp();
        gfx::cBmpImage shots = Picture(256, 960, 0x000000);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                if (BallAt(x % 16, y)) shots.m_vPixels[static_cast<size_t>((16 + y) * 256 + x)] = kBall | 0xFF000000u;
        WritePicture("Shot.bmp", shots);
        gfx::cBmpImage blade = Picture(64, 32, 0x000000);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x) blade.m_vPixels[static_cast<size_t>(y * 64 + x)] = kBlade | 0xFF000000u;
        WritePicture("SwordL.bmp", blade);
        WritePicture("SwordR.bmp", blade);
        cSwordDef sword;
        sword.m_strFileL = "bmp\\SwordL.bmp";
        sword.m_strFileR = "bmp\\SwordR.bmp";
        cSwordFrame f;
        f.m_nWidth = 24;
        f.m_nHeight = 8;
        f.m_nTime = 50;
        sword.m_Frames = {f};
        g_Database.m_SwordList = {sword};
    }
    void TearDown() override
    {
        g_Database.m_SwordList.clear();
        ReleaseStageBitmaps();
        cPlayRunWorld::TearDown();
    }

    // A character at block (14, 9) fires once, to the left at the hero standing at
    // (3, 9), and then waits a minute.
    void PlayFiringStage(eShotKind kind)
    {
        cEdShot shot;
        shot.m_byCount = 1;
        shot.m_byDirection = 2;
        shot.m_wGraphic = 1;
        shot.m_wSpeed = 25;
        shot.m_byThroughBlocks = 1;
        if (kind == kHoming) {
            shot.m_byPattern = SHOTMOTION_STEER_HERO;
            shot.m_wPatternParam[1] = 100;   // steers for 100 half blocks
        } else if (kind == kAiming) {
            shot.m_byPattern = SHOTMOTION_AIM_HERO;
            shot.m_wPatternParam[0] = 2;     // aims after two half blocks
        }
        cFlowCommand fire;
        fire.m_byType = kind == kSword ? 12 : 11;
        fire.m_vParams.resize(18, 0);
        fire.m_pShot.Make(shot);
        cFlowCommand wait;
        wait.m_byType = 1;
        wait.m_vParams.resize(18, 0);
        wait.m_wTime = 600;
        cStageData stage = FloorStage();
        cCharaDef placed = stage.m_Charas[0];
        placed.m_byKind = 1;
        placed.m_wX = 14;
        placed.m_wY = 9;
        placed.m_vFlows.resize(1);
        placed.m_vFlows[0].m_byTrigger = 0;
        placed.m_vFlows[0].m_vCommands = {fire, wait};
        stage.m_Charas.push_back(placed);
        g_GameType = GAMETYPE_FREE;
        g_GameMode = 2;
        ASSERT_TRUE(stage.SaveToFile("data/stg4/shots.stg4"));
        InvalidatePathCache();
        ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\shots.stg4", false));
        EnterPlay();
    }
    std::vector<uint32_t> Shown()
    {
        DDFlip(60);
        std::vector<uint32_t> f = m_Presenter.LastFrame();
        for (uint32_t& p : f) p &= 0xFFFFFFu;
        return f;
    }
};

TEST_P(ShotViewRun, TheShotIsDrawnWhereItStands)
{
    const eShotKind kind = std::get<1>(GetParam());
    PlayFiringStage(kind);
    for (int frame = 1; frame <= 40; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Frame();
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PLAY);
        const cStageWorld& w = *Play()->World();
        ASSERT_EQ(w.m_Shots.size(), 1u);
        const cShot& s = w.m_Shots.front();
        // Where the shot stands in the view, in whole dots.
        const int left = DoubleToInt(s.m_dX) - DoubleToInt(w.m_ScrollX.m_dPos);
        const int top = DoubleToInt(s.m_dY) - DoubleToInt(w.m_ScrollY.m_dPos);
        const std::vector<uint32_t> shown = Shown();
        const uint32_t colour = kind == kSword ? kBlade : kBall;
        std::vector<int> expected, seen;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const int px = x - left, py = y - top;
                bool in = false;
                if (kind == kSword) in = px >= 0 && px < 24 && py >= 0 && py < 8;
                else if (px >= 0 && px < 16 && py >= 0 && py < 16) in = BallAt(s.m_nDir != 0 ? 15 - px : px, py);
                if (in) expected.push_back(y * 640 + x);
                if (shown[static_cast<size_t>(y * 640 + x)] == colour) seen.push_back(y * 640 + x);
            }
        }
        ASSERT_FALSE(expected.empty()) << "the shot is in the view";
        ASSERT_EQ(seen, expected) << "shot at " << s.m_dX << ", " << s.m_dY << " (view " << left << ", " << top << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(BackEndsAndMotions, ShotViewRun,
                         ::testing::Combine(::testing::Values(1, 0),
                                            ::testing::Values(kStraight, kHoming, kAiming, kSword)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Render" : "Blit") +
                                    KindName(std::get<1>(info.param));
                         });

} // namespace
} // namespace tv::test
