#pragma once
// Runs a piece of work on the UI thread and waits for its result: directly when the
// caller is the UI thread, otherwise as a send to the main window that the UI thread
// serves in its next pump. A send that is cancelled (the UI began closing, or the
// caller's thread is being stopped) gives cancelledResult and the work never runs
// later: a request that was not taken in time is forgotten.
#include <cstdint>
#include <functional>

namespace tv {

// The private message that carries a call; its wParam is the call's number.
constexpr uint32_t WMU_UICALL = 0x8001;

intptr_t CallOnUi(const std::function<intptr_t()>& work, intptr_t cancelledResult);

// The window procedure's part: runs call number id if it is still waiting.
intptr_t ServeUiCall(uintptr_t id);

} // namespace tv
