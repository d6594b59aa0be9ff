// Pictures: reading BMP files, copying them into blit-device surfaces, mirrored cells
// and palettes from pictures.
#include <algorithm>
#include <cstdio>

#include "graphics/dd_surface.h"
#include "base/file_io.h"
#include "kernel/helpers.h"
#include "kernel/log.h"

namespace tv {

namespace {

// Gives each failure its own message: no name, file not found, or found but unreadable. Nothing is
// logged here; CopyBitmap and DDLoadPaletteFromFile write the message themselves.
bool ReadPictureBytes(const char* fileName, std::vector<uint8_t>& bytes, std::string& error)
{
    if (!fileName || !fileName[0]) {
        error = "no picture file named";
        return false;
    }
    const ReadResult r = ReadGameFile(fileName, bytes);
    if (r == ReadResult::NotFound) {
        error = std::string(fileName) + ": file not found";
        return false;
    }
    if (r != ReadResult::Ok) {
        error = std::string(fileName) + ": file could not be read";
        return false;
    }
    return true;
}

bool DecodePicture(const char* fileName, const std::vector<uint8_t>& bytes, gfx::cBmpImage& image, std::string& error)
{
    if (!gfx::DecodeBmp(bytes, image, error)) {
        error = std::string(fileName) + ": " + error;
        return false;
    }
    return true;
}

} // namespace

bool LoadPictureFile(const char* fileName, gfx::cBmpImage& image, std::string& error)
{
    // Cleared first, so a failed read cannot leave the caller holding an earlier picture. The &&
    // below keeps the decoder away from bytes that were never read.
    image = gfx::cBmpImage{};
    std::vector<uint8_t> bytes;
    return ReadPictureBytes(fileName, bytes, error) && DecodePicture(fileName, bytes, image, error);
}

bool LoadChargedPictureFile(const char* fileName, gfx::cBmpImage& image, std::string& error, cPictureCharge& charge,
                            bool& overBudget)
{
    image = gfx::cBmpImage{};
    overBudget = false;
    // Any charge from an earlier picture goes back to the budget before the new one is taken, so a
    // reload is not counted twice.
    charge.Release();
    std::vector<uint8_t> bytes;
    if (!ReadPictureBytes(fileName, bytes, error)) return false;
    int w = 0, h = 0;
    // The size alone is enough to charge the picture, so one too big for the budget is turned away
    // before its pixels are decoded. When the size cannot be read, nothing is charged and
    // DecodePicture decides the outcome.
    if (gfx::ReadBmpSize(bytes.data(), bytes.size(), w, h)) {
        std::optional<cPictureCharge> taken = PictureBudget().Take(PictureBytes(w, h));
        if (!taken) {
            overBudget = true;
            FormatString(error,
                         "メモリが不足しています！\n%s\n(The picture of %d x %d would take the pictures loaded "
                         "together past %zu MB.)",
                         fileName, w, h, PictureBudget().Limit() >> 20);
            return false;
        }
        charge = std::move(*taken);
    }
    if (DecodePicture(fileName, bytes, image, error)) return true;
    charge.Release();
    return false;
}

// Blit device only: under the render device, or with no file name, it reports success and touches
// nothing. Otherwise it decodes the file, locks the surface, converts each pixel and stores it at
// its mirrored place, then records the picture's size and name in lpSD.
bool CopyBitmap(DDSURFACEDATA* lpSD, const char* fileName, int nBpp, int bPalIndexMap, int nMirrorWidth,
                int nMirrorHeight)
{
    if (lpDTCon || !fileName || !fileName[0]) return true;
    if (!lpSD || !lpSD->lpDDraw || !lpSD->lpDDraw->lpSurface) return false;
    gfx::cBmpImage image;
    std::string error;
    if (!LoadPictureFile(fileName, image, error)) {
        WriteErrorLogF("%s", error.c_str());
        return false;
    }
    if (nMirrorWidth < 0 || nMirrorHeight < 0) return false;
    const int w = image.m_nWidth, h = image.m_nHeight;
    gfx::cBlitSurface* surface = lpSD->lpDDraw->lpSurface;
    if (nBpp == 8 && image.m_nBitCount != 8) {
        // Index copies need indices: a picture of another depth has none to copy.
        WriteErrorLogF("CopyBitmap Err %s %d bit", fileName, image.m_nBitCount);
        return false;
    }
    cSurfaceLock lock;
    if (!DDLockSurface(lpSD, lock)) return false;
    const int sw = lock.m_nWidth, sh = lock.m_nHeight, bpp = lock.m_nBytesPerPixel;
    if (nBpp == 8 && (sw != w || sh != h)) {
        WriteErrorLogF("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", fileName, sw, sh, w, h);
    } else {
        const DDCOLORFORMAT& f = g_ColorFormat;
        // Shrinking true colour to 16 bits can turn an ordinary colour into the key value. The key
        // is therefore matched on the full colour before packing, and other colours are kept off
        // the key value afterwards.
        const bool keyNudge = nBpp == 16 && image.m_nBitCount >= 24;
        const uint32_t keyColor = lpDDCon ? gfx::MakeArgb(255, lpDDCon->rgbColorKey.rgbtRed, lpDDCon->rgbColorKey.rgbtGreen,
                                                          lpDDCon->rgbColorKey.rgbtBlue)
                                          : 0;
        const gfx::ePixelFormat format = surface->Format();
        for (int y = 0; y < h; ++y) {
            // With cells of 32, row 5 lands on 32 * 1 - 5 - 1 = 26 and row 40 on 32 * 2 - 8 - 1 =
            // 55. A last cell cut short by the picture's edge can mirror past it: in a picture 40
            // high, row 32 maps to 63 and is skipped.
            const int64_t dy = MirrorCellCoord(y, nMirrorHeight);
            if (dy >= h || dy >= sh) continue;
            uint8_t* row = lock.m_lpBits + static_cast<size_t>(dy) * lock.m_nPitch;
            for (int x = 0; x < w; ++x) {
                const int64_t dx = MirrorCellCoord(x, nMirrorWidth);
                if (dx >= w || dx >= sw) continue;
                uint32_t value;
                if (nBpp == 8) {
                    value = image.IndexAt(x, y);
                } else if (keyNudge) {
                    const uint32_t c = image.PixelAt(x, y);
                    if (c == keyColor) {
                        value = g_dwDDColorKey;
                    } else {
                        // Scales 0..255 to the channel's range; with a mask of 31, 128 becomes 128
                        // * 31 / 255 = 15.
                        const uint32_t r = gfx::ArgbR(c) * f.nRMask / 255, g = gfx::ArgbG(c) * f.nGMask / 255,
                                       b = gfx::ArgbB(c) * f.nBMask / 255;
                        value = (r << f.nRShift) | (g << f.nGShift) | (b << f.nBShift);
                        // A colour that packs to the key would vanish: move it by one.
                        if (value == g_dwDDColorKey) value = b == static_cast<uint32_t>(f.nBMask) ? value - 1 : value + 1;
                    }
                } else if (format == gfx::ePixelFormat::X8R8G8B8) {
                    value = image.PixelAt(x, y) & 0x00FFFFFF;
                } else {
                    value = gfx::PackArgb(format, image.PixelAt(x, y));
                }
                gfx::StorePixel(row + static_cast<size_t>(dx) * bpp, bpp, value);
            }
        }
    }
    DDUnlock(lock);
    // The record takes the picture's size, which can differ from the locked surface's, so code
    // that walks the pixels has to respect both.
    lpSD->nWidth = lpSD->nTexWidth = w;
    lpSD->nHeight = lpSD->nTexHeight = h;
    lpSD->nMirrorWidth = nMirrorWidth;
    lpSD->nMirrorHeight = nMirrorHeight;
    std::snprintf(lpSD->szFileName, sizeof lpSD->szFileName, "%s", fileName);
    // The pointer is set to null after the delete because DDMakePalIndexMap deletes whatever it is
    // handed. The new map is made after DDUnlock, as that function takes its own lock.
    delete[] lpSD->lpDDraw->lpPalIndexMap;
    lpSD->lpDDraw->lpPalIndexMap = nullptr;
    if (bPalIndexMap && nBpp != 8) return DDMakePalIndexMap(lpSD->lpDDraw->lpPalIndexMap, lpSD);
    return true;
}

// Render device only, and only for cells mirrored in width; other requests return true untouched.
// Just whole cells are handled: a source 100 wide with cells of 32 gives 3 cells, leaving out
// columns 96 to 99.
bool CreateMirror(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpSrcSD, int nCellWidth, int nCellHeight)
{
    if (!lpDTCon || nCellWidth == 0 || nCellHeight != 0) return true;
    if (!lpDstSD || !lpSrcSD || !lpDstSD->lpDT || !lpSrcSD->lpDT || nCellWidth < 0) return false;
    const int cells = lpSrcSD->nWidth / nCellWidth;
    if (lpDstSD->lpDT->bRenderTarget) {
        if (DDSetRenderTarget(0, lpDstSD)) {
            // Clearing to the transparent value first keeps columns that no whole cell covers from
            // showing old contents.
            lpDevice->Clear(nullptr, 0, lpDTCon->dwTransmitTexture);
            if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
        }
        // Each quad starts at the cell's right edge with a negative source width, so it is read
        // right to left: cell 1 of width 32 reads from 64 down to 32.
        for (int i = 0; i < cells; ++i)
            DTDrawQuadNow(lpDstSD, i * nCellWidth, 0, nCellWidth, lpSrcSD->nHeight, lpSrcSD, i * nCellWidth + nCellWidth,
                          0, -nCellWidth, lpSrcSD->nHeight, 0);
        return true;
    }
    // A picture texture is not a render target: the processor copies each cell mirrored.
    cSurfaceLock src, dst;
    if (!DDLockSurface(lpSrcSD, src)) return false;
    if (!DDLockSurface(lpDstSD, dst)) {
        DDUnlock(src);
        return false;
    }
    const int bpp = dst.m_nBytesPerPixel;
    if (bpp == src.m_nBytesPerPixel && (bpp == 2 || bpp == 4)) {
        const int h = std::min({lpSrcSD->nHeight, src.m_nHeight, lpDstSD->nHeight, dst.m_nHeight});
        const int dw = std::min(lpDstSD->nWidth, dst.m_nWidth), sw = std::min(lpSrcSD->nWidth, src.m_nWidth);
        for (int i = 0; i < cells; ++i) {
            for (int k = 0; k < nCellWidth; ++k) {
                // For cell 1 of width 32, k = 0 writes column 32 from column 63.
                const int dx = i * nCellWidth + k, sx = i * nCellWidth + nCellWidth - 1 - k;
                if (dx >= dw || sx >= sw) continue;
                for (int j = 0; j < h; ++j) {
                    const uint32_t v = gfx::LoadPixel(src.m_lpBits + static_cast<size_t>(j) * src.m_nPitch + static_cast<size_t>(sx) * bpp, bpp);
                    gfx::StorePixel(dst.m_lpBits + static_cast<size_t>(j) * dst.m_nPitch + static_cast<size_t>(dx) * bpp, bpp, v);
                }
            }
        }
    }
    DDUnlock(dst);
    DDUnlock(src);
    return true;
}

// The source of the colours depends on device and depth: the file's own colour table for 8-bit
// pictures, or the picture's pixels at 16, 24 and 32 bits. Under the render device both can run,
// the table first and the pixel block over it.
bool DDLoadPaletteFromFile(DDPALENTRY* palette, const char* fileName, int /*reserved*/)
{
    if (!palette) return false;
    gfx::cBmpImage image;
    std::string error;
    if (!LoadPictureFile(fileName, image, error)) {
        WriteErrorLogF("%s", error.c_str());
        return false;
    }
    const bool indexed8 = image.m_nBitCount == 8;
    if (lpDTCon && indexed8) {
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = i < static_cast<int>(image.m_vPalette.size()) ? image.m_vPalette[i] : 0;
            palette[i] = DDPALENTRY{static_cast<uint8_t>(gfx::ArgbR(c)), static_cast<uint8_t>(gfx::ArgbG(c)),
                                    static_cast<uint8_t>(gfx::ArgbB(c)), 0xFF};
        }
    }
    if (!lpDTCon && g_nDDBpp == 8 && indexed8) {
        gfx::cPaletteEntry entries[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = i < static_cast<int>(image.m_vPalette.size()) ? image.m_vPalette[i] : 0;
            // The ten entries at each end, 0 to 9 and 246 to 255, match the slots Windows keeps
            // for its own colours and are marked explicit; those between are marked reserved.
            const uint8_t flags = (i >= 10 && i <= 245) ? gfx::kPalReserved : gfx::kPalExplicit;
            palette[i] = DDPALENTRY{static_cast<uint8_t>(gfx::ArgbR(c)), static_cast<uint8_t>(gfx::ArgbG(c)),
                                    static_cast<uint8_t>(gfx::ArgbB(c)), flags};
            entries[i] = gfx::cPaletteEntry{palette[i].peRed, palette[i].peGreen, palette[i].peBlue, flags};
        }
        if (lpDDPal) lpDDPal->SetEntries(0, 256, entries);
        return true;
    }
    if (g_nDDBpp == 16 || g_nDDBpp == 24 || g_nDDBpp == 32) {
        DDSURFACEDATA temp{};
        // A temporary system-memory surface lets DDSetPalette_UnPal read the pixels at the current
        // depth. Zero means it was created; it is freed on either outcome.
        if (DDCreateSurfaceFromFile(&temp, fileName, 0, g_nDDBpp, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0, 0, 0, 0) == 0)
            DDSetPalette_UnPal(palette, &temp);
        DDFreeSurface(&temp);
    }
    return true;
}

} // namespace tv
