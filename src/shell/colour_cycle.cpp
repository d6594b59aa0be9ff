// Palette choice and colour cycling.
#include "shell/colour_cycle.h"

#include <cstring>
#include <string>

#include "graphics/dd.h"
#include "graphics/dd_fade.h"
#include "graphics/dd_surface.h"
#include "graphics/slots.h"
#include "platform/gfx/pixel_format.h"
#include "screens/system_data.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "shell/main_window.h"

namespace tv {

int g_CycleColours[kCycleColourCount][2] = {};

namespace {

// Unguarded process-wide state: only the drawing thread steps it.
struct sCycleState {
    // Index 0 drives colour entry 1, index 8 entry 9. All nine start equal and take the same step,
    // so they pulse together.
    int nIntensity[9] = {};
    int nDirection[9] = {};
    int nPhase = 0;
    int nFrame = 0;
};
sCycleState s_Cycle;

constexpr int kPaletteGroupFirst = 16;
constexpr int kPaletteGroupLast = 207;
constexpr int kPaletteGroupSize = 16;

// Entries keep their index in the local array, so first + count must stay within 256.
void HandToPalette(int first, int count)
{
    if (!lpDDPal) return;
    gfx::cPaletteEntry entries[256];
    for (int i = first; i < first + count; ++i)
        entries[i] = gfx::cPaletteEntry{g_PalOut[i].peRed, g_PalOut[i].peGreen, g_PalOut[i].peBlue, g_PalOut[i].peFlags};
    lpDDPal->SetEntries(first, count, entries + first);
}

// Channels are bytes: an odd speed from the system data cannot spill into the others.
void SetEntry(int n, uint32_t r, uint32_t g, uint32_t b, uint32_t op)
{
    g_CycleColours[n][0] = static_cast<int>(gfx::MakeArgb(255, r & 0xFF, g & 0xFF, b & 0xFF));
    g_CycleColours[n][1] = static_cast<int>(op);
}

// Fills the table before stepping, so a frame shows the intensities the previous call left; the
// first call writes zeros.
void CycleRenderColours()
{
    const int step = g_SystemData.m_nCycleStep;
    int* I = s_Cycle.nIntensity;
    const uint32_t i1 = I[0], i2 = I[1], i3 = I[2], i4 = I[3], i5 = I[4], i6 = I[5], i7 = I[6], i8 = I[7],
                   i9 = I[8];
    SetEntry(1, i1, i1, i1, D3DTOP_ADD);
    SetEntry(2, i2, i2, i2, D3DTOP_SUBTRACT);
    SetEntry(3, i3, 0, 0, D3DTOP_ADD);
    SetEntry(4, 0, i4, 0, D3DTOP_ADD);
    SetEntry(5, 0, 0, i5, D3DTOP_ADD);
    SetEntry(6, i6, i6, 0, D3DTOP_ADD);
    // The minor channel gets a quarter of the intensity: 200 gives red 200 and blue 50.
    SetEntry(7, i7, 0, i7 >> 2, D3DTOP_ADD);
    SetEntry(8, i8 >> 2, 0, i8, D3DTOP_ADD);
    switch (s_Cycle.nPhase) {
    case 0: SetEntry(9, i9, 0, 0, D3DTOP_ADD); break;
    case 1: SetEntry(9, 0, i9, 0, D3DTOP_ADD); break;
    case 2: SetEntry(9, 0, 0, i9, D3DTOP_ADD); break;
    default: SetEntry(9, i9, i9, 0, D3DTOP_ADD); break;
    }
    for (int k = 0; k < 8; ++k) PingPongStep(I[k], s_Cycle.nDirection[k], step, 0, 255);
    // The phase moves on only when the ninth intensity turns at its low end, so entry 9 changes
    // colour while it is dimmest; & 3 wraps phase 3 back to 0.
    if (PingPongStep(I[8], s_Cycle.nDirection[8], step, 0, 255) == 1) s_Cycle.nPhase = (s_Cycle.nPhase + 1) & 3;
}

void CyclePaletteGroups()
{
    // Five calls out of six only count.
    if (++s_Cycle.nFrame < 6) return;
    s_Cycle.nFrame = 0;
    // Eight groups of four cover entries 208 to 239, the 32 handed over below. Only g_PalOut is
    // rotated, so g_PalTable keeps the loaded order.
    for (int first = 208; first <= 236; first += 4) DDPalRotate(g_PalOut, first, first + 3, 1, 1, g_PalOut);
    HandToPalette(208, 32);
}

} // namespace

// The sum is formed in 64 bits so that a huge step cannot overflow. With step 8 in (0, 255), v
// rises to 248; 256 is refused, so that call only turns d and the next gives 240. Falling, 8 - 8 =
// 0 is refused: v stays 8, d turns and 1 is returned.
int PingPongStep(int& v, int& d, int step, int low, int high)
{
    if (d == 0) {
        const int64_t n = static_cast<int64_t>(v) + step;
        if (n < high) v = static_cast<int>(n);
        else d = 1;
        return 0;
    }
    const int64_t n = static_cast<int64_t>(v) - step;
    if (n > low) {
        v = static_cast<int>(n);
        return 0;
    }
    d = 0;
    return 1;
}

void CycleColours()
{
    if (lpDTCon) {
        CycleRenderColours();
        return;
    }
    if (lpDDCon && g_SystemData.m_bPaletteCycle && g_nDDBpp == 8) CyclePaletteGroups();
}

int LoadHbtPalette(int p)
{
    if (!lpDDCon || lpDTCon || g_nDDBpp != 8) return 1;
    std::string digits;
    FormatNumber(digits, p, 2, true, false);
    const std::string name = "bmp\\hbt\\hbt" + digits + ".dat";
    if (!DDLoadBlendTable(g_BlendTable, name)) {
        ErrorBoxF("%s の読み込みに失敗！", name.c_str());
        return 0;
    }
    const char* palette = g_SurfaceInfo[0].szFileName[0] ? g_SurfaceInfo[0].szFileName : "bmp\\plt\\Palette.bmp";
    if (!DDLoadPaletteFromFile(g_PalTable, palette, g_bWindowed.load())) {
        WriteErrorLog("DDLoadPaletteFromFile失敗");
        return 0;
    }
    // 192 entries make 12 groups, so numbers 0 to 11 rotate the range by whole groups: p = 2 by 32
    // entries.
    const int groups = (kPaletteGroupLast - kPaletteGroupFirst + 1) / kPaletteGroupSize;
    if (p >= 0 && p < groups) {
        DDPalRotate(g_PalTable, kPaletteGroupFirst, kPaletteGroupLast, p * kPaletteGroupSize, 1, g_PalTable);
    } else if (p >= groups && (p - 11) * kPaletteGroupSize + kPaletteGroupSize <= 256) {
        // One colour family over the whole range. Numbers past the last group of the
        // palette (or below 0) leave the range as loaded.
        DDPALENTRY family[kPaletteGroupSize];
        // Numbers 12 to 26 take their family from entry 16 (p = 12) up to entry 240 (p = 26). The
        // local copy is needed because the source group can lie inside the range being filled.
        std::memcpy(family, &g_PalTable[(p - 11) * kPaletteGroupSize], sizeof family);
        for (int first = kPaletteGroupFirst; first <= kPaletteGroupLast; first += kPaletteGroupSize)
            std::memcpy(&g_PalTable[first], family, sizeof family);
    }
    // Cycling rotates g_PalOut, so a load also restarts it from the loaded order.
    std::memcpy(g_PalOut, g_PalTable, sizeof g_PalOut);
    HandToPalette(0, 255);
    return 1;
}

void ResetColourCycleForTest()
{
    s_Cycle = sCycleState{};
    std::memset(g_CycleColours, 0, sizeof g_CycleColours);
}

} // namespace tv
