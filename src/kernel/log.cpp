#include "kernel/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "base/host_path.h"
#include "base/sjis.h"
#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "kernel/run_end.h"

namespace tv {
namespace {

const char* const kErrorCaption = "エラー";

// Formatted lines of the error variants and the boxes are bounded like the rest of
// the program's messages.
constexpr size_t kMaxLineBytes = 1023;

// One lock per line: whole lines from several threads, in some order.
std::mutex s_LogMutex;
std::string s_strReportLogPath;
std::string s_strErrorLogPath;
std::atomic<int> s_nErrorLogEnable{0};
std::atomic<uint64_t> s_uErrorBoxes{0};
bool s_bErrorLogOpened = false;

std::mutex s_HookMutex;
FullScreenBoxHook s_FullScreenBoxHook;

// Library messages (UTF-8 already) that came before the report log was open; under
// s_LogMutex.
std::vector<std::string> s_vKeptLibraryLines;

// Which library lines reach the log: each text once, and past kMaxLibraryMessages
// texts one line that says the rest are left out, then none.
class cLibraryLineFilter {
public:
    // The line to write for this one, or nothing.
    std::optional<std::string> Admit(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Lines.count(line) != 0) return std::nullopt;
        if (m_Lines.size() < kMaxLibraryMessages) {
            m_Lines.insert(line);
            return line;
        }
        if (m_bCut) return std::nullopt;
        m_bCut = true;
        return std::string("Libraries : further messages are left out");
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.clear();
        m_bCut = false;
    }

private:
    std::mutex m_Mutex;
    std::set<std::string> m_Lines;
    bool m_bCut = false;
};
cLibraryLineFilter s_LibraryLines;

// Lines of LogLibraryMessageDeferred: a slot is free (0), held (1) by the thread that
// writes it or by the one that reads it out, or ready (2); a slot is claimed from free
// to be written and from ready to be read, so one thread at a time has it.
struct sDeferredLibraryLine {
    std::atomic<int> nState{0};
    char szSource[24];
    char szText[232];
};
sDeferredLibraryLine s_DeferredLines[kDeferredLibrarySlots];

// Copies at most size - 1 bytes of text into out, ending it, without allocating.
void CopyBounded(char* out, size_t size, const char* text)
{
    size_t n = 0;
    for (; text && text[n] != '\0' && n + 1 < size; ++n) out[n] = text[n];
    out[n] = '\0';
}

void WriteDeferredLibraryLines();

// The files whose write failure stderr has had.
std::mutex s_SaidMutex;
std::set<std::string> s_SaidFiles;

std::string FormatLine(const char* format, va_list args)
{
    std::string text = VFormat(format, args);
    SjisTruncate(text, kMaxLineBytes);
    return text;
}

// One line written through to the file; errno says why when it could not be.
bool WriteUtf8Line(FILE* fp, std::string line)
{
    line += '\n';
    bool ok = std::fwrite(line.data(), 1, line.size(), fp) == line.size();
    return std::fflush(fp) == 0 && ok;
}

bool WriteLine(FILE* fp, const std::string& sjis) { return WriteUtf8Line(fp, SjisToUtf8Lossy(sjis)); }

FILE* OpenLog(const std::string& gamePath, const char* mode)
{
    auto host = HostPath(gamePath);
    if (!host) return nullptr;
    return std::fopen(host->c_str(), mode);
}

// The report log must still exist: a deleted log takes later lines with it (no
// O_CREAT). O_APPEND puts every line at the end the file has when it is written, so a
// copy that truncates the log meanwhile never leaves a hole before the next line.
FILE* OpenReportLogForAppend()
{
    auto host = HostPath(s_strReportLogPath);
    if (!host) return nullptr;
    int fd = open(host->c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "a");
    if (!fp) close(fd);
    return fp;
}

int WriteErrorLogLocked(const std::string& text)
{
    if (s_nErrorLogEnable == 0) return 0;
    FILE* fp;
    if (!s_bErrorLogOpened) {
        s_bErrorLogOpened = true;
        fp = OpenLog(s_strErrorLogPath, "w");
        InvalidatePathCache();
    } else {
        fp = OpenLog(s_strErrorLogPath, "a");
    }
    if (!fp) return 0;
    bool ok = WriteLine(fp, text);
    std::fclose(fp);
    return ok ? 1 : 0;
}

// A report log that exists and cannot take a line (a full disk, taken away from the
// program's user) is said once on stderr; one deleted while the program runs takes
// its later lines with it, silently.
void SayReportLogFailureLocked(int error)
{
    if (error != ENOENT && !s_strReportLogPath.empty()) SayWriteFailureOnce(s_strReportLogPath, error);
}

// A line (Shift-JIS, or UTF-8 already when utf8) at the report log's end: 1 written,
// 0 not written to the log that opened, -1 no log to write to.
int AppendReportLineLocked(const std::string& text, bool utf8)
{
    if (s_strReportLogPath.empty()) return -1;
    FILE* fp = OpenReportLogForAppend();
    if (!fp) {
        SayReportLogFailureLocked(errno);
        return -1;
    }
    const bool ok = utf8 ? WriteUtf8Line(fp, text) : WriteLine(fp, text);
    const int error = errno;
    std::fclose(fp);
    if (!ok) SayReportLogFailureLocked(error);
    return ok ? 1 : 0;
}

int AppendReportLine(const std::string& text, bool copyToErrorLog)
{
    WriteDeferredLibraryLines();
    std::lock_guard<std::mutex> lock(s_LogMutex);
    const int written = AppendReportLineLocked(text, false);
    if (written < 0) return 0;
    if (copyToErrorLog) WriteErrorLogLocked(text);
    // What the libraries said before there was a log follows the log's first line
    // (the version).
    std::vector<std::string> kept;
    kept.swap(s_vKeptLibraryLines);
    for (const std::string& line : kept) AppendReportLineLocked(line, true);
    return written;
}

// A library's line, kept while the report log has none of the program's yet.
void AppendLibraryLine(const std::string& utf8)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    if (s_strReportLogPath.empty() || !s_vKeptLibraryLines.empty()) {
        if (s_vKeptLibraryLines.size() <= kMaxLibraryMessages) s_vKeptLibraryLines.push_back(utf8);
        return;
    }
    AppendReportLineLocked(utf8, true);
}

} // namespace

int OpenReportLog(const std::string& path, bool keepLines)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    FILE* fp = OpenLog(path, keepLines ? "a" : "w");
    if (!fp) return 0;
    std::fclose(fp);
    InvalidatePathCache();
    s_strReportLogPath = path;
    return 1;
}

int AppendReportLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    return AppendReportLine(text, false);
}

int AppendReportLogErr(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatLine(format, args);
    va_end(args);
    return AppendReportLine(text, true);
}

int AppendReportLogBox(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatLine(format, args);
    va_end(args);
    // The box waits for the user, so it is shown after the line is on disk and the
    // lock is released; other threads keep logging meanwhile.
    if (AppendReportLine(text, true) == 0) return 0;
    s_uErrorBoxes.fetch_add(1);
    MesBox(text, kErrorCaption, MB_OK);
    return 1;
}

int AppendReportLogText(const std::string& text) { return AppendReportLine(text, false); }

const std::string& ReportLogPath() { return s_strReportLogPath; }

void SetErrorLog(int enable, const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_nErrorLogEnable = enable;
    s_strErrorLogPath = path;
}

int WriteErrorLog(const std::string& text)
{
    if (s_nErrorLogEnable == 0) return 0;
    std::lock_guard<std::mutex> lock(s_LogMutex);
    return WriteErrorLogLocked(text);
}

int WriteErrorLogText(const std::string& text) { return WriteErrorLog(text); }

int WriteErrorLogF(const char* format, ...)
{
    if (s_nErrorLogEnable == 0) return 0;
    va_list args;
    va_start(args, format);
    std::string text = FormatLine(format, args);
    va_end(args);
    return WriteErrorLog(text);
}

void FatalErrorLogF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatLine(format, args);
    va_end(args);
    EndRunWithError(text);
}

int ErrorLogEnable() { return s_nErrorLogEnable; }

void SetFullScreenBoxHook(FullScreenBoxHook hook)
{
    std::lock_guard<std::mutex> lock(s_HookMutex);
    s_FullScreenBoxHook = std::move(hook);
}

int MesBox(const std::string& text, const std::string& caption, int type)
{
    FullScreenBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(s_HookMutex);
        hook = s_FullScreenBoxHook;
    }
    if (hook) {
        if (auto result = hook(text, caption, type)) return *result;
    }
    return ShowMessageBox(text, caption, type);
}

int ErrorBox(const std::string& text)
{
    // The error stays in the report log whether or not anyone saw the box.
    AppendReportLine(text, false);
    return ShowErrorBoxOnly(text);
}

int ShowErrorBoxOnly(const std::string& text)
{
    s_uErrorBoxes.fetch_add(1);
    return MesBox(text, kErrorCaption, MB_OK);
}

uint64_t ErrorBoxCount() { return s_uErrorBoxes.load(); }

std::string VFormatLine(const char* format, va_list args) { return FormatLine(format, args); }

int ErrorBoxF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatLine(format, args);
    va_end(args);
    return ErrorBox(text);
}

int DebugBoxF(const char* format, ...)
{
    if (s_nErrorLogEnable == 0) return 0;
    va_list args;
    va_start(args, format);
    std::string text = FormatLine(format, args);
    va_end(args);
    return ErrorBox(text);
}

void OutOfMemoryError()
{
    ErrorBox("メモリが不足しています！");
    RequestClose(true);
}

void ResetLogsForTest()
{
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        s_strReportLogPath.clear();
        s_strErrorLogPath.clear();
        s_nErrorLogEnable = 0;
        s_bErrorLogOpened = false;
        s_vKeptLibraryLines.clear();
    }
    s_LibraryLines.Reset();
    std::lock_guard<std::mutex> lock(s_SaidMutex);
    s_SaidFiles.clear();
}

void LogLibraryMessage(const char* source, const std::string& text)
{
    // One line: the libraries end their messages with line feeds, and some hold more.
    std::string line = std::string(source) + " : ";
    for (const char c : text) line += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (const std::optional<std::string> admitted = s_LibraryLines.Admit(line)) AppendLibraryLine(*admitted);
}

void LogLibraryMessageDeferred(const char* source, const char* kind, const char* text)
{
    for (sDeferredLibraryLine& slot : s_DeferredLines) {
        int expected = 0;
        if (!slot.nState.compare_exchange_strong(expected, 1, std::memory_order_acquire)) continue;
        CopyBounded(slot.szSource, sizeof slot.szSource, source);
        const size_t kindLength = std::strlen(kind);
        CopyBounded(slot.szText, sizeof slot.szText, kind);
        if (kindLength + 2 < sizeof slot.szText) CopyBounded(slot.szText + kindLength, sizeof slot.szText - kindLength, ": ");
        const size_t used = std::strlen(slot.szText);
        CopyBounded(slot.szText + used, sizeof slot.szText - used, text);
        slot.nState.store(2, std::memory_order_release);
        return;
    }
}

namespace {
void WriteDeferredLibraryLines()
{
    for (sDeferredLibraryLine& slot : s_DeferredLines) {
        int expected = 2;
        if (!slot.nState.compare_exchange_strong(expected, 1, std::memory_order_acquire)) continue;
        const std::string source = slot.szSource;
        const std::string text = slot.szText;
        slot.nState.store(0, std::memory_order_release);
        LogLibraryMessage(source.c_str(), text);
    }
}
} // namespace

void SayWriteFailureOnce(const std::string& file, int error)
{
    std::lock_guard<std::mutex> lock(s_SaidMutex);
    if (!s_SaidFiles.insert(file).second) return;
    char reason[256];
    const char* text = strerror_r(error, reason, sizeof reason);
    std::fprintf(stderr, "trelvane: cannot write %s (%s)\n", SjisToUtf8Lossy(file).c_str(), text);
    std::fflush(stderr);
}

void SayKeptUnreadable(const std::string& file, const std::string& kept)
{
    AppendReportLog("%s は読み込めないため %s として残しました", file.c_str(), kept.c_str());
    std::fprintf(stderr, "trelvane: %s could not be read: kept as %s\n", SjisToUtf8Lossy(file).c_str(),
                 SjisToUtf8Lossy(kept).c_str());
    std::fflush(stderr);
}

void LogUnconnectedOnce(std::atomic<bool>& logged, const char* what)
{
    if (logged.exchange(true)) return;
    AppendReportLog("Not connected: %s", what);
    WriteErrorLogF("Not connected: %s", what);
}

} // namespace tv
