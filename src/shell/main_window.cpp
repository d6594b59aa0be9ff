/*
 * Carries the main window from creation through message handling to destruction, and limits how
 * long a close may stay pending. Create comes before Init, which connects the UI handler, the wake
 * callback and the close poster. Messages from that handler pass through Dispatch, and
 * ServeDeferredClose picks up closes that could not finish at once.
 */
#include "shell/main_window.h"

#include "base/clock.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/close_request.h"
#include "kernel/fault_guard.h"

namespace tv {
namespace {
// Real time: the bound must hold whatever clock the game runs on.
uint64_t RealNowMs()
{
    cSteadyClock clock;
    return clock.NowMs();
}
} // namespace

std::atomic<cPlatformWindow*> g_hWnd{nullptr};
sWindowRect g_rcClientScreen;

bool cMainWindow::Create(cPlatformWindow* platform)
{
    m_pPlatform = platform;
    m_bDestroyed = false;
    cWindow::Init(0, nullptr);
    SetGeometry(kMainClientWidth, kMainClientHeight, 100, 100, kMainClientWidth, kMainClientHeight, 0x80CB0000u);
    m_nClientWidth = kMainClientWidth;
    m_nClientHeight = kMainClientHeight;
    if (!platform || !platform->Create(kMainClientWidth, kMainClientHeight, kMainInitialX,
                                       kMainInitialY)) {
        // With the pointer cleared, DesktopRect and WorkArea fall back to the base class.
        m_pPlatform = nullptr;
        return false;
    }
    WndProc(WM_CREATE, 0, 0);
    return true;
}

sWindowRect cMainWindow::DesktopRect() const
{
    return m_pPlatform ? m_pPlatform->DesktopRect() : cWindow::DesktopRect();
}

sWindowRect cMainWindow::WorkArea() const
{
    return m_pPlatform ? m_pPlatform->UsableRect() : cWindow::WorkArea();
}

void cMainWindow::CentreOnDesktop()
{
    if (!m_pPlatform) return;
    int x = 0;
    int y = 0;
    CentredPos(m_pPlatform->DesktopRect(), m_pPlatform->FrameRect(), x, y);
    m_pPlatform->SetPos(x, y);
}

void cMainWindow::Init()
{
    SetUiHandler([this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return Dispatch(message, wParam, lParam);
    });
    if (m_pPlatform) {
        cPlatformWindow* platform = m_pPlatform;
        SetUiWakeCallback([platform] { platform->Wake(); });
    }
    // Stored before the poster is installed: the poster drops a close while g_hWnd is null, and
    // installing it can deliver one straight away.
    g_hWnd.store(m_pPlatform);
    // Every error path's close goes to this window's queue from now on; a close
    // requested earlier is delivered here.
    SetClosePoster([] {
        if (g_hWnd.load()) PostToUi(WM_CLOSE, 0, 0);
    });
}

void cMainWindow::Destroy()
{
    if (m_bDestroyed) return;
    // Set before the platform window goes, so a nested call during the teardown returns at once.
    m_bDestroyed = true;
    if (m_pPlatform) m_pPlatform->Destroy();
    WndProc(WM_DESTROY, 0, 0);
}

intptr_t cMainWindow::Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    intptr_t result = 0;
    RunGuarded("cMainWindow::WndProc", [&] { result = WndProc(message, wParam, lParam); });
    return result;
}

void cMainWindow::ServeDeferredClose()
{
    if (m_bDestroyed) return;
    if (m_bCloseDeferred && !IsServingWorkerRequest()) {
        // Cleared before the dispatch, so a deferral made while this close is handled is kept for
        // a later turn.
        m_bCloseDeferred = false;
        Dispatch(WM_CLOSE, 0, 0);
        if (m_bDestroyed) return;
    }
    // A hand-off marked at 10000 ms is forced from 13000 ms on. The mark is then renewed, so while
    // m_bHandedOff stays set the request repeats after another 3000 ms, not on the next turn.
    if (m_bHandedOff && RealNowMs() - m_uHandOffAtMs >= kHandOffBoundMs) {
        // The nested loop did not hand the close back in time: close for good.
        m_uHandOffAtMs = RealNowMs();
        RequestUnaskedClose();
    }
}

void cMainWindow::MarkHandedOff()
{
    m_bHandedOff = true;
    m_uHandOffAtMs = RealNowMs();
}

void cMainWindow::NotifyEditor(int) {}
void cMainWindow::NotifyEditorStart() {}

void cMainWindow::ResetForTest()
{
    m_pPlatform = nullptr;
    m_nClientWidth = kMainClientWidth;
    m_nClientHeight = kMainClientHeight;
    m_bDestroyed = false;
    m_bCloseDeferred = false;
    m_bQuitConfirmed = false;
    m_bHandedOff = false;
    m_uHandOffAtMs = 0;
    g_hWnd.store(nullptr);
    g_bFromEditor = 0;
    g_bStarted = 0;
    g_bActive = 0;
    g_bWindowed = 1;
    g_rcClientScreen = {};
}

} // namespace tv
