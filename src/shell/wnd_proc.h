#pragma once
// The window procedure's own pieces that tests and start-up reach: the private
// requests it serves lives in wnd_proc_services.h, the window object in main_window.h.
#include <cstdint>

namespace tv {

// Serves one private message (WMU_NAMEENTRY .. WMU_BGM, WMU_RESTORE); other
// messages return 0 untouched. Always 0, as every private message answers.
intptr_t ServePrivateMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace tv
