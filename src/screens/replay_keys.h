#pragma once
// Saving a replay during play: F1 saves the current attempt, F2 the previous one,
// through the replay save dialog of the window thread.
namespace tv {

// Runs in every frame of the play states. Nothing in replay playback or while the
// system data's replay switch is off. An attempt with nothing recorded plays the
// refused sound, at most once every 60 calls while the key is held. Returns 1 when
// the save dialog was shown this call.
int CheckReplaySaveKeys();

// Tests: the refusal cool-down back to 0.
void ResetReplaySaveKeysForTest();

} // namespace tv
