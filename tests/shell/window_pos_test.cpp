#include <gtest/gtest.h>

#include "records/data_paths.h"
#include "records/record_test_util.h"
#include "shell/window_pos.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

class WindowPosTest : public cGameRootFixture {
protected:
    void TearDown() override
    {
        SetScreenExtentProvider(nullptr);
        cGameRootFixture::TearDown();
    }
    void WriteWindowDat(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        m_Dir.WriteFile("user_data/Window.dat",
                        cByteBuilder().U32(870).U32(5).I32(x).I32(y).I32(w).I32(h).I32(0).U32(0).AsString());
        InvalidatePathCache();
    }
};

TEST_F(WindowPosTest, WindowDatIs32BytesAndRoundTrips)
{
    cWindowPos pos;
    pos.Set(100, -20, 800, 600, 1);
    ASSERT_TRUE(CreateGameDirectory("user_data"));
    ASSERT_TRUE(pos.SaveToFile(g_DataPaths[DATAPATH_WINDOW]));
    const std::string golden =
        cByteBuilder().U32(870).U32(5).I32(100).I32(-20).I32(800).I32(600).I32(1).U32(0).AsString();
    ASSERT_EQ(32u, golden.size());
    EXPECT_EQ(golden, m_Dir.ReadFile("user_data/Window.dat"));

    cWindowPos loaded;
    ASSERT_TRUE(loaded.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
    EXPECT_EQ(0, loaded.m_nY);   // negative corner clamped
    EXPECT_EQ(100, loaded.m_nX);
    EXPECT_EQ(800, loaded.m_nWidth);
    EXPECT_EQ(600, loaded.m_nHeight);
    EXPECT_EQ(1, loaded.m_nZoomed);
}

TEST_F(WindowPosTest, LoadKeepsTheCornerOnTheScreen)
{
    SetScreenExtentProvider([] { return ScreenExtent{1920, 1017}; });
    WriteWindowDat(-50, 100000, -3, 99999);
    cWindowPos pos;
    ASSERT_TRUE(pos.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
    EXPECT_EQ(0, pos.m_nX);
    EXPECT_EQ(1017, pos.m_nY);
    EXPECT_EQ(-3, pos.m_nWidth);       // the size is not clamped
    EXPECT_EQ(99999, pos.m_nHeight);

    WriteWindowDat(5000, 40, 640, 480);
    ASSERT_TRUE(pos.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
    EXPECT_EQ(1920, pos.m_nX);
    EXPECT_EQ(40, pos.m_nY);
}

TEST_F(WindowPosTest, NewerOrMissingFileKeepsThePlacement)
{
    cWindowPos pos;
    pos.Set(1, 2, 3, 4, 0);
    EXPECT_FALSE(pos.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
    m_Dir.WriteFile("user_data/Window.dat",
                    cByteBuilder().U32(871).U32(5).I32(9).I32(9).I32(9).I32(9).I32(9).U32(0).AsString());
    InvalidatePathCache();
    EXPECT_FALSE(pos.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
    EXPECT_EQ(1, pos.m_nX);
    EXPECT_EQ(4, pos.m_nHeight);
}

} // namespace
} // namespace tv::test
