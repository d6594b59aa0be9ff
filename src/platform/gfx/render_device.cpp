/*
 * Implements a software render device that rasterizes quads and sprites into pixel buffers and
 * hands finished frames to a presenter. Creation and reset set up the back buffer and the drawing
 * state; draw calls pick a texture and target, then go to the rasterizer, split across worker
 * bands when DrawInBands says so. An opaque back buffer can be presented by giving away its
 * storage, so a per-row cover records which pixels were stored since, and the rest are copied back
 * before anything needs them. Draws need an open scene and a live target. A lost device accepts
 * draws without drawing, until Reset succeeds.
 */
#include "platform/gfx/render_device.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>

#include "base/presenter.h"
#include "platform/gfx/drawing_bands.h"

namespace tv::gfx {

namespace {

// The devices alive, so that a presenter leaving reaches the one holding on to its frame.
std::mutex s_DevicesMutex;
std::vector<cRenderDevice*> s_Devices;

} // namespace

// Needs m_pBackOf to be set, which holds only for the back buffer; Lock tests it before calling.
void cRenderSurface::Touched(bool raw) const { m_pBackOf->BackBufferTouched(raw); }

// The outputs are cleared first, so a refused call leaves a null pointer and zero pitch. A surface
// holds one lock at a time. For the back buffer, Touched(true) must run before the pointer is
// given out: the caller may read any pixel, so a handed-over frame has to be copied back, and may
// write any top byte, so the buffer no longer counts as opaque.
GfxResult cRenderSurface::Lock(uint8_t*& bits, int& pitch)
{
    bits = nullptr;
    pitch = 0;
    if (!m_bLockable || m_bLocked || m_Pixels.Empty()) return kGfxInvalidCall;
    if (m_pBackOf) Touched(true);
    m_bLocked = true;
    bits = m_Pixels.Bits();
    pitch = m_Pixels.Pitch();
    return kGfxOk;
}

GfxResult cRenderSurface::Unlock()
{
    if (!m_bLocked) return kGfxInvalidCall;
    m_bLocked = false;
    return kGfxOk;
}

// Either the whole range fits and is copied, or nothing is written.
bool cVertexBuffer::Write(int first, const cQuadVertex* vertices, int count)
{
    if (first < 0 || count < 0 || first + count > Capacity()) return false;
    std::copy(vertices, vertices + count, m_vVertices.begin() + first);
    return true;
}

// Writes out only on success. If the back buffer cannot be allocated, the local owner destroys the
// device, which also takes it off the list of live devices.
GfxResult cRenderDevice::Create(const cPresentParams& params, const cDeviceCaps& caps,
                                std::unique_ptr<cRenderDevice>& out)
{
    const ePixelFormat f = params.m_eBackBufferFormat;
    if (f != ePixelFormat::X8R8G8B8 && f != ePixelFormat::A1R5G5B5 && f != ePixelFormat::R5G6B5)
        return kGfxNotAvailable;
    std::unique_ptr<cRenderDevice> device(new cRenderDevice());
    // Parameters are stored before AllocateBackBuffer, which reads its size and format from them
    // and writes the window's size back when a dimension is zero.
    device->m_Caps = caps;
    device->m_Params = params;
    if (!device->AllocateBackBuffer()) return kGfxInvalidCall;
    if (GetPresenter()) GetPresenter()->SetVSync(params.m_bVSync);
    out = std::move(device);
    return kGfxOk;
}

cRenderDevice::cRenderDevice()
{
    std::lock_guard<std::mutex> lock(s_DevicesMutex);
    s_Devices.push_back(this);
    // The hook is one static function for all devices, so storing it again for each new device
    // changes nothing.
    g_pfnPresenterLeaving.store(&cRenderDevice::LetGoOfFramesHeldBy);
}

// Runs when a presenter goes away. A device whose last frame that presenter took still points into
// its storage, so the missing pixels are copied back now. The list lock keeps a device from
// finishing its destructor while it is being settled.
void cRenderDevice::LetGoOfFramesHeldBy(cPresenter* presenter)
{
    std::lock_guard<std::mutex> lock(s_DevicesMutex);
    for (cRenderDevice* d : s_Devices)
        if (d->m_eBack == eBackState::HandedOver && d->m_pHandedTo == presenter) d->SettleBackBuffer();
}

cRenderDevice::~cRenderDevice()
{
    {
        // Leaves the list before anything is freed, so LetGoOfFramesHeldBy cannot reach a
        // half-destroyed device. The lock is dropped before the deletes.
        std::lock_guard<std::mutex> lock(s_DevicesMutex);
        s_Devices.erase(std::remove(s_Devices.begin(), s_Devices.end(), this), s_Devices.end());
    }
    for (cTexture* t : m_Textures) delete t;
    for (cRenderSurface* s : m_Surfaces) delete s;
    for (cVertexBuffer* b : m_Buffers) delete b;
}

bool cRenderDevice::AllocateBackBuffer()
{
    // One zero dimension is enough for both to be taken from the window, or from the default size
    // when there is no presenter.
    if (m_Params.m_nBackBufferWidth == 0 || m_Params.m_nBackBufferHeight == 0) {
        // A window: the back buffer takes the size of the drawing area.
        int w = kPresentWidth, h = kPresentHeight;
        if (GetPresenter()) GetPresenter()->ClientSize(w, h);
        m_Params.m_nBackBufferWidth = w;
        m_Params.m_nBackBufferHeight = h;
    }
    // New storage: whatever frame was handed over is no longer the back buffer's.
    m_pHandedFrame = nullptr;
    m_pHandedTo = nullptr;
    m_eBack = eBackState::Unknown;
    // Stays false if the allocation below fails, so no draw is watched against a cover of the
    // wrong size.
    m_bBackTracked = false;
    if (!m_BackBuffer.m_Pixels.Allocate(m_Params.m_nBackBufferWidth, m_Params.m_nBackBufferHeight,
                                        m_Params.m_eBackBufferFormat))
        return false;
    const cPixelBuffer& px = m_BackBuffer.m_Pixels;
    // Tracking needs rows packed without padding: the storage goes to the presenter with only a
    // width and height, and SettleBackRows finds pixel (c, y) of it at y * width + c.
    m_bBackTracked = px.Format() == ePixelFormat::X8R8G8B8 && px.Pitch() == px.Width() * 4;
    // Must follow both the allocation and the tracking flag, as the cover gets one entry per row
    // when tracked and none otherwise.
    ForgetBackCover();
    m_BackBuffer.m_pBackOf = this;
    m_BackBuffer.m_ePool = ePool::Default;
    m_BackBuffer.m_bRenderTarget = true;
    m_BackBuffer.m_bLockable = m_Params.m_bLockableBackBuffer;
    m_pTarget = &m_BackBuffer;
    return true;
}

// Each poll of a lost device counts down once. After InjectDeviceLost(2), two calls give
// kGfxDeviceLost and the third and later ones kGfxDeviceNotReset, until Reset clears the loss.
GfxResult cRenderDevice::TestCooperativeLevel()
{
    if (!m_bLost) return kGfxOk;
    if (m_nLostPolls > 0) {
        --m_nLostPolls;
        return kGfxDeviceLost;
    }
    return kGfxDeviceNotReset;
}

// Refused while lost polls remain or while any default-pool texture or surface is still alive;
// objects of the other pools survive. On success the target is the back buffer again, with no
// texture bound, default stage and fixed states, and no open scene, so callers must set their
// state anew.
GfxResult cRenderDevice::Reset(const cPresentParams& params)
{
    if (m_bLost && m_nLostPolls > 0) return kGfxDeviceLost;
    if (m_nDefaultPoolObjects != 0) return kGfxInvalidCall;
    m_Params = params;
    if (!AllocateBackBuffer()) return kGfxInvalidCall;
    m_bLost = false;
    m_bInScene = false;
    m_pTexture = nullptr;
    m_Stage = cStageState{};
    m_Fixed = cFixedStates{};
    if (GetPresenter()) GetPresenter()->SetVSync(m_Params.m_bVSync);
    return kGfxOk;
}

GfxResult cRenderDevice::Present() { return PresentFrom(&m_BackBuffer); }

// The surface must have the back buffer's exact size. Without a presenter the present is still
// counted and succeeds. A presenter that fails to show the frame makes the device lost with no
// polls left, so the next TestCooperativeLevel already asks for a reset.
GfxResult cRenderDevice::PresentFrom(const cRenderSurface* surface)
{
    if (!surface || surface->Width() != m_BackBuffer.Width() || surface->Height() != m_BackBuffer.Height())
        return kGfxInvalidCall;
    if (m_bLost) return kGfxDeviceLost;
    ++m_nPresents;
    cPresenter* presenter = GetPresenter();
    if (!presenter) return kGfxOk;
    bool shown;
    if (surface == &m_BackBuffer) {
        shown = PresentBackBuffer(*presenter);
    } else {
        ConvertToArgb(surface->m_Pixels, nullptr, m_vFrame);
        // The converted frame goes to the presenter as it is: it comes back as storage for the next.
        shown = presenter->PresentTakenFrame(m_vFrame, surface->Width(), surface->Height());
    }
    if (!shown) {
        m_bLost = true;
        m_nLostPolls = 0;
        return kGfxDeviceLost;
    }
    return kGfxOk;
}

// Presents by conversion, or by giving the storage away when every pixel is known to be opaque. In
// the second case m_vFrame and the pixel buffer trade storage, so m_vFrame must first have the
// same word count.
bool cRenderDevice::PresentBackBuffer(cPresenter& presenter)
{
    // A frame handed over before is let go of before the presenter takes the next one.
    SettleBackBuffer();
    cPixelBuffer& px = m_BackBuffer.m_Pixels;
    const int w = px.Width(), h = px.Height();
    if (!m_bBackTracked || m_eBack != eBackState::Opaque) {
        ConvertToArgb(px, nullptr, m_vFrame);
        return presenter.PresentTakenFrame(m_vFrame, w, h);
    }
    // Every pixel reads as the presenter wants it already: the storage itself goes, and
    // the back buffer draws on in the storage it had last.
    m_vFrame.resize(px.WordCount());
    px.SwapWords(m_vFrame);
    const uint32_t* frame = m_vFrame.data();
    const bool shown = presenter.PresentTakenFrame(m_vFrame, w, h);
    // The data pointer tells whether the presenter took the storage: unchanged means it only
    // copied, and the second swap restores the back buffer with its state still Opaque.
    if (m_vFrame.data() == frame) {
        // Copied, not taken: the pixels come back as they were.
        px.SwapWords(m_vFrame);
        return shown;
    }
    m_eBack = eBackState::HandedOver;
    m_pHandedFrame = frame;
    m_pHandedTo = &presenter;
    // From here the back buffer's own storage holds old contents, so the cover starts at zero for
    // every row and grows as draws store pixels.
    ForgetBackCover();
    ++m_nHandedPresents;
    return shown;
}

void cRenderDevice::ForgetBackCover()
{
    m_vBackCover.assign(m_bBackTracked ? static_cast<size_t>(m_BackBuffer.Height()) : 0, 0);
    m_nBackFullRows = 0;
}

// Records an opaque store, before the pixels are written. Each row keeps one number c, meaning
// columns 0 to c - 1 are stored. With width 800, a store of 0..300 sets c to 300 and one of
// 300..800 completes the row; a store of 400..500 at c = 300 cannot be expressed and counts as
// apart.
void cRenderDevice::BackStored(int x0, int y0, int x1, int y1)
{
    const int w = m_BackBuffer.Width(), h = m_BackBuffer.Height();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    if (x0 >= x1 || y0 >= y1) return;
    // Each row's cover grows from its start: a rectangle counts where it joins it.
    bool apart = false;
    for (int y = y0; y < y1; ++y) {
        int& c = m_vBackCover[static_cast<size_t>(y)];
        if (x1 <= c) continue;
        if (x0 > c) {
            apart = true;
            continue;
        }
        // Reached only when x1 is beyond the old cover, so a row is counted as full once and not
        // again by later stores over it.
        if (x1 == w) ++m_nBackFullRows;
        c = x1;
    }
    // Pixels stored past a row's cover would be taken for the frame's when it comes back.
    if (apart && m_eBack == eBackState::HandedOver) {
        // Settling before the draw lets the old frame fill the gap while the new pixels then land
        // on top. Done after the draw, it would overwrite them. When the state is Unknown instead,
        // the apart pixels are simply not counted, which errs on the side of converting at
        // present.
        SettleBackBuffer();
        return;
    }
    if (m_nBackFullRows == h) {
        // Every pixel has been stored by the device since: whole, and opaque.
        m_eBack = eBackState::Opaque;
        m_pHandedFrame = nullptr;
        m_pHandedTo = nullptr;
    }
}

// Takes no left edge because the cover is a prefix of the row: if it reaches x1, everything left
// of x1 is covered too.
bool cRenderDevice::BackCovered(int y0, int x1, int y1) const
{
    y0 = std::max(y0, 0);
    y1 = std::min(y1, m_BackBuffer.Height());
    x1 = std::min(x1, m_BackBuffer.Width());
    for (int y = y0; y < y1; ++y)
        if (m_vBackCover[static_cast<size_t>(y)] < x1) return false;
    return true;
}

// Copies what lies right of each row's cover from the handed-over frame, leaving newer pixels
// alone. With width 800, row 2 and cover 300, it copies 500 pixels (2000 bytes) starting at word 2
// * 800 + 300 = 1900. m_pHandedFrame must still be valid.
void cRenderDevice::SettleBackRows(const cPixelRows& rows, int y0, int y1)
{
    const int w = rows.Width();
    for (int y = y0; y < y1; ++y) {
        const int c = m_vBackCover[static_cast<size_t>(y)];
        if (c >= w) continue;
        std::memcpy(rows.Row(y) + static_cast<size_t>(c) * 4, m_pHandedFrame + static_cast<size_t>(y) * w + c,
                    static_cast<size_t>(w - c) * 4);
    }
}

// Does nothing unless a frame is handed over, so callers may use it freely before reading the back
// buffer. It ends with no pointer into the presenter's storage.
void cRenderDevice::SettleBackBuffer()
{
    if (m_eBack != eBackState::HandedOver) return;
    // What the presenter holds was every pixel opaque: so is the back buffer again.
    SettleBackRows(cPixelRows(m_BackBuffer.m_Pixels), 0, m_BackBuffer.Height());
    m_eBack = eBackState::Opaque;
    m_pHandedFrame = nullptr;
    m_pHandedTo = nullptr;
}

cRenderDevice::cBandBackWatch::cBandBackWatch(cRenderDevice& device, const cPixelRows& rows, int top, int bottom)
    : m_Device(device), m_Rows(rows), m_nTop(top), m_nBottom(bottom),
      m_bHanded(device.m_eBack == eBackState::HandedOver)
{
}

// Runs on a worker thread. It changes cover entries of its own rows only, so the bands share the
// array without a lock. The count of full rows and the device's state belong to all bands and are
// left to BandsWatched.
void cRenderDevice::cBandBackWatch::BeforeDraw(int x0, int y0, int x1, int y1, bool opaque)
{
    // As cBackWatch, over the band's rows only (the draws are clipped to them): their
    // cover, and their pixels made whole when a draw would store past it or read what it
    // does not cover.
    if (m_bSettled) return;
    cRenderDevice& d = m_Device;
    const int w = d.m_BackBuffer.Width();
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w);
    y0 = std::max(y0, m_nTop);
    y1 = std::min(y1, m_nBottom);
    if (x0 >= x1 || y0 >= y1) return;
    bool settle = false;
    for (int y = y0; y < y1; ++y) {
        int& c = d.m_vBackCover[static_cast<size_t>(y)];
        if (!opaque) {
            // A draw that may read the target needs every pixel up to x1 present. With cover 300,
            // a blend over 250..320 would read columns 300 to 319, which only the handed-over
            // frame holds.
            settle = settle || c < x1;
            continue;
        }
        if (x1 <= c) continue;
        if (x0 > c) {
            settle = true;
            continue;
        }
        c = x1;
    }
    if (settle && m_bHanded) {
        // Rows whose cover has just grown are copied only from the new end on; the pixels before
        // it are stored by the draw about to follow. Once settled, the band stops tracking, since
        // its rows are whole.
        d.SettleBackRows(m_Rows, m_nTop, m_nBottom);
        m_bSettled = true;
    }
}

// Called after all workers have finished, to bring the shared state in line with what the bands
// did. A settled band implies that a frame was handed over, since a watch settles in no other
// case.
void cRenderDevice::BandsWatched(const cPixelRows& rows, const std::vector<cBandBackWatch>& watches)
{
    bool settled = false;
    for (const cBandBackWatch& b : watches) settled = settled || b.Settled();
    if (settled) {
        // One band needed the frame's pixels back: the rest get theirs too, as one
        // thread would have given them all at that draw.
        for (const cBandBackWatch& b : watches)
            if (!b.Settled()) SettleBackRows(rows, b.Top(), b.Bottom());
        m_eBack = eBackState::Opaque;
        m_pHandedFrame = nullptr;
        m_pHandedTo = nullptr;
        return;
    }
    const int w = m_BackBuffer.Width(), h = m_BackBuffer.Height();
    // Recounted from scratch because the bands moved the cover without touching this total.
    m_nBackFullRows = 0;
    for (int y = 0; y < h; ++y) m_nBackFullRows += m_vBackCover[static_cast<size_t>(y)] >= w;
    if (m_nBackFullRows == h) {
        m_eBack = eBackState::Opaque;
        m_pHandedFrame = nullptr;
        m_pHandedTo = nullptr;
    }
}

// Called before outside access to the back buffer's pixels. With raw set, the pixels may be
// written by something other than a draw, so their top bytes can be anything: the state falls back
// to Unknown and the next present converts, unless the device has stored every row in full by
// then.
void cRenderDevice::BackBufferTouched(bool raw)
{
    SettleBackBuffer();
    if (raw && m_bBackTracked) {
        m_eBack = eBackState::Unknown;
        ForgetBackCover();
    }
}

void cRenderDevice::cBackWatch::BeforeDraw(int x0, int y0, int x1, int y1, bool opaque)
{
    cRenderDevice& d = m_Device;
    // A draw that is not opaque matters only while a frame is handed over, because only then can
    // the target's uncovered pixels be stale.
    if (opaque) d.BackStored(x0, y0, x1, y1);
    else if (d.m_eBack == eBackState::HandedOver && !d.BackCovered(y0, x1, y1)) d.SettleBackBuffer();
}

cFaultPlan& cRenderDevice::FaultsFor(ePool pool)
{
    switch (pool) {
    case ePool::Default: return m_DefaultPoolFaults;
    case ePool::Managed: return m_ManagedPoolFaults;
    default: return m_SystemPoolFaults;
    }
}

// The format is judged before the usage, so an unsupported format gives kGfxInvalidCall whatever
// the usage, while a good format with an unsupported usage gives kGfxNotAvailable.
GfxResult cRenderDevice::CheckDeviceFormat(eResourceKind kind, uint32_t usage, ePixelFormat format) const
{
    if (kind == eResourceKind::Texture) {
        if (format != ePixelFormat::A8R8G8B8 && format != ePixelFormat::X8R8G8B8 && format != ePixelFormat::A1R5G5B5 &&
            format != ePixelFormat::R5G6B5)
            return kGfxInvalidCall;
        if (usage & ~static_cast<uint32_t>(kUsageRenderTarget | kUsageDynamic)) return kGfxNotAvailable;
        if ((usage & kUsageDynamic) && !m_Caps.m_bDynamicTextures) return kGfxNotAvailable;
        return kGfxOk;
    }
    if (BytesPerPixel(format) == 0 || format == ePixelFormat::P8) return kGfxInvalidCall;
    // Plain surfaces, and the back buffer as the one render-target surface.
    if (usage & ~static_cast<uint32_t>(kUsageRenderTarget)) return kGfxNotAvailable;
    return kGfxOk;
}

// Arguments and device loss are checked before the pool's fault plan is asked, so a call refused
// for those reasons does not reach the plan. The device keeps ownership: the texture joins
// m_Textures and lives until Release or the device's end.
GfxResult cRenderDevice::CreateTexture(int width, int height, uint32_t usage, ePixelFormat format, ePool pool,
                                       cTexture*& out)
{
    out = nullptr;
    if (format != ePixelFormat::A8R8G8B8 && format != ePixelFormat::X8R8G8B8 && format != ePixelFormat::A1R5G5B5 &&
        format != ePixelFormat::R5G6B5)
        return kGfxInvalidCall;
    if ((usage & kUsageRenderTarget) && pool != ePool::Default) return kGfxInvalidCall;
    if ((usage & kUsageDynamic) && !m_Caps.m_bDynamicTextures) return kGfxInvalidCall;
    if (m_bLost && pool == ePool::Default) return kGfxDeviceLost;
    if (const GfxResult fault = FaultsFor(pool).Take(); fault != kGfxOk) return fault;
    auto texture = std::make_unique<cTexture>();
    if (!texture->m_Level0.m_Pixels.Allocate(width, height, format)) return kGfxInvalidCall;
    texture->m_uUsage = usage;
    texture->m_Level0.m_ePool = pool;
    texture->m_Level0.m_bRenderTarget = (usage & kUsageRenderTarget) != 0;
    // Default-pool textures live in video memory: only the dynamic ones can be locked.
    texture->m_Level0.m_bLockable = pool != ePool::Default || (usage & kUsageDynamic);
    texture->m_Level0.m_pTexture = texture.get();
    // Counted only once the allocation has succeeded; Release takes it off again, and Reset is
    // refused while the count is not zero.
    if (pool == ePool::Default) ++m_nDefaultPoolObjects;
    out = texture.release();
    m_Textures.insert(out);
    return kGfxOk;
}

GfxResult cRenderDevice::CreateOffscreenPlainSurface(int width, int height, ePixelFormat format, ePool pool,
                                                     cRenderSurface*& out)
{
    out = nullptr;
    if (BytesPerPixel(format) == 0 || format == ePixelFormat::P8) return kGfxInvalidCall;
    if (const GfxResult fault = FaultsFor(pool).Take(); fault != kGfxOk) return fault;
    auto surface = std::make_unique<cRenderSurface>();
    if (!surface->m_Pixels.Allocate(width, height, format)) return kGfxInvalidCall;
    surface->m_ePool = pool;
    surface->m_bLockable = true;
    if (pool == ePool::Default) ++m_nDefaultPoolObjects;
    out = surface.release();
    m_Surfaces.insert(out);
    return kGfxOk;
}

// Takes a released buffer from the free list before making a new one. A reused buffer is refilled
// with default vertices, so nothing of its last use shows through.
GfxResult cRenderDevice::CreateVertexBuffer(int vertices, cVertexBuffer*& out)
{
    out = nullptr;
    if (vertices <= 0 || vertices > (1 << 20)) return kGfxInvalidCall;
    if (const GfxResult fault = m_VertexBufferFaults.Take(); fault != kGfxOk) return fault;
    if (!m_FreeBuffers.empty()) {
        out = m_FreeBuffers.back();
        m_FreeBuffers.pop_back();
    } else {
        out = new cVertexBuffer();
        m_Buffers.insert(out);
    }
    out->m_vVertices.assign(static_cast<size_t>(vertices), cQuadVertex{});
    out->m_bLive = true;
    ++m_nLiveBuffers;
    return kGfxOk;
}

// Erasing from the set doubles as the ownership test: a null, foreign or already released pointer
// is ignored without being dereferenced. Target and bound texture are dropped before the delete,
// as both would otherwise point into freed memory; drawing then goes to the back buffer.
void cRenderDevice::Release(cTexture* texture)
{
    if (!texture || !m_Textures.erase(texture)) return;
    if (texture->Pool() == ePool::Default) --m_nDefaultPoolObjects;
    if (m_pTarget == texture->Level0()) m_pTarget = &m_BackBuffer;
    if (m_pTexture == texture) m_pTexture = nullptr;
    delete texture;
}

void cRenderDevice::Release(cRenderSurface* surface)
{
    if (!surface || !m_Surfaces.erase(surface)) return;
    if (surface->Pool() == ePool::Default) --m_nDefaultPoolObjects;
    delete surface;
}

// The buffer is not deleted but parked for CreateVertexBuffer, and stays in m_Buffers. The live
// flag makes draws and a second release refuse it until it is handed out again.
void cRenderDevice::Release(cVertexBuffer* buffer)
{
    if (!buffer || !m_Buffers.count(buffer) || !buffer->m_bLive) return;
    buffer->m_bLive = false;
    --m_nLiveBuffers;
    m_FreeBuffers.push_back(buffer);
}

GfxResult cRenderDevice::GetRenderTargetData(cRenderSurface* renderTarget, cRenderSurface* systemCopy)
{
    if (!renderTarget || !systemCopy || !renderTarget->m_bRenderTarget || systemCopy->Pool() != ePool::SystemMem)
        return kGfxInvalidCall;
    if (m_bLost) return kGfxDeviceLost;
    // Rows past the cover are stale while a frame is handed over, so they are filled before the
    // copy. The copy only reads, so the buffer keeps its opaque state.
    if (renderTarget == &m_BackBuffer) SettleBackBuffer();
    if (!systemCopy->m_Pixels.CopyFrom(renderTarget->m_Pixels)) return kGfxInvalidCall;
    return kGfxOk;
}

GfxResult cRenderDevice::UpdateSurface(cRenderSurface* source, cRenderSurface* destination)
{
    if (!source || !destination || source->Pool() != ePool::SystemMem || destination->Pool() != ePool::Default)
        return kGfxInvalidCall;
    // The copied words may carry any top byte, so the back buffer counts as written raw and is no
    // longer known to be opaque.
    if (destination == &m_BackBuffer) BackBufferTouched(true);
    if (!destination->m_Pixels.CopyFrom(source->m_Pixels)) return kGfxInvalidCall;
    return kGfxOk;
}

GfxResult cRenderDevice::SetRenderTarget(cRenderSurface* surface)
{
    if (!surface || !surface->m_bRenderTarget) return kGfxInvalidCall;
    m_pTarget = surface;
    return kGfxOk;
}

// No rectangles, or a count of zero, clears the whole target. Empty or inverted rectangles are
// neither logged nor counted in the cover. BackStored comes before each Fill because it may copy
// the old frame back, which would otherwise overwrite the cleared pixels.
GfxResult cRenderDevice::Clear(const cGfxRect* rects, int count, uint32_t argb)
{
    if (!m_pTarget) return kGfxInvalidCall;
    if (m_bLost) return kGfxOk;
    cPixelBuffer& px = m_pTarget->m_Pixels;
    const uint32_t value = PackArgb(px.Format(), argb);
    // A clear stores every pixel it reaches, packed for the format.
    const bool watched = m_pTarget == &m_BackBuffer && m_bBackTracked && m_eBack != eBackState::Opaque;
    if (!rects || count == 0) {
        if (watched) BackStored(0, 0, px.Width(), px.Height());
        NoteQuadSample(eQuadRows::Fill, 0, 0, px.Width(), px.Height());
        px.Fill(0, 0, px.Width(), px.Height(), value);
        return kGfxOk;
    }
    for (int i = 0; i < count; ++i) {
        const cGfxRect& r = rects[i];
        if (r.m_nRight > r.m_nLeft && r.m_nBottom > r.m_nTop)
            NoteQuadSample(eQuadRows::Fill, r.m_nLeft, r.m_nTop, r.Width(), r.Height());
        if (watched && r.m_nRight > r.m_nLeft && r.m_nBottom > r.m_nTop)
            BackStored(r.m_nLeft, r.m_nTop, r.m_nRight, r.m_nBottom);
        px.Fill(r.m_nLeft, r.m_nTop, r.Width(), r.Height(), value);
    }
    return kGfxOk;
}

GfxResult cRenderDevice::BeginScene()
{
    if (m_bInScene) return kGfxInvalidCall;
    m_bInScene = true;
    return kGfxOk;
}

GfxResult cRenderDevice::EndScene()
{
    if (!m_bInScene) return kGfxInvalidCall;
    m_bInScene = false;
    return kGfxOk;
}

// Resolves what a draw reads and who must hear of it. The watch is null once the back buffer is
// Opaque or when the target is another surface, so such draws skip the tracking.
const cPixelBuffer* cRenderDevice::DrawnTexture(bool& settled, cTargetWatch*& watch)
{
    const cPixelBuffer* texture = nullptr;
    settled = true;
    if (m_pTexture) {
        texture = &m_pTexture->m_Level0.m_Pixels;
        // A locked texture may be written through its lock while it is drawn.
        settled = !m_pTexture->m_Level0.IsLocked();
        // Reading the texture that is being drawn into: sample what it held before the draw.
        if (m_pTarget == &m_pTexture->m_Level0) {
            // The copy is remade at each call, so a series of draws sees the results of the
            // earlier ones.
            m_Snapshot = *texture;
            texture = &m_Snapshot;
        }
    }
    watch = nullptr;
    if (m_pTarget == &m_BackBuffer && m_bBackTracked && m_eBack != eBackState::Opaque) watch = &m_BackWatch;
    return texture;
}

void cRenderDevice::DrawResolved(const cQuadVertex vertices[4])
{
    bool settled;
    cTargetWatch* watch;
    const cPixelBuffer* texture = DrawnTexture(settled, watch);
    RasterizeQuad(m_pTarget->m_Pixels, vertices, texture, m_Stage, m_Fixed.m_bAlphaBlend, settled, watch);
}

void cRenderDevice::DrawResolved(const cSpriteRect& sprite)
{
    bool settled;
    cTargetWatch* watch;
    const cPixelBuffer* texture = DrawnTexture(settled, watch);
    RasterizeSprite(m_pTarget->m_Pixels, sprite, texture, m_Stage, m_Fixed.m_bAlphaBlend, settled, watch);
}

GfxResult cRenderDevice::DrawQuad(const cVertexBuffer* buffer, int first)
{
    if (!buffer || !m_Buffers.count(const_cast<cVertexBuffer*>(buffer)) || !buffer->m_bLive || first < 0 ||
        first + 4 > buffer->Capacity())
        return kGfxInvalidCall;
    return DrawQuad(buffer->Data() + first);
}

GfxResult cRenderDevice::DrawQuads(const cVertexBuffer* buffer, int first, int quads)
{
    // The sum is done in 64 bits: 600,000,000 quads would need 2,400,000,000 vertices, more than a
    // 32-bit int holds, and must fail the capacity test rather than wrap past it.
    if (!buffer || !m_Buffers.count(const_cast<cVertexBuffer*>(buffer)) || !buffer->m_bLive || first < 0 ||
        quads < 0 || first + 4 * static_cast<int64_t>(quads) > buffer->Capacity())
        return kGfxInvalidCall;
    return DrawQuads(buffer->Data() + first, quads);
}

GfxResult cRenderDevice::DrawQuads(const cQuadVertex* vertices, int quads)
{
    if (!m_bInScene || !m_pTarget) return kGfxInvalidCall;
    if (m_bLost) return kGfxOk;
    for (int k = 0; k < quads; ++k) DrawResolved(vertices + 4 * static_cast<size_t>(k));
    return kGfxOk;
}

// Draws the sprites in order by one of three routes: one at a time when the target is the bound
// texture, as a single run on this thread, or as the same run repeated in each band. The routes
// give the same pixels.
GfxResult cRenderDevice::DrawSprites(const cSpriteRect* sprites, int count)
{
    if (!m_bInScene || !m_pTarget) return kGfxInvalidCall;
    if (m_bLost) return kGfxOk;
    if (count <= 0) return kGfxOk;
    // Drawing into the texture it reads, each sprite samples what the one before left.
    if (m_pTexture && m_pTarget == &m_pTexture->m_Level0) {
        for (int k = 0; k < count; ++k) DrawResolved(sprites[k]);
        return kGfxOk;
    }
    // Otherwise the texture, its lock and the stage stay as they are for the whole run.
    bool settled;
    cTargetWatch* watch;
    const cPixelBuffer* texture = DrawnTexture(settled, watch);
    const cPixelRows target(m_pTarget->m_Pixels);
    const bool blend = m_Fixed.m_bAlphaBlend;
    int64_t pixels = 0;
    // Sums the sizes before clipping, in 64 bits; it serves only to decide whether bands are used.
    for (int k = 0; k < count; ++k) pixels += static_cast<int64_t>(sprites[k].m_nWidth) * sprites[k].m_nHeight;
    if (!DrawInBands(pixels)) {
        // Who hears of the back buffer's pixels is asked again for each sprite, as a draw
        // may change it.
        cSpriteRun run(target, texture, m_Stage, blend, settled);
        for (int k = 0; k < count; ++k) {
            // Called for the watch alone. If the first sprite makes the back buffer whole, the
            // state becomes Opaque and the later sprites get a null watch.
            if (k > 0) DrawnTexture(settled, watch);
            run.Draw(sprites[k], watch);
        }
        return kGfxOk;
    }
    // Each band draws the whole run clipped to its rows, every sprite in order; the back
    // buffer's rows, when it is watched, by a watch of each band's own.
    if (texture) texture->CountOpaqueRuns();
    cBandWorkers& workers = DrawingWorkers();
    const int bands = workers.Bands();
    std::vector<cBandBackWatch>& watches = m_vBandWatches;
    watches.clear();
    // All watches are built before the workers start, as each band keeps a pointer into the vector
    // and growing it could move them. Split must get the same arguments here and in the workers,
    // so that a watch covers exactly the rows its band draws.
    if (watch) {
        for (int band = 0; band < bands; ++band) {
            int y0, y1;
            cBandWorkers::Split(target.Height(), bands, band, y0, y1);
            watches.emplace_back(*this, target, y0, y1);
        }
    }
    workers.Run([&](int band) {
        int y0, y1;
        cBandWorkers::Split(target.Height(), bands, band, y0, y1);
        cSpriteRun part(target.Band(y0, y1), texture, m_Stage, blend, settled);
        cTargetWatch* bandWatch = watch ? &watches[static_cast<size_t>(band)] : nullptr;
        for (int k = 0; k < count; ++k) part.Draw(sprites[k], bandWatch);
    });
    if (watch) BandsWatched(target, watches);
    return kGfxOk;
}

// The sprites are what is drawn; the buffer's vertices only have to be in range. Debug builds
// assert that they equal SpriteQuad's result byte for byte, four vertices per sprite from first
// on.
GfxResult cRenderDevice::DrawSprites(const cVertexBuffer* buffer, int first, const cSpriteRect* sprites, int count)
{
    if (!buffer || !m_Buffers.count(const_cast<cVertexBuffer*>(buffer)) || !buffer->m_bLive || first < 0 ||
        count < 0 || first + 4 * static_cast<int64_t>(count) > buffer->Capacity())
        return kGfxInvalidCall;
#ifndef NDEBUG
    for (int k = 0; k < count; ++k) {
        cQuadVertex quad[4];
        SpriteQuad(sprites[k], quad);
        assert(std::memcmp(quad, buffer->Data() + first + 4 * k, sizeof quad) == 0);
    }
#endif
    return DrawSprites(sprites, count);
}

GfxResult cRenderDevice::DrawQuad(const cQuadVertex vertices[4])
{
    if (!m_bInScene || !m_pTarget) return kGfxInvalidCall;
    if (m_bLost) return kGfxOk;
    DrawResolved(vertices);
    return kGfxOk;
}

// Having no presenter counts as success.
GfxResult cRenderDevice::SetDialogBoxMode(bool on)
{
    cPresenter* presenter = GetPresenter();
    if (presenter && !presenter->SetDialogMode(on)) return kGfxInvalidCall;
    return kGfxOk;
}

// Simulates a loss: lostPolls is how many TestCooperativeLevel calls report kGfxDeviceLost before
// a Reset is accepted. With 0, Reset may follow at once.
void cRenderDevice::InjectDeviceLost(int lostPolls)
{
    m_bLost = true;
    m_nLostPolls = lostPolls;
}

// Writes width * height words without row padding, whatever the source pitch. The palette is
// consulted for P8 only.
void ConvertToArgb(const cPixelBuffer& pixels, const uint32_t* palette, std::vector<uint32_t>& out)
{
    const int w = pixels.Width(), h = pixels.Height(), bpp = pixels.Bpp();
    const ePixelFormat f = pixels.Format();
    // Sized before the bands start, so the workers write through a fixed pointer, each to its own
    // rows.
    out.resize(static_cast<size_t>(w) * h);
    uint32_t* const frame = out.data();
    auto convert = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = pixels.Row(y);
            uint32_t* dst = frame + static_cast<size_t>(y) * w;
            if (f == ePixelFormat::X8R8G8B8 || f == ePixelFormat::A8R8G8B8) {
                const uint32_t* src = reinterpret_cast<const uint32_t*>(row);
                for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
            } else if (f == ePixelFormat::P8) {
                for (int x = 0; x < w; ++x) dst[x] = palette ? (palette[row[x]] | 0xFF000000u) : UnpackToArgb(f, row[x]);
            } else {
                for (int x = 0; x < w; ++x)
                    dst[x] = UnpackToArgb(f, LoadPixel(row + static_cast<size_t>(x) * bpp, bpp)) | 0xFF000000u;
            }
        }
    };
    NoteQuadSample(eQuadRows::Copy, 0, 0, w, h);
    if (!DrawInBands(static_cast<int64_t>(w) * h)) return convert(0, h);
    cBandWorkers& workers = DrawingWorkers();
    workers.Run([&](int band) {
        int y0, y1;
        cBandWorkers::Split(h, workers.Bands(), band, y0, y1);
        convert(y0, y1);
    });
}

} // namespace tv::gfx
