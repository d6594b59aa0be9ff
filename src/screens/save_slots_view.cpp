/*
 * Paints the slot list straight from the table it is given, top row first, and changes nothing in
 * that table.
 */
#include "screens/save_slots_view.h"

#include "graphics/font.h"

namespace tv {

namespace {
constexpr int kRow = 16;
constexpr int kWidth = 320;
constexpr uint32_t kLineColour = 240;
} // namespace

void DrawSaveSlots(DDSURFACEDATA* lpSD, int x, int y, const SaveSlotTable& table, int first, int count)
{
    if (count <= 0) return;
    Font& font = g_Fonts[1];
    font.DrawWindow(lpSD, x, y, kWidth, kRow * count);
    for (int i = 0; i < count; ++i) {
        const int rowY = y + kRow * i;
        if (i < count - 1) DDFillRectPal(lpSD, x, rowY + kRow - 1, kWidth, 1, kLineColour);
        const int slot = first + i;
        // A row outside the table keeps its separator but gets no text. With 99 entries, first =
        // 95 and count = 10, the window shows numbers 96 to 99 and then six blank rows.
        if (slot < 0 || static_cast<size_t>(slot) >= table.size()) continue;
        FontPrintf(font, lpSD, x + 16, rowY, "%d", slot + 1);
        const cSaveSlot& entry = table[static_cast<size_t>(slot)];
        if (!entry.m_bUsed) continue;
        const sLocalTime& t = entry.m_SaveTime;
        FontPrintf(font, lpSD, x + 64, rowY, "%04d/%02d/%02d %02d:%02d\n", t.m_wYear, t.m_wMonth, t.m_wDay,
                   t.m_wHour, t.m_wMinute);
    }
}

} // namespace tv
