/*
 * Decides whether a status value is low, and holds the blend table pointer that display settings
 * copy when constructed.
 */
#include "play/play_display.h"

namespace tv {

namespace {
const int (*s_pBlendColours)[2] = nullptr;
} // namespace

// Settings constructed before this call keep the earlier pointer.
void ConnectPlayBlendColours(const int (*table)[2]) { s_pBlendColours = table; }
const int (*PlayBlendColours())[2] { return s_pBlendColours; }

int IsStatusLow(const cPlayDisplaySettings& settings, int n, int value, int maximum)
{
    if (n < 0 || static_cast<size_t>(n) >= settings.m_Hud.size()) return 0;
    const cHudEntry& e = settings.m_Hud[static_cast<size_t>(n)];
    if (!e.m_bLowPercent) return value <= e.m_nLowLevel ? 1 : 0;
    if (maximum == 0) return value < 0 ? 1 : 0;
    // Double keeps the fraction: 1 of 3 gives 33.3, not low at level 33.
    const double percent = static_cast<double>(value) * 100.0 / static_cast<double>(maximum);
    return percent <= static_cast<double>(e.m_nLowLevel) ? 1 : 0;
}

} // namespace tv
