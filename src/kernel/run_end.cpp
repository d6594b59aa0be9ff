#include "kernel/run_end.h"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <set>

#include "base/thread_context.h"
#include "kernel/band_workers.h"
#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "kernel/log.h"

namespace tv {
namespace {

constexpr const char* kSilentEndText =
    "エラーのためゲームを終了します。詳しくは Report_Game.txt を見て下さい。\n"
    "An error ended the game; Report_Game.txt says more.";

std::atomic<bool> s_bShown{false};
// The error boxes shown before this run began: none in a program; in a test binary,
// those of the tests before (ResetRunEndForTest).
std::atomic<uint64_t> s_uBoxesBefore{0};
// Held by a worker while its end's box is up: the ends other workers meet meanwhile
// wait for it, so that their close does not take the box away before it is read.
std::mutex s_BoxMutex;

// The reason of an end met while a band is drawn: shown at the close.
std::mutex s_PendingMutex;
std::string s_strPending;

std::mutex s_PlaceMutex;
std::function<std::string()> s_PlaceProvider;

// The faults whose box was shown in this run: the format, a NUL, the place and notes.
std::mutex s_FaultMutex;
std::set<std::string> s_ShownFaults;

// The innermost note of this thread.
thread_local cEndNote* t_pNote = nullptr;

std::string Joined(const std::string& reason, const std::string& place)
{
    return place.empty() ? reason : reason + "\n" + place;
}

} // namespace

void EndRunWithError(const std::string& reason)
{
    const std::string text = WithEndPlace(reason);
    AppendReportLogErr("%s", text.c_str());
    // No question is asked for this close, and the run ends in failure, also when the
    // box is still up when a close of someone else's arrives.
    NoteRunFailed();
    if (cBandWorkers::InBand()) {
        // A band's thread may not wait for a box (the others wait for its band): the
        // box comes with the close.
        std::lock_guard<std::mutex> pending(s_PendingMutex);
        if (s_strPending.empty()) s_strPending = text;
        RequestClose(true);
        return;
    }
    std::unique_lock<std::mutex> lock(s_BoxMutex, std::defer_lock);
    // The UI thread never waits: a worker's box is served by it.
    if (IsUiThread()) {
        lock.try_lock();
    } else {
        lock.lock();
    }
    if (!s_bShown.exchange(true)) ShowErrorBoxOnly(text);
    if (lock.owns_lock()) lock.unlock();
    RequestClose(true);
}

void EndRunWithErrorF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = VFormat(format, args);
    va_end(args);
    EndRunWithError(text);
}

bool EndReasonShown() { return s_bShown.load(); }

void ExplainFailedRunIfSilent()
{
    if (!HasRunFailed() || s_bShown.load()) return;
    std::string pending;
    {
        std::lock_guard<std::mutex> lock(s_PendingMutex);
        pending.swap(s_strPending);
    }
    if (!pending.empty()) {
        s_bShown = true;
        ShowErrorBoxOnly(pending);
        return;
    }
    if (ErrorBoxCount() != s_uBoxesBefore.load()) return;
    s_bShown = true;
    AppendReportLog("Close : an error ended the run without a message of its own");
    ShowErrorBoxOnly(kSilentEndText);
}

void SetEndPlaceProvider(std::function<std::string()> provider)
{
    std::lock_guard<std::mutex> lock(s_PlaceMutex);
    s_PlaceProvider = std::move(provider);
}

std::string EndPlaceText()
{
    std::function<std::string()> provider;
    {
        std::lock_guard<std::mutex> lock(s_PlaceMutex);
        provider = s_PlaceProvider;
    }
    std::string text = provider ? provider() : std::string();
    const std::string notes = cEndNote::ThreadNotes();
    if (!text.empty() && !notes.empty()) text += "\n";
    return text + notes;
}

std::string WithEndPlace(const std::string& reason) { return Joined(reason, EndPlaceText()); }

void PlaceErrorBoxF(const char* format, ...)
{
    const std::string place = EndPlaceText();
    {
        std::lock_guard<std::mutex> lock(s_FaultMutex);
        if (!s_ShownFaults.insert(std::string(format) + '\0' + place).second) return;
    }
    va_list args;
    va_start(args, format);
    const std::string reason = VFormatLine(format, args);
    va_end(args);
    ErrorBox(Joined(reason, place));
}

cEndNote::cEndNote(std::string text) : m_strText(std::move(text)), m_pOuter(t_pNote) { t_pNote = this; }

cEndNote::~cEndNote() { t_pNote = m_pOuter; }

std::string cEndNote::ThreadNotes()
{
    std::string text;
    for (const cEndNote* note = t_pNote; note; note = note->m_pOuter)
        text = text.empty() ? note->m_strText : note->m_strText + "\n" + text;
    return text;
}

void ResetRunEndForTest()
{
    s_bShown = false;
    s_uBoxesBefore = ErrorBoxCount();
    {
        std::lock_guard<std::mutex> lock(s_FaultMutex);
        s_ShownFaults.clear();
    }
    std::lock_guard<std::mutex> lock(s_PendingMutex);
    s_strPending.clear();
}

} // namespace tv
