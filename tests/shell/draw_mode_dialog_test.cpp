#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "base/host_path.h"
#include "records/data_paths.h"
#include "records/record_test_util.h"
#include "shell/boot_settings.h"
#include "shell/dialog_services.h"
#include "shell/draw_mode_dialog.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

class DrawModeDialogTest : public cDialogFixture {
protected:
    void SetUp() override
    {
        cDialogFixture::SetUp();
        SetGameRoot(m_Dir.Path().string());
        CreateGameDirectory("user_data");
    }
    void TearDown() override
    {
        SetGameRoot("");
        cDialogFixture::TearDown();
    }
    std::string Boot() const { return m_Dir.ReadFile("user_data/Boot.dat"); }
    cTempDir m_Dir;
};

TEST_F(DrawModeDialogTest, DirectDrawAndTheTickAreKeptInTwentyBytes)
{
    m_Host.Key(kVkTab);     // from the start button to cancel
    m_Host.Key(kVkTab);     // round to Direct3D (the default)
    m_Host.Key(kVkDown);    // DirectDraw
    m_Host.Key(kVkTab);     // the tick
    m_Host.Key(kVkSpace);
    m_Host.Key(kVkEscape);  // does nothing
    m_Host.Key(kVkReturn);  // the start button
    cBootSettings boot;
    ASSERT_EQ(1, RunDrawModeDialog(boot, "My Game", false));
    EXPECT_EQ(0u, boot.m_nDrawMode);
    EXPECT_EQ(1u, boot.m_nNoDialog);
    EXPECT_EQ(std::string("\x66\x03\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 20), Boot());
    // Over the start button of the dialog placed at (133, 104).
    EXPECT_EQ(133 + 181, m_Host.WarpX());
    EXPECT_EQ(104 + 198, m_Host.WarpY());
    bool titled = false;
    for (const auto& call : m_Fonts.m_vDrawn) titled |= call.m_strText == "My Game";
    EXPECT_TRUE(titled);
}

TEST_F(DrawModeDialogTest, CancelAndCloseWriteNothingAndLeaveTheRecord)
{
    m_Host.Key(kVkDown);
    m_Host.Close();
    cBootSettings boot;
    EXPECT_EQ(0, RunDrawModeDialog(boot, "", false));
    EXPECT_EQ(1u, boot.m_nDrawMode);
    EXPECT_EQ("<missing>", Boot());

    m_Host.Key(kVkTab);   // from the start button to cancel
    m_Host.Key(kVkReturn);
    EXPECT_EQ(0, RunDrawModeDialog(boot, "", true));
    EXPECT_EQ("<missing>", Boot());
}

// The dialog opens with the focus on the start button: the first key starts the game
// with the mode shown, whichever key the player takes for it.
TEST_F(DrawModeDialogTest, FirstSpaceOrEnterStartsWithTheModeShown)
{
    for (const int key : {kVkSpace, kVkReturn}) {
        SCOPED_TRACE(key);
        for (const uint32_t stored : {0u, 1u}) {
            cBootSettings boot;
            boot.m_nDrawMode = stored;
            m_Host.Key(key);
            ASSERT_EQ(1, RunDrawModeDialog(boot, "", false));
            EXPECT_EQ(stored, boot.m_nDrawMode);
            EXPECT_EQ(cByteBuilder().U32(870).U32(2).U32(stored).U32(0).U32(0).AsString(), Boot());
        }
    }
}

TEST_F(DrawModeDialogTest, EnglishTextsAndAStoredChoiceShownChecked)
{
    cBootSettings boot;
    boot.m_nDrawMode = 0;
    m_Host.Key(kVkReturn);
    ASSERT_EQ(1, RunDrawModeDialog(boot, "", true));
    EXPECT_EQ(cByteBuilder().U32(870).U32(2).U32(0).U32(0).U32(0).AsString(), Boot());
    bool english = false;
    for (const auto& call : m_Fonts.m_vDrawn) english |= call.m_strText == "Do not ask this dialog again";
    EXPECT_TRUE(english);
}

TEST_F(DrawModeDialogTest, TheStartUpServiceRunsItOnTheBootSettingsOrKeepsThemHeadless)
{
    const cBootSettings saved = g_BootSettings;
    g_BootSettings = cBootSettings{};
    m_Host.Key(kVkTab, true);   // from the start button back round to the tick
    m_Host.Key(kVkTab, true);   // and on to DirectDraw
    m_Host.Key(kVkDown);        // round the group to Direct3D
    m_Host.Key(kVkDown);        // and back to DirectDraw
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, InWindowDialogs().RunDrawModeDialog());
    EXPECT_EQ(0u, g_BootSettings.m_nDrawMode);

    SetDialogHost(nullptr);   // headless: nobody to ask, the stored choice holds
    g_BootSettings.m_nDrawMode = 1;
    EXPECT_EQ(1, InWindowDialogs().RunDrawModeDialog());
    EXPECT_EQ(1u, g_BootSettings.m_nDrawMode);
    EXPECT_EQ(cByteBuilder().U32(870).U32(2).U32(0).U32(0).U32(0).AsString(), Boot());
    g_BootSettings = saved;
}

} // namespace
} // namespace tv::test
