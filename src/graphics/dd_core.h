#pragma once
// The drawing interface: one flat set of DD functions over plain surface records, with
// two back ends behind them, chosen once by DDInit. lpDTCon is non-null exactly under
// the render-device back end ("Direct3D" in the settings), lpDDCon exactly under the
// blit-device back end ("DirectDraw"). There are no locks: one thread draws at a time.
#include <cstdint>
#include <list>
#include <string>

#include "graphics/picture_budget.h"
#include "platform/gfx/blit_device.h"
#include "platform/gfx/render_device.h"

namespace tv {

struct DDSURFACEINFO;   // descriptor of a picture slot (picture slots)

// Memory kinds of the render-device back end.
constexpr int DTMEMORYTYPE_VIDEO_RT = 0;
constexpr int DTMEMORYTYPE_SYSTEM = 1;
constexpr int DTMEMORYTYPE_VIDEO_NORT = 2;

// Texture stage operations the blend state names (values as the drawing code stores them).
constexpr uint32_t D3DTOP_DISABLE = gfx::kTopDisable;
constexpr uint32_t D3DTOP_SELECTARG1 = gfx::kTopSelectArg1;
constexpr uint32_t D3DTOP_SELECTARG2 = gfx::kTopSelectArg2;
constexpr uint32_t D3DTOP_MODULATE = gfx::kTopModulate;
constexpr uint32_t D3DTOP_ADD = gfx::kTopAdd;
constexpr uint32_t D3DTOP_SUBTRACT = gfx::kTopSubtract;
constexpr uint32_t D3DTOP_BLENDFACTORALPHA = gfx::kTopBlendFactorAlpha;

// Surface-creation result codes.
constexpr int DDERR_CREATESURFACE = 4;
constexpr int DDERR_LOADIMAGE = 8;
constexpr int DDERR_SETCOLORKEY = 9;
constexpr int DDERR_MIRROR = 1;
// A picture past the pictures' budget (graphics/picture_budget.h): the run has ended.
constexpr int DDERR_OVERBUDGET = 16;

struct RGBTRIPLE {
    uint8_t rgbtBlue = 0;
    uint8_t rgbtGreen = 0;
    uint8_t rgbtRed = 0;
};

// Size and format of a texture's level 0.
struct DTSURFACEDESC {
    int Width = 0;
    int Height = 0;
    gfx::ePixelFormat Format = gfx::ePixelFormat::Unknown;
};

// Render-device part of a surface record.
struct DTDATA {
    int nIndex;
    gfx::cRenderSurface* lpSurface;
    gfx::cRenderSurface* lpSystemSurface;
    gfx::cVertexBuffer* lpVB;
    void* lpReserved;
    gfx::cTexture* lpTexture;
    DTSURFACEDESC Desc;
    int nMemoryType;
    int bColorKey;
    int bRenderTarget;
    uint8_t* lpPalIndexMap;
    cPictureCharge Charge;   // the bytes of the picture it holds, in the pictures' budget
};

// Blit-device part of a surface record.
struct DDRAWDATA {
    gfx::cBlitSurface* lpSurface;
    uint8_t* lpPalIndexMap;
    cPictureCharge Charge;   // the bytes of the picture it holds, in the pictures' budget
};

// The surface record every drawing call takes. Plain data: owners create it zero-filled.
struct DDSURFACEDATA {
    DTDATA* lpDT;
    DDRAWDATA* lpDDraw;
    char szName[260];
    int nWidth, nHeight;
    int nTexWidth, nTexHeight;
    char szFileName[260];
    int nDDMemory;
    int nMirrorWidth, nMirrorHeight;
    DDSURFACEDATA* lpAlias;
    int bLost;
};

// Render-device state.
struct DTCONDATA {
    gfx::ePixelFormat fmtBack = gfx::ePixelFormat::Unknown;
    gfx::ePixelFormat fmtTexture = gfx::ePixelFormat::Unknown;
    gfx::cPresentParams pp;
    unsigned nAdapter = 0;
    int DeviceType = 0;
    gfx::ePixelFormat fmtAdapter = gfx::ePixelFormat::Unknown;
    gfx::cDeviceCaps Caps;
    int bPow2 = 0;
    int bSquareOnly = 0;
    int bDynamicTextures = 0;
    int bVirBackBuffer = 0;
    DDSURFACEDATA* lpRestTarget = nullptr;
    int bCopyingVir = 0;
    RGBTRIPLE rgbTransmit;       // transparent colour, 8-bit channels at every depth
    RGBTRIPLE rgbColorKey16;     // key of 16-bit picture loads, 8-bit channels
    uint32_t dwTransmitTexture = 0;
    uint32_t dwTransmitBack = 0;
    uint16_t wTransmit_16 = 0;
    uint16_t wTransmitBack_16 = 0;
    int bInScene = 0;
    uint32_t dwDiffuse = 0xFFFFFFFF;
    uint32_t dwColorOp = D3DTOP_MODULATE;
    uint32_t dwAlphaOp = D3DTOP_SELECTARG1;
    int nSurfaceCount = 0;
    int nFontCount = 0;
    std::string strFailMessage;
};

// Blit-device state.
struct DDCONDATA {
    RGBTRIPLE rgbTransmit;
    RGBTRIPLE rgbColorKey;
    int nFontCount = 0;
};

// Colour layout: shifts then right-aligned masks of red, green, blue, alpha.
struct DDCOLORFORMAT {
    int nRShift, nGShift, nBShift, nAShift;
    int nRMask, nGMask, nBMask, nAMask;
};

struct DDSURFACETABLE {
    DDSURFACEDATA* lpSurfaceArray = nullptr;
    DDSURFACEINFO* lpSurfaceInfo = nullptr;
    int nSurfaceCount = 0;
};

struct DDPALENTRY {
    uint8_t peRed, peGreen, peBlue, peFlags;
};

// Settings kept by DDInit.
extern int g_bD3D;
extern const void* g_hDDWnd;
extern int g_nDDWidth, g_nDDHeight;
extern int g_nDDBpp;
extern int g_nDDBytesPerPixel;
extern int g_bDDWindow;
extern int g_nDDBackBufferMode;
extern int g_bDDVSync;
extern int g_nDDRefreshRate;
extern int g_bDDUseRefreshRate;
extern DDSURFACETABLE g_DDSurfaceTable;
extern uint32_t g_dwDDColorKey;
extern int g_bDDReady;
extern uint8_t g_DDInitState;

// Back-end objects.
extern gfx::cRenderDevice* lpDevice;
extern gfx::cBlitDevice* lpDD;
extern gfx::cBlitPalette* lpDDPal;
extern gfx::cBlitClipper* lpDDClipper;
extern DTCONDATA* lpDTCon;
extern DDCONDATA* lpDDCon;

extern DDCOLORFORMAT g_ColorFormat;
extern DDCOLORFORMAT g_BackColorFormat;

extern DDSURFACEDATA g_sdBackBuffer;
extern DDSURFACEDATA g_sdVirBackBuffer;
extern DDSURFACEDATA g_sdWorkSD;
extern DDSURFACEDATA g_sdPrimary;
extern DDSURFACEDATA g_sdFadeWork;

extern std::list<DDSURFACEDATA*> g_SurfaceList;

// The working palette: 256 entries of red, green, blue, flags.
extern DDPALENTRY g_PalTable[256];

// Device set-up knobs for tests: the capabilities the render device reports.
extern gfx::cDeviceCaps g_DDDeviceCaps;

// Core.
bool DDInit(int bD3D, const void* hWnd, int nWidth, int nHeight, int nBpp, int bVSync, int nWindowMode,
            int nBackBufferMode, int nRefreshRate, int bUseRefreshRate, DDSURFACEDATA* lpSurfaceArray,
            DDSURFACEINFO* lpSurfaceInfo, int nSurfaceCount, int reserved);
void DDEnd();
void DDRelease();
void DDAllocSurfaceParts(DDSURFACEDATA* lpSD);
void DDClearSurfaceData(DDSURFACEDATA* lpSD);
// Under the render device a record standing for another (a mirrored copy) is that other.
inline void DDResolveAlias(DDSURFACEDATA*& lpSD)
{
    if (lpDTCon && lpSD && lpSD->lpAlias) lpSD = lpSD->lpAlias;
}
void DDSetTransmit(uint8_t cbRed, uint8_t cbGreen, uint8_t cbBlue);
int DDSetTransmit(const char* fileName);
int DDMesBox(const std::string& text, const std::string& caption, int type);
int DDDialogMode(int bOn);
bool DDLogInitError(int code);
// Free and total video memory in MB.
void GetVideoMemoryMB(int& free, int& total);

// Render-device back end.
int DDInitD3D(const void* hWnd, int nWidth, int nHeight, int nBpp, int nBackBufferMode);
void DDSetRenderStates();
void DDAdjustTextureSize(int& w, int& h);
int DDCheckTextureSize(int w, int h);
int DDBeginScene();
void DDEndScene();
int DDSetRenderTarget(int reserved, DDSURFACEDATA* lpSD);
void DDUseVirBackBuffer(int bOn);
// While the virtual back buffer is in use, drawing for the back buffer goes to it.
inline int DDRedirectBackBuffer(DDSURFACEDATA*& lpSD)
{
    if (lpDTCon && lpDTCon->bVirBackBuffer && lpSD == &g_sdBackBuffer) {
        lpSD = &g_sdVirBackBuffer;
        return 1;
    }
    return 0;
}
void DDCopyVirBackBuffer(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpSrcSD);
// End of frame: the render device paces and presents; under the blit device it
// presents through DDPresentBlitDevice (dd_ddraw_present.h).
int DDFlip(int nFps);
void DDSetDiffuse(uint32_t argb);
void DDResetDiffuse();
void DDSetColorOp(uint32_t op);
void DDResetColorOp();
void DDSetAlphaOp(uint32_t op);
void DDResetAlphaOp();
// Stage 0 as blits draw: texture by vertex colour under the given colour and alpha
// operations.
void DTSetBlitStage(uint32_t dwColorOp, uint32_t dwAlphaOp);
// Draws the source rectangle onto the destination as one quad with the current blend
// state (source rectangle may have negative sizes: mirrored). Both records resolved.
void DTDrawQuadNow(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
                   int srcW, int srcH, int dwFlags);
// Whether the quad copy of srcW x srcH texels at (srcX, srcY) onto a w x h rectangle of
// lpDstSD, drawn with this vertex colour and these stage operations, writes every pixel
// of its rectangle without reading what was there: the target is not the texture, and
// the stage gives full alpha there (no blend), from unscaled texels that are all opaque
// or from an opaque vertex alpha. A clear of the rectangle before such a copy is covered.
bool DTCopyCoversTarget(const DDSURFACEDATA* lpDstSD, const DDSURFACEDATA* lpSrcSD, int srcX, int srcY, int w, int h,
                        int srcW, int srcH, uint32_t dwDiffuse, uint32_t dwColorOp, uint32_t dwAlphaOp);
// The pacing DDFlip waits on without vertical sync: polled until the frame at fps is
// due, sleeping to DueMs between polls (1 ms when it gives 0 or a time already past).
// The frame limiter unless another is set (null puts the frame limiter back).
class cFramePacer {
public:
    virtual ~cFramePacer() = default;
    virtual bool FrameDue(int nFps) = 0;
    // The clock reading at which FrameDue will pass, 0 when not known.
    virtual uint64_t DueMs(int /*nFps*/) { return 0; }
};
void DDSetFramePacer(cFramePacer* pPacer);

// Blit-device back end (set-ups).
int DDInitFullScreen(const void* hWnd, int nWidth, int nHeight, int nBpp, int nBackBufferMode);
int DDInitWindow(const void* hWnd);
void DDGetPixelFormat(DDCOLORFORMAT* lpFormat);
uint16_t DDPalToRGB16(const DDPALENTRY* lpEntry);

} // namespace tv
