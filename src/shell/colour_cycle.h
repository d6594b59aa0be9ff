#pragma once
// The player's palette choice of the 8-bit blit-device mode, and the colour cycling
// every drawn frame runs: nine pulsing blend colours under the render device, rotating
// palette groups under the 8-bit blit device.
#include <cstdint>

namespace tv {

constexpr int kCycleColourCount = 10;

// Blend pairs {diffuse ARGB, colour operation} as DDBltBlend takes them, indexed by
// colour number: 0 none, 1 white, 2 black, 3 red, 4 green, 5 blue, 6 yellow,
// 7 red-purple, 8 blue-purple, 9 four colours. Entry 0 stays zero.
extern int g_CycleColours[kCycleColourCount][2];

// Loads "bmp\hbt\hbtNN.dat" into the blend table and recolours palette entries 16..207
// for palette number p (blit device at 8 bits only; 1 at once otherwise). 0 after the
// error box (missing table) or a diagnostic line (unreadable palette picture).
int LoadHbtPalette(int p);

// One step of the colour cycling, at the speed and with the 8-bit palette-cycling
// switch of the system data as loaded (g_SystemData).
void CycleColours();

// Moves v by step in direction d (0 rising, 1 falling) inside the open interval
// (low, high): at an end the step is undone and the direction turned. 1 exactly when a
// falling value turned at the low end.
int PingPongStep(int& v, int& d, int step, int low, int high);

// Tests: the cycling state and the table back to the program's start.
void ResetColourCycleForTest();

} // namespace tv
