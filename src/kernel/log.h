#pragma once
// The report log ("Report_Game.txt"), the diagnostic log ("EC_Game.txt") and the
// error boxes. Texts are Shift-JIS in memory; the files are written in UTF-8 with
// line feeds. Every function may be called from any thread.
#include <atomic>
#include <cstdarg>
#include <functional>
#include <optional>
#include <cstdint>
#include <string>

#include "base/message_box.h"

namespace tv {

// Report log. The Err, Box and error-box variants format into at most 1023 bytes (cut
// at a character boundary) and write the text as it is, so a '%' in a name reaches the
// log unchanged. When the report log no longer exists (deleted while running) the line
// is lost, and so are the diagnostic copy and the box of the Err and Box variants.
// The Box variant shows its box after the line is written and the log lock released.
// "wt" then close, remembering the path; keepLines: "at" instead, so that the lines
// already there (a running copy's) stay.
int OpenReportLog(const std::string& path, bool keepLines = false);
int AppendReportLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
int AppendReportLogErr(const char* format, ...) __attribute__((format(printf, 1, 2)));
int AppendReportLogBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int AppendReportLogText(const std::string& text);           // one line, written as it is
const std::string& ReportLogPath();

// A message of a library the program runs on (the sound system, the synthesizer and
// what it stands on, the X library) that would otherwise reach stderr: one report-log
// line "<source> : <text>". Before the report log is open the lines are kept (at most
// kMaxLibraryMessages) and written after the program's first line in it (the version
// line, so that it stays the log's first). A text already written
// is not written again; past kMaxLibraryMessages distinct texts one more line says
// that the rest are left out. Any thread.
constexpr size_t kMaxLibraryMessages = 64;
void LogLibraryMessage(const char* source, const std::string& text);

// The same from where the program may not wait, allocate or write a file (the audio
// callback, where the synthesizer warns of an instrument it lacks): the line is copied
// into one of kDeferredLibrarySlots fixed slots, without a lock, and written by the
// next report-log line of another thread (the close writes some at the latest). When
// every slot is taken the line is dropped.
constexpr size_t kDeferredLibrarySlots = 16;
void LogLibraryMessageDeferred(const char* source, const char* kind, const char* text);

// A file of the program's that cannot be written (a full disk, a folder that became
// read-only): one line on stderr per file and run, "trelvane: cannot write <file>
// (<reason>)", so that a player who runs it from a terminal learns that the report
// log or a save is not kept. file is a game path (Shift-JIS) or a host path; error an
// errno value. The report log's own failures are said here by its writer. Any thread.
void SayWriteFailureOnce(const std::string& file, int error);

// A file of the player's that could not be read, kept under another name just before
// a write replaced it: one report-log line "<file> は読み込めないため <kept> として残しました"
// and one stderr line "trelvane: <file> could not be read: kept as <kept>", so that the
// player learns where it went. Both are game paths. Any thread.
void SayKeptUnreadable(const std::string& file, const std::string& kept);

// Diagnostic log: silent while the enable value is 0.
void SetErrorLog(int enable, const std::string& path);
int WriteErrorLog(const std::string& text);
int WriteErrorLogText(const std::string& text);
int WriteErrorLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A fault that ends the run: the text goes the way of every error end (the report
// log, the diagnostic log, its box and stderr, kernel/run_end.h), then the close.
void FatalErrorLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ErrorLogEnable();

// A service interface used while nothing is connected to it: the first use per flag
// writes one line naming it to the report log and the diagnostic log; later uses are
// quiet. The caller then does nothing and answers failure, never success.
void LogUnconnectedOnce(std::atomic<bool>& logged, const char* what);

// Message boxes. Types and results as the system's boxes (base/message_box.h):
// MB_OK 0, MB_YESNO 4; results IDOK 1, IDYES 6, IDNO 7.
int MesBox(const std::string& text, const std::string& caption, int type);
// An error box (caption "エラー", MB_OK); its text is written to the report log too.
int ErrorBox(const std::string& text);
// The same box, counted like every error box, for a text already in the report log.
int ShowErrorBoxOnly(const std::string& text);
int ErrorBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text of ErrorBoxF and the Err and Box variants: printf-style, cut to 1023 bytes at
// a character boundary.
std::string VFormatLine(const char* format, va_list args);
// How many error boxes (ErrorBox, AppendReportLogBox) were asked for so far: start-up
// tells a step that failed with an error from one that a close stopped.
uint64_t ErrorBoxCount();
int DebugBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OutOfMemoryError();                                    // box, then a fatal close

// The graphics layer installs this once it is ready: it shows the box itself while the
// display is full screen and returns the result, or nullopt to leave the box to the
// box service. An empty function uninstalls.
using FullScreenBoxHook = std::function<std::optional<int>(const std::string& text,
                                                           const std::string& caption, int type)>;
void SetFullScreenBoxHook(FullScreenBoxHook hook);

// Tests only: forget both paths, the enable value and the diagnostic log's
// opened-once flag, the library messages (written and kept) and the files whose
// write failures were said.
void ResetLogsForTest();

} // namespace tv
