// The card flip between two pictures: the rectangle narrows to a strip and widens
// again, showing the first picture, then the second, then the second, then the first.
#include "graphics/dd_blt.h"

namespace tv {

int DDBltFlip(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrc1SD, int src1X, int src1Y,
              DDSURFACEDATA* lpSrc2SD, int src2X, int src2Y, int srcW, int srcH, int dwFlags, int nTime, int nDir)
{
    if ((nDir != 0 && nDir != 1) || w <= 0 || h <= 0 || nTime < 0) return 0;
    const int size = nDir == 0 ? w : h;
    const int u = size >> 1;
    // A rectangle one pixel across has nothing to narrow: the first picture stays.
    int v = 0;
    bool second = false;
    if (u > 0) {
        v = (nTime / u) % 2 == 0 ? nTime % u : u - nTime % u - 1;
        second = ((nTime + u) / size) % 2 == 1;
    }
    DDSURFACEDATA* src = second ? lpSrc2SD : lpSrc1SD;
    const int sx = second ? src2X : src1X, sy = second ? src2Y : src1Y;
    if (nDir == 0) return DDBlt(lpDstSD, x + v, y, w - 2 * v, h, src, sx, sy, srcW, srcH, dwFlags);
    return DDBlt(lpDstSD, x, y + v, w, h - 2 * v, src, sx, sy, srcW, srcH, dwFlags);
}

} // namespace tv
