#pragma once
// What the play-screen drawing takes from the system data, handed to the stage world
// by whoever builds it (the play scene from its system data, tests in code): the five
// status-bar entries and the drawing switches.
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

// One status-bar entry: 0 total score, 1 stage score, 2 HP gauge, 3 SP gauge, 4 lives.
struct cHudEntry {
    int32_t m_bShow = 0;
    int32_t m_bIcon = 0;        // a 16 x 16 icon instead of the label
    std::string m_strLabel;     // Shift-JIS
    int32_t m_bShowValue = 0;   // gauges: the number over the gauge
    int32_t m_nCells = 0;       // width of the value in 16-dot cells
    int32_t m_nLowLevel = 0;
    int32_t m_bLowPercent = 0;  // the low level is a percentage of the maximum
};

inline constexpr int kHudEntries = 5;
inline constexpr int kBlendColours = 10;

// The frame loop's pulsing blend pairs every new world starts with (the start-up
// connects its colour-cycling table; null: invincible characters draw unblended).
void ConnectPlayBlendColours(const int (*table)[2]);
const int (*PlayBlendColours())[2];

struct cPlayDisplaySettings {
    std::vector<cHudEntry> m_Hud = std::vector<cHudEntry>(kHudEntries);
    int32_t m_bPlainCharaDraw = 0;   // character effects always on their software path
    int32_t m_bFullColour = 0;
    int32_t m_bPauseHideStage = 0;
    int32_t m_bPaletteCycle = 0;     // 8-bit mode: the palette cycles instead of the colour counters
    // The frame loop's pulsing blend pairs {diffuse ARGB, colour operation} by colour
    // number (kBlendColours entries; entry 0 none) for invincible characters; null: no
    // blend.
    const int (*m_pBlendColours)[2] = PlayBlendColours();
};

// Whether a value counts as low for entry n (the low-gauge colour): at or below the low
// level, or its percentage of the maximum at or below it (a maximum of 0 makes only a
// negative value low). 0 for an entry that does not exist.
int IsStatusLow(const cPlayDisplaySettings& settings, int n, int value, int maximum);

} // namespace tv
