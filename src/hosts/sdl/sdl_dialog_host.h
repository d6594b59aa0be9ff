#pragma once
// The dialog host on the SDL window: the composed dialog frames are shown through the
// window's presenter, and while a dialog is up the window's events become dialog
// events (keys by their virtual-key code, text input, the input method's composition,
// clicks in frame pixels) instead of reaching the game's key table. UI thread only.
#include <SDL.h>

#include <atomic>

#include "base/dialog_host.h"
#include "hosts/sdl/sdl_window.h"

namespace tv {

class cSdlDialogHost final : public cDialogHost {
public:
    explicit cSdlDialogHost(cSdlWindow& window) : m_Window(window) {}

    void BeginModal() override;
    void EndModal() override;
    void Backdrop(std::vector<uint32_t>& argb) override;
    void Show(const std::vector<uint32_t>& argb) override;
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

private:
    // Frame pixels to window coordinates and back.
    bool FrameToWindow(int& x, int& y) const;
    bool WindowToFrame(int& x, int& y) const;

    cSdlWindow& m_Window;
    std::vector<uint32_t> m_vLastShown;
    std::atomic<bool> m_bModal{false};
};

} // namespace tv
