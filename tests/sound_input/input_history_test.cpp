// The per-frame history, the key runs, the menu repeat and the button latch.
#include <gtest/gtest.h>

#include "sound_input/input.h"

namespace tv {
namespace {

void Frame(cPlayerInput& in, uint16_t dir, uint16_t buttons)
{
    in.m_wDir = dir;
    in.m_wButtons = buttons;
    in.RecordHistory();
    in.UpdateKeyEdges();
}

TEST(InputHistory, WordAgoWalksTheRunsBack)
{
    cPlayerInput in;
    for (int i = 0; i < 3; ++i) Frame(in, 1, 0);
    for (int i = 0; i < 2; ++i) Frame(in, 4, 2);
    Frame(in, 8, 2);
    const uint16_t want[] = {8, 4, 4, 1, 1, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(want[k], in.WordAgo(0, k)) << "k " << k;
    EXPECT_EQ(2, in.WordAgo(1, 2));
    EXPECT_EQ(0, in.WordAgo(1, 3));
    EXPECT_EQ(0, in.WordAgo(2, 0));   // no such ring
    // Fewer frames than asked: the walk goes round and ends at the head.
    EXPECT_EQ(8, in.WordAgo(0, 100));
    in.ClearHistory();
    for (int k : {0, 1, 5, 40}) EXPECT_EQ(0, in.WordAgo(0, k));
}

TEST(InputHistory, RingKeepsThirtyTwoChanges)
{
    cPlayerInput in;
    for (int i = 0; i < 40; ++i) Frame(in, static_cast<uint16_t>(i & 1 ? 1 : 2), 0);
    EXPECT_EQ(in.m_RingHead[0], 40 % kHistoryLength);
    EXPECT_EQ(1, in.WordAgo(0, 0));
    EXPECT_EQ(2, in.WordAgo(0, 31));
}

TEST(InputHistory, KeyRunsNewestFirst)
{
    cPlayerInput in;
    for (int i = 0; i < 5; ++i) Frame(in, 0, 0);
    for (int i = 0; i < 3; ++i) Frame(in, kDirLeft | kDirUp, 1);
    const KeyRunList& upLeft = in.m_DirEdges[5];
    ASSERT_EQ(static_cast<size_t>(kEdgeRuns), upLeft.size());
    EXPECT_EQ(1, upLeft[0].nState);
    EXPECT_EQ(3, upLeft[0].nFrames);
    EXPECT_EQ(0, upLeft[1].nState);
    EXPECT_EQ(5, upLeft[1].nFrames);
    EXPECT_EQ(0, upLeft[2].nFrames);
    // Exact lists: left alone is not held when up is too; "any" is.
    EXPECT_EQ(0, in.m_DirEdges[1][0].nState);
    EXPECT_EQ(1, in.m_DirEdges[9][0].nState);
    EXPECT_EQ(1, in.m_ButtonEdges[1][0].nState);
    EXPECT_EQ(0, in.m_ButtonEdges[0][0].nState);
    EXPECT_EQ(3, in.m_ButtonEdges[0][0].nFrames);   // "no button" released since three frames
    in.ResetKeyEdges();
    EXPECT_EQ(0, in.m_DirEdges[5][0].nFrames);
}

TEST(InputHistory, CountsStopAtTheLargestInt)
{
    cPlayerInput in;
    Frame(in, 2, 0);
    in.m_Rings[0][in.m_RingHead[0]].nFrames = kFramesMax;
    in.m_DirEdges[2][0].nFrames = kFramesMax;
    Frame(in, 2, 0);
    EXPECT_EQ(kFramesMax, in.m_Rings[0][in.m_RingHead[0]].nFrames);
    EXPECT_EQ(kFramesMax, in.m_DirEdges[2][0].nFrames);
}

TEST(InputMenu, HeldDirectionRepeatsAfterDelayThenEveryInterval)
{
    cPlayerInput in;
    in.SetRepeat(18, 6);
    std::vector<int> passed;
    for (int f = 0; f < 40; ++f) {
        in.m_wDir = kDirDown;
        in.MenuKeyRepeat();
        if (in.m_wDir & kDirDown) passed.push_back(f);
    }
    EXPECT_EQ((std::vector<int>{0, 18, 24, 30, 36}), passed);
    // A change on the other axis does not restart this one.
    in.m_wDir = kDirDown | kDirLeft;
    in.MenuKeyRepeat();
    EXPECT_EQ(kDirLeft, in.m_wDir);
}

TEST(InputMenu, LatchPassesOnePressUntilRelease)
{
    cPlayerInput in;
    const uint16_t frames[] = {1, 1, 3, 0, 2, 2};
    const uint16_t want[] = {1, 0, 0, 0, 2, 0};
    for (int f = 0; f < 6; ++f) {
        in.m_wButtons = frames[f];
        in.LatchButtons(3);
        EXPECT_EQ(want[f], in.m_wButtons) << "frame " << f;
    }
    // Buttons outside the mask pass untouched.
    in.m_wButtons = 2 | 16;
    in.LatchButtons(3);
    EXPECT_EQ(16, in.m_wButtons);
}

TEST(InputMenu, ResetClearsEverything)
{
    cPlayerInput in;
    Frame(in, 1, 1);
    in.Reset();
    EXPECT_EQ(0, in.m_wDir);
    EXPECT_EQ(0, in.m_wButtons);
    EXPECT_EQ(5, in.m_nDirCode);
    EXPECT_EQ(0, in.WordAgo(0, 0));
    EXPECT_EQ(0, in.m_DirEdges[1][0].nFrames);
}

} // namespace
} // namespace tv
