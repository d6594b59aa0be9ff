/*
 * Defines the shared session globals, zero at program start, and a reset restoring those zeros.
 */
#include "kernel/game_session.h"

namespace tv {

int32_t g_GameType = 0;
int32_t g_GameMode = 0;
int32_t g_RankingEnabled = 0;
int32_t g_bFreeStageStart = 0;

void ResetGameSessionForTest()
{
    g_GameType = 0;
    g_GameMode = 0;
    g_RankingEnabled = 0;
    g_bFreeStageStart = 0;
}

} // namespace tv
