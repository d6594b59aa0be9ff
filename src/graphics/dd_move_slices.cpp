// The wave and the strips of the screen effects in one pass over the rows. The effect's
// steps were three passes over the whole frame and one draw per slice: the copy of the
// frame to the work surface, the fill, and each slice drawn back from the copy. Here
// each row is copied to the work surface and at once, while it is at hand, drawn back
// moved (or, for column slices, drawn from the rows already copied). Every pixel of
// both surfaces is written as those blits would write it: on the render device the copy
// to the work surface blends as a sprite does (its alpha stage selects the texel) and
// the copy back is opaque (its alpha stage is off), both with a white vertex colour;
// the blit device copies raw values. A row whose copy is its pixels as they are (every
// stored alpha 255 on the render device, any row on the blit device) is moved within
// the frame itself rather than drawn back from the copy: the same values.
#include "graphics/dd_move_slices.h"

#include <algorithm>
#include <cstring>

#include "graphics/dd_blt.h"
#include "graphics/dd_surface.h"
#include "platform/gfx/drawing_bands.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/quad_raster.h"
#include "platform/gfx/pixel_rows.h"

namespace tv {

namespace {

constexpr int kFrameW = 640;
constexpr int kFrameH = 480;

class cSliceMover {
public:
    bool ForRender(DDSURFACEDATA*& lpSD, DDSURFACEDATA*& lpWorkSD, uint32_t dwFillPal);
    bool ForBlit(DDSURFACEDATA* lpSD, DDSURFACEDATA* lpWorkSD, uint32_t dwFillPal);
    void Move(const DDSLICE* slices, int count, int bVertical) const;

private:
    uint8_t* Frame(int x, int y) const { return At(m_pFrame, m_nFramePitch, x, y); }
    uint8_t* Work(int x, int y) const { return At(m_pWork, m_nWorkPitch, x, y); }
    uint8_t* At(uint8_t* bits, int pitch, int x, int y) const
    {
        return bits + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * m_nBpp;
    }
    // Copies row y to the work surface; true when the copy is the row's values as they are.
    bool ToWork(int y) const;
    void FromWork(uint8_t* dst, const uint8_t* src, int n) const;
    void Fill(uint8_t* dst, int n) const;
    // Row y's columns [x0, x0 + n) from the work surface's row y - shift (fill outside it).
    void ColumnPiece(int y, int x0, int n, int shift) const;
    void RowSlice(int y, int shift) const;
    // RowSlice for a row whose copy is its own values: moved along itself.
    void RowSliceInPlace(int y, int shift) const;

    uint8_t* m_pFrame = nullptr;
    uint8_t* m_pWork = nullptr;
    int m_nFramePitch = 0, m_nWorkPitch = 0, m_nBpp = 0;
    gfx::ePixelFormat m_eFormat = gfx::ePixelFormat::Unknown;
    bool m_bRender = false;
    bool m_bBlend = false;       // the render device's fixed source-alpha blend
    uint32_t m_uX8Mask = 0;      // 32 bits without alpha: the alpha the pixels read as
    uint32_t m_uFill = 0;        // the stored value of the fill colour
};

// The render device's surfaces the copies draw between: render-target textures, one
// texel a pixel over the whole frame.
bool DrawnByQuads(const DDSURFACEDATA* sd)
{
    const DTDATA* dt = sd->lpDT;
    return dt && dt->bRenderTarget && dt->nMemoryType != DTMEMORYTYPE_SYSTEM && dt->lpTexture &&
           dt->lpSurface == dt->lpTexture->Level0() && sd->nWidth >= kFrameW && sd->nHeight >= kFrameH &&
           sd->nTexWidth == dt->lpTexture->Width() && sd->nTexHeight == dt->lpTexture->Height();
}

bool cSliceMover::ForRender(DDSURFACEDATA*& lpSD, DDSURFACEDATA*& lpWorkSD, uint32_t dwFillPal)
{
    if (!lpDevice || lpDevice->IsLost() || lpDTCon->bCopyingVir || g_FillBatch.bOpen) return false;
    // Inside an open batch the blits would queue behind sprites not drawn yet.
    if (g_BatchList.lpCurrent && g_BatchList.lpCurrent->bEnabled) return false;
    if (lpDTCon->dwDiffuse != 0xFFFFFFFFu || lpDTCon->dwColorOp != D3DTOP_MODULATE ||
        lpDTCon->dwAlphaOp != D3DTOP_SELECTARG1)
        return false;
    if (g_nDDBpp != 16 && g_nDDBpp != 32) return false;
    DDResolveAlias(lpSD);
    DDRedirectBackBuffer(lpSD);
    DDResolveAlias(lpWorkSD);
    if (lpSD == lpWorkSD || lpSD->nWidth != kFrameW || lpSD->nHeight != kFrameH) return false;
    if (!DrawnByQuads(lpSD) || !DrawnByQuads(lpWorkSD)) return false;
    gfx::cPixelBuffer& frame = lpSD->lpDT->lpSurface->Pixels();
    gfx::cPixelBuffer& work = lpWorkSD->lpDT->lpSurface->Pixels();
    const gfx::ePixelFormat f = frame.Format();
    if (work.Format() != f ||
        (f != gfx::ePixelFormat::A8R8G8B8 && f != gfx::ePixelFormat::X8R8G8B8 && f != gfx::ePixelFormat::A1R5G5B5))
        return false;
    // The fill of a keyed surface with its transparent colour is a clear; other colours
    // are drawn, and stored as they are only when opaque.
    const uint32_t colour = PalNumToRGB(dwFillPal);
    if (lpSD->lpDT->bColorKey || (colour >> 24) != 255) return false;
    m_pFrame = frame.Bits();
    m_nFramePitch = frame.Pitch();
    m_pWork = work.Bits();
    m_nWorkPitch = work.Pitch();
    m_nBpp = frame.Bpp();
    m_eFormat = f;
    m_bRender = true;
    m_bBlend = lpDevice->FixedStates().m_bAlphaBlend;
    m_uX8Mask = f == gfx::ePixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
    m_uFill = gfx::PackArgb(f, colour);
    return true;
}

bool cSliceMover::ForBlit(DDSURFACEDATA* lpSD, DDSURFACEDATA* lpWorkSD, uint32_t dwFillPal)
{
    gfx::cBlitSurface* s = lpSD->lpDDraw ? lpSD->lpDDraw->lpSurface : nullptr;
    gfx::cBlitSurface* w = lpWorkSD->lpDDraw ? lpWorkSD->lpDDraw->lpSurface : nullptr;
    if (!lpDD || !s || !w || s == w || s->IsLost() || w->IsLost() || s->IsPrimary() || w->IsPrimary()) return false;
    // A clip rectangle would cut the fill short.
    if (s->Clipper() && s->Clipper()->HasClipRect()) return false;
    if (lpSD->nWidth != kFrameW || lpSD->nHeight != kFrameH || s->Width() < kFrameW || s->Height() < kFrameH) return false;
    if (lpWorkSD->nWidth < kFrameW || lpWorkSD->nHeight < kFrameH || w->Width() < kFrameW || w->Height() < kFrameH)
        return false;
    gfx::cPixelBuffer& frame = s->Pixels();
    gfx::cPixelBuffer& work = w->Pixels();
    if (work.Bpp() != frame.Bpp()) return false;
    m_pFrame = frame.Bits();
    m_nFramePitch = frame.Pitch();
    m_pWork = work.Bits();
    m_nWorkPitch = work.Pitch();
    m_nBpp = frame.Bpp();
    m_eFormat = frame.Format();
    m_uFill = PalNumToRGB(dwFillPal);
    return true;
}

bool cSliceMover::ToWork(int y) const
{
    uint8_t* dst = Work(0, y);
    const uint8_t* src = Frame(0, y);
    if (!m_bRender) {
        std::memcpy(dst, src, static_cast<size_t>(kFrameW) * m_nBpp);
        return true;
    }
    if (m_nBpp == 4) {
        uint32_t* d = reinterpret_cast<uint32_t*>(dst);
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src);
        const uint32_t mask = m_uX8Mask;   // a local: the stores below cannot change it
        // The blend gives an opaque texel back exactly: a row of them is a copy.
        uint32_t alpha = 0xFF000000u, stored = 0xFF000000u;
        for (int i = 0; i < kFrameW; ++i) {
            alpha &= s[i] | mask;
            stored &= s[i];
        }
        if (stored == 0xFF000000u) {
            // Every stored alpha 255: the copy is the row as it is.
            std::memcpy(d, s, static_cast<size_t>(kFrameW) * 4);
            return true;
        }
        if (m_bBlend && alpha != 0xFF000000u) {
            gfx::BlendRow32(d, s, kFrameW, mask, mask);
        } else {
            for (int i = 0; i < kFrameW; ++i) d[i] = s[i] | mask;
        }
        return false;
    }
    gfx::Argb1555Row16(reinterpret_cast<uint16_t*>(dst), reinterpret_cast<const uint16_t*>(src), kFrameW, m_bBlend,
                       false);
    return false;
}

void cSliceMover::FromWork(uint8_t* dst, const uint8_t* src, int n) const
{
    if (n <= 0) return;
    if (!m_bRender) {
        std::memcpy(dst, src, static_cast<size_t>(n) * m_nBpp);
    } else if (m_nBpp == 4) {
        // Modulated by white the texel stays as it is, and with full alpha it is stored
        // whether blended or not.
        uint32_t* d = reinterpret_cast<uint32_t*>(dst);
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src);
        for (int i = 0; i < n; ++i) d[i] = s[i] | 0xFF000000u;
    } else {
        for (int i = 0; i < n; ++i) {
            const size_t o = static_cast<size_t>(i) * 2;
            const uint32_t argb = gfx::UnpackToArgb(m_eFormat, gfx::LoadPixel(src + o, 2)) | 0xFF000000u;
            gfx::StorePixel(dst + o, 2, gfx::PackArgb(m_eFormat, argb));
        }
    }
}

void cSliceMover::Fill(uint8_t* dst, int n) const
{
    if (n <= 0) return;
    if (m_nBpp == 4) {
        std::fill_n(reinterpret_cast<uint32_t*>(dst), n, m_uFill);
        return;
    }
    for (int i = 0; i < n; ++i) gfx::StorePixel(dst + static_cast<size_t>(i) * m_nBpp, m_nBpp, m_uFill);
}

void cSliceMover::RowSlice(int y, int shift) const
{
    if (shift >= kFrameW || shift <= -kFrameW) {
        Fill(Frame(0, y), kFrameW);
    } else if (shift >= 0) {
        FromWork(Frame(shift, y), Work(0, y), kFrameW - shift);
        Fill(Frame(0, y), shift);
    } else {
        FromWork(Frame(0, y), Work(-shift, y), kFrameW + shift);
        Fill(Frame(kFrameW + shift, y), -shift);
    }
}

void cSliceMover::RowSliceInPlace(int y, int shift) const
{
    // Drawn back opaque, a copy with alpha 255 everywhere gives its own values.
    if (shift >= kFrameW || shift <= -kFrameW) {
        Fill(Frame(0, y), kFrameW);
    } else if (shift >= 0) {
        std::memmove(Frame(shift, y), Frame(0, y), static_cast<size_t>(kFrameW - shift) * m_nBpp);
        Fill(Frame(0, y), shift);
    } else {
        std::memmove(Frame(0, y), Frame(-shift, y), static_cast<size_t>(kFrameW + shift) * m_nBpp);
        Fill(Frame(kFrameW + shift, y), -shift);
    }
}

void cSliceMover::ColumnPiece(int y, int x0, int n, int shift) const
{
    const int64_t from = static_cast<int64_t>(y) - shift;
    if (from < 0 || from >= kFrameH) Fill(Frame(x0, y), n);
    else FromWork(Frame(x0, y), Work(x0, static_cast<int>(from)), n);
}

void cSliceMover::Move(const DDSLICE* slices, int count, int bVertical) const
{
    // What the frame's passes cost at least: the copy, and the rows drawn back.
    gfx::NoteQuadSample(gfx::eQuadRows::Copy, 0, 0, kFrameW, kFrameH);
    gfx::NoteQuadSample(gfx::eQuadRows::Copy, 0, 0, kFrameW, kFrameH);
    // Every row is written from its own row of the copy, or for columns from rows of the
    // whole copy: the rows go in bands, the columns' copy made whole before any is drawn.
    const bool bands = gfx::DrawInBands(int64_t{kFrameW} * kFrameH);
    auto inBands = [&](auto&& rows) {
        if (!bands) return rows(0, kFrameH);
        cBandWorkers& workers = gfx::DrawingWorkers();
        workers.Run([&](int band) {
            int y0, y1;
            cBandWorkers::Split(kFrameH, workers.Bands(), band, y0, y1);
            rows(y0, y1);
        });
    };
    if (!bVertical) {
        // Rows: each copied, then drawn back from its copy (or moved along itself where
        // the copy is its own values), one row at a time.
        inBands([&](int y0, int y1) {
            int next = 0;
            for (int y = y0; y < y1; ++y) {
                const bool asItIs = ToWork(y);
                while (next < count && slices[next].nStart + slices[next].nCount <= y) ++next;
                if (next >= count || slices[next].nStart > y) Fill(Frame(0, y), kFrameW);
                else if (asItIs) RowSliceInPlace(y, slices[next].nShift);
                else RowSlice(y, slices[next].nShift);
            }
        });
        return;
    }
    // Columns read other rows: the whole copy first, then each row from it.
    inBands([&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) ToWork(y);
    });
    inBands([&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            int x = 0;
            for (int i = 0; i < count; ++i) {
                const DDSLICE& c = slices[i];
                Fill(Frame(x, y), c.nStart - x);
                ColumnPiece(y, c.nStart, c.nCount, c.nShift);
                x = c.nStart + c.nCount;
            }
            Fill(Frame(x, y), kFrameW - x);
        }
    });
}

} // namespace

bool DDMoveSlices(DDSURFACEDATA* lpSD, DDSURFACEDATA* lpWorkSD, const DDSLICE* slices, int count,
                         int bVertical, uint32_t dwFillPal)
{
    if (!lpSD || !lpWorkSD || count < 0 || (count > 0 && !slices)) return false;
    const int size = bVertical ? kFrameW : kFrameH;
    for (int i = 0, end = 0; i < count; ++i) {
        const DDSLICE& c = slices[i];
        if (c.nStart < end || c.nCount <= 0 || c.nCount > size - c.nStart) return false;
        end = c.nStart + c.nCount;
    }
    cSliceMover mover;
    if (lpDTCon ? !mover.ForRender(lpSD, lpWorkSD, dwFillPal) : !mover.ForBlit(lpSD, lpWorkSD, dwFillPal)) return false;
    mover.Move(slices, count, bVertical);
    if (lpDTCon) {
        // The device as the blits leave it: in its scene, bound to the work surface.
        DDBeginScene();
        lpDevice->SetTexture(lpWorkSD->lpDT->lpTexture);
    }
    return true;
}

} // namespace tv
