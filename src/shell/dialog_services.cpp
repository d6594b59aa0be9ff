/*
 * Answers the window service's requests for a dialog by running the matching in-window dialog and
 * supplying what the caller does not pass: the language from System.ini, the string to edit, the
 * boot settings and the title. One static object does this for the whole program.
 */
#include "shell/dialog_services.h"

#include <atomic>
#include <string>

#include "base/dialog_host.h"
#include "screens/system_data.h"
#include "shell/boot_settings.h"
#include "shell/draw_mode_dialog.h"
#include "kernel/log.h"
#include "shell/file_dialog.h"
#include "shell/name_dialog.h"
#include "shell/system_ini.h"

namespace tv {
namespace {

bool English() { return g_SystemIni.nEnglish != 0; }

class cInWindowDialogs final : public cDialogService {
public:
    int RunNameDialog() override
    {
        return tv::RunNameDialog(NameToEdit(), English());
    }
    int RunFileDialog(int mode, std::string& path) override { return tv::RunFileDialog(mode, path, English()); }
    int RunDrawModeDialog() override
    {
        if (!GetDialogHost()) {
            // A run without a display (headless) cannot ask: the stored choice holds.
            AppendReportLog("drawing mode not asked (no display): %s",
                            g_BootSettings.m_nDrawMode == 1 ? "Direct3D" : "DirectDraw");
            // The same answer as the start button, so start-up goes on; nothing is written to
            // Boot.dat.
            return 1;
        }
        return tv::RunDrawModeDialog(g_BootSettings, g_SystemData.m_strTitle, English());
    }

private:
    std::string* NameToEdit()
    {
        // Looked up at each call, so a target connected later is found the next time the box
        // opens.
        if (cNameEntryTarget* target = UiServices().pNameTarget) return target->NameToEdit();
        LogUnconnectedOnce(m_bNoTargetNoted, "name entry target (the name box is unbound)");
        return nullptr;
    }
    std::atomic<bool> m_bNoTargetNoted{false};
};

cInWindowDialogs s_Dialogs;

} // namespace

cDialogService& InWindowDialogs() { return s_Dialogs; }

} // namespace tv
