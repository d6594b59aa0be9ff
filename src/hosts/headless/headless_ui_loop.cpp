/*
 * Drives the UI thread's queue without a window, repeating single turns until one of three
 * endings.
 */
#include "hosts/headless/headless_ui_loop.h"

#include <thread>

#include "base/thread_context.h"
#include "base/window_messages.h"

namespace tv {

bool HeadlessUiPumpOnce()
{
    ServeUiSends();
    ThreadMessage msg;
    while (PeekThreadMessage(msg, true)) {
        if (msg.message == WM_QUIT) return false;
        DispatchThreadMessage(msg);
    }
    return true;
}

int RunHeadlessUiPump(const std::function<bool()>& until, uint32_t timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (;;) {
        if (!HeadlessUiPumpOnce()) return 0;
        if (until && until()) return 1;
        const auto elapsed = clock::now() - start;
        // Tested last, so even a time-out of 0 gets one full turn, and a condition met in that
        // turn wins.
        if (elapsed >= std::chrono::milliseconds(timeoutMs)) return -1;
        WaitThreadMessage(1);
    }
}

} // namespace tv
