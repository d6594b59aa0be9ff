// The demo game from the title the way a player goes: a new story in the first
// save slot, the world map, the first stage's point, the stage played to its flag
// with scripted input, the tally, and the world map again with the clear saved and
// the road to the second stage open.
#include <gtest/gtest.h>

#include "demo/demo_world.h"
#include "screens/save_data.h"
#include "screens/world_map_data.h"
#include "screens/world_map_scene.h"

namespace tv::test {
namespace {

class DemoStoryRun : public cDemoWorld {};

TEST_F(DemoStoryRun, TitleNewGameWorldMapFirstStageClearedAndBackOnTheMap)
{
    ASSERT_EQ(g_WorldMap.m_Points.size(), 3u);
    RunGame([&] {
        // Title: new story, then the first free slot.
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
        ASSERT_EQ(g_MenuCursor.Cur().nRow, 0);
        Press(kButtonConfirm);
        Press(kButtonConfirm);
        ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
        EXPECT_EQ(g_GameType, GAMETYPE_NEW_STORY);
        EXPECT_EQ(g_SaveData.m_nSlot, 0);
        EXPECT_EQ(g_SaveData.m_nMapX, 3);
        EXPECT_EQ(ActiveMapRoute(&g_WorldMap.m_Points[1]), nullptr) << "the second stage waits for the first";

        // Two steps right onto the first stage's point: its entry menu opens at once
        // on "no"; up and confirm enter it.
        Step(kDirRight);
        Step(kDirRight);
        EXPECT_EQ(Current<cWorldMapScene>()->m_nState, 2);
        Step(kDirUp);
        Press(kButtonConfirm);
        EXPECT_EQ(g_SceneManager.m_nRequested, SCENE_PLAY);
        ASSERT_TRUE(RunToPlayState(PLAYSTATE_PLAY, 200));
        EXPECT_EQ(Scene(), SCENE_PLAY);
        EXPECT_EQ(g_SaveData.m_nStageNo, 1);

        // The stage to its flag.
        std::vector<uint64_t> hashes;
        PlayScript(DemoStage1Run(), hashes);
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_STAGE_OVER)
            << "frames played " << hashes.size() << ", hero at " << World()->FirstHero()->m_dX << ", "
            << World()->FirstHero()->m_dY << (World()->FirstHero()->m_bDead ? " dead" : "");
        cStageWorld& w = *World();
        EXPECT_EQ(w.m_nEndRequest, 1);
        EXPECT_FALSE(w.FirstHero()->m_bDead);
        EXPECT_GT(m_nNestedFrames, 0) << "the sign's message waited for confirm";
        int hurt = 0;
        for (const cChara& c : w.m_CharaList) hurt += c.m_nHp < c.m_Def.m_nMaxHp ? 1 : 0;
        EXPECT_GE(hurt, 2) << "the hero's balls hit the gunner and the caller";

        // The tally, then the map: the clear is recorded, autosaved, and the second
        // point's route is open.
        for (int n = 0; Play() && Play()->m_nState == PLAYSTATE_STAGE_OVER && n < 200; ++n) Press(kButtonConfirm);
        ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
        EXPECT_EQ(g_SaveData.m_Flags[1], 1u);
        EXPECT_TRUE(IsRouteCleared(g_WorldMap.m_Points[0].m_Routes[0]));
        EXPECT_NE(ActiveMapRoute(&g_WorldMap.m_Points[1]), nullptr);
        EXPECT_EQ(g_SaveData.m_nMapX, 5);
        EXPECT_TRUE(m_Dir.Exists("user_data/story/Story01.dat")) << "autosave after play";
        const int32_t nTotal = g_SaveData.m_nTotalScore;
        cSaveData saved;
        ASSERT_TRUE(saved.LoadFromSlot(0));
        EXPECT_EQ(saved.m_Flags[1], 1u) << "the clear is in the slot";
        EXPECT_EQ(saved.m_nMapX, 5);
        EXPECT_EQ(saved.m_nTotalScore, nTotal);
        EXPECT_FALSE(IsCloseRequested());
    });
}

} // namespace
} // namespace tv::test
