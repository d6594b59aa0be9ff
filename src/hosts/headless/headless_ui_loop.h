#pragma once
// A UI pump without a window (tests, --headless): serves the workers' sends and
// dispatches the UI thread's posted messages to the UI handler. Call on the UI thread.
#include <cstdint>
#include <functional>

namespace tv {

// One turn: serve the pending sends, then take and dispatch every queued message.
// false once WM_QUIT is seen (it stays set; nothing after it is dispatched).
bool HeadlessUiPumpOnce();

// Turns until the quit, until `until` (checked after each turn; may be empty) is true,
// or until timeoutMs (real time) has passed; waits on the UI queue between turns.
// Returns 1 when `until` became true, 0 on the quit, -1 on the time-out.
int RunHeadlessUiPump(const std::function<bool()>& until, uint32_t timeoutMs);

} // namespace tv
