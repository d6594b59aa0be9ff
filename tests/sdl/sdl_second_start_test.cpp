// A second start of the program on a game folder that a copy already plays: its
// question comes before the game window exists, so the SDL host shows it in a small
// window of its own, drawn with the program's font as the boxes in the game window
// are, and the player answers it there by key or click.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/host_path.h"
#include "base/instance_lock.h"
#include "base/message_box.h"
#include "base/thread_context.h"
#include "hosts/headless/headless_presenter.h"
#include "hosts/headless/headless_window.h"
#include "kernel/log.h"
#include "kernel/thread.h"
#include "platform/audio/mixer.h"
#include "read_back_host.h"
#include "sdl_game_run.h"
#include "shell/scene_fixture.h"
#include "shell/services.h"
#include "shell/ui_canvas.h"
#include "shell/win_main.h"
#include "support/fake_font_engine.h"
#include "support/text_runs.h"
#include "support/u8.h"

namespace tv::test {

// The running copy: this test program started again with --running-copy DIR (so the
// second copy sees its own executable, as a player's second start does), playing the
// folder headless until it is asked to close.
int RunRunningCopy(const char* gameDir)
{
    sLaunchOptions options;
    options.strGameDir = gameDir;
    options.bHeadless = true;
    InstallCloseSignals();
    cFakeFontEngine fonts;
    gfx::SetFontEngine(&fonts);
    std::unique_ptr<cMixer> mixer = MakeMixer();
    SetMixer(mixer.get());
    cHeadlessWindow window;
    cHeadlessPresenter presenter;
    const int code = WinMain(options, window, presenter);
    if (MustHardExit()) HardExit(code);
    SetMixer(nullptr);
    gfx::SetFontEngine(nullptr);
    return code;
}

namespace {

pid_t StartRunningCopy(const std::string& gameDir)
{
    std::string self = "/proc/self/exe";
    char exe[4096];
    const ssize_t n = readlink(self.c_str(), exe, sizeof exe - 1);
    if (n <= 0) return -1;
    exe[n] = '\0';
    std::string flag = "--running-copy";
    std::string dir = gameDir;
    char* argv[] = {exe, flag.data(), dir.data(), nullptr};
    // Only system calls in the child: the test process has threads.
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0) _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(exe, argv);
        _exit(127);
    }
    return pid;
}

// The exit status of a child that ends within boundMs; -1 when it did not.
int WaitExit(pid_t pid, int boundMs)
{
    int status = 0;
    for (int waited = 0; waited < boundMs; ++waited) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        RealSleepMs(1);
    }
    return -1;
}

// The player at the box: once it was seen, answers it (on a thread of its own).
class cAnswerWhenSeen {
public:
    cAnswerWhenSeen(const std::atomic<bool>& seen, std::function<void()> answer)
        : m_Thread([this, &seen, answer] {
              for (int i = 0; i < 20000 && !m_bStop && !seen; ++i) RealSleepMs(1);
              if (seen) answer();
          })
    {
    }
    ~cAnswerWhenSeen() { Stop(); }
    cAnswerWhenSeen(const cAnswerWhenSeen&) = delete;
    cAnswerWhenSeen& operator=(const cAnswerWhenSeen&) = delete;
    void Stop()
    {
        m_bStop = true;
        if (m_Thread.joinable()) m_Thread.join();
    }

private:
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

class SdlSecondStart : public cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        std::string error;
        ASSERT_TRUE(cSdlWindow::InitVideo(error)) << error;
    }
};

struct sAnswerCase {
    const char* name;
    bool yes;   // answered Yes (Enter on the first button), else No (a click on いいえ)
};

TEST_F(SdlSecondStart, QuestionIsDrawnInAWindowOfItsOwnAndAnsweredThere)
{
    for (const sAnswerCase& c : {sAnswerCase{"Yes: the running copy ends, this one plays", true},
                                 sAnswerCase{"No: this one stops, the running copy plays on", false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        cSdlGameRun run("Direct3D=1\nWindowMode=1\nExit\n");
        const std::string root = CanonicalFolder(run.m_Dir.Path().string());
        const std::string lockPath = InstanceLockPath(root);
        const pid_t first = StartRunningCopy(run.m_Dir.Path().string());
        ASSERT_GT(first, 0);
        pid_t holder = 0;
        std::string holderRoot;
        for (int i = 0; i < 20000 && !(cInstanceLock::ReadHolder(lockPath, holder, holderRoot) && holder == first); ++i)
            RealSleepMs(1);
        ASSERT_EQ(first, holder);

        cSdlWindow window;
        std::atomic<bool> seen{false};
        std::atomic<bool> gameWindowThen{true};
        std::atomic<int> boxW{0}, boxH{0}, noX{0}, noY{0};
        std::atomic<SDL_Window*> shown{nullptr};
        cReadBackHost host(window, [&](const std::vector<uint32_t>& pixels, int width, SDL_Window* from) {
            // The question's lines in the program's font over はい and いいえ.
            const int full = cFakeFontEngine::FullWidth(kUiFontHeight);
            const int half = cFakeFontEngine::HalfWidth(kUiFontHeight);
            std::vector<int> xs;
            int y1 = 0, y2 = 0, y3 = 0, buttons = 0;
            if (!FindWordRuns(pixels, width, kUiText, {10 * full}, xs, y1) ||
                !FindWordRuns(pixels, width, kUiText, {21 * full}, xs, y2) ||
                !FindWordRuns(pixels, width, kUiText, {35 * half}, xs, y3) ||
                !FindWordRuns(pixels, width, kUiText, {2 * full, 3 * full}, xs, buttons) ||
                !(y1 < y2 && y2 < y3 && y3 < buttons))
                return;
            noX = xs[1];
            noY = buttons;
            boxW = width;
            boxH = static_cast<int>(pixels.size() / static_cast<size_t>(width));
            gameWindowThen = window.Exists();
            shown = from;
            seen = true;
        });
        SetDialogHost(&host);
        cAnswerWhenSeen player(seen, [&] {
            if (c.yes) PushKey(shown, SDL_SCANCODE_RETURN, SDLK_RETURN);
            else PushClick(shown, noX, noY);
        });
        run.m_Options.nFrames = 20;   // the second copy plays a little, then closes
        testing::internal::CaptureStderr();
        const int code = WinMain(run.m_Options, window, window.Presenter());
        const std::string err = testing::internal::GetCapturedStderr();
        player.Stop();
        SetDialogHost(nullptr);

        EXPECT_EQ(0, code) << err;
        EXPECT_TRUE(seen);
        EXPECT_FALSE(gameWindowThen);   // asked before the game window existed
        EXPECT_LT(boxW.load(), 640);    // in a small window, the box's size
        EXPECT_LT(boxH.load(), 480);
        EXPECT_GT(boxW.load(), 21 * cFakeFontEngine::FullWidth(kUiFontHeight));
        EXPECT_TRUE(m_pBoxes->Texts().empty());   // not left to the desktop's box
        const std::string report = run.m_Dir.ReadFile("Report_Game.txt");
        // The question's answer is also on stderr and in the report log.
        const std::string answered = std::string("another copy runs on the game folder ") + root + ": " +
                                     (c.yes ? "restart it" : "do not start");
        EXPECT_NE(std::string::npos, err.find(answered)) << err;
        if (c.yes) {
            EXPECT_EQ(0, WaitExit(first, 10000));   // closed by its own close path
            EXPECT_GE(g_uFramesPresented.load(), 20u);
            EXPECT_NE(std::string::npos, report.find("restart it")) << report;
            EXPECT_NE(std::string::npos, report.find("StartUp")) << report;
        } else {
            EXPECT_EQ(-1, WaitExit(first, 200));   // still running
            EXPECT_TRUE(cInstanceLock::ReadHolder(lockPath, holder, holderRoot));
            EXPECT_EQ(first, holder);
            EXPECT_EQ(0u, g_uFramesPresented.load());
            EXPECT_NE(std::string::npos, report.find("do not start")) << report;
            kill(first, SIGTERM);
            EXPECT_EQ(0, WaitExit(first, 10000));
        }
        if (WaitExit(first, 1) == -1) {
            kill(first, SIGKILL);
            waitpid(first, nullptr, 0);
        }
    }
}


// An error before the game window exists (a window that cannot be made, a running copy
// that cannot be closed) is drawn the same way, answered by a click on its OK, and still
// reaches stderr and the report log.
TEST_F(SdlSecondStart, ErrorBeforeTheGameWindowIsDrawnInAWindowOfItsOwn)
{
    cSdlGameRun run("Direct3D=1\nWindowMode=1\nExit\n");
    SetGameRoot(run.m_Dir.Path().string());
    ResetLogsForTest();
    ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    ConnectBoxes();
    cSdlWindow window;
    std::atomic<bool> seen{false};
    std::atomic<int> okX{0}, okY{0}, boxW{0};
    std::atomic<SDL_Window*> shown{nullptr};
    cReadBackHost host(window, [&](const std::vector<uint32_t>& pixels, int width, SDL_Window* from) {
        const int full = cFakeFontEngine::FullWidth(kUiFontHeight);
        const int half = cFakeFontEngine::HalfWidth(kUiFontHeight);
        std::vector<int> xs;
        int text = 0, ok = 0;
        // プログラムの終了に失敗しました。 over OK.
        if (!FindWordRuns(pixels, width, kUiText, {16 * full}, xs, text) ||
            !FindWordRuns(pixels, width, kUiText, {2 * half}, xs, ok) || ok <= text)
            return;
        okX = xs[0];
        okY = ok;
        boxW = width;
        shown = from;
        seen = true;
    });
    SetDialogHost(&host);
    cAnswerWhenSeen player(seen, [&] { PushClick(shown, okX, okY); });
    testing::internal::CaptureStderr();
    const int answer = ErrorBox("プログラムの終了に失敗しました。");
    const std::string err = testing::internal::GetCapturedStderr();
    player.Stop();
    SetDialogHost(nullptr);
    DisconnectServices();
    EXPECT_EQ(IDOK, answer);
    EXPECT_TRUE(seen);
    EXPECT_LT(boxW.load(), 640);
    EXPECT_FALSE(window.Exists());
    EXPECT_TRUE(m_pBoxes->Texts().empty());
    const std::string utf8 = U8(u8"プログラムの終了に失敗しました。");
    EXPECT_NE(std::string::npos, err.find(utf8)) << err;
    EXPECT_NE(std::string::npos, run.m_Dir.ReadFile("Report_Game.txt").find(utf8));
    ResetLogsForTest();
}

} // namespace
} // namespace tv::test
