// F1 and F2 during play: the save dialog for an attempt with a recording, the refused
// sound with its cool-down for an empty one, nothing in playback or with replays off.
#include <gtest/gtest.h>

#include "base/input_state.h"
#include "records/replay_ops.h"
#include "screens/replay_keys.h"
#include "screen_world.h"

namespace tv::test {
namespace {

// 113 is 0x71, the Windows virtual-key code of F2, one above VK_F1.
constexpr int kF2 = 113;

class ReplayKeys : public cScreenWorld {
protected:
    void SetUp() override
    {
        cScreenWorld::SetUp();
        // The cool-down lives on between calls, so one left by an earlier test could swallow the
        // first refused sound.
        ResetReplaySaveKeysForTest();
        ReleaseAllKeys();
        g_ReplayInput = cReplayInput();
        g_PrevReplayInput = cReplayInput();
        g_GameType = GAMETYPE_NEW_STORY;
    }
    void TearDown() override
    {
        ReleaseAllKeys();
        g_ReplayInput = cReplayInput();
        g_PrevReplayInput = cReplayInput();
        ResetReplaySaveKeysForTest();
        cScreenWorld::TearDown();
    }
};

TEST_F(ReplayKeys, F1SavesTheCurrentAttemptThroughTheDialog)
{
    g_ReplayInput.Record(1, 0);
    EXPECT_EQ(CheckReplaySaveKeys(), 0) << "no key";
    SetKeyHeld(VK_F1, true);
    EXPECT_EQ(CheckReplaySaveKeys(), 1);
    // The host is handed 0 for the current attempt; F2 hands over 1 for the previous one.
    EXPECT_EQ(m_Host.m_vReplaySaves, std::vector<int>{0});
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});

    // F1 is still held, so the 0 must come from the game type here, and from the replay setting
    // further down.
    g_GameType = GAMETYPE_REPLAY;
    EXPECT_EQ(CheckReplaySaveKeys(), 0) << "never in playback";
    g_GameType = GAMETYPE_NEW_STORY;
    g_SystemData.m_bReplay = 0;
    EXPECT_EQ(CheckReplaySaveKeys(), 0) << "never with replays off";
    EXPECT_EQ(m_Host.m_vReplaySaves.size(), 1u);
}

TEST_F(ReplayKeys, F2BeforeASecondAttemptIsRefusedOncePerSixtyCalls)
{
    g_ReplayInput.Record(1, 0);
    SetKeyHeld(kF2, true);
    int refusals = 0;
    // 121 calls are numbered 0 to 120, just enough to reach the third sound; 120 calls would give
    // two.
    for (int call = 0; call < 121; ++call) {
        EXPECT_EQ(CheckReplaySaveKeys(), 0);
        for (int s : TakeSounds()) {
            EXPECT_EQ(s, 3);
            ++refusals;
        }
    }
    EXPECT_EQ(refusals, 3) << "calls 0, 60 and 120";
    EXPECT_TRUE(m_Host.m_vReplaySaves.empty());

    g_PrevReplayInput.Record(0, 4);
    // Call 120 has just started a new cool-down, yet this save goes through at once: the cool-down
    // holds back the refused sound, not a save.
    EXPECT_EQ(CheckReplaySaveKeys(), 1);
    EXPECT_EQ(m_Host.m_vReplaySaves, std::vector<int>{1});
}

} // namespace
} // namespace tv::test
