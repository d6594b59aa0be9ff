#pragma once
// Raw pixel reads and writes of a surface record through the processor lock, for
// tests that pin pixel operations on tiny surfaces.
#include <gtest/gtest.h>

#include "graphics/dd_surface.h"
#include "platform/gfx/pixel_format.h"

namespace tv::test {

inline uint32_t ReadRaw(DDSURFACEDATA* sd, int x, int y)
{
    cSurfaceLock lock;
    if (!DDLockSurface(sd, lock)) {
        ADD_FAILURE() << "lock";
        return 0;
    }
    const uint32_t v = gfx::LoadPixel(lock.m_lpBits + static_cast<size_t>(y) * lock.m_nPitch +
                                          static_cast<size_t>(x) * lock.m_nBytesPerPixel,
                                      lock.m_nBytesPerPixel);
    DDUnlock(lock);
    return v;
}

// Writes raw values: pixel (x, y) gets value(x, y).
template <class F>
void WriteRaw(DDSURFACEDATA* sd, F value)
{
    cSurfaceLock lock;
    ASSERT_TRUE(DDLockSurface(sd, lock));
    for (int y = 0; y < std::min(sd->nHeight, lock.m_nHeight); ++y)
        for (int x = 0; x < std::min(sd->nWidth, lock.m_nWidth); ++x)
            gfx::StorePixel(lock.m_lpBits + static_cast<size_t>(y) * lock.m_nPitch +
                                static_cast<size_t>(x) * lock.m_nBytesPerPixel,
                            lock.m_nBytesPerPixel, value(x, y));
    DDUnlock(lock);
}

} // namespace tv::test
