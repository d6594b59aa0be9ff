#pragma once
// The game's one window: the object that owns the platform window, takes every
// window message on the UI thread (the window procedure, wnd_proc.cpp) and keeps
// the state that closing needs across several WM_CLOSE messages.
#include <atomic>
#include <cstdint>

#include "base/window.h"
#include "kernel/app_flags.h"
#include "shell/window_frame.h"

namespace tv {

constexpr int kMainClientWidth = 640;
constexpr int kMainClientHeight = 480;
constexpr int kMainInitialX = 100;
constexpr int kMainInitialY = 100;

class cMainWindow : public cWindow {
public:
    // Creates the hidden 640x480 window at (100, 100) on the given platform window.
    bool Create(cPlatformWindow* platform);
    // Centres the real window, decorations included, on its desktop.
    void CentreOnDesktop();
    // The window starts taking messages: the UI thread's handler, the close poster,
    // g_hWnd. Called by start-up.
    void Init();
    // The window is gone: WM_DESTROY runs, the UI loop ends at its quit.
    void Destroy();
    // The display is gone: the close's stop of the music and of every worker thread,
    // in the close's order, without a question, without saving the placement and
    // without touching the platform window (nothing of it can be reached any more).
    void CloseWithoutDisplay();

    // The window procedure (UI thread).
    intptr_t WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // The desktop of the window's display (the dialogs' parent lives there).
    sWindowRect DesktopRect() const override;
    sWindowRect WorkArea() const override;

    // Dispatches a message through the fault guard: a fault in a handler becomes the
    // fatal close instead of ending the program.
    intptr_t Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // The UI loop calls this every turn: a close that was deferred while a worker's
    // request was served runs now, and a close handed to the nested frame loop that
    // brought no second close within its bound is forced.
    void ServeDeferredClose();

    // The editor link has no counterpart on this system; both are no-ops kept for the
    // places that notify.
    void NotifyEditor(int value);
    void NotifyEditorStart();

    cPlatformWindow* Platform() const { return m_pPlatform; }
    bool IsDestroyed() const { return m_bDestroyed; }
    // The client size recorded at the last WM_SIZE that was not a minimise.
    int ClientWidth() const { return m_nClientWidth; }
    int ClientHeight() const { return m_nClientHeight; }

    // Bound on the wait for the second close after a hand-off to the nested loop.
    static constexpr uint32_t kHandOffBoundMs = 3000;

    // Tests: back to a window that was never created.
    void ResetForTest();

private:
    intptr_t OnClose();
    intptr_t OnDestroy();
    intptr_t OnActivateApp(uintptr_t wParam);
    intptr_t OnMove();
    intptr_t OnSize(uintptr_t wParam);
    intptr_t OnKeyDown(uintptr_t wParam, intptr_t lParam);
    void SaveWindowPlacement();
    void MarkHandedOff();
    void StopWorkers();
    void CloseForGood();

    cPlatformWindow* m_pPlatform = nullptr;
    int m_nClientWidth = kMainClientWidth;
    int m_nClientHeight = kMainClientHeight;
    bool m_bDestroyed = false;
    bool m_bCloseDeferred = false;   // a WM_CLOSE came while a worker was being served
    bool m_bQuitConfirmed = false;   // the player said Yes once: never ask again
    bool m_bHandedOff = false;       // the close went to the nested frame loop
    uint64_t m_uHandOffAtMs = 0;
};

extern cMainWindow g_MainWindow;
// The main window while it takes messages (from Init to WM_DESTROY), else null.
extern std::atomic<cPlatformWindow*> g_hWnd;
extern sWindowRect g_rcClientScreen;         // client rectangle on the desktop (UI thread)

// The quit confirmation box: true when the player answers Yes.
bool ConfirmQuit(bool english);

} // namespace tv
