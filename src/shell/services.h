#pragma once
// Connections of the window thread's services to the subsystems that provide them.

namespace tv {

// The window procedure's sound hook plays through the sound table (ServePlaySound).
void InstallSoundService();

// Points the window thread's replay hooks at the replay files: the proposed name from
// g_SaveData's stage; saving attempt 0 (g_ReplayInput, g_ReplaySaveData) or 1
// (g_PrevReplayInput, g_PrevReplaySaveData) with g_PlayStage and g_LoadedStage;
// loading into g_PlayStage, g_LoadedStage, g_ReplayInput and g_SaveData.
void InstallReplayFileServices();

} // namespace tv
