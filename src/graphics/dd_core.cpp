// The settings, global records and entry points shared by both back ends.
#include <cstring>

#include "graphics/dd.h"
#include "graphics/dd_surface.h"
#include "base/message_box.h"
#include "base/presenter.h"
#include "kernel/log.h"
#include "kernel/timers.h"

namespace tv {

// Holds the state both back ends share and brings the display up and down. DDInit stores the
// settings and the caller's surface table first, then runs the initialiser of the chosen back end,
// and only on success marks the display ready and installs the message box hook. DDRelease undoes
// this: hook first, then surfaces, device and state records. In between, whichever of lpDevice and
// lpDD is set steers the dialog mode, while lpDTCon decides which half of a surface record is
// allocated.
int g_bD3D = 0;
const void* g_hDDWnd = nullptr;
int g_nDDWidth = 0, g_nDDHeight = 0;
int g_nDDBpp = 0;
int g_nDDBytesPerPixel = 0;
int g_bDDWindow = 0;
int g_nDDBackBufferMode = 0;
int g_bDDVSync = 0;
int g_nDDRefreshRate = 0;
int g_bDDUseRefreshRate = 0;
DDSURFACETABLE g_DDSurfaceTable;
uint32_t g_dwDDColorKey = 0;
int g_bDDReady = 0;
uint8_t g_DDInitState = 0;

gfx::cRenderDevice* lpDevice = nullptr;
gfx::cBlitDevice* lpDD = nullptr;
gfx::cBlitPalette* lpDDPal = nullptr;
gfx::cBlitClipper* lpDDClipper = nullptr;
// Non-null means the render device is in use: the batch functions do nothing without it, and
// DDAllocSurfaceParts picks the record half by it.
DTCONDATA* lpDTCon = nullptr;
DDCONDATA* lpDDCon = nullptr;

DDCOLORFORMAT g_ColorFormat{};
DDCOLORFORMAT g_BackColorFormat{};

// Recognised by address: the batch code compares a target with &g_sdBackBuffer to choose the clear
// value, so a copy of this record would be cleared as a texture.
DDSURFACEDATA g_sdBackBuffer{};
DDSURFACEDATA g_sdVirBackBuffer{};
DDSURFACEDATA g_sdWorkSD{};
DDSURFACEDATA g_sdPrimary{};
DDSURFACEDATA g_sdFadeWork{};

std::list<DDSURFACEDATA*> g_SurfaceList;
DDPALENTRY g_PalTable[256]{};
gfx::cDeviceCaps g_DDDeviceCaps;

namespace {

// Shows a box over the display (dialog mode around it); nullopt when dialog mode
// cannot be entered.
std::optional<int> ShowBoxOverDisplay(const std::string& text, const std::string& caption, int type)
{
    // Nothing is shown when this fails, so dialog mode needs no undoing on that path.
    if (!DDDialogMode(1)) {
        WriteErrorLogF("DDMesBox 失敗! %s, %s", text.c_str(), caption.c_str());
        return std::nullopt;
    }
    const int result = ShowMessageBox(text, caption, type);
    DDDialogMode(0);
    return result;
}

void ReleaseSlots()
{
    // Runs while the device still exists, since the surfaces came from it. Only what the slots
    // hold is released; the array itself was passed in to DDInit and is not freed here.
    for (int i = 0; i < g_DDSurfaceTable.nSurfaceCount && g_DDSurfaceTable.lpSurfaceArray; ++i)
        DDReleaseSurface(&g_DDSurfaceTable.lpSurfaceArray[i]);
}

} // namespace

bool DDInit(int bD3D, const void* hWnd, int nWidth, int nHeight, int nBpp, int bVSync, int nWindowMode,
            int nBackBufferMode, int nRefreshRate, int bUseRefreshRate, DDSURFACEDATA* lpSurfaceArray,
            DDSURFACEINFO* lpSurfaceInfo, int nSurfaceCount, int /*reserved*/)
{
    g_bD3D = bD3D;
    g_hDDWnd = hWnd;
    g_nDDWidth = nWidth;
    g_nDDHeight = nHeight;
    g_nDDBpp = nBpp;
    // Whole bytes: 16 bits give 2, 32 give 4.
    g_nDDBytesPerPixel = nBpp / 8;
    g_bDDVSync = bVSync;
    g_bDDWindow = nWindowMode;
    g_nDDBackBufferMode = nBackBufferMode;
    g_nDDRefreshRate = nRefreshRate;
    g_bDDUseRefreshRate = bUseRefreshRate;
    g_DDSurfaceTable.lpSurfaceArray = lpSurfaceArray;
    g_DDSurfaceTable.lpSurfaceInfo = lpSurfaceInfo;
    g_DDSurfaceTable.nSurfaceCount = nSurfaceCount;
    AppendReportLogErr("VSync : %d", bVSync);
    SetFrameLimiterDirect3D(bD3D != 0);

    if (bD3D) {
        if (!DDInitD3D(hWnd, nWidth, nHeight, nBpp, nBackBufferMode)) return false;
    } else {
        int code = 0;
        if (nWindowMode == 0) {
            // The old display goes before the state record is made, because DDRelease deletes
            // lpDDCon; in the other order the initialiser would run without one.
            if (g_DDInitState) DDEnd();
            if (!lpDDCon) lpDDCon = new DDCONDATA();
            if (GetPresenter()) GetPresenter()->SetFullScreen(true);
            code = DDInitFullScreen(hWnd, nWidth, nHeight, nBpp, nBackBufferMode);
        } else if (nWindowMode == 1) {
            if (g_DDInitState) DDRelease();
            if (!lpDDCon) lpDDCon = new DDCONDATA();
            if (GetPresenter()) GetPresenter()->SetFullScreen(false);
            code = DDInitWindow(hWnd);
        } else {
            if (!lpDDCon) lpDDCon = new DDCONDATA();
        }
        if (!DDLogInitError(code)) return false;
    }
    g_bDDReady = 1;
    g_DDInitState = 1;
    // Installed only once set-up has succeeded. The window setting is read each time a box is
    // shown, not captured here.
    SetFullScreenBoxHook([](const std::string& text, const std::string& caption, int type) -> std::optional<int> {
        if (g_bDDWindow) return std::nullopt;   // the box service shows it as it is
        return ShowBoxOverDisplay(text, caption, type);
    });
    return true;
}

void DDEnd()
{
    DDRelease();
}

void DDRelease()
{
    // Taken out first, so the leak message below is not routed through dialog mode on a display
    // half torn down.
    SetFullScreenBoxHook(nullptr);
    if (lpDD) {
        ReleaseSlots();
        if (lpDDClipper) { lpDD->Release(lpDDClipper); lpDDClipper = nullptr; }
        if (lpDDPal) { lpDD->Release(lpDDPal); lpDDPal = nullptr; }
        // The flip chain's back buffer belongs to the primary.
        if (g_sdBackBuffer.lpDDraw && g_sdPrimary.lpDDraw &&
            g_sdBackBuffer.lpDDraw->lpSurface == g_sdPrimary.lpDDraw->lpSurface->AttachedBackBuffer())
            g_sdBackBuffer.lpDDraw->lpSurface = nullptr;
        DDReleaseSurface(&g_sdBackBuffer);
        DDReleaseSurface(&g_sdPrimary);
        DDReleaseSurface(&g_sdFadeWork);
        // Counted after every release above and before the delete: anything still alive was made
        // by lpDD and never given back.
        if (lpDD->LiveObjects() != 0)
            ShowMessageBox("解放漏れがあります", "DirectDraw", 0x10);
        delete lpDD;
        lpDD = nullptr;
    }
    if (lpDevice) {
        ReleaseSlots();
        DDReleaseSurface(&g_sdWorkSD);
        DDReleaseSurface(&g_sdVirBackBuffer);
        DDReleaseSurface(&g_sdBackBuffer);
        delete lpDevice;
        lpDevice = nullptr;
    }
    // The state records go even when a set-up failed before its device existed.
    delete lpDDCon;
    lpDDCon = nullptr;
    delete lpDTCon;
    lpDTCon = nullptr;
    // The list holds bare pointers; clearing it frees no record.
    g_SurfaceList.clear();
    g_bDDReady = 0;
}

void DDAllocSurfaceParts(DDSURFACEDATA* lpSD)
{
    // A part that already exists is kept, so calling this twice neither leaks nor wipes it.
    // lpDTCon must be set up beforehand, or a render device surface would get the blit device's
    // part.
    if (!lpSD) return;
    if (lpDTCon) {
        if (!lpSD->lpDT) lpSD->lpDT = new DTDATA{};
    } else if (!lpSD->lpDDraw) {
        lpSD->lpDDraw = new DDRAWDATA{};
    }
}

void DDClearSurfaceData(DDSURFACEDATA* lpSD)
{
    // Zeroes the lpDT and lpDDraw pointers without freeing them, so a record that owns parts has
    // to be released first.
    if (lpSD) std::memset(lpSD, 0, sizeof(*lpSD));
}

bool DDLogInitError(int code)
{
    const char* text = nullptr;
    switch (code) {
    case 1: text = "CREATEEX_ERR"; break;
    case 2: text = "SETCOOPLEVEL_ERR"; break;
    case 3: text = "SETDISPLAYMODE_ERR"; break;
    case 4: text = "CREATESURFACE_ERR"; break;
    case 5: text = "GETATTACHEDSURFACE_ERR"; break;
    case 6: text = "CREATEPALETTE_ERR"; break;
    case 7: text = "SETPALETTE_ERR"; break;
    case 10: text = "CLIPPER_ERR"; break;
    case 11: text = "SETHWND_ERR"; break;
    case 12: text = "SETCLIPPER_ERR"; break;
    // Code 0 lands here and counts as success, with nothing logged.
    default: return true;
    }
    WriteErrorLog(text);
    return false;
}

void GetVideoMemoryMB(int& free, int& total)
{
    // Our devices have no video memory to run out of: a fixed pair, never 0 because
    // callers divide by the total, and free equal to total so that no caller ever sees
    // memory running low, whichever order it reads the pair in.
    total = 256;
    free = 256;
}

int DDMesBox(const std::string& text, const std::string& caption, int type)
{
    // Tells only whether the box was shown. The answer is dropped, and even an answer of 0 yields
    // 1, since the test is on the optional and not on its value.
    return ShowBoxOverDisplay(text, caption, type) ? 1 : 0;
}

int DDDialogMode(int bOn)
{
    // A window needs no switching, so this counts as success.
    if (g_bDDWindow) return 1;
    cPresenter* presenter = GetPresenter();
    if (lpDTCon && lpDevice) {
        if (bOn) {
            // The scene is closed before the switch, as Direct3D does not accept a dialog mode
            // change between begin and end.
            DDEndScene();
            if (lpDevice->SetDialogBoxMode(true) != gfx::kGfxOk) {
                WriteErrorLog("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
                return 0;
            }
            if (presenter) presenter->SetCursorVisible(true);
        } else {
            if (presenter) presenter->SetCursorVisible(false);
            if (lpDevice->SetDialogBoxMode(false) != gfx::kGfxOk) return 0;
        }
        return 1;
    }
    if (lpDD) {
        if (bOn) {
            // A refusal leaves the cursor hidden and returns 0, which makes ShowBoxOverDisplay
            // give up. On the way out the presenter's result is not checked.
            if (presenter && !presenter->SetDialogMode(true)) return 0;
            if (presenter) presenter->SetCursorVisible(true);
        } else {
            if (presenter) {
                presenter->SetCursorVisible(false);
                presenter->SetDialogMode(false);
            }
        }
    }
    return 1;
}

} // namespace tv
