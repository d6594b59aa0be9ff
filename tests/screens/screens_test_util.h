#pragma once
// Shared pieces of the progress-record tests: a write that fails part-way (also for
// root) and a fixed local time.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "screens/progress_rules.h"

namespace tv::test {

// While alive, files cannot grow past a few bytes, so every save fails mid-write.
class cWriteLimit {
public:
    cWriteLimit()
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_SavedAction);
        getrlimit(RLIMIT_FSIZE, &m_Before);
        rlimit limit = m_Before;
        limit.rlim_cur = 8;
        m_bOk = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~cWriteLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Before);
        sigaction(SIGXFSZ, &m_SavedAction, nullptr);
    }
    bool Ok() const { return m_bOk; }

private:
    struct sigaction m_SavedAction{};
    rlimit m_Before{};
    bool m_bOk = false;
};

inline sLocalTime FixedTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute)
{
    sLocalTime t;
    t.m_wYear = year;
    t.m_wMonth = month;
    t.m_wDayOfWeek = 2;
    t.m_wDay = day;
    t.m_wHour = hour;
    t.m_wMinute = minute;
    t.m_wSecond = 7;
    t.m_wMilliseconds = 123;
    return t;
}

} // namespace tv::test
