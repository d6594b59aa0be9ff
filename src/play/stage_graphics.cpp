/*
 * Loads, builds and releases the surfaces that play draws from: character, sword and effect sheets
 * named in the database, shot cells cut from two loaded sheets, the sight mask and the numbered
 * picture slots. The three sheet loaders share one path: old records are released, room for the
 * new ones is reserved, then each database entry adds a fixed group of records whose later members
 * may point to earlier ones. Slots 20 and 21 must be loaded before the shot cells are cut from
 * them.
 */
#include "play/stage_graphics.h"

#include "graphics/dd_blt.h"
#include "graphics/dd_helpers.h"
#include "graphics/graphic_source.h"
#include "graphics/slots.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "kernel/log.h"

namespace tv {

// Each info vector runs parallel to its surface vector: the same index gives a record and its
// descriptor.
std::vector<DDSURFACEINFO> g_CharaBmpInfos;
std::vector<DDSURFACEDATA> g_SwordSurfaces;
std::vector<DDSURFACEINFO> g_SwordInfos;
std::vector<DDSURFACEDATA> g_EffectSurfaces;
std::vector<DDSURFACEINFO> g_EffectInfos;
cSurfacePool Off_Msg;

namespace {

constexpr int kVideo = 0;
constexpr int kSystem = 1;

// The descriptor of one record: colour key on, the rest as given.
DDSURFACEINFO Describe(const std::string& file, int nDDMemory, int bAlias, int bOptional, int nMirrorWidth)
{
    DDSURFACEINFO info{};
    SetSurfaceInfo(info, file.c_str(), 1, nDDMemory, 0, bAlias, 0, bOptional, nMirrorWidth, 0, 0, 0);
    return info;
}

// Appends the records of one entry (empty, then their descriptors), creates them from
// their files and links the aliases; aliasOf[k] is the record (within the entry) that
// record k stands for, -1 for none. The vector's capacity was reserved, so the alias
// pointers stay valid.
void LoadEntry(std::vector<DDSURFACEDATA>& surfaces, std::vector<DDSURFACEINFO>& infos,
               const std::vector<DDSURFACEINFO>& entry, const std::vector<int>& aliasOf, const char* failFormat)
{
    const size_t first = surfaces.size();
    for (const DDSURFACEINFO& info : entry) {
        surfaces.push_back(DDSURFACEDATA{});
        infos.push_back(info);
    }
    for (size_t k = 0; k < entry.size(); ++k) {
        DDSURFACEDATA& sd = surfaces[first + k];
        const DDSURFACEINFO& info = entry[k];
        // Records are created in order, so an alias must name an earlier one. With 8 records
        // already present, index 0 in aliasOf means surfaces[8].
        DDSURFACEDATA* alias = aliasOf[k] >= 0 ? &surfaces[first + static_cast<size_t>(aliasOf[k])] : nullptr;
        const int r = DDCreateSurfaceFromFile(&sd, info.szFileName, info.bColorKey, g_nDDBpp, info.nDDMemory,
                                              info.nD3DMemory, info.bAlias ? alias : nullptr, info.bPalIndexMap,
                                              info.nMirrorWidth, info.nMirrorHeight, 0);
        DDLogSurfaceError(r);
        // A failed file is only logged; its record stays, so the indexes of later entries do not
        // shift.
        if (r != 0) WriteErrorLogF(failFormat, info.szFileName);
        // Linked even when bAlias is 0 and the record was created from the file without its alias.
        sd.lpAlias = alias;
    }
}

// Surfaces are released before the clear, which would drop the records the release needs. The
// capacity must cover every record to come: growth would move them and leave lpAlias pointing at
// freed memory.
void Reset(std::vector<DDSURFACEDATA>& surfaces, std::vector<DDSURFACEINFO>& infos, size_t capacity)
{
    DDReleaseSurfaces(surfaces);
    surfaces.clear();
    infos.clear();
    surfaces.reserve(capacity);
    infos.reserve(capacity);
}

} // namespace

// Database entry 0 is skipped, so entry n starts at record (n - 1) * 4: entry 3 at record 8. Its
// four records are video plain, video mirrored, system plain and system mirrored.
void LoadCharaBitmaps()
{
    const std::vector<cCharaBmpDef>& list = g_Database.m_CharaBmpList;
    const size_t entries = list.empty() ? 0 : list.size() - 1;
    Reset(g_CharaExcSurfaces, g_CharaBmpInfos, entries * 4);
    const int alias = lpDTCon ? 1 : 0;
    for (size_t n = 1; n < list.size(); ++n) {
        const cCharaBmpDef& def = list[n];
        // The mirror width is one cell in dots: a cell size of 2 gives 64, an unset one 32.
        const int mirror = def.m_bCellSizeSet ? def.m_nCellSizeBl * 32 : 32;
        LoadEntry(g_CharaExcSurfaces, g_CharaBmpInfos,
                  {Describe(def.m_strFile, kVideo, 0, 0, 0), Describe(def.m_strFile, kVideo, alias, 0, mirror),
                   Describe(def.m_strFile, kSystem, alias, 0, 0), Describe(def.m_strFile, kSystem, alias, 0, mirror)},
                  {-1, 0, 0, 0}, "専用bmp %s 読み込み失敗！");
    }
}

// Unlike characters and effects, swords are loaded from entry 0 on, so sword n starts at record n
// * 4. Left and right have their own files, and each system record aliases the video record of its
// own side.
void LoadSwordBitmaps()
{
    const std::vector<cSwordDef>& list = g_Database.m_SwordList;
    Reset(g_SwordSurfaces, g_SwordInfos, list.size() * 4);
    const int alias = lpDTCon ? 1 : 0;
    for (const cSwordDef& def : list) {
        LoadEntry(g_SwordSurfaces, g_SwordInfos,
                  {Describe(def.m_strFileL, kVideo, 0, 0, 0), Describe(def.m_strFileR, kVideo, 0, 0, 0),
                   Describe(def.m_strFileL, kSystem, alias, 0, 0), Describe(def.m_strFileR, kSystem, alias, 0, 0)},
                  {-1, -1, 0, 1}, "ソード %s 読み込み失敗！");
    }
}

void LoadEffectBitmaps()
{
    const std::vector<cEffectDef>& list = g_Database.m_EffectList;
    const size_t entries = list.empty() ? 0 : list.size() - 1;
    Reset(g_EffectSurfaces, g_EffectInfos, entries * 2);
    const int alias = lpDTCon ? 1 : 0;
    for (size_t n = 1; n < list.size(); ++n) {
        const cEffectDef& def = list[n];
        LoadEntry(g_EffectSurfaces, g_EffectInfos,
                  {Describe(def.m_strFile, kVideo, 0, 1, 0), Describe(def.m_strFile, kSystem, alias, 0, 0)}, {-1, 0},
                  "エフェクト %s 読み込み失敗！");
    }
}

void ReleaseStageBitmaps()
{
    Reset(g_CharaExcSurfaces, g_CharaBmpInfos, 0);
    Reset(g_SwordSurfaces, g_SwordInfos, 0);
    Reset(g_EffectSurfaces, g_EffectInfos, 0);
}

// Each 16 by 16 cell lands in the middle of a 32 by 32 one, with 8 empty dots around it: column 3,
// row 2 goes from (48, 32) to (104, 72).
void BuildShotCells()
{
    DDSURFACEDATA* work[2] = {&g_SurfaceSlots[63], &g_SurfaceSlots[64]};
    DDSURFACEDATA* sheet[2] = {&g_SurfaceSlots[20], &g_SurfaceSlots[21]};
    for (int i = 0; i < 2; ++i) {
        DDFillPal(work[i], 0);
        for (int c = 0; c < 30; ++c)
            for (int k = 0; k < 8; ++k) DDBltFast(work[i], 32 * k + 8, 32 * c + 8, 16, 16, sheet[i], 16 * k, 16 * c, 1);
    }
}

void RebuildLostShotCells()
{
    // A restore brings the work images back empty; they are cut again from the shot
    // sheets before anything draws from them.
    if (!g_SurfaceSlots[63].bLost && !g_SurfaceSlots[64].bLost) return;
    // Both images are rebuilt even if one was lost; the flags are cleared afterwards, or every
    // later call would cut them again.
    BuildShotCells();
    g_SurfaceSlots[63].bLost = 0;
    g_SurfaceSlots[64].bLost = 0;
}

// Kinds 1 and 2 get a round window, any other kind a square one. Both old surfaces go first, so
// lpHole stays released unless a round window is made.
bool CreateSightMask(DDSURFACEDATA* lpMask, DDSURFACEDATA* lpHole, int nSightDots, int nSightKind, int bFullColour)
{
    if (!lpMask || !lpHole) return false;
    // Sight is kept at 0..640 dots by every writer; a negative one draws no window.
    const int r = nSightDots < 0 ? 0 : (nSightDots > 640 ? 640 : nSightDots);
    DDReleaseSurface(lpMask);
    DDReleaseSurface(lpHole);
    // Half the mask is 640 + r by 480 + r, so it still covers a 640 by 480 view with the window
    // centred on any point of it. For r = 100 the mask is 1480 by 1160 and the window's box starts
    // at (640, 480).
    const int w = 1280 + 2 * r;
    const int h = 960 + 2 * r;
    if (!DDCreateSurface(lpMask, w, h, 1, kSystem, 0, 0, 0)) {
        OutOfMemoryError();
        return false;
    }
    DDFillPal(lpMask, 16);
    if (r == 0) return true;
    if (nSightKind != 1 && nSightKind != 2) {
        DDFillRectPal(lpMask, w / 2 - r, h / 2 - r, 2 * r, 2 * r, 0);
        return true;
    }
    if (!DDCreateSurface(lpHole, 2 * r, 2 * r, 1, kSystem, 0, 0, 0)) {
        OutOfMemoryError();
        return false;
    }
    if (bFullColour) {
        DDFillRectColor(lpHole, 0, 0, 2 * r, 2 * r, g_dwDDColorKey);
    } else {
        DDFillRectPal(lpHole, 0, 0, 2 * r, 2 * r, 0);
    }
    DDBltCircle(lpMask, w / 2, h / 2, r, r, r, 1, lpHole, r, r, 0);
    return true;
}

void ClearSurfaceLists(std::list<DDSURFACEDATA>& surfaces, std::list<DDSURFACEINFO>& infos)
{
    DDReleaseSurfaceList(surfaces);
    surfaces.clear();
    infos.clear();
}

void ClearMessageSurfaces() { ClearSurfaceLists(Off_Msg.m_Surfaces, Off_Msg.m_Infos); }

bool LoadPlayPictures(const cStageData& stage, bool bAll)
{
    SelectSurfaceSet();
    // All eight backgrounds are set on each load, so no file name of an earlier stage remains
    // where this one has a fill colour or no entry.
    for (int i = 0; i < 8; ++i) {
        const size_t n = static_cast<size_t>(i);
        const bool bPicture = n < stage.m_Backgrounds.size() && !stage.m_Backgrounds[n].m_bFillColor;
        SetBackgroundSurfaceInfo(i, bPicture ? stage.m_Backgrounds[n].m_strFile.c_str() : "");
    }
    const cSlotList slots = PlaySlots(!bAll);
    return DDLoadSurfaces(g_SurfaceSlots, slots.m_pSlots, slots.m_nCount);
}

void ReleasePlayPictures()
{
    // The same list that a load with bAll takes, whichever way the pictures were last loaded.
    const cSlotList slots = PlaySlots(false);
    for (int i = 0; i < slots.m_nCount; ++i) DDReleaseSurface(&g_SurfaceSlots[slots.m_pSlots[i]]);
}

} // namespace tv
