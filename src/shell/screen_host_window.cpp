/*
 * Turns blocking calls from the screens into work for the window thread. Dialog requests reset a
 * hand-off flag, send a message and wait until the flag is set or the window closes; music calls
 * run as lambdas through CallOnUi. Palette and language requests are served directly on the
 * calling thread.
 */
#include "shell/screen_host_window.h"

#include <atomic>

#include "base/thread_context.h"
#include "base/window_messages.h"
#include "shell/colour_cycle.h"
#include "shell/system_ini.h"
#include "kernel/ui_call.h"
#include "shell/wnd_proc_services.h"
#include "sound_input/bgm_manager.h"

namespace tv {

namespace {

std::atomic<std::string*> s_pNameTarget{nullptr};

// One file request: the window thread shows the dialog, handles the choice and
// reports through the hand-off flags. A send that the window could not take (it is
// closing) or a wait ended by a stop counts as cancelled.
bool FileRequest(uint32_t message, uintptr_t wParam = 0)
{
    // Both flags are cleared before the send: a leftover 1 would end the wait at once, and
    // clearing later could wipe out the answer.
    g_DialogResult = 0;
    g_DialogDone = 0;
    SendToUi(message, wParam, 0);
    if (!WaitUntilOrStop([] { return g_DialogDone.load() != 0 || IsUiClosing(); })) return false;
    // The wait also ends when the window is closing, so the done flag is read again before the
    // result counts.
    return g_DialogDone.load() != 0 && g_DialogResult.load() != 0;
}

} // namespace

std::string* cRequestedNameTarget::NameToEdit() { return s_pNameTarget.load(); }

bool cWindowScreenHost::OpenStage() { return FileRequest(WMU_OPENSTAGE); }

bool cWindowScreenHost::OpenReplay() { return FileRequest(WMU_OPENREPLAY); }

bool cWindowScreenHost::SaveReplay(int which)
{
    // Any nonzero value is sent as 1, the previous attempt.
    return FileRequest(WMU_SAVEREPLAY, which == 0 ? 0 : 1);
}

void cWindowScreenHost::EditName(std::string& name)
{
    // Published before the message goes out, since the dialog's side fetches it through
    // NameToEdit.
    s_pNameTarget.store(&name);
    g_NameDialogDone = 0;
    SendToUi(WMU_NAMEENTRY, 0, 0);
    WaitUntilOrStop([] { return g_NameDialogDone.load() != 0 || IsUiClosing(); });
    // The string belongs to the caller, so its address is not kept past this call.
    s_pNameTarget.store(nullptr);
}

bool cWindowScreenHost::IsMusicRunning()
{
    return CallOnUi([] { return static_cast<intptr_t>(g_BgmManager.IsInit() ? 1 : 0); }, 0) != 0;
}

void cWindowScreenHost::StartTitleMusic()
{
    // Init gets the same arguments as in start-up's StartSound, so music turned on later is set up
    // alike.
    CallOnUi(
        [] {
            g_BgmManager.Init(1, &DefaultOggEntries(), &DefaultMidEntries(), 5, g_SystemIni.nMidiDirectMusic);
            return static_cast<intptr_t>(0);
        },
        0);
}

void cWindowScreenHost::ReleaseMusic()
{
    CallOnUi(
        [] {
            g_BgmManager.Release();
            return static_cast<intptr_t>(0);
        },
        0);
}

// The tv:: qualifier is needed: the bare name would find this member and recurse forever.
void cWindowScreenHost::CycleColours() { tv::CycleColours(); }

void cWindowScreenHost::LoadPalette(int number) { LoadHbtPalette(number); }

bool cWindowScreenHost::IsEnglish() { return g_SystemIni.nEnglish != 0; }

cWindowScreenHost& WindowScreenHost()
{
    static cWindowScreenHost s_Host;
    return s_Host;
}

cRequestedNameTarget& RequestedNameTarget()
{
    static cRequestedNameTarget s_Target;
    return s_Target;
}

} // namespace tv
