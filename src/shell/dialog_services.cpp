#include "shell/dialog_services.h"

#include <atomic>
#include <string>

#include "shell/log.h"
#include "shell/main_window.h"
#include "shell/name_dialog.h"
#include "shell/system_ini.h"

namespace tv {
namespace {

bool English() { return g_SystemIni.nEnglish != 0; }

class cInWindowDialogs final : public cDialogService {
public:
    int RunNameDialog() override
    {
        cNameDialog dialog(&g_MainWindow, NameToEdit(), English());
        return dialog.DoModal(0);
    }
    int RunFileDialog(int, std::string&) override { return 0; }

private:
    std::string* NameToEdit()
    {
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
