#pragma once
// Preparing the progress for a new run: a new story game, free play of a stage file,
// the game mode and its ranking switch, and the lives a mode starts with.
#include <string>

namespace tv {

// g_GameMode = mode and g_RankingEnabled = that mode's ranking flag.
void SelectGameMode(int mode);

// The lives of a run of game mode `mode` in g_SaveData: unlimited (999999 both) when
// the mode's lives are unlimited, else the mode's start lives and one fewer left.
void SetModeStartLives(int mode);

// A new story game: a reset record, the walker on the world map's start cell, lap 0,
// the story lives.
void StartNewGame();

// Free play of a stage file: a reset record, the stage loaded (findNewest: the
// newest numbered version), stage 1 area 1, the free mode's lives (unlimited for a
// FreeStage or command-line start), the path relative to the game folder as the
// current stage. False when the stage does not load (the loader has told the player).
bool LoadStageForFreePlay(const std::string& path, bool findNewest);

// Saves g_SaveData in a story slot; a failed write is told in a box and leaves the
// slot file and the slot table as they were.
bool SaveProgressToSlot(int slot);

} // namespace tv
