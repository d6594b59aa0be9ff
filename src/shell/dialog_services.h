#pragma once
// The window service's dialogs (cDialogService of shell/wnd_proc_services.h) as the
// in-window dialogs: the name entry and the three file dialogs. The composition root
// (shell/services.cpp) connects it.
#include "shell/wnd_proc_services.h"

namespace tv {

cDialogService& InWindowDialogs();

} // namespace tv
