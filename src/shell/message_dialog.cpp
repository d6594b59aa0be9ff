#include "shell/message_dialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/dialog_host.h"
#include "base/message_box.h"
#include "base/presenter.h"
#include "base/sjis.h"
#include "base/window_messages.h"
#include "kernel/ui_call.h"
#include "shell/main_window.h"
#include "shell/system_ini.h"

namespace tv {
namespace {
constexpr int kLineHeight = 14;
constexpr int kButtonW = 72;
constexpr int kButtonH = 22;
constexpr int kTextLeft = 16;   // and the margin on the right
constexpr int kTextTop = 12;
constexpr int kTextGap = 12;    // between the text and the buttons
constexpr int kBottomGap = 10;
// The widest row: the widest box (600 dots, within the game window) less the margins.
constexpr int kMaxTextW = 600 - 2 * kTextLeft;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find('\n', start);
        std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}
} // namespace

cMessageDialog::cMessageDialog(cWindow* parent, std::string sjisText, std::string sjisCaption, int type, bool english)
    : m_strText(std::move(sjisText)), m_strCaption(std::move(sjisCaption)), m_nType(type & 0xF), m_bEnglish(english)
{
    Create(0, parent);
    SetGeometry(0, 0, 100, 100, 640, 480, 0);
}

// The text's rows as the box shows them: each line broken where it would pass the
// widest box, and cut with an ellipsis where the rows would pass the tallest one.
std::vector<std::string> cMessageDialog::Rows(cUiCanvas& measure, int maxRows) const
{
    std::vector<std::string> rows;
    for (const std::string& line : Lines(m_strText)) {
        if (line.empty()) rows.emplace_back();
        for (std::string_view row : measure.WrapRows(line, kMaxTextW)) rows.emplace_back(row);
    }
    if (static_cast<int>(rows.size()) > maxRows) {
        rows.resize(static_cast<size_t>(std::max(maxRows, 1)));
        std::string& last = rows.back();
        const std::string ellipsis = "…";
        while (!last.empty() && measure.TextWidth(last + ellipsis) > kMaxTextW) {
            // The last character off, found from the row's start (a trail byte can
            // have a lead byte's value).
            size_t cut = 0;
            for (size_t at = 0; at < last.size(); at += SjisCharLength(last, at)) cut = at;
            last.resize(cut);
        }
        last += ellipsis;
    }
    return rows;
}

void cMessageDialog::BuildTemplate(cUiPanel& panel)
{
    SetCaption(m_strCaption);
    // The box grows with its text up to the game window, its frame and caption
    // included; the rows it cannot hold end in an ellipsis.
    const sFrameMetrics frame = Metrics();
    const int maxClientH = kPresentHeight - frame.nCaption - 2 * frame.nDlgFrameY;
    const int maxRows = (maxClientH - kTextTop - kTextGap - kButtonH - kBottomGap) / kLineHeight;
    cUiCanvas measure;
    const std::vector<std::string> rows = Rows(measure, maxRows);
    int width = 2 * kButtonW + 24;
    for (const std::string& row : rows) width = std::max(width, measure.TextWidth(row) + 2 * kTextLeft);
    width = std::min(width, kMaxTextW + 2 * kTextLeft);
    int y = kTextTop;
    int id = 100;
    for (const std::string& row : rows) {
        panel.Add(std::make_unique<cWidget>(eWidgetKind::Label, id++,
                                            sWindowRect{kTextLeft, y, width - kTextLeft, y + kLineHeight}, row));
        y += kLineHeight;
    }
    y += kTextGap;
    const bool yesNo = m_nType == MB_YESNO;
    const int buttons = yesNo ? 2 : 1;
    int x = (width - buttons * kButtonW - (buttons - 1) * 8) / 2;
    auto button = [&](int bid, const char* text, bool isDefault) {
        auto b = std::make_unique<cWidget>(eWidgetKind::Button, bid, sWindowRect{x, y, x + kButtonW, y + kButtonH}, text);
        b->m_bDefault = isDefault;
        cWidget* added = panel.Add(std::move(b));
        if (isDefault) panel.SetFocus(added);
        x += kButtonW + 8;
    };
    if (yesNo) {
        button(IDYES, m_bEnglish ? "Yes" : "はい", true);
        button(IDNO, m_bEnglish ? "No" : "いいえ", false);
    } else {
        button(IDOK, "OK", true);
    }
    SetClientSize(width, y + kButtonH + kBottomGap);
}

void cMessageDialog::OnInit(uintptr_t wParam, intptr_t lParam)
{
    cDialog::OnInit(wParam, lParam);
    CentreOnDesktop();
}

void cMessageDialog::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    cDialog::OnCommand(wParam, lParam);
    const int id = static_cast<int>(wParam & 0xFFFF);
    if (id == IDOK || id == IDYES || id == IDNO) End(id);
}

intptr_t cMessageDialog::WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_KEYDOWN) {
        switch (static_cast<int>(wParam)) {
        // Escape is the cancel of a box: No, or OK where that is the only answer.
        case kVkEscape: End(m_nType == MB_YESNO ? IDNO : IDOK); return 1;
        case kVkLeft:
        case kVkUp: Panel().MoveFocus(true); return 1;
        case kVkRight:
        case kVkDown: Panel().MoveFocus(false); return 1;
        default: break;
        }
    }
    return cDialog::WndProc(message, wParam, lParam);
}

int RunMessageDialog(const std::string& sjisText, const std::string& sjisCaption, int type, bool english)
{
    cMessageDialog dialog(nullptr, sjisText, sjisCaption, type, english);
    const int result = dialog.DoModal(0);
    if (result != 0) return result;
    return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
}

std::optional<int> ShowBoxInWindow(const std::string& sjisText, const std::string& sjisCaption, int type)
{
    const int kind = type & 0xF;
    if (kind != MB_OK && kind != MB_YESNO) return std::nullopt;
    // Asked on the UI thread, which owns the window and its dialogs.
    const intptr_t answer = CallOnUi(
        [sjisText, sjisCaption, kind]() -> intptr_t {
            cPlatformWindow* window = g_MainWindow.Platform();
            cDialogHost* host = GetDialogHost();
            const bool gameWindow = window && window->Exists() && !g_MainWindow.IsDestroyed();
            // Before the game window (the second start's question, the errors of the
            // first steps) the host shows the box in a window of its own, if it can.
            if (!host || (!gameWindow && !host->ShowsWithoutGameWindow())) return kBoxNotShown;
            return RunMessageDialog(sjisText, sjisCaption, kind, g_SystemIni.nEnglish != 0);
        },
        DefaultBoxAnswer(type));
    if (answer == kBoxNotShown) return std::nullopt;
    return static_cast<int>(answer);
}

} // namespace tv
