#pragma once
// From a graphic reference (kind, number, frame) of a block, character, item, 30-cell
// sheet or project bitmap to the surfaces and cell to draw from.
#include <cstdint>
#include <vector>

#include "graphics/dd.h"

namespace tv {

struct GRAPHICSOURCE {
    DDSURFACEDATA* lpVidNormal = nullptr;
    DDSURFACEDATA* lpSysNormal = nullptr;
    DDSURFACEDATA* lpVidMirror = nullptr;
    DDSURFACEDATA* lpSysMirror = nullptr;
    DDSURFACEDATA* lpNormal = nullptr;
    DDSURFACEDATA* lpMirror = nullptr;
    int bCellSizeSet = 0;
    uint8_t byCellUnits = 1;
    int nSrcX = 0;
    int nSrcY = 0;
};

// Graphic kinds.
constexpr int GRAPHIC_BLOCK = 0;
constexpr int GRAPHIC_CHARA = 1;
constexpr int GRAPHIC_ITEM = 2;
constexpr int GRAPHIC_SHEET30 = 3;
constexpr int GRAPHIC_CHARABMP = 4;

// Surfaces of the project's character bitmaps, four per entry from entry 1: normal,
// mirrored, normal system copy, mirrored system copy.
extern std::vector<DDSURFACEDATA> g_CharaExcSurfaces;

// Fills the record; never fails (character cells outside the sheet fall back to the
// first cell of Character1). lpOwnerFacing points at the owner's direction (0 left,
// 1 right: the mirrored picture), read only in mode 1; null faces left.
void GetGraphicSource(GRAPHICSOURCE* lpSource, int nMode, int nKind, int n, int nFrame, const int* lpOwnerFacing,
                      int nExtra);

// The graphic scaled to 16 x 16 at (x, y), colour-keyed; unknown kinds and numbers
// outside the sheets draw nothing.
void DrawIcon16(DDSURFACEDATA* lpDstSD, int x, int y, int nKind, int n, int nFrame);

} // namespace tv
