#pragma once
// The window that lists the story save slots: one 16-dot row per slot with its
// number and, for a used slot, the time it was saved.
#include "graphics/dd.h"
#include "screens/save_data.h"

namespace tv {

// A framed font-1 window 320 x 16*count at (x, y) listing slots first .. first +
// count - 1 (numbered from 1), a line of colour 240 under every row but the last.
void DrawSaveSlots(DDSURFACEDATA* lpSD, int x, int y, const SaveSlotTable& table, int first, int count);

} // namespace tv
