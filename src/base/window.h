#pragma once
// The main window as the shell sees it: one window of a given client size that is
// created hidden, placed, shown and destroyed on the UI thread, and whose events
// arrive as the window messages the window procedure handles:
//
//   WM_CLOSE        the window's close box, the window manager's close
//   WM_ACTIVATEAPP  wParam 1 when the window gains the focus or is restored, 0 when
//                   it loses it or is minimised
//   WM_MOVE         the window moved
//   WM_SIZE         wParam SIZE_RESTORED / SIZE_MINIMIZED / SIZE_MAXIMIZED
//   WM_PAINT        the window's contents must be drawn again
//   WM_KEYDOWN      wParam the virtual-key code (VK_ESCAPE 27 is what the window
//   WM_KEYUP        procedure reads), lParam the platform's scan code
//
// The SDL window (platform/sdl) and the headless window (platform/headless) are the
// two implementations.
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

struct sWindowRect {
    int32_t nLeft = 0;
    int32_t nTop = 0;
    int32_t nRight = 0;
    int32_t nBottom = 0;
    int32_t Width() const { return nRight - nLeft; }
    int32_t Height() const { return nBottom - nTop; }
};

struct sWindowEvent {
    uint32_t uMessage = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// wParam of WM_SIZE.
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;
constexpr uintptr_t SIZE_MAXIMIZED = 2;
constexpr uintptr_t VK_ESCAPE = 27;

class cPlatformWindow {
public:
    virtual ~cPlatformWindow() = default;

    // Creates the window hidden, with a client area of width x height whose frame's
    // top-left is at (x, y). False when no window can be made.
    virtual bool Create(int width, int height, int x, int y) = 0;
    virtual void Destroy() = 0;
    virtual bool Exists() const = 0;

    virtual void Show(bool maximised) = 0;
    virtual bool IsShown() const = 0;
    // Title text in Shift-JIS; converted at the platform's edge.
    virtual void SetTitle(const std::string& sjisTitle) = 0;
    virtual void SetFullScreen(bool on) = 0;   // desktop full screen, never a mode change
    virtual void SetResizable(bool on) = 0;

    // Geometry in desktop coordinates. The frame rectangle includes the decorations
    // the platform reports (none headless).
    virtual void SetPos(int x, int y) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    virtual sWindowRect FrameRect() const = 0;
    virtual sWindowRect ClientRectOnScreen() const = 0;
    virtual sWindowRect DesktopRect() const = 0;   // the whole desktop of the window's display
    virtual sWindowRect UsableRect() const = 0;    // the desktop without panels and docks
    virtual bool IsMinimised() const = 0;
    virtual bool IsMaximised() const = 0;

    // UI thread: the events that arrived since the last call, as window messages.
    virtual void PollEvents(std::vector<sWindowEvent>& out) = 0;
    // UI thread: waits for an event or a Wake, at most timeoutMs.
    virtual void WaitEvents(uint32_t timeoutMs) = 0;
    // Any thread: ends a WaitEvents early (a post or send arrived).
    virtual void Wake() = 0;
    // UI thread, every turn of the loop: show the newest frame the game handed over.
    virtual void ServeFrames() = 0;
};

// The frame rectangle moved so that its centre lies on the desktop's centre
// (integer halves, truncated toward zero): the new top-left.
inline void CentredPos(const sWindowRect& desktop, const sWindowRect& frame, int& x, int& y)
{
    x = desktop.nLeft + (desktop.Width() - frame.Width()) / 2;
    y = desktop.nTop + (desktop.Height() - frame.Height()) / 2;
}

} // namespace tv
