#pragma once
// Blits, sprite batches and the fill batch. Under the render device a blit is a quad of
// four pre-transformed vertices drawn with the source's texture, at once or queued in
// the current sprite batch; under the blit device it is a surface-to-surface copy.
#include <cstdint>
#include <list>
#include <vector>

#include "graphics/dd_core.h"

namespace tv {

// One queued blit: rectangles already clipped, records already resolved.
struct DDBATCHITEM {
    int nIndex;        // position in the batch when it was queued
    int nKey;          // sort key
    DDSURFACEDATA* lpDstSD;
    DDSURFACEDATA* lpSrcSD;
    int x, y, nWidth, nHeight;
    int srcX, srcY, srcWidth, srcHeight;
    int dwFlags;
    uint32_t dwDiffuse, dwColorOp, dwAlphaOp;   // blend state when queued
    int nReserved;     // always 0; compared with the rest when runs are formed
    int bByPos;        // the key came from a group registered with a source position
};

// A sort group: the sprites of one picture (or one cell of it) drawn together, after
// the ungrouped ones.
struct DDBATCHGROUP {
    DDSURFACEDATA* lpSrcSD;
    int bByPos;
    int srcX, srcY;
    int nKeyBase;      // 100000 * (n + 1) for the n-th group
};

struct DDBATCH {
    int bEnabled = 1;  // 0: suspended, blits draw at once
    std::vector<DDBATCHITEM> vItems;
    std::vector<gfx::cQuadVertex> lpVertexData;   // vertices of the run being drawn
    std::vector<gfx::cSpriteRect> vSprites;       // the sprites of the run being drawn
    gfx::cVertexBuffer* lpVB = nullptr;
    int nSequence = 0;
    int bSort = 0;
    int bOrdered = 0;  // drawn exactly as at once (see DDBeginOrderedBatch)
    std::vector<DDBATCHGROUP> vGroups;
};

// The batch stack. nOverflow counts DDBeginBatch calls refused at the depth limit, so
// that their DDEndBatch calls end nothing.
struct DDBATCHLIST {
    std::list<DDBATCH> lBatches;
    std::list<DDBATCH> lSpare;   // ended batches, kept with their storage for the next begin
    int nCount = 0;
    int nCurrent = -1;
    DDBATCH* lpCurrent = nullptr;
    int nOverflow = 0;
};
constexpr int kDDMaxBatches = 100;

struct DDFILLRECT {
    DDSURFACEDATA* lpDstSD;
    int x, y, nWidth, nHeight;
    uint32_t dwColor;
};

struct DDFILLBATCH {
    int bOpen = 0;
    std::vector<DDFILLRECT> vFills;
    std::vector<gfx::cQuadVertex> lpVertexData;
    gfx::cVertexBuffer* lpVB = nullptr;
};

extern DDBATCHLIST g_BatchList;
extern DDFILLBATCH g_FillBatch;

// Blits; the results say whether anything was drawn or queued (no caller needs them).
int DDBltFast(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int srcX,
              int srcY, int dwFlags);
int DDBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int srcX, int srcY,
          int srcWidth, int srcHeight, int dwFlags);
// lpBlend: {diffuse ARGB, colour operation}; the blit device ignores it.
int DDBltBlend(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int srcX,
               int srcY, int dwFlags, const int* lpBlend);
int DDBltStretchBlend(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD,
                      int srcX, int srcY, int srcWidth, int srcHeight, int dwFlags, const int* lpBlend);

// Card flip at frame nTime: nDir 0 narrows sideways, 1 vertically (other values draw
// nothing); the chosen picture's srcW x srcH is scaled into the narrowed rectangle.
int DDBltFlip(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrc1SD, int src1X, int src1Y,
              DDSURFACEDATA* lpSrc2SD, int src2X, int src2Y, int srcW, int srcH, int dwFlags, int nTime, int nDir);

// Turns a rectangle of an alias record's mirrored cells into the mirrored rectangle of
// the record it stands for (render device only).
void DDWrapRect(DDSURFACEDATA* lpSrcSD, int& srcX, int& srcY, int& srcWidth, int& srcHeight);
// Clips both rectangles; 1 when something is left to draw.
int DDClipBlt(DDSURFACEDATA* lpDstSD, int& x, int& y, int& nWidth, int& nHeight, DDSURFACEDATA* lpSrcSD, int& srcX,
              int& srcY, int& srcWidth, int& srcHeight);

// Sprite batches (render device only; nothing under the blit device).
void DDBeginBatch(int bSort);
void DDEndBatch();
void DDSuspendBatch();
void DDResumeBatch();
// A batch that changes nothing on the screen, only the cost: its blits draw when it ends
// (DDEndBatch) in the order they came, each as it would have drawn at once (its own
// clear, no vertex buffer to make), and a blit that cannot queue draws the queued ones
// first. For code that draws with DDBlt and DDBltFast alone until the batch ends. Opened
// only when no batch is queueing (a blit would join that one instead); true when opened.
bool DDBeginOrderedBatch();
// Draws what an ordered current batch holds; called before any blit drawn at once.
void DDFlushOrderedBatch();
void DDAddBatchGroup(DDSURFACEDATA* lpSrcSD);
void DDAddBatchGroupAt(DDSURFACEDATA* lpSrcSD, int srcX, int srcY);
// Queues a clipped, resolved blit in the current batch; false when no enabled batch is
// current (the caller then draws at once).
bool DDQueueBatchBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD,
                     int srcX, int srcY, int srcWidth, int srcHeight, int dwFlags);

// The fill batch (render device only): fills of render targets wait until it ends.
void DDBeginFillBatch();
void DDEndFillBatch();

// Tests: both batches back to empty.
void DDResetBatchesForTest();

} // namespace tv
