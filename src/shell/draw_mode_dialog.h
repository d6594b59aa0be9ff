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
// Start-up reaches it through the window services (cDialogService::RunDrawModeDialog,
// on g_BootSettings); it is run only when System.ini's Direct3D is 2 or more and the
// stored do-not-show tick is clear.
int RunDrawModeDialog(cBootSettings& settings, const std::string& sjisTitle, bool english);

} // namespace tv
