// The map menu: the save flow with its slot list, question and sounds (and a write
// that fails), the autosave setting, the way back to the map and to the title.
#include <gtest/gtest.h>

#include "screens/map_menu_scene.h"
#include "screen_world.h"
#include "screens_test_util.h"

namespace tv::test {
namespace {

class MapMenuScene : public cScreenWorld {
protected:
    cMapMenuScene* Menu()
    {
        g_SceneManager.m_nCurrent = SCENE_MAP_MENU;
        g_SceneManager.m_nPrevious = SCENE_WORLD_MAP;
        EXPECT_TRUE(RunUntil(SCENE_MAP_MENU, 1));
        TakeSounds();
        return Current<cMapMenuScene>();
    }
    // From the command list: down `rows` times, then confirm.
    void Choose(int rows)
    {
        for (int i = 0; i < rows; ++i) Step(kDirDown);
        Press(kButtonConfirm);
    }
};

TEST_F(MapMenuScene, SaveWithoutASlotOpensOnSlotOneAndKeepsTheListOpen)
{
    g_SaveData.m_nMapX = 4;
    cMapMenuScene* menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(m_vMusic.front(), std::make_pair(1, 0)) << "the world map's music";
    Choose(0);
    EXPECT_EQ(menu->m_nState, 2);
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 0) << "slot -1 is brought to slot 1";
    EXPECT_EQ(g_MenuCursor.Cur().nY, 160);
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});

    Step(kDirDown);
    Press(kButtonConfirm);
    EXPECT_EQ(menu->m_nSubState, 2);
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 1) << "the question opens on its second row";
    Press(kButtonConfirm);   // "やっぱりやめる"
    EXPECT_EQ(menu->m_nSubState, 1);
    EXPECT_FALSE(m_Dir.Exists("user_data/story/Story02.dat"));

    Press(kButtonConfirm);
    Step(kDirUp);
    TakeSounds();
    Press(kButtonConfirm);   // "セーブする"
    EXPECT_EQ(TakeSounds(), std::vector<int>{5});
    EXPECT_EQ(g_SaveData.m_nSlot, 1);
    EXPECT_TRUE(m_Dir.Exists("user_data/story/Story02.dat"));
    EXPECT_EQ(g_SaveSlots[1].m_bUsed, 1u);
    EXPECT_EQ(g_SaveSlots[1].m_SaveTime.m_wYear, 2026);
    EXPECT_EQ(menu->m_nState, 2);
    EXPECT_EQ(menu->m_nSubState, 1) << "back in the slot list";
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 1);
    TakeDrawnText();
    Frame();
    const std::string drawn = TakeDrawnText();
    EXPECT_NE(drawn.find("2026/12/1909:30"), std::string::npos) << "the slot shows its save time (blanks are not drawn): " << drawn;

    Press(kButtonCancel);
    EXPECT_EQ(menu->m_nState, 1);
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 0) << "the command list's cursor comes back";

    cSaveData loaded;
    ASSERT_TRUE(loaded.LoadFromFile("user_data\\story\\Story02.dat"));
    EXPECT_EQ(loaded.m_nMapX, 4);
}

TEST_F(MapMenuScene, FailedSaveSaysSoAndKeepsTheOldSlotAndFile)
{
    g_SaveData.m_nMapX = 2;
    g_SaveData.m_nSlot = 0;
    ASSERT_TRUE(g_SaveData.SaveToSlot(0));
    const std::string before = m_Dir.ReadFile("user_data/story/Story01.dat");
    g_SaveData.m_nMapX = 5;
    cMapMenuScene* menu = Menu();
    Choose(0);
    Step(kDirDown);   // slot 2
    Press(kButtonConfirm);
    Step(kDirUp);
    TakeSounds();
    {
        cWriteLimit limit;
        ASSERT_TRUE(limit.Ok());
        Frame(0, kButtonConfirm);
    }
    Frame();
    EXPECT_EQ(TakeSounds(), std::vector<int>{3}) << "no \"saved\" sound for a failed write";
    EXPECT_EQ(g_SaveData.m_nSlot, 0);
    EXPECT_EQ(g_SaveSlots[1].m_bUsed, 0u);
    ASSERT_EQ(m_pBoxes->Count(), 1u);
    EXPECT_NE(m_pBoxes->Boxes()[0].m_strText.find("Story02.dat"), std::string::npos);
    EXPECT_EQ(m_Dir.ReadFile("user_data/story/Story01.dat"), before);
    EXPECT_EQ(menu->m_nSubState, 1);
}

TEST_F(MapMenuScene, AutosaveMenuOpensOnTheCurrentSettingAndOnSavesAtOnce)
{
    g_SaveData.m_nSlot = 4;
    cMapMenuScene* menu = Menu();
    Choose(1);
    EXPECT_EQ(menu->m_nState, 3);
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 1) << "autosave off: the OFF row";
    Step(kDirUp);
    Press(kButtonConfirm);
    EXPECT_EQ(g_SaveData.m_bAutoSave, 1u);
    EXPECT_EQ(menu->m_nState, 1);
    {
        // The slot just written is the game "continue" loads: it autosaves too.
        cSaveData written;
        ASSERT_TRUE(written.LoadFromFile("user_data\\story\\Story05.dat"));
        EXPECT_EQ(written.m_bAutoSave, 1u);
        EXPECT_EQ(written.m_nSlot, 4);
    }

    Press(kButtonConfirm);
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 0) << "autosave on: the ON row";
    Step(kDirDown);
    Press(kButtonConfirm);
    EXPECT_EQ(g_SaveData.m_bAutoSave, 0u);
}

TEST_F(MapMenuScene, AutosaveWithoutASlotOnlyTellsSo)
{
    cMapMenuScene* menu = Menu();
    Choose(1);
    EXPECT_EQ(menu->m_nSubState, 2);
    TakeDrawnText();
    Frame();
    EXPECT_NE(TakeDrawnText().find("保存先が不明です"), std::string::npos);
    Press(kButtonConfirm);
    EXPECT_EQ(menu->m_nState, 1);
    EXPECT_EQ(g_SaveData.m_bAutoSave, 0u);
    EXPECT_FALSE(m_Dir.Exists("user_data/story/Story00.dat"));
}

TEST_F(MapMenuScene, QuitAsksFirstAndCancelGoesBackToTheMap)
{
    cMapMenuScene* menu = Menu();
    Choose(3);
    EXPECT_EQ(menu->m_nState, 5);
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 1);
    Press(kButtonConfirm);
    EXPECT_EQ(menu->m_nState, 1);
    Press(kButtonConfirm);
    Step(kDirUp);
    Press(kButtonConfirm);
    ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_MAP_MENU);

    g_SceneManager.DeleteAllScenes();
    Menu();
    Press(kButtonCancel);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
    ASSERT_TRUE(RunUntil(SCENE_WORLD_MAP, 1));
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_MAP_MENU);
}

} // namespace
} // namespace tv::test
