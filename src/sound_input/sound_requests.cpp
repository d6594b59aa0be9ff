// The sound requests of the game code and their service on the UI thread.
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/checked_access.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"

namespace tv {
namespace {

// The sound table holds the system sounds first, then the project's sounds: a bad
// slot is named as the player numbers the sound.
const char* SoundListName(int slot) { return slot >= kUserSoundBase ? "sound" : "system sound"; }
int SoundNumber(int slot) { return slot >= kUserSoundBase ? slot - kUserSoundBase : slot; }

} // namespace

void PlaySystemSound(int n)
{
    SendToUi(WMU_PLAYSOUND, static_cast<uintptr_t>(n), 0);
}

void PlayUserSound(int n)
{
    const uint32_t index = static_cast<uint32_t>(n) & 0xFFFFu;
    if (index == 0) return;
    SendToUi(WMU_PLAYSOUND, index + kUserSoundBase, 0);
}

void PlayCursorSound(uint16_t dir, int axes, int n)
{
    if (g_SoundTable.empty()) return;
    if ((axes & 1) && (dir & (kDirLeft | kDirRight))) DSPlay(CheckedAt(g_SoundTable, n, "system sound"), 0);
    if ((axes & 2) && (dir & (kDirUp | kDirDown))) DSPlay(CheckedAt(g_SoundTable, n, "system sound"), 0);
}

void ServePlaySound(int index)
{
    // No table (sound never started) is silence, not a failed access.
    if (g_SoundTable.empty()) return;
    DSPlay(CheckedAt(g_SoundTable, index, SoundListName(index), SoundNumber(index)), 0);
}

} // namespace tv
