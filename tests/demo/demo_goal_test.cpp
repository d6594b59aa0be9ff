// The demo's goal flags cannot be jumped over: the first stage played to just before
// its flag, then a full jump taken at each of the frames on the way to it; every one
// of them ends the stage at the flag.
#include <gtest/gtest.h>

#include "demo/demo_world.h"
#include "screens/game_start.h"

namespace tv::test {
namespace {

// The parameter: the frames of walking on (about 3 dots a frame) before the jump, from
// the end of the run up to the flag to where a walk touches it; without a wall behind
// the flag the first jumps of these clear it and the hero walks on to the stage's end.
class DemoGoal : public cDemoWorld, public ::testing::WithParamInterface<int> {};

// The first stage's run up to the gunner and the caller, as DemoStage1Run plays it,
// without its last walk into the flag.
std::string RunUpToTheFlag()
{
    std::string script = "N*60 R*155 R+1*20 R*36 R+1*20";
    for (int i = 0; i < 14; ++i) script += " R*8 R+2";
    return script;
}

TEST_P(DemoGoal, AJumpTakenAnywhereBeforeTheFlagEndsTheStageAtIt)
{
    const int walk = GetParam();
    double farthest = 0;
    int end = -1;
    RunGame([&] {
        g_GameType = GAMETYPE_FREE;
        g_GameMode = 2;
        ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\stage1-1.stg4", true));
        g_SceneManager.m_nPrevious = SCENE_TITLE;
        g_SceneManager.m_nCurrent = SCENE_PLAY;
        ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 200));
        std::string script = RunUpToTheFlag();
        if (walk > 0) script += " R*" + std::to_string(walk);
        script += " R+1*40 R*240";
        const std::vector<InputFrame> frames = ParseInputScript(script);
        for (size_t i = 0; i < frames.size() && Play()->m_nState == PLAYSTATE_PLAY; ++i) {
            Frame(frames[i].wDir, frames[i].wButtons);
            if (const cHero* hero = World() ? World()->FirstHero() : nullptr) farthest = std::max(farthest, hero->m_dX);
            end = Play()->m_nState;
        }
        ASSERT_FALSE(World()->FirstHero()->Dead());
        EXPECT_EQ(1, World()->m_nEndRequest) << "ended by the flag's stage clear";
    });
    EXPECT_EQ(PLAYSTATE_STAGE_OVER, end) << "the hero got as far as x " << farthest;
    // The flag stands on column 37 of the 40-column stage (the map's 47, 1504 dots).
    EXPECT_LT(farthest, (37 + 10 + 1) * 32.0) << "the hero went past the flag";
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoGoal, ::testing::Range(0, 26, 2));

} // namespace
} // namespace tv::test
