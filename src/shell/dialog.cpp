/*
 * Runs modal dialogs as nested loops on the caller's stack. DoModal builds the panel, sends
 * WM_INITDIALOG, and stays in RunLoop until End raises the ended flag; its return value is the
 * result End stored. Host events go to the panel, whose commands come back through WndProc as
 * WM_COMMAND. Open dialogs share one stack, one backdrop and one canvas, which the outermost
 * dialog sets up and the last to close winds down.
 */
#include "shell/dialog.h"

#include <algorithm>
#include <memory>

#include "base/dialog_host.h"
#include "base/input_state.h"
#include "base/window_messages.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "shell/dialog_controls.h"
#include "kernel/log.h"
#include "shell/main_window.h"

namespace tv {
namespace {

// The dialogs open now, outermost first, and what they are drawn over.
std::vector<cDialog*> s_vOpen;
// Captured once, when the outermost dialog opens; Compose starts each frame from it, so a closed
// inner dialog leaves no trace.
std::vector<uint32_t> s_vBackdrop;
// Exists only while a dialog is open. Compose and RunLoop use it without a null test.
std::unique_ptr<cUiCanvas> s_pCanvas;
bool s_bNoHostLogged = false;

constexpr uint32_t kIdleWaitMs = 10;

} // namespace

// Converts the edges, not the size, so neighbouring rectangles meet without gaps. For x = 1, w = 1
// the edges are 1 and 3, a width of 2, where converting w alone would give 1.
sWindowRect DialogUnitsRect(int x, int y, int w, int h)
{
    return {DialogUnitsX(x), DialogUnitsY(y), DialogUnitsX(x + w), DialogUnitsY(y + h)};
}

cDialog::~cDialog() = default;

// Shows nothing and builds no widgets; that waits for DoModal, so one object can be opened
// repeatedly.
void cDialog::Create(uint16_t templateNumber, cWindow* parent)
{
    m_bDialog = true;
    m_bUpdating = false;
    m_bEnded = false;
    m_nResult = 0;
    m_vControls.clear();
    Init(templateNumber, parent);
}

// The text is kept as well as passed on, because DoModal replaces the panel with a fresh one and
// must set the title again.
void cDialog::SetCaption(const std::string& sjis)
{
    m_bCaption = true;
    m_strCaption = sjis;
    m_Panel.SetTitle(sjis);
}

void cDialog::UpdateStyle()
{
    // A template with a caption has the caption and a dialog frame; one without keeps
    // its frame inside the client area, as a frame from the extended style alone does.
    m_uStyle = (m_uStyle & ~WS_CAPTION) | (m_bCaption ? WS_CAPTION : 0);
    // The frame sizes depend on the style, so they are recomputed before the panel is placed with
    // them.
    UpdateMetrics();
    m_Panel.Place(m_nX, m_nY, m_nWindowW, m_nWindowH, m_nFrameL, m_nFrameT);
}

void cDialog::SetPos(int x, int y)
{
    cWindow::SetPos(x, y);
    m_Panel.Place(m_nX, m_nY, m_nWindowW, m_nWindowH, m_nFrameL, m_nFrameT);
}

cControl* cDialog::ControlAt(int index) { return CheckedAt(m_vControls, index, "dialog control"); }

// The control list is emptied even when the dialog is not running, so ControlsToData must be
// called before End; afterwards it finds no controls. While running, a later End replaces an
// earlier result.
void cDialog::End(int result)
{
    m_vControls.clear();
    if (!m_bRunning) return;
    m_nResult = result;
    m_bEnded = true;
}

void cDialog::DataToControls()
{
    // While this flag is set the controls refuse to write back, so a change notification caused by
    // filling one widget cannot overwrite data with half-loaded contents.
    m_bUpdating = true;
    for (size_t i = 0; i < m_vControls.size(); ++i) ControlAt(static_cast<int>(i))->DataToControl();
    m_bUpdating = false;
}

void cDialog::ControlsToData()
{
    for (size_t i = 0; i < m_vControls.size(); ++i) ControlAt(static_cast<int>(i))->ControlToData();
}

// The dialog procedure sees WM_CLOSE before the dialog ends with 0. Other results are reduced to 0
// or 1.
intptr_t cDialog::WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const intptr_t result = DialogProc(message, wParam, lParam);
    if (message == WM_DESTROY) return 1;
    if (message == WM_CLOSE) {
        End(0);
        return 1;
    }
    return result != 0 ? 1 : 0;
}

intptr_t cDialog::DialogProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const intptr_t result = BaseProc(message, wParam, lParam);
    if (message == WM_INITDIALOG) OnInit(wParam, lParam);
    if (message == WM_KEYDOWN)
        for (size_t i = 0; i < m_vControls.size(); ++i)
            ControlAt(static_cast<int>(i))->OnKeyDown(static_cast<int>(wParam), m_Panel.CtrlHeld());
    return result;
}

void cDialog::OnCommand(uintptr_t wParam, intptr_t)
{
    // Undoes the packing of the sink in DoModal: number in the low 16 bits, notification code in
    // the high 16. Both numbers are compared as signed 16-bit values, so -1 matches a stored
    // 65535.
    const int16_t number = static_cast<int16_t>(wParam & 0xFFFF);
    const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
    for (size_t i = 0; i < m_vControls.size(); ++i) {
        cControl* control = ControlAt(static_cast<int>(i));
        if (static_cast<int16_t>(control->Number()) != number || control->Kind() != kControlEdit) continue;
        if (code == EN_UPDATE) {
            control->OnChange();
            break;
        }
        if (code == EN_KILLFOCUS) {
            control->OnKillFocus();
            break;
        }
    }
}

// An override must attach its controls after calling this, or the clear drops them. The panel is
// placed last, once style and position are settled.
void cDialog::OnInit(uintptr_t, intptr_t)
{
    m_vControls.clear();
    UpdateStyle();
    PlaceInitial();
    m_Panel.Place(m_nX, m_nY, m_nWindowW, m_nWindowH, m_nFrameL, m_nFrameT);
}

void cDialog::WarpMouse(int x, int y)
{
    if (cDialogHost* host = GetDialogHost()) host->WarpMouse(x, y);
}

int cDialog::OpenCount() { return static_cast<int>(s_vOpen.size()); }

int cDialog::DoModal(int flags)
{
    // A second opening of the same object would share its panel and flags, so it is refused with
    // 0, the same value as a cancel.
    if (m_bRunning || m_bHasWindow) return 0;
    End(0);
    m_nFlags = flags;
    cDialogHost* host = GetDialogHost();
    if (!host) {
        if (!s_bNoHostLogged) {
            s_bNoHostLogged = true;
            AppendReportLogErr("no display for dialogs: the dialog is taken as cancelled");
        }
        return 0;
    }
    m_bHasWindow = true;
    // Set before WM_INITDIALOG, so that an End called from OnInit counts; RunLoop is then skipped
    // and that result returned.
    m_bRunning = true;
    m_bEnded = false;
    m_nResult = 0;
    // A fresh panel drops the widgets of an earlier run; title, sink and clipboard therefore have
    // to be set again.
    m_Panel = cUiPanel{};
    if (m_bCaption) m_Panel.SetTitle(m_strCaption);
    BuildTemplate(m_Panel);
    m_Panel.SetSink([this](int id, int code) {
        WndProc(WM_COMMAND, (static_cast<uintptr_t>(code & 0xFFFF) << 16) | static_cast<uint16_t>(id), 0);
    });
    m_Panel.SetClipboard([host] { return host->ClipboardText(); },
                         [host](const std::string& utf8) { host->SetClipboardText(utf8); });
    if (s_vOpen.empty()) {
        // The game's keys let go: nothing typed in a dialog reaches it.
        ReleaseAllKeys();
        host->BeginModal();
        host->Backdrop(s_vBackdrop);
        s_pCanvas = std::make_unique<cUiCanvas>();
    }
    s_vOpen.push_back(this);
    WndProc(WM_INITDIALOG, 0, 0);
    if (!m_bEnded) RunLoop();
    s_vOpen.erase(std::find(s_vOpen.begin(), s_vOpen.end(), this));
    if (s_vOpen.empty()) {
        host->SetTextInput(false, {});
        host->EndModal();
        ReleaseAllKeys();
        s_pCanvas.reset();
    } else {
        // An inner dialog has closed: the remaining ones are redrawn at once, without waiting for
        // an event in the outer loop.
        std::vector<uint32_t> frame;
        const sWindowRect covered = s_vOpen.back()->Compose(frame);
        host->Show(frame, covered);
    }
    m_bHasWindow = false;
    m_bRunning = false;
    m_vControls.clear();
    return m_nResult;
}

// Needs at least one open dialog. Drawing runs from the outermost inwards, so the newest lies on
// top. The answer is the bounding box: (10, 10, 100, 80) and (50, 40, 200, 120) give (10, 10, 200,
// 120).
sWindowRect cDialog::Compose(std::vector<uint32_t>& frame)
{
    cUiCanvas& canvas = *s_pCanvas;
    canvas.Load(s_vBackdrop);
    sWindowRect covered = s_vOpen.front()->m_Panel.WindowRect();
    for (cDialog* dialog : s_vOpen) {
        dialog->m_Panel.Draw(canvas);
        const sWindowRect r = dialog->m_Panel.WindowRect();
        covered = {std::min(covered.nLeft, r.nLeft), std::min(covered.nTop, r.nTop),
                   std::max(covered.nRight, r.nRight), std::max(covered.nBottom, r.nBottom)};
    }
    canvas.Store(frame);
    return covered;
}

void cDialog::RunLoop()
{
    cDialogHost* host = GetDialogHost();
    // Each nested loop keeps its own starting count, so one request ends them all in turn: if both
    // began at 3 and the count becomes 4, the inner loop ends, then the outer one sees 4 as well.
    const uint64_t closes = CloseRequestCount();
    // Told to end before the dialog opened (a termination signal during an earlier
    // box): it is cancelled at once, as one open at that moment would have been.
    TakeCloseSignal();
    if (IsEndRequested()) WndProc(WM_CLOSE, 0, 0);
    std::vector<sUiEvent> events;
    std::vector<uint32_t> frame;
    bool dirty = true;
    bool textInput = false;
    sWindowRect caret;
    while (!m_bEnded) {
        if (dirty) {
            const sWindowRect covered = Compose(frame);
            host->Show(frame, covered);
            const sWindowRect now = m_Panel.CaretRect(*s_pCanvas);
            // A caret rectangle with width means text is being edited. The host is told only when
            // that state or the caret's corner changes.
            const bool want = now.Width() > 0;
            if (want != textInput || (want && (now.nLeft != caret.nLeft || now.nTop != caret.nTop))) {
                host->SetTextInput(want, now);
                textInput = want;
                caret = now;
            }
            dirty = false;
        }
        events.clear();
        host->Poll(events);
        for (const sUiEvent& e : events) {
            // Events left in the batch after End are dropped.
            if (m_bEnded) break;
            if (e.eKind == eUiEventKind::Close) {
                // The window's close: the dialog is cancelled and the close goes on.
                RequestClose(false);
            } else if (e.eKind == eUiEventKind::Dismiss) {
                WndProc(WM_CLOSE, 0, 0);
            } else if (e.eKind == eUiEventKind::Window) {
                if (g_hWnd.load()) g_MainWindow.Dispatch(e.window.uMessage, e.window.wParam, e.window.lParam);
            } else if (e.eKind == eUiEventKind::KeyDown && e.bRepeat && !m_Panel.IsKeyDown(e.nKey)) {
                // The repeat of a key held since before the dialog opened (the Escape
                // that asked the quit question): it is no answer.
                continue;
            } else {
                m_Panel.HandleEvent(e);
                if (e.eKind == eUiEventKind::KeyDown) WndProc(WM_KEYDOWN, static_cast<uintptr_t>(e.nKey), 0);
            }
            dirty = true;
        }
        TakeCloseSignal();   // a termination signal ends a dialog as the close box does
        if (CloseRequestCount() != closes) WndProc(WM_CLOSE, 0, 0);
        // Waits only after an empty poll, so queued input is handled without delay.
        if (events.empty() && !m_bEnded) host->Wait(kIdleWaitMs);
    }
}

} // namespace tv
