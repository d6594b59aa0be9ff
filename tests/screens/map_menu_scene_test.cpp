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
    // Confirms the question while no file can be written, then one more frame.
    void ConfirmWithNoRoomToWrite()
    {
        {
            cWriteLimit limit;
            ASSERT_TRUE(limit.Ok());
            Frame(0, kButtonConfirm);
        }
        Frame();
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
    ConfirmWithNoRoomToWrite();
    EXPECT_EQ(TakeSounds(), std::vector<int>{3}) << "no \"saved\" sound for a failed write";
    EXPECT_EQ(g_SaveData.m_nSlot, 0);
    EXPECT_EQ(g_SaveSlots[1].m_bUsed, 0u);
    ASSERT_EQ(m_pBoxes->Count(), 1u);
    EXPECT_NE(m_pBoxes->Boxes()[0].m_strText.find("Story02.dat"), std::string::npos);
    EXPECT_EQ(m_Dir.ReadFile("user_data/story/Story01.dat"), before);
    EXPECT_EQ(menu->m_nSubState, 1);
}

// A slot file that cannot be read, whatever its damage, is kept beside the slot before
// the save replaces it, and a kept copy is never written over: each damaged file in
// turn goes to the next free name while the earlier ones keep their bytes. When it
// cannot be kept, nothing is saved and the damaged file stays.
TEST_F(MapMenuScene, SavingOverAnUnreadableSlotKeepsTheOldFileBesideIt)
{
    const std::string file = "user_data\\story\\Story01.dat";
    cRecordWriter current;
    g_SaveData.Save(current);
    const std::string good(current.Bytes().begin(), current.Bytes().end());
    cRecordWriter newer(g_DataVersion + 1);
    g_SaveData.Save(newer);
    std::string noise(300, '\0');
    uint32_t seed = 12345;
    for (char& ch : noise) ch = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::string damaged[] = {
        std::string(newer.Bytes().begin(), newer.Bytes().end()),   // a newer program's save
        noise,
        good.substr(0, good.size() / 2),
        std::string(good.size(), '\0'),
    };

    g_SaveData.m_nSlot = 0;
    cMapMenuScene* menu = Menu();
    Choose(0);
    for (size_t i = 0; i < std::size(damaged); ++i) {
        SCOPED_TRACE(i);
        m_Dir.WriteFile(HostName(file), damaged[i]);
        g_SaveData.m_nMapX = static_cast<int32_t>(i) + 2;
        const size_t reportFrom = Report().size();
        testing::internal::CaptureStderr();
        Press(kButtonConfirm);   // slot 1
        Step(kDirUp);
        Press(kButtonConfirm);   // "セーブする"
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(menu->m_nSubState, 1) << "saved, back in the slot list";
        ExpectKeptAside(m_Dir, Report().substr(reportFrom), said, file, KeptFileName(file, static_cast<int>(i)),
                        damaged[i]);
        for (size_t j = 0; j < i; ++j)
            EXPECT_TRUE(m_Dir.ReadFile(HostName(KeptFileName(file, static_cast<int>(j)))) == damaged[j]);
        cSaveData saved;
        ASSERT_TRUE(saved.LoadFromSlot(0));
        EXPECT_EQ(saved.m_nMapX, static_cast<int32_t>(i) + 2);
    }

    // No room for the copy: the save is refused and the damaged file is left.
    m_Dir.WriteFile(HostName(file), damaged[0]);
    Press(kButtonConfirm);
    Step(kDirUp);
    TakeSounds();
    ConfirmWithNoRoomToWrite();
    EXPECT_EQ(TakeSounds(), std::vector<int>{3});
    ASSERT_EQ(m_pBoxes->Count(), 1u);
    EXPECT_NE(m_pBoxes->Boxes()[0].m_strText.find("Story01.dat"), std::string::npos);
    EXPECT_TRUE(m_Dir.ReadFile(HostName(file)) == damaged[0]);
    EXPECT_FALSE(m_Dir.Exists(HostName(KeptFileName(file, static_cast<int>(std::size(damaged))))));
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
