#pragma once
// The drawing-mode dialog: at start, before the graphics start, the player picks the
// render back end ("Direct3D", stored 1) or the blit back end ("DirectDraw", stored 0)
// and may tick "do not show again". The start button writes the choice to
// user_data\Boot.dat (20 bytes) and goes on; cancelling or closing ends the program
// without writing anything.
#include <string>
#include <vector>

#include "shell/boot_settings.h"
#include "shell/dialog.h"
#include "shell/dialog_controls.h"

namespace tv {

constexpr uint16_t kDrawModeDialogTemplate = 103;

class cDrawModeDialog final : public cDialog {
public:
    // mainLeft, mainTop: where the game's frame is (0, 0 in the game's own coordinates).
    cDrawModeDialog(cWindow* parent, cBootSettings& settings, std::string sjisTitle, bool english, int mainLeft = 0,
                    int mainTop = 0);

    void OnInit(uintptr_t wParam, intptr_t lParam) override;
    void OnCommand(uintptr_t wParam, intptr_t lParam) override;

protected:
    void BuildTemplate(cUiPanel& panel) override;

private:
    cCheckControl* FindCheck(int number);
    cPlainControl* FindPlain(int number);

    cBootSettings& m_Settings;
    std::string m_strTitle;
    bool m_bEnglish;
    std::vector<cRadioControl> m_vRadios;
    std::vector<cCheckControl> m_vChecks;
    std::vector<cPlainControl> m_vPlains;
};

// Runs the dialog on the widget layer's own frame (UI thread): 1 start, 0 cancelled.
int RunDrawModeDialog(cBootSettings& settings, const std::string& sjisTitle, bool english);

// Start-up's choice of the back end: with System.ini's Direct3D at 2 or above,
// user_data\Boot.dat is read into settings (a missing or unreadable file leaves the
// defaults), the dialog runs unless its do-not-show tick is set, and direct3D becomes
// 1 for the render back end or 0 for the blit back end. false: the player cancelled,
// start-up ends. Below 2, nothing is read or asked; without a display that can show
// dialogs (headless) the stored choice holds without asking.
bool ChooseDrawMode(int32_t& direct3D, cBootSettings& settings, const std::string& sjisTitle, bool english);

} // namespace tv
