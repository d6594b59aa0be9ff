// Sprite batches and the fill batch of the render device. A batch queues blits and
// draws them when it ends: sorted (when asked) so that the sprites of each registered
// picture come together after the ungrouped ones, then in runs of equal state, each run
// from one vertex buffer with one texture binding.
#include <algorithm>
#include <iterator>

#include "graphics/dd_blt.h"
#include "graphics/dd_surface.h"
#include "kernel/log.h"

namespace tv {

DDBATCHLIST g_BatchList;
DDFILLBATCH g_FillBatch;

namespace {

constexpr int kGroupKeyStep = 100000;
constexpr size_t kMaxGroups = 20000;

void SetCurrentToLast()
{
    g_BatchList.nCount = static_cast<int>(g_BatchList.lBatches.size());
    g_BatchList.nCurrent = g_BatchList.nCount - 1;
    g_BatchList.lpCurrent = g_BatchList.lBatches.empty() ? nullptr : &g_BatchList.lBatches.back();
}

DDBATCH* SortingBatch()
{
    DDBATCH* b = g_BatchList.lpCurrent;
    return lpDTCon && b && b->bEnabled && b->bSort ? b : nullptr;
}

gfx::cSpriteRect SpriteOf(const DDBATCHITEM& it)
{
    const DDSURFACEDATA* src = it.lpSrcSD;
    gfx::cSpriteRect r;
    r.m_nX = it.x;
    r.m_nY = it.y;
    r.m_nWidth = it.nWidth;
    r.m_nHeight = it.nHeight;
    r.m_nSrcX = it.srcX;
    r.m_nSrcY = it.srcY;
    r.m_nSrcWidth = it.srcWidth;
    r.m_nSrcHeight = it.srcHeight;
    r.m_nTexWidth = src->nTexWidth > 0 ? src->nTexWidth : 1;
    r.m_nTexHeight = src->nTexHeight > 0 ? src->nTexHeight : 1;
    r.m_dwDiffuse = it.dwDiffuse;
    return r;
}

bool SameRun(const DDBATCHITEM& a, const DDBATCHITEM& b)
{
    return a.lpSrcSD == b.lpSrcSD && a.lpDstSD == b.lpDstSD && a.dwFlags == b.dwFlags && a.dwDiffuse == b.dwDiffuse &&
           a.dwColorOp == b.dwColorOp && a.dwAlphaOp == b.dwAlphaOp && a.nReserved == b.nReserved;
}

// One vertex buffer holding the run's quads; null (and the message) when it cannot be made.
gfx::cVertexBuffer* RunBuffer(const std::vector<gfx::cQuadVertex>& vertices)
{
    gfx::cVertexBuffer* vb = nullptr;
    if (lpDevice->CreateVertexBuffer(static_cast<int>(vertices.size()), vb) != gfx::kGfxOk || !vb) {
        AppendReportLog("CreateVertexBuffer Err");
        return nullptr;
    }
    vb->Write(0, vertices.data(), static_cast<int>(vertices.size()));
    return vb;
}

// A keyed copy's clear to the transparent colour, left out where the picture covers its
// rectangle opaquely and so leaves nothing of it.
void ClearUnlessCovered(const DDBATCHITEM& it, uint32_t value)
{
    if (DTCopyCoversTarget(it.lpDstSD, it.lpSrcSD, it.srcX, it.srcY, it.nWidth, it.nHeight, it.srcWidth, it.srcHeight,
                           it.dwDiffuse, it.dwColorOp, it.dwAlphaOp))
        return;
    const gfx::cGfxRect r{it.x, it.y, it.x + it.nWidth, it.y + it.nHeight};
    lpDevice->Clear(&r, 1, value);
}

// An ordered batch's run, blit by blit as the draw at once does it: the source's own
// vertex buffer required, each keyed copy's clear just before its quad. Without clears
// the run's sprites go to the device in one call, as whole numbers (the device works
// out the same quads where it needs them).
void DrawOrderedRun(DDBATCH& batch, const DDBATCHITEM* first, size_t n)
{
    DDSURFACEDATA* dst = first->lpDstSD;
    DDSURFACEDATA* src = first->lpSrcSD;
    if (!src->lpDT->lpVB || !DDBeginScene() || !DDSetRenderTarget(0, dst)) return;
    const bool clear = first->dwFlags == 0 && src->lpDT->bColorKey;
    const uint32_t value = dst == &g_sdBackBuffer ? lpDTCon->dwTransmitBack : lpDTCon->dwTransmitTexture;
    DTSetBlitStage(first->dwColorOp, first->dwAlphaOp);
    lpDevice->SetTexture(src->lpDT->lpTexture);
    if (!clear) {
        batch.vSprites.resize(n);
        for (size_t k = 0; k < n; ++k) batch.vSprites[k] = SpriteOf(first[k]);
        lpDevice->DrawSprites(batch.vSprites.data(), static_cast<int>(n));
    } else {
        for (size_t k = 0; k < n; ++k) {
            const DDBATCHITEM& it = first[k];
            ClearUnlessCovered(it, value);
            const gfx::cSpriteRect sprite = SpriteOf(it);
            lpDevice->DrawSprites(&sprite, 1);
        }
    }
    if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}

// A run drawn from its own vertex buffer, which the device draws from the sprites' whole
// numbers where they allow it.
void DrawRun(DDBATCH& batch, const DDBATCHITEM* first, size_t n)
{
    batch.lpVertexData.resize(4 * n);
    batch.vSprites.resize(n);
    for (size_t k = 0; k < n; ++k) {
        batch.vSprites[k] = SpriteOf(first[k]);
        gfx::SpriteQuad(batch.vSprites[k], &batch.lpVertexData[4 * k]);
    }
    batch.lpVB = RunBuffer(batch.lpVertexData);
    if (!batch.lpVB) return;
    DDSURFACEDATA* dst = first->lpDstSD;
    DDSURFACEDATA* src = first->lpSrcSD;
    if (DDBeginScene() && DDSetRenderTarget(0, dst)) {
        if (first->dwFlags == 0 && src->lpDT->bColorKey) {
            const uint32_t value = dst == &g_sdBackBuffer ? lpDTCon->dwTransmitBack : lpDTCon->dwTransmitTexture;
            for (size_t k = 0; k < n; ++k) ClearUnlessCovered(first[k], value);
        }
        DTSetBlitStage(first->dwColorOp, first->dwAlphaOp);
        lpDevice->SetTexture(src->lpDT->lpTexture);
        lpDevice->DrawSprites(batch.lpVB, 0, batch.vSprites.data(), static_cast<int>(n));
        if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
    }
    lpDevice->Release(batch.lpVB);
    batch.lpVB = nullptr;
}

void DrawRuns(DDBATCH& batch)
{
    std::vector<DDBATCHITEM>& items = batch.vItems;
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && SameRun(items[i], items[j])) ++j;
        if (batch.bOrdered) DrawOrderedRun(batch, &items[i], j - i);
        else DrawRun(batch, &items[i], j - i);
        i = j;
    }
}

bool AppendFill(DDSURFACEDATA* lpSD, int x, int y, int w, int h, uint32_t color)
{
    if (!lpDTCon || !g_FillBatch.bOpen) return false;
    g_FillBatch.vFills.push_back(DDFILLRECT{lpSD, x, y, w, h, color});
    return true;
}

void ReleaseFillBuffers()
{
    if (g_FillBatch.lpVB && lpDevice) lpDevice->Release(g_FillBatch.lpVB);
    g_FillBatch.lpVB = nullptr;
    g_FillBatch.lpVertexData.clear();
}

void DrawFillRun(const DDFILLRECT* first, size_t n)
{
    std::vector<gfx::cQuadVertex>& v = g_FillBatch.lpVertexData;
    v.resize(4 * n);
    for (size_t k = 0; k < n; ++k) {
        const DDFILLRECT& f = first[k];
        const float x0 = f.x - 0.5f, y0 = f.y - 0.5f, x1 = f.x + f.nWidth - 0.5f, y1 = f.y + f.nHeight - 0.5f;
        const float w = static_cast<float>(f.nWidth), h = static_cast<float>(f.nHeight);
        v[4 * k + 0] = {x0, y0, 0, 1, f.dwColor, 0, 0};
        v[4 * k + 1] = {x0, y1, 0, 1, f.dwColor, 0, h};
        v[4 * k + 2] = {x1, y0, 0, 1, f.dwColor, w, 0};
        v[4 * k + 3] = {x1, y1, 0, 1, f.dwColor, w, h};
    }
    g_FillBatch.lpVB = RunBuffer(v);
    if (!g_FillBatch.lpVB) return;
    if (DDBeginScene() && DDSetRenderTarget(0, first->lpDstSD)) {
        gfx::cStageState& stage = lpDevice->Stage();
        stage.m_uColorOp = gfx::kTopSelectArg2;
        stage.m_uColorArg2 = gfx::kTaDiffuse;
        stage.m_uAlphaOp = gfx::kTopDisable;
        // The work surface's texture is bound; the colour comes from the vertices alone.
        lpDevice->SetTexture(g_sdWorkSD.lpDT ? g_sdWorkSD.lpDT->lpTexture : nullptr);
        for (size_t k = 0; k < n; ++k) lpDevice->DrawQuad(g_FillBatch.lpVB, static_cast<int>(4 * k));
        if (lpDTCon->lpRestTarget) DDSetRenderTarget(0, lpDTCon->lpRestTarget);
    }
    ReleaseFillBuffers();
}

} // namespace

void DDBeginBatch(int bSort)
{
    if (!lpDTCon) return;
    if (g_BatchList.nCount >= kDDMaxBatches) {
        // Refused: its DDEndBatch must end nothing rather than the batch below.
        ++g_BatchList.nOverflow;
        return;
    }
    // A frame begins and ends the same batches every time: an ended one is taken back,
    // storage and all, instead of a new one.
    if (g_BatchList.lSpare.empty()) {
        g_BatchList.lBatches.emplace_back();
    } else {
        g_BatchList.lBatches.splice(g_BatchList.lBatches.end(), g_BatchList.lSpare, g_BatchList.lSpare.begin());
        DDBATCH& b = g_BatchList.lBatches.back();
        b.bEnabled = 1;
        b.vItems.clear();
        b.lpVertexData.clear();
        b.lpVB = nullptr;
        b.nSequence = 0;
        b.vGroups.clear();
    }
    g_BatchList.lBatches.back().bSort = bSort;
    g_BatchList.lBatches.back().bOrdered = 0;
    SetCurrentToLast();
}

bool DDBeginOrderedBatch()
{
    const DDBATCH* current = g_BatchList.lpCurrent;
    if (!lpDTCon || (current && current->bEnabled) || g_BatchList.nOverflow > 0 ||
        g_BatchList.nCount >= kDDMaxBatches)
        return false;
    DDBeginBatch(0);
    g_BatchList.lpCurrent->bOrdered = 1;
    return true;
}

void DDFlushOrderedBatch()
{
    DDBATCH* b = g_BatchList.lpCurrent;
    if (!lpDTCon || !b || !b->bOrdered || b->vItems.empty() || !lpDevice) return;
    DrawRuns(*b);
    b->vItems.clear();
}

void DDSuspendBatch()
{
    if (lpDTCon && g_BatchList.lpCurrent) g_BatchList.lpCurrent->bEnabled = 0;
}

void DDResumeBatch()
{
    if (lpDTCon && g_BatchList.lpCurrent) g_BatchList.lpCurrent->bEnabled = 1;
}

static void AddGroup(DDSURFACEDATA* lpSrcSD, int bByPos, int srcX, int srcY)
{
    DDBATCH* b = SortingBatch();
    if (!b || !lpSrcSD) return;
    DDResolveAlias(lpSrcSD);
    for (const DDBATCHGROUP& g : b->vGroups) {
        if (g.lpSrcSD != lpSrcSD) continue;
        if (!(bByPos && g.bByPos) || (g.srcX == srcX && g.srcY == srcY)) return;
    }
    // Every key stays inside int: past this many groups a picture is left ungrouped.
    if (b->vGroups.size() >= kMaxGroups) return;
    const int base = kGroupKeyStep * (static_cast<int>(b->vGroups.size()) + 1);
    b->vGroups.push_back(DDBATCHGROUP{lpSrcSD, bByPos, srcX, srcY, base});
}

void DDAddBatchGroup(DDSURFACEDATA* lpSrcSD) { AddGroup(lpSrcSD, 0, 0, 0); }
void DDAddBatchGroupAt(DDSURFACEDATA* lpSrcSD, int srcX, int srcY) { AddGroup(lpSrcSD, 1, srcX, srcY); }

bool DDQueueBatchBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD,
                     int srcX, int srcY, int srcWidth, int srcHeight, int dwFlags)
{
    DDBATCH* b = g_BatchList.lpCurrent;
    if (!lpDTCon || !b || !b->bEnabled) return false;
    int key = 0, byPos = 0;
    bool keyed = false;
    if (b->bSort) {
        // A picture's later sprites join its first one. Only a key built from a group by
        // position marks the sprite: one that joins stays unmarked, so any later sprite
        // of the picture may join it in turn.
        for (const DDBATCHITEM& q : b->vItems) {
            if (q.lpSrcSD != lpSrcSD || (q.bByPos && (q.srcX != srcX || q.srcY != srcY))) continue;
            key = q.nKey;
            keyed = true;
            break;
        }
    }
    if (!keyed) {
        key = b->nSequence++;
        for (const DDBATCHGROUP& g : b->vGroups) {
            if (g.lpSrcSD != lpSrcSD) continue;
            if (g.bByPos) {
                if (g.srcX != srcX || g.srcY != srcY) continue;
                byPos = 1;
            }
            key += g.nKeyBase;
        }
    }
    // Made in place: a batch of thousands of sprites copies none of them.
    const int index = static_cast<int>(b->vItems.size());
    DDBATCHITEM& it = b->vItems.emplace_back();
    it.nIndex = index;
    it.nKey = key;
    it.lpDstSD = lpDstSD;
    it.lpSrcSD = lpSrcSD;
    it.x = x; it.y = y; it.nWidth = nWidth; it.nHeight = nHeight;
    it.srcX = srcX; it.srcY = srcY; it.srcWidth = srcWidth; it.srcHeight = srcHeight;
    it.dwFlags = dwFlags;
    it.dwDiffuse = lpDTCon->dwDiffuse;
    it.dwColorOp = lpDTCon->dwColorOp;
    it.dwAlphaOp = lpDTCon->dwAlphaOp;
    it.nReserved = 0;
    it.bByPos = byPos;
    return true;
}

void DDEndBatch()
{
    if (!lpDTCon) return;
    if (g_BatchList.nOverflow > 0) {
        --g_BatchList.nOverflow;
        return;
    }
    DDBATCH* b = g_BatchList.lpCurrent;
    if (!b) return;
    std::vector<DDBATCHITEM>& items = b->vItems;
    if (!items.empty() && lpDevice) {
        if (b->bSort)
            std::sort(items.begin(), items.end(), [](const DDBATCHITEM& a, const DDBATCHITEM& c) {
                return a.nKey != c.nKey ? a.nKey < c.nKey : a.nIndex < c.nIndex;
            });
        DrawRuns(*b);
    }
    g_BatchList.lSpare.splice(g_BatchList.lSpare.begin(), g_BatchList.lBatches, std::prev(g_BatchList.lBatches.end()));
    SetCurrentToLast();
}

void DDBeginFillBatch()
{
    if (!lpDTCon) return;
    g_pfnFillBatchAppend = AppendFill;
    g_FillBatch.bOpen = 1;
    ReleaseFillBuffers();
    g_FillBatch.vFills.clear();
}

void DDEndFillBatch()
{
    if (!lpDTCon) return;
    // The fills drawn are swapped out (a fill drawn while they are may open the batch
    // again); both lists keep their storage for the next frame.
    static std::vector<DDFILLRECT> s_Fills;
    std::vector<DDFILLRECT> fills;
    fills.swap(s_Fills);
    fills.clear();
    fills.swap(g_FillBatch.vFills);
    g_FillBatch.bOpen = 0;
    if (lpDevice) {
        for (size_t i = 0; i < fills.size();) {
            size_t j = i + 1;
            while (j < fills.size() && fills[j].lpDstSD == fills[i].lpDstSD) ++j;
            DrawFillRun(&fills[i], j - i);
            i = j;
        }
    }
    s_Fills.swap(fills);
}

void DDResetBatchesForTest()
{
    g_BatchList = DDBATCHLIST{};
    ReleaseFillBuffers();
    g_FillBatch = DDFILLBATCH{};
}

} // namespace tv
