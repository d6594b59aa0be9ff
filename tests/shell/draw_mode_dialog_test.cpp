#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/host_path.h"
#include "records/record_test_util.h"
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

TEST_F(DrawModeDialogTest, DirectDrawAndTheTickAreKeptInTwentyBytesAndSkipTheNextStart)
{
    m_Host.Key(kVkDown);    // from Direct3D to DirectDraw
    m_Host.Key(kVkTab);     // the tick
    m_Host.Key(kVkSpace);
    m_Host.Key(kVkEscape);  // does nothing
    m_Host.Key(kVkReturn);  // the start button
    cBootSettings boot;
    int32_t direct3D = 2;
    ASSERT_TRUE(ChooseDrawMode(direct3D, boot, "My Game", false));
    EXPECT_EQ(0, direct3D);
    EXPECT_EQ(std::string("\x66\x03\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 20), Boot());
    // Over the start button of the dialog placed at (133, 104).
    EXPECT_EQ(133 + 181, m_Host.WarpX());
    EXPECT_EQ(104 + 198, m_Host.WarpY());
    bool titled = false;
    for (const auto& call : m_Fonts.m_vDrawn) titled |= call.m_strText == "My Game";
    EXPECT_TRUE(titled);

    const int shown = m_Host.ShownCount();
    cBootSettings next;
    direct3D = 3;
    ASSERT_TRUE(ChooseDrawMode(direct3D, next, "My Game", false));
    EXPECT_EQ(0, direct3D);
    EXPECT_EQ(shown, m_Host.ShownCount());   // not asked again
}

TEST_F(DrawModeDialogTest, CancelAndCloseWriteNothingAndLeaveTheRecord)
{
    m_Host.Key(kVkDown);
    m_Host.Close();
    cBootSettings boot;
    int32_t direct3D = 2;
    EXPECT_FALSE(ChooseDrawMode(direct3D, boot, "", false));
    EXPECT_EQ(1u, boot.m_nDrawMode);
    EXPECT_EQ("<missing>", Boot());

    for (int i = 0; i < 4; ++i) m_Host.Key(kVkTab);   // Direct3D, DirectDraw, tick, start, cancel
    m_Host.Key(kVkReturn);
    EXPECT_FALSE(ChooseDrawMode(direct3D, boot, "", true));
    EXPECT_EQ("<missing>", Boot());
}

TEST_F(DrawModeDialogTest, NewerFileIsRefusedAndTheDefaultsApply)
{
    m_Dir.WriteFile("user_data/Boot.dat", cByteBuilder().U32(871).U32(2).U32(0).U32(1).U32(0).AsString());
    InvalidatePathCache();
    m_Host.Key(kVkReturn);
    cBootSettings boot;
    int32_t direct3D = 2;
    ASSERT_TRUE(ChooseDrawMode(direct3D, boot, "", true));
    EXPECT_EQ(1, direct3D);
    EXPECT_EQ(cByteBuilder().U32(870).U32(2).U32(1).U32(0).U32(0).AsString(), Boot());
    bool english = false;
    for (const auto& call : m_Fonts.m_vDrawn) english |= call.m_strText == "Do not ask this dialog again";
    EXPECT_TRUE(english);
}

TEST_F(DrawModeDialogTest, AStoredChoiceShowsCheckedAndBelowTwoNothingIsAsked)
{
    m_Dir.WriteFile("user_data/Boot.dat", cByteBuilder().U32(870).U32(2).U32(0).U32(0).U32(0).AsString());
    InvalidatePathCache();
    m_Host.Key(kVkReturn);
    cBootSettings boot;
    int32_t direct3D = 2;
    ASSERT_TRUE(ChooseDrawMode(direct3D, boot, "", false));
    EXPECT_EQ(0, direct3D);

    direct3D = 1;
    const int shown = m_Host.ShownCount();
    ASSERT_TRUE(ChooseDrawMode(direct3D, boot, "", false));
    EXPECT_EQ(1, direct3D);
    EXPECT_EQ(shown, m_Host.ShownCount());

    // Headless: nobody to ask, the stored choice holds and nothing is written.
    SetDialogHost(nullptr);
    m_Dir.WriteFile("user_data/Boot.dat", cByteBuilder().U32(870).U32(2).U32(0).U32(0).U32(0).AsString());
    InvalidatePathCache();
    cBootSettings stored;
    direct3D = 2;
    ASSERT_TRUE(ChooseDrawMode(direct3D, stored, "", false));
    EXPECT_EQ(0, direct3D);
}

} // namespace
} // namespace tv::test
