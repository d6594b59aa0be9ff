#pragma once
// The windows of the menus: a command window listing the enabled commands of a list,
// and a text window listing given texts. Widths are counted in characters on font
// 1's 16-dot grid (a double-byte character is one).
#include <string>
#include <vector>

#include "graphics/dd.h"
#include "records/cmd_record.h"

namespace tv {

// The widest enabled label in characters; 0 for a list without enabled labels.
int CmdWindowChars(const std::vector<cCmd>& list);

// A font-1 window 16 x (w + 1) by 16 x (enabled count) at (x, y) with the enabled
// labels one per row, 16 dots in from the left; nothing when no enabled label has text.
void DrawCmdWindow(DDSURFACEDATA* lpSD, int x, int y, const std::vector<cCmd>& list);
// Left edge of that window centred on centreX.
int GetCmdWindowX(int centreX, const std::vector<cCmd>& list);

// Left edge of a window listing `texts`, centred on centreX; cursorColumn leaves one
// more character for the pointer.
int GetTextListX(int centreX, const std::vector<std::string>& texts, int cursorColumn);
// That window on lpSD at (x, y), one text per line (after a blank where the pointer
// goes, with a cursor column); nothing for no texts.
void DrawTextListWindow(DDSURFACEDATA* lpSD, int x, int y, const std::vector<std::string>& texts, int cursorColumn);

} // namespace tv
