/*
 * Opens the replay save dialog when F1 or F2 is held during play, and spaces out the refused
 * sound.
 */
#include "screens/replay_keys.h"

#include <atomic>

#include "base/input_state.h"
#include "records/replay_ops.h"
#include "screens/screen_host.h"
#include "screens/system_data.h"
#include "kernel/game_session.h"
#include "sound_input/sound.h"

namespace tv {

namespace {
constexpr int kRefusalCoolDown = 60;
constexpr int kVirtualKeyF2 = 113;
// Called by whichever thread runs the play frame, one at a time.
std::atomic<int> s_nCoolDown{0};
} // namespace

int CheckReplaySaveKeys()
{
    if (g_GameType == GAMETYPE_REPLAY || !g_SystemData.m_bReplay) return 0;
    // Runs down in calls, not in time, and also while neither key is held.
    if (s_nCoolDown.load() > 0) s_nCoolDown.fetch_sub(1);
    // 0 stands for the current attempt and 1 for the previous one; F1 wins when both keys are
    // held.
    int which = 0;
    const cReplayInput* attempt = nullptr;
    if (IsKeyHeld(VK_F1)) {
        attempt = &g_ReplayInput;
    } else if (IsKeyHeld(kVirtualKeyF2)) {
        attempt = &g_PrevReplayInput;
        which = 1;
    } else {
        return 0;
    }
    if (attempt->m_Keys1.empty()) {
        if (s_nCoolDown.load() <= 0) {
            PlaySystemSound(3);
            s_nCoolDown = kRefusalCoolDown;
        }
        return 0;
    }
    PlaySystemSound(1);
    ScreenHost().SaveReplay(which);
    return 1;
}

void ResetReplaySaveKeysForTest() { s_nCoolDown = 0; }

} // namespace tv
