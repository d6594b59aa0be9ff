/*
 * Carries frames from the game thread to the window. PresentFrame or PresentTakenFrame fills the
 * mailbox and raises m_uPostedSeq; ServeUi on the UI thread swaps the mailbox out, draws it and
 * sets m_uShownSeq to the same number, which ends a wait in AfterPost. A difference between the
 * two numbers means that a frame is pending. Window requests go the same way: a setter stores an
 * atomic flag and ServeUi acts on it. Until Attach succeeds, frames still enter the mailbox, but
 * nothing is drawn and no one waits.
 */
#include "hosts/sdl/sdl_presenter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>   // the chrono durations; <chrono> does not build under CP932

#include "base/clock.h"
#include "platform/gfx/bmp_decoder.h"
#include "base/thread_context.h"

namespace tv {

// Both buffers start as opaque black at the full frame size. They stay that size, so they can be
// swapped and uploaded without a check.
cSdlPresenter::cSdlPresenter(std::function<void()> wake)
    : m_fnWake(std::move(wake)),
      m_vShown(static_cast<size_t>(kPresentWidth) * kPresentHeight, 0xFF000000u),
      m_vMailbox(static_cast<size_t>(kPresentWidth) * kPresentHeight, 0xFF000000u)
{
}

cSdlPresenter::~cSdlPresenter() { Detach(); }

// Detaching first lets a second Attach replace the old texture. On failure m_pRenderer is null
// again, which is what ServeUi and the overlay methods test. The window and renderer stay the
// caller's; only the texture is owned here.
bool cSdlPresenter::Attach(SDL_Window* window, SDL_Renderer* renderer)
{
    Detach();
    m_pWindow = window;
    m_pRenderer = renderer;
    m_pTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kPresentWidth, kPresentHeight);
    if (!m_pTexture) {
        m_pWindow = nullptr;
        m_pRenderer = nullptr;
        return false;
    }
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) m_nRefreshHz = mode.refresh_rate;
    m_bAttached = true;
    return true;
}

// Must run while the renderer still exists, because destroying a renderer frees its textures too.
// The flag is cleared before the notify, so a thread woken in AfterPost finds it false and leaves.
void cSdlPresenter::Detach()
{
    m_bAttached = false;
    if (m_pTexture) SDL_DestroyTexture(m_pTexture);
    m_pTexture = nullptr;
    m_pRenderer = nullptr;
    m_pWindow = nullptr;
    m_Cond.notify_all();
}

// Centres the frame in the area. For a frame of 640x480 in 1920x1080 the whole-step factor is
// min(3, 2) = 2: Integer gives 1280x960 at (320, 60), while Aspect takes the full height and gives
// 1440x1080 at (240, 0). The proportions are compared by 64-bit cross products, which avoids
// rounding and overflow.
SDL_Rect cSdlPresenter::FrameDestination(int width, int height, eScale scale)
{
    SDL_Rect r{0, 0, kPresentWidth, kPresentHeight};
    if (width <= 0 || height <= 0) return r;
    // An area smaller than the frame gives 0, and Integer then falls back to the aspect fit, which
    // shrinks the frame.
    int factor = std::min(width / kPresentWidth, height / kPresentHeight);
    if (scale == eScale::Integer && factor >= 1) {
        r.w = kPresentWidth * factor;
        r.h = kPresentHeight * factor;
    } else if (static_cast<int64_t>(width) * kPresentHeight <= static_cast<int64_t>(height) * kPresentWidth) {
        r.w = width;
        r.h = static_cast<int>(static_cast<int64_t>(width) * kPresentHeight / kPresentWidth);
    } else {
        r.h = height;
        r.w = static_cast<int>(static_cast<int64_t>(height) * kPresentWidth / kPresentHeight);
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

void cSdlPresenter::Render(sCapture* capture)
{
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(m_pRenderer, &w, &h) != 0) {
        if (capture) capture->strError = std::string("no drawing area: ") + SDL_GetError();
        return;
    }
    SDL_Rect dest = FrameDestination(w, h, CurrentScale());
    SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, &dest);
    if (capture) {
        // What the window shows of the frame, at the size it is shown.
        gfx::cBmpImage image;
        image.m_nWidth = dest.w;
        image.m_nHeight = dest.h;
        image.m_nBitCount = 24;
        image.m_vPixels.resize(static_cast<size_t>(dest.w) * static_cast<size_t>(dest.h));
        // Read before SDL_RenderPresent, after which the contents of the back buffer are
        // undefined.
        if (SDL_RenderReadPixels(m_pRenderer, &dest, SDL_PIXELFORMAT_ARGB8888, image.m_vPixels.data(),
                                 dest.w * static_cast<int>(sizeof(uint32_t))) != 0) {
            capture->strError = std::string("cannot read the window back: ") + SDL_GetError();
        } else {
            for (uint32_t& p : image.m_vPixels) p |= 0xFF000000u;
            const std::vector<uint8_t> bytes = gfx::EncodeBmp(image);
            std::ofstream out(capture->strPath, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // Closing flushes the buffered bytes, so the test after it catches a failed last write
            // as well as a failed open.
            out.close();
            if (!out) capture->strError = "cannot write the file";
        }
        // Set after a failed read or write too: the capture is not tried again, and FailedCaptures
        // gives its strError.
        capture->bDone = true;
    }
    SDL_RenderPresent(m_pRenderer);
}

void cSdlPresenter::RequestCapture(uint64_t frame, std::string path)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    sCapture c;
    c.uFrame = frame;
    c.strPath = std::move(path);
    m_vCaptures.push_back(std::move(c));
}

std::vector<std::string> cSdlPresenter::FailedCaptures() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> out;
    for (const sCapture& c : m_vCaptures) {
        if (c.bDone && c.strError.empty()) continue;
        out.push_back(c.strPath + " (frame " + std::to_string(c.uFrame) +
                      "): " + (c.bDone ? c.strError : std::string("the frame was not shown")));
    }
    return out;
}

// Takes no lock itself: the caller must hold m_Mutex, which is not recursive.
bool cSdlPresenter::IsCaptureFrame(uint64_t seq) const
{
    for (const sCapture& c : m_vCaptures)
        if (c.uFrame == seq && !c.bDone) return true;
    return false;
}

void cSdlPresenter::ServeUi(bool redraw)
{
    if (!m_pRenderer) return;
    // The Applied flags hold what was last handed on, so SDL is called only when the wish has
    // changed.
    if (m_bVSyncApplied != m_bVSync) {
        m_bVSyncApplied = m_bVSync.load();
        SDL_RenderSetVSync(m_pRenderer, m_bVSyncApplied ? 1 : 0);
    }
    if (m_bFullScreenApplied != m_bFullScreen) {
        m_bFullScreenApplied = m_bFullScreen.load();
        m_FullScreen.Apply(m_pWindow, m_bFullScreenApplied);
    }
    // exchange reads and clears in one step, so a request arriving just after it stays set for the
    // next call.
    if (m_bMinimizeRequest.exchange(false)) SDL_MinimizeWindow(m_pWindow);
    if (m_bShowNormalRequest.exchange(false)) SDL_RestoreWindow(m_pWindow);
    SDL_ShowCursor(m_bCursor ? SDL_ENABLE : SDL_DISABLE);

    uint64_t seq = 0;
    std::vector<sCapture> captures;   // this frame's, taken out while it is shown
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Numbers start at 1, so seq still being 0 afterwards means no new frame.
        if (m_uPostedSeq != m_uShownSeq.load()) {
            // A swap keeps the lock short. It leaves an older picture in the mailbox, which the
            // next post replaces as a whole.
            m_vShown.swap(m_vMailbox);
            seq = m_uPostedSeq;
            // Copies are taken so that Render can read pixels and write files without holding the
            // lock.
            for (sCapture& c : m_vCaptures)
                if (c.uFrame == seq && !c.bDone) captures.push_back(c);
        }
    }
    if (seq == 0 && !redraw) return;
    if (seq != 0)
        SDL_UpdateTexture(m_pTexture, nullptr, m_vShown.data(), kPresentWidth * static_cast<int>(sizeof(uint32_t)));
    if (captures.empty()) Render();
    for (sCapture& c : captures) Render(&c);
    // The results go back before m_uShownSeq rises, so a thread released by that number finds them
    // stored. A frame posted during the drawing has a higher number and is still pending at the
    // next call.
    if (seq != 0) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const sCapture& done : captures) {
            for (sCapture& c : m_vCaptures)
                if (c.uFrame == done.uFrame && c.strPath == done.strPath) c = done;
        }
        m_uShownSeq = seq;
    }
    m_Cond.notify_all();
}

void cSdlPresenter::CopyShown(std::vector<uint32_t>& argb) const { argb = m_vShown; }

// Only the texture changes; m_vShown keeps the game's frame for EndOverlay to upload again. A
// plain redraw in ServeUi shows the overlay again, while a new game frame replaces it.
void cSdlPresenter::ShowOverlay(const std::vector<uint32_t>& argb)
{
    if (!m_pRenderer || argb.size() < static_cast<size_t>(kPresentWidth) * kPresentHeight) return;
    SDL_UpdateTexture(m_pTexture, nullptr, argb.data(), kPresentWidth * static_cast<int>(sizeof(uint32_t)));
    Render();
}

void cSdlPresenter::EndOverlay()
{
    if (!m_pRenderer) return;
    SDL_UpdateTexture(m_pTexture, nullptr, m_vShown.data(), kPresentWidth * static_cast<int>(sizeof(uint32_t)));
    Render();
}

// pitch counts pixels, not bytes, as it steps a uint32_t pointer. A larger frame is cut at the
// right and bottom; a smaller one stands in the top left corner on black.
bool cSdlPresenter::PresentFrame(const uint32_t* argb, int width, int height, int pitch)
{
    if (!argb || width <= 0 || height <= 0 || pitch < width) return false;
    int w = std::min(width, kPresentWidth);
    int h = std::min(height, kPresentHeight);
    uint64_t seq;
    bool capture = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The mailbox may hold an older picture, which would show around a smaller frame.
        if (w != kPresentWidth || h != kPresentHeight)
            std::fill(m_vMailbox.begin(), m_vMailbox.end(), 0xFF000000u);
        for (int y = 0; y < h; ++y)
            std::memcpy(&m_vMailbox[static_cast<size_t>(y) * kPresentWidth],
                        argb + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                        static_cast<size_t>(w) * sizeof(uint32_t));
        // Numbered under the same lock as the copy, so number and picture belong together.
        seq = ++m_uPostedSeq;
        capture = IsCaptureFrame(seq);
    }
    AfterPost(seq, capture);
    return true;
}

bool cSdlPresenter::PresentTakenFrame(std::vector<uint32_t>& argb, int width, int height)
{
    // A whole frame of the mailbox's size takes the mailbox's place.
    if (width != kPresentWidth || height != kPresentHeight ||
        argb.size() != static_cast<size_t>(kPresentWidth) * kPresentHeight)
        return PresentFrame(argb.data(), width, height, width);
    uint64_t seq;
    bool capture = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // No pixels are copied: the caller gets the mailbox's former buffer back, of the same size
        // but with an old picture in it.
        m_vMailbox.swap(argb);
        seq = ++m_uPostedSeq;
        capture = IsCaptureFrame(seq);
    }
    AfterPost(seq, capture);
    return true;
}

void cSdlPresenter::AfterPost(uint64_t seq, bool capture)
{
    if (m_fnWake) m_fnWake();
    if ((!m_bVSync && !capture) || !m_bAttached) return;
    // Wait for the UI thread's present of this frame: bounded, and never across a
    // stop of this thread or the UI's closing, so shut-down cannot hang here.
    std::unique_lock<std::mutex> lock(m_Mutex);
    const uint32_t bound = capture ? kCaptureWaitBoundMs : kVSyncWaitBoundMs;
    // Each pass counts as 5 ms even if a notify ends it early, so 100 ms means at most 20 passes.
    // The short steps also let the stop and closing tests run regularly.
    for (uint32_t waited = 0; waited < bound; waited += 5) {
        // A later number also ends the wait, since a newer frame may have replaced this one in the
        // mailbox.
        if (m_uShownSeq.load() >= seq || !m_bAttached || StopRequested() || IsUiClosing()) break;
        m_Cond.wait_for(lock, std::chrono::milliseconds(5));
    }
}

int cSdlPresenter::RefreshRateHz() { return m_nRefreshHz.load(); }

// Gives the size of the frame, not of the window, however it is scaled.
void cSdlPresenter::ClientSize(int& width, int& height)
{
    width = kPresentWidth;
    height = kPresentHeight;
}

// Wakes nobody: the renderer's setting follows at the next ServeUi, while AfterPost heeds the flag
// at once.
void cSdlPresenter::SetVSync(bool on) { m_bVSync = on; }

void cSdlPresenter::WaitForVerticalBlank()
{
    // The renderer's own vertical sync waits on the UI thread, out of the game thread's
    // reach: the blank is the display's next refresh on the program clock (60 Hz when
    // the display does not say).
    const int hz = m_nRefreshHz.load();
    WaitForNextRefresh(hz > 0 ? hz : 60);
}

bool cSdlPresenter::SetDialogMode(bool) { return true; }   // boxes show over a desktop full screen

void cSdlPresenter::SetCursorVisible(bool visible) { m_bCursor = visible; }

void cSdlPresenter::SetFullScreen(bool on)
{
    // Stored before the wake, so the woken UI thread finds it.
    m_bFullScreen = on;
    if (m_fnWake) m_fnWake();
}

// Tells what was last asked for, which ServeUi may not have applied yet.
bool cSdlPresenter::IsFullScreen() { return m_bFullScreen.load(); }

void cSdlPresenter::SetFillsWindow(bool on)
{
    m_bFillsWindow = on;
    if (m_fnWake) m_fnWake();
}

void cSdlPresenter::Minimize()
{
    // Only a flag, as the window is handled on the UI thread; several requests before the next
    // ServeUi count as one.
    m_bMinimizeRequest = true;
    if (m_fnWake) m_fnWake();
}

void cSdlPresenter::ShowNormal()
{
    m_bShowNormalRequest = true;
    if (m_fnWake) m_fnWake();
}

} // namespace tv
