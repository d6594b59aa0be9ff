/*
 * Stands in for a display by storing the last frame and recording the state it is put in. Both
 * present calls first wait for the vertical blank if vertical sync is on, then take the mutex and
 * replace picture, size and count together, so a reader on another thread never sees a
 * half-written frame. The waiting is done without the mutex, which keeps settings and read-back
 * available during it.
 */
#include "hosts/headless/headless_presenter.h"

#include <algorithm>
#include <cstddef>

#include "base/clock.h"
#include "base/thread_context.h"

namespace tv {

void cHeadlessPresenter::WaitForVerticalBlank()
{
    int hz;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        hz = m_nRefreshHz;
    }
    // Works on a copy of the rate; a change made during the wait takes effect from the next one.
    WaitForNextRefresh(hz);
}

void cHeadlessPresenter::WaitIfVSync()
{
    bool vsync;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        vsync = m_bVSync;
    }
    // WaitForVerticalBlank locks the mutex itself, so calling it inside the block above would
    // deadlock.
    if (vsync) WaitForVerticalBlank();
}

bool cHeadlessPresenter::PresentFrame(const uint32_t* argb, int width, int height, int pitch)
{
    // The wait comes before the checks, so a present that fails is paced like one that succeeds.
    WaitIfVSync();
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A refused frame leaves the last picture, its size and the count as they were.
    if (m_bPresentFails) return false;
    if (!argb || width <= 0 || height <= 0 || pitch < width) return false;
    m_vLast.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // The pitch is in pixels, not bytes, and the padding is dropped: at width 640 and pitch
        // 700, row 2 is read from pixel 1400 and stored at 1280.
        const uint32_t* row = argb + static_cast<size_t>(y) * pitch;
        std::copy(row, row + width, m_vLast.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * width));
    }
    m_nWidth = width;
    m_nHeight = height;
    ++m_nFrames;
    return true;
}

bool cHeadlessPresenter::PresentTakenFrame(std::vector<uint32_t>& argb, int width, int height)
{
    if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * height)
        return PresentFrame(argb.data(), width, height, width);
    WaitIfVSync();
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_bPresentFails) return false;
    // Swapping avoids copying the pixels; the caller gets the previous frame's buffer back, which
    // is empty the first time and may have another size.
    m_vLast.swap(argb);
    m_nWidth = width;
    m_nHeight = height;
    ++m_nFrames;
    return true;
}

int cHeadlessPresenter::RefreshRateHz()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nRefreshHz;
}

void cHeadlessPresenter::ClientSize(int& width, int& height)
{
    // Constants, so no lock is needed; neither full screen nor the size of the presented frames
    // changes them.
    width = kPresentWidth;
    height = kPresentHeight;
}

void cHeadlessPresenter::SetVSync(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bVSync = on;
}

bool cHeadlessPresenter::SetDialogMode(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only entering can be made to fail; leaving dialog mode succeeds even with the failure
    // switched on.
    if (on && m_bDialogFails) return false;
    m_bDialog = on;
    return true;
}

void cHeadlessPresenter::SetCursorVisible(bool visible)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bCursor = visible;
}

void cHeadlessPresenter::SetFullScreen(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bFullScreen = on;
}

bool cHeadlessPresenter::IsFullScreen()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bFullScreen;
}

void cHeadlessPresenter::Minimize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_nMinimized;
}

void cHeadlessPresenter::ShowNormal()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_nShownNormal;
}

int cHeadlessPresenter::ShowNormalCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nShownNormal;
}

int cHeadlessPresenter::FrameCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nFrames;
}

std::vector<uint32_t> cHeadlessPresenter::LastFrame() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_vLast;
}

int cHeadlessPresenter::LastWidth() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nWidth;
}

int cHeadlessPresenter::LastHeight() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nHeight;
}

bool cHeadlessPresenter::VSync() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bVSync;
}

bool cHeadlessPresenter::DialogMode() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bDialog;
}

bool cHeadlessPresenter::CursorVisible() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bCursor;
}

int cHeadlessPresenter::MinimizeCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nMinimized;
}

void cHeadlessPresenter::SetRefreshRateHz(int hz)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_nRefreshHz = hz;
}

void cHeadlessPresenter::SetPresentFails(bool fail)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bPresentFails = fail;
}

void cHeadlessPresenter::SetDialogModeFails(bool fail)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bDialogFails = fail;
}

} // namespace tv
