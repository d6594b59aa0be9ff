// The render-device back end: set-up, fixed states, texture sizes, the scene bracket,
// render targets, the virtual back buffer and the end of frame.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "graphics/dd.h"
#include "graphics/dd_ddraw_present.h"
#include "graphics/dd_surface.h"
#include "platform/gfx/drawing_bands.h"
#include "base/clock.h"
#include "base/presenter.h"
#include "kernel/log.h"
#include "kernel/timers.h"

namespace tv {

namespace {

class cFrameLimiterPacer final : public cFramePacer {
public:
    bool FrameDue(int nFps) override { return FrameLimiter(nFps); }
    uint64_t DueMs(int nFps) override { return FrameLimiterDueMs(nFps); }
};
cFrameLimiterPacer s_FrameLimiterPacer;
std::atomic<cFramePacer*> s_pFramePacer{&s_FrameLimiterPacer};

constexpr DDCOLORFORMAT kLayout1555{10, 5, 0, 15, 31, 31, 31, 1};
constexpr DDCOLORFORMAT kLayout8888{16, 8, 0, 24, 255, 255, 255, 255};
constexpr DDCOLORFORMAT kLayout565{11, 5, 0, 16, 31, 63, 31, 0};

} // namespace

void DDSetFramePacer(cFramePacer* pPacer)
{
    s_pFramePacer = pPacer ? pPacer : &s_FrameLimiterPacer;
}

int DDInitD3D(const void* /*hWnd*/, int nWidth, int nHeight, int nBpp, int /*nBackBufferMode*/)
{
    // A device left from an earlier start would leave records pointing into it.
    if (lpDevice || lpDTCon) DDRelease();
    lpDTCon = new DTCONDATA();
    lpDTCon->dwColorOp = 4;
    lpDTCon->dwAlphaOp = 4;
    cPresenter* presenter = GetPresenter();

    // The display mode is never changed: vertical sync is kept only when the display
    // already runs at 60 Hz; otherwise the frame limiter paces.
    if (g_bDDVSync) {
        const int hz = presenter ? presenter->RefreshRateHz() : 0;
        AppendReportLogErr("RefreshRate : %d", hz);
        if (hz != 60) {
            g_bDDVSync = 0;
            AppendReportLogErr("リフレッシュレートの変更に失敗しました！垂直同期が無効になります！");
        }
    }

    lpDTCon->nAdapter = 0;
    lpDTCon->DeviceType = 1;
    lpDTCon->Caps = g_DDDeviceCaps;
    lpDTCon->bPow2 = lpDTCon->Caps.m_bPow2;
    lpDTCon->bSquareOnly = lpDTCon->Caps.m_bSquareOnly;
    lpDTCon->bDynamicTextures = lpDTCon->Caps.m_bDynamicTextures;

    if (nBpp == 32) {
        lpDTCon->fmtBack = gfx::ePixelFormat::X8R8G8B8;
        lpDTCon->fmtTexture = gfx::ePixelFormat::A8R8G8B8;
        g_ColorFormat = kLayout8888;
    } else if (nBpp == 16) {
        lpDTCon->fmtBack = g_bDDWindow ? gfx::ePixelFormat::A1R5G5B5 : gfx::ePixelFormat::R5G6B5;
        lpDTCon->fmtTexture = gfx::ePixelFormat::A1R5G5B5;
        g_ColorFormat = kLayout1555;
        g_BackColorFormat = g_bDDWindow ? kLayout1555 : kLayout565;
    } else {
        WriteErrorLogF("Direct3D : %d bit color is not supported", nBpp);
        return 0;
    }

    gfx::cPresentParams params;
    params.m_nBackBufferWidth = g_bDDWindow ? 0 : nWidth;
    params.m_nBackBufferHeight = g_bDDWindow ? 0 : nHeight;
    params.m_eBackBufferFormat = lpDTCon->fmtBack;
    params.m_nBackBufferCount = 1;
    params.m_bWindowed = g_bDDWindow != 0;
    params.m_bLockableBackBuffer = true;
    params.m_bSwapDiscard = lpDTCon->Caps.m_bAlphaFullscreenFlipOrDiscard;
    params.m_nRefreshRateHz = g_bDDWindow ? 0 : 60;
    params.m_bVSync = g_bDDVSync != 0;
    if (presenter) presenter->SetFullScreen(!g_bDDWindow);

    std::unique_ptr<gfx::cRenderDevice> device;
    if (gfx::cRenderDevice::Create(params, lpDTCon->Caps, device) != gfx::kGfxOk) {
        WriteErrorLog("CreateDevice Err");
        return 0;
    }
    AppendReportLogErr("Device HAL-HARD");
    AppendReportLogErr("%s", gfx::FormatName(lpDTCon->fmtBack));
    delete lpDevice;
    lpDevice = device.release();
    lpDTCon->pp = lpDevice->Params();
    lpDTCon->fmtAdapter = lpDTCon->pp.m_eBackBufferFormat;

    DDSetRenderStates();
    DDResetDiffuse();
    DDResetColorOp();
    DDResetAlphaOp();

    DDSURFACEDATA* back = &g_sdBackBuffer;
    DDAllocSurfaceParts(back);
    back->nWidth = back->nTexWidth = nWidth;
    back->nHeight = back->nTexHeight = nHeight;
    back->nDDMemory = 0;
    back->lpDT->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    std::snprintf(back->szName, sizeof back->szName, "%s", "BackBuffer");
    back->lpDT->bColorKey = 0;
    back->lpDT->bRenderTarget = 1;
    if (const int r = lpDevice->CreateVertexBuffer(4, back->lpDT->lpVB); r != gfx::kGfxOk) {
        AppendReportLogErr("Back CreateVertexBuffer Err %x", static_cast<unsigned>(r));
        return 0;
    }
    back->lpDT->lpSurface = lpDevice->BackBuffer();
    back->lpDT->Desc = {back->lpDT->lpSurface->Width(), back->lpDT->lpSurface->Height(),
                        back->lpDT->lpSurface->Format()};
    back->lpDT->nIndex = 0;
    lpDTCon->nSurfaceCount = 1;
    lpDTCon->nFontCount = 0;

    DDAllocSurfaceParts(&g_sdVirBackBuffer);
    DDUseVirBackBuffer(0);
    lpDTCon->bCopyingVir = 0;
    DDCreateSurface(&g_sdVirBackBuffer, back->nWidth, back->nHeight, 0, 0, 0, 0, 0);
    std::snprintf(g_sdVirBackBuffer.szName, sizeof g_sdVirBackBuffer.szName, "%s", "VirBackBuffer");
    DDCreateSurface(&g_sdWorkSD, back->nWidth, back->nHeight, 0, 0, 0, 0, 0);
    std::snprintf(g_sdWorkSD.szName, sizeof g_sdWorkSD.szName, "%s", "WorkSD");

    if (!g_bDDWindow && presenter) presenter->SetCursorVisible(false);
    return 1;
}

void DDSetRenderStates()
{
    if (!lpDevice) return;
    gfx::cFixedStates states;
    states.m_bCullNone = true;
    states.m_bZEnable = false;
    states.m_bAlphaBlend = true;
    states.m_bColorVertex = true;
    states.m_bPointWrap[0] = states.m_bPointWrap[1] = true;
    lpDevice->SetFixedStates(states);
}

void DDAdjustTextureSize(int& w, int& h)
{
    if (!lpDTCon) return;
    auto nextPow2 = [](int v) {
        if (v <= 0 || (v & (v - 1)) == 0) return v;
        int top = 1;
        while (top <= v / 2) top <<= 1;
        return top * 2;
    };
    if (lpDTCon->bPow2) {
        w = nextPow2(w);
        h = nextPow2(h);
    }
    if (lpDTCon->bSquareOnly) {
        if (w < h) w = h;
        else h = w;
    }
}

int DDCheckTextureSize(int w, int h)
{
    if (!lpDTCon) return 1;
    int ok = 1;
    if (w > lpDTCon->Caps.m_nMaxTextureWidth) {
        AppendReportLogErr("このビデオカードでは横幅%dを超える画像はサポートされていません！", lpDTCon->Caps.m_nMaxTextureWidth);
        ok = 0;
    }
    if (h > lpDTCon->Caps.m_nMaxTextureHeight) {
        AppendReportLogErr("このビデオカードでは縦幅%dを超える画像はサポートされていません！", lpDTCon->Caps.m_nMaxTextureHeight);
        ok = 0;
    }
    return ok;
}

int DDBeginScene()
{
    if (!lpDevice || !lpDTCon) return 0;
    if (!lpDTCon->bInScene) {
        if (const int r = lpDevice->BeginScene(); r != gfx::kGfxOk) {
            AppendReportLogErr("BeginScene Err %x", static_cast<unsigned>(r));
            return 0;
        }
        lpDTCon->bInScene = 1;
    }
    return 1;
}

void DDEndScene()
{
    if (!lpDevice || !lpDTCon || !lpDTCon->bInScene) return;
    lpDevice->EndScene();
    lpDTCon->bInScene = 0;
}

int DDSetRenderTarget(int /*reserved*/, DDSURFACEDATA* lpSD)
{
    if (!lpDevice || !lpSD || !lpSD->lpDT || !lpSD->lpDT->bRenderTarget || !lpSD->lpDT->lpSurface) return 0;
    if (const int r = lpDevice->SetRenderTarget(lpSD->lpDT->lpSurface); r != gfx::kGfxOk) {
        AppendReportLogErr("SetRenderTarget Err %x (%s)", static_cast<unsigned>(r), lpSD->szFileName);
        return 0;
    }
    return 1;
}

void DDUseVirBackBuffer(int bOn)
{
    if (!lpDTCon) return;
    if (lpDTCon->bVirBackBuffer && !bOn && g_sdVirBackBuffer.lpDT && g_sdVirBackBuffer.lpDT->lpSurface)
        DDCopyVirBackBuffer(&g_sdBackBuffer, &g_sdVirBackBuffer);
    lpDTCon->bVirBackBuffer = bOn;
    // The device rests on the target that drawing for the back buffer goes to.
    lpDTCon->lpRestTarget = bOn ? &g_sdVirBackBuffer : &g_sdBackBuffer;
    if (lpDTCon->lpRestTarget->lpDT && lpDTCon->lpRestTarget->lpDT->lpSurface)
        DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}

void DDSetDiffuse(uint32_t argb) { if (lpDTCon) lpDTCon->dwDiffuse = argb; }
void DDResetDiffuse() { if (lpDTCon) lpDTCon->dwDiffuse = 0xFFFFFFFF; }
void DDSetColorOp(uint32_t op) { if (lpDTCon) lpDTCon->dwColorOp = op; }
void DDResetColorOp() { if (lpDTCon) lpDTCon->dwColorOp = D3DTOP_MODULATE; }
void DDSetAlphaOp(uint32_t op) { if (lpDTCon) lpDTCon->dwAlphaOp = op; }
void DDResetAlphaOp() { if (lpDTCon) lpDTCon->dwAlphaOp = D3DTOP_SELECTARG1; }

void DTSetBlitStage(uint32_t dwColorOp, uint32_t dwAlphaOp)
{
    gfx::cStageState& stage = lpDevice->Stage();
    stage.m_uColorOp = dwColorOp;
    stage.m_uColorArg1 = gfx::kTaTexture;
    stage.m_uColorArg2 = gfx::kTaDiffuse;
    stage.m_uAlphaOp = dwAlphaOp;
    stage.m_uAlphaArg1 = gfx::kTaTexture;
    stage.m_uAlphaArg2 = gfx::kTaDiffuse;
}

void DTDrawQuadNow(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
                   int srcW, int srcH, int dwFlags)
{
    if (!lpDevice || !lpDTCon || !lpDstSD || !lpSrcSD || !lpDstSD->lpDT || !lpSrcSD->lpDT || !lpSrcSD->lpDT->lpVB)
        return;
    // The quad is the sprite's (SpriteQuad): edges half a pixel before the rectangle's,
    // texel coordinates divided by the texture size. The device draws it from the
    // sprite's whole numbers where they allow it.
    gfx::cSpriteRect sprite;
    sprite.m_nX = x;
    sprite.m_nY = y;
    sprite.m_nWidth = w;
    sprite.m_nHeight = h;
    sprite.m_nSrcX = srcX;
    sprite.m_nSrcY = srcY;
    sprite.m_nSrcWidth = srcW;
    sprite.m_nSrcHeight = srcH;
    sprite.m_nTexWidth = lpSrcSD->nTexWidth > 0 ? lpSrcSD->nTexWidth : 1;
    sprite.m_nTexHeight = lpSrcSD->nTexHeight > 0 ? lpSrcSD->nTexHeight : 1;
    sprite.m_dwDiffuse = lpDTCon->dwDiffuse;
    const uint32_t c = sprite.m_dwDiffuse;
    gfx::cQuadVertex quad[4];
    gfx::SpriteQuad(sprite, quad);
    if (!lpSrcSD->lpDT->lpVB->Write(0, quad, 4)) return;
    if (!DDBeginScene()) return;
    if (!DDSetRenderTarget(0, lpDstSD)) return;
    if (dwFlags == 0 && lpSrcSD->lpDT->bColorKey &&
        !DTCopyCoversTarget(lpDstSD, lpSrcSD, srcX, srcY, w, h, srcW, srcH, c, lpDTCon->dwColorOp, lpDTCon->dwAlphaOp)) {
        // A copy without the key leaves the transparent colour where the source is
        // transparent. The clear takes a colour, which the device converts to the target.
        const uint32_t value = lpDstSD == &g_sdBackBuffer ? lpDTCon->dwTransmitBack : lpDTCon->dwTransmitTexture;
        const gfx::cGfxRect rect{x, y, x + w, y + h};
        lpDevice->Clear(&rect, 1, value);
    }
    DTSetBlitStage(lpDTCon->dwColorOp, lpDTCon->dwAlphaOp);
    lpDevice->SetTexture(lpSrcSD->lpDT->lpTexture);
    lpDevice->DrawSprites(lpSrcSD->lpDT->lpVB, 0, &sprite, 1);
    if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}

namespace {

// The texel a quad edge at texel coordinate t of a side of size texels reads from, as
// the vertices carry it (t / size in single precision): exactly t when it lands on t.
bool LandsOnTexel(int t, int size)
{
    const float coord = static_cast<float>(t) / static_cast<float>(size);
    return std::fabs(static_cast<double>(coord) * size - t) < 1e-5;
}

} // namespace

bool DTCopyCoversTarget(const DDSURFACEDATA* lpDstSD, const DDSURFACEDATA* lpSrcSD, int srcX, int srcY, int w, int h,
                        int srcW, int srcH, uint32_t dwDiffuse, uint32_t dwColorOp, uint32_t dwAlphaOp)
{
    if (!lpDevice || !lpDstSD || !lpSrcSD || !lpDstSD->lpDT || !lpSrcSD->lpDT || !lpSrcSD->lpDT->lpTexture) return false;
    gfx::cTexture* tex = lpSrcSD->lpDT->lpTexture;
    // Drawing into the texture being read: the clear would change the texels.
    if (lpDstSD->lpDT->lpSurface == tex->Level0()) return false;
    if (!lpDevice->FixedStates().m_bAlphaBlend) return true;
    const bool vertexAlpha = dwColorOp == D3DTOP_DISABLE || dwAlphaOp == D3DTOP_DISABLE;
    if (vertexAlpha) return (dwDiffuse >> 24) == 0xFF;
    if (dwAlphaOp != D3DTOP_SELECTARG1 && !(dwAlphaOp == D3DTOP_MODULATE && (dwDiffuse >> 24) == 0xFF)) return false;
    // The texel alpha: one texel a pixel, each from the source rectangle.
    const int tw = tex->Width(), th = tex->Height();
    if (srcW != w || srcH != h || w <= 0 || h <= 0 || lpSrcSD->nTexWidth != tw || lpSrcSD->nTexHeight != th) return false;
    if (!LandsOnTexel(srcX, tw) || !LandsOnTexel(srcX + w, tw) || !LandsOnTexel(srcY, th) || !LandsOnTexel(srcY + h, th))
        return false;
    const gfx::cRenderSurface* level = tex->Level0();
    return !level->IsLocked() && level->Pixels().IsOpaque(srcX, srcY, w, h);
}

void DDCopyVirBackBuffer(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpSrcSD)
{
    if (!lpDTCon || !lpSrcSD) return;
    lpDTCon->bCopyingVir = 1;
    DDSetAlphaOp(D3DTOP_DISABLE);
    // While copying, a blit's destination is the back buffer and its source the virtual
    // twin, whatever was passed. It is an ordinary blit: inside an open batch it queues
    // behind the sprites already bound for the virtual back buffer.
    DDBltFast(lpDstSD, 0, 0, lpSrcSD->nWidth, lpSrcSD->nHeight, lpSrcSD, 0, 0, 0);
    DDResetAlphaOp();
    lpDTCon->bCopyingVir = 0;
}

namespace {

bool Is32Bit(gfx::ePixelFormat f) { return f == gfx::ePixelFormat::A8R8G8B8 || f == gfx::ePixelFormat::X8R8G8B8; }

// The virtual back buffer where it can be shown as it is: its copy into the back buffer
// (one texel a pixel, white, the alpha stage off) would only make 32-bit pixels opaque,
// which the conversion for the presenter does as well. Null where the copy is needed:
// other depths convert differently, and an open batch would draw the copy later.
const gfx::cRenderSurface* VirShownAsItIs()
{
    const DDSURFACEDATA& vir = g_sdVirBackBuffer;
    const DTDATA* dt = vir.lpDT;
    const gfx::cRenderSurface* back = lpDevice->BackBuffer();
    if (!dt || !dt->lpTexture || dt->lpSurface != dt->lpTexture->Level0() || lpDevice->IsLost()) return nullptr;
    const gfx::cRenderSurface* s = dt->lpSurface;
    if (!Is32Bit(s->Format()) || !Is32Bit(back->Format()) || s->Width() != back->Width() ||
        s->Height() != back->Height() || vir.nWidth != s->Width() || vir.nHeight != s->Height() ||
        vir.nTexWidth != s->Width() || vir.nTexHeight != s->Height())
        return nullptr;
    if (g_BatchList.lpCurrent && g_BatchList.lpCurrent->bEnabled) return nullptr;
    if (lpDTCon->dwDiffuse != 0xFFFFFFFFu || lpDTCon->dwColorOp != D3DTOP_MODULATE) return nullptr;
    return s;
}

} // namespace

int DDFlip(int nFps)
{
    if (!lpDTCon || !lpDevice) {
        const int r = lpDD ? DDPresentBlitDevice() : 1;
        gfx::ExpectDrawing();
        return r;
    }
    // The frame finished in the virtual back buffer is shown from there; the back buffer
    // takes it when the virtual one is turned off (DDUseVirBackBuffer).
    const gfx::cRenderSurface* shown = lpDTCon->bVirBackBuffer ? VirShownAsItIs() : nullptr;
    if (shown) lpDevice->SetTexture(g_sdVirBackBuffer.lpDT->lpTexture);   // bound as the copy would leave it
    else if (lpDTCon->bVirBackBuffer) DDCopyVirBackBuffer(&g_sdBackBuffer, &g_sdVirBackBuffer);
    if (!g_bDDVSync) {
        cFramePacer* pacer = s_pFramePacer.load();
        // One sleep to the due time, not a wake-up every millisecond until it.
        while (!pacer->FrameDue(nFps)) {
            const uint64_t due = pacer->DueMs(nFps);
            if (due > NowMs64()) ClockSleepUntilMs(due);
            else ClockSleepMs(1);
        }
    }
    DDEndScene();
    const int r = shown ? lpDevice->PresentFrom(shown) : lpDevice->Present();
    // The next frame follows: whether it draws in bands is settled, and if so its drawing
    // finds the drawing workers awake.
    gfx::ExpectDrawing();
    if (r == gfx::kGfxDeviceLost) {
        if (!g_bDDWindow && GetPresenter()) GetPresenter()->Minimize();
        return 0;
    }
    return 1;
}

} // namespace tv
