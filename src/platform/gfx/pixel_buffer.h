#pragma once
// A rectangle of pixels in one format, rows of `Pitch()` bytes. The storage of every
// texture, render target and surface of both software devices.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/pixel_format.h"

namespace tv::gfx {

class cPixelBuffer {
public:
    cPixelBuffer() = default;
    // Zero-filled. Returns false (and stays empty) for a bad size or format.
    bool Allocate(int width, int height, ePixelFormat format);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Pitch() const { return m_nPitch; }
    ePixelFormat Format() const { return m_eFormat; }
    int Bpp() const { return m_nBytesPerPixel; }
    bool Empty() const { return m_vWords.empty(); }

    // Writable access counts as a change of the pixels (see IsOpaque).
    uint8_t* Row(int y)
    {
        ++m_uVersion;
        return Bytes() + static_cast<size_t>(y) * m_nPitch;
    }
    const uint8_t* Row(int y) const { return Bytes() + static_cast<size_t>(y) * m_nPitch; }
    uint8_t* Bits()
    {
        ++m_uVersion;
        return Bytes();
    }
    const uint8_t* Bits() const { return Bytes(); }

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }
    // Raw stored values; out-of-range reads give 0 and writes do nothing.
    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t value);
    // Raw value written to every pixel of the rectangle, clipped to the buffer.
    void Fill(int x, int y, int w, int h, uint32_t value);

    // Same size and format: copies every byte.
    bool CopyFrom(const cPixelBuffer& other);

    // The storage itself, 32-bit words holding the rows (Pitch() * Height() bytes,
    // rounded up to whole words), exchanged with words of the same count: the pixels
    // become what words held, and words what the pixels were. false, with nothing
    // exchanged, for another count.
    size_t WordCount() const { return m_vWords.size(); }
    bool SwapWords(std::vector<uint32_t>& words);

    // Whether every pixel of the rectangle (inside the buffer) reads with alpha 255; a
    // format without alpha always does. Each row's run of opaque pixels from its start
    // is counted when a rectangle first covers that row and kept until the pixels may
    // have changed, so a picture drawn every frame is looked at once; a rectangle past
    // a row's run answers false. It writes what it counts: one thread at a time, unless
    // CountOpaqueRuns ran since the last change.
    bool IsOpaque(int x, int y, int w, int h) const;

    // Counts every row's opaque run now, when they may have changed, so that IsOpaque only
    // reads until the pixels change again: before threads ask it at once.
    void CountOpaqueRuns() const;

private:
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(m_vWords.data()); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(m_vWords.data()); }

    std::vector<uint32_t> m_vWords;
    uint64_t m_uVersion = 0;                    // counts writable accesses
    static constexpr int kRunNotCounted = -1;
    // The opaque pixels from row j's start, counted now.
    int OpaqueRun(int j) const;
    // Marks every row not counted when the pixels changed since m_vOpaqueRun was made.
    void ForgetOpaqueRunsIfChanged() const;

    mutable uint64_t m_uOpaqueVersion = ~0ull;  // the version m_vOpaqueRun belongs to
    mutable std::vector<int> m_vOpaqueRun;      // per row: opaque pixels from its start, or kRunNotCounted
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPitch = 0;
    int m_nBytesPerPixel = 0;
    ePixelFormat m_eFormat = ePixelFormat::Unknown;
};

// The rows [Top(), Bottom()) of a pixel buffer that a draw writes, taken for writing once
// (which counts as the one change of the buffer's pixels): a draw split among threads
// gives each its band of rows, and none of them touches the buffer's own record.
class cPixelRows {
public:
    explicit cPixelRows(cPixelBuffer& pixels)
        : m_pBits(pixels.Bits()), m_nWidth(pixels.Width()), m_nHeight(pixels.Height()), m_nPitch(pixels.Pitch()),
          m_nBpp(pixels.Bpp()), m_eFormat(pixels.Format()), m_nTop(0), m_nBottom(pixels.Height())
    {
    }
    // The rows [top, bottom) of these (clipped to them).
    cPixelRows Band(int top, int bottom) const
    {
        cPixelRows band = *this;
        band.m_nTop = top > m_nTop ? top : m_nTop;
        band.m_nBottom = bottom < m_nBottom ? bottom : m_nBottom;
        if (band.m_nBottom < band.m_nTop) band.m_nBottom = band.m_nTop;
        return band;
    }

    uint8_t* Row(int y) const { return m_pBits + static_cast<size_t>(y) * m_nPitch; }
    // The whole buffer's size: coordinates are the buffer's.
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Pitch() const { return m_nPitch; }
    int Bpp() const { return m_nBpp; }
    ePixelFormat Format() const { return m_eFormat; }
    bool Empty() const { return m_pBits == nullptr || m_nWidth == 0 || m_nHeight == 0; }
    int Top() const { return m_nTop; }
    int Bottom() const { return m_nBottom; }

private:
    uint8_t* m_pBits;
    int m_nWidth, m_nHeight, m_nPitch, m_nBpp;
    ePixelFormat m_eFormat;
    int m_nTop, m_nBottom;
};

} // namespace tv::gfx
