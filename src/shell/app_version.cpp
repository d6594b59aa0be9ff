#include "shell/app_version.h"

namespace tv {
const char* const g_AppVersionText = "870";
} // namespace tv
