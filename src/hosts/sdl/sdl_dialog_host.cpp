/*
 * Puts dialog frames on the screen and turns SDL events into dialog events while a dialog is up.
 * BeginModal chooses between the game window's overlay and a small separate window, and
 * m_bInOwnWindow keeps that choice for drawing, coordinate mapping and clean-up until EndModal.
 * Poll drains SDL's queue through Translate, which maps mouse positions back to frame pixels. A
 * frame that could not be shown in the separate window is only noted by Show; the next Poll
 * reports it as a dismissal.
 */
#include "hosts/sdl/sdl_dialog_host.h"

#include <algorithm>

#include "base/input_state.h"
#include "base/presenter.h"
#include "hosts/sdl/sdl_display_loss.h"
#include "hosts/sdl/sdl_input.h"
#include "base/window_messages.h"

namespace tv {

bool cSdlDialogHost::cOwnWindow::Show(const std::vector<uint32_t>& argb, const sWindowRect& part)
{
    // Clipping keeps the upload below inside the frame: a part from -10 to 650 across becomes 0 to
    // 640.
    const sWindowRect r{std::max(part.nLeft, 0), std::max(part.nTop, 0), std::min(part.nRight, kPresentWidth),
                        std::min(part.nBottom, kPresentHeight)};
    // With nothing to draw, a window already up keeps its picture and counts as success; before
    // the first window it is a failure, which ends the dialog.
    if (r.Width() <= 0 || r.Height() <= 0 || argb.size() < static_cast<size_t>(kPresentWidth) * kPresentHeight)
        return m_pWindow != nullptr;
    if (!m_pWindow) {
        // Created hidden, so that a window whose renderer cannot be made is never seen.
        m_pWindow = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, r.Width(), r.Height(),
                                     SDL_WINDOW_HIDDEN);
        if (!m_pWindow) return false;
        m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, 0);
        if (!m_pRenderer) m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!m_pRenderer) {
            Close();
            return false;
        }
        m_uId = SDL_GetWindowID(m_pWindow);
        SDL_ShowWindow(m_pWindow);
        SDL_RaiseWindow(m_pWindow);
    }
    // The texture has exactly the part's size. A part that only moves within the frame keeps
    // texture and window; a new size replaces the texture and centres the window again.
    if (!m_pTexture || r.Width() != m_rcPart.Width() || r.Height() != m_rcPart.Height()) {
        if (m_pTexture) SDL_DestroyTexture(m_pTexture);
        SDL_SetWindowSize(m_pWindow, r.Width(), r.Height());
        SDL_SetWindowPosition(m_pWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        m_pTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       r.Width(), r.Height());
        // The old texture is already destroyed here, so everything is closed and a later call
        // starts again from a new window.
        if (!m_pTexture) {
            Close();
            return false;
        }
    }
    m_rcPart = r;
    // The source starts at the part's first pixel but steps by whole frame rows: for left 100 and
    // top 50 it is pixel 50 * 640 + 100 = 32100, with a pitch of 2560 bytes.
    SDL_UpdateTexture(m_pTexture, nullptr, argb.data() + static_cast<size_t>(r.nTop) * kPresentWidth + r.nLeft,
                      kPresentWidth * static_cast<int>(sizeof(uint32_t)));
    Redraw();
    return true;
}

void cSdlDialogHost::cOwnWindow::Redraw()
{
    // The texture keeps the last upload, so an exposed window is repainted without a new frame.
    if (!m_pRenderer || !m_pTexture) return;
    SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, nullptr);
    SDL_RenderPresent(m_pRenderer);
}

void cSdlDialogHost::cOwnWindow::Close()
{
    // The texture goes before its renderer, which would free it too, and the window last. Cleared
    // pointers make a second call harmless, as when the destructor follows EndModal; m_uId stays.
    if (m_pTexture) SDL_DestroyTexture(m_pTexture);
    if (m_pRenderer) SDL_DestroyRenderer(m_pRenderer);
    if (m_pWindow) SDL_DestroyWindow(m_pWindow);
    m_pTexture = nullptr;
    m_pRenderer = nullptr;
    m_pWindow = nullptr;
    m_rcPart = {};
}

cSdlDialogHost::~cSdlDialogHost() = default;

bool cSdlDialogHost::ShowsWithoutGameWindow() const { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void cSdlDialogHost::BeginModal()
{
    m_bInOwnWindow = !m_Window.Exists();
    // A failure in an earlier dialog must not dismiss this one.
    m_bOwnFailed = false;
    // The drawing-mode dialog comes before the game shows its window.
    if (m_Window.Exists() && !m_Window.IsShown()) m_Window.Show(false);
    SDL_StopTextInput();
    m_bModal = true;
}

void cSdlDialogHost::EndModal()
{
    m_bModal = false;
    SDL_StopTextInput();
    // Once empty, a late expose event cannot bring the overlay back.
    m_vLastShown.clear();
    if (m_bInOwnWindow) m_Own.Close();
    else m_Window.Presenter().EndOverlay();
    m_bInOwnWindow = false;
}

void cSdlDialogHost::Backdrop(std::vector<uint32_t>& argb)
{
    if (m_bInOwnWindow) argb.clear();   // black: only the dialogs are shown
    else m_Window.Presenter().CopyShown(argb);
}

void cSdlDialogHost::Show(const std::vector<uint32_t>& argb, const sWindowRect& dialogs)
{
    m_vLastShown = argb;
    if (!m_bInOwnWindow) {
        m_Window.Presenter().ShowOverlay(argb);
    } else if (!m_Own.Show(argb, dialogs)) {
        // Stays set until the next BeginModal, even if a later frame could be shown.
        m_bOwnFailed = true;
    }
}

SDL_Window* cSdlDialogHost::ShownWindow() const { return m_bInOwnWindow ? m_Own.Handle() : m_Window.Handle(); }

bool cSdlDialogHost::FrameToWindow(int& x, int& y) const
{
    if (m_bInOwnWindow) {
        if (!m_Own.Handle()) return false;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(m_Own.Handle(), &ww, &wh);
        const sWindowRect& part = m_Own.Part();
        if (part.Width() <= 0 || part.Height() <= 0) return false;
        // For a part starting at 100 and 300 wide, in a window 300 wide, frame x 150 becomes 50.
        x = (x - part.nLeft) * ww / part.Width();
        y = (y - part.nTop) * wh / part.Height();
        return true;
    }
    SDL_Window* w = m_Window.Handle();
    SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
    int ow = 0, oh = 0, ww = 0, wh = 0;
    // Output pixels and window coordinates can differ on a high-density display, so both sizes are
    // needed. On false, x and y are unchanged.
    if (!r || SDL_GetRendererOutputSize(r, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
    SDL_GetWindowSize(w, &ww, &wh);
    const SDL_Rect d = cSdlPresenter::FrameDestination(ow, oh, m_Window.Presenter().CurrentScale());
    // Were the destination 960 wide at 160, with output and window both 1280 wide, frame x 320
    // would give 160 + 320 * 960 / 640 = 640.
    x = static_cast<int>((d.x + static_cast<int64_t>(x) * d.w / kPresentWidth) * ww / ow);
    y = static_cast<int>((d.y + static_cast<int64_t>(y) * d.h / kPresentHeight) * wh / oh);
    return true;
}

bool cSdlDialogHost::WindowToFrame(int& x, int& y) const
{
    if (m_bInOwnWindow) {
        if (!m_Own.Handle()) return false;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(m_Own.Handle(), &ww, &wh);
        if (ww <= 0 || wh <= 0) return false;
        const sWindowRect& part = m_Own.Part();
        x = part.nLeft + x * part.Width() / ww;
        y = part.nTop + y * part.Height() / wh;
        return true;
    }
    SDL_Window* w = m_Window.Handle();
    SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
    int ow = 0, oh = 0, ww = 0, wh = 0;
    if (!r || SDL_GetRendererOutputSize(r, &ow, &oh) != 0) return false;
    SDL_GetWindowSize(w, &ww, &wh);
    if (ww <= 0 || wh <= 0) return false;
    const SDL_Rect d = cSdlPresenter::FrameDestination(ow, oh, m_Window.Presenter().CurrentScale());
    if (d.w <= 0 || d.h <= 0) return false;
    // The inverse of FrameToWindow: window x 640 in that example gives 480 past the left edge,
    // then 480 * 640 / 960 = 320. Points in the border are not clamped and can come out negative
    // or past the frame.
    const int64_t px = static_cast<int64_t>(x) * ow / ww - d.x;
    const int64_t py = static_cast<int64_t>(y) * oh / wh - d.y;
    x = static_cast<int>(px * kPresentWidth / d.w);
    y = static_cast<int>(py * kPresentHeight / d.h);
    return true;
}

void cSdlDialogHost::Translate(const SDL_Event& e, std::vector<sUiEvent>& out)
{
    sUiEvent u;
    switch (e.type) {
    case SDL_QUIT:
        u.eKind = eUiEventKind::Close;
        out.push_back(u);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        u.eKind = e.type == SDL_KEYDOWN ? eUiEventKind::KeyDown : eUiEventKind::KeyUp;
        u.nKey = VirtualKeyFromScancode(e.key.keysym.scancode);
        u.bRepeat = e.key.repeat != 0;
        u.bShift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        u.bCtrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        // Keys without a virtual-key code are dropped.
        if (u.nKey != 0) out.push_back(u);
        return;
    case SDL_TEXTINPUT:
        u.eKind = eUiEventKind::Text;
        u.strUtf8 = e.text.text;
        out.push_back(u);
        return;
    case SDL_TEXTEDITING:
        u.eKind = eUiEventKind::Composition;
        u.strUtf8 = e.edit.text;
        out.push_back(u);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) return;
        u.eKind = e.type == SDL_MOUSEBUTTONDOWN ? eUiEventKind::MouseDown : eUiEventKind::MouseUp;
        u.nX = e.button.x;
        u.nY = e.button.y;
        u.nClicks = e.button.clicks;
        if (WindowToFrame(u.nX, u.nY)) out.push_back(u);
        return;
    case SDL_MOUSEMOTION:
        // Movement matters only as a drag with the left button held.
        if ((e.motion.state & SDL_BUTTON_LMASK) == 0) return;
        u.eKind = eUiEventKind::MouseMove;
        u.nX = e.motion.x;
        u.nY = e.motion.y;
        if (WindowToFrame(u.nX, u.nY)) out.push_back(u);
        return;
    case SDL_MOUSEWHEEL: {
        u.eKind = eUiEventKind::Wheel;
        // A flipped wheel reports the opposite sign: -1 becomes 1 again.
        u.nWheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        // This is the pointer's current place, which may have changed since the wheel turned.
        SDL_GetMouseState(&u.nX, &u.nY);
        if (WindowToFrame(u.nX, u.nY)) out.push_back(u);
        return;
    }
    default: break;
    }
    // Tested before the general window case, which would pass these events to the game window's
    // translation.
    if (e.type == SDL_WINDOWEVENT && m_Own.Id() != 0 && e.window.windowID == m_Own.Id()) {
        // The box's own window: its close is the box's cancel; nothing else of it
        // concerns the game window, nor anything once it is gone.
        if (!m_Own.Handle()) return;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            u.eKind = eUiEventKind::Close;
            out.push_back(u);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            m_Own.Redraw();
        }
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            u.eKind = eUiEventKind::Close;
            out.push_back(u);
            return;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The overlay is drawn again from the kept frame, as no new one need come from the
            // dialog.
            if (!m_vLastShown.empty()) m_Window.Presenter().ShowOverlay(m_vLastShown);
        }
        std::vector<sWindowEvent> messages;
        m_Window.TranslateEvent(e, messages);
        for (const sWindowEvent& m : messages) {
            // Closing and repainting are handled above; other messages go on wrapped for the
            // dialog's caller.
            if (m.uMessage == WM_CLOSE || m.uMessage == WM_PAINT) continue;
            sUiEvent w;
            w.eKind = eUiEventKind::Window;
            w.window = m;
            out.push_back(w);
        }
        return;
    }
    // Devices coming and going still reach the input layer; keys never do.
    SdlInputFeedEvent(e);
}

void cSdlDialogHost::Poll(std::vector<sUiEvent>& out)
{
    // Returns before touching SDL's queue, and repeats the dismissal at each poll until the dialog
    // ends.
    if (m_bOwnFailed) {
        // Nobody can see the dialog: it ends as cancelled.
        sUiEvent dismiss;
        dismiss.eKind = eUiEventKind::Dismiss;
        out.push_back(dismiss);
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Wake events only end a wait. NoteWindowSystemEvent records destroyed windows, which the
        // checks after the loop rely on.
        if (m_Window.IsWakeEvent(e) || NoteWindowSystemEvent(e)) continue;
        Translate(e, out);
    }
    // A dialog in a window that is gone is no dialog: in the game window the run ends
    // as without it; the host's own window gone is the box's close (its cancel).
    EndRunIfWindowLost();
    if (m_bInOwnWindow && m_Own.Handle() && IsWindowGone(m_Own.Handle())) {
        sUiEvent close;
        close.eKind = eUiEventKind::Close;
        out.push_back(close);
    }
}

// With a null event SDL leaves what arrived in the queue, for Poll to fetch.
void cSdlDialogHost::Wait(uint32_t timeoutMs) { SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)); }

void cSdlDialogHost::SetTextInput(bool on, const sWindowRect& caret)
{
    if (!on) {
        SDL_StopTextInput();
        return;
    }
    // Both corners are mapped so the rectangle follows the scaling; a caret of no width, 200 to
    // 200, still gets 1. If mapping fails, text input starts without a new rectangle.
    int x = caret.nLeft, y = caret.nTop, r = caret.nRight, b = caret.nBottom;
    if (FrameToWindow(x, y) && FrameToWindow(r, b)) {
        SDL_Rect rect{x, y, r - x > 0 ? r - x : 1, b - y > 0 ? b - y : 1};
        SDL_SetTextInputRect(&rect);
    }
    SDL_StartTextInput();
}

std::string cSdlDialogHost::ClipboardText()
{
    // SDL allocates this string, so it is copied and then released with SDL_free; null gives an
    // empty text.
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string out = text;
    SDL_free(text);
    return out;
}

void cSdlDialogHost::SetClipboardText(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

void cSdlDialogHost::WarpMouse(int x, int y)
{
    // Does nothing while there is no game window.
    if (m_Window.Handle() && FrameToWindow(x, y)) SDL_WarpMouseInWindow(m_Window.Handle(), x, y);
}

} // namespace tv
