#include "screens/status_queries.h"

#include "kernel/checked_access.h"

namespace tv {

int IsStatusLow(const cHudStatus& entry, int value, int maximum)
{
    if (!entry.m_bLowPercent) return value <= entry.m_nLowLevel ? 1 : 0;
    if (maximum == 0) {
        // The quotient is +infinity for a positive value and undefined for 0: neither
        // is at or below a threshold; a negative value is.
        return value < 0 ? 1 : 0;
    }
    const double percent = static_cast<double>(value) * 100.0 / static_cast<double>(maximum);
    return percent <= static_cast<double>(entry.m_nLowLevel) ? 1 : 0;
}

int IsStatusLow(int hudIndex, int value, int maximum)
{
    if (g_SystemData.m_Hud.empty()) return 0;
    return IsStatusLow(CheckedAt(g_SystemData.m_Hud, hudIndex, "status display"), value, maximum);
}

} // namespace tv
