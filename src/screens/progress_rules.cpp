/*
 * Keeps the one shared set of progress rules and a replaceable clock; the rules are handed out by
 * mutable reference, so a change made through it reaches later readers.
 */
#include "screens/progress_rules.h"

#include <ctime>

#include "kernel/game_session.h"

namespace tv {
namespace {

sProgressRules s_Rules;
std::function<sLocalTime()> s_TimeSource;

sLocalTime SystemLocalTime()
{
    timespec now{};
    // One reading gives both the seconds and the milliseconds, so the two cannot straddle a second
    // boundary.
    clock_gettime(CLOCK_REALTIME, &now);
    const std::time_t seconds = now.tv_sec;
    const long ms = now.tv_nsec / 1000000;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    sLocalTime t;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    t.m_wYear = static_cast<uint16_t>(parts.tm_year + 1900);
    t.m_wMonth = static_cast<uint16_t>(parts.tm_mon + 1);
    t.m_wDayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    t.m_wDay = static_cast<uint16_t>(parts.tm_mday);
    t.m_wHour = static_cast<uint16_t>(parts.tm_hour);
    t.m_wMinute = static_cast<uint16_t>(parts.tm_min);
    t.m_wSecond = static_cast<uint16_t>(parts.tm_sec);
    t.m_wMilliseconds = static_cast<uint16_t>(ms);
    return t;
}

} // namespace

sProgressRules& ProgressRules() { return s_Rules; }
// This also empties the three function hooks; calling one before it is set again throws.
void ResetProgressRulesForTest() { s_Rules = sProgressRules{}; }

int CurrentGameMode() { return g_GameMode; }
bool FreeStageStart() { return g_bFreeStageStart != 0; }

sLocalTime LocalTimeNow() { return s_TimeSource ? s_TimeSource() : SystemLocalTime(); }
void SetLocalTimeSourceForTest(std::function<sLocalTime()> source) { s_TimeSource = std::move(source); }

} // namespace tv
