#include "platform/gfx/render_device.h"

#include <algorithm>
#include <cstring>

#include "base/presenter.h"

namespace tv::gfx {

GfxResult cRenderSurface::Lock(uint8_t*& bits, int& pitch)
{
    bits = nullptr;
    pitch = 0;
    if (!m_bLockable || m_bLocked || m_Pixels.Empty()) return kGfxInvalidCall;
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

bool cVertexBuffer::Write(int first, const cQuadVertex* vertices, int count)
{
    if (first < 0 || count < 0 || first + count > Capacity()) return false;
    std::copy(vertices, vertices + count, m_vVertices.begin() + first);
    return true;
}

GfxResult cRenderDevice::Create(const cPresentParams& params, const cDeviceCaps& caps,
                                std::unique_ptr<cRenderDevice>& out)
{
    const ePixelFormat f = params.m_eBackBufferFormat;
    if (f != ePixelFormat::X8R8G8B8 && f != ePixelFormat::A1R5G5B5 && f != ePixelFormat::R5G6B5)
        return kGfxNotAvailable;
    std::unique_ptr<cRenderDevice> device(new cRenderDevice());
    device->m_Caps = caps;
    device->m_Params = params;
    if (!device->AllocateBackBuffer()) return kGfxInvalidCall;
    if (GetPresenter()) GetPresenter()->SetVSync(params.m_bVSync);
    out = std::move(device);
    return kGfxOk;
}

cRenderDevice::~cRenderDevice()
{
    for (cTexture* t : m_Textures) delete t;
    for (cRenderSurface* s : m_Surfaces) delete s;
    for (cVertexBuffer* b : m_Buffers) delete b;
}

bool cRenderDevice::AllocateBackBuffer()
{
    if (m_Params.m_nBackBufferWidth == 0 || m_Params.m_nBackBufferHeight == 0) {
        // A window: the back buffer takes the size of the drawing area.
        int w = kPresentWidth, h = kPresentHeight;
        if (GetPresenter()) GetPresenter()->ClientSize(w, h);
        m_Params.m_nBackBufferWidth = w;
        m_Params.m_nBackBufferHeight = h;
    }
    if (!m_BackBuffer.m_Pixels.Allocate(m_Params.m_nBackBufferWidth, m_Params.m_nBackBufferHeight,
                                        m_Params.m_eBackBufferFormat))
        return false;
    m_BackBuffer.m_ePool = ePool::Default;
    m_BackBuffer.m_bRenderTarget = true;
    m_BackBuffer.m_bLockable = m_Params.m_bLockableBackBuffer;
    m_pTarget = &m_BackBuffer;
    return true;
}

GfxResult cRenderDevice::TestCooperativeLevel()
{
    if (!m_bLost) return kGfxOk;
    if (m_nLostPolls > 0) {
        --m_nLostPolls;
        return kGfxDeviceLost;
    }
    return kGfxDeviceNotReset;
}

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

GfxResult cRenderDevice::PresentFrom(const cRenderSurface* surface)
{
    if (!surface || surface->Width() != m_BackBuffer.Width() || surface->Height() != m_BackBuffer.Height())
        return kGfxInvalidCall;
    if (m_bLost) return kGfxDeviceLost;
    ++m_nPresents;
    cPresenter* presenter = GetPresenter();
    if (!presenter) return kGfxOk;
    ConvertToArgb(surface->m_Pixels, nullptr, m_vFrame);
    // The converted frame goes to the presenter as it is: it comes back as storage for the next.
    if (!presenter->PresentTakenFrame(m_vFrame, surface->Width(), surface->Height())) {
        m_bLost = true;
        m_nLostPolls = 0;
        return kGfxDeviceLost;
    }
    return kGfxOk;
}

cFaultPlan& cRenderDevice::FaultsFor(ePool pool)
{
    switch (pool) {
    case ePool::Default: return m_DefaultPoolFaults;
    case ePool::Managed: return m_ManagedPoolFaults;
    default: return m_SystemPoolFaults;
    }
}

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
    if (!systemCopy->m_Pixels.CopyFrom(renderTarget->m_Pixels)) return kGfxInvalidCall;
    return kGfxOk;
}

GfxResult cRenderDevice::UpdateSurface(cRenderSurface* source, cRenderSurface* destination)
{
    if (!source || !destination || source->Pool() != ePool::SystemMem || destination->Pool() != ePool::Default)
        return kGfxInvalidCall;
    if (!destination->m_Pixels.CopyFrom(source->m_Pixels)) return kGfxInvalidCall;
    return kGfxOk;
}

GfxResult cRenderDevice::SetRenderTarget(cRenderSurface* surface)
{
    if (!surface || !surface->m_bRenderTarget) return kGfxInvalidCall;
    m_pTarget = surface;
    return kGfxOk;
}

GfxResult cRenderDevice::Clear(const cGfxRect* rects, int count, uint32_t argb)
{
    if (!m_pTarget) return kGfxInvalidCall;
    if (m_bLost) return kGfxOk;
    cPixelBuffer& px = m_pTarget->m_Pixels;
    const uint32_t value = PackArgb(px.Format(), argb);
    if (!rects || count == 0) {
        px.Fill(0, 0, px.Width(), px.Height(), value);
        return kGfxOk;
    }
    for (int i = 0; i < count; ++i) px.Fill(rects[i].m_nLeft, rects[i].m_nTop, rects[i].Width(), rects[i].Height(), value);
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

void cRenderDevice::DrawResolved(const cQuadVertex vertices[4])
{
    const cPixelBuffer* texture = nullptr;
    bool settled = true;
    if (m_pTexture) {
        texture = &m_pTexture->m_Level0.m_Pixels;
        // A locked texture may be written through its lock while it is drawn.
        settled = !m_pTexture->m_Level0.IsLocked();
        // Reading the texture that is being drawn into: sample what it held before the draw.
        if (m_pTarget == &m_pTexture->m_Level0) {
            m_Snapshot = *texture;
            texture = &m_Snapshot;
        }
    }
    RasterizeQuad(m_pTarget->m_Pixels, vertices, texture, m_Stage, m_Fixed.m_bAlphaBlend, settled);
}

GfxResult cRenderDevice::DrawQuad(const cVertexBuffer* buffer, int first)
{
    if (!buffer || !m_Buffers.count(const_cast<cVertexBuffer*>(buffer)) || !buffer->m_bLive || first < 0 ||
        first + 4 > buffer->Capacity())
        return kGfxInvalidCall;
    return DrawQuad(buffer->Data() + first);
}

GfxResult cRenderDevice::DrawQuad(const cQuadVertex vertices[4])
{
    if (!m_bInScene || !m_pTarget) return kGfxInvalidCall;
    if (m_bLost) return kGfxOk;
    DrawResolved(vertices);
    return kGfxOk;
}

GfxResult cRenderDevice::SetDialogBoxMode(bool on)
{
    cPresenter* presenter = GetPresenter();
    if (presenter && !presenter->SetDialogMode(on)) return kGfxInvalidCall;
    return kGfxOk;
}

void cRenderDevice::InjectDeviceLost(int lostPolls)
{
    m_bLost = true;
    m_nLostPolls = lostPolls;
}

void ConvertToArgb(const cPixelBuffer& pixels, const uint32_t* palette, std::vector<uint32_t>& out)
{
    const int w = pixels.Width(), h = pixels.Height(), bpp = pixels.Bpp();
    const ePixelFormat f = pixels.Format();
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels.Row(y);
        uint32_t* dst = out.data() + static_cast<size_t>(y) * w;
        if (f == ePixelFormat::X8R8G8B8 || f == ePixelFormat::A8R8G8B8) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(row);
            for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
        } else if (f == ePixelFormat::P8) {
            for (int x = 0; x < w; ++x) dst[x] = palette ? (palette[row[x]] | 0xFF000000u) : UnpackToArgb(f, row[x]);
        } else {
            for (int x = 0; x < w; ++x) dst[x] = UnpackToArgb(f, LoadPixel(row + static_cast<size_t>(x) * bpp, bpp)) | 0xFF000000u;
        }
    }
}

} // namespace tv::gfx
