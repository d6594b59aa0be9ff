#pragma once
// Whether a status shown on the play screen counts as low, for the low-gauge colour of
// the status display and of the character drawing.
#include <cstddef>

#include "screens/system_data.h"

namespace tv {

// Percent off: value at or below the entry's low level. Percent on: value x 100 /
// maximum at or below it (a maximum of 0 makes a positive or zero value never low).
int IsStatusLow(const cHudStatus& entry, int value, int maximum);
// The same for entry hudIndex of g_SystemData.m_Hud (HudIndex); 0 without entries.
int IsStatusLow(int hudIndex, int value, int maximum);

} // namespace tv
