#include "hosts/sdl/sdl_dialog_host.h"

#include "base/input_state.h"
#include "base/presenter.h"
#include "hosts/sdl/sdl_input.h"
#include "base/window_messages.h"

namespace tv {

void cSdlDialogHost::BeginModal()
{
    // The drawing-mode dialog comes before the game shows its window.
    if (m_Window.Exists() && !m_Window.IsShown()) m_Window.Show(false);
    SDL_StopTextInput();
    m_bModal = true;
}

void cSdlDialogHost::EndModal()
{
    m_bModal = false;
    SDL_StopTextInput();
    m_vLastShown.clear();
    m_Window.Presenter().EndOverlay();
}

void cSdlDialogHost::Backdrop(std::vector<uint32_t>& argb) { m_Window.Presenter().CopyShown(argb); }

void cSdlDialogHost::Show(const std::vector<uint32_t>& argb)
{
    m_vLastShown = argb;
    m_Window.Presenter().ShowOverlay(argb);
}

bool cSdlDialogHost::FrameToWindow(int& x, int& y) const
{
    SDL_Window* w = m_Window.Handle();
    SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
    int ow = 0, oh = 0, ww = 0, wh = 0;
    if (!r || SDL_GetRendererOutputSize(r, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
    SDL_GetWindowSize(w, &ww, &wh);
    const SDL_Rect d = cSdlPresenter::FrameDestination(ow, oh, m_Window.Presenter().CurrentScale());
    x = static_cast<int>((d.x + static_cast<int64_t>(x) * d.w / kPresentWidth) * ww / ow);
    y = static_cast<int>((d.y + static_cast<int64_t>(y) * d.h / kPresentHeight) * wh / oh);
    return true;
}

bool cSdlDialogHost::WindowToFrame(int& x, int& y) const
{
    SDL_Window* w = m_Window.Handle();
    SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
    int ow = 0, oh = 0, ww = 0, wh = 0;
    if (!r || SDL_GetRendererOutputSize(r, &ow, &oh) != 0) return false;
    SDL_GetWindowSize(w, &ww, &wh);
    if (ww <= 0 || wh <= 0) return false;
    const SDL_Rect d = cSdlPresenter::FrameDestination(ow, oh, m_Window.Presenter().CurrentScale());
    if (d.w <= 0 || d.h <= 0) return false;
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
        if ((e.motion.state & SDL_BUTTON_LMASK) == 0) return;
        u.eKind = eUiEventKind::MouseMove;
        u.nX = e.motion.x;
        u.nY = e.motion.y;
        if (WindowToFrame(u.nX, u.nY)) out.push_back(u);
        return;
    case SDL_MOUSEWHEEL: {
        u.eKind = eUiEventKind::Wheel;
        u.nWheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        SDL_GetMouseState(&u.nX, &u.nY);
        if (WindowToFrame(u.nX, u.nY)) out.push_back(u);
        return;
    }
    default: break;
    }
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            u.eKind = eUiEventKind::Close;
            out.push_back(u);
            return;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            if (!m_vLastShown.empty()) m_Window.Presenter().ShowOverlay(m_vLastShown);
        }
        std::vector<sWindowEvent> messages;
        m_Window.TranslateEvent(e, messages);
        for (const sWindowEvent& m : messages) {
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
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (m_Window.IsWakeEvent(e)) continue;
        Translate(e, out);
    }
}

void cSdlDialogHost::Wait(uint32_t timeoutMs) { SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)); }

void cSdlDialogHost::SetTextInput(bool on, const sWindowRect& caret)
{
    if (!on) {
        SDL_StopTextInput();
        return;
    }
    int x = caret.nLeft, y = caret.nTop, r = caret.nRight, b = caret.nBottom;
    if (FrameToWindow(x, y) && FrameToWindow(r, b)) {
        SDL_Rect rect{x, y, r - x > 0 ? r - x : 1, b - y > 0 ? b - y : 1};
        SDL_SetTextInputRect(&rect);
    }
    SDL_StartTextInput();
}

std::string cSdlDialogHost::ClipboardText()
{
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string out = text;
    SDL_free(text);
    return out;
}

void cSdlDialogHost::SetClipboardText(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

void cSdlDialogHost::WarpMouse(int x, int y)
{
    if (m_Window.Handle() && FrameToWindow(x, y)) SDL_WarpMouseInWindow(m_Window.Handle(), x, y);
}

} // namespace tv
