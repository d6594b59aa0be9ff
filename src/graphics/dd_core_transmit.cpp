// The transparent colour: palette number 0, kept in 8-bit channels and converted to
// each format where it is used.
#include "graphics/dd.h"
#include "graphics/dd_surface.h"
#include "platform/gfx/pixel_format.h"
#include "kernel/log.h"

namespace tv {

void DDSetTransmit(uint8_t cbRed, uint8_t cbGreen, uint8_t cbBlue)
{
    if (lpDTCon) {
        lpDTCon->rgbTransmit = RGBTRIPLE{cbBlue, cbGreen, cbRed};
        WriteErrorLogF("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = %d",
                       cbRed, cbGreen, cbBlue);
        if (g_nDDBpp == 16 || g_nDDBpp == 32) {
            lpDTCon->dwTransmitTexture = 0;
            lpDTCon->dwTransmitBack = gfx::MakeArgb(255, cbRed, cbGreen, cbBlue);
            lpDTCon->wTransmit_16 = 0;
        }
        if (g_nDDBpp == 32) {
            lpDTCon->wTransmitBack_16 = 0;
            g_dwDDColorKey = lpDTCon->dwTransmitTexture;
        } else if (g_nDDBpp == 16) {
            // The 8-bit colour packed as the 16-bit formats store it (with the alpha bit).
            lpDTCon->wTransmitBack_16 =
                static_cast<uint16_t>(gfx::PackArgb(gfx::ePixelFormat::A1R5G5B5, lpDTCon->dwTransmitBack));
        }
        return;
    }
    if (!lpDDCon) return;
    const DDCOLORFORMAT& f = g_ColorFormat;
    if (g_nDDBpp == 32) {
        g_dwDDColorKey = (static_cast<uint32_t>(cbRed) << 16) | (static_cast<uint32_t>(cbGreen) << 8) | cbBlue;
        lpDDCon->rgbTransmit = RGBTRIPLE{cbBlue, cbGreen, cbRed};
    } else if (g_nDDBpp == 16) {
        const uint32_t r = cbRed * static_cast<uint32_t>(f.nRMask) / 255;
        const uint32_t g = cbGreen * static_cast<uint32_t>(f.nGMask) / 255;
        const uint32_t b = cbBlue * static_cast<uint32_t>(f.nBMask) / 255;
        g_dwDDColorKey = (r << f.nRShift) | (g << f.nGShift) | (b << f.nBShift);
        WriteErrorLog("※16bit色で　DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)　は未対応！");
        DebugBoxF("Tr %d RGB32(%d,%d,%d) -> RGB16(%d,%d,%d)", static_cast<int>(g_dwDDColorKey), cbRed, cbGreen, cbBlue,
                  f.nRMask ? static_cast<int>(r * 255 / f.nRMask) : 0, f.nGMask ? static_cast<int>(g * 255 / f.nGMask) : 0,
                  f.nBMask ? static_cast<int>(b * 255 / f.nBMask) : 0);
    }
}

namespace {

// The key colour of true-colour pictures on a 16-bit display, in 8-bit channels, from
// the palette picture itself so that the key is exact: for an 8-bit picture its
// colour-table entry 0, otherwise its top-left pixel. Both back ends take the same.
bool PaletteKeyColour(const char* fileName, uint32_t& topLeft, RGBTRIPLE& key)
{
    gfx::cBmpImage image;
    std::string error;
    if (!LoadPictureFile(fileName, image, error) || image.m_nWidth <= 0) return false;
    topLeft = image.PixelAt(0, 0);
    const uint32_t c = (image.m_nBitCount == 8 && !image.m_vPalette.empty()) ? image.m_vPalette[0] : topLeft;
    key = RGBTRIPLE{static_cast<uint8_t>(gfx::ArgbB(c)), static_cast<uint8_t>(gfx::ArgbG(c)), static_cast<uint8_t>(gfx::ArgbR(c))};
    return true;
}

} // namespace

int DDSetTransmit(const char* fileName)
{
    DDSURFACEDATA temp{};
    if (DDCreateSurfaceFromFile(&temp, fileName, 0, g_nDDBpp, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0, 0, 0, 0) != 0) {
        WriteErrorLogF("%s 作成失敗！", fileName ? fileName : "");
        DDFreeSurface(&temp);
        return 0;
    }
    cSurfaceLock lock;
    if (!DDLockSurface(&temp, lock)) {
        WriteErrorLog("Lock 失敗！");
        DDFreeSurface(&temp);
        return 0;
    }
    const uint8_t* p = lock.m_lpBits;
    if (lpDTCon) {
        if (g_nDDBpp == 16) {
            g_dwDDColorKey = static_cast<uint32_t>(p[0] | (p[1] << 8));
            // The transparent colour in 8-bit channels from the picture itself, so that
            // keys and clears are exact.
            uint32_t c = 0;
            if (PaletteKeyColour(fileName, c, lpDTCon->rgbColorKey16))
                DDSetTransmit(static_cast<uint8_t>(gfx::ArgbR(c)), static_cast<uint8_t>(gfx::ArgbG(c)),
                              static_cast<uint8_t>(gfx::ArgbB(c)));
            WriteErrorLogF("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
        } else if (g_nDDBpp == 32) {
            DDSetTransmit(p[2], p[1], p[0]);
        }
    } else {
        switch (g_nDDBpp) {
        case 8: g_dwDDColorKey = p[0]; break;
        case 16: {
            g_dwDDColorKey = static_cast<uint32_t>(p[0] | (p[1] << 8));
            // True-colour pictures are keyed on this colour when they are copied to
            // 16 bits; left black, every black pixel of theirs would vanish.
            uint32_t topLeft = 0;
            if (lpDDCon) PaletteKeyColour(fileName, topLeft, lpDDCon->rgbColorKey);
            break;
        }
        case 32:
            g_dwDDColorKey = gfx::LoadPixel(p, 4);
            if (lpDDCon) lpDDCon->rgbTransmit = RGBTRIPLE{p[0], p[1], p[2]};
            break;
        default: break;
        }
    }
    DDUnlock(lock);
    DDFreeSurface(&temp);
    return 1;
}

} // namespace tv
