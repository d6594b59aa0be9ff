/*
 * Simulates a platform window as stored geometry and flags plus an event queue. Show, SetPos and
 * SetClientSize change the state and then queue the matching message through Inject, which tests
 * also call directly; PollEvents empties the queue and WaitEvents sleeps until there is an event
 * or a Wake. Each of these locks the one mutex for itself, and as it is not recursive, Inject must
 * be called after the caller's own lock has been released.
 */
#include "hosts/headless/headless_window.h"

#include <thread>   // the chrono durations; <chrono> does not build under CP932

#include "base/window_messages.h"

namespace tv {

cHeadlessWindow::cHeadlessWindow() = default;

bool cHeadlessWindow::Create(int width, int height, int x, int y)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_bCreateFails) return false;
    m_bExists = true;
    // A window created again starts hidden, but title, decorations and the full-screen, minimised
    // and maximised flags carry over.
    m_bShown = false;
    m_nWidth = width;
    m_nHeight = height;
    m_nX = x;
    m_nY = y;
    return true;
}

void cHeadlessWindow::Destroy()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bExists = false;
    m_bShown = false;
    // Drops undelivered events so that a window created later does not receive them.
    m_Events.clear();
}

bool cHeadlessWindow::Exists() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bExists;
}

void cHeadlessWindow::Show(bool maximised)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_bExists) return;
        m_bShown = true;
        m_bMaximised = maximised;
    }
    // The size message is queued ahead of the activation, so the receiver handles them in that
    // order.
    Inject(WM_SIZE, maximised ? SIZE_MAXIMIZED : SIZE_RESTORED);
    Inject(WM_ACTIVATEAPP, 1);
}

bool cHeadlessWindow::IsShown() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bShown;
}

void cHeadlessWindow::SetTitle(const std::string& sjisTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_strTitle = sjisTitle;
}

void cHeadlessWindow::SetFullScreen(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bFullScreen = on;
}

void cHeadlessWindow::SetResizable(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bResizable = on;
}

bool cHeadlessWindow::IsResizable() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bResizable;
}

void cHeadlessWindow::SetPos(int x, int y)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_nX = x;
        m_nY = y;
    }
    // The message carries no coordinates; a receiver has to ask for the rectangle. Before Create
    // the position is still stored, but Inject drops the event.
    Inject(WM_MOVE);
}

void cHeadlessWindow::SetClientSize(int width, int height)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_nWidth = width;
        m_nHeight = height;
    }
    Inject(WM_SIZE, SIZE_RESTORED);
}

sWindowRect cHeadlessWindow::FrameRect() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_bShown) return {m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
    // Right and bottom are exclusive. At position (100, 50) with a 640 x 480 client area and
    // decorations 4, 24, 4, 4, the frame is {100, 50, 748, 558} and the client area {104, 74, 744,
    // 554}.
    return {m_nX, m_nY, m_nX + m_nLeft + m_nWidth + m_nRight, m_nY + m_nTop + m_nHeight + m_nBottom};
}

sWindowRect cHeadlessWindow::ClientRectOnScreen() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const int x = m_bShown ? m_nX + m_nLeft : m_nX;
    const int y = m_bShown ? m_nY + m_nTop : m_nY;
    return {x, y, x + m_nWidth, y + m_nHeight};
}

void cHeadlessWindow::SetDecorations(int left, int top, int right, int bottom)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_nLeft = left;
    m_nTop = top;
    m_nRight = right;
    m_nBottom = bottom;
}

sWindowRect cHeadlessWindow::DesktopRect() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Desktop;
}

sWindowRect cHeadlessWindow::UsableRect() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Usable;
}

bool cHeadlessWindow::IsMinimised() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bMinimised;
}

bool cHeadlessWindow::IsMaximised() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bMaximised;
}

void cHeadlessWindow::PollEvents(std::vector<sWindowEvent>& out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Events are appended to out in the order they were injected; what out already holds is kept.
    while (!m_Events.empty()) {
        out.push_back(m_Events.front());
        m_Events.pop_front();
    }
}

void cHeadlessWindow::WaitEvents(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate is tested before sleeping, so a Wake or an event that came earlier ends the
    // wait at once, and a spurious wake-up does not.
    m_Cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [this] { return m_bWoken || !m_Events.empty(); });
    // Several Wakes before a wait merge into one. Events stay queued, so further waits return
    // immediately until PollEvents takes them.
    m_bWoken = false;
}

void cHeadlessWindow::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bWoken = true;
    }
    m_Cond.notify_all();
}

void cHeadlessWindow::Inject(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_bExists) return;
        m_Events.push_back({message, wParam, lParam});
    }
    // Notifies after unlocking, so the woken thread does not run straight into a held mutex.
    m_Cond.notify_all();
}

void cHeadlessWindow::PressKey(uintptr_t virtualKey)
{
    Inject(WM_KEYDOWN, virtualKey);
    Inject(WM_KEYUP, virtualKey);
}

void cHeadlessWindow::SetCreateFails(bool fail)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bCreateFails = fail;
}

void cHeadlessWindow::SetMinimised(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only the flag changes here; a test that needs the matching WM_SIZE injects it itself.
    m_bMinimised = on;
}

void cHeadlessWindow::SetMaximised(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bMaximised = on;
}

void cHeadlessWindow::SetDesktop(const sWindowRect& desktop, const sWindowRect& usable)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Desktop = desktop;
    m_Usable = usable;
}

std::string cHeadlessWindow::Title() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_strTitle;
}

bool cHeadlessWindow::IsFullScreen() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bFullScreen;
}

} // namespace tv
