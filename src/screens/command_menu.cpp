#include "screens/command_menu.h"

#include <algorithm>

#include "graphics/font.h"
#include "graphics/text.h"
#include "screens/system_data.h"
#include "shell/checked_access.h"
#include "shell/log.h"

namespace tv {

namespace {

constexpr int kCell = 16;   // font 1's grid

int TextListChars(int first, int count)
{
    int w = 0;
    for (int i = 0; i < count; ++i) w = std::max(w, CountChars(SystemText(first + i).c_str()));
    return w;
}

} // namespace

int cCmd::GetCmdCount(const std::vector<cCmd>& list)
{
    int count = 0;
    for (const cCmd& cmd : list) {
        if (cmd.m_bEnabled) ++count;
    }
    return count;
}

int cCmd::GetCmdNum(int n, const std::vector<cCmd>& list)
{
    int seen = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].m_bEnabled) continue;
        if (seen == n) return static_cast<int>(i);
        ++seen;
    }
    DebugBoxF("%s", "cCmd::GetCmdNum 番号が不正です！");
    return 0;
}

int CmdWindowChars(const std::vector<cCmd>& list)
{
    int w = 0;
    for (const cCmd& cmd : list) {
        if (cmd.m_bEnabled) w = std::max(w, CountChars(cmd.m_sLabel.c_str()));
    }
    return w;
}

void DrawCmdWindow(DDSURFACEDATA* lpSD, int x, int y, const std::vector<cCmd>& list)
{
    const int w = CmdWindowChars(list);
    if (w == 0) return;
    Font& font = g_Fonts[1];
    font.DrawWindow(lpSD, x, y, kCell * (w + 1), kCell * cCmd::GetCmdCount(list));
    int row = 0;
    for (const cCmd& cmd : list) {
        if (!cmd.m_bEnabled) continue;
        font.Draw(lpSD, x + kCell, y + kCell * row, cmd.m_sLabel.c_str());
        ++row;
    }
}

int GetCmdWindowX(int centreX, const std::vector<cCmd>& list)
{
    const int w = CmdWindowChars(list);
    if (w == 0) return centreX;
    return centreX - kCell * (w + 1) / 2;
}

const std::string& SystemText(int index)
{
    static const std::string s_Empty;
    const std::vector<std::string>& texts = g_SystemData.m_Texts;
    if (texts.empty()) {
        ReportBadVectorIndex(index, 0, sizeof(std::string));
        return s_Empty;
    }
    return CheckedAt(texts, index);
}

int GetTextListX(int centreX, int first, int count, int cursorColumn)
{
    const int w = TextListChars(first, count) + (cursorColumn ? 1 : 0);
    return centreX - kCell * w / 2;
}

void DrawTextListWindow(int x, int y, int first, int count, int cursorColumn)
{
    if (count <= 0) return;
    const int w = TextListChars(first, count) + (cursorColumn ? 1 : 0);
    std::string lines;
    for (int i = 0; i < count; ++i) {
        if (cursorColumn) lines += ' ';
        lines += SystemText(first + i);
        lines += '\n';
    }
    // The texts go in as an argument: a '%' in a system text is shown, not formatted.
    FontPrintfCentered(g_Fonts[1], &g_sdBackBuffer, x, y, kCell * w, kCell * count, "%s", lines.c_str());
}

} // namespace tv
