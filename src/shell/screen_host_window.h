#pragma once
// The screens' requests served by the main window: the file and name dialogs go to
// the window thread as its private messages and the game thread waits for their
// hand-off flags; the music manager is switched on the window thread, which is the
// only thread that drives it.
#include <string>

#include "screens/screen_host.h"
#include "shell/wnd_proc_services.h"

namespace tv {

class cWindowScreenHost final : public cScreenHost {
public:
    bool OpenStage() override;
    bool OpenReplay() override;
    void EditName(std::string& name) override;
    bool SaveReplay(int which) override;
    bool IsMusicRunning() override;
    void StartTitleMusic() override;
    void ReleaseMusic() override;
    void CycleColours() override;
    void LoadPalette(int number) override;
    bool IsEnglish() override;
};

// The name the name-entry request in progress edits (null when none): the name dialog
// binds to it, so the requester (the options' player name, the ranking entry's name)
// decides whose name it is.
class cRequestedNameTarget final : public cNameEntryTarget {
public:
    std::string* NameToEdit() override;
};

// The program's one host and name target (the composition root connects them).
cWindowScreenHost& WindowScreenHost();
cRequestedNameTarget& RequestedNameTarget();

} // namespace tv
