// Recovery after a lost device (render device) or lost surfaces (blit device).
#include "graphics/dd_restore.h"

#include <cstring>

#include "graphics/dd_fade.h"
#include "graphics/dd_surface.h"
#include "graphics/font.h"
#include "base/presenter.h"
#include "kernel/log.h"

namespace tv {


namespace {

// The fonts draw their atlases again.
void RestoreFonts()
{
    for (Font* font : g_FontList)
        if (font) font->Restore();
}

bool IsEmptySurface(const DDSURFACEDATA* lpSD)
{
    return lpSD->szFileName[0] == '\0' || std::strcmp(lpSD->szFileName, "E") == 0;
}

gfx::cBlitSurface* BlitSurfaceOf(const DDSURFACEDATA* lpSD)
{
    return lpSD && lpSD->lpDDraw ? lpSD->lpDDraw->lpSurface : nullptr;
}

// Every texture in video memory goes before the reset; system-memory textures, the
// system copies and the vertex buffers stay.
void ReleaseVideoTextures()
{
    for (DDSURFACEDATA* sd : g_SurfaceList) {
        DTDATA* dt = sd ? sd->lpDT : nullptr;
        if (!dt || dt->nMemoryType == DTMEMORYTYPE_SYSTEM) continue;
        if (dt->lpTexture) lpDevice->Release(dt->lpTexture);
        dt->lpTexture = nullptr;
        dt->lpSurface = nullptr;
    }
}

void RecreateTextures()
{
    // A copy: a mirrored picture's reload adds and removes a temporary record.
    const std::list<DDSURFACEDATA*> records = g_SurfaceList;
    for (DDSURFACEDATA* sd : records) {
        DTDATA* dt = sd ? sd->lpDT : nullptr;
        if (!dt) continue;
        if (!IsEmptySurface(sd)) {
            if (DDCreateSurfaceFromFile(sd, sd->szFileName, dt->bColorKey, g_nDDBpp, sd->nDDMemory, dt->nMemoryType,
                                        sd->lpAlias, 0, sd->nMirrorWidth, sd->nMirrorHeight, 1) != 0)
                WriteErrorLog("Err");
            continue;
        }
        if (!DDCreateSurface(sd, sd->nWidth, sd->nHeight, dt->bColorKey, sd->nDDMemory, dt->nMemoryType,
                             sd->lpAlias != nullptr, 1))
            WriteErrorLog("Err");
        sd->bLost = 1;
    }
}

} // namespace

int DDRestoreSurface()
{
    if (!lpDTCon) {
        WriteErrorLog("DDではDDRestoreSurfaceは未対応");
        return 1;
    }
    if (!lpDevice) return 0;
    // Asked once: a request on a healthy device changes nothing, and a lost one is only
    // taken apart when it is known to be lost.
    const int state = lpDevice->TestCooperativeLevel();
    if (state == gfx::kGfxOk) return 1;
    WriteErrorLog("Restore In");
    DDEndScene();
    ReleaseVideoTextures();
    if (g_sdBackBuffer.lpDT) g_sdBackBuffer.lpDT->lpSurface = nullptr;
    if (state != gfx::kGfxDeviceNotReset) {
        WriteErrorLog("復旧失敗…リセット可能な状態ではありません…");
        return 0;
    }
    if (lpDevice->Reset(lpDTCon->pp) != gfx::kGfxOk) return 0;
    lpDTCon->bInScene = 0;
    DDSetRenderStates();
    if (g_sdBackBuffer.lpDT) g_sdBackBuffer.lpDT->lpSurface = lpDevice->BackBuffer();
    RecreateTextures();
    RestoreFonts();
    if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
    // The lost device minimised the full-screen window; it comes back with the device.
    if (!g_bDDWindow && GetPresenter()) GetPresenter()->ShowNormal();
    WriteErrorLog("Restore Out");
    return 1;
}

bool DDIsPrimaryLost()
{
    gfx::cBlitSurface* primary = BlitSurfaceOf(&g_sdPrimary);
    return !lpDTCon && lpDD && primary && primary->IsLost();
}

bool DDRestore()
{
    if (lpDTCon) {
        WriteErrorLog("D3DではDDRestoreは未対応");
        return true;
    }
    if (!DDIsPrimaryLost()) return true;
    BlitSurfaceOf(&g_sdPrimary)->Restore();
    if (gfx::cBlitSurface* back = BlitSurfaceOf(&g_sdBackBuffer); back && back->IsLost()) back->Restore();
    for (int i = 0; i < g_DDSurfaceTable.nSurfaceCount && g_DDSurfaceTable.lpSurfaceArray; ++i) {
        DDSURFACEDATA* sd = &g_DDSurfaceTable.lpSurfaceArray[i];
        gfx::cBlitSurface* s = BlitSurfaceOf(sd);
        if (!s || !s->IsLost()) continue;
        s->Restore();
        if (sd->nDDMemory != 0) continue;
        if (IsEmptySurface(sd)) sd->bLost = 1;
        else DDReloadSurface(sd, g_nDDBpp);
    }
    // At 8 bits the display shows the output palette again, a running fade or palette
    // effect included.
    if (g_nDDBpp == 8 && lpDDPal) {
        gfx::cPaletteEntry entries[256];
        for (int i = 0; i < 256; ++i) {
            const DDPALENTRY& pal = g_PalOut[i];
            entries[i] = {pal.peRed, pal.peGreen, pal.peBlue, pal.peFlags};
        }
        lpDDPal->SetEntries(0, 256, entries);
    }
    RestoreFonts();
    return true;
}

bool RestoreSurfaceData(DDSURFACEDATA* lpSD)
{
    gfx::cBlitSurface* s = BlitSurfaceOf(lpSD);
    if (!s || !s->IsLost()) return true;
    s->Restore();
    if (lpSD->nDDMemory == 1) return true;
    lpSD->bLost = 1;
    // An empty surface has no file: its owner draws it again.
    if (IsEmptySurface(lpSD)) return true;
    return DDReloadSurface(lpSD, g_nDDBpp) != 0;
}

bool RestoreSurface(std::vector<DDSURFACEDATA>& vSD)
{
    for (DDSURFACEDATA& sd : vSD)
        if (!RestoreSurfaceData(&sd)) return false;
    return true;
}

bool RestoreSurface(std::list<DDSURFACEDATA>& lSD)
{
    for (DDSURFACEDATA& sd : lSD)
        if (!RestoreSurfaceData(&sd)) return false;
    return true;
}

void RestoreDigitSurfaces(DDSURFACEDATA* sds, int count, Font* fonts)
{
    if (!sds || !fonts) return;
    for (int i = 0; i < count; ++i) {
        gfx::cBlitSurface* s = BlitSurfaceOf(&sds[i]);
        if (!s || !s->IsLost()) continue;
        s->Restore();
        if (sds[i].nDDMemory == 0) RenderNumberSurface(&sds[i], fonts[i]);
    }
}

} // namespace tv
