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

// A placement saved on a larger screen or a second monitor: the whole window lies on
// this screen when it fits, its corner at 0 on an axis where it does not.
TEST_F(WindowPosTest, LoadKeepsTheWholeWindowOnTheScreen)
{
    const struct {
        const char* name;
        ScreenExtent extent;
        int32_t x, y;                 // saved
        int32_t nWantX, nWantY;
    } cases[] = {
        {"saved on a larger screen", {1024, 768, 640, 480}, 1900, 1000, 384, 288},
        {"off the top left and far below", {1920, 1017, 646, 509}, -50, 100000, 0, 508},
        {"on the screen", {1024, 768, 640, 480}, 100, 40, 100, 40},
        {"touching the bottom right", {1024, 768, 640, 480}, 384, 288, 384, 288},
        {"one past the bottom right", {1024, 768, 640, 480}, 385, 289, 384, 288},
        {"wider and taller than the screen", {800, 600, 1030, 790}, 300, 200, 0, 0},
        {"taller only", {1024, 600, 640, 790}, 900, 100, 384, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreenExtentProvider([&c] { return c.extent; });
        WriteWindowDat(c.x, c.y, 640, 480);
        cWindowPos pos;
        ASSERT_TRUE(pos.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
        EXPECT_EQ(c.nWantX, pos.m_nX);
        EXPECT_EQ(c.nWantY, pos.m_nY);
    }
    // The saved size is kept as it stands.
    SetScreenExtentProvider([] { return ScreenExtent{1920, 1017, 646, 509}; });
    WriteWindowDat(0, 0, -3, 99999);
    cWindowPos pos;
    ASSERT_TRUE(pos.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
    EXPECT_EQ(-3, pos.m_nWidth);
    EXPECT_EQ(99999, pos.m_nHeight);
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
