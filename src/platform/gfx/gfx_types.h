#pragma once
// Results, rectangles and fault injection shared by the two software graphics devices.
#include <cstdint>

namespace tv::gfx {

// Results of device calls: 0 success, negative failures. Loss and lack of memory never
// happen by themselves; tests inject them (cFaultPlan).
enum GfxResult : int {
    kGfxOk = 0,
    kGfxInvalidCall = -1,
    kGfxOutOfVideoMemory = -2,
    kGfxOutOfMemory = -3,
    kGfxDeviceLost = -4,
    kGfxDeviceNotReset = -5,
    kGfxNotAvailable = -6,
    kGfxSurfaceLost = -7,
};

inline bool Failed(int r) { return r < 0; }

// Edges: left/top inclusive, right/bottom exclusive.
struct cGfxRect {
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    int Width() const { return m_nRight - m_nLeft; }
    int Height() const { return m_nBottom - m_nTop; }
};

// Failures a test plans for the next creations of a device: the next `m_nCount`
// creations of the given kind answer `m_eResult`.
struct cFaultPlan {
    int m_nCount = 0;
    GfxResult m_eResult = kGfxOk;
    // Take one planned failure, if any.
    GfxResult Take()
    {
        if (m_nCount <= 0) return kGfxOk;
        --m_nCount;
        return m_eResult;
    }
};

} // namespace tv::gfx
