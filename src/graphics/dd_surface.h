#pragma once
// Surface records: creation, pictures from BMP files, processor access, fills and the
// palette load.
#include <list>
#include <vector>

#include "graphics/dd.h"
#include "platform/gfx/bmp_decoder.h"

namespace tv {

// Descriptor of a picture slot and of the surfaces screens add to their own lists.
struct DDSURFACEINFO {
    char szFileName[260];
    int bColorKey;
    int nDDMemory;
    int nD3DMemory;
    int bAlias;
    int bPalIndexMap;
    int bOptional;
    int nMirrorWidth, nMirrorHeight;
    int nWidth, nHeight;
};

bool DDCreateSurface(DDSURFACEDATA* lpSD, int nWidth, int nHeight, int bColorKey, int nDDMemory, int nD3DMemory,
                     int bAlias, int bRestore);
int DDCreateSurfaceFromFile(DDSURFACEDATA* lpSD, const char* fileName, int bColorKey, int nBpp, int nDDMemory,
                            int nD3DMemory, DDSURFACEDATA* lpAlias, int bPalIndexMap, int nMirrorWidth,
                            int nMirrorHeight, int bReload);
int DDReloadSurface(DDSURFACEDATA* lpSD, int nBpp);
void DDFreeSurface(DDSURFACEDATA* lpSD);
void DDReleaseSurface(DDSURFACEDATA* lpSD);
void DDReleaseSurfaces(std::vector<DDSURFACEDATA>& vSD);
void DDReleaseSurfaceList(std::list<DDSURFACEDATA>& lSD);
bool DDAddSurface(std::vector<DDSURFACEDATA>& vSD, std::vector<DDSURFACEINFO>& vInfo, int nWidth, int nHeight,
                  int bColorKey, int nDDMemory, int nD3DMemory, int bAlias);
bool DDAddSurfaceToList(std::list<DDSURFACEDATA>& lSD, std::list<DDSURFACEINFO>& lInfo, int nWidth, int nHeight,
                        int bColorKey, int nDDMemory, int nD3DMemory, int bAlias);
bool DDInsertSurfaceToList(std::list<DDSURFACEDATA>& lSD, std::list<DDSURFACEINFO>& lInfo, int index, int nWidth,
                           int nHeight, int bColorKey, int nDDMemory, int nD3DMemory, int bAlias);
int DDRemoveSurfaceFromList(std::list<DDSURFACEDATA>& lSD, std::list<DDSURFACEINFO>& lInfo, DDSURFACEDATA* lpSD);
bool DDLogSurfaceError(int code);
int DDCheckBitmapSize(int& bTooLarge, const char* fileName, int nMaxWidth, int nMaxHeight);
bool DDLoadPaletteFromFile(DDPALENTRY* palette, const char* fileName, int reserved);
bool DDMakePalIndexMap(uint8_t*& lpMap, DDSURFACEDATA* lpSD);
bool CopyBitmap(DDSURFACEDATA* lpSD, const char* fileName, int nBpp, int bPalIndexMap, int nMirrorWidth,
                int nMirrorHeight);
bool CreateMirror(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpSrcSD, int nCellWidth, int nCellHeight);
// Where coordinate v lands when cells of size c are mirrored (0: not mirrored): its
// mirror inside its cell.
inline int64_t MirrorCellCoord(int64_t v, int c) { return c > 0 && v >= 0 ? c * (v / c + 1) - (v % c) - 1 : v; }

// Processor access to one record's pixels.
class cSurfaceLock {
public:
    DDSURFACEDATA* m_lpSD = nullptr;
    uint8_t* m_lpBits = nullptr;
    int m_nBpp = 0;
    int m_nBytesPerPixel = 0;
    int m_nPitch = 0;           // bytes
    int m_nPitchPixels = 0;
    int m_nWidth = 0;           // of the locked surface
    int m_nHeight = 0;
    gfx::cRenderSurface* m_pLocked = nullptr;   // render device: the surface locked
    gfx::cBlitSurface* m_pBlitLocked = nullptr; // blit device
    bool m_bUpload = false;     // render target: upload the system copy at unlock
};

// Locks a record for the processor (both back ends); false when it cannot.
bool DDLockSurface(DDSURFACEDATA* lpSD, cSurfaceLock& lock);
bool DDLock(DDSURFACEDATA* lpSD, cSurfaceLock& lock, uint8_t*& lpBits, int nBpp);
int DDUnlock(cSurfaceLock& lock);

uint32_t PalNumToRGB(uint32_t dwPalNum);
void DDPutPixel(DDSURFACEDATA* lpSD, int x, int y, uint32_t dwPalNum);
void DDFillRectPal(DDSURFACEDATA* lpSD, int x, int y, int nWidth, int nHeight, uint32_t dwPalNum);
void DDFillPal(DDSURFACEDATA* lpSD, uint32_t dwPalNum);
void DDFillRectColor(DDSURFACEDATA* lpSD, int x, int y, int nWidth, int nHeight, uint32_t dwColor);
void DDFillColor(DDSURFACEDATA* lpSD, uint32_t dwColor);

// Fills a palette from the 16 x 16 pixels at columns 0..15, rows 8..23 of a
// true-colour picture; 1.
int DDSetPalette_UnPal(DDPALENTRY* palOut, DDSURFACEDATA* lpSD);

// The open fill batch takes fills of render targets while it is installed: answers
// true when it queued the fill.
extern bool (*g_pfnFillBatchAppend)(DDSURFACEDATA* lpSD, int x, int y, int w, int h, uint32_t color);

// Reads and decodes a picture file (a game path); logs nothing. false with a message.
bool LoadPictureFile(const char* fileName, gfx::cBmpImage& image, std::string& error);
// The same for a surface that keeps the picture: its bytes are first taken from the
// pictures' budget (graphics/picture_budget.h) into charge. A picture past the budget
// is refused before it is decoded: overBudget, and error is the memory message that
// names it.
bool LoadChargedPictureFile(const char* fileName, gfx::cBmpImage& image, std::string& error, cPictureCharge& charge,
                            bool& overBudget);

} // namespace tv
