/*
 * Checks what the UI side does for the game's private messages and for window activation, and what
 * it writes to disk at a close. The outside services are replaced by a music port that records its
 * calls and by scripted functions for dialogs, loading, saving and the display. Each test sends a
 * message, then compares the recorded calls, the dialog flags, the boxes and the close requests.
 * The music and file tests compare calls in sequence, because the order of the steps is part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "hosts/headless/headless_window.h"
#include "base/window_messages.h"
#include "scene_fixture.h"
#include "shell/wnd_proc.h"

namespace tv {
namespace {

// Writes each call down as text, so that one comparison of the list covers the calls, their
// arguments and their order.
class cBgmSpy final : public cBgmPort {
public:
    void StopAll() override { m_vCalls.push_back("StopAll"); }
    int SetFile(int channel, const std::string& file, int volume) override
    {
        m_vCalls.push_back("SetFile(" + std::to_string(channel) + "," + file + "," +
                           std::to_string(volume) + ")");
        return 1;
    }
    int Play(int player, int channel, int loop, int fourth, int force) override
    {
        m_vCalls.push_back("Play(" + std::to_string(player) + "," + std::to_string(channel) + "," +
                           std::to_string(loop) + "," + std::to_string(fourth) + "," +
                           std::to_string(force) + ")");
        return 1;
    }
    std::vector<std::string> m_vCalls;
};

class UiServicesTest : public test::cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        m_pBgm = std::make_shared<cBgmSpy>();
        sUiServices& s = UiServices();
        s.pBgm = m_pBgm;
        // The screen channel indexes both vScreenMusic and vLoopFlags, and the first gives the
        // entry in vMusic. Channel 1 gives entry 2, Stage.ogg at volume 70 with loop 1; channel 2
        // gives entry 1, Map.mid at 90 with loop 0.
        s.music.vScreenMusic = {0, 2, 1, 0};
        s.music.vLoopFlags = {1, 1, 0, 1};
        s.music.vMusic = {{"", 100}, {"bgm\\Map.mid", 90}, {"bgm\\Stage.ogg", 70}};
    }
    std::vector<std::string> Bgm(uintptr_t channel, intptr_t index = 0)
    {
        // Cleared first, so the returned list holds the calls of this one message.
        m_pBgm->m_vCalls.clear();
        EXPECT_EQ(0, ServePrivateMessage(WMU_BGM, channel, index));
        return m_pBgm->m_vCalls;
    }
    std::shared_ptr<cBgmSpy> m_pBgm;
};

using Calls = std::vector<std::string>;

TEST_F(UiServicesTest, MenuChannelsPlayTheirScreenMusicOrStop)
{
    EXPECT_EQ(Calls{"StopAll"}, Bgm(0));   // no music for this screen: the file stays
    EXPECT_EQ((Calls{"SetFile(1,bgm\\Stage.ogg,70)", "Play(0,1,1,0,1)"}), Bgm(1));
    EXPECT_EQ((Calls{"SetFile(2,bgm\\Map.mid,90)", "Play(0,2,0,0,1)"}), Bgm(2));
    // A channel with no screen entry and no other use makes no call and is not treated as a fault.
    EXPECT_EQ(Calls{}, Bgm(5));
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(UiServicesTest, StageChannelSetsTheFileFirstAndIndexZeroStops)
{
    StageBgmFields().m_bStageBgmLoop = 1;
    // Channel 4 takes its music index from the message and its loop from m_bStageBgmLoop, not from
    // the screen tables.
    EXPECT_EQ((Calls{"SetFile(4,bgm\\Stage.ogg,70)", "Play(0,4,1,0,1)"}), Bgm(4, 2));
    EXPECT_EQ(2, StageBgmFields().m_nStageBgm.load());
    EXPECT_EQ((Calls{"SetFile(4,,100)", "StopAll"}), Bgm(4, 0));
    EXPECT_EQ(0, StageBgmFields().m_nStageBgm.load());
}

TEST_F(UiServicesTest, MusicIndexOutsideTheListUsesEntryZeroAndCloses)
{
    // The list holds entries 0 to 2, so 7 falls back to entry 0. Unlike a requested index 0 it
    // still calls Play, and it also asks for a fatal close.
    EXPECT_EQ((Calls{"SetFile(4,,100)", "Play(0,4,0,0,1)"}), Bgm(4, 7));
    EXPECT_TRUE(IsFatalCloseRequested());
}

// One request with its scripted outcome and the expected result. For a save, wParam is passed on
// as the first argument of fnSaveReplay.
struct sFileCase {
    const char* name;
    uint32_t message;
    uintptr_t wParam;
    int chosen;         // dialog result
    bool handledOk;     // the load or save after it
    int result;         // g_DialogResult
    bool closes;
    const char* box;    // the box shown, or null for none
};

TEST_F(UiServicesTest, FileRequestsReportTheirOutcome)
{
    const sFileCase cases[] = {
        {"stage cancelled", WMU_OPENSTAGE, 0, 0, true, 0, false, nullptr},
        {"stage loaded", WMU_OPENSTAGE, 0, 1, true, 1, false, nullptr},
        {"stage load failed", WMU_OPENSTAGE, 0, 1, false, 0, true, nullptr},
        {"replay loaded", WMU_OPENREPLAY, 0, 1, true, 1, false, nullptr},
        // A replay that fails to load asks again instead of closing: see
        // ReplayChosenAtTheTitleThatCannotBePlayedSaysWhyAndAsksAgain (tests/screens).
        {"replay saved", WMU_SAVEREPLAY, 1, 1, true, 1, false, nullptr},
        // Only the replay is lost: the player is told and the game goes on.
        {"replay save failed", WMU_SAVEREPLAY, 0, 1, false, 0, false, "data\\stg4\\a.stg4 の書き込みに失敗しました！"},
        {"replay save cancelled", WMU_SAVEREPLAY, 0, 0, true, 0, false, nullptr},
    };
    for (const sFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Close requests outlast a row: without this the failed stage load would make the rows
        // after it appear to close.
        ResetCloseRequestsForTest();
        std::vector<std::string> log;
        test::cScriptedUiServices& s = test::ScriptedUi();
        s.fnDialogMode = [&](bool on) { log.push_back(on ? "mode1" : "mode0"); };
        s.fnRunFileDialog = [&](int mode, std::string& path) {
            // The path is logged before it is overwritten, which shows the name the dialog was
            // opened with: the default replay name for a save.
            log.push_back("dialog" + std::to_string(mode) + ":" + path);
            path = "data\\stg4\\a.stg4";
            return c.chosen;
        };
        s.fnDefaultReplayName = [] { return std::string("def.rpl4_870"); };
        s.fnLoadStageForFreePlay = [&](const std::string& p) { log.push_back("stage:" + p); return c.handledOk; };
        s.fnLoadReplay = [&](const std::string& p) { log.push_back("replay:" + p); return c.handledOk; };
        s.fnSaveReplay = [&](int which, const std::string&) {
            log.push_back("save" + std::to_string(which));
            return c.handledOk;
        };
        g_DialogDone = 0;
        // No row expects 7, so a handler that leaves the result unwritten is caught.
        g_DialogResult = 7;
        // The boxes pile up over the rows; only those added after this count belong to the current
        // one.
        const size_t boxesBefore = m_pBoxes->Texts().size();
        ServePrivateMessage(c.message, c.wParam, 0);
        EXPECT_EQ(1, g_DialogDone.load());
        EXPECT_EQ(c.result, g_DialogResult.load());
        EXPECT_EQ(c.closes, IsCloseRequested());
        const std::vector<std::string> all = m_pBoxes->Texts();
        const std::vector<std::string> boxes(all.begin() + static_cast<long>(boxesBefore), all.end());
        EXPECT_EQ(c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}, boxes);
        // Checked with ASSERT because the lines below index the log.
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ("mode1", log[0]);
        EXPECT_EQ("mode0", log[2]);   // the display is back before the load or save
        // The sequence is mode1, dialog, mode0, then one load or save only if a file was chosen:
        // four entries, or three after a cancel.
        EXPECT_EQ(c.chosen ? 4u : 3u, log.size());
        if (c.message == WMU_SAVEREPLAY) {
            EXPECT_EQ("dialog2:def.rpl4_870", log[1]);
            if (c.chosen) {
                EXPECT_EQ(c.wParam ? "save1" : "save0", log[3]);
            }
        }
    }
}

TEST_F(UiServicesTest, DialogThatCannotBeMadeCountsAsCancelledAndSetsTheDoneFlag)
{
    test::ScriptedUi().fnRunNameDialog = []() -> int { throw std::bad_alloc(); };
    test::ScriptedUi().fnRunFileDialog = [](int, std::string&) -> int { throw std::bad_alloc(); };
    ServePrivateMessage(WMU_NAMEENTRY, 0, 0);
    EXPECT_EQ(1, g_NameDialogDone.load());
    // Preset to success, so the 0 below must have been written by the failed request.
    g_DialogResult = 1;
    ServePrivateMessage(WMU_OPENSTAGE, 0, 0);
    EXPECT_EQ(1, g_DialogDone.load());
    EXPECT_EQ(0, g_DialogResult.load());
    // One box for each of the two failed dialogs.
    ASSERT_EQ(2u, m_pBoxes->Texts().size());
    EXPECT_EQ("メモリが不足しています！", m_pBoxes->Texts()[0]);
}

TEST_F(UiServicesTest, WithoutDialogsEveryRequestIsCancelled)
{
    // No dialog function is scripted here. The flags start at the opposite of the expected values,
    // so both must be written for each message.
    for (uint32_t message : {WMU_OPENSTAGE, WMU_OPENREPLAY, WMU_SAVEREPLAY}) {
        g_DialogDone = 0;
        g_DialogResult = 1;
        ServePrivateMessage(message, 0, 0);
        EXPECT_EQ(1, g_DialogDone.load());
        EXPECT_EQ(0, g_DialogResult.load());
    }
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(UiServicesTest, ReactivationRestoresOnlyADirect3DFullScreenDisplay)
{
    cHeadlessWindow window;
    ASSERT_TRUE(g_MainWindow.Create(&window));
    int restores = 0;
    bool direct3D = true;
    test::ScriptedUi().fnRestoreDevice = [&] { ++restores; };
    test::ScriptedUi().fnIsDirect3D = [&] { return direct3D; };
    // Activation counts only as a change, so the window is first made inactive.
    auto reactivate = [&] {
        g_MainWindow.WndProc(WM_ACTIVATEAPP, 0, 0);
        g_MainWindow.WndProc(WM_ACTIVATEAPP, 1, 0);
    };
    g_bWindowed = 0;
    reactivate();
    EXPECT_EQ(1, restores);
    EXPECT_EQ(1, g_bActive.load());
    g_MainWindow.WndProc(WM_ACTIVATEAPP, 1, 0);   // already active: nothing
    EXPECT_EQ(1, restores);
    // Each of the next two calls lacks one condition, first full screen and then Direct3D, so the
    // count stays at 1.
    g_bWindowed = 1;
    reactivate();
    direct3D = false;
    g_bWindowed = 0;
    reactivate();
    EXPECT_EQ(1, restores);
}

// Closes a window whose game root is a temporary directory, so Window.dat is written there. The
// directory belongs to the fixture object and outlives a TearDown and SetUp made inside a test.
class WindowPlacementAtClose : public test::cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        SetGameRoot(m_Dir.Path().string());
        std::filesystem::create_directories(m_Dir.Path() / "user_data");
        ASSERT_TRUE(g_MainWindow.Create(&m_Window));
        g_MainWindow.Init();
        // Read through this at each call, so a test can change m_nWindowMode after SetUp.
        test::ScriptedUi().fnWindowMode = [this] { return m_nWindowMode; };
        g_bStarted = 1;   // the game loop is not running: a close never asks
        m_Window.SetPos(123, 45);
    }
    void TearDown() override
    {
        // The global root must not go on naming the temporary directory once the fixture is gone.
        SetGameRoot(".");
        cShellFixture::TearDown();
    }
    test::cTempDir m_Dir;
    cHeadlessWindow m_Window;
    int m_nWindowMode = 1;
};

TEST_F(WindowPlacementAtClose, WritesTheThirtyTwoBytes)
{
    // The window's own state and the WM_SIZE message are both set, as they would be for a real
    // maximised window.
    m_Window.SetMaximised(true);
    g_MainWindow.WndProc(WM_SIZE, SIZE_MAXIMIZED, 0);
    g_MainWindow.WndProc(WM_CLOSE, 0, 0);
    ASSERT_TRUE(g_MainWindow.IsDestroyed());
    std::string bytes = m_Dir.ReadFile("user_data/Window.dat");
    ASSERT_EQ(32u, bytes.size());
    // Eight 32-bit fields make the 32 bytes. Fields 2 and 3 are the corner given in SetUp, 4 and 5
    // the size, and 6 is 1 for maximised.
    int32_t v[8];
    std::memcpy(v, bytes.data(), 32);
    EXPECT_EQ(870, v[0]);
    EXPECT_EQ(5, v[1]);
    EXPECT_EQ(123, v[2]);
    EXPECT_EQ(45, v[3]);
    EXPECT_EQ(640, v[4]);
    EXPECT_EQ(480, v[5]);
    EXPECT_EQ(1, v[6]);
    EXPECT_EQ(0, v[7]);
}

TEST_F(WindowPlacementAtClose, NotWrittenMinimisedInFullScreenOrBeforeTheStart)
{
    struct sCase {
        const char* name;
        bool minimised;
        int windowMode;
        uint8_t started;
    } cases[] = {{"minimised", true, 1, 1}, {"full screen", false, 0, 1}, {"not started", false, 1, 0}};
    // Each row changes one of the three conditions from the fixture's values, so each alone must
    // prevent the write. The directory is shared by the rows, so a file written by one would fail
    // the later ones too.
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_Window.SetMinimised(c.minimised);
        m_nWindowMode = c.windowMode;
        g_bStarted = c.started;
        g_MainWindow.WndProc(WM_CLOSE, 0, 0);
        // Skipping the file does not hold up the close itself.
        EXPECT_TRUE(g_MainWindow.IsDestroyed());
        EXPECT_FALSE(m_Dir.Exists("user_data/Window.dat"));
    }
}

} // namespace
} // namespace tv
