// The menu cursor: the wrapping grid, the scrolling list, the level stack of nested
// menus, and the cursor sound a move asks for.
#include <gtest/gtest.h>

#include "platform/audio/mixer.h"
#include "base/thread_context.h"
#include "sound_input/menu_cursor.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"
#include "support/logged_fixture.h"
#include "support/wav_bytes.h"

namespace tv {
namespace {

// Sets the direction alone, bypassing the polls and the key repeat, so the cursor sees exactly one
// step.
cPlayerInput Pressed(uint16_t dir)
{
    cPlayerInput in;
    in.m_wDir = dir;
    return in;
}

class MenuCursorTest : public ::testing::Test {
protected:
    void SetUp() override { m_Cursor.Reset(); }
    cMenuCursor m_Cursor;
};

// A step past either end comes out at the other one. A stale index is not reduced by remainder:
// row 5 of 3 becomes 0 and row -2 becomes 2. The pointer is the origin plus cell size times cell,
// so column 3 lies at 100 + 24 * 3 = 172.
TEST_F(MenuCursorTest, GridWrapsOnBothAxesAndPlacesThePointer)
{
    struct Case {
        int col, row;
        uint16_t dir;
        int columns, rows;
        int wantCol, wantRow;
    };
    const Case cases[] = {
        {0, 0, kDirUp, 1, 3, 0, 2},                   // up from the first row wraps to the last
        {0, 2, kDirDown, 1, 3, 0, 0},                 // down from the last wraps to the first
        {0, 1, kDirUp | kDirDown, 1, 3, 0, 0},        // up wins over down
        {0, 0, kDirLeft, 4, 2, 3, 0},
        {3, 1, kDirRight | kDirDown, 4, 2, 0, 0},     // both axes in one call
        {1, 1, kDirLeft | kDirRight, 4, 2, 0, 1},     // left wins over right
        {0, 5, 0, 1, 3, 0, 0},                        // no input still wraps a stale row
        {0, -2, 0, 1, 3, 0, 2},
        {2, 2, kDirUp, 0, 0, 0, 0},                   // empty grid: held on cell 0
        {0, 0, kDirDown, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        m_Cursor.Cur() = CursorPos{c.col, c.row, 0, 0};
        m_Cursor.MoveGrid(Pressed(c.dir), 100, 50, 24, 16, c.columns, c.rows);
        const CursorPos& p = m_Cursor.Cur();
        SCOPED_TRACE(testing::Message() << "from " << c.col << "," << c.row << " dir " << c.dir);
        EXPECT_EQ(p.nCol, c.wantCol);
        EXPECT_EQ(p.nRow, c.wantRow);
        EXPECT_EQ(p.nX, 100 + 24 * c.wantCol);
        EXPECT_EQ(p.nY, 50 + 16 * c.wantRow);
    }
}

// Unlike a size of zero, which puts the cursor on cell 0, a negative size returns before the
// position or the pixels are written.
TEST_F(MenuCursorTest, GridWithNegativeSizeLeavesTheCursorAlone)
{
    m_Cursor.Cur() = CursorPos{1, 7, 3, 4};
    m_Cursor.MoveGrid(Pressed(kDirDown), 0, 0, 16, 16, 2, -1);
    EXPECT_EQ(m_Cursor.Cur().nRow, 7);
    EXPECT_EQ(m_Cursor.Cur().nX, 3);
}

// The index counts from the start of the list and top is the first visible entry. A page is one
// less than the visible rows, so 10 rows move both by 9: index 12 and top 3 become 21 and 12. The
// top stops at total minus rows, 99 - 10 = 89, and for a short list at 0. Unlike the grid, the
// list does not wrap.
TEST_F(MenuCursorTest, ListScrollsPagesAndClamps)
{
    struct Case {
        const char* what;
        int index, top;
        uint16_t dir;
        int rows, total, paging;
        int wantIndex, wantTop;
    };
    const Case cases[] = {
        {"down past the window scrolls", 9, 0, kDirDown, 10, 99, 0, 10, 1},
        {"up inside the window", 10, 1, kDirUp, 10, 99, 0, 9, 1},
        {"up at the window top scrolls", 1, 1, kDirUp, 10, 99, 0, 0, 0},
        {"up at the first entry stays", 0, 0, kDirUp, 10, 99, 0, 0, 0},
        {"down at the last entry stays", 98, 89, kDirDown, 10, 99, 0, 98, 89},
        {"page right", 12, 3, kDirRight, 10, 99, 1, 21, 12},
        {"page right at the last page", 90, 89, kDirRight, 10, 99, 1, 98, 89},
        {"page right near the end clamps", 85, 85, kDirRight, 10, 99, 1, 94, 89},
        {"page left at the top", 5, 0, kDirLeft, 10, 99, 1, 0, 0},
        {"page left", 30, 25, kDirLeft, 10, 99, 1, 21, 16},
        {"paging off ignores left and right", 30, 25, kDirLeft, 10, 99, 0, 30, 25},
        {"short list keeps top 0", 3, 0, kDirDown, 10, 5, 0, 4, 0},
        {"short list at its end", 4, 0, kDirDown, 10, 5, 0, 4, 0},
        {"short list paged right", 1, 0, kDirRight, 10, 5, 1, 4, 0},
        {"empty list", 0, 0, kDirDown, 10, 0, 1, 0, 0},
        {"empty list paged", 0, 0, kDirRight, 10, 0, 1, 0, 0},
        {"no visible rows", 2, 0, kDirUp, 0, 4, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Cursor.Cur() = CursorPos{0, c.index, 0, 0};
        int top = c.top;
        // The 1 selects a vertical list. top is passed by reference and belongs to the caller, who
        // must keep it between frames.
        m_Cursor.MoveList(Pressed(c.dir), 1, top, 160, 16, 40, c.rows, c.total, c.paging);
        EXPECT_EQ(m_Cursor.Cur().nRow, c.wantIndex);
        EXPECT_EQ(top, c.wantTop);
        // The pixel follows the place inside the window, not the index: index 21 with top 12 is
        // place 9, so 160 + 16 * 9 = 304.
        EXPECT_EQ(m_Cursor.Cur().nY, 160 + 16 * (c.wantIndex - c.wantTop));
        EXPECT_EQ(m_Cursor.Cur().nX, 40);
    }
}

// With the first flag 0 the index lives in nCol and the step runs along x, yet the down key still
// moves forward. Row 7 is kept because it is not part of this list.
TEST_F(MenuCursorTest, HorizontalListMovesTheColumnAndPixelX)
{
    m_Cursor.Cur() = CursorPos{2, 7, 0, 0};
    int top = 0;
    m_Cursor.MoveList(Pressed(kDirDown), 0, top, 100, 32, 300, 4, 6, 0);
    EXPECT_EQ(m_Cursor.Cur().nCol, 3);
    EXPECT_EQ(m_Cursor.Cur().nRow, 7) << "the row is not the list's index";
    EXPECT_EQ(top, 0);
    EXPECT_EQ(m_Cursor.Cur().nX, 100 + 32 * 3);
    EXPECT_EQ(m_Cursor.Cur().nY, 300);
}

// Each nested menu works on its own level, and the argument of Pop says what the level below gets:
// 0 zeroes it, 1 leaves it as it was, 2 copies the removed level into it. With a single level
// left, Pop changes nothing.
TEST_F(MenuCursorTest, LevelsPushAndPopForNestedMenus)
{
    const CursorPos parent{1, 2, 30, 40};
    m_Cursor.Cur() = parent;
    EXPECT_EQ(m_Cursor.Below(), nullptr);

    m_Cursor.Push(0);
    ASSERT_EQ(m_Cursor.Depth(), 2u);
    EXPECT_EQ(m_Cursor.Cur().nRow, 0) << "copy 0: a zeroed level";
    EXPECT_EQ(m_Cursor.Cur().nX, 0);
    // Asserted because the next line reads through the pointer, which is null when there is one
    // level.
    ASSERT_NE(m_Cursor.Below(), nullptr);
    EXPECT_EQ(m_Cursor.Below()->nY, 40);

    m_Cursor.Cur() = CursorPos{5, 6, 7, 8};
    m_Cursor.Push(1);
    EXPECT_EQ(m_Cursor.Cur().nCol, 5) << "copy 1: the values of the level below";
    EXPECT_EQ(m_Cursor.Cur().nY, 8);

    m_Cursor.Cur() = CursorPos{9, 10, 11, 12};
    m_Cursor.Pop(2);   // carries the removed level down
    ASSERT_EQ(m_Cursor.Depth(), 2u);
    EXPECT_EQ(m_Cursor.Cur().nCol, 9);
    EXPECT_EQ(m_Cursor.Cur().nRow, 10);
    EXPECT_EQ(m_Cursor.Cur().nX, 11);
    EXPECT_EQ(m_Cursor.Cur().nY, 12);

    m_Cursor.Push(0);
    // Two levels remain after this, with the upper one zeroed and the parent still holding 1, 2,
    // 30, 40.
    m_Cursor.Pop(0);   // the level below is zeroed
    EXPECT_EQ(m_Cursor.Cur().nCol, 0);
    EXPECT_EQ(m_Cursor.Cur().nY, 0);

    m_Cursor.Pop(1);   // back to the parent as it was left
    ASSERT_EQ(m_Cursor.Depth(), 1u);
    EXPECT_EQ(m_Cursor.Cur().nRow, 2);
    EXPECT_EQ(m_Cursor.Cur().nX, 30);

    // Mode 0 would zero a level below, but there is none, so row 2 survives.
    m_Cursor.Pop(0);   // a single level stays
    EXPECT_EQ(m_Cursor.Depth(), 1u);
    EXPECT_EQ(m_Cursor.Cur().nRow, 2);

    m_Cursor.Push(1);
    m_Cursor.Push(1);
    // Goes from three levels to one and also zeroes the level that stays.
    m_Cursor.Reset();
    EXPECT_EQ(m_Cursor.Depth(), 1u);
    EXPECT_EQ(m_Cursor.Cur().nRow, 0);
    EXPECT_EQ(m_Cursor.Below(), nullptr);
}

// Reads the global without a Reset, so it checks its starting state. A test that moved
// g_MenuCursor earlier in the same process would make this one fail.
TEST(MenuCursorGlobal, StartsWithOneZeroedLevel)
{
    EXPECT_EQ(g_MenuCursor.Depth(), 1u);
    EXPECT_EQ(g_MenuCursor.Cur().nCol, 0);
    EXPECT_EQ(g_MenuCursor.Cur().nY, 0);
}


// Plays through a real mixer on generated files. Each built-in sound holds a constant level, 1000
// for the cursor sound, so the mixed sample tells how many voices are playing.
class MenuCursorSound : public test::cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        test::cLoggedGameRootFixture::SetUp();
        // The mixer is installed before the sound calls below. SetMixer gets a raw pointer, and
        // the fixture keeps the ownership.
        SetMixer(m_pMixer.get());
        ResetUiContextForTest();
        std::vector<std::string> builtIn;
        for (int i = 0; i < kBuiltInSounds; ++i) {
            builtIn.push_back("se\\b" + std::to_string(i) + ".wav");
            // The level fits into 16 bits up to i = 31, where it is 32000.
            m_Dir.WriteFile("se/b" + std::to_string(i) + ".wav", test::MonoWav16(static_cast<int16_t>(1000 * (i + 1)), 100));
        }
        BuildSoundFiles(builtIn, {});
        ASSERT_EQ(1, DS_Init(22050, 8, 1));
        ASSERT_EQ(1, DSCreate(g_SoundTable, g_SoundFiles, 0));
        // Two voices of the cursor sound so that a second play in one frame is heard.
        ASSERT_EQ(1, DSLoadSound(g_SoundTable[0], "se\\b0.wav", 2, 0));
    }
    // Undoes SetUp from the end: the sounds are released while their table and the mixer still
    // exist, and the mixer is detached before the fixture destroys it.
    void TearDown() override
    {
        DSRelease();
        g_SoundTable.clear();
        g_SoundFiles.clear();
        ResetUiContextForTest();
        SetMixer(nullptr);
        test::cLoggedGameRootFixture::TearDown();
    }
    // Pulls one stereo frame and returns its first channel. This also moves the mix on by a frame.
    int16_t Sample()
    {
        int16_t out[2];
        m_pMixer->Pull(out, 1);
        return out[0];
    }
    // One menu frame: move on a 3 x 3 grid, then the cursor sound for the moved axes.
    int16_t Frame(uint16_t dir, int axes)
    {
        const cPlayerInput in = Pressed(dir);
        m_Cursor.MoveGrid(in, 0, 0, 16, 16, 3, 3);
        // In axes, 1 asks for horizontal moves, 2 for vertical ones and 3 for both.
        PlayCursorSound(in.m_wDir, axes, 0);
        const int16_t s = Sample();
        int16_t drain[2 * 200];
        // One frame was already taken by Sample, so 99 of the 100 are left and 200 surely empties
        // them. Otherwise the rest would be added to the next measurement.
        m_pMixer->Pull(drain, 200);   // the 100-frame sounds end before the next frame
        return s;
    }

    // Built with the fixture object, so it exists by the time SetUp installs it.
    std::unique_ptr<cMixer> m_pMixer = MakeMixer();
    cMenuCursor m_Cursor;
};

TEST_F(MenuCursorSound, OnePlayPerMovedAxis)
{
    EXPECT_EQ(Frame(0, 3), 0) << "no move, no sound";
    EXPECT_EQ(Frame(kDirLeft | kDirRight, 3), 1000) << "both horizontal keys are one move";
    // Two voices of 1000 add up to 2000, which needs the second voice loaded in SetUp.
    EXPECT_EQ(Frame(kDirLeft | kDirUp, 3), 2000) << "a move on each axis plays twice";
    EXPECT_EQ(Frame(kDirLeft, 2), 0) << "horizontal moves are not asked for";
    EXPECT_EQ(Frame(kDirDown, 2), 1000);
}

} // namespace
} // namespace tv
