#pragma once
// The SDL dialog host as the program installs it, reading back on the UI thread what
// the window that shows the dialogs holds after each dialog frame (the game window, or
// the host's own before it exists), so that a test looks for the words a player sees
// there. It also counts the times a dialog opened and closed, the frames shown and the
// key events the dialogs were given.
#include <SDL.h>

#include <atomic>
#include <functional>
#include <vector>

#include "base/dialog_host.h"
#include "hosts/sdl/sdl_dialog_host.h"
#include "hosts/sdl/sdl_window.h"

namespace tv::test {

class cReadBackHost final : public cDialogHost {
public:
    // seen: each picture read back, width pixels wide, and the window it was read from,
    // on the UI thread.
    using Seen = std::function<void(const std::vector<uint32_t>& pixels, int width, SDL_Window* from)>;
    cReadBackHost(cSdlWindow& window, Seen seen) : m_Inner(window), m_fnSeen(std::move(seen)) {}

    bool ShowsWithoutGameWindow() const override { return m_Inner.ShowsWithoutGameWindow(); }
    void BeginModal() override
    {
        ++m_nOpened;
        m_Inner.BeginModal();
    }
    void EndModal() override
    {
        m_Inner.EndModal();
        ++m_nClosed;
    }
    void Backdrop(std::vector<uint32_t>& argb) override { m_Inner.Backdrop(argb); }
    void Show(const std::vector<uint32_t>& argb, const sWindowRect& dialogs) override
    {
        m_Inner.Show(argb, dialogs);
        ++m_nShown;
        SDL_Window* window = m_Inner.ShownWindow();
        SDL_Renderer* r = window ? SDL_GetRenderer(window) : nullptr;
        int w = 0, h = 0;
        if (!r || SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return;
        std::vector<uint32_t> seen(static_cast<size_t>(w) * static_cast<size_t>(h));
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, seen.data(), w * 4) != 0) return;
        for (uint32_t& p : seen) p |= 0xFF000000u;
        m_fnSeen(seen, w, window);
    }
    void Poll(std::vector<sUiEvent>& out) override
    {
        const size_t before = out.size();
        m_Inner.Poll(out);
        for (size_t i = before; i < out.size(); ++i)
            if (out[i].eKind == eUiEventKind::KeyDown || out[i].eKind == eUiEventKind::KeyUp) ++m_nKeys;
    }
    void Wait(uint32_t ms) override { m_Inner.Wait(ms); }
    void SetTextInput(bool on, const sWindowRect& caret) override { m_Inner.SetTextInput(on, caret); }
    std::string ClipboardText() override { return m_Inner.ClipboardText(); }
    void SetClipboardText(const std::string& utf8) override { m_Inner.SetClipboardText(utf8); }
    void WarpMouse(int x, int y) override { m_Inner.WarpMouse(x, y); }

    std::atomic<int> m_nOpened{0};
    std::atomic<int> m_nClosed{0};
    std::atomic<int> m_nShown{0};
    std::atomic<int> m_nKeys{0};

private:
    cSdlDialogHost m_Inner;
    Seen m_fnSeen;
};

} // namespace tv::test
