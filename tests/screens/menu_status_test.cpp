// The low-status query behind the low-gauge colour.
#include <gtest/gtest.h>

#include <climits>

#include "screens/status_queries.h"
#include "screens/system_data.h"
#include "kernel/close_request.h"

namespace tv {
namespace {

cHudStatus Entry(int level, int percent)
{
    cHudStatus e;
    e.m_nLowLevel = level;
    e.m_bLowPercent = percent;
    return e;
}

TEST(MenuStatusLow, ByLevelOrByPercentOfTheMaximum)
{
    struct Case {
        int level, percent, value, maximum, want;
    };
    const Case cases[] = {
        {30, 0, 30, 100, 1},      // at the level
        {30, 0, 31, 100, 0},
        {30, 0, 5, 0, 1},         // the maximum plays no part without percent
        {25, 1, 25, 100, 1},      // 25 %
        {25, 1, 26, 100, 0},
        {25, 1, 1, 3, 0},         // 33.3 % is not rounded down to an integer
        {33, 1, 1, 3, 0},         // 33.33 % is above 33
        {34, 1, 1, 3, 1},
        {50, 1, 999999, 1999998, 1},   // no overflow for large statuses
        {10, 1, 1, 0, 0},         // maximum 0: a positive value is never low
        {10, 1, 0, 0, 0},
        {10, 1, -5, 0, 1},
        {0, 1, 0, 100, 1},
        {-1, 1, 0, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsStatusLow(Entry(c.level, c.percent), c.value, c.maximum), c.want)
            << "level " << c.level << " percent " << c.percent << " value " << c.value << "/" << c.maximum;
    }
}

TEST(MenuStatusLow, ReadsTheSystemDataEntry)
{
    const std::vector<cHudStatus> saved = g_SystemData.m_Hud;
    g_SystemData.m_Hud.assign(5, Entry(0, 0));
    g_SystemData.m_Hud[HUD_HP] = Entry(20, 1);
    EXPECT_EQ(IsStatusLow(static_cast<int>(HUD_HP), 10, 50), 1);
    EXPECT_EQ(IsStatusLow(static_cast<int>(HUD_SP), 10, 50), 0);

    g_SystemData.m_Hud.clear();
    ResetCloseRequestsForTest();
    EXPECT_EQ(IsStatusLow(static_cast<int>(HUD_HP), 0, 50), 0) << "no entries: never low";
    EXPECT_FALSE(IsCloseRequested());
    g_SystemData.m_Hud = saved;
}

} // namespace
} // namespace tv
