#include <gtest/gtest.h>

#include <limits>
#include <utility>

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

// The resizable window (Direct3D, WindowMode=2) takes the saved client size: one whose
// frame does not fit on the screen is reduced to the largest that fits, each axis by
// itself (its picture fills any size keeping its shape), and the corner then keeps that
// frame on the screen. The extent's frame is the window's before it takes the size.
TEST_F(WindowPosTest, LoadReducesASavedSizeThatDoesNotFitTheScreen)
{
    const struct {
        const char* name;
        ScreenExtent extent;          // usable area, frame now, border
        int32_t x, y, w, h;           // saved
        int32_t nWantX, nWantY, nWantW, nWantH;
    } cases[] = {
        {"larger than the screen", {1024, 768, 640, 480}, 300, 200, 2000, 1500, 0, 0, 1024, 768},
        {"the largest size kept", {1024, 768, 640, 480}, 50, 60, 16384, 16384, 0, 0, 1024, 768},
        {"with decorations", {1024, 768, 650, 510, 10, 30}, 300, 200, 2000, 1500, 0, 0, 1014, 738},
        {"fitting exactly", {1024, 768, 640, 480}, 0, 0, 1024, 768, 0, 0, 1024, 768},
        {"fitting exactly, corner moved", {1024, 768, 640, 480}, 7, 9, 1024, 768, 0, 0, 1024, 768},
        {"fitting exactly with decorations", {1024, 768, 650, 510, 10, 30}, 0, 0, 1014, 738, 0, 0, 1014, 738},
        {"one pixel too wide", {1024, 768, 640, 480}, 0, 0, 1025, 768, 0, 0, 1024, 768},
        {"one pixel too tall", {1024, 768, 640, 480}, 0, 0, 1024, 769, 0, 0, 1024, 768},
        {"one pixel too large with decorations", {1024, 768, 650, 510, 10, 30}, 0, 0, 1015, 739, 0, 0, 1014, 738},
        {"wider only", {1024, 768, 640, 480}, 100, 100, 2000, 500, 0, 100, 1024, 500},
        {"taller only, corner kept", {1024, 768, 640, 480}, 100, 100, 800, 5000, 100, 0, 800, 768},
        // A size that fits keeps its corner where its own frame fits (not the frame the
        // window had before it took the size).
        {"smaller than the window was", {1024, 768, 640, 480}, 700, 500, 320, 240, 700, 500, 320, 240},
        {"small, past the bottom right", {1024, 768, 640, 480}, 900, 700, 320, 240, 704, 528, 320, 240},
        // No lower bound than the screen: the picture shrinks keeping its shape.
        {"a screen smaller than 640x480", {600, 400, 640, 480}, 10, 10, 2000, 1500, 0, 0, 600, 400},
        {"640x480 on a smaller screen", {600, 400, 640, 480}, 10, 10, 640, 480, 0, 0, 600, 400},
        {"a screen smaller than its decorations", {8, 20, 18, 50, 10, 30}, 5, 5, 640, 480, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreenExtentProvider([&c] { return c.extent; });
        WriteWindowDat(c.x, c.y, c.w, c.h);
        cWindowPos pos;
        pos.m_bRestoresSize = true;
        ASSERT_TRUE(pos.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
        EXPECT_TRUE(pos.IsUsable());
        EXPECT_EQ(c.nWantX, pos.m_nX);
        EXPECT_EQ(c.nWantY, pos.m_nY);
        EXPECT_EQ(c.nWantW, pos.m_nWidth);
        EXPECT_EQ(c.nWantH, pos.m_nHeight);
    }

    // Where the window keeps its own size (WindowMode=1, DirectDraw), the saved size
    // stays as it stands and the window's frame is placed.
    SetScreenExtentProvider([] { return ScreenExtent{1024, 768, 640, 480}; });
    WriteWindowDat(1900, 1000, 2000, 1500);
    cWindowPos kept;
    ASSERT_TRUE(kept.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
    EXPECT_EQ(2000, kept.m_nWidth);
    EXPECT_EQ(1500, kept.m_nHeight);
    EXPECT_EQ(384, kept.m_nX);
    EXPECT_EQ(288, kept.m_nY);

    // A size no window has is left as it stands, so that start-up still ignores it.
    for (const auto& size : {std::pair<int32_t, int32_t>{16385, 600}, {800, 16385}, {-4, 600}, {800, 0}}) {
        WriteWindowDat(0, 0, size.first, size.second);
        cWindowPos absurd;
        absurd.m_bRestoresSize = true;
        ASSERT_TRUE(absurd.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
        EXPECT_FALSE(absurd.IsUsable());
        EXPECT_EQ(size.first, absurd.m_nWidth);
        EXPECT_EQ(size.second, absurd.m_nHeight);
    }

    // Before the display layer reports a screen nothing bounds the size.
    SetScreenExtentProvider(nullptr);
    WriteWindowDat(10, 20, 16384, 16384);
    cWindowPos unbounded;
    unbounded.m_bRestoresSize = true;
    ASSERT_TRUE(unbounded.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]));
    EXPECT_EQ(16384, unbounded.m_nWidth);
    EXPECT_EQ(16384, unbounded.m_nHeight);
    EXPECT_EQ(10, unbounded.m_nX);
}

TEST(ClientSizeOnScreen, KeepsASizeThatFitsAndReducesOneThatDoesNot)
{
    EXPECT_EQ(1024, ClientSizeOnScreen(1024, 0, 1024));
    EXPECT_EQ(1024, ClientSizeOnScreen(1025, 0, 1024));
    EXPECT_EQ(1014, ClientSizeOnScreen(2000, 10, 1024));
    EXPECT_EQ(500, ClientSizeOnScreen(500, 10, 1024));
    EXPECT_EQ(1, ClientSizeOnScreen(640, 30, 20));                 // no room: the least size
    EXPECT_EQ(1024, ClientSizeOnScreen(2000, -5, 1024));           // a negative border adds nothing
    EXPECT_EQ(16384, ClientSizeOnScreen(16384, -5, std::numeric_limits<int32_t>::max()));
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
