// Creation and release of surface records, empty and from picture files.
#include "graphics/dd_surface.h"

#include <cstdio>
#include <cstring>

#include "platform/gfx/picture_texture.h"
#include "kernel/close_request.h"
#include "kernel/log.h"
#include "kernel/run_end.h"

namespace tv {

namespace {

// Makes, fills, reloads and frees surface records on two back ends: with lpDTCon set a record
// holds a texture of lpDevice, otherwise a blit surface of lpDD. DDCreateSurface makes an empty
// one and DDCreateSurfaceFromFile one filled from a picture. Under the render device a new record
// that is no alias also enters g_SurfaceList by address, and DDFreeSurface takes it out, so a
// record must not move or die while listed. The restore and reload flags reuse a record's parts
// after a device reset. The container functions keep a second container of creation parameters in
// step with the records.
void SetText(char (&field)[260], const char* text)
{
    std::snprintf(field, sizeof field, "%s", text ? text : "");
}

// Show the start-up's advice and close the program: a texture could not be made.
bool FailureTail()
{
    // The program is asked to close even when there is no message; the constant false lets a
    // caller return this call directly.
    if (lpDTCon && !lpDTCon->strFailMessage.empty()) ErrorBoxF("%s", lpDTCon->strFailMessage.c_str());
    RequestClose(true);
    return false;
}

// A picture past the pictures' budget ends the run with the memory message naming it.
int RefusePicture(const std::string& message)
{
    EndRunWithError(message);
    return DDERR_OVERBUDGET;
}

// Needs a texture. lpSurface is only a view of its top level, so this runs again whenever the
// texture is replaced.
void FillLevelDesc(DTDATA* dt)
{
    dt->lpSurface = dt->lpTexture->Level0();
    dt->Desc = DTSURFACEDESC{dt->lpSurface->Width(), dt->lpSurface->Height(), dt->lpSurface->Format()};
}

// lpSurface belongs to the texture and must be cleared with it. The vertex buffer and the system
// copy are left alone.
void ReleaseTexture(DTDATA* dt)
{
    if (dt->lpTexture) lpDevice->Release(dt->lpTexture);
    dt->lpTexture = nullptr;
    dt->lpSurface = nullptr;
}

// Colour key of a picture texture: the transparent colour as opaque ARGB.
uint32_t PictureKey()
{
    // The full alpha keeps a black key (0xFF000000) distinct from 0, which the loader passes when
    // there is no key.
    const RGBTRIPLE& c = g_nDDBpp == 16 ? lpDTCon->rgbColorKey16 : lpDTCon->rgbTransmit;
    return gfx::MakeArgb(255, c.rgbtRed, c.rgbtGreen, c.rgbtBlue);
}

// nDDMemory 1 asks for system memory. A failed request for video memory is tried once more in
// system memory; if no surface can be made, the record keeps the one it had.
bool CreateSurfaceDD(DDSURFACEDATA* lpSD, int nWidth, int nHeight, int bColorKey, int nDDMemory)
{
    DDAllocSurfaceParts(lpSD);
    gfx::cBlitSurface* surface = nullptr;
    int memory = nDDMemory;
    if (lpDD->CreateSurface(nWidth, nHeight, nDDMemory == 1, surface) != gfx::kGfxOk) {
        if (nDDMemory == 1) {
            AppendReportLog("CreateSurface System Err");
            return false;
        }
        if (lpDD->CreateSurface(nWidth, nHeight, true, surface) != gfx::kGfxOk) {
            AppendReportLog("CreateSurface Video -> System Err");
            return false;
        }
        memory = 1;
    }
    // The old surface goes only now that its replacement exists.
    if (lpSD->lpDDraw->lpSurface) lpDD->Release(lpSD->lpDDraw->lpSurface);
    lpSD->lpDDraw->lpSurface = surface;
    if (bColorKey == 1 && surface->SetColorKey(g_dwDDColorKey, g_dwDDColorKey) != gfx::kGfxOk)
        AppendReportLog("SetColorKey Err");
    lpSD->nWidth = lpSD->nTexWidth = nWidth;
    lpSD->nHeight = lpSD->nTexHeight = nHeight;
    DDFillRectPal(lpSD, 0, 0, nWidth, nHeight, 0);
    // The memory really used: a request for 0 that fell back is stored as 1, and the restore code
    // then does not expect its contents to need redrawing.
    lpSD->nDDMemory = memory;
    return true;
}

} // namespace

// The blit device uses only the size, key and nDDMemory. On the render device bRestore keeps the
// names, memory type, index and buffers of the record and makes again only what is gone; bAlias
// stores the sizes and makes no texture.
bool DDCreateSurface(DDSURFACEDATA* lpSD, int nWidth, int nHeight, int bColorKey, int nDDMemory, int nD3DMemory,
                     int bAlias, int bRestore)
{
    if (!lpSD) return false;
    if (!lpDTCon) {
        if (!lpDD) return false;
        return CreateSurfaceDD(lpSD, nWidth, nHeight, bColorKey, nDDMemory);
    }
    if (!lpDevice) return false;
    DDAllocSurfaceParts(lpSD);
    DTDATA* dt = lpSD->lpDT;
    // The pointers are cleared, not released, so a record that still owns resources must go
    // through DDFreeSurface before it is created afresh.
    if (!bRestore) {
        SetText(lpSD->szName, "OffScreen");
        // This name marks an empty surface: after a reset the restore code creates it blank
        // instead of loading a file.
        SetText(lpSD->szFileName, "E");
        dt->nMemoryType = nD3DMemory;
        dt->lpSurface = nullptr;
        dt->lpSystemSurface = nullptr;
        dt->lpReserved = nullptr;
        dt->lpTexture = nullptr;
        dt->bColorKey = bColorKey == 1;
        if (!bAlias) {
            // Each record with its own resources takes a new index, by which DDFreeSurface later
            // finds its list entries.
            dt->nIndex = lpDTCon->nSurfaceCount++;
            if (lpDevice->CreateVertexBuffer(4, dt->lpVB) != gfx::kGfxOk) {
                AppendReportLogErr("CreateVertexBuffer Err");
                return false;
            }
        }
    }
    if (bAlias) {
        lpSD->nWidth = lpSD->nTexWidth = nWidth;
        lpSD->nHeight = lpSD->nTexHeight = nHeight;
        lpSD->nDDMemory = nDDMemory;
        return true;
    }
    int tw = nWidth, th = nHeight;
    // tw and th are adjusted in place and may differ from the size asked for. The size check only
    // warns; creation is tried anyway.
    DDAdjustTextureSize(tw, th);
    if (!DDCheckTextureSize(tw, th)) AppendReportLogErr("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");

    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    // Render targets live in the default pool, which Direct3D 9 requires to be empty before a
    // reset, so a restore has to make them again.
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
        dt->bRenderTarget = 1;
        if (bRestore) ReleaseTexture(dt);
        const int r = lpDevice->CreateTexture(tw, th, gfx::kUsageRenderTarget, lpDTCon->fmtTexture, gfx::ePool::Default,
                                              dt->lpTexture);
        if (r == gfx::kGfxOutOfVideoMemory) {
            AppendReportLogErr("VRAM不足のためシステムメモリにテクスチャを作成します。(空)");
            // The changed type sends control into the system-memory block below, and stays in the
            // record for later restores.
            dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
        } else if (r != gfx::kGfxOk) {
            return false;
        }
    }
    // A system-memory texture survives a reset, so a restore keeps it if it is there.
    if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && (!bRestore || !dt->lpTexture)) {
        dt->bRenderTarget = 0;
        const int r = lpDevice->CreateTexture(tw, th, gfx::kUsageDynamic, lpDTCon->fmtTexture, gfx::ePool::SystemMem,
                                              dt->lpTexture);
        if (r != gfx::kGfxOk) {
            AppendReportLogErr("D3DXCreateTexture Err hr = %x", static_cast<unsigned>(r));
            return FailureTail();
        }
    }
    if (!dt->lpTexture) {
        AppendReportLogErr("GetSurfaceLevel Err hr = %x", static_cast<unsigned>(gfx::kGfxInvalidCall));
        return false;
    }
    FillLevelDesc(dt);
    // The system copy takes its size and format from the texture's level, since Direct3D 9 copies
    // a render target only to a surface that matches it. One that survived the reset is used
    // again.
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT && (!bRestore || !dt->lpSystemSurface)) {
        const int r = lpDevice->CreateOffscreenPlainSurface(dt->Desc.Width, dt->Desc.Height, dt->Desc.Format,
                                                            gfx::ePool::SystemMem, dt->lpSystemSurface);
        if (r != gfx::kGfxOk) {
            AppendReportLogErr("CreateOffscreenPlainSurface Err hr = %x", static_cast<unsigned>(r));
            return FailureTail();
        }
    }
    lpSD->nWidth = nWidth;
    lpSD->nHeight = nHeight;
    lpSD->nTexWidth = dt->Desc.Width;
    lpSD->nTexHeight = dt->Desc.Height;
    // Clearing works on the bound target, so the new texture is bound for a moment and the resting
    // target is put back afterwards.
    if (DDSetRenderTarget(0, lpSD)) {
        lpDevice->Clear(nullptr, 0, lpDTCon->dwTransmitBack);
        if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
    }
    // A restored record is already listed; a second entry would have it created twice at the next
    // reset.
    if (!bRestore) g_SurfaceList.push_back(lpSD);
    return true;
}

// Returns 0 when done, otherwise a DDERR code or the device's own result. An alias reads the file
// only for its size and gets no texture, vertex buffer or list entry. bReload 1 keeps the record's
// identity and replaces its pixels.
int DDCreateSurfaceFromFile(DDSURFACEDATA* lpSD, const char* fileName, int bColorKey, int nBpp, int nDDMemory,
                            int nD3DMemory, DDSURFACEDATA* lpAlias, int bPalIndexMap, int nMirrorWidth,
                            int nMirrorHeight, int bReload)
{
    if (!lpSD) return DDERR_CREATESURFACE;
    const char* name = fileName ? fileName : "";
    gfx::cBmpImage image;
    std::string error;
    cPictureCharge charge;
    bool overBudget = false;
    if (!lpDTCon) {
        if (!lpDD) return DDERR_CREATESURFACE;
        // The old charge goes first, or reloading a picture would count it twice against the
        // budget.
        if (lpSD->lpDDraw) lpSD->lpDDraw->Charge.Release();
        if (!LoadChargedPictureFile(name, image, error, charge, overBudget)) {
            if (overBudget) return RefusePicture(error);
            WriteErrorLogF("%s", name);
            WriteErrorLogF("%s", error.c_str());
            return DDERR_LOADIMAGE;
        }
        // On this path the decoded image only supplies the size; CopyBitmap is given the file name
        // and fills the surface.
        if (!DDCreateSurface(lpSD, image.m_nWidth, image.m_nHeight, bColorKey, nDDMemory, 0, 0, 0))
            return DDERR_CREATESURFACE;
        // The record takes over the charge only once it has a surface to account for.
        lpSD->lpDDraw->Charge = std::move(charge);
        if (!CopyBitmap(lpSD, name, nBpp, bPalIndexMap, nMirrorWidth, nMirrorHeight)) return DDERR_LOADIMAGE;
        lpSD->nMirrorWidth = nMirrorWidth;
        lpSD->nMirrorHeight = nMirrorHeight;
        lpSD->nWidth = lpSD->nTexWidth = image.m_nWidth;
        lpSD->nHeight = lpSD->nTexHeight = image.m_nHeight;
        SetText(lpSD->szFileName, name);
        lpSD->nDDMemory = nDDMemory;
        return 0;
    }
    if (!lpDevice) return DDERR_CREATESURFACE;
    DDAllocSurfaceParts(lpSD);
    DTDATA* dt = lpSD->lpDT;
    if (!bReload) {
        SetText(lpSD->szName, "OffScreenFromFile");
        SetText(lpSD->szFileName, name);
        dt->nMemoryType = nD3DMemory;
        dt->lpSurface = nullptr;
        dt->lpSystemSurface = nullptr;
        dt->lpReserved = nullptr;
        dt->lpTexture = nullptr;
        dt->bColorKey = bColorKey == 1;
        // The parameter is only tested, not stored: DDFreeSurface goes by the record's own
        // lpAlias.
        if (!lpAlias) {
            dt->nIndex = lpDTCon->nSurfaceCount++;
            if (const int r = lpDevice->CreateVertexBuffer(4, dt->lpVB); r != gfx::kGfxOk) {
                AppendReportLogErr("CreateVertexBuffer Err %x", static_cast<unsigned>(r));
                return r;
            }
        }
    }
    // An alias holds no pixels of its own: only its first copy is charged.
    if (!lpAlias) dt->Charge.Release();
    const bool loaded = lpAlias ? LoadPictureFile(name, image, error)
                                : LoadChargedPictureFile(name, image, error, charge, overBudget);
    if (!loaded) {
        if (overBudget) return RefusePicture(error);
        // An empty name still fails with DDERR_LOADIMAGE, but without log lines.
        if (name[0]) {
            AppendReportLogErr("LoadImage Err %s", name);
            WriteErrorLogF("%s", error.c_str());
        }
        return DDERR_LOADIMAGE;
    }
    if (!lpAlias) {
        dt->Charge = std::move(charge);
        int tw = image.m_nWidth, th = image.m_nHeight;
        DDAdjustTextureSize(tw, th);
        if (!DDCheckTextureSize(tw, th))
            AppendReportLogErr("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", name);
        const uint32_t key = dt->bColorKey ? PictureKey() : 0;
        // As in DDCreateSurface, this type is turned into DTMEMORYTYPE_VIDEO_RT, here with a log
        // line.
        if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) {
            WriteErrorLog("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
            dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
        }
        if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
            // Despite the type's name, a picture texture is made in the managed pool without
            // render-target usage, so the flag is 0.
            dt->bRenderTarget = 0;
            // Does nothing on a first load, where the pointers are null; on a reload it drops the
            // old texture before the new one is made.
            ReleaseTexture(dt);
            const int r = gfx::CreateTextureFromPicture(*lpDevice, image, tw, th, gfx::kUsageNone, lpDTCon->fmtTexture,
                                                        gfx::ePool::Managed, key, dt->lpTexture);
            if (r == gfx::kGfxOutOfVideoMemory) {
                AppendReportLogErr("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", name);
                dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
            } else if (r != gfx::kGfxOk) {
                AppendReportLogErr("テクスチャの作成に失敗。(%s)", name);
                return r;
            }
        }
        if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM) {
            dt->bRenderTarget = 0;
            // On a reload a system texture that still exists is filled in place, so pointers to it
            // stay valid.
            if (!bReload || !dt->lpTexture) {
                ReleaseTexture(dt);
                const int r = gfx::CreateTextureFromPicture(*lpDevice, image, tw, th, gfx::kUsageDynamic,
                                                            lpDTCon->fmtTexture, gfx::ePool::SystemMem, key, dt->lpTexture);
                if (r != gfx::kGfxOk) {
                    AppendReportLogErr("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(r), name);
                    // System memory is the last resort, so failing here closes the program, while
                    // a failed video texture above only returns its code.
                    FailureTail();
                    return r;
                }
            } else {
                gfx::FillFromPicture(dt->lpTexture->Level0()->Pixels(), image, key);
            }
        }
        FillLevelDesc(dt);
        lpSD->nWidth = image.m_nWidth;
        lpSD->nHeight = image.m_nHeight;
        lpSD->nTexWidth = dt->Desc.Width;
        lpSD->nTexHeight = dt->Desc.Height;
        // The mirrored picture is built from a plain second load. Its mirror sizes are 0, so the
        // recursion stops after one level. The temporary record enters g_SurfaceList during its
        // load, and DDFreeSurface must take it out on success and failure alike, because it lives
        // on this stack frame.
        if (nMirrorWidth || nMirrorHeight) {
            DDSURFACEDATA temp{};
            const int r = DDCreateSurfaceFromFile(&temp, name, bColorKey, nBpp, nDDMemory, nD3DMemory, nullptr,
                                                  bPalIndexMap, 0, 0, 0);
            const bool mirrored = r == 0 && CreateMirror(lpSD, &temp, nMirrorWidth, nMirrorHeight);
            DDFreeSurface(&temp);
            if (!mirrored) {
                AppendReportLogErr("CreateMirror Err");
                return DDERR_MIRROR;
            }
        }
        // Reached only when texture and mirror are complete, so a failed first load leaves no
        // entry behind.
        if (!bReload) g_SurfaceList.push_back(lpSD);
    } else {
        lpSD->nWidth = lpSD->nTexWidth = image.m_nWidth;
        lpSD->nHeight = lpSD->nTexHeight = image.m_nHeight;
    }
    lpSD->nMirrorHeight = nMirrorHeight;
    lpSD->nMirrorWidth = nMirrorWidth;
    lpSD->nDDMemory = nDDMemory;
    // The old map describes the previous pixels, so it is dropped even when no new one is wanted.
    // The new one is made last, when the record's sizes are final.
    delete[] dt->lpPalIndexMap;
    dt->lpPalIndexMap = nullptr;
    if (bPalIndexMap && nBpp != 8) DDMakePalIndexMap(dt->lpPalIndexMap, lpSD);
    return 0;
}

// Copies the file's pixels into the existing blit surface, so a lost surface must be restored
// before the call. An existing index map asks CopyBitmap for a map again. Under the render device
// it does nothing and returns 1, as DDRestoreSurface makes the textures again. Returns 1 or 0, not
// a DDERR code.
int DDReloadSurface(DDSURFACEDATA* lpSD, int nBpp)
{
    if (lpDTCon) return 1;
    if (!lpSD || !lpSD->lpDDraw || !lpSD->lpDDraw->lpSurface) return 0;
    return CopyBitmap(lpSD, lpSD->szFileName, nBpp, lpSD->lpDDraw->lpPalIndexMap != nullptr, lpSD->nMirrorWidth,
                      lpSD->nMirrorHeight)
               ? 1
               : 0;
}

// An alias owns only its DTDATA block; texture, buffers and index map stay with the record it
// refers to. Both part pointers end up null, so a second call does nothing.
void DDFreeSurface(DDSURFACEDATA* lpSD)
{
    if (!lpSD) return;
    if (DTDATA* dt = lpSD->lpDT) {
        if (!lpSD->lpAlias && lpDevice) {
            if (dt->lpTexture) lpDevice->Release(dt->lpTexture);
            if (dt->lpVB) lpDevice->Release(dt->lpVB);
            if (dt->lpSystemSurface) lpDevice->Release(dt->lpSystemSurface);
        }
        if (!lpSD->lpAlias) {
            const int index = dt->nIndex;
            // The index also catches entries for a copy of the record at another address. This has
            // to run before dt is deleted, because the test reads lpDT of the listed records.
            g_SurfaceList.remove_if([&](DDSURFACEDATA* e) { return e == lpSD || (e->lpDT && e->lpDT->nIndex == index); });
            delete[] dt->lpPalIndexMap;
        }
        delete dt;
        lpSD->lpDT = nullptr;
    }
    if (DDRAWDATA* dd = lpSD->lpDDraw) {
        if (dd->lpSurface && lpDD) lpDD->Release(dd->lpSurface);
        delete[] dd->lpPalIndexMap;
        delete dd;
        lpSD->lpDDraw = nullptr;
    }
}

void DDReleaseSurface(DDSURFACEDATA* lpSD) { DDFreeSurface(lpSD); }

// The elements stay in the vector with their names and sizes; only their parts are freed.
void DDReleaseSurfaces(std::vector<DDSURFACEDATA>& vSD)
{
    for (DDSURFACEDATA& sd : vSD) DDFreeSurface(&sd);
}

void DDReleaseSurfaceList(std::list<DDSURFACEDATA>& lSD)
{
    for (DDSURFACEDATA& sd : lSD) DDFreeSurface(&sd);
}

namespace {

// Keeps the values as requested, so a later fallback to other memory does not show here.
DDSURFACEINFO MakeInfo(int nWidth, int nHeight, int bColorKey, int nDDMemory, int nD3DMemory, int bAlias)
{
    DDSURFACEINFO info{};
    info.bColorKey = bColorKey;
    info.nDDMemory = nDDMemory;
    info.nD3DMemory = nD3DMemory;
    info.bAlias = bAlias;
    info.nWidth = nWidth;
    info.nHeight = nHeight;
    return info;
}

} // namespace

// Only g_SurfaceList follows a move: a pointer to an element held elsewhere is stale once the
// vector has grown. When creation fails, both vectors still keep their new entry.
bool DDAddSurface(std::vector<DDSURFACEDATA>& vSD, std::vector<DDSURFACEINFO>& vInfo, int nWidth, int nHeight,
                  int bColorKey, int nDDMemory, int nD3DMemory, int bAlias)
{
    // Records in g_SurfaceList are addressed by pointer: growing the vector would move
    // them, so the list entries follow the move.
    std::vector<DDSURFACEDATA*> before;
    for (DDSURFACEDATA& sd : vSD) before.push_back(&sd);
    vSD.push_back(DDSURFACEDATA{});
    // If a fifth record makes a vector of four reallocate, an entry for old element 2 becomes
    // &vSD[2]. The old addresses are only compared, not read through.
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != &vSD[i])
            for (DDSURFACEDATA*& e : g_SurfaceList)
                if (e == before[i]) e = &vSD[i];
    vInfo.push_back(MakeInfo(nWidth, nHeight, bColorKey, nDDMemory, nD3DMemory, bAlias));
    return DDCreateSurface(&vSD.back(), nWidth, nHeight, bColorKey, nDDMemory, nD3DMemory, bAlias, 0);
}

// List nodes do not move, so no entries need to follow here. As with the vector, a failed creation
// leaves both new entries in place.
bool DDAddSurfaceToList(std::list<DDSURFACEDATA>& lSD, std::list<DDSURFACEINFO>& lInfo, int nWidth, int nHeight,
                        int bColorKey, int nDDMemory, int nD3DMemory, int bAlias)
{
    lSD.push_back(DDSURFACEDATA{});
    lInfo.push_back(MakeInfo(nWidth, nHeight, bColorKey, nDDMemory, nD3DMemory, bAlias));
    return DDCreateSurface(&lSD.back(), nWidth, nHeight, bColorKey, nDDMemory, nD3DMemory, bAlias, 0);
}

// A negative index inserts at the front and one past the end appends: with three records, index 1
// makes the new one second and index 9 makes it fourth.
bool DDInsertSurfaceToList(std::list<DDSURFACEDATA>& lSD, std::list<DDSURFACEINFO>& lInfo, int index, int nWidth,
                           int nHeight, int bColorKey, int nDDMemory, int nD3DMemory, int bAlias)
{
    if (index < 0) index = 0;
    auto sdAt = lSD.begin();
    auto infoAt = lInfo.begin();
    for (int i = 0; i < index && sdAt != lSD.end(); ++i) {
        ++sdAt;
        // Advanced on its own check, so a shorter info list stops at its end.
        if (infoAt != lInfo.end()) ++infoAt;
    }
    auto sd = lSD.insert(sdAt, DDSURFACEDATA{});
    lInfo.insert(infoAt, MakeInfo(nWidth, nHeight, bColorKey, nDDMemory, nD3DMemory, bAlias));
    return DDCreateSurface(&*sd, nWidth, nHeight, bColorKey, nDDMemory, nD3DMemory, bAlias, 0);
}

// Finds the record by address, not by content. After a return of 1 lpSD points to a destroyed
// element; 0 means it was not in this list and nothing changed.
int DDRemoveSurfaceFromList(std::list<DDSURFACEDATA>& lSD, std::list<DDSURFACEINFO>& lInfo, DDSURFACEDATA* lpSD)
{
    auto infoAt = lInfo.begin();
    for (auto it = lSD.begin(); it != lSD.end(); ++it) {
        if (&*it == lpSD) {
            // The parts must be freed before the erase, which destroys the record that names them.
            DDFreeSurface(lpSD);
            lSD.erase(it);
            if (infoAt != lInfo.end()) lInfo.erase(infoAt);
            return 1;
        }
        if (infoAt != lInfo.end()) ++infoAt;
    }
    return 0;
}

// false means the code was one of the three logged here; any other code gives true and writes
// nothing.
bool DDLogSurfaceError(int code)
{
    switch (code) {
    case DDERR_CREATESURFACE: WriteErrorLog("CREATESURFACE_ERR"); return false;
    case DDERR_LOADIMAGE: WriteErrorLog("LOADIMAGE_ERR"); return false;
    case DDERR_SETCOLORKEY: WriteErrorLog("SETCOLORKEY_ERR"); return false;
    default: return true;
    }
}

// Returns 0 only when the picture cannot be loaded. Under the render device it returns 1 without
// touching bTooLarge, so the caller has to set that beforehand.
int DDCheckBitmapSize(int& bTooLarge, const char* fileName, int nMaxWidth, int nMaxHeight)
{
    if (lpDTCon) return 1;
    gfx::cBmpImage image;
    std::string error;
    if (!LoadPictureFile(fileName, image, error)) {
        bTooLarge = 0;
        return 0;
    }
    // The limits are inclusive: with nMaxWidth 640, a width of 640 fits and 641 is too large.
    bTooLarge = (image.m_nWidth > nMaxWidth || image.m_nHeight > nMaxHeight) ? 1 : 0;
    return 1;
}

} // namespace tv
