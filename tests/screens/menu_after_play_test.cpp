// A menu screen entered after play was left: play's leaving releases the page surface
// of the menu screens (the 640 x 480 record the options and stage select screens draw
// their list into) and never what a screen still holds, so the options page drawn after
// a stage looks as it did before it, from its own live page and picture slots.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "base/input_state.h"
#include "play_run_world.h"
#include "screens/menu_scene.h"
#include "screens/option_scene.h"

namespace tv::test {
namespace {

constexpr int kSpace = 0x20;

class MenuAfterPlay : public cPlayRunWorld {
protected:
    void TearDown() override
    {
        SetKeyHeld(kSpace, false);
        cPlayRunWorld::TearDown();
    }
    // The options screen made current (the next frame's scene change deletes the
    // screen before it), once it stands in its menu; the frame it shows then.
    std::vector<uint32_t> Options()
    {
        g_SceneManager.m_nCurrent = SCENE_OPTION;
        EXPECT_TRUE(RunUntil(SCENE_OPTION, 1));
        Frame();
        DDFlip(60);
        return m_Presenter.LastFrame();
    }
};

TEST_F(MenuAfterPlay, OptionsPageDrawsAfterAStageWasLeft)
{
    g_SystemData.m_bPauseKey = 1;
    const std::vector<uint32_t> before = Options();
    Press(kButtonCancel);
    ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));

    // A stage, left through the pause menu's quit (the first row; the pointer opens on
    // continue): the play screen goes, the title comes back.
    g_GameType = GAMETYPE_FREE;
    g_GameMode = 2;
    WritePlayStage(true);
    EnterPlay();
    SetKeyHeld(kSpace, true);
    Frame();
    SetKeyHeld(kSpace, false);
    ASSERT_EQ(Play()->m_nState, PLAYSTATE_PAUSE);
    Step(kDirUp);
    Press(kButtonConfirm);
    ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
    EXPECT_EQ(nullptr, g_SceneManager.SceneOfType(SCENE_PLAY));

    const std::vector<uint32_t> after = Options();
    ASSERT_EQ(640u * 480u, after.size());
    ASSERT_GT(std::set<uint32_t>(after.begin(), after.end()).size(), 2u) << "a drawn page";
    EXPECT_TRUE(before == after) << "the options page after play differs from the one before";
    cOptionScene* options = Current<cOptionScene>();
    ASSERT_NE(options, nullptr);
    ASSERT_FALSE(g_ScreenSurfaces.empty());
    const DDSURFACEDATA& page = g_ScreenSurfaces.back();
    EXPECT_EQ(640, page.nWidth);
    EXPECT_NE(nullptr, page.lpDT) << "the options screen's own page is live";
    for (int slot : {kSlotAccessory, kSlotWindow}) EXPECT_NE(nullptr, g_SurfaceSlots[slot].lpDT) << "slot " << slot;
    EXPECT_FALSE(IsCloseRequested());
}

} // namespace
} // namespace tv::test
