/*
 * Storage and clipped access for a rectangle of pixels, with a record of how far each row stays
 * opaque from its left edge. Writes here, and the writable Row and Bits of the header, raise
 * m_uVersion; IsOpaque and CountOpaqueRuns compare it with m_uOpaqueVersion and drop the old
 * counts when the two differ. Taking a writable pointer is what counts as the change, so after an
 * opacity question the pointer must be taken anew before more writing.
 */
#include "platform/gfx/pixel_buffer.h"

#include <algorithm>

namespace tv::gfx {

namespace {
// Largest side the devices accept; keeps width * height * 4 far below size_t limits.
constexpr int kMaxSide = 16384;
}

bool cPixelBuffer::Allocate(int width, int height, ePixelFormat format)
{
    const int bpp = BytesPerPixel(format);
    m_vWords.clear();
    m_nWidth = m_nHeight = m_nPitch = m_nBytesPerPixel = 0;
    m_eFormat = ePixelFormat::Unknown;
    if (bpp == 0 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    // Rows aligned to 4 bytes, as the surfaces of the desktop platform were.
    const int pitch = (width * bpp + 3) & ~3;
    // The pitch is a multiple of 4 and the storage is 32-bit words, so each row starts on a word,
    // which the 32-bit path of Fill needs. Three 2-byte pixels take 6 bytes, padded to a pitch of
    // 8, or two words.
    m_vWords.assign((static_cast<size_t>(pitch) * height + 3) / 4, 0);
    ++m_uVersion;
    m_nWidth = width;
    m_nHeight = height;
    m_nPitch = pitch;
    m_nBytesPerPixel = bpp;
    m_eFormat = format;
    return true;
}

uint32_t cPixelBuffer::Get(int x, int y) const
{
    if (!Contains(x, y)) return 0;
    return LoadPixel(Row(y) + static_cast<size_t>(x) * m_nBytesPerPixel, m_nBytesPerPixel);
}

void cPixelBuffer::Set(int x, int y, uint32_t value)
{
    if (!Contains(x, y)) return;
    ++m_uVersion;
    StorePixel(Row(y) + static_cast<size_t>(x) * m_nBytesPerPixel, m_nBytesPerPixel, value);
}

void cPixelBuffer::Fill(int x, int y, int w, int h, uint32_t value)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sums are 64-bit so that a huge w or h cannot overflow before it is clipped to the
    // buffer.
    const int x1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(x) + w, m_nWidth));
    const int y1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(y) + h, m_nHeight));
    if (x0 >= x1 || y0 >= y1) return;
    ++m_uVersion;
    for (int j = y0; j < y1; ++j) {
        uint8_t* p = Row(j) + static_cast<size_t>(x0) * m_nBytesPerPixel;
        if (m_nBytesPerPixel == 4) {
            uint32_t* q = reinterpret_cast<uint32_t*>(p);
            std::fill(q, q + (x1 - x0), value);
        } else {
            for (int i = x0; i < x1; ++i, p += m_nBytesPerPixel) StorePixel(p, m_nBytesPerPixel, value);
        }
    }
}

bool cPixelBuffer::CopyFrom(const cPixelBuffer& other)
{
    if (other.m_nWidth != m_nWidth || other.m_nHeight != m_nHeight || other.m_eFormat != m_eFormat) return false;
    m_vWords = other.m_vWords;
    ++m_uVersion;
    return true;
}

bool cPixelBuffer::SwapWords(std::vector<uint32_t>& words)
{
    if (words.size() != m_vWords.size()) return false;
    m_vWords.swap(words);
    ++m_uVersion;
    return true;
}

int cPixelBuffer::OpaqueRun(int j) const
{
    const uint8_t* row = Row(j);
    int n = 0;
    if (m_nBytesPerPixel == 4) {
        while (n < m_nWidth && row[static_cast<size_t>(n) * 4 + 3] == 0xFF) ++n;
    } else {
        // The callers have ruled out formats without alpha, so A1R5G5B5 comes here and its alpha
        // bit unpacks to 0 or 255.
        while (n < m_nWidth &&
               (UnpackToArgb(m_eFormat, LoadPixel(row + static_cast<size_t>(n) * m_nBytesPerPixel, m_nBytesPerPixel)) >>
                24) == 0xFF)
            ++n;
    }
    return n;
}

void cPixelBuffer::ForgetOpaqueRunsIfChanged() const
{
    if (m_uOpaqueVersion == m_uVersion) return;
    m_vOpaqueRun.assign(static_cast<size_t>(m_nHeight), kRunNotCounted);
    m_uOpaqueVersion = m_uVersion;
}

void cPixelBuffer::CountOpaqueRuns() const
{
    if (!HasAlpha(m_eFormat)) return;
    ForgetOpaqueRunsIfChanged();
    for (int j = 0; j < m_nHeight; ++j) {
        int& run = m_vOpaqueRun[static_cast<size_t>(j)];
        if (run == kRunNotCounted) run = OpaqueRun(j);
    }
}

bool cPixelBuffer::IsOpaque(int x, int y, int w, int h) const
{
    // Compared as x > width - w because x + w could overflow for a large x.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > m_nWidth - w || y > m_nHeight - h) return false;
    if (!HasAlpha(m_eFormat)) return true;
    // Only the rows asked about are counted: a large picture drawn a screen at a time is
    // never looked at whole.
    ForgetOpaqueRunsIfChanged();
    for (int j = y; j < y + h; ++j) {
        int& run = m_vOpaqueRun[static_cast<size_t>(j)];
        if (run == kRunNotCounted) run = OpaqueRun(j);
        // A run of 10 covers x = 4 with w = 6 but not w = 7; opaque pixels after a gap in the row
        // do not help.
        if (run < x + w) return false;
    }
    return true;
}

} // namespace tv::gfx
