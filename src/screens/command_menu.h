#pragma once
// The menus' windows over the system data: its texts by number, and the text windows
// that list a run of them. The windows themselves are graphics/menu_windows.h.
#include <string>
#include <vector>

#include "graphics/menu_windows.h"
#include "records/cmd_record.h"

namespace tv {

// System text i of the system data; a bad index is reported and reads as text 0 (or
// "" while there are no texts).
const std::string& SystemText(int index);
// System texts first .. first + count - 1.
std::vector<std::string> SystemTexts(int first, int count);

// Left edge of a window listing texts first .. first + count - 1, centred on centreX;
// cursorColumn leaves one more character for the pointer.
int GetTextListX(int centreX, int first, int count, int cursorColumn);
// That window on the back buffer at (x, y), one text per line (after a blank where the
// pointer goes, with a cursor column); nothing for count 0.
void DrawTextListWindow(int x, int y, int first, int count, int cursorColumn);

} // namespace tv
