// The graphic-source mapping of blocks, characters, items, 30-cell sheets and project
// bitmaps onto the picture slots.
#include "graphics/graphic_source.h"

#include "graphics/dd_blt.h"
#include "graphics/slots.h"
#include "records/database.h"
#include "kernel/checked_access.h"

namespace tv {

std::vector<DDSURFACEDATA> g_CharaExcSurfaces;

namespace {

DDSURFACEDATA* Slot(int s) { return &g_SurfaceSlots[s]; }

// Project bitmaps are numbered by the stored definitions, which are repaired against
// the database on load: an element past the loaded surfaces is a fault of the program,
// reported by the checked access (element 0 comes back, the program closes).
DDSURFACEDATA* CharaExc(int i, int n) { return &CheckedAt(g_CharaExcSurfaces, i, "character bitmap", n); }

void SetNormal(GRAPHICSOURCE& r, int vid, int sys)
{
    r.lpVidNormal = Slot(vid);
    r.lpSysNormal = Slot(sys);
}

void SetMirror(GRAPHICSOURCE& r, int vid, int sys)
{
    r.lpVidMirror = Slot(vid);
    r.lpSysMirror = Slot(sys);
}

int FloorDiv(int a, int b) { return a / b; }
int Mod(int a, int b) { return a % b; }

void Block(GRAPHICSOURCE& r, int n)
{
    SetNormal(r, 2, 3);
    SetMirror(r, 2, 3);
    r.nSrcX = 32 * FloorDiv(n, 15);
    r.nSrcY = 32 * Mod(n, 15);
}

// The fallback of a character cell outside its sheet: the first cell of Character1,
// normal and mirrored pointers alike, so nothing still points at the failing sheet.
void FirstCharaCell(GRAPHICSOURCE& r)
{
    SetNormal(r, 4, 22);
    SetMirror(r, 4, 22);
    r.nSrcX = 0;
    r.nSrcY = 0;
}

void Chara(GRAPHICSOURCE& r, int mode, int n, int frame, int facing, int extra)
{
    const int sheet = FloorDiv(n, 15);
    r.nSrcY = 32 * Mod(n, 15);
    const int base = 4 + 2 * sheet;
    if (mode == 1) {
        SetNormal(r, base + facing, base + facing + 18);
        SetMirror(r, base + 1 - facing, base + 1 - facing + 18);
        r.nSrcX = 32 * (frame + extra);
    } else if (frame >= 20) {
        SetNormal(r, base + 1, base + 1 + 18);
        r.nSrcX = 32 * (frame - 20);
    } else {
        SetNormal(r, base, base + 18);
        r.nSrcX = 32 * frame;
    }
    const DDSURFACEDATA* pic = r.lpVidNormal;
    if (r.nSrcY < 0 || r.nSrcY >= pic->nHeight || r.nSrcX < 0 || r.nSrcX >= pic->nWidth) FirstCharaCell(r);
}

void Item(GRAPHICSOURCE& r, int mode, int n, int extra)
{
    SetNormal(r, 40, 41);
    SetMirror(r, 40, 41);
    r.nSrcX = 64 * FloorDiv(n, 15) + (mode == 2 ? 32 * extra : 0);
    r.nSrcY = 32 * Mod(n, 15);
}

void Sheet30(GRAPHICSOURCE& r, int mode, int n, int facing)
{
    r.nSrcX = 64 * FloorDiv(n, 30);
    r.nSrcY = 32 * Mod(n, 30);
    if (mode == 1) {
        SetNormal(r, 63 + facing, 63 + facing);
        SetMirror(r, 64 - facing, 64 - facing);
    } else {
        SetNormal(r, 63, 63);
    }
}

// Entry 0 of the character bitmaps names no bitmap (a graphic repaired on load lands
// there when the list holds nothing else): it has no pictures and draws nothing.
DDSURFACEDATA* NoBitmap()
{
    static DDSURFACEDATA s_Empty{};
    return &s_Empty;
}

void CharaBmp(GRAPHICSOURCE& r, int mode, int n, int frame, int facing, int extra)
{
    if (n == 0) {
        r.lpVidNormal = r.lpSysNormal = r.lpVidMirror = r.lpSysMirror = NoBitmap();
        r.nSrcX = r.nSrcY = 0;
        return;
    }
    int i = 4 * (n - 1);
    if (mode == 1) {
        i += facing;
        frame += extra;
        const int m = 4 * (n - 1) + (1 - facing);
        r.lpVidMirror = CharaExc(m, n);
        r.lpSysMirror = CharaExc(m + 2, n);
    }
    r.lpVidNormal = CharaExc(i, n);
    r.lpSysNormal = CharaExc(i + 2, n);
    // The entry's cell size from the database's list (32-dot cells when the list has
    // no such entry).
    const std::vector<cCharaBmpDef>& list = g_Database.m_CharaBmpList;
    const cCharaBmpDef* def = n >= 0 && static_cast<size_t>(n) < list.size() ? &list[static_cast<size_t>(n)] : nullptr;
    if (def && def->m_bCellSizeSet) {
        const int m = def->CellBlocks();
        const int perRow = 16 / m;
        r.bCellSizeSet = def->m_bCellSizeSet;
        r.byCellUnits = static_cast<uint8_t>(m);
        r.nSrcX = Mod(frame, perRow) * 32 * m;
        r.nSrcY = FloorDiv(frame, perRow) * 32 * m;
    } else {
        r.nSrcX = 32 * Mod(frame, 16);
        r.nSrcY = 32 * FloorDiv(frame, 16);
    }
}

} // namespace

void GetGraphicSource(GRAPHICSOURCE* lpSource, int nMode, int nKind, int n, int nFrame, const int* lpOwnerFacing,
                      int nExtra)
{
    if (!lpSource) return;
    GRAPHICSOURCE& r = *lpSource;
    r.bCellSizeSet = 0;
    r.byCellUnits = 1;
    const int facing = nMode == 1 && lpOwnerFacing && *lpOwnerFacing == 1 ? 1 : 0;
    switch (nKind) {
    case GRAPHIC_BLOCK: Block(r, n); break;
    case GRAPHIC_CHARA:
        // Numbers beyond the nine sheets would leave the slot table: the first cell.
        if (n < 0 || n >= 9 * 15) {
            FirstCharaCell(r);
        } else {
            Chara(r, nMode, n, nFrame, facing, nExtra);
        }
        break;
    case GRAPHIC_ITEM: Item(r, nMode, n, nExtra); break;
    case GRAPHIC_SHEET30: Sheet30(r, nMode, n, facing); break;
    case GRAPHIC_CHARABMP: CharaBmp(r, nMode, n, nFrame, facing, nExtra); break;
    default: break;
    }
    const bool video = !lpDTCon && g_bDDVideoStretch;
    r.lpNormal = video ? r.lpVidNormal : r.lpSysNormal;
    r.lpMirror = video ? r.lpVidMirror : r.lpSysMirror;
}

void DrawIcon16(DDSURFACEDATA* lpDstSD, int x, int y, int nKind, int n, int nFrame)
{
    if (!lpDstSD || n < 0) return;
    switch (nKind) {
    case GRAPHIC_BLOCK: DDBlt(lpDstSD, x, y, 16, 16, Slot(3), 32 * (n / 15), 32 * (n % 15), 32, 32, 1); break;
    case GRAPHIC_CHARA:
        if (n < 9 * 15) DDBlt(lpDstSD, x, y, 16, 16, Slot(22 + 2 * (n / 15)), 32 * nFrame, 32 * (n % 15), 32, 32, 1);
        break;
    case GRAPHIC_ITEM: DDBltFast(lpDstSD, x, y, 16, 16, Slot(42), 32 * (n / 15), 16 * (n % 15), 1); break;
    case GRAPHIC_SHEET30: DDBlt(lpDstSD, x, y, 16, 16, Slot(63), 64 * (n / 30), 32 * (n % 30), 32, 32, 1); break;
    case GRAPHIC_CHARABMP: {
        if (n == 0) break;   // no bitmap
        DDSURFACEDATA* sd = CharaExc(4 * n - 2, n);
        GRAPHICSOURCE src;
        GetGraphicSource(&src, 0, GRAPHIC_CHARABMP, n, nFrame, nullptr, 0);
        const int size = 32 * src.byCellUnits;
        DDBlt(lpDstSD, x, y, 16, 16, sd, src.nSrcX, src.nSrcY, size, size, 1);
        break;
    }
    default: break;
    }
}

} // namespace tv
