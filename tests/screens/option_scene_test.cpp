// The options screen: values that wrap over their ranges, a cancelled edit that puts
// the old value back, the music switch applied when leaving, the player name through
// the name dialog, and Option.dat written on every way out.
#include <gtest/gtest.h>

#include "platform/audio/mixer.h"
#include "screens/option_scene.h"
#include "sound_input/sound.h"
#include "support/wav_bytes.h"
#include "screen_world.h"

namespace tv::test {
namespace {

class OptionScene : public cScreenWorld {
protected:
    // Builds the screen anew, whatever scene was there before, and drops the sounds of its opening
    // so that a test sees only those it causes.
    cOptionScene* Options()
    {
        g_GameType = GAMETYPE_OPTIONS;
        g_SceneManager.DeleteAllScenes();
        g_SceneManager.m_nCurrent = SCENE_OPTION;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(RunUntil(SCENE_OPTION, 1));
        TakeSounds();
        return Current<cOptionScene>();
    }
    // Entry `row` of the list opened for editing.
    void Edit(int row)
    {
        // The steps count from where the cursor stands, so `row` is the entry's number only while
        // the cursor is on row 0.
        for (int i = 0; i < row; ++i) Step(kDirDown);
        Press(kButtonConfirm);
    }
    void LeaveByBack()
    {
        Press(kButtonCancel);
        // A failure here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
    }
};

TEST_F(OptionScene, ValuesWrapOverTheirRanges)
{
    // The top step: one step up must wrap to 0, and one down from there must lead back to 10.
    g_OptionData.m_nSeVolume = 10;
    cOptionScene* options = Options();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(m_vMusic.front(), std::make_pair(3, 0));
    Edit(2);
    // Substate 2 is an open edit, 1 the list.
    EXPECT_EQ(options->m_nSubState, 2);
    Step(kDirUp);
    EXPECT_EQ(g_OptionData.m_nSeVolume, 0u);
    Step(kDirDown);
    EXPECT_EQ(g_OptionData.m_nSeVolume, 10u);
    Press(kButtonConfirm);
    EXPECT_EQ(options->m_nSubState, 1);
    EXPECT_EQ(g_MenuCursor.Cur().nRow, 2) << "the list's cursor comes back";

    // The cursor came back on row 2, so two steps up reach the palette on row 0. Confirming there
    // later leaves it on row 0, which Edit(3) relies on.
    Step(kDirUp);
    Step(kDirUp);
    Press(kButtonConfirm);   // palette
    Step(kDirDown);
    EXPECT_EQ(g_OptionData.m_nPalette, 23u);
    EXPECT_EQ(m_Host.m_vPalettes, std::vector<int>{23}) << "the palette applies at once";
    Press(kButtonConfirm);

    Edit(3);   // ranking-registration mode
    // Four steps over the values 0 to 3 make a full circle, so the mode ends where it began.
    for (int i = 0; i < 4; ++i) Step(kDirUp);
    EXPECT_EQ(g_OptionData.m_nRankEntryMode, 0u);
}

TEST_F(OptionScene, CancelledEditPutsTheOldValueBack)
{
    g_OptionData.m_nSeVolume = 4;
    g_OptionData.m_nPalette = 2;
    cOptionScene* options = Options();
    Edit(2);
    Step(kDirUp);
    Step(kDirUp);
    EXPECT_EQ(g_OptionData.m_nSeVolume, 6u);
    // Drops the sounds of the two steps, so that the list below holds the cancel sound alone.
    TakeSounds();
    Press(kButtonCancel);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
    EXPECT_EQ(g_OptionData.m_nSeVolume, 4u);
    EXPECT_EQ(options->m_nSubState, 1);

    Step(kDirUp);
    Step(kDirUp);
    Press(kButtonConfirm);
    Step(kDirUp);
    Press(kButtonCancel);
    EXPECT_EQ(g_OptionData.m_nPalette, 2u);
    // 3 comes from the step up and 2 from the cancel. The volume edit before them loaded no
    // palette.
    EXPECT_EQ(m_Host.m_vPalettes, (std::vector<int>{3, 2})) << "the old palette is loaded again";
}

TEST_F(OptionScene, LeavingAppliesTheMusicSwitchAndWritesTheFile)
{
    Options();
    Edit(1);
    // The switch has two values, so a step up from 1 wraps to 0.
    Step(kDirUp);
    EXPECT_EQ(g_OptionData.m_bBgm, 0u);
    EXPECT_EQ(m_Host.m_nMusicReleases, 0) << "music changes only when the screen is left";
    Press(kButtonConfirm);
    g_SceneManager.m_nLastBgmIndex = 4;
    g_SceneManager.m_byLastBgmFlag = 1;
    LeaveByBack();
    EXPECT_EQ(m_Host.m_nMusicReleases, 1);
    EXPECT_EQ(g_SceneManager.m_nPrevious, SCENE_OPTION);

    // A separate object, so the value checked is the one in the file and not the one in
    // g_OptionData.
    cOptionData stored;
    ASSERT_TRUE(stored.LoadFromFile("user_data\\Option.dat"));
    EXPECT_EQ(stored.m_bBgm, 0u);

    // On again while the manager is released: it starts with the title music.
    Options();
    Edit(1);
    Step(kDirDown);
    Press(kButtonConfirm);
    // From row 1, where the edit ended, four steps down reach row 5, the last entry, which leaves
    // the screen as the cancel button does.
    for (int i = 0; i < 4; ++i) Step(kDirDown);
    Press(kButtonConfirm);   // "もどる"
    ASSERT_TRUE(RunUntil(SCENE_TITLE, 1));
    EXPECT_EQ(m_Host.m_nMusicStarts, 1);
    ASSERT_TRUE(stored.LoadFromFile("user_data\\Option.dat"));
    EXPECT_EQ(stored.m_bBgm, 1u);
}

TEST_F(OptionScene, ApplyTitleBgmOptionForgetsTheLastRequestOnlyWhenItChangedSomething)
{
    g_SceneManager.m_nLastBgmIndex = 4;
    g_SceneManager.m_byLastBgmFlag = 1;
    // The switch agrees with the music's state, so nothing is released and the last request stays
    // 4. With the switch off, the call below releases the music and sets both index and flag to 0.
    ApplyTitleBgmOption();   // on and running
    EXPECT_EQ(g_SceneManager.m_nLastBgmIndex, 4);
    g_OptionData.m_bBgm = 0;
    ApplyTitleBgmOption();
    EXPECT_EQ(m_Host.m_nMusicReleases, 1);
    EXPECT_EQ(g_SceneManager.m_nLastBgmIndex, 0);
    EXPECT_EQ(g_SceneManager.m_byLastBgmFlag, 0);
}

TEST_F(OptionScene, PlayerNameIsEditedInTheNameDialog)
{
    // Set before the entry is opened, since the dialog has already answered when Edit returns.
    m_Host.m_strTypedName = "たろう";
    Options();
    // Clears the text drawn so far, so the new name can only be found in what is drawn after the
    // edit.
    TakeDrawnText();
    Edit(4);
    ASSERT_EQ(m_Host.m_vNamesShown.size(), 1u);
    EXPECT_EQ(m_Host.m_vNamesShown[0], "aaa");
    EXPECT_EQ(g_OptionData.m_sName, "たろう");
    EXPECT_NE(TakeDrawnText().find("たろう"), std::string::npos) << "the page shows the new name";
    LeaveByBack();
    cOptionData stored;
    ASSERT_TRUE(stored.LoadFromFile("user_data\\Option.dat"));
    EXPECT_EQ(stored.m_sName, "たろう");
}

// Runs the options screen on a real mixer with short wave files, so a test can read the volume a
// voice really has.
class OptionSoundVolume : public OptionScene {
protected:
    void SetUp() override
    {
        OptionScene::SetUp();
        SetMixer(m_pMixer.get());
        std::vector<std::string> builtIn;
        for (int i = 0; i < kBuiltInSounds; ++i) {
            builtIn.push_back("se\\b" + std::to_string(i) + ".wav");
            m_Dir.WriteFile("se/b" + std::to_string(i) + ".wav", MonoWav16(1000, 10));
        }
        // The wave files were written just now; the lookup must not answer from paths cached
        // before that.
        InvalidatePathCache();
        BuildSoundFiles(builtIn, {});
        ASSERT_EQ(1, DS_Init(22050, 8, 1));
        // Starts at step 4, the same step the test puts into g_OptionData.
        ASSERT_EQ(1, DSCreate(g_SoundTable, g_SoundFiles, SoundVolumeStep(4)));
    }
    void TearDown() override
    {
        DSRelease();
        g_SoundTable.clear();
        g_SoundFiles.clear();
        // The mixer belongs to this fixture, so the global pointer has to be cleared before the
        // fixture is destroyed.
        SetMixer(nullptr);
        OptionScene::TearDown();
    }
    static int32_t Volume(size_t entry) { return g_SoundTable[entry].m_vVoices[0]->Volume(); }
    std::unique_ptr<cMixer> m_pMixer = MakeMixer();
};

TEST_F(OptionSoundVolume, EachStepIsHeardAtOnceAndCancelRestoresIt)
{
    g_OptionData.m_nSeVolume = 4;
    Options();
    Edit(2);
    Step(kDirUp);
    // Step 4 is -800 and step 5 is -500. The edit is still open here, so the change did not wait
    // for a confirm.
    EXPECT_EQ(Volume(0), -500);
    EXPECT_EQ(Volume(16), -500) << "every sound of the table";
    Press(kButtonCancel);
    EXPECT_EQ(Volume(0), -800) << "the old step's volume at once";
}

} // namespace
} // namespace tv::test
