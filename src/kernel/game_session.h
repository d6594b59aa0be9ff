#pragma once
// What the running game is: the title menu's choice, the game mode, whether rankings
// are kept for it and whether play began on a single stage file. The title screen
// and start-up set them; every later screen, the play code and the dialogs read them.
#include <cstdint>

namespace tv {

// The title menu's choice (its command kind): 0 new story, 1 continue, 2 challenge,
// 3 free play of a stage file (also a start from the command line or FreeStage),
// 4 replay playback, 5 the options screen, 6 quit.
enum eGameType : int32_t {
    GAMETYPE_NEW_STORY = 0,
    GAMETYPE_CONTINUE = 1,
    GAMETYPE_CHALLENGE = 2,
    GAMETYPE_FREE = 3,
    GAMETYPE_REPLAY = 4,
    GAMETYPE_OPTIONS = 5,
    GAMETYPE_QUIT = 6,
};

extern int32_t g_GameType;
// 0 story, 1 challenge, 2 free, 3 replay: the index of the system data's game-mode
// list and of the ranking folders.
extern int32_t g_GameMode;
// 1 while the current game mode keeps rankings.
extern int32_t g_RankingEnabled;
// 1 when play was started on a single stage file by FreeStage or the command line.
extern int32_t g_bFreeStageStart;

// Tests: the values of a program that has just started.
void ResetGameSessionForTest();

} // namespace tv
