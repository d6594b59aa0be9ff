#pragma once
// Shared pieces of the progress-record tests: a write that fails part-way (also for
// root), a fixed local time, and what a write over an unreadable file must leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/resource.h>

#include "base/sjis.h"
#include "screens/progress_rules.h"
#include "support/temp_dir.h"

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

// A game path as the temporary folder's helpers name it.
inline std::string HostName(std::string gamePath)
{
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    return gamePath;
}

// The same for a path that may hold double-byte characters, whose new files the
// program names in UTF-8 (where a backslash is always a separator).
inline std::string Utf8HostName(const std::string& gamePath) { return HostName(SjisToUtf8Lossy(gamePath)); }

// The file's old bytes whole under the kept name, and one line naming both files in
// the report log (the lines written since) and on stderr (what it was given since).
inline void ExpectKeptAside(const cTempDir& dir, const std::string& report, const std::string& said,
                            const std::string& file, const std::string& kept, const std::string& bytes)
{
    SCOPED_TRACE(SjisToUtf8Lossy(kept));
    ASSERT_TRUE(dir.Exists(Utf8HostName(kept)));
    EXPECT_TRUE(dir.ReadFile(Utf8HostName(kept)) == bytes) << "the old bytes, whole";
    EXPECT_NE(report.find(SjisToUtf8Lossy(file + " は読み込めないため " + kept + " として残しました\n")),
              std::string::npos)
        << report;
    const std::string line = "trelvane: " + file + " could not be read: kept as " + kept + "\n";
    EXPECT_NE(said.find(SjisToUtf8Lossy(line)), std::string::npos) << said;
}

} // namespace tv::test
