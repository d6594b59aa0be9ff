/*
 * Checks how the options survive a trip through user_data/Option.dat and how a volume step becomes
 * a level in decibels. The file tests share the global g_OptionData, which the fixture resets
 * before and after each of them, so none inherits another's values. Saving writes that global out
 * and loading fills it again; short files, values out of range and a failed write are covered too.
 */
#include <gtest/gtest.h>

#include "records/record_test_util.h"
#include "screens/option_data.h"
#include "screens_test_util.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

class OptionDataTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        g_OptionData.SetDefaults();
        m_Dir.WriteFile("user_data/.keep", "");
    }
    void TearDown() override
    {
        g_OptionData.SetDefaults();
        cLoggedGameRootFixture::TearDown();
    }
};

TEST_F(OptionDataTest, FileIsFourFieldsAndTheName)
{
    g_OptionData.m_nPalette = 23;
    g_OptionData.m_bBgm = 0;
    g_OptionData.m_nSeVolume = 10;
    g_OptionData.m_nRankEntryMode = 3;
    g_OptionData.m_sName = "ゆう";
    ASSERT_TRUE(SaveOptionData());
    const Bytes expected =
        cByteBuilder().U32(870).U32(4).U32(23).U32(0).U32(10).U32(3).U32(1).Str("ゆう").Get();
    EXPECT_EQ(ToString(expected), m_Dir.ReadFile("user_data/Option.dat"));

    // The reset makes sure that the values checked below come from the file and not from memory.
    g_OptionData.SetDefaults();
    ASSERT_TRUE(LoadOptionData());
    EXPECT_EQ(23u, g_OptionData.m_nPalette);
    EXPECT_EQ(0u, g_OptionData.m_bBgm);
    EXPECT_EQ(0, g_OptionData.SeVolume());
    EXPECT_EQ("ゆう", g_OptionData.m_sName);
}

TEST_F(OptionDataTest, MissingDamagedOrOutOfRangeFilesKeepSafeValues)
{
    EXPECT_FALSE(LoadOptionData());
    EXPECT_EQ(1u, g_OptionData.m_bBgm);
    EXPECT_EQ(7u, g_OptionData.m_nSeVolume);
    EXPECT_EQ(-150, g_OptionData.SeVolume());
    EXPECT_EQ("aaa", g_OptionData.m_sName);

    // The file ends after the palette. Its 1 must not survive the failed load: the palette is
    // still 0 afterwards.
    m_Dir.WriteFile("user_data/Option.dat", ToString(cByteBuilder().U32(870).U32(4).U32(1).Get()));
    EXPECT_FALSE(LoadOptionData());
    EXPECT_EQ(0u, g_OptionData.m_nPalette);

    // Values no options screen can make: each field is clamped to its range on its own.
    m_Dir.WriteFile("user_data/Option.dat",
                    ToString(cByteBuilder().U32(870).U32(4).U32(24).U32(5).U32(11).U32(0xFFFFFFFF).U32(1).Str("b").Get()));
    // A value that is too large does not fail the load: 24 becomes 23, 5 becomes 1, 11 becomes 10,
    // and 0xFFFFFFFF ends at the top value 3, not at 0.
    ASSERT_TRUE(LoadOptionData());
    EXPECT_EQ(23u, g_OptionData.m_nPalette);
    EXPECT_EQ(1u, g_OptionData.m_bBgm);
    EXPECT_EQ(10u, g_OptionData.m_nSeVolume);
    EXPECT_EQ(0, g_OptionData.SeVolume());
    EXPECT_EQ(3u, g_OptionData.m_nRankEntryMode);
    EXPECT_EQ("b", g_OptionData.m_sName);
}

TEST_F(OptionDataTest, FailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(SaveOptionData());
    const std::string before = m_Dir.ReadFile("user_data/Option.dat");
    g_OptionData.m_sName = "a much longer name than before";
    bool saved = true;
    {
        // The inner block ends the limit before the old file is read back.
        cWriteLimit limit;
        ASSERT_TRUE(limit.Ok());
        saved = SaveOptionData();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(before, m_Dir.ReadFile("user_data/Option.dat"));
}

TEST(OptionVolumeTest, StepsInHundredthsOfADecibel)
{
    // Indexed by step with uneven gaps: step 7 gives -150, which is -1.5 dB, and step 10 gives 0.
    const int32_t expected[] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};
    cOptionData o;
    for (uint32_t step = 0; step < 11; ++step) {
        o.m_nSeVolume = step;
        EXPECT_EQ(expected[step], o.SeVolume());
    }
}

} // namespace
} // namespace tv::test
