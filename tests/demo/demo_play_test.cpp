// The demo game's first stage on the real play screen: loaded from the demo folder and
// played headless, the hero lands on its ground and walks right on scripted input.
#include <gtest/gtest.h>

#include "demo/demo_game.h"
#include "play/hero.h"
#include "play/play_scene.h"
#include "play/play_step.h"
#include "screens/game_start.h"
#include "screens/play_session.h"
#include "screens/screen_world.h"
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
    EXPECT_FALSE(hero.m_bDead);
    EXPECT_GE(hero.m_dY2, kGroundTop - 1) << hero.m_dX << ", " << hero.m_dY;
    EXPECT_LT(hero.m_dY2, kGroundTop) << hero.m_dX << ", " << hero.m_dY;
    EXPECT_EQ(hero.m_dX, startX);

    // Half a second with right held: it walks right along the ground.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PLAY) << "frame " << i;
        Frame(kDirRight, 0);
    }
    EXPECT_FALSE(hero.m_bDead);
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

} // namespace
} // namespace tv::test
