#pragma once
// A window without a display: it keeps the geometry it is given on a fixed desktop,
// and its events are the ones injected (tests, scripted headless runs). Showing it
// gives it the focus, as a window manager would.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/window.h"

namespace tv {

class cHeadlessWindow final : public cPlatformWindow {
public:
    cHeadlessWindow();

    bool Create(int width, int height, int x, int y) override;
    void Destroy() override;
    bool Exists() const override;
    void Show(bool maximised) override;
    bool IsShown() const override;
    void SetTitle(const std::string& sjisTitle) override;
    void SetFullScreen(bool on) override;
    void SetResizable(bool on) override;
    void SetPos(int x, int y) override;
    void SetClientSize(int width, int height) override;
    sWindowRect FrameRect() const override;
    sWindowRect ClientRectOnScreen() const override;
    sWindowRect DesktopRect() const override;
    sWindowRect UsableRect() const override;
    bool IsMinimised() const override;
    bool IsMaximised() const override;
    void PollEvents(std::vector<sWindowEvent>& out) override;
    void WaitEvents(uint32_t timeoutMs) override;
    void Wake() override;
    void ServeFrames() override {}

    // Any thread: an event as the platform would deliver it.
    void Inject(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Any thread: the key goes down and up (WM_KEYDOWN, WM_KEYUP).
    void PressKey(uintptr_t virtualKey);
    // Tests: the platform refuses to make the window; minimised / maximised state.
    void SetCreateFails(bool fail);
    void SetMinimised(bool on);
    void SetMaximised(bool on);
    bool IsResizable() const;
    void SetDesktop(const sWindowRect& desktop, const sWindowRect& usable);
    // Tests: the decorations a window manager puts around the client area once the
    // window is shown (none before, as on X11): the frame's top-left stays where SetPos
    // put it, the client area lies inside the decorations.
    void SetDecorations(int left, int top, int right, int bottom);
    std::string Title() const;
    bool IsFullScreen() const;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::deque<sWindowEvent> m_Events;
    sWindowRect m_Desktop{0, 0, 1920, 1080};
    sWindowRect m_Usable{0, 0, 1920, 1040};
    int m_nX = 0;   // the frame's top-left
    int m_nY = 0;
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;   // decorations, while shown
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::string m_strTitle;
    bool m_bExists = false;
    bool m_bShown = false;
    bool m_bFullScreen = false;
    bool m_bMinimised = false;
    bool m_bMaximised = false;
    bool m_bResizable = false;
    bool m_bCreateFails = false;
    bool m_bWoken = false;
};

} // namespace tv
