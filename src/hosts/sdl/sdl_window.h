#pragma once
// The main window on SDL: an SDL window with its renderer and the presenter that
// shows the game's frames in it. SDL events become the window messages of
// base/window.h. Everything except Wake runs on the UI thread, and on X11 Wake makes
// no SDL call either: the UI thread's event wait watches the X connection and a wake
// line of the window's own, so no other thread ever talks to the display (whose loss
// is then always met on the UI thread).
#include <SDL.h>

#include <atomic>
#include <memory>

#include "hosts/sdl/sdl_presenter.h"
#include "base/window.h"

namespace tv {

// Whether SDL's chosen video driver shows nothing to anyone (offscreen, dummy), when it
// was not asked for by name (requested: SDL_VIDEODRIVER, may be null).
bool IsInvisibleVideoDriver(const char* driver, const char* requested);

class cSdlWindow final : public cPlatformWindow {
public:
    cSdlWindow();
    ~cSdlWindow() override;

    // SDL's video subsystem; false (with SDL's reason in error) when it cannot start,
    // or when it found no display and fell back to a driver that shows nothing (unless
    // SDL_VIDEODRIVER named that driver).
    static bool InitVideo(std::string& error);

    bool Create(int width, int height, int x, int y) override;
    void Destroy() override;
    bool Exists() const override { return m_pWindow != nullptr; }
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
    void ServeFrames() override;

    cSdlPresenter& Presenter() { return *m_pPresenter; }
    SDL_Window* Handle() const { return m_pWindow; }

    // The event this window pushes to end an event wait early.
    bool IsWakeEvent(const SDL_Event& event) const { return m_uWakeEvent != 0 && event.type == m_uWakeEvent; }

    // One SDL event as window messages (exposed for tests).
    void TranslateEvent(const SDL_Event& event, std::vector<sWindowEvent>& out);

private:
    void Borders(int& top, int& left, int& bottom, int& right) const;

    SDL_Window* m_pWindow = nullptr;
    SDL_Renderer* m_pRenderer = nullptr;
    std::unique_ptr<cSdlPresenter> m_pPresenter;
    uint32_t m_uWakeEvent = 0;
    std::atomic<bool> m_bWakePending{false};
    int m_nWakeFd = -1;                  // the wake line (an eventfd)
    std::atomic<int> m_nDisplayFd{-1};   // the X connection while the window exists
    bool m_bRedraw = false;
};

} // namespace tv
