#include "shell/win_main.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/dialog_host.h"
#include "base/host_path.h"
#include "base/message_box.h"
#include "base/instance_lock.h"
#include "base/presenter.h"
#include "base/thread_context.h"
#include "base/window.h"
#include "base/window_messages.h"
#include "shell/app_version.h"
#include "kernel/close_request.h"
#include "kernel/game_loop.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "kernel/run_end.h"
#include "shell/system_report.h"
#include "shell/main_window.h"
#include "shell/services.h"
#include "shell/start_up.h"
#include "kernel/thread.h"

namespace tv {
namespace {
extern "C" void OnCloseSignal(int) { RaiseCloseSignal(); }

// The answer to a second start: ask the running copy to close and wait for its
// lock, or give up. true when this copy holds the lock afterwards; failed is set when
// the running copy could not be closed (an error, not the player's choice).
bool TakeOverFromRunningCopy(cInstanceLock& lock, const std::string& lockPath,
                             const std::string& root, bool& failed)
{
    failed = false;
    int answer = MesBox("既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nWould you "
                        "like to restart the game?",
                        "二重起動", MB_YESNO);
    // Whoever started this copy from a terminal, or reads the log later, learns why it
    // stopped or what became of the running one.
    const char* choice = answer == IDYES ? "restart it" : "do not start";
    AppendReportLog("another copy runs on this game folder: %s", choice);
    std::fprintf(stderr, "trelvane: another copy runs on the game folder %s: %s\n", root.c_str(), choice);
    if (answer != IDYES) return false;
    eAskCloseResult asked = AskRunningCopyToClose(lockPath, root);
    if (asked == eAskCloseResult::Asked || asked == eAskCloseResult::NoHolder) {
        // A close request of our own ends the wait: this copy then simply stops.
        cInstanceLock::eResult r =
            lock.AcquireWithin(lockPath, root, kRunningCopyCloseBoundMs, CloseSignalPending);
        if (r == cInstanceLock::eResult::Acquired) return true;
        if (r == cInstanceLock::eResult::Stopped) {
            TakeCloseSignal();   // this copy simply stops
            AppendReportLog("closed while waiting for the running copy");
            return false;
        }
    }
    AppendReportLogErr("running copy did not close (%d)", static_cast<int>(asked));
    MesBox("プログラムの終了に失敗しました。", "二重起動", MB_OK);
    failed = true;
    return false;
}

// The UI message loop: window events, the workers' sends, posted messages and the
// newest frame, until the quit of the main window.
int RunUiLoop(cPlatformWindow& window, const sLaunchOptions& options)
{
    std::vector<sWindowEvent> events;
    bool selfClosed = false;
    for (;;) {
        TakeCloseSignal();
        events.clear();
        if (window.Exists()) window.PollEvents(events);
        for (const sWindowEvent& e : events) g_MainWindow.Dispatch(e.uMessage, e.wParam, e.lParam);
        bool busy = !events.empty();
        busy |= ServeUiSends() > 0;
        ThreadMessage msg;
        while (PeekThreadMessage(msg, true)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            DispatchThreadMessage(msg);
            busy = true;
        }
        if (window.Exists()) window.ServeFrames();
        g_MainWindow.ServeDeferredClose();
        if (!selfClosed && options.nFrames > 0 &&
            g_uFramesPresented.load() >= static_cast<uint64_t>(options.nFrames)) {
            selfClosed = true;
            RequestUnaskedClose();
        }
        if (!busy && window.Exists()) window.WaitEvents(g_bActive.load() ? 5 : 50);
    }
}
} // namespace

bool ParseLaunchOptions(int argc, const char* const* argv, sLaunchOptions& out, std::string& error)
{
    out = sLaunchOptions{};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (std::strcmp(arg, "--game-dir") == 0) {
            const char* v = value(arg);
            if (!v) return false;
            out.strGameDir = v;
        } else if (std::strcmp(arg, "--headless") == 0) {
            out.bHeadless = true;
        } else if (std::strcmp(arg, "--from-editor") == 0) {
            out.bFromEditor = true;
        } else if (std::strcmp(arg, "--frames") == 0) {
            const char* v = value(arg);
            if (!v) return false;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            // A count of 0 would close nothing: it is refused like a negative one (the
            // run that plays on is the one without --frames).
            if (end == v || *end != '\0' || n < 1 || n > 100000000) {
                error = std::string("--frames takes a count of 1 or more, not \"") + v + "\"";
                return false;
            }
            out.nFrames = static_cast<int>(n);
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            const char* v = value(arg);
            if (!v) return false;
            const char* colon = std::strchr(v, ':');
            char* end = nullptr;
            const long long n = colon ? std::strtoll(v, &end, 10) : 0;
            if (!colon || end != colon || n < 1 || n > 100000000 || colon[1] == '\0') {
                error = std::string("--screenshot takes FRAME:FILE, not \"") + v + "\"";
                return false;
            }
            out.vScreenshots.push_back({static_cast<uint64_t>(n), std::string(colon + 1)});
        } else if (arg[0] == '-' && arg[1] == '-') {
            error = std::string("unknown option ") + arg;
            return false;
        } else if (out.strStageFile.empty()) {
            out.strStageFile = arg;
        }
    }
    return true;
}

void InstallCloseSignals()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnCloseSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void RaiseCloseSignalForTest() { RaiseCloseSignal(); }

namespace {
// What an end without the window says: on stderr, first in the report log and last in
// it once the shut-down has run.
struct sLostDisplayTexts {
    const char* szStderr;
    const char* szLog;
    const char* szShutDown;
};

void EndRunWithoutDisplay(const sLostDisplayTexts& texts, const std::string& what)
{
    static std::atomic<bool> s_bEnding{false};
    if (s_bEnding.exchange(true)) return;
    std::fprintf(stderr, texts.szStderr, what.c_str());
    std::fflush(stderr);
    AppendReportLogErr(texts.szLog, what.c_str());
    NoteRunFailed();
    // Nothing may be shown any more: a box or dialog goes to stderr with its default.
    SetWindowMessageBox(nullptr);
    SetMessageBoxBackend(nullptr);
    SetDialogHost(nullptr);
    // This thread never returns into what it was serving (a dialog for the game
    // thread, say): that thread can be stopped although its request never ends.
    AbandonUiServices();
    g_MainWindow.CloseWithoutDisplay();
    JoinAllThreadsForShutdown();
    EndAtOnceIfAThreadRuns();
    ShutDown();
    AppendReportLogText(texts.szShutDown);
}
} // namespace

void EndAtOnceIfAThreadRuns()
{
    if (!MustHardExit()) return;
    const int code = HasRunFailed() ? kExitFailure : 0;
    AppendReportLog("Close : a thread did not stop; the program ends at once");
    std::fprintf(stderr, "trelvane: a thread did not stop when the game closed; the program ends at once "
                         "(status %d)\n", code);
    HardExit(code);
}

void EndRunForLostDisplay(const std::string& what)
{
    EndRunWithoutDisplay({"trelvane: the display was lost (%s); the game is closed\n",
                          "Close : the display was lost (%s)", "Close : shut down after the display's loss"},
                         what);
}

void EndRunForLostWindow(const std::string& what)
{
    EndRunWithoutDisplay({"trelvane: the game window was destroyed (%s); the game is closed\n",
                          "Close : the game window was destroyed (%s)", "Close : shut down after the window's loss"},
                         what);
}

int WinMain(const sLaunchOptions& options, cPlatformWindow& window, cPresenter& presenter)
{
    if (!options.strGameDir.empty()) {
        if (chdir(options.strGameDir.c_str()) != 0) {
            std::fprintf(stderr, "trelvane: cannot enter the game folder %s: %s\n",
                         options.strGameDir.c_str(), std::strerror(errno));
            return kExitFailure;
        }
    }
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) {
        std::fprintf(stderr, "trelvane: the game folder cannot be named: %s\n", std::strerror(errno));
        return kExitFailure;
    }
    SetGameRoot(cwd);

    SetErrorLog(0, "EC_Game.txt");
    // The running copy is looked for before the report log is made: a second start must
    // not wipe the lines of the copy that runs (its errors among them). Its own lines
    // follow them then.
    cInstanceLock lock;
    std::string root = CanonicalFolder(cwd);
    std::string lockPath = InstanceLockPath(root);
    const cInstanceLock::eResult held = lock.TryAcquire(lockPath, root);
    std::string reportPath = "Report_Game.txt";
    ToAbsolutePath(reportPath);
    if (!OpenReportLog(reportPath, held == cInstanceLock::eResult::HeldElsewhere)) {
        // Nothing can be saved here either: the player learns which folder and why.
        const int error = errno;
        std::fprintf(stderr,
                     "trelvane: cannot write the report log %s (%s): the game folder %s must be writable "
                     "(it keeps the report log and the saves in user_data)\n",
                     reportPath.c_str(), std::strerror(error), cwd);
        return kExitFailure;
    }
    AppendReportLog("App : ver %s", kAppVersionText);
    g_bFromEditor = options.bFromEditor ? 1 : 0;

    // The boxes from here on are the program's own, also those before the game window.
    ConnectBoxes();
    auto leaveEarly = [](int code) {
        DisconnectServices();
        return code;
    };
    switch (held) {
    case cInstanceLock::eResult::Acquired: break;
    case cInstanceLock::eResult::HeldElsewhere: {
        bool failed = false;
        if (!TakeOverFromRunningCopy(lock, lockPath, root, failed)) return leaveEarly(failed ? kExitFailure : 0);
        break;
    }
    case cInstanceLock::eResult::Stopped:   // only a waiting acquire stops
    case cInstanceLock::eResult::Error:
        // Without a lock file the check cannot be made; one copy more is the lesser harm.
        AppendReportLogErr("instance lock %s could not be taken", lockPath.c_str());
        break;
    }
    WriteSystemReport(window);

    if (!g_MainWindow.Create(&window)) {
        ErrorBox("ウインドウが生成出来ません！");
        return leaveEarly(kExitFailure);
    }
    g_MainWindow.CentreOnDesktop();
    if (g_bFromEditor) g_MainWindow.NotifyEditorStart();

    TakeCloseSignal();
    // The window thread's services first: the drawing-mode question of start-up
    // already goes through them.
    ConnectUiServices();
    if (!StartUp(options.strStageFile, window, presenter)) {
        // Shown while the window still exists.
        ExplainFailedRunIfSilent();
        JoinAllThreadsForShutdown();
        EndAtOnceIfAThreadRuns();
        if (!g_MainWindow.IsDestroyed()) g_MainWindow.Destroy();
        ShutDown();
        if (g_bFromEditor) g_MainWindow.NotifyEditor(0);
        // A close or the player's cancel during start-up is no failure.
        return HasRunFailed() ? kExitFailure : 0;
    }

    g_bStarted = 1;
    if (thGame.Start(GameLoop, nullptr) == 0) {
        AppendReportLogErr("thGame could not be started");
        ErrorBox("ゲームスレッドを開始できません！");
        g_MainWindow.Destroy();
        ShutDown();
        return kExitFailure;
    }
    // The game thread's queue exists before it runs, so one post is enough.
    thGame.Post(WM_APP, 0, 0);

    int code = RunUiLoop(window, options);

    // Every worker is stopped by the close; this only makes sure of it.
    JoinAllThreadsForShutdown();
    EndAtOnceIfAThreadRuns();
    ShutDown();
    return HasRunFailed() && code == 0 ? kExitFailure : code;
}

} // namespace tv
