#include "shell/dialog_services.h"

#include <atomic>
#include <string>

#include "shell/log.h"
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
    // Until the drawing-mode dialog exists, a start that must ask ends as cancelled.
    int RunDrawModeDialog() override
    {
        LogUnconnectedOnce(m_bNoDrawModeNoted, "drawing-mode dialog (the start that asks for it ends)");
        return 0;
    }

private:
    std::string* NameToEdit()
    {
        if (cNameEntryTarget* target = UiServices().pNameTarget) return target->NameToEdit();
        LogUnconnectedOnce(m_bNoTargetNoted, "name entry target (the name box is unbound)");
        return nullptr;
    }
    std::atomic<bool> m_bNoTargetNoted{false};
    std::atomic<bool> m_bNoDrawModeNoted{false};
};

cInWindowDialogs s_Dialogs;

} // namespace

cDialogService& InWindowDialogs() { return s_Dialogs; }

} // namespace tv
