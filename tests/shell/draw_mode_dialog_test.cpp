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
    m_Host.Key(kVkDown);    // from Direct3D (the default) to DirectDraw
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

    for (int i = 0; i < 4; ++i) m_Host.Key(kVkTab);   // Direct3D, DirectDraw, tick, start, cancel
    m_Host.Key(kVkReturn);
    EXPECT_EQ(0, RunDrawModeDialog(boot, "", true));
    EXPECT_EQ("<missing>", Boot());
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
    m_Host.Key(kVkDown);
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
