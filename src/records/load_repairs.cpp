/*
 * Builds the report of repaired indices. cRepairSite objects push the place being read onto a
 * per-thread stack, and NoteRepair joins that stack, innermost place last, to the source name of
 * the thread's current cRepairReport to form one line. Lines gather in the report until Write
 * passes the ones not yet logged for that source to the report log. The stack and the current
 * report belong to one thread, so noting takes no lock; the record of logged lines is shared and
 * guarded by a mutex.
 */
#include "records/load_repairs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "kernel/helpers.h"
#include "kernel/log.h"
#include "records/move_shot.h"

namespace tv {

namespace {

struct sSite {
    const char* pszLabel;
    size_t nNumber;
    const int16_t* pX;
    const int16_t* pY;
};

thread_local std::vector<sSite> t_Sites;
thread_local cRepairReport* t_pReport = nullptr;

// The lines written so far, by file; files are read on the start-up, game and load
// threads.
std::mutex s_ReportedMutex;
std::map<std::string, std::set<std::string>> s_Reported;

std::string SitesText()
{
    std::string text;
    for (const sSite& site : t_Sites) {
        if (!text.empty()) text += ", ";
        std::string part;
        if (site.pX && site.pY) {
            FormatString(part, "%s %zu at (%d, %d)", site.pszLabel, site.nNumber, *site.pX, *site.pY);
        } else {
            FormatString(part, "%s %zu", site.pszLabel, site.nNumber);
        }
        text += part;
    }
    return text;
}

} // namespace

const char* DbListName(DbList list)
{
    switch (list) {
    case DbList::Anime: return "animation";
    case DbList::Sound: return "sound effect";
    case DbList::Sword: return "sword";
    case DbList::CharaBmp: return "character bitmap";
    case DbList::AnimeSet: return "animation set";
    case DbList::Effect: return "effect";
    case DbList::CharaEffect: return "character effect";
    case DbList::ScrEffect: return "screen effect";
    case DbList::Picture: return "picture";
    case DbList::Bgm: return "BGM";
    }
    return "entry";
}

// With replacement 1, a list of 3 entries gives 1 and a list of 1 entry gives 0; a negative
// replacement also gives 0 unless the list is empty.
int32_t ExistingReplacement(int32_t replacement, size_t count)
{
    // An empty list has no entry to land on: the replacement stands, and play meets
    // the empty list as such.
    if (count == 0 || (replacement >= 0 && static_cast<size_t>(replacement) < count)) return replacement;
    return 0;
}

void RepairTargetSlot(uint8_t& slot, const char* pszWhat)
{
    if (slot < kTargetSlots) return;
    NoteRepair(pszWhat, "target slot", slot, kTargetSlots, 0);
    slot = 0;
}

cRepairSite::cRepairSite(const char* pszLabel, size_t number, const int16_t* pX, const int16_t* pY)
{
    // The label is kept as a bare pointer, so the text must outlive the site.
    t_Sites.push_back({pszLabel, number, pX, pY});
}

cRepairSite::~cRepairSite()
{
    // Removes the newest step whatever it is, so sites have to end in the reverse order of their
    // creation, as local variables do.
    t_Sites.pop_back();
}

cRepairReport::cRepairReport(std::string source) : m_strSource(std::move(source)), m_pOuter(t_pReport)
{
    t_pReport = this;
}

cRepairReport::~cRepairReport()
{
    // Hands noting back to the enclosing report; without this the thread would keep a pointer to a
    // destroyed one.
    t_pReport = m_pOuter;
}

void cRepairReport::Write()
{
    std::lock_guard<std::mutex> lock(s_ReportedMutex);
    std::set<std::string>& reported = s_Reported[m_strSource];
    for (const std::string& line : m_vLines) {
        // insert reports true only for a line this source has not logged before.
        if (reported.insert(line).second) AppendReportLogText(line);
    }
    m_vLines.clear();
}

void ForgetReportedRepairs()
{
    std::lock_guard<std::mutex> lock(s_ReportedMutex);
    s_Reported.clear();
}

void NoteRepair(const char* pszWhat, const char* pszList, int64_t missing, size_t count, int64_t used)
{
    cRepairReport* report = t_pReport;
    if (!report || missing == used) return;
    std::string place = report->m_strSource;
    const std::string sites = SitesText();
    if (!sites.empty()) place += ": " + sites;
    std::string line;
    // Tested before the empty list, so a reference that now names nothing is worded that way
    // whatever the list holds.
    if (used < 0) {
        FormatString(line, "%s: %s names %s %lld, which is missing; it names none", place.c_str(), pszWhat, pszList,
                     static_cast<long long>(missing));
    } else if (count == 0) {
        FormatString(line, "%s: %s names %s %lld, but that list is empty; %lld is played", place.c_str(), pszWhat,
                     pszList, static_cast<long long>(missing), static_cast<long long>(used));
    } else {
        // count is at least 1 here, so count - 1 cannot wrap; a list of 5 entries is said to end
        // at 4.
        FormatString(line, "%s: %s names %s %lld, which is missing (the list ends at %zu); %lld is played",
                     place.c_str(), pszWhat, pszList, static_cast<long long>(missing), count - 1,
                     static_cast<long long>(used));
    }
    std::vector<std::string>& lines = report->m_vLines;
    // LoadPaletteList loads each element twice, first into a scratch one, so the same repair can
    // arrive twice under the same place.
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
}

} // namespace tv
