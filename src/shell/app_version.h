#pragma once

namespace tv {
// The version text of the program, also its data version.
extern const char* const g_AppVersionText;
} // namespace tv
