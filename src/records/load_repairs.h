#pragma once
// Stored indices that name an entry its list no longer holds (an author deleted
// database or palette entries) are repaired as a file is read, so that play only
// ever meets entries that exist: the record's replacement when the list holds it,
// else entry 0. The author is told where: while a file is read, every repair is
// noted with the place that named the entry, and once the file has been read each
// distinct repair is written to the report log, one line each after the file's
// name. The stored file itself is never changed.
//
// Places are numbered as the data names them: palette entries and placements by
// their stored number from 0 (the number commands and held items use, and a
// placement also says where it stands), flows and commands counting from 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/command_limits.h"

namespace tv {

// The name of a database list in a repair report ("screen effect").
const char* DbListName(DbList list);

// The index to use in place of one that a list of count entries does not hold: the
// replacement when the list holds it, else entry 0 (an empty list keeps the
// replacement: it holds no entry at all).
int32_t ExistingReplacement(int32_t replacement, size_t count);

// A stored target slot number past the target slots becomes slot 0, noted as what
// ("its target slot") names it.
void RepairTargetSlot(uint8_t& slot, const char* pszWhat);

// One step of the place being read, for as long as it lives on this thread: a label
// and a number ("flow 2"), for a placement also its block position, read when a
// repair is noted (the position is loaded before anything it holds).
class cRepairSite {
public:
    cRepairSite(const char* pszLabel, size_t number, const int16_t* pX = nullptr, const int16_t* pY = nullptr);
    ~cRepairSite();
    cRepairSite(const cRepairSite&) = delete;
    cRepairSite& operator=(const cRepairSite&) = delete;
};

// Collects the repairs noted on this thread while it lives (the innermost one when
// they nest). Write puts each distinct one in the report log, unless an earlier read
// of the same file reported it already (a stage is read again as play starts); a
// report never written (the file failed to load and is not used) says nothing.
class cRepairReport {
public:
    explicit cRepairReport(std::string source);
    ~cRepairReport();
    cRepairReport(const cRepairReport&) = delete;
    cRepairReport& operator=(const cRepairReport&) = delete;

    void Write();

private:
    friend void NoteRepair(const char*, const char*, int64_t, size_t, int64_t);
    std::string m_strSource;
    std::vector<std::string> m_vLines;
    cRepairReport* m_pOuter = nullptr;
};

// Forgets what was reported: repairs are measured against the database's lists, so
// once new lists are read every file's repairs are reported again.
void ForgetReportedRepairs();

// Notes that what (e.g. "parameter 1", "its graphic") named entry missing of the list
// (e.g. "screen effect"), which holds count entries, and names used now. Nothing is
// noted without a report, or when the value stays what it was (a list without even
// entry 0 is checked again and again).
void NoteRepair(const char* pszWhat, const char* pszList, int64_t missing, size_t count, int64_t used);

} // namespace tv
