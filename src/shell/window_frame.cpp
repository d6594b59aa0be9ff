/*
 * Derives a window's frame and outer size from its client size and style bits. Most setters store
 * their value and then reach UpdateMetrics, directly or through the virtual UpdateStyle, so the
 * window size follows the client size. Placement reads that computed window size and ends in
 * SetPos. BaseProc turns messages into virtual calls and answers 1 for those it handles, 0 for the
 * rest.
 */
#include "shell/window_frame.h"

#include "base/presenter.h"
#include "base/window_messages.h"

namespace tv {

sFrameMetrics DialogFrameMetrics()
{
    sFrameMetrics m;
    m.nCaption = 18;
    m.nFrameX = m.nFrameY = 3;
    m.nDlgFrameX = m.nDlgFrameY = 2;
    m.nHScroll = m.nVScroll = 12;
    return m;
}

void cWindow::OnCommand(uintptr_t, intptr_t) {}

intptr_t cWindow::WndProc(uint32_t, uintptr_t, intptr_t) { return 0; }

void cWindow::Init(uint16_t templateNumber, cWindow* parent)
{
    m_uTemplate = templateNumber;
    m_pParent = parent;
}

void cWindow::SetGeometry(int clientW, int clientH, int minW, int minH, int maxW, int maxH, uint32_t style)
{
    m_rcClient = {0, 0, clientW, clientH};
    m_nMinW = minW;
    m_nMinH = minH;
    m_nMaxW = maxW;
    m_nMaxH = maxH;
    m_uStyle = style;
    // A dialog's frame and window size stay as they were here; a later call such as SetPos or
    // UpdateStyle computes them.
    if (!m_bDialog) UpdateMetrics();
}

void cWindow::UpdateMetrics()
{
    const sFrameMetrics m = Metrics();
    // The extents are built up with += below, so they must start from zero on each call.
    m_nFrameL = m_nFrameR = m_nFrameT = m_nFrameB = 0;
    // Either bit alone brings the caption. With DialogFrameMetrics, WS_CAPTION gives a top of 18 +
    // 2 = 20 and 2 on the other sides, so a 200 x 100 client makes a 204 x 122 window.
    if (m_uStyle & (WS_BORDER | WS_DLGFRAME)) m_nFrameT = m.nCaption;
    // A resizable frame wins over a dialog frame when both bits are set; their thicknesses are not
    // added together.
    if (m_uStyle & WS_THICKFRAME) {
        m_nFrameL = m_nFrameR = m.nFrameX;
        m_nFrameT += m.nFrameY;
        m_nFrameB = m.nFrameY;
    } else if (m_uStyle & WS_DLGFRAME) {
        m_nFrameL = m_nFrameR = m.nDlgFrameX;
        m_nFrameT += m.nDlgFrameY;
        m_nFrameB = m.nDlgFrameY;
    }
    if (m_uStyle & WS_HSCROLL) m_nFrameB += m.nHScroll;
    if (m_uStyle & WS_VSCROLL) m_nFrameR += m.nVScroll;
    m_nFrameW = m_nFrameL + m_nFrameR;
    m_nFrameH = m_nFrameT + m_nFrameB;
    m_nWindowW = m_rcClient.Width() + m_nFrameW;
    m_nWindowH = m_rcClient.Height() + m_nFrameH;
}

void cWindow::UpdateStyle() { UpdateMetrics(); }

void cWindow::AddStyle(uint32_t bits)
{
    m_uStyle |= bits;
    UpdateStyle();
}

void cWindow::RemoveStyle(uint32_t bits)
{
    m_uStyle &= ~bits;
    UpdateStyle();
}

void cWindow::SetPos(int x, int y)
{
    m_nX = x;
    m_nY = y;
    UpdateMetrics();
}

void cWindow::SetClientSize(int width, int height)
{
    m_rcClient = {0, 0, width, height};
    UpdateMetrics();
}

void cWindow::CentreOnDesktop()
{
    const sWindowRect desk = DesktopRect();
    // Uses the window size as last computed, so the metrics must be current before this call;
    // SetPos recomputes them only afterwards.
    SetPos((desk.nRight - m_nWindowW) / 2, (desk.nBottom - m_nWindowH) / 2);
}

void cWindow::PlaceInitial()
{
    // One axis left at kNoRequestedPos cancels the request for both.
    if (m_nReqX == kNoRequestedPos || m_nReqY == kNoRequestedPos) return;
    const sWindowRect work = WorkArea();
    int x = m_nReqX;
    int y = m_nReqY;
    // With a work area 640 wide and a window 204 wide, a requested x of 500 would end at 704, so x
    // becomes 436.
    if (x < 0) x = 0;
    else if (x + m_nWindowW >= work.nRight) x = work.nRight - m_nWindowW;
    if (y < 0) y = 0;
    else if (y + m_nWindowH >= work.nBottom) y = work.nBottom - m_nWindowH;
    SetPos(x, y);
}

void cWindow::GetMinMaxInfo(int& minW, int& minH, int& maxW, int& maxH) const
{
    minW = m_nMinW + m_nFrameW;
    minH = m_nMinH + m_nFrameH;
    maxW = m_nMaxW + m_nFrameW;
    maxH = m_nMaxH + m_nFrameH;
}

sWindowRect cWindow::DesktopRect() const { return {0, 0, kPresentWidth, kPresentHeight}; }
sWindowRect cWindow::WorkArea() const { return DesktopRect(); }
sFrameMetrics cWindow::Metrics() const { return DialogFrameMetrics(); }

intptr_t cWindow::BaseProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_COMMAND) {
        // A command that arrives while another is handled (a nested loop) is dropped.
        if (m_bInCommand) return 0;
        m_bInCommand = true;
        OnCommand(wParam, lParam);
        m_bInCommand = false;
        return 1;
    }
    switch (message) {
    case WM_DESTROY: m_bHasWindow = false; return 1;
    case WM_MOVE: return 1;
    // Goes through the virtual UpdateStyle, so a derived class can refresh its style and client
    // size before the metrics.
    case WM_SIZE: UpdateStyle(); return 1;
    case WM_ACTIVATEAPP: return 1;
    case WM_PAINT: OnDraw(); return 1;
    case WM_GETMINMAXINFO: return 1;
    default: return 0;
    }
}

} // namespace tv
