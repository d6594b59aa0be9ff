#pragma once
// The pictures play loads besides the fixed slots: the project's dedicated character
// bitmaps, the sword pictures and the effect pictures (each surface vector with its
// parallel descriptor vector), the shot work sheets, the darkness mask of the hero's
// sight, and the message-window surface pool. A picture that fails to load writes one
// diagnostic line and play goes on without it.
#include <list>
#include <vector>

#include "graphics/dd.h"
#include "graphics/dd_surface.h"

namespace tv {

class cStageData;

// Character bitmaps: four records per "Bmp_CharaExc.dat" entry from entry 1 (normal,
// mirrored, and their system-memory copies). The surfaces are g_CharaExcSurfaces of
// the graphic lookup.
extern std::vector<DDSURFACEINFO> g_CharaBmpInfos;
// Swords: four records per "SwordType.dat" entry from entry 0 (first and second
// picture, then their system-memory copies).
extern std::vector<DDSURFACEDATA> g_SwordSurfaces;
extern std::vector<DDSURFACEINFO> g_SwordInfos;
// Effects: two records per "Effect.dat" entry from entry 1 (normal, system copy).
extern std::vector<DDSURFACEDATA> g_EffectSurfaces;
extern std::vector<DDSURFACEINFO> g_EffectInfos;

// The shared pool of message-window surfaces and its descriptors.
struct cSurfacePool {
    std::list<DDSURFACEDATA> m_Surfaces;
    std::list<DDSURFACEINFO> m_Infos;
};
extern cSurfacePool Off_Msg;

// Each releases its vectors and loads them again from g_Database; entering play from
// another screen calls them.
void LoadCharaBitmaps();
void LoadSwordBitmaps();
void LoadEffectBitmaps();

// The 16-dot cells of the shot sheets (slots 20, 21) centred in 32-dot cells of the
// work sheets (slots 63, 64), 8 columns by 30 rows.
void BuildShotCells();
// After a lost work slot: both work images are cut again and their lost marks cleared.
void RebuildLostShotCells();

// The darkness mask of a hero's sight: (1280 + 2r) x (960 + 2r) of palette colour 16
// with a transparent window of 2r at its centre, square or (sight kinds 1 and 2) round
// through the hole surface. bFullColour: the system data's full-colour switch. false
// after the out-of-memory box and the close request.
bool CreateSightMask(DDSURFACEDATA* lpMask, DDSURFACEDATA* lpHole, int nSightDots, int nSightKind, int bFullColour);

// Releases every message-window surface and empties the pool.
void ClearMessageSurfaces();
// Releases every surface of a picture-surface list pair and empties both.
void ClearSurfaceLists(std::list<DDSURFACEDATA>& surfaces, std::list<DDSURFACEINFO>& infos);

// Play is left: every surface of the three vectors released, the vectors emptied.
void ReleaseStageBitmaps();

// The fixed picture slots of play: the surface set for marks and work surfaces is
// chosen, the eight background slots are named after the stage's picture layers (a
// layer filled with a colour, or none, leaves its slot without a picture), then every
// play slot is loaded (bAll, play entered from another screen) or only the
// backgrounds. false when a picture that is not optional failed (after its box).
bool LoadPlayPictures(const cStageData& stage, bool bAll);
// Play is left: the surfaces of the play slots released.
void ReleasePlayPictures();

} // namespace tv
