/*
 * Exercises the report log, the diagnostic log and the message boxes together, because one call
 * may feed all three. Text comes in as Shift-JIS; boxes receive it unchanged and the logs store it
 * as UTF-8. The report line goes first, and when it fails the combined calls drop the diagnostic
 * copy and the box. The diagnostic log works only after SetErrorLog turns it on, but a fatal error
 * requests the close either way. Scripted boxes record what would have been shown and supply the
 * answers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "support/scripted_message_box.h"
#include "kernel/close_request.h"
#include "kernel/log.h"
#include "support/logged_fixture.h"
#include "support/temp_dir.h"
#include "support/u8.h"

namespace tv {
using test::U8;

// The base fixture provides an open report log and the scripted boxes; a test that wants the
// diagnostic log turns it on itself.
class LogTest : public test::cLoggedGameRootFixture {
protected:
    std::string Diagnostic() const { return m_Dir.ReadFile("EC_Game.txt"); }
};

TEST_F(LogTest, ReportLogStartsEmptyAndTakesUtf8Lines)
{
    m_Dir.WriteFile("Report_Game.txt", "from the last run\r\n");
    // The name differs in case from the file on disk, yet the existing file is the one emptied.
    ASSERT_EQ(1, OpenReportLog("report_game.TXT"));   // truncates the existing file
    EXPECT_EQ("", Report());
    EXPECT_EQ(1, AppendReportLog("App : ver %s", "870"));
    // This variant takes plain text, not a format, so the closing "%" must arrive as it is.
    EXPECT_EQ(1, AppendReportLogText("読み込み 100%"));
    EXPECT_EQ("App : ver 870\n" + U8(u8"読み込み 100%") + "\n", Report());
    EXPECT_EQ(0, OpenReportLog("no_folder\\Report_Game.txt"));
}

TEST_F(LogTest, DisabledDiagnosticLogIsSilentButFatalStillCloses)
{
    SetErrorLog(0, "EC_Game.txt");
    EXPECT_EQ(0, WriteErrorLog("line"));
    EXPECT_EQ(0, WriteErrorLogText("line"));
    EXPECT_EQ(0, WriteErrorLogF("%d", 1));
    EXPECT_EQ(0, DebugBoxF("debug %d", 1));
    EXPECT_EQ(1, AppendReportLogErr("report %d", 2));   // the report part still works
    EXPECT_FALSE(m_Dir.Exists("EC_Game.txt"));
    EXPECT_EQ(0u, m_pBoxes->Count());
    EXPECT_FALSE(IsCloseRequested());
    // The fatal flag must be set even though the line itself has nowhere to go.
    FatalErrorLogF("%s", "thrown text");
    EXPECT_TRUE(IsFatalCloseRequested());
    EXPECT_FALSE(m_Dir.Exists("EC_Game.txt"));
}

TEST_F(LogTest, FirstDiagnosticLineTruncatesLaterLinesAppend)
{
    // Enabling the log does not touch the old file; the first line written replaces its contents,
    // and the ones after it append.
    m_Dir.WriteFile("EC_Game.txt", "stale run\n");
    SetErrorLog(1, "EC_Game.txt");
    EXPECT_EQ(1, ErrorLogEnable());
    EXPECT_EQ(1, WriteErrorLog("one"));
    EXPECT_EQ(1, WriteErrorLogF("two %d", 2));
    FatalErrorLogF("%s", "50% done");
    EXPECT_EQ("one\ntwo 2\n50% done\n", Diagnostic());
    EXPECT_TRUE(IsFatalCloseRequested());
    // A deleted diagnostic log comes back with the next line ("at").
    std::filesystem::remove(m_Dir.Path() / "EC_Game.txt");
    // Unlike the report log, which stays gone once deleted, this one is created again, and holds
    // only the new line.
    EXPECT_EQ(1, WriteErrorLog("three"));
    EXPECT_EQ("three\n", Diagnostic());
}

TEST_F(LogTest, TextsWithPercentSignsReachLogAndBoxUnchanged)
{
    SetErrorLog(1, "EC_Game.txt");
    // The file name brings its own "%d%s" into the finished text. If a later stage used that text
    // as a format again, it would read arguments that were never passed.
    EXPECT_EQ(1, AppendReportLogBox("%s の読み込みに失敗しました！", "bmp\\a%d%s.bmp"));
    const std::string sjis = "bmp\\a%d%s.bmp の読み込みに失敗しました！";
    const std::string utf8 = U8(u8"bmp\\a%d%s.bmp の読み込みに失敗しました！") + "\n";
    EXPECT_EQ(utf8, Report());
    EXPECT_EQ(utf8, Diagnostic());
    auto boxes = m_pBoxes->Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(sjis, boxes[0].m_strText);
    EXPECT_EQ("エラー", boxes[0].m_strCaption);
    EXPECT_EQ(MB_OK, boxes[0].m_nType);
}

TEST_F(LogTest, DeletedReportLogSilencesReportErrAndBoxVariants)
{
    SetErrorLog(1, "EC_Game.txt");
    std::filesystem::remove(m_Dir.Path() / "Report_Game.txt");
    EXPECT_EQ(0, AppendReportLog("lost %d", 1));
    EXPECT_EQ(0, AppendReportLogText("lost"));
    // The report part fails first, and the Err and Box variants then stop: no diagnostic line, no
    // box, result 0.
    EXPECT_EQ(0, AppendReportLogErr("lost %d", 2));
    EXPECT_EQ(0, AppendReportLogBox("lost %d", 3));
    EXPECT_FALSE(m_Dir.Exists("Report_Game.txt"));   // "rt+" never recreates it
    EXPECT_FALSE(m_Dir.Exists("EC_Game.txt"));       // the diagnostic copies went too
    EXPECT_EQ(0u, m_pBoxes->Count());
}

TEST_F(LogTest, FormattedLinesAreCutAtACharacterBoundary)
{
    std::string long600;
    for (int i = 0; i < 600; ++i) long600 += "ア";   // 1200 bytes
    EXPECT_EQ(IDOK, ErrorBoxF("%s", long600.c_str()));
    // "x" and 511 two-byte characters make 1 + 1022 = 1023 bytes, exactly the limit, so this line
    // keeps as many characters as the box did without the prefix.
    EXPECT_EQ(1, AppendReportLogErr("x%s", long600.c_str()));
    auto boxes = m_pBoxes->Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(long600.substr(0, 1022), boxes[0].m_strText);   // 1023 would split a character
    // The box's text went to the report log first (an error box's always does), cut the
    // same way: 511 characters (UTF-8) and "\n".
    const std::string report = Report();
    const size_t x = report.find('x');
    ASSERT_NE(std::string::npos, x);
    // In UTF-8 each of these characters takes three bytes, so the box's line is 511 * 3 bytes and
    // a newline, and "x" starts right after it.
    EXPECT_EQ(511u * 3u + 1u, x);
    std::string line = report.substr(x);
    EXPECT_EQ(1u + 511u * 3u + 1u, line.size());   // "x" + 511 characters (UTF-8) + "\n"
    // Half a character left by the cut would have been converted to the replacement character.
    EXPECT_EQ(std::string::npos, line.find(U8(u8"\uFFFD")));
    // The plain report line is not bounded.
    std::string big(3000, 'b');
    EXPECT_EQ(1, AppendReportLog("%s", big.c_str()));
    EXPECT_NE(std::string::npos, Report().find(big + "\n"));
}

TEST_F(LogTest, BoxesGoThroughTheFullScreenHookWhenItTakesThem)
{
    m_pBoxes->PushAnswer(IDYES);
    // Shown before the hook is installed, so it goes straight to the scripted boxes and takes the
    // pushed answer.
    EXPECT_EQ(IDYES, MesBox("続けますか？", "確認", MB_YESNO));
    int hookCalls = 0;
    bool fullScreen = true;
    // An answer from the hook means the box has been dealt with; an empty result passes it on to
    // the normal box. Both error boxes call the hook, but only the second is recorded.
    SetFullScreenBoxHook([&](const std::string& text, const std::string& caption, int type) -> std::optional<int> {
        ++hookCalls;
        EXPECT_EQ("エラー", caption);
        EXPECT_EQ(MB_OK, type);
        (void)text;
        if (!fullScreen) return std::nullopt;
        return IDOK;
    });
    EXPECT_EQ(IDOK, ErrorBox("full screen"));
    fullScreen = false;
    EXPECT_EQ(IDOK, ErrorBox("windowed"));
    EXPECT_EQ(2, hookCalls);
    auto boxes = m_pBoxes->Boxes();
    ASSERT_EQ(2u, boxes.size());   // the yes/no box and the windowed one
    EXPECT_EQ("windowed", boxes[1].m_strText);
}

TEST_F(LogTest, DebugBoxOnlyWhenEnabledAndOutOfMemoryCloses)
{
    SetErrorLog(1, "EC_Game.txt");
    // With the diagnostic log on, the debug box really appears; with it off the same call returns
    // 0 and shows nothing.
    EXPECT_EQ(IDOK, DebugBoxF("v=%d", 5));
    OutOfMemoryError();
    auto boxes = m_pBoxes->Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("v=5", boxes[0].m_strText);
    EXPECT_EQ("メモリが不足しています！", boxes[1].m_strText);
    EXPECT_EQ("エラー", boxes[1].m_strCaption);
    EXPECT_TRUE(IsFatalCloseRequested());
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole)
{
    SetErrorLog(1, "EC_Game.txt");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) AppendReportLogErr("thread %d line %d ソフト表示", t, i);
        });
    for (auto& th : threads) th.join();
    for (const std::string& text : {Report(), Diagnostic()}) {
        std::istringstream in(text);
        std::string line;
        int count = 0;
        while (std::getline(in, line)) {
            ++count;
            int t = -1, i = -1;
            // The two numbers are read back and the whole line rebuilt from them, so text mixed in
            // from another thread shows up as a difference. Four threads of 50 lines must leave
            // 200 in each log.
            ASSERT_EQ(2, std::sscanf(line.c_str(), "thread %d line %d", &t, &i)) << line;
            EXPECT_EQ("thread " + std::to_string(t) + " line " + std::to_string(i) + U8(u8" ソフト表示"), line);
        }
        EXPECT_EQ(200, count);
    }
}

// A second copy starting meanwhile truncates the log; the lines that follow land at
// the new end, never past it with a hole of zero bytes before them.
TEST_F(LogTest, LogTruncatedByAnotherCopyGetsNoHoles)
{
    std::filesystem::path path = m_Dir.Path() / "Report_Game.txt";
    std::atomic<bool> done{false};
    std::atomic<int> holes{0};
    std::thread other([&] {
        while (!done.load()) {
            // The check comes before the truncation, which would wipe out any hole. A writer that
            // kept its old position would write past the new end, and the gap would read as zero
            // bytes.
            if (Report().find('\0') != std::string::npos) ++holes;
            std::filesystem::resize_file(path, 0);
        }
    });
    for (int i = 0; i < 2000; ++i) AppendReportLog("line %d with some words to take time", i);
    done = true;
    other.join();
    // Written after the other thread has ended, so nothing can truncate it; its five bytes,
    // newline included, must end the file.
    AppendReportLog("last");
    std::string text = Report();
    EXPECT_EQ(0, holes.load());
    EXPECT_EQ(std::string::npos, text.find('\0'));
    EXPECT_EQ(text.size() - 5, text.rfind("last\n"));
}

// A full disk (here /dev/full: every write fails with ENOSPC) leaves the log empty and
// the player is told once on stderr; a log deleted while the program runs is lost
// silently, as before.
TEST_F(LogTest, ReportLogThatCannotBeWrittenIsSaidOnceOnStderr)
{
    testing::internal::CaptureStderr();
    // Opening succeeds here, as the device refuses only the writes; the failure first shows at the
    // line after.
    ASSERT_EQ(1, OpenReportLog("/dev/full"));
    EXPECT_EQ(0, AppendReportLog("App : ver %s", "870"));
    EXPECT_EQ(0, AppendReportLogErr("lost %d", 2));
    // An error box is shown even when its report line is lost, unlike AppendReportLogBox on a
    // deleted log.
    EXPECT_EQ(IDOK, ErrorBox("still shown"));
    EXPECT_EQ(0, AppendReportLogText("lost"));
    // (The box is echoed on stderr too.)
    std::string err = testing::internal::GetCapturedStderr();
    const std::string said = "trelvane: cannot write /dev/full (No space left on device)\n";
    // The message must be the very first output, and the second search starts behind it, so a
    // repeat from the later failed lines would be found.
    EXPECT_EQ(0u, err.find(said)) << err;
    EXPECT_EQ(std::string::npos, err.find("cannot write", said.size())) << err;
    EXPECT_EQ(1u, m_pBoxes->Count());

    ResetLogsForTest();
    ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    std::filesystem::remove(m_Dir.Path() / "Report_Game.txt");
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, AppendReportLog("lost"));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

// What the libraries say (the sound system's search for a device, the synthesizer's
// complaints) goes to the report log, also when it comes before the log exists; a
// message repeated (every frame, say) is written once, and only so many are.
TEST_F(LogTest, LibraryMessagesGoToTheReportLogOnceEach)
{
    // Leaves no report log open, so the messages that follow have to be held until there is one.
    ResetLogsForTest();
    testing::internal::CaptureStderr();
    LogLibraryMessage("ALSA", "pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n");
    LogLibraryMessage("ALSA", "pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n");
    LogLibraryMessage("FluidSynth", "error: Not a RIFF file\nsecond line");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    AppendReportLog("App : ver %s", "870");
    LogLibraryMessage("X", "BadWindow (invalid Window parameter)");
    // Already held and written once, so this repeat adds nothing even though the log is now open.
    LogLibraryMessage("FluidSynth", "error: Not a RIFF file\nsecond line");
    // The held messages come after the first ordinary line and before the one from X, in their
    // order of arrival. A newline inside a message becomes a space and one at its end is dropped,
    // so each takes one line.
    EXPECT_EQ("App : ver 870\n"
              "ALSA : pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n"
              "FluidSynth : error: Not a RIFF file second line\n"
              "X : BadWindow (invalid Window parameter)\n",
              Report());

    ResetLogsForTest();
    ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    EXPECT_EQ(1, AppendReportLog("App : ver %s", "870"));
    for (size_t i = 0; i < kMaxLibraryMessages + 10; ++i) LogLibraryMessage("ALSA", "message " + std::to_string(i));
    std::istringstream in(Report());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The App line, the accepted messages and one closing notice make kMaxLibraryMessages + 2
    // lines. As the App line has index 0, the last accepted message stands at index
    // kMaxLibraryMessages.
    ASSERT_EQ(kMaxLibraryMessages + 2, lines.size());
    EXPECT_EQ("ALSA : message " + std::to_string(kMaxLibraryMessages - 1), lines[kMaxLibraryMessages]);
    EXPECT_EQ("Libraries : further messages are left out", lines.back());
}

TEST(MessageBoxDefault, AnswersCautiously)
{
    // With no backend nobody can be asked: the text goes to stderr in UTF-8 and the default answer
    // is returned.
    SetMessageBoxBackend(nullptr);
    // OK is the answer only where it is the sole button; a question gets No or Cancel, so nothing
    // is agreed to unasked. The icon flag must not affect the choice.
    EXPECT_EQ(IDOK, DefaultBoxAnswer(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(IDNO, DefaultBoxAnswer(MB_YESNO));
    EXPECT_EQ(IDCANCEL, DefaultBoxAnswer(MB_OKCANCEL));
    testing::internal::CaptureStderr();
    EXPECT_EQ(IDNO, ShowMessageBox("終了しますか？", "確認", MB_YESNO));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find(U8(u8"終了しますか？")));
}

} // namespace tv
