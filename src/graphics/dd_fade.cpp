// Fades and palette effects. The fade curve is a quarter sine over an angle in degrees
// that each call steps; the angles live across calls, one per direction and back end.
#include "graphics/dd_fade.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/dd_surface.h"
#include "base/file_io.h"
#include "kernel/log.h"

namespace tv {

// Fades the screen one step per call: FadeStep turns an angle kept in file state into a brightness
// by its sine, shows it, then moves the angle. With lpDTCon set, a black quad is drawn over the
// back buffer; otherwise ShowBlitFade blends the palette at 8 bits, or blends the back buffer from
// the snapshot at other depths. The remaining routines are single effects that keep no angle:
// palette blend, rotation and restore, the blend table and the colour wash. A fade has to be
// called until it returns 1, because an abandoned one resumes at its old angle next time.
DDPALENTRY g_PalOut[256]{};
uint8_t g_BlendTable[kBlendTableSize]{};

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Fade-outs run from 90 down to 0 and fade-ins from 0 up to 90. FadeStep compares against these
// exact starting values to spot the first call of a fade, so a change here has to be made there
// and in the rewinds as well.
double s_dFadeOutD3D = 90.0;
double s_dFadeOutDD = 90.0;
double s_dFadeInD3D = 0.0;
double s_dFadeInDD = 0.0;

int StepOut(double& angle, double speed)
{
    // The end is tested before stepping, so the picture at angle 0 has had its turn before 1 is
    // returned. At speed 40 the calls use 90, 50, 10 and 0, and the fourth returns 1 with the
    // angle back at 90.
    if (angle <= 0) {
        angle = 90.0;
        return 1;
    }
    angle -= speed;
    // Clamped so that the last picture is the plain colour at whatever speed: 10 - 40 becomes 0
    // and not -30, whose sine is negative.
    if (angle < 0) angle = 0;
    return 0;
}

int StepIn(double& angle, double speed)
{
    if (angle >= 90) {
        angle = 0.0;
        return 1;
    }
    angle += speed;
    // Past 90 the sine falls again and the picture would darken, so the angle stops here.
    if (angle > 90.0) angle = 90.0;
    return 0;
}

// Four vertices covering the whole target in one colour, texture coordinates over the
// texture surface's texture size.
void WholeQuad(gfx::cQuadVertex out[4], const DDSURFACEDATA* target, const DDSURFACEDATA* tex, uint32_t colour)
{
    const float w = static_cast<float>(target->nWidth), h = static_cast<float>(target->nHeight);
    // A texture size of 0 would divide by zero below, so it counts as 1.
    const float tw = static_cast<float>(tex->nTexWidth > 0 ? tex->nTexWidth : 1);
    const float th = static_cast<float>(tex->nTexHeight > 0 ? tex->nTexHeight : 1);
    // The corners sit half a pixel up and left so that the quad spans pixel centres lying on whole
    // coordinates. The texture coordinates end where the target's size falls on the texture: a 640
    // wide target with a 1024 wide texture ends at 0.625.
    out[0] = {-0.5f, -0.5f, 0, 1, colour, 0, 0};
    out[1] = {-0.5f, h - 0.5f, 0, 1, colour, 0, h / th};
    out[2] = {w - 0.5f, -0.5f, 0, 1, colour, w / tw, 0};
    out[3] = {w - 0.5f, h - 0.5f, 0, 1, colour, w / tw, h / th};
}

// The render device's fade quad: black, opaque by n of 255. false when the scene or a
// render-target change failed (the caller then keeps its angle).
bool DrawFadeQuad(int n)
{
    DDSURFACEDATA* target = &g_sdBackBuffer;
    DDRedirectBackBuffer(target);
    // n is the brightness that remains: 255 gives alpha 0 and leaves the picture as it is, 180
    // gives alpha 75, and 0 gives solid black.
    const uint32_t colour = static_cast<uint32_t>(255 - n) << 24;
    gfx::cQuadVertex quad[4];
    WholeQuad(quad, target, target, colour);
    const bool written = target->lpDT && target->lpDT->lpVB && target->lpDT->lpVB->Write(0, quad, 4);
    // Without a written vertex buffer nothing is drawn, yet the step counts as done: true lets the
    // angle move on, so a caller waiting for the fade's 1 still gets it.
    if (!written) return true;
    if (!DDBeginScene() || !DDSetRenderTarget(0, target)) return false;
    gfx::cStageState& stage = lpDevice->Stage();
    // Colour and alpha both take argument 2 alone, the vertex colour, so the quad needs no
    // texture.
    stage.m_uColorOp = gfx::kTopSelectArg2;
    stage.m_uColorArg2 = gfx::kTaDiffuse;
    stage.m_uAlphaOp = gfx::kTopSelectArg2;
    stage.m_uAlphaArg2 = gfx::kTaDiffuse;
    lpDevice->SetTexture(nullptr);
    lpDevice->DrawQuad(target->lpDT->lpVB, 0);
    // A failure to put the resting target back also counts as a failed draw, and FadeStep then
    // holds its angle.
    return !lpDTCon->lpRestTarget || DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}

// Copies the back buffer into the fade snapshot on the blit device.
void TakeFadeSnapshot()
{
    if (!lpDD || !g_sdFadeWork.lpDDraw || !g_sdBackBuffer.lpDDraw) return;
    gfx::cBlitSurface* snap = g_sdFadeWork.lpDDraw->lpSurface;
    gfx::cBlitSurface* back = g_sdBackBuffer.lpDDraw->lpSurface;
    if (!snap || !back) return;
    // The smaller of the two sizes bounds the copy, so the rectangle lies inside both surfaces.
    const gfx::cGfxRect rect{0, 0, std::min(snap->Width(), back->Width()), std::min(snap->Height(), back->Height())};
    lpDD->BltFast(snap, 0, 0, back, &rect, gfx::kBltFastWait);
}

// The blit device's fade picture for amount a (0..256).
void ShowBlitFade(DDPALENTRY* palOut, int first, int last, int a, uint8_t r, uint8_t g, uint8_t b,
                  const DDPALENTRY* palIn)
{
    if (g_nDDBpp == 8) {
        DDPalBlend(palOut, first, last, a, r, g, b, palIn);
        // DDPalBlend clamps its range itself, but here first and last index entries directly, so a
        // range that is empty or leaves 0..255 is not sent to the display palette.
        if (lpDDPal && first >= 0 && last <= 255 && first <= last) {
            gfx::cPaletteEntry entries[256];
            for (int i = first; i <= last; ++i)
                entries[i] = gfx::cPaletteEntry{palOut[i].peRed, palOut[i].peGreen, palOut[i].peBlue, palOut[i].peFlags};
            lpDDPal->SetEntries(first, last - first + 1, entries + first);
        }
        return;
    }
    // The source is the snapshot and not the back buffer, so every step blends from the unfaded
    // picture instead of from the step before. The result is not checked: when a lock fails, the
    // frame stays as it is and the fade still moves on.
    DDFade_UnPal(&g_sdBackBuffer, a, r, g, b, &g_sdFadeWork);
}

// Draws at the current angle first and moves it afterwards, for both directions and both back
// ends. The palettes and the colour matter only to the blit branch; the render branch fades with
// black.
int FadeStep(bool bOut, DDPALENTRY* palOut, int first, int last, uint8_t r, uint8_t g, uint8_t b, double speed,
             const DDPALENTRY* palIn, uint8_t bSkip)
{
    if (lpDTCon) {
        double& angle = bOut ? s_dFadeOutD3D : s_dFadeInD3D;
        // Skipping jumps to the end angle, so this call shows the final picture and the step below
        // finishes and rewinds at once.
        if (bSkip) angle = bOut ? 0.0 : 90.0;
        const int n = static_cast<int>(std::sin(angle * kDegToRad) * 255);
        // A failed draw returns before the step, so the next call tries the same angle again.
        if (!lpDevice || !DrawFadeQuad(n)) return 0;
        return bOut ? StepOut(angle, speed) : StepIn(angle, speed);
    }
    double& angle = bOut ? s_dFadeOutDD : s_dFadeInDD;
    // Has to come before this fade writes to the back buffer, and before bSkip overwrites the
    // angle that marks the first call. At 8 bits only the palette changes, so no copy is needed.
    if (angle == (bOut ? 90.0 : 0.0) && g_nDDBpp != 8) TakeFadeSnapshot();
    if (bSkip) angle = bOut ? 0.0 : 90.0;
    // Scaled to 256 and not 255 because the blends divide by 256 with a shift: 90 degrees gives
    // the full weight 256, 45 gives 181 and 0 gives 0.
    const int a = static_cast<int>(std::sin(angle * kDegToRad) * 256);
    ShowBlitFade(palOut, first, last, a, r, g, b, palIn);
    return bOut ? StepOut(angle, speed) : StepIn(angle, speed);
}

uint32_t Channel(uint32_t px, int shift, int mask) { return (px >> shift) & static_cast<uint32_t>(mask); }

} // namespace

void DDPalBlend(DDPALENTRY* palOut, int first, int last, int alpha, uint8_t r, uint8_t g, uint8_t b,
                const DDPALENTRY* palIn)
{
    first = std::max(first, 0);
    last = std::min(last, 255);
    // The two weights add up to 256, so with alpha in 0..256 a result fits a byte. At alpha 181 a
    // red of 200 blended toward 255 gives (200 * 181 + 255 * 75) >> 8 = 216.
    const int ia = 256 - alpha;
    for (int i = first; i <= last; ++i) {
        // Copied before the entry is written, so palOut and palIn may be the same table.
        const DDPALENTRY in = palIn[i];
        palOut[i].peRed = static_cast<uint8_t>((in.peRed * alpha + r * ia) >> 8);
        palOut[i].peGreen = static_cast<uint8_t>((in.peGreen * alpha + g * ia) >> 8);
        palOut[i].peBlue = static_cast<uint8_t>((in.peBlue * alpha + b * ia) >> 8);
        palOut[i].peFlags = gfx::kPalReserved;
    }
}

void DDRestorePalette()
{
    if (g_nDDBpp != 8) return;
    // Done before the check for a palette object, so g_PalOut is reset even when there is no
    // display palette to set.
    std::memcpy(g_PalOut, g_PalTable, sizeof g_PalOut);
    if (!lpDDPal) return;
    gfx::cPaletteEntry entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = gfx::cPaletteEntry{g_PalOut[i].peRed, g_PalOut[i].peGreen, g_PalOut[i].peBlue, g_PalOut[i].peFlags};
    lpDDPal->SetEntries(0, 256, entries);
}

int DDFadeOut(DDPALENTRY* palOut, int first, int last, uint8_t r, uint8_t g, uint8_t b, double speed,
              const DDPALENTRY* palIn, uint8_t bSkip)
{
    return FadeStep(true, palOut, first, last, r, g, b, speed, palIn, bSkip);
}

int DDFadeIn(DDPALENTRY* palOut, int first, int last, uint8_t r, uint8_t g, uint8_t b, double speed,
             const DDPALENTRY* palIn, uint8_t bSkip)
{
    return FadeStep(false, palOut, first, last, r, g, b, speed, palIn, bSkip);
}

void DDPalRotate(DDPALENTRY* palOut, int first, int last, int n, int dir, const DDPALENTRY* palIn)
{
    // The result is built in a local copy, so palOut may be palIn. Entries outside the range come
    // out unchanged, and so does the whole table when the range, n or dir is not valid.
    DDPALENTRY work[256];
    std::memcpy(work, palIn, sizeof work);
    const int span = last - first + 1;
    const bool valid = first >= 0 && last <= 255 && span > 0 && n >= 0 && n <= span;
    if (valid && dir == 0) {
        // With first 10, last 13 and n 1, entry 10 moves to 11 and entry 13 wraps round to 10; dir
        // 1 below does the reverse.
        for (int i = 0; i < span; ++i) work[first + (i + n) % span] = palIn[first + i];
    } else if (valid && dir == 1) {
        for (int i = 0; i < span; ++i) work[first + i] = palIn[first + (i + n) % span];
    }
    std::memcpy(palOut, work, sizeof work);
}

bool DDLoadBlendTable(uint8_t* table, const std::string& path)
{
    if (lpDTCon) return true;
    // The caller reports a missing file. A shorter file fills the table as far as it
    // goes and leaves the rest as it was; bytes past the table are not part of it.
    std::vector<uint8_t> bytes;
    if (ReadGameFile(path, bytes) != ReadResult::Ok) return false;
    size_t n = std::min(bytes.size(), static_cast<size_t>(kBlendTableSize));
    if (n > 0) std::memcpy(table, bytes.data(), n);
    return true;
}

int DDFade_UnPal(DDSURFACEDATA* lpDstSD, int alpha, uint8_t r, uint8_t g, uint8_t b, DDSURFACEDATA* lpSrcSD)
{
    if (lpDTCon) {
        WriteErrorLog("D3DではDDFade_UnPalは未対応");
        return 1;
    }
    cSurfaceLock dst, src;
    uint8_t* dstBits = nullptr;
    uint8_t* srcBits = nullptr;
    if (!lpDstSD || !DDLock(lpDstSD, dst, dstBits, g_nDDBpp)) return 0;
    if (!lpSrcSD || !DDLock(lpSrcSD, src, srcBits, g_nDDBpp)) {
        // The destination is already locked at this point and has to be released before leaving.
        DDUnlock(dst);
        return 0;
    }
    // Both surfaces bound the walk, so a smaller source is never read past its end.
    const int w = std::min({lpDstSD->nWidth, dst.m_nWidth, src.m_nWidth});
    const int h = std::min({lpDstSD->nHeight, dst.m_nHeight, src.m_nHeight});
    const int u = 256 - alpha;
    const DDCOLORFORMAT& f = g_ColorFormat;
    if (dst.m_nBytesPerPixel == 2 && src.m_nBytesPerPixel == 2) {
        auto mix = [&](uint32_t px, int shift, int mask, uint8_t colour) -> uint32_t {
            // A format without this channel has mask 0, which would divide by zero below.
            if (mask == 0) return 0;
            // The channel is widened to 0..255 to mix with the colour byte, then cut back to its
            // own width. A 5-bit value of 20 going to black at alpha 181 becomes 20 * 255 / 31 =
            // 164, then 164 * 181 >> 8 = 115, then 115 * 31 / 255 = 13.
            const uint32_t v = Channel(px, shift, mask) * 255 / mask;
            const uint32_t m = (colour * u + alpha * v) >> 8;
            return (m * mask / 255) << shift;
        };
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = srcBits + static_cast<size_t>(y) * src.m_nPitch;
            uint8_t* d = dstBits + static_cast<size_t>(y) * dst.m_nPitch;
            for (int x = 0; x < w; ++x) {
                const uint32_t px = gfx::LoadPixel(s + 2 * x, 2);
                const uint32_t out = mix(px, f.nRShift, f.nRMask, r) | mix(px, f.nGShift, f.nGMask, g) |
                                     mix(px, f.nBShift, f.nBMask, b);
                gfx::StorePixel(d + 2 * x, 2, out);
            }
        }
    } else if (dst.m_nBytesPerPixel == 4 && src.m_nBytesPerPixel == 4) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = srcBits + static_cast<size_t>(y) * src.m_nPitch;
            uint8_t* d = dstBits + static_cast<size_t>(y) * dst.m_nPitch;
            for (int x = 0; x < w; ++x) {
                // Bytes lie in the order blue, green, red; the fourth byte of the destination
                // pixel is left as it was.
                d[4 * x + 2] = static_cast<uint8_t>((r * u + alpha * s[4 * x + 2]) >> 8);
                d[4 * x + 1] = static_cast<uint8_t>((g * u + alpha * s[4 * x + 1]) >> 8);
                d[4 * x + 0] = static_cast<uint8_t>((b * u + alpha * s[4 * x + 0]) >> 8);
            }
        }
    }
    DDUnlock(src);
    DDUnlock(dst);
    return 1;
}

int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, uint8_t bRed,
                  uint8_t bGreen, uint8_t bBlue)
{
    if (!lpDTCon) {
        WriteErrorLog("DDrawでは DDChangeColor(DDSURFACEDATA *lpDstSD,int x,int y,int nWidth,int nHeight,int "
                      "nAlpha,BYTE bRed,BYTE bGreen,BYTE bBlue) は未対応");
        return 1;
    }
    return DDChangeColorEx(lpDstSD, x, y, nWidth, nHeight, nAlpha, bRed, bGreen, bBlue, lpDstSD);
}

int DDChangeColorEx(DDSURFACEDATA* lpDstSD, int /*x*/, int /*y*/, int /*nWidth*/, int /*nHeight*/, int nAlpha,
                    uint8_t bRed, uint8_t bGreen, uint8_t bBlue, DDSURFACEDATA* lpTexSD)
{
    if (!lpDTCon || !lpDevice || !lpDstSD || !lpTexSD) return 1;
    DDResolveAlias(lpDstSD);
    DDRedirectBackBuffer(lpDstSD);
    DDResolveAlias(lpTexSD);
    DDRedirectBackBuffer(lpTexSD);
    if (!lpDstSD->lpDT || !lpTexSD->lpDT || !lpTexSD->lpDT->lpVB) return 1;
    // nAlpha runs against the vertex alpha: 0 gives 255 and 255 gives 0. It has to stay within
    // 0..255, or the top byte wraps.
    const uint32_t colour = (static_cast<uint32_t>(255 - nAlpha) << 24) | (static_cast<uint32_t>(bRed) << 16) |
                            (static_cast<uint32_t>(bGreen) << 8) | bBlue;
    gfx::cQuadVertex quad[4];
    WholeQuad(quad, lpDstSD, lpTexSD, colour);
    if (!lpTexSD->lpDT->lpVB->Write(0, quad, 4)) return 1;
    if (!DDBeginScene() || !DDSetRenderTarget(0, lpDstSD)) return 1;
    gfx::cStageState& stage = lpDevice->Stage();
    // Texture times vertex colour, in colour and in alpha: a white wash keeps the picture's
    // colours, and a channel given as 0 is removed.
    stage.m_uColorOp = gfx::kTopModulate;
    stage.m_uColorArg1 = gfx::kTaTexture;
    stage.m_uColorArg2 = gfx::kTaDiffuse;
    stage.m_uAlphaOp = gfx::kTopModulate;
    stage.m_uAlphaArg1 = gfx::kTaTexture;
    stage.m_uAlphaArg2 = gfx::kTaDiffuse;
    lpDevice->SetTexture(lpTexSD->lpDT->lpTexture);
    lpDevice->DrawQuad(lpTexSD->lpDT->lpVB, 0);
    if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
    return 1;
}

void DDResetFadesForTest()
{
    s_dFadeOutD3D = 90.0;
    s_dFadeOutDD = 90.0;
    s_dFadeInD3D = 0.0;
    s_dFadeInDD = 0.0;
}

} // namespace tv
