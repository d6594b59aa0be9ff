#pragma once
// Screen fades, palette blends and rotations, the 8-bit blend table, the fade of a
// true-colour surface toward a colour and the colour wash of the render device.
#include <cstdint>
#include <string>

#include "graphics/dd.h"

namespace tv {

constexpr int kBlendTableSize = 65536;

// The palette handed to the blit device's palette after fades.
extern DDPALENTRY g_PalOut[256];
// Byte [dest * 256 + src]: the palette index showing src drawn over dest (8-bit mode).
extern uint8_t g_BlendTable[kBlendTableSize];

// palOut[first..last] = palIn blended toward (r, g, b): alpha 256 keeps the palette,
// 0 gives the colour; the flags become 1.
void DDPalBlend(DDPALENTRY* palOut, int first, int last, int alpha, uint8_t r, uint8_t g, uint8_t b,
                const DDPALENTRY* palIn);
// One step of a screen fade per frame; 1 when it has finished (and is rewound).
int DDFadeOut(DDPALENTRY* palOut, int first, int last, uint8_t r, uint8_t g, uint8_t b, double speed,
              const DDPALENTRY* palIn, uint8_t bSkip);
int DDFadeIn(DDPALENTRY* palOut, int first, int last, uint8_t r, uint8_t g, uint8_t b, double speed,
             const DDPALENTRY* palIn, uint8_t bSkip);
// palOut = palIn with entries first..last rotated by n places (dir 0 up, 1 down).
void DDPalRotate(DDPALENTRY* palOut, int first, int last, int n, int dir, const DDPALENTRY* palIn);
// 8-bit colour only: the palette handed to the display (g_PalOut) becomes the palette
// as loaded (g_PalTable) again and is set on the display palette, so a blend or fade
// left on the screen's colours ends. Other depths keep their colours in the pixels:
// nothing is done.
void DDRestorePalette();
// Reads the 65536-byte table (blit device only; true at once under the render device).
// A missing file, or one of any other length, fails with an error-log line and leaves
// the table as it was.
bool DDLoadBlendTable(uint8_t* table, const std::string& path);
// Destination = source blended toward the colour by alpha (0..256) (blit device only);
// 0 when a surface cannot be locked.
int DDFade_UnPal(DDSURFACEDATA* lpDstSD, int alpha, uint8_t r, uint8_t g, uint8_t b, DDSURFACEDATA* lpSrcSD);
// Colour wash over the whole destination (render device only); 1.
int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, uint8_t bRed,
                  uint8_t bGreen, uint8_t bBlue);
int DDChangeColorEx(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, uint8_t bRed,
                    uint8_t bGreen, uint8_t bBlue, DDSURFACEDATA* lpTexSD);

// Tests: the four fade angles back to their starts.
void DDResetFadesForTest();

} // namespace tv
