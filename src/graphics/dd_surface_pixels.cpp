// Processor access to surface records, palette numbers as pixel values, and fills.
#include <algorithm>

#include "graphics/dd_surface.h"
#include "kernel/log.h"

namespace tv {

// Null until a batch is installed; until then DDFillRectColor draws its render-target fills
// itself.
bool (*g_pfnFillBatchAppend)(DDSURFACEDATA*, int, int, int, int, uint32_t) = nullptr;

namespace {

// The part of a rectangle that lies on a w x h surface: x0, y0 inclusive, x1, y1 exclusive.
bool ClipToSurface(int x, int y, int nWidth, int nHeight, int w, int h, gfx::cGfxRect& out)
{
    // Summed in 64 bits so a large x plus width cannot wrap. On a surface 100 wide with a width of
    // 20, x = 95 gives 95..100 and x = -5 gives 0..15.
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + nWidth, w);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + nHeight, h);
    out = gfx::cGfxRect{std::max(x, 0), std::max(y, 0), static_cast<int>(x1), static_cast<int>(y1)};
    return nWidth > 0 && nHeight > 0 && out.m_nLeft < out.m_nRight && out.m_nTop < out.m_nBottom;
}

// Reads lpDTCon without a test, so it may be called only under the render device, as
// DDFillRectColor does.
uint32_t TransparentValueOf(const DDSURFACEDATA* lpSD)
{
    return lpSD == &g_sdBackBuffer ? lpDTCon->dwTransmitBack : lpDTCon->dwTransmitTexture;
}

} // namespace

// m_pLocked and m_pBlitLocked are set only after the surface's own Lock succeeded. A failed call
// therefore holds nothing, and DDUnlock on it merely resets the struct. On success the caller owes
// one DDUnlock.
bool DDLockSurface(DDSURFACEDATA* lpSD, cSurfaceLock& lock)
{
    lock = cSurfaceLock{};
    if (!lpSD) return false;
    if (lpDTCon) {
        DDResolveAlias(lpSD);
        DDRedirectBackBuffer(lpSD);
        // Recorded after the alias and back-buffer steps, so DDUnlock works on the record that was
        // really locked.
        lock.m_lpSD = lpSD;
        DTDATA* dt = lpSD->lpDT;
        if (!dt || !lpDevice) return false;
        gfx::cRenderSurface* target = dt->lpSurface;
        // A render target other than the back buffer is not locked directly: its pixels are copied
        // to the system surface and that copy is locked. m_bUpload tells DDUnlock to send it back.
        if (dt->bRenderTarget && lpSD != &g_sdBackBuffer) {
            if (!dt->lpSystemSurface || lpDevice->GetRenderTargetData(dt->lpSurface, dt->lpSystemSurface) != gfx::kGfxOk) {
                WriteErrorLog("FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )");
                return false;
            }
            target = dt->lpSystemSurface;
            int pitch = 0;
            if (target->Lock(lock.m_lpBits, pitch) != gfx::kGfxOk) {
                WriteErrorLog("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )");
                return false;
            }
            lock.m_nPitch = pitch;
            lock.m_bUpload = true;
        } else {
            int pitch = 0;
            if (!target || target->Lock(lock.m_lpBits, pitch) != gfx::kGfxOk) {
                DebugBoxF("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
                return false;
            }
            lock.m_nPitch = pitch;
        }
        lock.m_pLocked = target;
        // The size comes from the surface and can differ from the record's nWidth and nHeight;
        // DDFillRectColor and DDSetPalette_UnPal check against both.
        lock.m_nWidth = target->Width();
        lock.m_nHeight = target->Height();
        lock.m_nBytesPerPixel = gfx::BytesPerPixel(target->Format());
    } else {
        if (!lpSD->lpDDraw || !lpSD->lpDDraw->lpSurface) return false;
        gfx::cBlitSurface* s = lpSD->lpDDraw->lpSurface;
        int pitch = 0;
        if (s->Lock(lock.m_lpBits, pitch) != gfx::kGfxOk) return false;
        lock.m_lpSD = lpSD;
        lock.m_pBlitLocked = s;
        lock.m_nPitch = pitch;
        lock.m_nWidth = s->Width();
        lock.m_nHeight = s->Height();
        lock.m_nBytesPerPixel = gfx::BytesPerPixel(s->Format());
    }
    lock.m_nBpp = lock.m_nBytesPerPixel * 8;
    // Whole pixels from one row to the next, padding included: 1024 bytes at 2 bytes a pixel gives
    // 512. DDMakePalIndexMap uses it as the stride of its map.
    lock.m_nPitchPixels = lock.m_nBytesPerPixel ? lock.m_nPitch / lock.m_nBytesPerPixel : 0;
    return true;
}

// Under the render device it logs a line and returns true with lpBits null, so test the pointer as
// well as the result. nBpp must be a known depth but is not compared with the surface's.
bool DDLock(DDSURFACEDATA* lpSD, cSurfaceLock& lock, uint8_t*& lpBits, int nBpp)
{
    lpBits = nullptr;
    if (lpDTCon) {
        WriteErrorLog("D3DではDDLockは未対応");
        return true;
    }
    if (nBpp != 8 && nBpp != 16 && nBpp != 24 && nBpp != 32) return false;
    if (!DDLockSurface(lpSD, lock)) return false;
    lpBits = lock.m_lpBits;
    return true;
}

int DDUnlock(cSurfaceLock& lock)
{
    int result = 1;
    if (lock.m_pBlitLocked) {
        result = lock.m_pBlitLocked->Unlock() == gfx::kGfxOk;
    } else if (lock.m_pLocked) {
        const bool back = lock.m_lpSD == &g_sdBackBuffer;
        if (lock.m_pLocked->Unlock() != gfx::kGfxOk) {
            if (back) WriteErrorLog("Back :: D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
            else if (lock.m_bUpload) WriteErrorLog("D3D_OK != m_lpSD->lpDT->lpSystemSurface->UnlockRect();");
            else WriteErrorLog("D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
            result = 0;
        } else if (lock.m_bUpload && lpDevice) {
            // The upload follows only a successful unlock, as Direct3D will not copy from a
            // surface that is still locked.
            DTDATA* dt = lock.m_lpSD->lpDT;
            if (lpDevice->UpdateSurface(dt->lpSystemSurface, dt->lpSurface) != gfx::kGfxOk) {
                DebugBoxF("FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, m_lpSD->lpDT->lpSurface, NULL)");
                result = 0;
            }
        }
    }
    // After the reset a second DDUnlock finds nothing to unlock and returns 1.
    lock = cSurfaceLock{};
    return result;
}

uint32_t PalNumToRGB(uint32_t dwPalNum)
{
    if (lpDTCon) {
        if (dwPalNum > 255) {
            WriteErrorLogF("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(dwPalNum));
            return 0;
        }
        const DDPALENTRY& e = g_PalTable[dwPalNum];
        switch (g_nDDBpp) {
        case 8: return dwPalNum;
        case 16:
        // Number 0 stands for transparency here, so table entry 0 is not used. At 16 bits the
        // result is still a 32-bit ARGB value; DDFillRectColor packs it when it writes 2-byte
        // pixels.
        case 32: return dwPalNum == 0 ? lpDTCon->dwTransmitTexture : gfx::MakeArgb(255, e.peRed, e.peGreen, e.peBlue);
        // Red sits in the low byte: red 0x10, green 0x20, blue 0x30 gives 0x302010. The blit
        // device's case below puts red on top, 0x102030.
        case 24: return (static_cast<uint32_t>(e.peBlue) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peRed;
        default: return 0;
        }
    }
    if (dwPalNum > 255) return 0;
    const DDPALENTRY& e = g_PalTable[dwPalNum];
    const DDCOLORFORMAT& f = g_ColorFormat;
    switch (g_nDDBpp) {
    case 8: return dwPalNum;
    case 16:
        // The entry is masked, not scaled, so it must already lie in the channel's range: with a
        // mask of 31, 20 stays 20 but 64 becomes 0. DDSetPalette_UnPal stores 2-byte pixels in
        // that range under the blit device.
        return ((e.peBlue & f.nBMask) << f.nBShift) | ((e.peGreen & f.nGMask) << f.nGShift) | ((e.peRed & f.nRMask) << f.nRShift);
    case 24:
    case 32: return (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
    default: return 0;
    }
}

void DDFillRectPal(DDSURFACEDATA* lpSD, int x, int y, int nWidth, int nHeight, uint32_t dwPalNum)
{
    // Both back ends: the palette number's pixel value (0 and the error line above 255
    // under the render device), then the colour fill.
    if (lpSD) DDFillRectColor(lpSD, x, y, nWidth, nHeight, PalNumToRGB(dwPalNum));
}

void DDFillPal(DDSURFACEDATA* lpSD, uint32_t dwPalNum)
{
    if (lpSD) DDFillRectPal(lpSD, 0, 0, lpSD->nWidth, lpSD->nHeight, dwPalNum);
}

// Takes one of three routes: the blitter's colour fill on the blit device; Clear, the fill batch
// or a quad for a render target; a locked write by the processor for other textures. The rectangle
// is clipped before anything is written.
void DDFillRectColor(DDSURFACEDATA* lpSD, int x, int y, int nWidth, int nHeight, uint32_t dwColor)
{
    if (!lpSD) return;
    if (!lpDTCon) {
        if (!lpDD || !lpSD->lpDDraw || !lpSD->lpDDraw->lpSurface) return;
        gfx::cBlitSurface* s = lpSD->lpDDraw->lpSurface;
        gfx::cGfxRect rect;
        if (!ClipToSurface(x, y, nWidth, nHeight, s->Width(), s->Height(), rect)) return;
        // The colour reaches the blitter unconverted, so on this route it must already be a pixel
        // value in the surface's format.
        lpDD->Blt(s, &rect, nullptr, nullptr, gfx::kBltColorFill | gfx::kBltWait, dwColor);
        return;
    }
    DDResolveAlias(lpSD);
    DDRedirectBackBuffer(lpSD);
    DTDATA* dt = lpSD->lpDT;
    if (!dt || !lpDevice) return;
    if (dt->bRenderTarget) {
        gfx::cGfxRect rect;
        if (!ClipToSurface(x, y, nWidth, nHeight, lpSD->nWidth, lpSD->nHeight, rect)) return;
        // Filling a keyed target with its transparent value has to leave that exact value in the
        // pixels. Clear does so without the alpha test or blending that could drop or alter a
        // drawn quad.
        if (dt->bColorKey && (g_nDDBpp == 16 || g_nDDBpp == 32) && dwColor == TransparentValueOf(lpSD)) {
            if (!DDBeginScene() || !DDSetRenderTarget(0, lpSD)) return;
            lpDevice->Clear(&rect, 1, dwColor);
            if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
            return;
        }
        // The batch gets the clipped rectangle. Once it answers true the fill is its job, and
        // drawing here as well would paint it twice.
        if (g_pfnFillBatchAppend && g_pfnFillBatchAppend(lpSD, rect.m_nLeft, rect.m_nTop, rect.Width(), rect.Height(), dwColor))
            return;
        if (!dt->lpVB) return;
        // Pixel centres lie on whole coordinates, so the edges move by half a pixel: left 10 and
        // right 20 become 9.5 and 19.5, covering pixels 10 to 19.
        const float x0 = rect.m_nLeft - 0.5f, y0 = rect.m_nTop - 0.5f;
        const float x1 = rect.m_nRight - 0.5f, y1 = rect.m_nBottom - 0.5f;
        const gfx::cQuadVertex quad[4] = {
            {x0, y0, 0, 1, 0, 0, 0}, {x0, y1, 0, 1, 0, 0, 0}, {x1, y0, 0, 1, 0, 0, 0}, {x1, y1, 0, 1, 0, 0, 0}};
        if (!dt->lpVB->Write(0, quad, 4)) return;
        if (!DDBeginScene() || !DDSetRenderTarget(0, lpSD)) return;
        gfx::cStageState& stage = lpDevice->Stage();
        // Both operations select the texture factor, so the vertices' zero colour has no say in
        // the result.
        stage.m_dwTextureFactor = dwColor;
        stage.m_uColorOp = gfx::kTopSelectArg2;
        stage.m_uColorArg2 = gfx::kTaTFactor;
        stage.m_uAlphaOp = gfx::kTopSelectArg2;
        stage.m_uAlphaArg2 = gfx::kTaTFactor;
        lpDevice->DrawQuad(dt->lpVB, 0);
        if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
        return;
    }
    cSurfaceLock lock;
    if (!DDLockSurface(lpSD, lock)) return;
    gfx::cGfxRect rect;
    const int w = std::min(lpSD->nWidth, lock.m_nWidth), h = std::min(lpSD->nHeight, lock.m_nHeight);
    // No early return from here on: the surface is locked, and DDUnlock below must run even when
    // nothing is left to fill.
    if (ClipToSurface(x, y, nWidth, nHeight, w, h, rect)) {
        uint32_t value = dwColor;
        if (lock.m_nBytesPerPixel == 2) {
            const DDCOLORFORMAT& f = g_ColorFormat;
            // Scales the ARGB bytes to the surface's fields: red 128 under a mask of 31 gives 15.
            // With a 1-bit alpha mask only 255 gives 1, since 254 * 1 / 255 = 0.
            const uint32_t a = (dwColor >> 24) * f.nAMask / 255, r = ((dwColor >> 16) & 0xFF) * f.nRMask / 255;
            const uint32_t g = ((dwColor >> 8) & 0xFF) * f.nGMask / 255, b = (dwColor & 0xFF) * f.nBMask / 255;
            value = (a << f.nAShift) | (r << f.nRShift) | (g << f.nGShift) | (b << f.nBShift);
        }
        if (lock.m_nBytesPerPixel == 2 || lock.m_nBytesPerPixel == 4) {
            for (int j = rect.m_nTop; j < rect.m_nBottom; ++j) {
                uint8_t* row = lock.m_lpBits + static_cast<size_t>(j) * lock.m_nPitch;
                for (int i = rect.m_nLeft; i < rect.m_nRight; ++i)
                    gfx::StorePixel(row + static_cast<size_t>(i) * lock.m_nBytesPerPixel, lock.m_nBytesPerPixel, value);
            }
        }
    }
    DDUnlock(lock);
}

void DDFillColor(DDSURFACEDATA* lpSD, uint32_t dwColor)
{
    if (lpSD) DDFillRectColor(lpSD, 0, 0, lpSD->nWidth, lpSD->nHeight, dwColor);
}

// One pixel is a 1 x 1 fill, so on a picture texture each call pays for a whole lock and unlock;
// for many pixels, lock once with DDLockSurface.
void DDPutPixel(DDSURFACEDATA* lpSD, int x, int y, uint32_t dwPalNum)
{
    if (!lpSD || x < 0 || y < 0 || x >= lpSD->nWidth || y >= lpSD->nHeight) return;
    DDFillRectPal(lpSD, x, y, 1, 1, dwPalNum);
}

// Replaces lpMap, an array the caller owns, with one palette number per pixel. A colour has to
// match an entry of g_PalTable exactly; the first match wins where entries repeat, and unmatched
// pixels keep 0.
bool DDMakePalIndexMap(uint8_t*& lpMap, DDSURFACEDATA* lpSD)
{
    cSurfaceLock lock;
    if (!DDLockSurface(lpSD, lock)) {
        if (lpDTCon) OutOfMemoryError();
        return false;
    }
    // Deleted only once the lock is held, so a failed call leaves the old map in place.
    delete[] lpMap;
    // Rows are m_nPitchPixels apart, not m_nWidth: with 512 pixels to a row, pixel (3, 2) is at 2
    // * 512 + 3 = 1027.
    const size_t count = static_cast<size_t>(lock.m_nHeight) * lock.m_nPitchPixels;
    lpMap = new uint8_t[count]();
    const DDCOLORFORMAT& f = g_ColorFormat;
    const bool keyed = lock.m_lpSD && lock.m_lpSD->lpDT && lock.m_lpSD->lpDT->bColorKey;
    for (int y = 0; y < lock.m_nHeight; ++y) {
        const uint8_t* row = lock.m_lpBits + static_cast<size_t>(y) * lock.m_nPitch;
        for (int x = 0; x < lock.m_nWidth; ++x) {
            const uint32_t px = gfx::LoadPixel(row + static_cast<size_t>(x) * lock.m_nBytesPerPixel, lock.m_nBytesPerPixel);
            uint8_t& out = lpMap[static_cast<size_t>(y) * lock.m_nPitchPixels + x];
            if (lock.m_nBytesPerPixel == 2 && lpDTCon) {
                if (keyed && px == 0) { out = 0; continue; }
                // Widens a field to 0..255 with the same truncation as DDSetPalette_UnPal, for
                // example 15 * 255 / 31 = 123. The exact comparison below relies on the two
                // formulas agreeing, so change them together.
                auto field = [&](int shift, int mask) { return mask ? static_cast<int>(((px >> shift) & mask) * 255 / mask) : 0; };
                const int r = field(f.nRShift, f.nRMask), g = field(f.nGShift, f.nGMask), b = field(f.nBShift, f.nBMask);
                for (int i = 0; i < 256; ++i)
                    if (g_PalTable[i].peRed == r && g_PalTable[i].peGreen == g && g_PalTable[i].peBlue == b) { out = static_cast<uint8_t>(i); break; }
            } else if (lock.m_nBytesPerPixel == 2) {
                for (int i = 0; i < 256; ++i)
                    if (DDPalToRGB16(&g_PalTable[i]) == px) { out = static_cast<uint8_t>(i); break; }
            } else if (lock.m_nBytesPerPixel >= 3) {
                const uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
                for (int i = 0; i < 256; ++i)
                    if (g_PalTable[i].peRed == r && g_PalTable[i].peGreen == g && g_PalTable[i].peBlue == b) { out = static_cast<uint8_t>(i); break; }
            }
        }
    }
    DDUnlock(lock);
    return true;
}

// palOut must have room for 256 entries. The result is 1 even when the lock fails, so it does not
// tell whether entries were written.
int DDSetPalette_UnPal(DDPALENTRY* palOut, DDSURFACEDATA* lpSD)
{
    cSurfaceLock lock;
    if (!DDLockSurface(lpSD, lock)) {
        if (lpDTCon) WriteErrorLog("DDSetPalette_UnPal Lock Err");
        return 1;
    }
    const DDCOLORFORMAT& f = g_ColorFormat;
    for (int i = 0; i < 256; ++i) {
        // Entry 37 is read from column 5, row 8 + 2 = 10.
        const int x = i % 16, y = 8 + i / 16;
        // A picture smaller than 16 x 24 leaves the entries it does not cover.
        if (x >= lock.m_nWidth || y >= lock.m_nHeight || (lpSD && (x >= lpSD->nWidth || y >= lpSD->nHeight))) continue;
        const uint8_t* p = lock.m_lpBits + static_cast<size_t>(y) * lock.m_nPitch + static_cast<size_t>(x) * lock.m_nBytesPerPixel;
        DDPALENTRY& e = palOut[i];
        if (lock.m_nBytesPerPixel == 2) {
            const uint32_t px = gfx::LoadPixel(p, 2);
            auto raw = [&](int shift, int mask) { return static_cast<int>((px >> shift) & mask); };
            if (lpDTCon) {
                // A pixel with no alpha leaves its entry as it was, so a colour that
                // DDLoadPaletteFromFile took from the file's table survives there.
                if (raw(f.nAShift, f.nAMask) == 0) continue;
                auto scaled = [&](int shift, int mask) { return mask ? raw(shift, mask) * 255 / mask : 0; };
                e.peRed = static_cast<uint8_t>(scaled(f.nRShift, f.nRMask));
                e.peGreen = static_cast<uint8_t>(scaled(f.nGShift, f.nGMask));
                e.peBlue = static_cast<uint8_t>(scaled(f.nBShift, f.nBMask));
            } else {
                // Kept in the channel's own range without widening, the form PalNumToRGB masks at
                // 16 bits on the blit device.
                e.peRed = static_cast<uint8_t>(raw(f.nRShift, f.nRMask));
                e.peGreen = static_cast<uint8_t>(raw(f.nGShift, f.nGMask));
                e.peBlue = static_cast<uint8_t>(raw(f.nBShift, f.nBMask));
            }
        } else if (lock.m_nBytesPerPixel == 4) {
            if (lpDTCon && p[3] == 0) continue;
            e.peRed = p[2];
            e.peGreen = p[1];
            e.peBlue = p[0];
            // The pixel's top byte becomes the flags; 2-byte pixels leave peFlags alone.
            e.peFlags = p[3];
        }
    }
    DDUnlock(lock);
    return 1;
}

} // namespace tv
