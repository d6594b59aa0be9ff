#include "shell/wnd_proc.h"

#include <new>
#include <string>

#include "base/dialog_host.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "kernel/log.h"
#include "kernel/run_end.h"
#include "shell/main_window.h"
#include "shell/message_dialog.h"
#include "kernel/scene_manager.h"
#include "kernel/thread.h"
#include "kernel/ui_call.h"
#include "shell/win_main.h"
#include "shell/window_pos.h"
#include "shell/wnd_proc_services.h"

namespace tv {

std::atomic<int32_t> g_NameDialogDone{0};
std::atomic<int32_t> g_DialogDone{0};
std::atomic<int32_t> g_DialogResult{0};
std::string g_StagePath;

namespace {
sUiServices s_Services;

// What answers while a service is not connected: one "Not connected" line per
// service, then failure (cancelled, not loaded, not saved, nothing done).
class cUnconnectedUi final : public cDialogService, public cPlayFileService,
                             public cSoundService, public cDisplayService {
public:
    int RunNameDialog() override { Note(m_bDialogs, "dialogs (every dialog is cancelled)"); return 0; }
    int RunFileDialog(int, std::string&) override { return RunNameDialog(); }
    int RunDrawModeDialog() override { return RunNameDialog(); }
    bool LoadStageForFreePlay(const std::string&, bool) override { return Files(); }
    std::string DefaultReplayName() override { Files(); return {}; }
    bool LoadReplay(const std::string&, std::string&) override { return Files(); }
    bool SaveReplay(int, const std::string&) override { return Files(); }
    void PlaySound(int) override { Note(m_bSound, "sound service (no sound is played)"); }
    bool IsDirect3D() override { Display(); return false; }
    int WindowMode() override { Display(); return 1; }
    bool English() override { Display(); return false; }
    void DialogMode(bool) override { Display(); }
    void RestoreDevice() override { Display(); }

private:
    static void Note(std::atomic<bool>& flag, const char* what) { LogUnconnectedOnce(flag, what); }
    bool Files() { Note(m_bFiles, "stage and replay files (every load and save fails)"); return false; }
    void Display() { Note(m_bDisplay, "display service (window mode and Direct3D unknown)"); }

    std::atomic<bool> m_bDialogs{false}, m_bFiles{false}, m_bSound{false}, m_bDisplay{false};
};
cUnconnectedUi s_Unconnected;

cDialogService& Dialogs() { return s_Services.pDialogs ? *s_Services.pDialogs : s_Unconnected; }
cPlayFileService& Files() { return s_Services.pFiles ? *s_Services.pFiles : s_Unconnected; }
cDisplayService& Display() { return s_Services.pDisplay ? *s_Services.pDisplay : s_Unconnected; }

bool IsDirect3D() { return Display().IsDirect3D(); }
int WindowMode() { return Display().WindowMode(); }
bool English() { return Display().English(); }

void DialogMode(bool on) { Display().DialogMode(on); }

// The common frame of every dialog request: the display lets the dialog show, the
// workers are held while it is open, and a dialog object that cannot be made counts
// as a cancelled dialog.
template <typename Run>
int RunDialogFrame(const Run& run)
{
    DialogMode(true);
    SuspendWorkerThreads();
    int result = 0;
    try {
        result = run();
    } catch (const std::bad_alloc&) {
        OutOfMemoryError();
        result = 0;
    }
    DialogMode(false);
    ResumeWorkerThreads();
    return result;
}

// A failed load after the dialog ends the program; its result is 0, so that no
// requester takes the failure for a success.
void FinishFileRequest(int chosen, bool handled)
{
    if (chosen == 0) {
        g_DialogResult = 0;
    } else if (!handled) {
        g_DialogResult = 0;
        RequestClose(true);
    } else {
        g_DialogResult = 1;
    }
    g_DialogDone = 1;
}

int RunFileDialog(int mode, std::string& path)
{
    return RunDialogFrame([&] { return Dialogs().RunFileDialog(mode, path); });
}

intptr_t OnNameEntry(uintptr_t, intptr_t)
{
    RunDialogFrame([] { return Dialogs().RunNameDialog(); });
    g_NameDialogDone = 1;
    return 0;
}

intptr_t OnOpenStage(uintptr_t, intptr_t)
{
    std::string path;
    int chosen = RunFileDialog(0, path);
    bool handled = chosen != 0 && Files().LoadStageForFreePlay(path, false);
    FinishFileRequest(chosen, handled);
    return 0;
}

intptr_t OnOpenReplay(uintptr_t, intptr_t)
{
    std::string path;
    int chosen = 0;
    bool handled = false;
    // A replay that cannot be played is a damaged file of the player's: the player is
    // told why and chooses again (or cancels). Nothing was changed by the failed load.
    for (;;) {
        chosen = RunFileDialog(1, path);
        if (chosen == 0) break;
        std::string why;
        handled = Files().LoadReplay(path, why);
        if (handled) break;
        // A close meanwhile ends the next dialog as cancelled.
        ErrorBoxF("%s の読み込みに失敗！\n%s", path.c_str(), why.c_str());
    }
    if (handled) g_StagePath = path;
    FinishFileRequest(chosen, handled);
    return 0;
}

intptr_t OnSaveReplay(uintptr_t wParam, intptr_t)
{
    std::string path = Files().DefaultReplayName();
    int chosen = RunFileDialog(2, path);
    int which = wParam == 0 ? 0 : 1;
    bool handled = chosen != 0 && Files().SaveReplay(which, path);
    if (chosen != 0 && !handled) {
        // Only the replay is lost: the player is told, and play goes on.
        ErrorBoxF("%s の書き込みに失敗しました！", path.c_str());
        chosen = 0;
    }
    FinishFileRequest(chosen, handled);
    return 0;
}

intptr_t OnPlaySound(uintptr_t wParam, intptr_t)
{
    SoundService().PlaySound(static_cast<int>(wParam));
    return 0;
}

intptr_t OnBgm(uintptr_t wParam, intptr_t lParam)
{
    cBgmPort* bgm = s_Services.pBgm.get();
    if (!bgm) return 0;   // no music manager in this run
    sMusicTables& tables = s_Services.music;
    if (wParam <= 3) {
        int channel = static_cast<int>(wParam);
        int32_t n = CheckedAt(tables.vScreenMusic, channel, "screen music");
        if (n == 0) {
            bgm->StopAll();
            return 0;
        }
        const sBgmEntry& entry = CheckedAt(tables.vMusic, n, "music");
        bgm->SetFile(channel, entry.strFile, entry.nVolume);
        bgm->Play(0, channel, CheckedAt(tables.vLoopFlags, channel, "screen music"), 0, 1);
    } else if (wParam == 4) {
        int32_t index = static_cast<int32_t>(lParam);
        StageBgmFields().m_nStageBgm = index;
        const sBgmEntry& entry = CheckedAt(tables.vMusic, index, "music");
        bgm->SetFile(4, entry.strFile, entry.nVolume);
        if (index == 0) {
            bgm->StopAll();
        } else {
            bgm->Play(0, 4, StageBgmFields().m_bStageBgmLoop.load(), 0, 1);
        }
    }
    return 0;
}

intptr_t OnRestore(uintptr_t, intptr_t)
{
    Display().RestoreDevice();
    return 0;
}

using PrivateHandler = intptr_t (*)(uintptr_t wParam, intptr_t lParam);
// Indexed by message - WMU_NAMEENTRY.
constexpr PrivateHandler kPrivateHandlers[] = {
    OnNameEntry, OnOpenStage, OnOpenReplay, OnSaveReplay, OnPlaySound, OnBgm,
};
} // namespace

sUiServices& UiServices() { return s_Services; }
cDialogService& DialogService() { return Dialogs(); }
cPlayFileService& PlayFileService() { return Files(); }
cSoundService& SoundService() { return s_Services.pSound ? *s_Services.pSound : s_Unconnected; }
cDisplayService& DisplayService() { return Display(); }

void ResetUiServicesForTest()
{
    s_Services = sUiServices{};
    StageBgmFields().m_nStageBgm = 0;
    StageBgmFields().m_bStageBgmLoop = 0;
    g_NameDialogDone = 0;
    g_DialogDone = 0;
    g_DialogResult = 0;
    g_StagePath.clear();
}

intptr_t ServePrivateMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WMU_RESTORE) return OnRestore(wParam, lParam);
    if (message >= WMU_NAMEENTRY && message < WMU_NAMEENTRY + std::size(kPrivateHandlers))
        return kPrivateHandlers[message - WMU_NAMEENTRY](wParam, lParam);
    return 0;
}

bool ConfirmQuit(bool english)
{
    const char* text = english ? "Would you like to quit?\n" : "終了しますか？\n";
    const char* caption = english ? "End confirmation" : "終了確認";
    // Asked in the game window when it can draw dialogs; the desktop's box otherwise.
    const int answer = GetDialogHost() ? RunMessageDialog(text, caption, MB_YESNO, english)
                                       : MesBox(text, caption, MB_YESNO);
    return answer == IDYES;
}

intptr_t cMainWindow::WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_CREATE: return 0;
    case WM_DESTROY: return OnDestroy();
    case WM_MOVE: return OnMove();
    case WM_SIZE: return OnSize(wParam);
    case WM_PAINT: return 0;   // the platform shows the latest frame again by itself
    case WM_CLOSE: return OnClose();
    case WM_ACTIVATEAPP: return OnActivateApp(wParam);
    case WM_KEYDOWN: return OnKeyDown(wParam, lParam);
    case WM_COMMAND:
    case WM_PALETTECHANGED:
    case WM_QUERYNEWPALETTE:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_GETMINMAXINFO: return 0;
    default: break;
    }
    if (message == WMU_UICALL) return ServeUiCall(wParam);
    if (message == WMU_RESTORE || (message >= WMU_NAMEENTRY && message <= WMU_BGM))
        return ServePrivateMessage(message, wParam, lParam);
    return 0;
}

intptr_t cMainWindow::OnDestroy()
{
    WriteErrorLog("WM_DESTROY");
    g_hWnd.store(nullptr);
    if (g_bFromEditor) NotifyEditor(1);
    PostQuitToCurrent(0);
    return 0;
}

intptr_t cMainWindow::OnMove()
{
    if (m_pPlatform) g_rcClientScreen = m_pPlatform->ClientRectOnScreen();
    return 0;
}

intptr_t cMainWindow::OnSize(uintptr_t wParam)
{
    if (wParam != SIZE_MINIMIZED && m_pPlatform) {
        sWindowRect client = m_pPlatform->ClientRectOnScreen();
        m_nClientWidth = client.Width();
        m_nClientHeight = client.Height();
    }
    return 0;
}

intptr_t cMainWindow::OnActivateApp(uintptr_t wParam)
{
    if (g_bActive == 0 && wParam != 0 && IsDirect3D() && g_bWindowed == 0)
        ServePrivateMessage(WMU_RESTORE, 0, 0);
    g_bActive = wParam != 0 ? 1 : 0;
    return 0;
}

intptr_t cMainWindow::OnKeyDown(uintptr_t wParam, intptr_t lParam)
{
    // Only a press asks: the repeats of an Escape still held after the quit question
    // was answered would ask again and again.
    if (wParam == VK_ESCAPE && (lParam & kKeyWasDown) == 0) PostToUi(WM_CLOSE, 0, 0);
    return 0;
}

void cMainWindow::SaveWindowPlacement()
{
    if (WindowMode() == 0 || g_bStarted == 0 || !m_pPlatform || m_pPlatform->IsMinimised()) return;
    sWindowRect frame = m_pPlatform->FrameRect();
    g_WindowPos.Set(frame.nLeft, frame.nTop, m_nClientWidth, m_nClientHeight,
                    m_pPlatform->IsMaximised() ? 1 : 0);
    if (!g_WindowPos.SaveToFile("user_data\\Window.dat"))
        AppendReportLogErr("user_data\\Window.dat could not be written");
}

intptr_t cMainWindow::OnClose()
{
    if (m_bDestroyed) return 0;
    // A close that arrives while a worker's request is being served would stop the
    // worker under its own service; it runs once the service has returned.
    if (IsServingWorkerRequest()) {
        m_bCloseDeferred = true;
        return 0;
    }
    // An error path, a stopped game loop or an answered confirmation never asks.
    bool unasked = IsUnaskedCloseRequested() || (g_bStarted != 0 && !thGame.IsAlive());
    if (!unasked && !m_bQuitConfirmed && g_bFromEditor == 0 && g_bWindowed == 1 &&
        g_SceneManager.m_nCurrent.load() != SCENE_TITLE) {
        SuspendWorkerThreads();
        bool yes = ConfirmQuit(English());
        ResumeWorkerThreads();
        if (!yes) return 0;
        m_bQuitConfirmed = true;
    }

    SaveWindowPlacement();

    cPlaySceneBase* play = g_pPlayScene.load();
    if (thPause.HasHandle() && play && !m_bHandedOff) {
        // The nested frame loop ends first; the game thread then finds the quit flag
        // and closes again, and that close stops everything.
        WriteErrorLog("WM_CLOSE thPause.m_hThread");
        AppendReportLog("Close : the stage's wait ends first");
        play->m_bQuit = true;
        thPause.PostQuit();
        MarkHandedOff();
        return 0;
    }
    CloseForGood();
    return 0;
}

void cMainWindow::StopWorkers()
{
    // No worker may wait on the UI thread from here on: pending and later sends fail.
    BeginUiClosing();
    WriteErrorLog("WM_CLOSE 成功！");
    if (s_Services.pBgm) s_Services.pBgm->StopAll();
    thLoad.Exit();
    thPause.Exit();
    thRanking.Exit();
    WriteErrorLog("thPause.Exit()");
    thGame.Exit();
    WriteErrorLog("thGame.Exit()");
    m_bHandedOff = false;
}

void cMainWindow::CloseForGood()
{
    StopWorkers();
    // A failed run that gave no reason says so before the window goes.
    ExplainFailedRunIfSilent();
    EndAtOnceIfAThreadRuns();
    Destroy();
}

void cMainWindow::CloseWithoutDisplay()
{
    if (m_bDestroyed) return;
    StopWorkers();
    // The platform window cannot be destroyed without its display: it is only let go.
    m_bDestroyed = true;
    g_hWnd.store(nullptr);
}

} // namespace tv
