/*
 * Runs the game until a quit message, a stop request, a fault or a final update, returning 1 each
 * time. A turn that takes a message starts over, so the scene manager updates only once the queue
 * is empty and while the application is active.
 */
#include "kernel/game_loop.h"

#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/close_request.h"
#include "kernel/fault_guard.h"
#include "kernel/log.h"
#include "kernel/app_flags.h"
#include "kernel/scene_manager.h"

namespace tv {

uint32_t GameLoop(void*)
{
    for (;;) {
        ThreadMessage msg;
        if (PeekThreadMessage(msg, true)) {
            if (msg.message == WM_QUIT) {
                WriteErrorLogF("GameLoop WM_QUIT!");
                return 1;
            }
            continue;   // the start-up WM_APP and every other message are dropped
        }
        if (StopRequested()) return 1;
        if (g_bActive.load() == 0) {
            SleepOrStop(1);
            continue;
        }
        int result = 0;
        bool clean = RunGuarded("GameLoop", [&] { result = g_SceneManager.Update(); });
        if (!clean) return 1;   // the guard asked for the close
        // Zero from Update ends the game; a fault, which also leaves result at 0, has already
        // returned above.
        if (result == 0) {
            RequestClose(true);
            return 1;
        }
    }
}

} // namespace tv
