/*
 * Software surfaces are copied, filled and flipped here, and a blit, fill or flip that changes the
 * primary surface ends by sending its picture to the presenter. The device creates surfaces,
 * palettes and clippers, records them in its sets and deletes what is still recorded when it is
 * destroyed; surfaces hold plain pointers to the other two. Blits check membership, loss and
 * rectangles before touching pixels, then choose between row loops and a per-pixel path, and move
 * raw pixel values without conversion. Unlock presents nothing, so pixels written under a lock
 * show with the next presenting call. A lost surface refuses drawing until it is restored.
 */
#include "platform/gfx/blit_device.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/pixel_rows.h"
#include "platform/gfx/render_device.h"
#include "base/presenter.h"

namespace tv::gfx {

GfxResult cBlitPalette::SetEntries(int first, int count, const cPaletteEntry* entries)
{
    // A range that does not fit is refused whole rather than cut: first 250 with count 6 ends at
    // 256 and passes, count 7 is refused and no entry changes.
    if (!entries || first < 0 || count < 0 || first + count > 256) return kGfxInvalidCall;
    std::copy(entries, entries + count, m_aEntries.begin() + first);
    return kGfxOk;
}

GfxResult cBlitPalette::GetEntries(int first, int count, cPaletteEntry* entries) const
{
    if (!entries || first < 0 || count < 0 || first + count > 256) return kGfxInvalidCall;
    std::copy(m_aEntries.begin() + first, m_aEntries.begin() + first + count, entries);
    return kGfxOk;
}

// The flags byte plays no part here, and alpha is fixed at 255, so the presented colours are
// opaque.
void cBlitPalette::ToArgb(uint32_t out[256]) const
{
    for (int i = 0; i < 256; ++i)
        out[i] = MakeArgb(255, m_aEntries[i].m_uRed, m_aEntries[i].m_uGreen, m_aEntries[i].m_uBlue);
}

// The outputs are cleared first, so a refused lock leaves a null pointer and pitch 0. Locks do not
// nest: a second one is refused until Unlock. The blits do not look at the lock flag.
GfxResult cBlitSurface::Lock(uint8_t*& bits, int& pitch)
{
    bits = nullptr;
    pitch = 0;
    if (m_bLost) return kGfxSurfaceLost;
    if (m_bLocked) return kGfxInvalidCall;
    m_bLocked = true;
    bits = m_Pixels.Bits();
    pitch = m_Pixels.Pitch();
    return kGfxOk;
}

GfxResult cBlitSurface::Unlock()
{
    if (!m_bLocked) return kGfxInvalidCall;
    m_bLocked = false;
    return kGfxOk;
}

// Both ends belong to the key and are compared with raw pixel values. A range with low above high
// is accepted and matches nothing. Storing the key has no effect on a blit unless that blit also
// passes its source-key flag.
GfxResult cBlitSurface::SetColorKey(uint32_t low, uint32_t high)
{
    m_bColorKey = true;
    m_uKeyLow = low;
    m_uKeyHigh = high;
    return kGfxOk;
}

// A surface that is not lost keeps its pixels, and its chain is not visited. A lost primary clears
// itself and then restores its back buffers; those have empty chains, so the recursion ends one
// level down.
GfxResult cBlitSurface::Restore()
{
    if (!m_bLost) return kGfxOk;
    m_bLost = false;
    m_Pixels.Fill(0, 0, m_Pixels.Width(), m_Pixels.Height(), 0);
    for (cBlitSurface* s : m_vChain) s->Restore();
    return kGfxOk;
}

// The masks describe a pixel as one integer. Palette surfaces leave all three at 0, because their
// pixels are indices and not colours.
cBlitPixelFormat cBlitSurface::PixelFormat() const
{
    cBlitPixelFormat f;
    switch (Format()) {
    case ePixelFormat::P8: f.m_nBitCount = 8; f.m_bPalette = true; break;
    case ePixelFormat::R5G6B5: f.m_nBitCount = 16; f.m_uRedMask = 0xF800; f.m_uGreenMask = 0x07E0; f.m_uBlueMask = 0x001F; break;
    case ePixelFormat::A1R5G5B5: f.m_nBitCount = 16; f.m_uRedMask = 0x7C00; f.m_uGreenMask = 0x03E0; f.m_uBlueMask = 0x001F; break;
    default: f.m_nBitCount = 32; f.m_uRedMask = 0xFF0000; f.m_uGreenMask = 0xFF00; f.m_uBlueMask = 0xFF; break;
    }
    return f;
}

// The output is assigned on success alone, so an unsupported depth leaves the caller's pointer as
// it was. The format chosen here is the one NewSurface gives to the device's surfaces.
GfxResult cBlitDevice::Create(int displayDepth, std::unique_ptr<cBlitDevice>& out)
{
    std::unique_ptr<cBlitDevice> device(new cBlitDevice());
    switch (displayDepth) {
    case 8: device->m_eFormat = ePixelFormat::P8; break;
    case 16: device->m_eFormat = ePixelFormat::R5G6B5; break;
    case 32: device->m_eFormat = ePixelFormat::X8R8G8B8; break;
    default: return kGfxNotAvailable;
    }
    out = std::move(device);
    return kGfxOk;
}

// Back buffers are in the surface set themselves, so walking the sets frees them once and the
// chains need no visit. Callers' pointers to any of these objects end with the device.
cBlitDevice::~cBlitDevice()
{
    for (cBlitSurface* s : m_Surfaces) delete s;
    for (cBlitPalette* p : m_Palettes) delete p;
    for (cBlitClipper* c : m_Clippers) delete c;
}

// Nothing is stored from the request: it is checked against the surface format, so R5G6B5 surfaces
// accept depth 16 and no other. A planned refusal is taken when the size and depth are valid and a
// rate is named; a rate of 0 leaves the plan untouched.
GfxResult cBlitDevice::SetDisplayMode(int width, int height, int depth, int refreshHz)
{
    if (width <= 0 || height <= 0 || BytesPerPixel(m_eFormat) * 8 != depth) return kGfxInvalidCall;
    if (refreshHz != 0) {
        if (const GfxResult fault = m_RefreshFaults.Take(); fault != kGfxOk) return fault;
    }
    return kGfxOk;
}

// The smart pointer frees the surface if its pixels cannot be allocated. After that the set holds
// the owning pointer, and the one returned is for use, to be given back through Release.
cBlitSurface* cBlitDevice::NewSurface(int width, int height, bool systemMemory)
{
    auto s = std::make_unique<cBlitSurface>();
    if (!s->m_Pixels.Allocate(width, height, m_eFormat)) return nullptr;
    s->m_bSystemMemory = systemMemory;
    cBlitSurface* raw = s.release();
    m_Surfaces.insert(raw);
    return raw;
}

GfxResult cBlitDevice::CreatePrimary(int width, int height, int backBuffers, cBlitSurface*& out)
{
    out = nullptr;
    if (backBuffers < 0 || backBuffers > 2) return kGfxInvalidCall;
    // The fault plan is asked once for the whole chain, before anything is created, so back
    // buffers do not use up planned faults.
    if (const GfxResult fault = m_VideoFaults.Take(); fault != kGfxOk) return fault;
    cBlitSurface* primary = NewSurface(width, height, false);
    if (!primary) return kGfxInvalidCall;
    primary->m_bPrimary = true;
    for (int i = 0; i < backBuffers; ++i) {
        cBlitSurface* back = NewSurface(width, height, false);
        // Back buffers linked so far are already in the chain, so releasing the primary frees them
        // too and a half-built chain leaves nothing behind.
        if (!back) { Release(primary); return kGfxInvalidCall; }
        back->m_pChainOwner = primary;
        primary->m_vChain.push_back(back);
    }
    out = primary;
    return kGfxOk;
}

GfxResult cBlitDevice::CreateSurface(int width, int height, bool systemMemory, cBlitSurface*& out)
{
    out = nullptr;
    // Video and system memory have separate plans, so a test can refuse one kind while the other
    // goes on working.
    if (const GfxResult fault = (systemMemory ? m_SystemFaults : m_VideoFaults).Take(); fault != kGfxOk) return fault;
    out = NewSurface(width, height, systemMemory);
    return out ? kGfxOk : kGfxInvalidCall;
}

// With null entries the palette keeps its initial state, 256 entries of zero, which present as
// opaque black.
GfxResult cBlitDevice::CreatePalette(const cPaletteEntry entries[256], cBlitPalette*& out)
{
    out = new cBlitPalette();
    if (entries) out->SetEntries(0, 256, entries);
    m_Palettes.insert(out);
    return kGfxOk;
}

GfxResult cBlitDevice::CreateClipper(cBlitClipper*& out)
{
    out = new cBlitClipper();
    m_Clippers.insert(out);
    return kGfxOk;
}

// A back buffer passed by itself is ignored, since its primary still points to it. Releasing the
// primary takes the back buffers out of the set before deleting them, which keeps the destructor
// from deleting them again.
void cBlitDevice::Release(cBlitSurface* surface)
{
    if (!surface || surface->m_pChainOwner || !m_Surfaces.count(surface)) return;   // chain members go with their primary
    for (cBlitSurface* back : surface->m_vChain) {
        m_Surfaces.erase(back);
        delete back;
    }
    m_Surfaces.erase(surface);
    delete surface;
}

void cBlitDevice::Release(cBlitPalette* palette)
{
    // The erase is both the membership test and the removal, so a pointer the set does not hold is
    // ignored.
    if (!palette || !m_Palettes.erase(palette)) return;
    // Surfaces do not own their palette. Without this pass, PresentPrimary would read a freed one.
    for (cBlitSurface* s : m_Surfaces)
        if (s->m_pPalette == palette) s->m_pPalette = nullptr;
    delete palette;
}

void cBlitDevice::Release(cBlitClipper* clipper)
{
    if (!clipper || !m_Clippers.erase(clipper)) return;
    // Blt reads the clipper through the surface, so the pointer must be cleared before the clipper
    // is deleted. Such a surface then goes back to refusing rectangles that leave it.
    for (cBlitSurface* s : m_Surfaces)
        if (s->m_pClipper == clipper) s->m_pClipper = nullptr;
    delete clipper;
}

namespace {

// Right and bottom are exclusive: 0,0,640,480 fits a 640 by 480 surface. Empty and reversed
// rectangles fail as well.
bool Inside(const cGfxRect& r, int w, int h)
{
    return r.m_nLeft >= 0 && r.m_nTop >= 0 && r.m_nRight <= w && r.m_nBottom <= h && r.m_nLeft < r.m_nRight &&
           r.m_nTop < r.m_nBottom;
}

cGfxRect Whole(const cBlitSurface* s) { return cGfxRect{0, 0, s->Width(), s->Height()}; }

// out[i] = row[cols[i]] for pixels of type T.
template <typename T>
void GatherRow(T* __restrict out, const uint8_t* row, const int* __restrict cols, int n)
{
    // The columns count pixels, not bytes, because the row is read as elements of T.
    const T* src = reinterpret_cast<const T*>(row);
    for (int i = 0; i < n; ++i) out[i] = src[cols[i]];
}

} // namespace

// A fill is handled first and ignores the source. For a copy, the destination rectangle sets the
// scale and the visible area limits what is written, so clipping cuts the picture without shifting
// or rescaling it.
GfxResult cBlitDevice::Blt(cBlitSurface* dst, const cGfxRect* dstRect, cBlitSurface* src, const cGfxRect* srcRect,
                           uint32_t flags, uint32_t fillValue)
{
    const bool fast = m_bFastPaths;
    if (!dst || !m_Surfaces.count(dst)) return kGfxInvalidCall;
    if (dst->m_bLost) return kGfxSurfaceLost;
    cGfxRect d = dstRect ? *dstRect : Whole(dst);
    cPixelBuffer& dp = dst->m_Pixels;
    if (flags & kBltColorFill) {
        if (dst->m_pClipper && dst->m_pClipper->HasClipRect()) {
            const cGfxRect& c = dst->m_pClipper->ClipRect();
            d = cGfxRect{std::max(d.m_nLeft, c.m_nLeft), std::max(d.m_nTop, c.m_nTop), std::min(d.m_nRight, c.m_nRight),
                         std::min(d.m_nBottom, c.m_nBottom)};
            // A fill that lies wholly outside the clip area succeeds without drawing or
            // presenting.
            if (d.m_nLeft >= d.m_nRight || d.m_nTop >= d.m_nBottom) return kGfxOk;
        }
        // The test follows the clipping, so a rectangle that leaves the surface is accepted when
        // the clip area brings it back inside. Without a clipper it must fit as given.
        if (!Inside(d, dp.Width(), dp.Height())) return kGfxInvalidCall;
        dp.Fill(d.m_nLeft, d.m_nTop, d.Width(), d.Height(), fillValue);
        if (dst->m_bPrimary) PresentPrimary(dst);
        return kGfxOk;
    }
    if (!src || !m_Surfaces.count(src)) return kGfxInvalidCall;
    if (src->m_bLost) return kGfxSurfaceLost;
    const cGfxRect s = srcRect ? *srcRect : Whole(src);
    const cPixelBuffer& sp = src->m_Pixels;
    if (!Inside(s, sp.Width(), sp.Height())) return kGfxInvalidCall;
    // The width and height divide in the scaling below, so an empty destination has to be refused
    // here.
    if (d.m_nLeft >= d.m_nRight || d.m_nTop >= d.m_nBottom) return kGfxInvalidCall;
    // The visible part of the destination rectangle: the clipper's area, else the surface.
    cGfxRect vis = Whole(dst);
    if (dst->m_pClipper && dst->m_pClipper->HasClipRect()) {
        const cGfxRect& c = dst->m_pClipper->ClipRect();
        // The clip area is itself cut to the surface. This is what keeps writes in bounds when a
        // clipper lets the destination rectangle reach past the edges.
        vis = cGfxRect{std::max(0, c.m_nLeft), std::max(0, c.m_nTop), std::min(dp.Width(), c.m_nRight),
                       std::min(dp.Height(), c.m_nBottom)};
    } else if (!Inside(d, dp.Width(), dp.Height())) {
        return kGfxInvalidCall;
    }
    const bool keyed = (flags & kBltKeySrc) && src->m_bColorKey;
    const int w = d.Width(), h = d.Height(), sw = s.Width(), sh = s.Height();
    const int bpp = dp.Bpp();
    if (bpp != sp.Bpp()) return kGfxInvalidCall;
    // Copy through a temporary when source and destination are one surface.
    cPixelBuffer copy;
    const cPixelBuffer* from = &sp;
    // Reading straight from the surface would pick up pixels that this same blit has already
    // written.
    if (src == dst) { copy = sp; from = &copy; }
    const int x0 = std::max(d.m_nLeft, vis.m_nLeft), x1 = std::min(d.m_nRight, vis.m_nRight);
    const int y0 = std::max(d.m_nTop, vis.m_nTop), y1 = std::min(d.m_nBottom, vis.m_nBottom);
    if (x0 >= x1 || y0 >= y1) return kGfxOk;
    // Source column of each destination column: srcX + floor(k * srcW / w).
    // Scratch rows kept from one blit to the next: a steady frame allocates nothing.
    thread_local std::vector<int> t_Cols;
    thread_local std::vector<uint8_t> t_Gathered;
    std::vector<int>& cols = t_Cols;
    cols.resize(static_cast<size_t>(x1 - x0));
    // The offset is taken from the unclipped left edge. Two source columns stretched to four give
    // 0, 0, 1, 1; if clipping hides the first destination column, the rest still read 0, 1, 1. The
    // 64-bit product keeps large sizes from overflowing.
    for (int x = x0; x < x1; ++x)
        cols[x - x0] = s.m_nLeft + static_cast<int>(static_cast<int64_t>(x - d.m_nLeft) * sw / w);
    const uint32_t lo = src->m_uKeyLow, hi = src->m_uKeyHigh;
    const bool anyKey = keyed && hi >= lo;   // lo > hi keys nothing
    const uint32_t span = anyKey ? hi - lo : 0;
    const int n = x1 - x0;
    // The row loops serve 32-bit and 16-bit pixels. 8-bit surfaces, and 16-bit ones whose key ends
    // above 0xFFFF, take the general path, which compares in 32 bits.
    if (fast && (bpp == 4 || (bpp == 2 && (!anyKey || hi <= 0xFFFF)))) {
        // One source row is gathered once and serves every destination row that reads
        // it; the key test runs on whole rows.
        std::vector<uint8_t>& gathered = t_Gathered;
        gathered.resize(static_cast<size_t>(n) * bpp);
        int gatheredRow = -1;
        for (int y = y0; y < y1; ++y) {
            const int sy = s.m_nTop + static_cast<int>(static_cast<int64_t>(y - d.m_nTop) * sh / h);
            // When two rows become four, destination rows 0 and 1 share one gathered row. The
            // starting value -1 matches no source row, so the first pass gathers.
            if (sy != gatheredRow) {
                const uint8_t* srow = from->Row(sy);
                if (bpp == 4) GatherRow32(reinterpret_cast<uint32_t*>(gathered.data()), srow, cols.data(), n);
                else GatherRow(reinterpret_cast<uint16_t*>(gathered.data()), srow, cols.data(), n);
                gatheredRow = sy;
            }
            uint8_t* out = dp.Row(y) + static_cast<size_t>(x0) * bpp;
            if (!anyKey) {
                std::copy(gathered.begin(), gathered.end(), out);
            } else if (bpp == 4) {
                KeyedRow32(reinterpret_cast<uint32_t*>(out), reinterpret_cast<const uint32_t*>(gathered.data()), n, lo,
                           span);
            } else {
                KeyedRow16(reinterpret_cast<uint16_t*>(out), reinterpret_cast<const uint16_t*>(gathered.data()), n, lo,
                           span);
            }
        }
        if (dst->m_bPrimary) PresentPrimary(dst);
        return kGfxOk;
    }
    // The general path uses the same row and column mapping, so both paths must pick the same
    // source pixel. A reversed key needs no test of its own, since no value is both at least lo
    // and at most hi.
    for (int y = y0; y < y1; ++y) {
        const int j = y - d.m_nTop;
        const int sy = s.m_nTop + static_cast<int>(static_cast<int64_t>(j) * sh / h);
        const uint8_t* srow = from->Row(sy);
        uint8_t* drow = dp.Row(y);
        for (int x = x0; x < x1; ++x) {
            const uint32_t v = LoadPixel(srow + static_cast<size_t>(cols[x - x0]) * bpp, bpp);
            if (keyed && v >= lo && v <= hi) continue;
            StorePixel(drow + static_cast<size_t>(x) * bpp, bpp, v);
        }
    }
    if (dst->m_bPrimary) PresentPrimary(dst);
    return kGfxOk;
}

// An unscaled copy: the destination takes its size from the source rectangle. A clipper set on the
// destination is ignored.
GfxResult cBlitDevice::BltFast(cBlitSurface* dst, int x, int y, cBlitSurface* src, const cGfxRect* srcRect,
                               uint32_t flags)
{
    const bool fast = m_bFastPaths;
    if (!dst || !src || !m_Surfaces.count(dst) || !m_Surfaces.count(src)) return kGfxInvalidCall;
    if (dst->m_bLost || src->m_bLost) return kGfxSurfaceLost;
    const cGfxRect s = srcRect ? *srcRect : Whole(src);
    if (!Inside(s, src->Width(), src->Height())) return kGfxInvalidCall;
    const cGfxRect d{x, y, x + s.Width(), y + s.Height()};
    // BltFast has no clipper: the rectangle must fit.
    if (!Inside(d, dst->Width(), dst->Height())) return kGfxInvalidCall;
    const int bpp = dst->m_Pixels.Bpp();
    if (bpp != src->m_Pixels.Bpp()) return kGfxInvalidCall;
    const bool keyed = (flags & kBltFastSrcColorKey) && src->m_bColorKey;
    cPixelBuffer copy;
    const cPixelBuffer* from = &src->m_Pixels;
    if (src == dst) { copy = src->m_Pixels; from = &copy; }
    const size_t rowBytes = static_cast<size_t>(s.Width()) * bpp;
    const uint32_t lo = src->m_uKeyLow, hi = src->m_uKeyHigh;
    // Keyed when lo <= v <= hi, as one unsigned compare (no key when hi < lo).
    const bool anyKey = keyed && hi >= lo;
    const uint32_t span = anyKey ? hi - lo : 0;
    // A row as wide as both pitches means that the rectangle spans both surfaces from their left
    // edges, with no padding between rows. That is why the copy can start at the row pointers and
    // ignore both x positions.
    if (fast && !anyKey && rowBytes == static_cast<size_t>(from->Pitch()) && from->Pitch() == dst->m_Pixels.Pitch()) {
        // Whole rows of equal pitch: one copy.
        const uint8_t* srow = from->Row(s.m_nTop);
        std::copy(srow, srow + rowBytes * s.Height(), dst->m_Pixels.Row(y));
        if (dst->m_bPrimary) PresentPrimary(dst);
        return kGfxOk;
    }
    for (int j = 0; j < s.Height(); ++j) {
        const uint8_t* srow = from->Row(s.m_nTop + j) + static_cast<size_t>(s.m_nLeft) * bpp;
        uint8_t* drow = dst->m_Pixels.Row(y + j) + static_cast<size_t>(x) * bpp;
        if (!anyKey) {
            std::copy(srow, srow + rowBytes, drow);
        } else if (fast && bpp == 4) {
            KeyedRow32(reinterpret_cast<uint32_t*>(drow), reinterpret_cast<const uint32_t*>(srow), s.Width(), lo, span);
        } else if (fast && bpp == 2 && hi <= 0xFFFF) {
            KeyedRow16(reinterpret_cast<uint16_t*>(drow), reinterpret_cast<const uint16_t*>(srow), s.Width(), lo, span);
        } else {
            for (int i = 0; i < s.Width(); ++i) {
                const uint32_t v = LoadPixel(srow + static_cast<size_t>(i) * bpp, bpp);
                if (v >= lo && v <= hi) continue;
                StorePixel(drow + static_cast<size_t>(i) * bpp, bpp, v);
            }
        }
    }
    if (dst->m_bPrimary) PresentPrimary(dst);
    return kGfxOk;
}

// Pixel buffers move while the surface objects stay, so pointers to the primary and its back
// buffers remain valid. With front F and back buffers A and B, the primary ends with A, the first
// back buffer with B and the last with F; with one back buffer this is a swap.
GfxResult cBlitDevice::Flip(cBlitSurface* primary)
{
    if (!primary || !primary->m_bPrimary || primary->m_vChain.empty()) return kGfxInvalidCall;
    if (primary->m_bLost) return kGfxSurfaceLost;
    // The front takes the first back buffer's pixels; the chain rotates.
    cPixelBuffer front = std::move(primary->m_Pixels);
    primary->m_Pixels = std::move(primary->m_vChain.front()->m_Pixels);
    for (size_t i = 0; i + 1 < primary->m_vChain.size(); ++i)
        primary->m_vChain[i]->m_Pixels = std::move(primary->m_vChain[i + 1]->m_Pixels);
    primary->m_vChain.back()->m_Pixels = std::move(front);
    PresentPrimary(primary);
    return kGfxOk;
}

// Primaries and their back buffers are created as video memory, so they are lost too. The pixels
// stay until Restore clears them.
void cBlitDevice::LoseSurfaces()
{
    // A switch-away takes video memory only; system-memory surfaces keep their pixels.
    for (cBlitSurface* s : m_Surfaces)
        if (!s->m_bSystemMemory) s->m_bLost = true;
}

void cBlitDevice::PresentPrimary(cBlitSurface* primary)
{
    // The count rises even when no presenter is set.
    ++m_nPresents;
    cPresenter* presenter = GetPresenter();
    if (!presenter) return;
    uint32_t palette[256];
    if (primary->m_pPalette) primary->m_pPalette->ToArgb(palette);
    // An 8-bit primary needs its palette to turn indices into colours; without one, null is passed
    // on. The frame vector is a member, so its storage can serve from one call to the next.
    ConvertToArgb(primary->m_Pixels, primary->m_pPalette ? palette : nullptr, m_vFrame);
    presenter->PresentTakenFrame(m_vFrame, primary->Width(), primary->Height());
}

} // namespace tv::gfx
