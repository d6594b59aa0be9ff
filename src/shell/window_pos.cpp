/*
 * Fits a saved window placement to the screen it opens on. Load reads the record and hands the
 * current extent to KeepOnScreen, which settles the size before the corner, because the corner's
 * limit depends on the frame size. The extent comes from an installable provider guarded by a
 * mutex.
 */
#include "shell/window_pos.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace tv {

cWindowPos g_WindowPos;

namespace {
std::mutex s_ProviderMutex;
std::function<ScreenExtent()> s_Provider;
} // namespace

void SetScreenExtentProvider(std::function<ScreenExtent()> provider)
{
    std::lock_guard<std::mutex> lock(s_ProviderMutex);
    s_Provider = std::move(provider);
}

ScreenExtent CurrentScreenExtent()
{
    // The provider is copied under the lock and called outside it, so it may take its time or
    // install another provider without deadlocking.
    std::function<ScreenExtent()> provider;
    {
        std::lock_guard<std::mutex> lock(s_ProviderMutex);
        provider = s_Provider;
    }
    if (!provider) {
        // The largest int32 on both axes stands for no upper bound; frame and border stay 0.
        return {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
    }
    return provider();
}

int32_t CornerOnScreen(int32_t corner, int32_t size, int32_t extent)
{
    // On a 1920 extent an 800 wide window has a limit of 1120, so a corner at 1800 moves to 1120.
    // The outer max keeps the clamp's upper bound from falling below 0.
    return std::clamp(corner, 0, std::max(0, extent - std::max(0, size)));
}

int32_t ClientSizeOnScreen(int32_t size, int32_t border, int32_t extent)
{
    // In 64 bits: an extent near the int32 bound (no provider) less a negative border.
    const int64_t room = static_cast<int64_t>(extent) - std::max(0, border);
    // A size of 2000 with a border of 16 on 1920 becomes 1904.
    return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(size, room)));
}

void cWindowPos::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_nX);
    v.I32(m_nY);
    v.I32(m_nWidth);
    v.I32(m_nHeight);
    v.I32(m_nZoomed);
}

void cWindowPos::Load(cRecordReader& reader)
{
    cDataRecord::Load(reader);
    KeepOnScreen(CurrentScreenExtent());
}

void cWindowPos::KeepOnScreen(const ScreenExtent& extent)
{
    int32_t frameWidth = extent.nFrameWidth;
    int32_t frameHeight = extent.nFrameHeight;
    // An unusable size is left as it is, so IsUsable still rejects it later; the corner is then
    // fitted with the extent's frame.
    if (m_bRestoresSize && IsUsable()) {
        m_nWidth = ClientSizeOnScreen(m_nWidth, extent.nBorderWidth, extent.nWidth);
        m_nHeight = ClientSizeOnScreen(m_nHeight, extent.nBorderHeight, extent.nHeight);
        frameWidth = m_nWidth + std::max(0, extent.nBorderWidth);
        frameHeight = m_nHeight + std::max(0, extent.nBorderHeight);
    }
    m_nX = CornerOnScreen(m_nX, frameWidth, extent.nWidth);
    m_nY = CornerOnScreen(m_nY, frameHeight, extent.nHeight);
}

bool cWindowPos::IsUsable() const
{
    return m_nWidth > 0 && m_nHeight > 0 && m_nWidth <= kMaxClientExtent && m_nHeight <= kMaxClientExtent &&
           (m_nZoomed == 0 || m_nZoomed == 1);
}

void cWindowPos::Set(int32_t x, int32_t y, int32_t width, int32_t height, int32_t zoomed)
{
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
    m_nZoomed = zoomed;
}

} // namespace tv
