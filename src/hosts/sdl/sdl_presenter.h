#pragma once
// The presenter on an SDL window. The game thread's PresentFrame copies the frame
// into one mailbox (the newest frame wins) and wakes the UI thread; only the UI
// thread touches the renderer: ServeUi uploads the newest frame into a streaming
// texture and shows it scaled (see CurrentScale), and shows the last frame again when the window was
// exposed. With vertical sync on, PresentFrame waits until the UI thread has shown
// that frame, bounded, and never past a stop or the UI's closing.
//
// Captures (screenshots): a frame asked for by its presentation number is read back
// from the renderer as it is shown and written as a 24-bit BMP. Its PresentFrame waits
// until the UI thread has shown it (bounded like the vertical-sync wait, but longer),
// so no newer frame takes its place in the mailbox.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/presenter.h"
#include "hosts/sdl/sdl_full_screen.h"

namespace tv {

class cSdlPresenter final : public cPresenter {
public:
    enum class eScale { Integer, Aspect };

    // wake: ends the UI thread's event wait (thread-safe).
    explicit cSdlPresenter(std::function<void()> wake);
    ~cSdlPresenter() override;

    // UI thread: the window's renderer exists / is about to go.
    bool Attach(SDL_Window* window, SDL_Renderer* renderer);
    void Detach();
    // UI thread: show the newest frame; with redraw, show the last one again too.
    void ServeUi(bool redraw);
    // UI thread, for the dialogs: the frame shown last; a composed frame shown now in
    // its place; the game's own frame back.
    void CopyShown(std::vector<uint32_t>& argb) const;
    void ShowOverlay(const std::vector<uint32_t>& argb);
    void EndOverlay();

    bool PresentFrame(const uint32_t* argb, int width, int height, int pitch) override;
    bool PresentTakenFrame(std::vector<uint32_t>& argb, int width, int height) override;
    int RefreshRateHz() override;
    void ClientSize(int& width, int& height) override;
    void SetVSync(bool on) override;
    void WaitForVerticalBlank() override;
    bool SetDialogMode(bool on) override;
    void SetCursorVisible(bool visible) override;
    void SetFullScreen(bool on) override;
    bool IsFullScreen() override;
    void Minimize() override;
    void ShowNormal() override;

    void SetFillsWindow(bool on) override;

    // How the frame is scaled now: in full screen and in the resizable window it fills
    // the drawing area keeping its aspect (nearest sampling keeps the pixels sharp);
    // in another window (maximised or sized) it is shown in whole steps where one fits,
    // so every pixel stays the same size. Any thread.
    eScale CurrentScale() const
    {
        return m_bFullScreen.load() || m_bFillsWindow.load() ? eScale::Aspect : eScale::Integer;
    }
    // The destination of the frame in a drawing area of width x height.
    static SDL_Rect FrameDestination(int width, int height, eScale scale);

    uint64_t ShownFrames() const { return m_uShownSeq.load(); }

    // Before the run: frame number `frame` (1 = the first frame handed over) is to be
    // written to `path` when it is shown.
    void RequestCapture(uint64_t frame, std::string path);
    // After the run: the captures asked for that were not written ("path (frame n): why").
    std::vector<std::string> FailedCaptures() const;

    // Bound of the wait for a captured frame to be shown.
    static constexpr uint32_t kCaptureWaitBoundMs = 10000;

    // Bound of the vertical-sync wait for one frame.
    static constexpr uint32_t kVSyncWaitBoundMs = 100;

private:
    // After a frame went into the mailbox: wakes the UI thread, waits for the frame's
    // present where vertical sync or a capture asks it.
    void AfterPost(uint64_t seq, bool capture);

    struct sCapture {
        uint64_t uFrame = 0;
        std::string strPath;
        std::string strError;   // empty while pending or once written
        bool bDone = false;
    };

    // Shows the texture; with capture, reads the shown frame back before the present.
    void Render(sCapture* capture = nullptr);
    bool IsCaptureFrame(uint64_t seq) const;

    std::function<void()> m_fnWake;
    SDL_Window* m_pWindow = nullptr;       // UI thread
    SDL_Renderer* m_pRenderer = nullptr;   // UI thread
    SDL_Texture* m_pTexture = nullptr;     // UI thread
    std::vector<uint32_t> m_vShown;        // UI thread: the frame in the texture

    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::vector<uint32_t> m_vMailbox;      // under m_Mutex
    uint64_t m_uPostedSeq = 0;             // under m_Mutex
    std::atomic<uint64_t> m_uShownSeq{0};
    std::atomic<bool> m_bAttached{false};
    std::atomic<bool> m_bVSync{false};
    std::atomic<bool> m_bVSyncApplied{false};
    std::atomic<bool> m_bFullScreen{false};
    std::atomic<bool> m_bFullScreenApplied{false};
    cDesktopFullScreen m_FullScreen;       // UI thread
    std::atomic<bool> m_bFillsWindow{false};
    std::atomic<bool> m_bCursor{true};
    std::atomic<bool> m_bMinimizeRequest{false};
    std::atomic<bool> m_bShowNormalRequest{false};
    std::atomic<int> m_nRefreshHz{0};
    std::vector<sCapture> m_vCaptures;     // set before the run; written by the UI thread, under m_Mutex
};

} // namespace tv
