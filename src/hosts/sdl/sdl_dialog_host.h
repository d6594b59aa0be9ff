#pragma once
// The dialog host on the SDL window: the composed dialog frames are shown through the
// window's presenter, and while a dialog is up the window's events become dialog
// events (keys by their virtual-key code, text input, the input method's composition,
// clicks in frame pixels) instead of reaching the game's key table. While the game
// window does not exist (the second start's question, the first errors) the dialogs
// are shown in a small window of the host's own, just the part of the frame they
// cover, at its size. UI thread only.
#include <SDL.h>

#include <atomic>

#include "base/dialog_host.h"
#include "hosts/sdl/sdl_window.h"

namespace tv {

class cSdlDialogHost final : public cDialogHost {
public:
    explicit cSdlDialogHost(cSdlWindow& window) : m_Window(window) {}
    ~cSdlDialogHost() override;
    cSdlDialogHost(const cSdlDialogHost&) = delete;
    cSdlDialogHost& operator=(const cSdlDialogHost&) = delete;

    bool ShowsWithoutGameWindow() const override;
    void BeginModal() override;
    void EndModal() override;
    void Backdrop(std::vector<uint32_t>& argb) override;
    void Show(const std::vector<uint32_t>& argb, const sWindowRect& dialogs) override;
    void Poll(std::vector<sUiEvent>& out) override;
    void Wait(uint32_t timeoutMs) override;
    void SetTextInput(bool on, const sWindowRect& caret) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& utf8) override;
    void WarpMouse(int x, int y) override;

    // Any thread: a dialog is up.
    bool IsModal() const { return m_bModal.load(); }

    // One SDL event as dialog events (exposed for tests).
    void Translate(const SDL_Event& event, std::vector<sUiEvent>& out);
    // The window the dialogs are shown in now: the game window, or the host's own.
    SDL_Window* ShownWindow() const;

private:
    // The window of the host's own, for dialogs while the game window does not exist:
    // it shows the part of the frame they cover, pixel for pixel.
    class cOwnWindow {
    public:
        ~cOwnWindow() { Close(); }
        // Shows that part of a 640 x 480 frame, sizing (or making) the window to it.
        bool Show(const std::vector<uint32_t>& argb, const sWindowRect& part);
        void Redraw();
        void Close();
        SDL_Window* Handle() const { return m_pWindow; }
        // The id of the window last made (kept once it is closed: its late events
        // are dropped); 0 before the first.
        uint32_t Id() const { return m_uId; }
        const sWindowRect& Part() const { return m_rcPart; }

    private:
        SDL_Window* m_pWindow = nullptr;
        SDL_Renderer* m_pRenderer = nullptr;
        SDL_Texture* m_pTexture = nullptr;
        sWindowRect m_rcPart;
        uint32_t m_uId = 0;
    };

    // Frame pixels to window coordinates and back.
    bool FrameToWindow(int& x, int& y) const;
    bool WindowToFrame(int& x, int& y) const;

    cSdlWindow& m_Window;
    cOwnWindow m_Own;
    bool m_bInOwnWindow = false;   // the dialogs up now are shown in m_Own
    bool m_bOwnFailed = false;     // it could not be made: the dialogs end as cancelled
    std::vector<uint32_t> m_vLastShown;
    std::atomic<bool> m_bModal{false};
};

} // namespace tv
