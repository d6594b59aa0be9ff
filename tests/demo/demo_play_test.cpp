// The demo game's first stage on the real play screen: loaded from the demo folder and
// played headless, the hero lands on its ground and walks right on scripted input.
#include <gtest/gtest.h>

#include <algorithm>

#include "demo/demo_game.h"
#include "platform/gfx/bmp_decoder.h"
#include "play/hero.h"
#include "play/shot.h"
#include "play/play_scene.h"
#include "play/play_step.h"
#include "screens/game_start.h"
#include "screens/play_session.h"
#include "screens/screen_world.h"
#include "kernel/int32.h"
#include "demo_world.h"

namespace tv::test {
namespace {

class DemoPlay : public cScreenWorld {
protected:
    void SetUp() override
    {
        cScreenWorld::SetUp();
        std::string error;
        ASSERT_TRUE(demo::WriteDemoGame(m_Dir.Path(), error)) << error;
        InvalidatePathCache();
        RegisterPlayScreen();
        // Without touches: walking into the sign would open its message wait, which
        // needs the game on a thread of its own (the demo runs' world does that).
        PlayPasses() = cPlayPasses{};
    }
    cPlayScene* Play() { return dynamic_cast<cPlayScene*>(g_pPlayScene.load()); }
    bool RunToState(int n, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (Play() && Play()->m_nState == n) return true;
            Frame();
        }
        return Play() && Play()->m_nState == n;
    }
};

// Stage 1 in free play, as the title's free-play command starts it.
bool StartStage1()
{
    g_GameType = GAMETYPE_FREE;
    g_GameMode = 2;
    if (!LoadStageForFreePlay("data\\stg4\\stage1-1.stg4", true)) return false;
    g_SceneManager.m_nPrevious = SCENE_TITLE;
    g_SceneManager.m_nCurrent = SCENE_PLAY;
    return true;
}

// Map dots include the 10-block border, so the ground row 13 of the stage is map row
// 23: its top edge at 736, a standing hero's bottom edge at 735.
constexpr double kGroundTop = (13 + 10) * 32.0;

TEST_F(DemoPlay, FirstStageHeroLandsWalksRightAndTheStageEnds)
{
    ASSERT_TRUE(StartStage1());
    ASSERT_TRUE(RunToState(PLAYSTATE_PLAY, 200));
    cStageWorld* world = Play()->World();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->FirstHero(), nullptr);
    EXPECT_GE(world->m_CharaList.size(), 6u);
    EXPECT_FALSE(world->m_Items.empty());
    const cHero& hero = *world->FirstHero();
    const double startX = hero.m_dX;

    // Two seconds without input: it falls from its start onto the ground and stays.
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PLAY) << "frame " << i;
        Frame();
    }
    EXPECT_FALSE(hero.Dead());
    EXPECT_GE(hero.m_dY2, kGroundTop - 1) << hero.m_dX << ", " << hero.m_dY;
    EXPECT_LT(hero.m_dY2, kGroundTop) << hero.m_dX << ", " << hero.m_dY;
    EXPECT_EQ(hero.m_dX, startX);

    // Half a second with right held: it walks right along the ground.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PLAY) << "frame " << i;
        Frame(kDirRight, 0);
    }
    EXPECT_FALSE(hero.Dead());
    EXPECT_GT(hero.m_dX, startX + 32);
    EXPECT_GE(hero.m_dY2, kGroundTop - 1);
    EXPECT_LT(hero.m_dY2, kGroundTop);

    world->m_nEndRequest = 1;
    Frame();
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER);
    for (int n = 0; Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200; n += 2) Press(1);
    EXPECT_EQ(Play()->m_nState, PLAYSTATE_EXIT);
}

// The demo pauses: Space on a stage opens the pause menu, and its first entry (confirm)
// goes on playing.
class DemoPause : public cDemoWorld {};

constexpr int kSpaceKey = 0x20;

TEST_F(DemoPause, SpaceOpensThePauseMenuAndConfirmPlaysOn)
{
    EXPECT_EQ(1, g_SystemData.m_bPauseKey);
    ASSERT_TRUE(StartStage1());
    ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 200));
    SetKeyHeld(kSpaceKey, true);
    Frame();
    SetKeyHeld(kSpaceKey, false);
    ASSERT_EQ(PLAYSTATE_PAUSE, Play()->m_nState);
    Frames(5);
    EXPECT_EQ(PLAYSTATE_PAUSE, Play()->m_nState) << "the pause holds";
    Press(kButtonConfirm);
    EXPECT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 5)) << "confirm on the pause menu goes on";
}

// The balls of the demo's first stage as they are seen: the hero fires to the right on
// button 2, the gunner to the left at the hero. In every frame of play without a
// message window, each ball on screen shows the pixels of its Shot.bmp cell (mirrored
// when it flies right) where it stands, and the ball's ring shows nowhere else below
// the status bar but on the characters.
class DemoBallsSeen : public cDemoWorld, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        m_bRenderBackEnd = GetParam();
        cDemoWorld::SetUp();
    }
};

TEST_P(DemoBallsSeen, EachBallIsDrawnWhereItFlies)
{
    gfx::cBmpImage sheet;
    std::string error;
    const std::string bytes = m_Dir.ReadFile("bmp/Shot.bmp");
    ASSERT_TRUE(gfx::DecodeBmp(std::vector<uint8_t>(bytes.begin(), bytes.end()), sheet, error)) << error;
    auto cell = [&](int graphic, int px, int py) {
        const int x = (graphic / 30 * 2) * 16 + px, y = graphic % 30 * 16 + py;
        return sheet.m_vPixels[static_cast<size_t>(y * sheet.m_nWidth + x)] & 0xFFFFFFu;
    };
    const uint32_t clear = cell(0, 0, 0);
    // The ball's outer ring is a colour of its own on the stage (its white middle is
    // also the clouds' colour; the status bar at the top uses the ring's colour too).
    const uint32_t ring = cell(1, 3, 8);
    ASSERT_NE(ring, clear);
    ASSERT_NE(ring, cell(1, 8, 8));

    int heroBalls = 0, gunnerBalls = 0;
    RunGame([&] {
        ASSERT_TRUE(StartStage1());
        ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 200));
        for (const InputFrame& in : ParseInputScript(DemoStage1Run())) {
            Frame(in.wDir, in.wButtons);
            if (!Play() || Play()->m_nState != PLAYSTATE_PLAY) break;
            const cStageWorld& w = *World();
            if (!w.m_Messages.empty()) continue;
            DDFlip(60);
            std::vector<uint32_t> shown = m_Presenter.LastFrame();
            for (uint32_t& p : shown) p &= 0xFFFFFFu;
            const int sx = DoubleToInt(w.m_ScrollX.m_dPos), sy = DoubleToInt(w.m_ScrollY.m_dPos);
            std::vector<uint32_t> expected(shown.size(), clear);
            for (const cShot& s : w.m_Shots) {
                if (!s.m_bOnScreen || !s.m_bProjectile) continue;
                ++(s.m_nKind == 0 ? heroBalls : gunnerBalls);
                const int left = DoubleToInt(s.m_dX) - sx, top = DoubleToInt(s.m_dY) - sy;
                for (int py = 0; py < 16; ++py) {
                    for (int px = 0; px < 16; ++px) {
                        const int x = left + px, y = top + py;
                        const uint32_t c = cell(s.m_nGraphic, s.m_nDir != 0 ? 15 - px : px, py);
                        if (c == clear || x < 0 || x >= 640 || y < 0 || y >= 480) continue;
                        expected[static_cast<size_t>(y * 640 + x)] = c;
                    }
                }
            }
            // The gunner wears the ring's colour: the characters' own rectangles are theirs.
            std::vector<bool> sprite(shown.size(), false);
            auto mark = [&](const IntRect& r) {
                for (int y = std::max(r.m_nTop, 0); y <= std::min(r.m_nBottom, 479); ++y)
                    for (int x = std::max(r.m_nLeft, 0); x <= std::min(r.m_nRight, 639); ++x)
                        sprite[static_cast<size_t>(y * 640 + x)] = true;
            };
            for (const cChara& c : w.m_CharaList) mark(c.m_ScreenRect);
            for (const cHero& h : w.m_Heroes) mark(h.m_ScreenRect);
            int wrong = 0, first = -1;
            for (size_t i = 0; i < shown.size(); ++i) {
                const bool bBall = expected[i] != clear;
                if (bBall ? shown[i] == expected[i] : (shown[i] != ring || i < 32 * 640 || sprite[i])) continue;
                if (first < 0) first = static_cast<int>(i);
                ++wrong;
            }
            ASSERT_EQ(wrong, 0) << "frame " << w.m_nFrames << ": first at " << first % 640 << ", " << first / 640;
        }
    });
    EXPECT_GT(heroBalls, 0);
    EXPECT_GT(gunnerBalls, 0);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, DemoBallsSeen, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "Render" : "Blit"; });

} // namespace
} // namespace tv::test
