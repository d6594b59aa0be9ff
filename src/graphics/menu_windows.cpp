/*
 * Measures, places and draws two kinds of font-1 window on a 16-dot character grid. The X
 * functions and the draw functions each measure the widest text for themselves, so a window is
 * centred only if both calls get the same list and the same cursor setting.
 */
#include "graphics/menu_windows.h"

#include <algorithm>

#include "graphics/font.h"
#include "graphics/text.h"

namespace tv {

namespace {

constexpr int kCell = 16;   // font 1's grid

int TextListChars(const std::vector<std::string>& texts)
{
    int w = 0;
    for (const std::string& s : texts) w = std::max(w, CountChars(s.c_str()));
    return w;
}

} // namespace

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
    // Labels of at most 4 characters give a box 80 dots wide: one cell for the left indent and
    // four for text.
    font.DrawWindow(lpSD, x, y, kCell * (w + 1), kCell * cCmd::GetCmdCount(list));
    int row = 0;
    for (const cCmd& cmd : list) {
        // Disabled commands do not advance the row, so the enabled ones close up without gaps.
        if (!cmd.m_bEnabled) continue;
        font.Draw(lpSD, x + kCell, y + kCell * row, cmd.m_sLabel.c_str());
        ++row;
    }
}

int GetCmdWindowX(int centreX, const std::vector<cCmd>& list)
{
    const int w = CmdWindowChars(list);
    if (w == 0) return centreX;
    // The product comes before the halving: w = 4 gives 80 / 2 = 40 dots left of the centre.
    return centreX - kCell * (w + 1) / 2;
}

int GetTextListX(int centreX, const std::vector<std::string>& texts, int cursorColumn)
{
    const int w = TextListChars(texts) + (cursorColumn ? 1 : 0);
    return centreX - kCell * w / 2;
}

void DrawTextListWindow(DDSURFACEDATA* lpSD, int x, int y, const std::vector<std::string>& texts, int cursorColumn)
{
    if (texts.empty()) return;
    const int w = TextListChars(texts) + (cursorColumn ? 1 : 0);
    std::string lines;
    for (const std::string& s : texts) {
        // This blank fills the extra column counted in w.
        if (cursorColumn) lines += ' ';
        lines += s;
        lines += '\n';
    }
    const int count = static_cast<int>(texts.size());
    // The texts go in as an argument: a '%' in a text is shown, not formatted.
    FontPrintfCentered(g_Fonts[1], lpSD, x, y, kCell * w, kCell * count, "%s", lines.c_str());
}

} // namespace tv
