#pragma once
// The render device: a software device with textures, render targets and pre-transformed
// textured quads, the drawing model the Direct3D back end of the graphics layer was
// written for. Deterministic and pixel-exact (see quad_raster.h for the pixel rules).
//
// Objects are created by the device and handed out as plain pointers; the owner gives
// each back with Release. The device never loses itself or runs out of memory: tests
// inject both (InjectDeviceLost, FaultsFor...).
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/pixel_buffer.h"
#include "platform/gfx/quad_raster.h"

namespace tv {
class cPresenter;
}

namespace tv::gfx {

enum class ePool : uint8_t { Default, Managed, SystemMem };
enum eUsage : uint32_t {
    kUsageNone = 0,
    kUsageRenderTarget = 1,
    kUsageDynamic = 2,
    // Usages the device knows by name but has no form of: a format check answers
    // not available for them.
    kUsageDepthStencil = 1u << 8,
    kUsageWriteOnly = 1u << 9,
    kUsageSoftwareProcessing = 1u << 10,
    kUsageDoNotClip = 1u << 11,
    kUsagePoints = 1u << 12,
    kUsageRtPatches = 1u << 13,
    kUsageNPatches = 1u << 14,
    kUsageAutoGenMipmap = 1u << 15,
    kUsageDisplacementMap = 1u << 16,
};

enum class eResourceKind : uint8_t { Surface, Texture };

class cTexture;
class cRenderDevice;

// One level of pixels: a texture's level 0, the back buffer or an off-screen plain surface.
class cRenderSurface {
public:
    int Width() const { return m_Pixels.Width(); }
    int Height() const { return m_Pixels.Height(); }
    ePixelFormat Format() const { return m_Pixels.Format(); }
    ePool Pool() const { return m_ePool; }
    bool IsRenderTarget() const { return m_bRenderTarget; }
    cTexture* Texture() const { return m_pTexture; }

    // Processor access to the whole surface. Render targets in the default pool cannot be
    // locked (read them back with GetRenderTargetData); the back buffer can.
    GfxResult Lock(uint8_t*& bits, int& pitch);
    GfxResult Unlock();
    bool IsLocked() const { return m_bLocked; }

    // The pixels for any use: writes may store any value.
    cPixelBuffer& Pixels()
    {
        if (m_pBackOf) Touched(true);
        return m_Pixels;
    }
    const cPixelBuffer& Pixels() const
    {
        if (m_pBackOf) Touched(false);
        return m_Pixels;
    }
    // The pixels for writers that store only values packed for the surface's format
    // (PackArgb), as the device's own draws do.
    cPixelBuffer& PackedPixels()
    {
        if (m_pBackOf) Touched(false);
        return m_Pixels;
    }

private:
    friend class cRenderDevice;
    friend class cTexture;
    // The device's back buffer may hold a frame it handed to the presenter: its pixels
    // are made whole before anyone else sees them. raw: they may be written with any value.
    void Touched(bool raw) const;

    cPixelBuffer m_Pixels;
    cRenderDevice* m_pBackOf = nullptr;   // the device whose back buffer this is
    ePool m_ePool = ePool::SystemMem;
    bool m_bRenderTarget = false;
    bool m_bLockable = true;
    bool m_bLocked = false;
    cTexture* m_pTexture = nullptr;
};

class cTexture {
public:
    cRenderSurface* Level0() { return &m_Level0; }
    int Width() const { return m_Level0.Width(); }
    int Height() const { return m_Level0.Height(); }
    ePixelFormat Format() const { return m_Level0.Format(); }
    uint32_t Usage() const { return m_uUsage; }
    ePool Pool() const { return m_Level0.Pool(); }

private:
    friend class cRenderDevice;
    cRenderSurface m_Level0;
    uint32_t m_uUsage = 0;
};

// Four-vertex slots for quads.
class cVertexBuffer {
public:
    int Capacity() const { return static_cast<int>(m_vVertices.size()); }
    // Copies count vertices to position first; false when they do not fit.
    bool Write(int first, const cQuadVertex* vertices, int count);
    const cQuadVertex* Data() const { return m_vVertices.data(); }

private:
    friend class cRenderDevice;
    std::vector<cQuadVertex> m_vVertices;
    bool m_bLive = false;   // released buffers wait in the device for the next request
};

struct cDeviceCaps {
    bool m_bPow2 = false;            // texture sides must be powers of two
    bool m_bSquareOnly = false;      // textures must be square
    bool m_bDynamicTextures = true;
    bool m_bAlphaFullscreenFlipOrDiscard = true;
    int m_nMaxTextureWidth = 4096;
    int m_nMaxTextureHeight = 4096;
};

struct cPresentParams {
    int m_nBackBufferWidth = 640;
    int m_nBackBufferHeight = 480;
    ePixelFormat m_eBackBufferFormat = ePixelFormat::X8R8G8B8;
    int m_nBackBufferCount = 1;
    bool m_bWindowed = true;
    bool m_bLockableBackBuffer = true;
    bool m_bSwapDiscard = true;
    int m_nRefreshRateHz = 0;        // full screen asks 60; the display mode is never changed
    bool m_bVSync = false;           // presentation waits for the vertical blank
};

// The fixed states the drawing code sets once.
struct cFixedStates {
    bool m_bCullNone = true;
    bool m_bZEnable = false;
    bool m_bAlphaBlend = true;       // source alpha / inverse source alpha, the only blend
    bool m_bColorVertex = true;
    bool m_bPointWrap[2] = {true, true};
};

class cRenderDevice {
public:
    static GfxResult Create(const cPresentParams& params, const cDeviceCaps& caps,
                            std::unique_ptr<cRenderDevice>& out);
    ~cRenderDevice();

    const cDeviceCaps& Caps() const { return m_Caps; }
    const cPresentParams& Params() const { return m_Params; }

    // Loss and reset.
    GfxResult TestCooperativeLevel();
    // Succeeds only when no default-pool object is alive, as the drawing code expects.
    GfxResult Reset(const cPresentParams& params);
    GfxResult Present();
    // Present with the pixels of another surface of the back buffer's size standing in
    // for it (a render target the frame was finished in); the back buffer keeps its own.
    GfxResult PresentFrom(const cRenderSurface* surface);

    cRenderSurface* BackBuffer() { return &m_BackBuffer; }

    // Whether a resource of this kind, usage and format can be made here: kGfxOk;
    // kGfxNotAvailable for a usage the device has no form of (or dynamic textures
    // without the capability); kGfxInvalidCall for a format it never takes.
    GfxResult CheckDeviceFormat(eResourceKind kind, uint32_t usage, ePixelFormat format) const;

    GfxResult CreateTexture(int width, int height, uint32_t usage, ePixelFormat format, ePool pool, cTexture*& out);
    GfxResult CreateOffscreenPlainSurface(int width, int height, ePixelFormat format, ePool pool, cRenderSurface*& out);
    GfxResult CreateVertexBuffer(int vertices, cVertexBuffer*& out);
    void Release(cTexture* texture);
    void Release(cRenderSurface* surface);   // off-screen plain surfaces only
    void Release(cVertexBuffer* buffer);

    GfxResult GetRenderTargetData(cRenderSurface* renderTarget, cRenderSurface* systemCopy);
    GfxResult UpdateSurface(cRenderSurface* source, cRenderSurface* destination);

    GfxResult SetRenderTarget(cRenderSurface* surface);
    cRenderSurface* RenderTarget() const { return m_pTarget; }
    // Fills each rectangle (clipped to the target; none = the whole target) with the colour
    // converted to the target's format.
    GfxResult Clear(const cGfxRect* rects, int count, uint32_t argb);

    GfxResult BeginScene();
    GfxResult EndScene();
    bool InScene() const { return m_bInScene; }

    void SetFixedStates(const cFixedStates& states) { m_Fixed = states; }
    const cFixedStates& FixedStates() const { return m_Fixed; }
    void SetTexture(cTexture* texture) { m_pTexture = texture; }
    void SetStage(const cStageState& stage) { m_Stage = stage; }
    cStageState& Stage() { return m_Stage; }

    // DrawPrimitive(triangle strip, first, 2): the four vertices from `first`. Outside a
    // scene nothing is drawn (invalid call); on a lost device nothing is drawn (success).
    GfxResult DrawQuad(const cVertexBuffer* buffer, int first);
    GfxResult DrawQuad(const cQuadVertex vertices[4]);
    // DrawQuad for `quads` quads one after another (a run of sprites sharing the texture
    // and the stage): the same pixels as one call a quad, checked once.
    GfxResult DrawQuads(const cVertexBuffer* buffer, int first, int quads);
    GfxResult DrawQuads(const cQuadVertex* vertices, int quads);
    // DrawQuads of each sprite's quad (SpriteQuad), the same pixels, drawn from the
    // sprites' whole numbers where they allow it.
    GfxResult DrawSprites(const cSpriteRect* sprites, int count);
    // DrawQuads(buffer, first, count) where the buffer holds, from `first`, the quads of
    // the sprites (SpriteQuad): drawn as DrawSprites.
    GfxResult DrawSprites(const cVertexBuffer* buffer, int first, const cSpriteRect* sprites, int count);

    GfxResult SetDialogBoxMode(bool on);

    // Fault injection for tests. After InjectDeviceLost the device answers lost for
    // `lostPolls` calls of TestCooperativeLevel, then not-reset until Reset.
    void InjectDeviceLost(int lostPolls = 0);
    bool IsLost() const { return m_bLost; }
    cFaultPlan& FaultsForDefaultPool() { return m_DefaultPoolFaults; }   // textures and surfaces
    cFaultPlan& FaultsForManagedPool() { return m_ManagedPoolFaults; }
    cFaultPlan& FaultsForSystemPool() { return m_SystemPoolFaults; }
    cFaultPlan& FaultsForVertexBuffers() { return m_VertexBufferFaults; }
    int LiveDefaultPoolObjects() const { return m_nDefaultPoolObjects; }
    int LiveObjects() const { return static_cast<int>(m_Textures.size() + m_Surfaces.size()) + m_nLiveBuffers; }
    int PresentCount() const { return m_nPresents; }
    // Presents that handed the back buffer's own pixels over instead of a converted copy.
    int HandedPresentCount() const { return m_nHandedPresents; }

private:
    friend class cRenderSurface;
    // What the back buffer's pixels are known to hold, for a 32-bit back buffer without
    // alpha whose rows lie one after another (a whole frame as the presenter takes it).
    // Unknown: some top byte may not be 255 (storage just made, or written raw); the rows
    // covered since by draws that store every pixel count towards Opaque. Opaque: every
    // top byte is 255, so the pixels are the presenter's frame as they are, and Present
    // hands them over instead of converting them. HandedOver: the storage is stale since
    // the last Present gave the pixels to the presenter; what has been covered since is
    // whole, the rest is still read from the frame the presenter holds, and is copied
    // back (Settle) before anything reads or writes it otherwise.
    enum class eBackState : uint8_t { Unknown, Opaque, HandedOver };
    class cBackWatch final : public cTargetWatch {
    public:
        explicit cBackWatch(cRenderDevice& device) : m_Device(device) {}
        void BeforeDraw(int x0, int y0, int x1, int y1, bool opaque) override;

    private:
        cRenderDevice& m_Device;
    };

    // The watch of one band's rows of the back buffer while a run is drawn in bands.
    class cBandBackWatch final : public cTargetWatch {
    public:
        cBandBackWatch(cRenderDevice& device, const cPixelRows& rows, int top, int bottom);
        void BeforeDraw(int x0, int y0, int x1, int y1, bool opaque) override;
        bool Settled() const { return m_bSettled; }
        int Top() const { return m_nTop; }
        int Bottom() const { return m_nBottom; }

    private:
        cRenderDevice& m_Device;
        cPixelRows m_Rows;         // the back buffer's
        int m_nTop, m_nBottom;
        bool m_bHanded;            // the frame was handed over when the run began
        bool m_bSettled = false;   // the band's rows are whole again
    };

    cRenderDevice();
    bool AllocateBackBuffer();
    bool PresentBackBuffer(cPresenter& presenter);
    void ForgetBackCover();
    // The device is about to store every pixel of the rectangle, packed for the format.
    void BackStored(int x0, int y0, int x1, int y1);
    // Whether rows [y0, y1) are covered up to x1.
    bool BackCovered(int y0, int x1, int y1) const;
    void SettleBackBuffer();
    // The rows' pixels past their cover copied back from the frame handed over.
    void SettleBackRows(const cPixelRows& rows, int y0, int y1);
    // After a run drawn in bands: the back buffer's state from what its bands' watches saw.
    void BandsWatched(const cPixelRows& rows, const std::vector<cBandBackWatch>& watches);
    void BackBufferTouched(bool raw);
    static void LetGoOfFramesHeldBy(cPresenter* presenter);
    cFaultPlan& FaultsFor(ePool pool);
    void DrawResolved(const cQuadVertex vertices[4]);
    void DrawResolved(const cSpriteRect& sprite);
    // The bound texture's pixels as a draw reads them, whether nothing writes them while
    // it does, and who hears of the target's pixels before they are written.
    const cPixelBuffer* DrawnTexture(bool& settled, cTargetWatch*& watch);

    cDeviceCaps m_Caps;
    cPresentParams m_Params;
    cRenderSurface m_BackBuffer;
    cRenderSurface* m_pTarget = nullptr;
    cTexture* m_pTexture = nullptr;
    cStageState m_Stage;
    cFixedStates m_Fixed;
    bool m_bInScene = false;
    bool m_bLost = false;
    int m_nLostPolls = 0;
    int m_nDefaultPoolObjects = 0;
    int m_nPresents = 0;
    std::set<cTexture*> m_Textures;
    std::set<cRenderSurface*> m_Surfaces;
    // Every vertex buffer made, live or released: a batch makes one per run each frame,
    // so released ones are kept for the next request instead of going to the heap.
    std::set<cVertexBuffer*> m_Buffers;
    std::vector<cVertexBuffer*> m_FreeBuffers;
    int m_nLiveBuffers = 0;
    cPixelBuffer m_Snapshot;
    std::vector<uint32_t> m_vFrame;
    bool m_bBackTracked = false;
    eBackState m_eBack = eBackState::Unknown;
    std::vector<int> m_vBackCover;          // per row: pixels from its start covered
    int m_nBackFullRows = 0;
    const uint32_t* m_pHandedFrame = nullptr;
    cPresenter* m_pHandedTo = nullptr;
    int m_nHandedPresents = 0;
    cBackWatch m_BackWatch{*this};
    std::vector<cBandBackWatch> m_vBandWatches;
    cFaultPlan m_DefaultPoolFaults, m_ManagedPoolFaults, m_SystemPoolFaults, m_VertexBufferFaults;
};

// The finished frame of a pixel buffer as ARGB for the presenter (palette: 256 ARGB
// entries for P8 buffers).
void ConvertToArgb(const cPixelBuffer& pixels, const uint32_t* palette, std::vector<uint32_t>& out);

} // namespace tv::gfx
