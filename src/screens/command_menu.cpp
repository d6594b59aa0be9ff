/*
 * Turns runs of system text numbers into string lists and hands them to the window functions that
 * measure or draw them.
 */
#include "screens/command_menu.h"

#include "graphics/dd_core.h"
#include "screens/system_data.h"
#include "kernel/checked_access.h"
#include "kernel/log.h"

namespace tv {

const std::string& SystemText(int index)
{
    // Static, so the returned reference outlives the call.
    static const std::string s_Empty;
    const std::vector<std::string>& texts = g_SystemData.m_Texts;
    if (texts.empty()) {
        ReportBadVectorIndex(index, 0, sizeof(std::string), "system text", index);
        return s_Empty;
    }
    return CheckedAt(texts, index, "system text");
}

std::vector<std::string> SystemTexts(int first, int count)
{
    std::vector<std::string> texts;
    // Each number is looked up separately, so a bad one still yields an entry and the list keeps
    // its length.
    for (int i = 0; i < count; ++i) texts.push_back(SystemText(first + i));
    return texts;
}

int GetTextListX(int centreX, int first, int count, int cursorColumn)
{
    return GetTextListX(centreX, SystemTexts(first, count), cursorColumn);
}

void DrawTextListWindow(int x, int y, int first, int count, int cursorColumn)
{
    if (count <= 0) return;
    DrawTextListWindow(&g_sdBackBuffer, x, y, SystemTexts(first, count), cursorColumn);
}

} // namespace tv
