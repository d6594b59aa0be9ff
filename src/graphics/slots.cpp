// The picture-slot table, alias links, list loading and the surface-set choice.
#include "graphics/slots.h"

#include <cstring>

#include "graphics/text.h"
#include "kernel/log.h"

namespace tv {

DDSURFACEINFO g_NumberSurfaceInfo[FONT_COUNT];
// These three pointers stay null until SelectSurfaceSet picks their slots.
DDSURFACEDATA* g_lpSDMark = nullptr;
DDSURFACEDATA* g_lpSDWork = nullptr;
DDSURFACEDATA* g_lpSDWorkLarge = nullptr;
int g_bDDVideoStretch = 0;

void SetSurfaceInfo(DDSURFACEINFO& info, const char* fileName, int bColorKey, int nDDMemory, int nD3DMemory,
                    int bAlias, int bPalIndexMap, int bOptional, int nMirrorWidth, int nMirrorHeight, int nWidth,
                    int nHeight)
{
    CopyTextBounded(info.szFileName, sizeof info.szFileName, fileName);
    info.bColorKey = bColorKey;
    info.nDDMemory = nDDMemory;
    info.nD3DMemory = nD3DMemory;
    info.bAlias = bAlias;
    info.bPalIndexMap = bPalIndexMap;
    info.bOptional = bOptional;
    info.nMirrorWidth = nMirrorWidth;
    info.nMirrorHeight = nMirrorHeight;
    info.nWidth = nWidth;
    info.nHeight = nHeight;
}

// Gives the first slot holding the same picture, or -1 when the slot stands for itself. An alias
// has a lower number than its copy and is never a copy itself, so links are one step deep.
int SurfaceAliasOf(int slot)
{
    if (slot == 3) return 2;
    if (slot >= 5 && slot <= 21 && slot % 2 == 1) return slot - 1;
    // The integer halving sends both system copies of a sheet to its normal slot: 24 and 25 both
    // give 4 + 1 * 2 = 6.
    if (slot >= 22 && slot <= 39) return 4 + ((slot - 22) / 2) * 2;
    if (slot == 41) return 40;
    if (slot == 44) return 43;
    if (slot == 68) return 67;
    return -1;
}

namespace {

struct cSlotRow {
    const char* m_szFile;
    int m_bKey, m_nDD, m_nD3D, m_bOptional, m_nMirror, m_nW, m_nH;
};

// Rows of the slots that do not follow the character-sheet pattern.
void SetRow(int slot, const cSlotRow& r)
{
    // The alias flag comes from SurfaceAliasOf, the same function LinkSurfaceAliases uses, so flag
    // and link cannot disagree.
    SetSurfaceInfo(g_SurfaceInfo[slot], r.m_szFile, r.m_bKey, r.m_nDD, r.m_nD3D, SurfaceAliasOf(slot) >= 0 ? 1 : 0, 0,
                   r.m_bOptional, r.m_nMirror, 0, r.m_nW, r.m_nH);
}

} // namespace

void InitSurfaceInfo()
{
    static const char* const kSheets[9] = {
        "bmp\\Character1.bmp", "bmp\\Character2.bmp", "bmp\\Character3.bmp",
        "bmp\\Character4.bmp", "bmp\\Character5.bmp", "bmp\\Character6.bmp",
        "bmp\\Character7.bmp", "bmp\\Character8.bmp", "bmp\\Shot.bmp",
    };
    // Values in a row run: file, colour key, DirectDraw memory, Direct3D memory, optional, mirror
    // width, width, height. The size is 0 for pictures read from a file.
    SetRow(0, {"bmp\\plt\\Palette.bmp", 0, 1, 0, 0, 0, 0, 0});
    SetRow(1, {"bmp\\Debug.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(2, {"bmp\\Block.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(3, {"bmp\\Block.bmp", 1, 1, 0, 0, 0, 0, 0});
    // Nine sheets in pairs (normal, mirrored), then the same pairs as system copies.
    // Characters 2 to 8 are optional; the shot sheet mirrors 16-dot cells.
    for (int s = 0; s < 9; ++s) {
        const int optional = s >= 1 && s <= 7 ? 1 : 0;
        const int mirror = s == 8 ? 16 : 32;
        for (int copy = 0; copy < 2; ++copy) {
            // Sheet s = 2 fills slots 8 and 9 here and 26 and 27 below. Only the second of each
            // pair gets a mirror width. GetGraphicSource relies on this layout, including the
            // distance of 18 to the system copies.
            SetRow(4 + 2 * s + copy, {kSheets[s], 1, 0, 0, optional, copy ? mirror : 0, 0, 0});
            SetRow(22 + 2 * s + copy, {kSheets[s], 1, 1, 0, optional, copy ? mirror : 0, 0, 0});
        }
    }
    SetRow(40, {"bmp\\Item.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(41, {"bmp\\Item.bmp", 1, 1, 0, 0, 0, 0, 0});
    SetRow(42, {"bmp\\Item_Mini.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(43, {"bmp\\Mark.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(44, {"bmp\\Mark.bmp", 1, 1, 0, 0, 0, 0, 0});
    SetRow(45, {"bmp\\Window.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(46, {"bmp\\StatusWindow.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(47, {"bmp\\Title.bmp", 0, 0, 0, 0, 0, 0, 0});
    SetRow(48, {"bmp\\GameMode.bmp", 1, 0, 0, 1, 0, 0, 0});
    SetRow(49, {"bmp\\Accessory.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(50, {"bmp\\Symbol.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(51, {"bmp\\Word.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(52, {"bmp\\WorldMapChip.bmp", 1, 0, 0, 0, 0, 0, 0});
    SetRow(53, {"bmp\\WorldEvent.bmp", 1, 1, 0, 0, 0, 0, 0});
    SetRow(54, {"bmp\\WorldBack.bmp", 0, 1, 0, 1, 0, 0, 0});
    static const char* const kBackgrounds[8] = {
        "背景その1.bmp", "背景その2.bmp", "背景その3.bmp", "背景その4.bmp",
        "背景その5.bmp", "背景その6.bmp", "背景その7.bmp", "背景その8.bmp",
    };
    // Default names for slots 55 to 62, all optional; SetBackgroundSurfaceInfo replaces them one
    // at a time.
    for (int i = 0; i < 8; ++i) SetRow(55 + i, {kBackgrounds[i], 1, 0, 0, 1, 0, 0, 0});
    // The name "E" makes DDLoadSurfaces create a surface of the given size instead of reading a
    // file. 256 x 960 holds 4 columns of 64 dots by 30 rows of 32, the grid GetGraphicSource uses
    // for 30-cell sheets.
    SetRow(63, {"E", 1, 1, 0, 0, 0, 256, 960});
    SetRow(64, {"E", 1, 1, 0, 0, 0, 256, 960});
    SetRow(65, {"E", 1, 1, 0, 0, 0, 640, 480});
    SetRow(66, {"E", 0, 1, 0, 0, 0, 640, 480});
    SetRow(67, {"E", 1, 0, 0, 0, 0, 640, 480});
    SetRow(68, {"E", 1, 1, 0, 0, 0, 640, 480});
    SetRow(69, {"E", 1, 0, 2, 0, 0, 1024, 1024});
    SetRow(70, {"E", 1, 1, 1, 0, 0, 1024, 1024});
}

void InitNumberSurfaceInfo()
{
    for (DDSURFACEINFO& info : g_NumberSurfaceInfo) SetSurfaceInfo(info, "", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Must run before DDLoadSurfaces, which hands the stored link to the file loader. Slots without an
// alias get null.
void LinkSurfaceAliases()
{
    for (int s = 0; s < SURFACE_SLOT_COUNT; ++s) {
        const int a = SurfaceAliasOf(s);
        g_SurfaceSlots[s].lpAlias = a >= 0 ? &g_SurfaceSlots[a] : nullptr;
    }
}

// Loads the listed slots in order and stops at the first failure; slots loaded before it stay
// loaded, so false can leave the list half done.
bool DDLoadSurfaces(DDSURFACEDATA* lpSurfaceArray, const int* lpIndexList, int nCount)
{
    if (!lpSurfaceArray || !lpIndexList) return false;
    DDSURFACEINFO* infos = g_DDSurfaceTable.lpSurfaceInfo;
    const int infoCount = g_DDSurfaceTable.nSurfaceCount;
    for (int i = 0; i < nCount; ++i) {
        const int s = lpIndexList[i];
        // The slot indexes both the info table and the caller's array, but only the table's count
        // is checked, so the array must be at least as long as the table.
        if (!infos || s < 0 || s >= infoCount) {
            WriteErrorLogF("DDLoadSurfaces Err slot %d", s);
            return false;
        }
        DDSURFACEDATA* sd = &lpSurfaceArray[s];
        const DDSURFACEINFO& info = infos[s];
        DDReleaseSurface(sd);
        // Releasing keeps the alias link: the copy still stands for its first slot.
        DDSURFACEDATA* alias = info.bAlias ? sd->lpAlias : nullptr;
        if (std::strcmp(info.szFileName, "E") != 0) {
            const int r = DDCreateSurfaceFromFile(sd, info.szFileName, info.bColorKey, g_nDDBpp, info.nDDMemory,
                                                  info.nD3DMemory, alias, info.bPalIndexMap, info.nMirrorWidth,
                                                  info.nMirrorHeight, 0);
            DDLogSurfaceError(r);
            // Going over the budget ends the load even for an optional picture, while other
            // failures of an optional picture are passed over.
            if (r == DDERR_OVERBUDGET) return false;   // the refusal has said why
            if (r != 0 && !info.bOptional) {
                ErrorBoxF("%s の読み込みに失敗！", info.szFileName);
                return false;
            }
        } else if (!DDCreateSurface(sd, info.nWidth, info.nHeight, info.bColorKey, info.nDDMemory, info.nD3DMemory,
                                    info.bAlias, 0)) {
            if (!info.bOptional) {
                OutOfMemoryError();
                return false;
            }
        }
    }
    return true;
}

// Changes only the info record, for i from 0 to 7 (slots 55 to 62); the picture itself changes
// when that slot is next loaded.
void SetBackgroundSurfaceInfo(int i, const char* fileName)
{
    if (i < 0 || i >= 8) return;
    DDSURFACEINFO& info = g_SurfaceInfo[55 + i];
    CopyTextBounded(info.szFileName, sizeof info.szFileName, fileName);
    if (info.szFileName[0]) DDCheckBitmapSize(info.nDDMemory, info.szFileName, 640, 480);
    else if (!lpDTCon) info.nDDMemory = 0;
}

// Stores the choice as pointers, so it has to run again after lpDTCon or g_bDDVideoStretch
// changes. The test is the one GetGraphicSource makes, which keeps marks, work surface and
// graphics in the same kind of memory.
void SelectSurfaceSet()
{
    const bool video = !lpDTCon && g_bDDVideoStretch;
    g_lpSDMark = &g_SurfaceSlots[video ? 43 : 44];
    g_lpSDWork = &g_SurfaceSlots[video ? 67 : 68];
    // Slot 70 is 1024 x 1024, slot 68 only 640 x 480.
    g_lpSDWorkLarge = &g_SurfaceSlots[lpDTCon ? 70 : 68];
}

// Before SelectSurfaceSet has run, this makes the same choice on the spot.
DDSURFACEDATA* LargeWorkSurface() { return g_lpSDWorkLarge ? g_lpSDWorkLarge : &g_SurfaceSlots[lpDTCon ? 70 : 68]; }

namespace {

constexpr int kStartUp[] = {1, 50};
// Ascending order loads each first slot before the copies linked to it. Slots 1 and 50 come from
// the start-up list, 48 from the title list and 52 to 54 from the world map list.
constexpr int kPlay[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                         24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                         46, 47, 49, 51, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
// Coming from play, only the eight backgrounds are loaded again; the rest of kPlay is expected to
// be loaded still.
constexpr int kPlayAgain[] = {55, 56, 57, 58, 59, 60, 61, 62};
constexpr int kTitle[] = {47, 48, 49, 45};
// Slots such as 45 and 49 stand in several lists; DDLoadSurfaces releases and reloads them each
// time.
constexpr int kWorldMap[] = {54, 52, 53, 49, 45, 67};
constexpr int kOptions[] = {49, 45};
constexpr int kMapMenu[] = {45, 49};

// The count is deduced from the array, so adding a slot needs no second edit. The list only points
// at the array, which must therefore outlive it, as these constants do.
template <size_t N> cSlotList ListOf(const int (&a)[N]) { return cSlotList{a, static_cast<int>(N)}; }

} // namespace

cSlotList StartUpSlots() { return ListOf(kStartUp); }
cSlotList PlaySlots(bool bFromPlay) { return bFromPlay ? ListOf(kPlayAgain) : ListOf(kPlay); }
cSlotList TitleSlots() { return ListOf(kTitle); }
cSlotList WorldMapSlots() { return ListOf(kWorldMap); }
cSlotList OptionSlots() { return ListOf(kOptions); }
cSlotList MapMenuSlots() { return ListOf(kMapMenu); }

} // namespace tv
