// A story run through the screens with play stood in for: title, new game in a slot,
// the world map, a stage entered and cleared, autosave on the way back, the map menu's
// save, back to the title, and continue loading that save.
#include <gtest/gtest.h>

#include "screens/title_scene.h"
#include "screens/world_map_scene.h"
#include "screen_world.h"

namespace tv::test {
namespace {

class StoryRun : public cScreenWorld {};

TEST_F(StoryRun, NewGameStageClearSaveAndContinue)
{
    WriteStage("data/stg4/forest-1.stg4_870");
    cMapRoute& route = AddRoute(10, 7);
    route.m_nClearFlag = 2;
    route.m_bPassable = 1;
    route.m_strStageFile = "data\\stg4\\forest-1.stg4";
    SetProgressRulesFromGameData();

    // Title: new story in slot 3.
    ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
    Press(kButtonConfirm);
    Step(kDirDown);
    Step(kDirDown);
    Press(kButtonConfirm);
    ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    EXPECT_EQ(g_SaveData.m_nSlot, 2);

    // Onto the stage and into it.
    Step(kDirRight);
    Press(kButtonConfirm);
    Step(kDirUp);
    Press(kButtonConfirm);
    EXPECT_EQ(g_SceneManager.m_nRequested, SCENE_PLAY);

    // Play stands in: the stage is cleared with 1200 points and play hands back to the map.
    cPlayStandIn::s_fnOnFrame = [](cPlayStandIn&) {
        g_SaveData.m_Flags[static_cast<size_t>(g_SaveData.m_nStageNo)] = 1;
        g_SaveData.RecordStageClear(g_SaveData.m_sStageFile, g_SaveData.m_sStageKey, 0, 0, 0, 1200);
        g_SceneManager.m_nCurrent = SCENE_WORLD_MAP;
        g_SceneManager.m_nPrevious = SCENE_PLAY;
        cPlayStandIn::s_fnOnFrame = nullptr;
    };
    ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    EXPECT_TRUE(m_Dir.Exists("user_data/story/Story03.dat")) << "autosave after play";
    EXPECT_EQ(g_SaveData.m_nTotalScore, 1200);
    EXPECT_EQ(g_MenuCursor.Cur().nCol, 10);

    // Map menu: save into slot 5, then back to the title.
    Press(kButtonCancel);
    ASSERT_TRUE(RunUntil(SCENE_MAP_MENU, 1));
    Press(kButtonConfirm);
    for (int i = 0; i < 2; ++i) Step(kDirDown);
    Press(kButtonConfirm);
    Step(kDirUp);
    TakeSounds();
    Press(kButtonConfirm);
    EXPECT_EQ(TakeSounds(), std::vector<int>{5});
    EXPECT_EQ(g_SaveData.m_nSlot, 4);
    Press(kButtonCancel);
    Step(kDirDown);
    Step(kDirDown);
    Step(kDirDown);
    Press(kButtonConfirm);
    Step(kDirUp);
    Press(kButtonConfirm);
    ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));

    // Continue from slot 5.
    g_SaveData.Reset();
    Step(kDirDown);
    ASSERT_EQ(g_MenuCursor.Cur().nRow, 1);
    Press(kButtonConfirm);
    for (int i = 0; i < 4; ++i) Step(kDirDown);
    Press(kButtonConfirm);
    ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    EXPECT_EQ(g_GameType, GAMETYPE_CONTINUE);
    EXPECT_EQ(g_SaveData.m_nSlot, 4);
    EXPECT_EQ(g_SaveData.m_nMapX, 10);
    EXPECT_EQ(g_SaveData.m_Flags[2], 1u);
    EXPECT_EQ(g_SaveData.m_nTotalScore, 1200);
    EXPECT_TRUE(IsRouteCleared(g_WorldMap.m_Points[0].m_Routes[0]));
    EXPECT_FALSE(IsCloseRequested());
}

} // namespace
} // namespace tv::test
