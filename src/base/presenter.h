#pragma once
// The presenter: where a finished frame leaves the game and reaches the display.
//
// The game thread composes each frame in a software device and hands it over here as
// 640 x 480 pixels of 32-bit ARGB (0xAARRGGBB in a uint32_t; alpha is ignored), already
// converted from the back buffer's format, with the palette applied at 8 bits. The
// presenter copies the pixels before PresentFrame returns (or takes them over, with
// PresentTakenFrame), so the caller may draw the next frame at once. The SDL presenter passes the copy to the UI thread through one
// mailbox; the headless presenter keeps it for tests to read back.
//
// The display mode is never changed. The presenter reports what the display runs at,
// and the graphics layer decides from it (vertical sync only at 60 Hz).
#include <atomic>
#include <cstdint>
#include <vector>

namespace tv {

constexpr int kPresentWidth = 640;
constexpr int kPresentHeight = 480;

class cPresenter {
public:
    virtual ~cPresenter() = default;

    // Game thread. pitch is in pixels (>= width). Returns false when the display cannot
    // take frames now (the counterpart of a lost device); the caller restores and retries
    // on a later frame.
    virtual bool PresentFrame(const uint32_t* argb, int width, int height, int pitch) = 0;
    // PresentFrame for a whole frame (width * height pixels, pitch = width) that the
    // caller gives up: a presenter may keep the pixels as they are and hand back storage
    // of its own in argb, contents unspecified, so that the frame is not copied once
    // more. By default the copy of PresentFrame. Pixels kept so stay where they are,
    // unchanged, until this presenter's next PresentFrame or PresentTakenFrame, and the
    // caller may read them until then or until it uninstalls the presenter.
    virtual bool PresentTakenFrame(std::vector<uint32_t>& argb, int width, int height)
    {
        return PresentFrame(argb.data(), width, height, width);
    }

    // Refresh rate of the display the window is on, in Hz (0 when unknown).
    virtual int RefreshRateHz() = 0;
    // Colour depth of the window's pixels in bits, where a game in a window must match
    // the desktop's. Every presenter converts the frame from the back buffer's depth to
    // its window's own format, so a window takes 16 bits as readily as 32: it stands at
    // 32 (what an automatic choice takes) until start-up asks for the game's depth.
    int DesktopDepth() const { return m_nDesktopDepth.load(); }
    // false, leaving the depth as it is, for a depth no window takes (only 16 and 32 do).
    bool TakeDesktopDepth(int bpp)
    {
        if (bpp != 16 && bpp != 32) return false;
        m_nDesktopDepth.store(bpp);
        return true;
    }
    // Size of the window's drawing area in frame pixels (the frame is scaled to the window,
    // so this is the frame size: 640 x 480).
    virtual void ClientSize(int& width, int& height) = 0;

    // Pace presentation by the display's vertical blank (true) or present at once (false).
    virtual void SetVSync(bool on) = 0;
    // Blocks until the next vertical blank (returns at once when there is none to wait for).
    virtual void WaitForVerticalBlank() = 0;

    // Dialog mode: system windows (message boxes, dialogs) can be shown over a full-screen
    // display. Returns false when the mode cannot be entered.
    virtual bool SetDialogMode(bool on) = 0;
    virtual void SetCursorVisible(bool visible) = 0;

    // Desktop full screen (scaled) or a window. The display mode is never changed.
    virtual void SetFullScreen(bool on) = 0;
    virtual bool IsFullScreen() = 0;
    // A window whose picture fills its client area keeping the aspect (the resizable
    // window) rather than growing in whole steps. Presenters that do not scale ignore it.
    virtual void SetFillsWindow(bool /*on*/) {}
    // Minimise without activating (a full-screen display that lost its device).
    virtual void Minimize() = 0;
    // Show the window normally again (the full-screen display after its device came back).
    virtual void ShowNormal() = 0;

private:
    std::atomic<int> m_nDesktopDepth{32};
};

// Blocks until the next refresh of a display at hz strictly after now on the program
// clock: refresh n falls at ceil(n * 1000 / hz) ms, slept to in one wait. Returns at
// once for hz <= 0 or when the calling thread's stop is set.
void WaitForNextRefresh(int hz);

// The presenter in use; null until the program or a test installs one. The object must
// outlive its use; SetPresenter(nullptr) uninstalls.
inline std::atomic<cPresenter*> g_pPresenter{nullptr};
// Told of the presenter that is about to be replaced or uninstalled, while it is still
// installed: whoever reads a frame it took lets go of it here.
inline std::atomic<void (*)(cPresenter*)> g_pfnPresenterLeaving{nullptr};
inline void SetPresenter(cPresenter* presenter)
{
    cPresenter* old = g_pPresenter.load();
    if (old && old != presenter)
        if (void (*leaving)(cPresenter*) = g_pfnPresenterLeaving.load()) leaving(old);
    g_pPresenter.store(presenter);
}
inline cPresenter* GetPresenter() { return g_pPresenter.load(); }

} // namespace tv
