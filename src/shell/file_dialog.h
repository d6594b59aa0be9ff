#pragma once
// The file-selection dialog: opens a stage file (mode 0), opens a replay file (mode 1)
// or names the file a replay is saved under (mode 2), with our own browser of the game
// folder (shell/file_browser.h) drawn in the game window. The caller's string receives
// the chosen path in the game's form; after a cancel an open leaves it empty and a
// save leaves the proposed name.
#include <string>

#include "shell/dialog.h"
#include "shell/dialog_controls.h"
#include "shell/file_browser.h"

namespace tv {

constexpr uint16_t kFileDialogTemplate = 104;

// The browser's settings of a mode (titles, folders and patterns).
cFileBrowser::sConfig FileDialogConfig(int mode, const std::string& proposed, bool english);
std::string FileDialogTitle(int mode, bool english);

class cFileDialog final : public cDialog {
public:
    cFileDialog(cWindow* parent, std::string& result, int mode, bool english);

    void OnInit(uintptr_t wParam, intptr_t lParam) override;
    void OnCommand(uintptr_t wParam, intptr_t lParam) override;

    const cFileBrowser& Browser() const { return m_Browser; }

protected:
    void BuildTemplate(cUiPanel& panel) override;

private:
    void FillList();
    void SetName(const std::string& sjis);
    void Take(eFileChoice choice, const std::string& path, const std::string& message);

    std::string& m_strResult;
    int m_nMode;
    bool m_bEnglish;
    cFileBrowser m_Browser;
    std::string m_strName;
    cEditControl m_NameControl;
};

// Runs the dialog (UI thread): 1 when a file was chosen, 0 when cancelled.
int RunFileDialog(int mode, std::string& path, bool english);

} // namespace tv
