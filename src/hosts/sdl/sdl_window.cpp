#include "hosts/sdl/sdl_window.h"
#include "hosts/sdl/sdl_display_loss.h"
#include "hosts/sdl/sdl_input.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/sjis.h"
#include "base/window_messages.h"

namespace tv {

bool IsInvisibleVideoDriver(const char* driver, const char* requested)
{
    if (requested && *requested) return false;   // asked for by name (tests, captures)
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

cSdlWindow::cSdlWindow()
{
    m_pPresenter = std::make_unique<cSdlPresenter>([this] { Wake(); });
    m_nWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

cSdlWindow::~cSdlWindow()
{
    Destroy();
    if (m_nWakeFd >= 0) close(m_nWakeFd);
}

bool cSdlWindow::InitVideo(std::string& error)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    // The player's close of the window is one close: SDL would follow the window's
    // close event by a quit event of its own (the last window closed), which the window
    // and its boxes read as a second close, so the quit question came back after a No.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    PrepareDisplayWatch();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing: the game would run
    // where nobody sees it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsInvisibleVideoDriver(driver, std::getenv("SDL_VIDEODRIVER"))) {
        error = std::string("only SDL's \"") + driver + "\" video driver, which shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    WatchDisplayConnection();
    return true;
}

bool cSdlWindow::Create(int width, int height, int x, int y)
{
    std::string error;
    if (m_pWindow || !InitVideo(error)) return m_pWindow != nullptr;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");   // point sampling: pixels stay sharp
    m_pWindow = SDL_CreateWindow("", x, y, width, height, SDL_WINDOW_HIDDEN);
    if (!m_pWindow) return false;
    m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_ACCELERATED);
    if (!m_pRenderer) m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!m_pRenderer || !m_pPresenter->Attach(m_pWindow, m_pRenderer)) {
        Destroy();
        return false;
    }
    if (m_uWakeEvent == 0) {
        uint32_t type = SDL_RegisterEvents(1);
        m_uWakeEvent = type == static_cast<uint32_t>(-1) ? static_cast<uint32_t>(SDL_USEREVENT) : type;
    }
    SetPos(x, y);
    WatchDisplayConnection();
    WatchWindowLoss(m_pWindow);
    if (m_nWakeFd >= 0) m_nDisplayFd = DisplayConnectionFd(m_pWindow);
    return true;
}

void cSdlWindow::Destroy()
{
    // The window's own end is no loss.
    if (m_pWindow) WatchWindowLoss(nullptr);
    m_nDisplayFd = -1;
    m_pPresenter->Detach();
    if (m_pRenderer) SDL_DestroyRenderer(m_pRenderer);
    m_pRenderer = nullptr;
    if (m_pWindow) SDL_DestroyWindow(m_pWindow);
    m_pWindow = nullptr;
}

void cSdlWindow::Show(bool maximised)
{
    if (!m_pWindow) return;
    SDL_ShowWindow(m_pWindow);
    // The window manager's decorations (_NET_FRAME_EXTENTS) arrive with the events that
    // follow the map: taken in now, FrameRect reports them at once (start-up fits the
    // shown window's frame to the screen). The events wait in SDL's queue for PollEvents.
    SDL_PumpEvents();
    if (maximised) SDL_MaximizeWindow(m_pWindow);
    m_bRedraw = true;
}

bool cSdlWindow::IsShown() const
{
    return m_pWindow && (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_SHOWN) != 0;
}

void cSdlWindow::SetTitle(const std::string& sjisTitle)
{
    if (m_pWindow) SDL_SetWindowTitle(m_pWindow, SjisToUtf8Lossy(sjisTitle).c_str());
}

void cSdlWindow::SetFullScreen(bool on) { m_pPresenter->SetFullScreen(on); }

void cSdlWindow::SetResizable(bool on)
{
    if (m_pWindow) SDL_SetWindowResizable(m_pWindow, on ? SDL_TRUE : SDL_FALSE);
}

void cSdlWindow::Borders(int& top, int& left, int& bottom, int& right) const
{
    top = left = bottom = right = 0;
    if (m_pWindow && SDL_GetWindowBordersSize(m_pWindow, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
}

void cSdlWindow::SetPos(int x, int y)
{
    if (!m_pWindow) return;
    int top, left, bottom, right;
    Borders(top, left, bottom, right);
    SDL_SetWindowPosition(m_pWindow, x + left, y + top);
}

void cSdlWindow::SetClientSize(int width, int height)
{
    if (m_pWindow && width > 0 && height > 0) SDL_SetWindowSize(m_pWindow, width, height);
}

sWindowRect cSdlWindow::ClientRectOnScreen() const
{
    sWindowRect r;
    if (!m_pWindow) return r;
    int x, y, w, h;
    SDL_GetWindowPosition(m_pWindow, &x, &y);
    SDL_GetWindowSize(m_pWindow, &w, &h);
    return {x, y, x + w, y + h};
}

sWindowRect cSdlWindow::FrameRect() const
{
    sWindowRect r = ClientRectOnScreen();
    int top, left, bottom, right;
    Borders(top, left, bottom, right);
    return {r.nLeft - left, r.nTop - top, r.nRight + right, r.nBottom + bottom};
}

sWindowRect cSdlWindow::DesktopRect() const
{
    SDL_Rect b{0, 0, 640, 480};
    int display = m_pWindow ? SDL_GetWindowDisplayIndex(m_pWindow) : 0;
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &b) != 0) b = SDL_Rect{0, 0, 640, 480};
    return {b.x, b.y, b.x + b.w, b.y + b.h};
}

sWindowRect cSdlWindow::UsableRect() const
{
    SDL_Rect b;
    int display = m_pWindow ? SDL_GetWindowDisplayIndex(m_pWindow) : 0;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &b) != 0) return DesktopRect();
    return {b.x, b.y, b.x + b.w, b.y + b.h};
}

bool cSdlWindow::IsMinimised() const
{
    return m_pWindow && (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

bool cSdlWindow::IsMaximised() const
{
    return m_pWindow && (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_MAXIMIZED) != 0;
}

void cSdlWindow::TranslateEvent(const SDL_Event& e, std::vector<sWindowEvent>& out)
{
    if (e.type == SDL_QUIT) {
        out.push_back({WM_CLOSE, 0, 0});
        return;
    }
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        if (m_pWindow && e.key.windowID != SDL_GetWindowID(m_pWindow)) return;
        // The window procedure reads only Esc; the input layer keeps its own key
        // table from the scan code in lParam.
        uintptr_t vk = e.key.keysym.sym == SDLK_ESCAPE ? VK_ESCAPE : 0;
        intptr_t lParam = static_cast<intptr_t>(e.key.keysym.scancode);
        if (e.type == SDL_KEYDOWN && e.key.repeat != 0) lParam |= kKeyWasDown;
        out.push_back({e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, vk, lParam});
        return;
    }
    if (e.type != SDL_WINDOWEVENT) return;
    if (m_pWindow && e.window.windowID != SDL_GetWindowID(m_pWindow)) return;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE: out.push_back({WM_CLOSE, 0, 0}); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({WM_ACTIVATEAPP, 1, 0}); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({WM_ACTIVATEAPP, 0, 0}); break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
        out.push_back({WM_ACTIVATEAPP, 0, 0});
        break;
    case SDL_WINDOWEVENT_MAXIMIZED: out.push_back({WM_SIZE, SIZE_MAXIMIZED, 0}); break;
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back({WM_SIZE, SIZE_RESTORED, 0});
        out.push_back({WM_ACTIVATEAPP, 1, 0});
        break;
    case SDL_WINDOWEVENT_MOVED: out.push_back({WM_MOVE, 0, 0}); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push_back({WM_SIZE, IsMaximised() ? SIZE_MAXIMIZED : SIZE_RESTORED, 0});
        m_bRedraw = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        m_bRedraw = true;
        out.push_back({WM_PAINT, 0, 0});
        break;
    default: break;
    }
}

void cSdlWindow::PollEvents(std::vector<sWindowEvent>& out)
{
    m_bWakePending = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == m_uWakeEvent || NoteWindowSystemEvent(e)) continue;
        SdlInputFeedEvent(e);
        TranslateEvent(e, out);
    }
    EndRunIfWindowLost();
}

void cSdlWindow::WaitEvents(uint32_t timeoutMs)
{
    const int displayFd = m_nDisplayFd.load();
    if (displayFd < 0) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
        return;
    }
    // What the X library has read already is in SDL's queue after the pump; what
    // comes later wakes the poll, as does a wake.
    if (m_bWakePending.load()) return;
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    pollfd fds[2] = {{m_nWakeFd, POLLIN, 0}, {displayFd, POLLIN, 0}};
    poll(fds, 2, static_cast<int>(timeoutMs));
    uint64_t count = 0;
    while (read(m_nWakeFd, &count, sizeof count) > 0) {
    }
}

void cSdlWindow::Wake()
{
    if (m_uWakeEvent == 0 || m_bWakePending.exchange(true)) return;
    if (m_nDisplayFd.load() >= 0) {
        const uint64_t one = 1;
        if (write(m_nWakeFd, &one, sizeof one) < 0) {
            // The line is full (it holds wakes not yet taken): the wait ends anyway.
        }
        return;
    }
    SDL_Event e;
    SDL_zero(e);
    e.type = m_uWakeEvent;
    SDL_PushEvent(&e);
}

void cSdlWindow::ServeFrames()
{
    m_pPresenter->ServeUi(m_bRedraw);
    m_bRedraw = false;
}

} // namespace tv
