#pragma once
// The 71 numbered picture slots every screen loads from, their descriptors, the alias
// links of the second copies and the choice between the video and system sets.
#include "graphics/dd.h"
#include "graphics/dd_surface.h"

namespace tv {

constexpr int SURFACE_SLOT_COUNT = 71;
constexpr int FONT_COUNT = 3;

extern DDSURFACEDATA g_SurfaceSlots[SURFACE_SLOT_COUNT];
extern DDSURFACEINFO g_SurfaceInfo[SURFACE_SLOT_COUNT];
// Descriptors of the digit images of the three fonts.
extern DDSURFACEINFO g_NumberSurfaceInfo[FONT_COUNT];

// Surface-set pointers the screen effects draw from.
extern DDSURFACEDATA* g_lpSDMark;
extern DDSURFACEDATA* g_lpSDWork;
extern DDSURFACEDATA* g_lpSDWorkLarge;
// The large work surface of the play drawing: g_lpSDWorkLarge, or before the surface set
// was chosen the slot it would name for the back end in use.
DDSURFACEDATA* LargeWorkSurface();

// The System.ini switch "DD_VideoStretch" as the start-up leaves it (cleared at 8 bits).
extern int g_bDDVideoStretch;

// Fills a descriptor: file name (cut to 259 bytes at a character boundary), then the
// ints in the order bColorKey, nDDMemory, nD3DMemory, bAlias, bPalIndexMap, bOptional,
// nMirrorWidth, nMirrorHeight, nWidth, nHeight.
void SetSurfaceInfo(DDSURFACEINFO& info, const char* fileName, int bColorKey, int nDDMemory, int nD3DMemory,
                    int bAlias, int bPalIndexMap, int bOptional, int nMirrorWidth, int nMirrorHeight, int nWidth,
                    int nHeight);

void InitSurfaceInfo();
void InitNumberSurfaceInfo();
// The slot a second copy stands for under the render device, -1 for a slot of its own.
int SurfaceAliasOf(int slot);
// Stores the alias links in the slot records (after DDInit).
void LinkSurfaceAliases();

// (Re)loads the listed slots of `lpSurfaceArray` from the descriptors DDInit keeps;
// false (after the error box) when a slot that is not optional fails.
bool DDLoadSurfaces(DDSURFACEDATA* lpSurfaceArray, const int* lpIndexList, int nCount);

void SelectSurfaceSet();

// Background i (0..7, slots 55 to 62) of the stage about to be played: its file name
// (empty: the stage has none) and, under the blit device, system memory when the
// picture is larger than the screen.
void SetBackgroundSurfaceInfo(int i, const char* fileName);

// Slot lists of the screens.
struct cSlotList {
    const int* m_pSlots;
    int m_nCount;
};
cSlotList StartUpSlots();
cSlotList PlaySlots(bool bFromPlay);
cSlotList TitleSlots();
cSlotList WorldMapSlots();
cSlotList OptionSlots();      // options and stage select
cSlotList MapMenuSlots();

} // namespace tv
