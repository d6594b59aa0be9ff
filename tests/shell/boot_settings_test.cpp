/*
 * Checks that the boot settings survive a save and load through user_data/Boot.dat, and that a
 * file with a higher leading number is refused.
 */
#include <gtest/gtest.h>

#include "records/data_paths.h"
#include "records/record_test_util.h"
#include "shell/boot_settings.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

class BootSettingsTest : public cGameRootFixture {};

TEST_F(BootSettingsTest, DefaultsAndTheTwentyByteFile)
{
    cBootSettings boot;
    EXPECT_EQ(1u, boot.m_nDrawMode);
    EXPECT_EQ(0u, boot.m_nNoDialog);

    boot.m_nDrawMode = 0;
    boot.m_nNoDialog = 1;
    ASSERT_TRUE(CreateGameDirectory("user_data"));
    ASSERT_TRUE(boot.SaveToFile(g_DataPaths[DATAPATH_BOOT]));
    // Five 32-bit words make the 20 bytes; the draw mode is the third, the no-dialog flag the
    // fourth.
    EXPECT_EQ(cByteBuilder().U32(870).U32(2).U32(0).U32(1).U32(0).AsString(), m_Dir.ReadFile("user_data/Boot.dat"));

    cBootSettings loaded;
    ASSERT_TRUE(loaded.LoadFromFile(g_DataPaths[DATAPATH_BOOT]));
    EXPECT_EQ(0u, loaded.m_nDrawMode);
    EXPECT_EQ(1u, loaded.m_nNoDialog);
}

TEST_F(BootSettingsTest, NewerFileLeavesTheDefaults)
{
    // The words hold 0 and 1, the reverse of the defaults, so values stored before the refusal
    // would show.
    m_Dir.WriteFile("user_data/Boot.dat", cByteBuilder().U32(871).U32(2).U32(0).U32(1).U32(0).AsString());
    InvalidatePathCache();
    cBootSettings boot;
    EXPECT_FALSE(boot.LoadFromFile(g_DataPaths[DATAPATH_BOOT]));
    EXPECT_EQ(1u, boot.m_nDrawMode);
    EXPECT_EQ(0u, boot.m_nNoDialog);
}

} // namespace
} // namespace tv::test
