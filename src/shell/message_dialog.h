#pragma once
// A message box drawn in the game window: the text, the caption and OK or Yes/No.
// Enter presses the focused button (at first the first one), Tab and the arrow keys
// move between the buttons, a click presses one; Escape and a close request answer No
// (or OK).
#include <optional>
#include <string>
#include <vector>

#include "shell/dialog.h"

namespace tv {

class cMessageDialog final : public cDialog {
public:
    cMessageDialog(cWindow* parent, std::string sjisText, std::string sjisCaption, int type, bool english);
    void OnInit(uintptr_t wParam, intptr_t lParam) override;
    void OnCommand(uintptr_t wParam, intptr_t lParam) override;
    intptr_t WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

protected:
    void BuildTemplate(cUiPanel& panel) override;

private:
    std::vector<std::string> Rows(cUiCanvas& measure, int maxRows) const;

    std::string m_strText;
    std::string m_strCaption;
    int m_nType;
    bool m_bEnglish;
};

// IDOK, IDYES or IDNO (MB_OK or MB_YESNO in type).
int RunMessageDialog(const std::string& sjisText, const std::string& sjisCaption, int type, bool english);

// The box service's window box: the box drawn by the dialog layer on the UI thread, in
// the game window while it exists, else in a small window of the dialog host's own
// where the host has one; OK and Yes/No boxes. nullopt when it cannot be shown so.
std::optional<int> ShowBoxInWindow(const std::string& sjisText, const std::string& sjisCaption, int type);

} // namespace tv
