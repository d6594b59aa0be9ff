#pragma once
// The name-entry dialog: one line for a name of at most three characters (a
// double-byte character counting as one, at most 6 bytes), the ranking entry's name
// or the options' default player name. OK (or Enter) stores what was typed into the
// bound name; closing the dialog leaves the name as it was; Escape does nothing.
#include <string>
#include <vector>

#include "shell/dialog.h"
#include "shell/dialog_controls.h"

namespace tv {

constexpr uint16_t kNameDialogTemplate = 102;
constexpr int kNameDialogX = 240;
constexpr int kNameDialogY = 220;

class cNameDialog final : public cDialog {
public:
    // boundName: the name edited in place, or null (an unbound box; OK stores nothing).
    cNameDialog(cWindow* parent, std::string* boundName, bool english);

    void OnInit(uintptr_t wParam, intptr_t lParam) override;
    void OnCommand(uintptr_t wParam, intptr_t lParam) override;

protected:
    void BuildTemplate(cUiPanel& panel) override;

private:
    struct sEditEntry {
        cEditControl control;
        EditBinding binding;
    };
    std::vector<sEditEntry> m_vEdits;
    bool m_bEnglish;
};

// Runs the dialog over the game (UI thread); its result (1 OK, 0 cancelled).
int RunNameDialog(std::string* boundName, bool english);

} // namespace tv
