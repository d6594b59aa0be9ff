#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "../support/temp_dir.h"
#include "platform/audio/mixer.h"
#include "hosts/headless/headless_dialog_host.h"
#include "hosts/headless/headless_presenter.h"
#include "hosts/headless/headless_window.h"
#include "base/instance_lock.h"
#include "base/thread_context.h"
#include "kernel/close_request.h"
#include "kernel/thread.h"
#include "scene_fixture.h"
#include "screens/play_session.h"
#include "shell/boot_settings.h"
#include "shell/start_up.h"
#include "shell/win_main.h"
#include "support/fake_font_engine.h"
#include "support/game_folder.h"

namespace tv {
namespace {

std::mutex g_TimesMutex;
std::vector<uint64_t> g_FrameTimes;

// A screen that notes the clock at each of its frames.
class cClockScene : public cPlaySceneBase {
public:
    cClockScene() { m_StateTable = {Note}; }
    void Update() override { RunStates(); }
    static void Note(cScene*)
    {
        std::lock_guard<std::mutex> lock(g_TimesMutex);
        g_FrameTimes.push_back(NowMs64());
    }
};

class HeadlessRun : public test::cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        ASSERT_NE(nullptr, getcwd(m_szCwd, sizeof m_szCwd));
        m_Options.strGameDir = m_Dir.Path().string();
        test::WriteGameFolder(m_Dir.Path());
        gfx::SetFontEngine(&m_Fonts);
        // The program always has a mixer, with or without a sound device.
        m_pMixer = MakeMixer();
        SetMixer(m_pMixer.get());
        g_uFramesPresented = 0;
        {
            std::lock_guard<std::mutex> lock(g_TimesMutex);
            g_FrameTimes.clear();
        }
        SetSceneFactory(SCENE_TITLE, [] { return new cClockScene; });
        SetSceneFactory(SCENE_PLAY, [] { return new cClockScene; });
        SetClock(&m_Clock);
    }
    void TearDown() override
    {
        m_bDone = true;
        if (m_Helper.joinable()) m_Helper.join();
        ASSERT_EQ(0, chdir(m_szCwd));
        SetGameRoot(m_szCwd);
        gfx::SetFontEngine(nullptr);
        SetMixer(nullptr);
        cShellFixture::TearDown();
    }
    // From another thread: once n frames were presented, do what.
    void AfterFrames(uint64_t n, std::function<void()> what)
    {
        m_Helper = std::thread([this, n, what] {
            for (int i = 0; i < 20000 && !m_bDone; ++i) {
                if (g_uFramesPresented.load() >= n) {
                    what();
                    return;
                }
                RealSleepMs(1);
            }
        });
    }
    int Run()
    {
        int code = WinMain(m_Options, m_Window, m_Presenter);
        m_bDone = true;
        return code;
    }
    void WriteWindowMode() { m_Dir.WriteFile("System.ini", "WindowMode=1\nExit\n"); }
    std::vector<int32_t> WindowDat()
    {
        std::string bytes = m_Dir.ReadFile("user_data/Window.dat");
        std::vector<int32_t> v(bytes.size() / 4);
        std::memcpy(v.data(), bytes.data(), v.size() * 4);
        return v;
    }

    char m_szCwd[4096] = {};
    test::cTempDir m_Dir;
    cVirtualClock m_Clock{5000};
    cHeadlessWindow m_Window;
    cHeadlessPresenter m_Presenter;
    cFakeFontEngine m_Fonts;
    std::unique_ptr<cMixer> m_pMixer;
    sLaunchOptions m_Options;
    std::atomic<bool> m_bDone{false};
    std::thread m_Helper;
};

TEST_F(HeadlessRun, RunsAtSixtyFramesASecondAndEndsInOrderOnEscape)
{
    WriteWindowMode();
    AfterFrames(120, [this] { m_Window.PressKey(VK_ESCAPE); });
    EXPECT_EQ(0, Run());

    EXPECT_GE(m_Presenter.FrameCount(), 120);
    EXPECT_TRUE(m_pBoxes->Captions().empty());
    std::vector<uint64_t> times;
    {
        std::lock_guard<std::mutex> lock(g_TimesMutex);
        times = g_FrameTimes;
    }
    ASSERT_GE(times.size(), 120u);
    // The limiter spaces frames 1000 / 60 ms apart and restarts its window from the
    // clock after 60 frames, when one frame goes at once.
    int immediate = 0;
    for (size_t i = 2; i < 120; ++i) {
        uint64_t gap = times[i] - times[i - 1];
        EXPECT_TRUE(gap == 0 || gap == 16 || gap == 17) << "frame " << i << " after " << gap << " ms";
        immediate += gap == 0;
    }
    EXPECT_LE(immediate, 2);
    EXPECT_NEAR(1000.0, static_cast<double>(times[61] - times[1]), 17.0);

    EXPECT_FALSE(thGame.HasHandle());
    EXPECT_EQ(nullptr, g_hWnd.load());
    EXPECT_EQ(0u, m_Dir.ReadFile("Report_Game.txt").find("App : ver 870\n"));
    // Centred on the 1920 x 1080 desktop, saved at the close.
    EXPECT_EQ((std::vector<int32_t>{870, 5, 640, 300, 640, 480, 0, 0}), WindowDat());
    cInstanceLock lock;   // the lock went with the run
    std::string root = CanonicalFolder(m_Dir.Path().string());
    EXPECT_EQ(cInstanceLock::eResult::Acquired, lock.TryAcquire(InstanceLockPath(root), root));
}

TEST_F(HeadlessRun, EscapeDuringPlayAsksAndNoKeepsPlaying)
{
    g_SceneManager.m_nCurrent = SCENE_PLAY;
    WriteWindowMode();
    m_pBoxes->Answer(IDNO);
    m_pBoxes->Answer(IDYES);
    AfterFrames(10, [this] {
        m_Window.PressKey(VK_ESCAPE);
        for (int i = 0; i < 5000 && m_pBoxes->Captions().size() < 1; ++i) RealSleepMs(1);
        uint64_t seen = g_uFramesPresented.load();
        for (int i = 0; i < 5000 && g_uFramesPresented.load() < seen + 10; ++i) RealSleepMs(1);
        m_Window.PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(0, Run());
    EXPECT_EQ((std::vector<std::string>{"終了確認", "終了確認"}), m_pBoxes->Captions());
    EXPECT_GE(m_Presenter.FrameCount(), 20);
    EXPECT_FALSE(thGame.HasHandle());
}

// The real play screen in a window, in a folder without the play pictures: the error's
// box, then the program ends by itself with a failure status. The quit question is the
// player's, never asked for a close that an error posted (answered No it would leave a
// window with nothing running in it).
TEST_F(HeadlessRun, ErrorThatClosesThePlayScreenEndsWithoutTheQuitQuestion)
{
    RegisterPlayScreen();
    g_SceneManager.m_nCurrent = SCENE_PLAY;
    WriteWindowMode();
    // Only a run that failed to end by itself gets this far. The frames run unpaced on
    // the test's clock (a few each millisecond), so the bound leaves a busy machine time
    // to schedule the window's thread.
    m_Options.nFrames = 20000;
    m_pBoxes->Answer(IDOK);
    m_pBoxes->Answer(IDNO);
    EXPECT_EQ(kExitFailure, Run());
    ASSERT_FALSE(m_pBoxes->Captions().empty());
    for (const std::string& caption : m_pBoxes->Captions()) EXPECT_EQ("エラー", caption);
    EXPECT_LT(g_uFramesPresented.load(), 20000u);
    EXPECT_FALSE(thGame.HasHandle());
}

TEST_F(HeadlessRun, TerminationSignalClosesWithoutAsking)
{
    g_SceneManager.m_nCurrent = SCENE_PLAY;
    WriteWindowMode();
    AfterFrames(5, [] { RaiseCloseSignalForTest(); });
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(m_pBoxes->Captions().empty());
    EXPECT_FALSE(thGame.HasHandle());
}

TEST_F(HeadlessRun, CloseDuringStartUpEndsBeforeAFrame)
{
    RaiseCloseSignalForTest();
    EXPECT_EQ(0, Run());
    EXPECT_EQ(0, m_Presenter.FrameCount());
    EXPECT_FALSE(thGame.HasHandle());
    EXPECT_FALSE(m_Window.Exists());
}

// Whatever started the program learns from its status whether an error ended it: a
// quit, a close or the player's cancel is 0, a failed start or a fatal close is not.
enum class eEnding { FrameLimit, NoGameData, FatalClose, NotedErrorThenClose, DrawingModeCancelled };

struct sEndingCase {
    const char* name;
    eEnding ending;
    int code;
};

class HeadlessRunEnding : public HeadlessRun, public testing::WithParamInterface<sEndingCase> {};

TEST_P(HeadlessRunEnding, ExitStatusTellsAnErrorFromAQuit)
{
    cHeadlessDialogHost host;
    g_BootSettings = cBootSettings{};
    m_Options.nFrames = 300;   // a run that should have ended earlier fails instead of hanging
    switch (GetParam().ending) {
    case eEnding::FrameLimit: m_Options.nFrames = 5; break;
    case eEnding::NoGameData:
        std::filesystem::remove_all(m_Dir.Path() / "data");
        std::filesystem::remove(m_Dir.Path() / "System.ini");
        break;
    case eEnding::FatalClose: AfterFrames(5, [] { RequestClose(true); }); break;
    case eEnding::NotedErrorThenClose:
        AfterFrames(5, [] {
            NoteRunFailed();
            RequestClose(false);
        });
        break;
    case eEnding::DrawingModeCancelled:
        m_Dir.WriteFile("System.ini", "Direct3D=2\nWindowMode=1\nExit\n");
        SetDialogHost(&host);   // a display, and nobody answers: cancelled
        break;
    }
    EXPECT_EQ(GetParam().code, Run());
    SetDialogHost(nullptr);
    EXPECT_FALSE(thGame.HasHandle());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, HeadlessRunEnding,
    testing::Values(sEndingCase{"QuitByTheFrameLimit", eEnding::FrameLimit, 0},
                    sEndingCase{"FolderWithoutSystemIniOrData", eEnding::NoGameData, kExitFailure},
                    sEndingCase{"FatalCloseDuringPlay", eEnding::FatalClose, kExitFailure},
                    sEndingCase{"ErrorNotedThenItsClose", eEnding::NotedErrorThenClose, kExitFailure},
                    sEndingCase{"DrawingModeCancelled", eEnding::DrawingModeCancelled, 0}),
    [](const testing::TestParamInfo<sEndingCase>& info) { return std::string(info.param.name); });

TEST_F(HeadlessRun, FramesOptionClosesByItself)
{
    m_Options.nFrames = 30;
    EXPECT_EQ(0, Run());
    EXPECT_GE(m_Presenter.FrameCount(), 30);
}

// A title screen whose first frame asks for the close (as a termination signal does)
// and never ends: it keeps working inside the screen (a virtual call on it each turn),
// as a game thread busy past the stop's bounds would.
class cStubbornScene : public cPlaySceneBase {
public:
    void Update() override
    {
        RaiseCloseSignalForTest();
        for (;;) Turn();
    }
    virtual void Turn() { m_nTurns = m_nTurns + 1; }

private:
    volatile uint64_t m_nTurns = 0;
};

// A close whose game thread did not stop releases nothing that thread still uses (the
// scenes first): the program ends at once with the run's status and says why. The
// run is a child process, since it ends the process; under the sanitizers a release of
// the screen the thread is in would be reported there.
TEST_F(HeadlessRun, ACloseWhoseThreadDidNotStopEndsAtOnceWithTheRunsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetSceneFactory(SCENE_TITLE, [] { return new cStubbornScene; });
    struct sCase {
        const char* name;
        bool failed;   // an error was noted before the close
        int code;
    } cases[] = {{"a quit", false, 0}, {"a run an error ended", true, kExitFailure}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                cThread::SetExitBoundsForTest(5, 20);
                if (c.failed) NoteRunFailed();
                const int code = Run();
                // Only a run that went on into its shut-down returns.
                std::fprintf(stderr, "returned %d\n", code);
                std::_Exit(100 + code);
            },
            testing::ExitedWithCode(c.code), "a thread did not stop when the game closed; the program ends at once");
    }
}

// The running copy's report log (its errors) survives a second start.
TEST_F(HeadlessRun, SecondCopyAnsweredNoStopsBeforeTheWindowAndKeepsTheRunningCopysReport)
{
    std::string root = CanonicalFolder(m_Dir.Path().string());
    cInstanceLock running;
    ASSERT_EQ(cInstanceLock::eResult::Acquired, running.TryAcquire(InstanceLockPath(root), root));
    const std::string first = "App : ver 870\nStartUp : the running copy's line\n";
    m_Dir.WriteFile("Report_Game.txt", first);
    m_pBoxes->Answer(IDNO);
    EXPECT_EQ(0, Run());
    EXPECT_EQ(first, m_Dir.ReadFile("Report_Game.txt").substr(0, first.size()));
    ASSERT_EQ(1u, m_pBoxes->Captions().size());
    EXPECT_EQ("二重起動", m_pBoxes->Captions()[0]);
    EXPECT_EQ("既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nWould you like to "
              "restart the game?",
              m_pBoxes->Texts()[0]);
    EXPECT_FALSE(m_Window.Exists());
}

TEST_F(HeadlessRun, RunningCopyThatCannotBeAskedIsReportedAndNothingStarts)
{
    // The lock's record names a process that is not another copy (this test).
    std::string root = CanonicalFolder(m_Dir.Path().string());
    cInstanceLock running;
    ASSERT_EQ(cInstanceLock::eResult::Acquired, running.TryAcquire(InstanceLockPath(root), root));
    m_pBoxes->Answer(IDYES);
    EXPECT_EQ(kExitFailure, Run());
    ASSERT_EQ(2u, m_pBoxes->Texts().size());
    EXPECT_EQ("プログラムの終了に失敗しました。", m_pBoxes->Texts()[1]);
    EXPECT_FALSE(m_Window.Exists());
}

// A running copy of this program that holds the lock and ignores the close request.
// The child only makes system calls: the test process has threads.
pid_t StartStubbornHolder(const std::string& lockPath, const std::string& root)
{
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGTERM, SIG_IGN);
        int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(3);
        char digits[16];
        int n = 0;
        for (pid_t v = getpid(); v > 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
        char text[32];
        for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
        text[n] = '\n';
        if (ftruncate(fd, 0) != 0 || write(fd, text, static_cast<size_t>(n + 1)) != n + 1 ||
            write(fd, root.data(), root.size()) != static_cast<ssize_t>(root.size()) || write(fd, "\n", 1) != 1)
            _exit(4);
        for (int i = 0; i < 10000; ++i) usleep(1000);   // bounded: ten seconds
        _exit(5);
    }
    for (int i = 0; i < 5000 && pid > 0; ++i) {
        pid_t recorded = 0;
        std::string recordedRoot;
        if (cInstanceLock::ReadHolder(lockPath, recorded, recordedRoot) && recorded == pid) break;
        RealSleepMs(1);
    }
    return pid;
}

TEST_F(HeadlessRun, CloseRequestEndsTheWaitForTheRunningCopy)
{
    std::string root = CanonicalFolder(m_Dir.Path().string());
    std::string lockPath = InstanceLockPath(root);
    pid_t holder = StartStubbornHolder(lockPath, root);
    ASSERT_GT(holder, 0);
    m_pBoxes->Answer(IDYES);
    RaiseCloseSignalForTest();   // arrives while this copy waits for the other to go
    EXPECT_EQ(0, Run());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    unlink(lockPath.c_str());
    // Only the question: no report of a failed close, no window.
    EXPECT_EQ(1u, m_pBoxes->Texts().size());
    EXPECT_FALSE(m_Window.Exists());
    EXPECT_NE(std::string::npos, m_Dir.ReadFile("Report_Game.txt").find("closed while waiting"));
}

TEST_F(HeadlessRun, WindowThatCannotBeMadeIsReported)
{
    m_Window.SetCreateFails(true);
    EXPECT_EQ(kExitFailure, Run());
    ASSERT_EQ(1u, m_pBoxes->Texts().size());
    EXPECT_EQ("ウインドウが生成出来ません！", m_pBoxes->Texts()[0]);
    EXPECT_EQ("エラー", m_pBoxes->Captions()[0]);
}

TEST_F(HeadlessRun, SavedPlacementIsClampedOrIgnoredWhenUnusable)
{
    auto dat = [](std::vector<int32_t> v) {
        return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4);
    };
    struct sCase {
        const char* name;
        std::string bytes;
        int32_t x, y;
    } cases[] = {
        // The whole window on the 1920x1040 usable area: its bottom edge at the area's.
        {"clamped", dat({870, 5, -50, 100000, 640, 480, 0, 0}), 0, 560},
        {"from a larger screen", dat({870, 5, 1900, 1000, 640, 480, 0, 0}), 1280, 560},
        {"kept", dat({870, 5, 10, 20, 640, 480, 0, 0}), 10, 20},
        {"short", dat({870, 5, 10}), 640, 300},
        {"newer", dat({871, 5, 10, 20, 640, 480, 0, 0}), 640, 300},
        {"absurd size", dat({870, 5, 10, 20, -4, 100000, 0, 0}), 640, 300},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        m_bDone = false;
        SetUp();
        WriteWindowMode();
        m_Dir.WriteFile("user_data/Window.dat", c.bytes);
        m_Options.nFrames = 3;
        EXPECT_EQ(0, Run());
        std::vector<int32_t> saved = WindowDat();
        ASSERT_EQ(8u, saved.size());
        EXPECT_EQ(c.x, saved[2]);
        EXPECT_EQ(c.y, saved[3]);
    }
}

// The resizable window (Direct3D, WindowMode=2) takes the saved size: one whose frame
// is larger than the usable area is reduced to the largest that fits and placed on it;
// the window opens, and the close saves, what the screen holds. The decorations a
// window manager adds are known only once the window is shown: the shown window is
// fitted again with them, in the other window mode too (its own size kept).
TEST_F(HeadlessRun, SavedPlacementFitsTheWholeFrameOnTheScreen)
{
    auto dat = [](std::vector<int32_t> v) {
        return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4);
    };
    const sWindowRect large{0, 0, 1920, 1040};
    const sWindowRect small{0, 0, 1024, 768};
    struct sCase {
        const char* name;
        const char* ini;
        sWindowRect usable;
        std::vector<int> decorations;   // left, top, right, bottom
        std::vector<int32_t> saved;     // x, y, client width, client height
        std::vector<int32_t> want;      // the frame's x, y; the client's width, height
    } cases[] = {
        {"larger than the screen", "Direct3D=1\nWindowMode=2\nExit\n", large, {0, 0, 0, 0},
         {300, 200, 2000, 1500}, {0, 0, 1920, 1040}},
        {"the largest size kept", "Direct3D=1\nWindowMode=2\nExit\n", large, {0, 0, 0, 0},
         {10, 20, 16384, 16384}, {0, 0, 1920, 1040}},
        {"fitting exactly", "Direct3D=1\nWindowMode=2\nExit\n", large, {0, 0, 0, 0},
         {0, 0, 1920, 1040}, {0, 0, 1920, 1040}},
        {"one pixel too large", "Direct3D=1\nWindowMode=2\nExit\n", large, {0, 0, 0, 0},
         {0, 0, 1921, 1041}, {0, 0, 1920, 1040}},
        {"wider only", "Direct3D=1\nWindowMode=2\nExit\n", large, {0, 0, 0, 0},
         {100, 100, 4000, 600}, {0, 100, 1920, 600}},
        {"fits, past the bottom right", "Direct3D=1\nWindowMode=2\nExit\n", large, {0, 0, 0, 0},
         {1900, 1000, 800, 600}, {1120, 440, 800, 600}},
        {"2000x1500 on 1024x768 with decorations", "Direct3D=1\nWindowMode=2\nExit\n", small, {1, 20, 1, 4},
         {300, 200, 2000, 1500}, {0, 0, 1022, 744}},
        {"fits only without its decorations", "Direct3D=1\nWindowMode=2\nExit\n", small, {1, 20, 1, 4},
         {0, 0, 1024, 768}, {0, 0, 1022, 744}},
        {"a window that keeps its size, decorations", "Direct3D=1\nWindowMode=1\nExit\n", small,
         {1, 20, 1, 4}, {1900, 1000, 2000, 1500}, {382, 264, 640, 480}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        m_bDone = false;
        SetUp();
        m_Window.SetDesktop(c.usable, c.usable);
        m_Window.SetDecorations(c.decorations[0], c.decorations[1], c.decorations[2], c.decorations[3]);
        m_Dir.WriteFile("System.ini", c.ini);
        m_Dir.WriteFile("user_data/Window.dat", dat({870, 5, c.saved[0], c.saved[1], c.saved[2], c.saved[3], 0, 0}));
        m_Options.nFrames = 3;
        EXPECT_EQ(0, Run());
        std::vector<int32_t> written = WindowDat();
        ASSERT_EQ(8u, written.size());
        EXPECT_EQ(c.want, (std::vector<int32_t>{written[2], written[3], written[4], written[5]}));
        // The whole frame on the usable area.
        EXPECT_LE(written[2] + c.decorations[0] + written[4] + c.decorations[2], c.usable.nRight);
        EXPECT_LE(written[3] + c.decorations[1] + written[5] + c.decorations[3], c.usable.nBottom);
    }
    m_Window.SetDecorations(0, 0, 0, 0);
}

TEST(LaunchOptions, ParsesTheOptionsAndTheStageFile)
{
    const char* argv[] = {"trelvane", "--game-dir", "/g", "--headless", "--from-editor",
                          "--frames", "12", "stage.stg4", "other"};
    sLaunchOptions o;
    std::string error;
    ASSERT_TRUE(ParseLaunchOptions(9, argv, o, error));
    EXPECT_EQ("/g", o.strGameDir);
    EXPECT_TRUE(o.bHeadless);
    EXPECT_TRUE(o.bFromEditor);
    EXPECT_EQ(12, o.nFrames);
    EXPECT_EQ("stage.stg4", o.strStageFile);

    // Screenshots repeat; the file part may hold colons of its own.
    const char* shots[] = {"trelvane", "--screenshot", "120:title.bmp", "--screenshot", "7:/tmp/a:b.bmp"};
    ASSERT_TRUE(ParseLaunchOptions(5, shots, o, error));
    ASSERT_EQ(2u, o.vScreenshots.size());
    EXPECT_EQ(120u, o.vScreenshots[0].uFrame);
    EXPECT_EQ("title.bmp", o.vScreenshots[0].strFile);
    EXPECT_EQ(7u, o.vScreenshots[1].uFrame);
    EXPECT_EQ("/tmp/a:b.bmp", o.vScreenshots[1].strFile);

    const char* bad[][3] = {{"trelvane", "--game-dir", nullptr},
                            {"trelvane", "--frames", "x"},
                            {"trelvane", "--frames", "0"},
                            {"trelvane", "--frames", "-5"},
                            {"trelvane", "--frames", "12x"},
                            {"trelvane", "--bogus", nullptr},
                            {"trelvane", "--screenshot", nullptr},
                            {"trelvane", "--screenshot", "title.bmp"},
                            {"trelvane", "--screenshot", "0:title.bmp"},
                            {"trelvane", "--screenshot", "12x:title.bmp"},
                            {"trelvane", "--screenshot", "12:"}};
    for (auto& args : bad) {
        int argc = args[2] ? 3 : 2;
        EXPECT_FALSE(ParseLaunchOptions(argc, args, o, error)) << args[1];
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace tv
