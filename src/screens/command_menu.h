#pragma once
// Drawing of the command menus and of the windows that list system texts. Widths are
// counted in characters on font 1's 16-dot grid (a double-byte character is one).
#include <vector>

#include "graphics/dd.h"
#include "screens/cmd_record.h"

namespace tv {

// The widest enabled label in characters; 0 for a list without enabled labels.
int CmdWindowChars(const std::vector<cCmd>& list);

// A font-1 window 16 x (w + 1) by 16 x (enabled count) at (x, y) with the enabled
// labels one per row, 16 dots in from the left; nothing when no enabled label has text.
void DrawCmdWindow(DDSURFACEDATA* lpSD, int x, int y, const std::vector<cCmd>& list);
// Left edge of that window centred on centreX.
int GetCmdWindowX(int centreX, const std::vector<cCmd>& list);

// System text i of the system data; a bad index is reported and reads as text 0 (or
// "" while there are no texts).
const std::string& SystemText(int index);

// Left edge of a window listing texts first .. first + count - 1, centred on centreX;
// cursorColumn leaves one more character for the pointer.
int GetTextListX(int centreX, int first, int count, int cursorColumn);
// That window on the back buffer at (x, y), one text per line (after a blank where the
// pointer goes, with a cursor column); nothing for count 0.
void DrawTextListWindow(int x, int y, int first, int count, int cursorColumn);

} // namespace tv
