// Rotation on both back ends.
#include "graphics/dd_rotate.h"

#include <algorithm>
#include <cmath>

#include "graphics/dd_locked_pixels.h"

namespace tv {

namespace {

// Turns a source rectangle about a pivot and writes it at a destination point. DDRotate chooses
// the path: under the render device a blit that qualifies goes to RotateQuad, which turns the four
// corners and leaves the filling to the device. The rest is locked in memory and goes to
// RotateSoft, which walks the destination and looks up a source pixel for each point, asking
// KeyedOut about transparency.
constexpr double kRotateRadians = 0.017453292519943278;

// y grows downwards, so a positive angle turns clockwise: at 90 degrees with pivot (0, 0) the
// corner (10, 0) lands 10 pixels below (x, y). The 0.5 taken off lines texels up with pixel
// centres, as Direct3D 9 expects.
bool RotateQuad(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int pivotX, int pivotY, double theta,
                DDSURFACEDATA* lpSrcSD, int srcX, int srcY, int srcW, int srcH)
{
    const double s = std::sin(theta), c = std::cos(theta);
    const uint32_t colour = lpDTCon->dwDiffuse;
    // Texture coordinates are fractions of the texture, which can be larger than the picture; the
    // 1 avoids a division by zero.
    const float tw = static_cast<float>(lpSrcSD->nTexWidth > 0 ? lpSrcSD->nTexWidth : 1);
    const float th = static_cast<float>(lpSrcSD->nTexHeight > 0 ? lpSrcSD->nTexHeight : 1);
    const float u0 = srcX / tw, v0 = srcY / th, u1 = (srcX + srcW) / tw, v1 = (srcY + srcH) / th;
    auto corner = [&](int u, int v, float tu, float tv) {
        const double du = u - pivotX, dv = v - pivotY;
        const double px = x - 0.5 + c * du - s * dv;
        const double py = y - 0.5 + s * du + c * dv;
        return gfx::cQuadVertex{static_cast<float>(px), static_cast<float>(py), 0, 1, colour, tu, tv};
    };
    const gfx::cQuadVertex quad[4] = {corner(0, 0, u0, v0), corner(0, h, u0, v1), corner(w, 0, u1, v0),
                                      corner(w, h, u1, v1)};
    if (!soft::BeginRenderQuad(lpDstSD, lpSrcSD, quad)) return true;
    DTSetBlitStage(lpDTCon->dwColorOp, lpDTCon->dwAlphaOp);
    soft::DrawRenderQuad(lpSrcSD);
    return true;
}

// The colour key of the turned copy, on the source's own format: keyed textures of the
// render device are transparent where their alpha is 0 (the transparent value the
// start-up keeps at 16 bits is a colour of the key picture, not a texel value).
bool KeyedOut(uint32_t px, int bytes)
{
    if (!lpDTCon) return px == g_dwDDColorKey;
    // The top bit is the alpha of a 16-bit texel: 0x7FFF is transparent, 0x8000 is drawn.
    if (bytes == 2) return (px & 0x8000u) == 0;
    return (px >> 24) == 0;
}

void RotateSoft(const soft::sPixels& dst, int x, int y, int w, int h, int pivotX, int pivotY, double theta,
                const soft::sPixels& src, int srcX, int srcY, int bColorKey)
{
    // Scaled by 1024, which the >> 10 takes out again: 90 degrees gives sf 1024 and cf 0.
    const int64_t sf = static_cast<int64_t>(std::sin(theta) * 1024);
    const int64_t cf = static_cast<int64_t>(std::cos(theta) * 1024);
    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    const int64_t corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (const auto& k : corners) {
        const int64_t du = k[0] - pivotX, dv = k[1] - pivotY;
        const int64_t tx = pivotX + ((du * cf - dv * sf) >> 10);
        const int64_t ty = pivotY + ((du * sf + dv * cf) >> 10);
        minX = std::min(minX, tx);
        maxX = std::max(maxX, tx);
        minY = std::min(minY, ty);
        maxY = std::max(maxY, ty);
    }
    const int64_t si = static_cast<int64_t>(std::sin(-theta) * 1024);
    const int64_t ci = static_cast<int64_t>(std::cos(-theta) * 1024);
    // The box widened by two pixels, cut to the points that land inside the destination.
    const int64_t offX = static_cast<int64_t>(x) - pivotX, offY = static_cast<int64_t>(y) - pivotY;
    // The forward and inverse turns round differently, hence the margin. offX + X is the column
    // written: x 5 with pivotX 20 gives offX -15, so X starts no lower than 15.
    const int64_t x0 = std::max(minX - 2, -offX), x1 = std::min(maxX + 1, dst.nWidth - 1 - offX);
    const int64_t y0 = std::max(minY - 2, -offY), y1 = std::min(maxY + 1, dst.nHeight - 1 - offY);
    const bool key = bColorKey == 1;
    for (int64_t Y = y0; Y <= y1; ++Y) {
        for (int64_t X = x0; X <= x1; ++X) {
            const int64_t dX = X - pivotX, dY = Y - pivotY;
            // Going back from destination to source leaves no holes. At 90 degrees with pivot (0,
            // 0), the point (0, 10) reads source (10, 0).
            const int64_t sx = pivotX + ((dX * ci - dY * si) >> 10);
            const int64_t sy = pivotY + ((dX * si + dY * ci) >> 10);
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            if (!src.Inside(srcX + sx, srcY + sy)) continue;
            const uint32_t px = src.Get(static_cast<int>(srcX + sx), static_cast<int>(srcY + sy));
            if (key && KeyedOut(px, src.nBytes)) continue;
            dst.Put(static_cast<int>(offX + X), static_cast<int>(offY + Y), px);
        }
    }
}

} // namespace

bool DDRotate(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int pivotX, int pivotY, int angle,
              DDSURFACEDATA* lpSrcSD, int srcX, int srcY, int bColorKey)
{
    if (!lpDstSD || !lpSrcSD || w <= 0 || h <= 0) return true;
    const double theta = angle * kRotateRadians;
    DDSURFACEDATA* const lpSource = lpSrcSD;   // kept as given: a mirrored alias reads mirrored
    if (lpDTCon) {
        int qx = srcX, qy = srcY, srcW = w, srcH = h;
        bool quad = false;
        if (!soft::PrepareRenderBlit(lpDstSD, lpSrcSD, qx, qy, srcW, srcH, quad)) return true;
        if (quad) return RotateQuad(lpDstSD, x, y, w, h, pivotX, pivotY, theta, lpSrcSD, qx, qy, srcW, srcH);
    }
    soft::sPixels dst, src;
    if (!soft::LockPair(lpDstSD, dst, lpSource, src)) return false;
    // Pixels are copied raw, so both surfaces need the same depth; other pairs draw nothing and
    // still return true.
    const bool handled = dst.nBytes == src.nBytes && (src.nBytes == 2 || src.nBytes == 4 || (src.nBytes == 1 && !lpDTCon));
    if (handled) RotateSoft(dst, x, y, w, h, pivotX, pivotY, theta, src, srcX, srcY, bColorKey);
    soft::UnlockPair(dst, src);
    return true;
}

} // namespace tv
