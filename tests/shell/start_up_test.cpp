/*
 * Tests start-up from the choice of display mode to the orderly end of the program. The display
 * decision and the volume table are checked as plain functions; the other tests run StartUp or
 * WinMain on a temporary game folder with a headless window and presenter. A test first changes
 * files or settings, then calls Start, reads the report, the message boxes and the globals, and
 * leaves the release to Stop. Settings, logs, services and paths are process-wide, so tests with
 * several cases run TearDown and SetUp between them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "graphics/dd.h"
#include "graphics/font.h"
#include "platform/audio/mixer.h"
#include "hosts/headless/headless_dialog_host.h"
#include "hosts/headless/headless_presenter.h"
#include "hosts/headless/headless_window.h"
#include "records/data_paths.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "base/file_io.h"
#include "screens/save_data.h"
#include "shell/file_browser.h"
#include "shell/file_dialog.h"
#include "scene_fixture.h"
#include "screens/option_data.h"
#include "screens/system_data.h"
#include "shell/boot_settings.h"
#include "shell/display_mode.h"
#include "kernel/game_session.h"
#include "kernel/log.h"
#include "kernel/scene_manager.h"
#include "shell/services.h"
#include "shell/start_up.h"
#include "shell/system_ini.h"
#include "kernel/thread.h"
#include "shell/win_main.h"
#include "shell/window_pos.h"
#include "sound_input/bgm_manager.h"
#include "sound_input/sound.h"
#include "support/fake_font_engine.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"
#include "support/u8.h"
#include "support/test_world.h"

namespace tv {
namespace {

// ---------------------------------------------------------------------------
// The display decision.

struct sDisplayCase {
    const char* name;
    // The inputs copied into sDisplayInputs; the fields from here down to the error hold the
    // expected decision. Rows fill them by position, so moving a field shifts the columns without
    // a compile error.
    int d3d, windowMode, bpp, vsync, ownTransparent, d3dChoice, ddChoice, desktop, refresh;
    bool allowed;
    int depth, vsyncOut;
    bool bltPresent, resizable;
    const char* error;
};

TEST(DisplayDecision, DepthSyncAndRefusalsByBackEndAndMode)
{
    const char* W = kDisplayWindowDepthError;
    const char* G = kDisplayModeError;
    // With bpp 0 a window takes the desktop depth, while full screen takes the back end's own
    // choice: for Direct3D 1 gives 16 and 7 gives 32, for DirectDraw 0, 1 and 2 give 32, 16 and 8.
    // A DirectDraw choice of 8 bits becomes 32 when the game has its own transparent colour, but 8
    // asked for directly is then refused. A window whose asked depth differs from the desktop is
    // refused with W, as 16 on 32.
    const sDisplayCase cases[] = {
        // name                         d3d wm bpp vs own d3dc ddc desk hz  ok  depth vs blt   resize err
        {"d3d window takes the desktop", 1, 1, 0, 2, 0, 0, 2, 32, 60, true, 32, 1, true, false, ""},
        {"d3d resizable window", 1, 2, 0, 0, 0, 0, 2, 32, 60, true, 32, 0, true, true, ""},
        {"d3d full screen choice 16", 1, 0, 0, 2, 0, 1, 2, 32, 60, true, 16, 1, false, false, ""},
        {"d3d full screen choice other", 1, 0, 0, 1, 0, 7, 2, 32, 60, true, 32, 1, false, false, ""},
        {"d3d 8 bits refused", 1, 0, 8, 0, 0, 0, 2, 32, 60, false, 8, 0, true, false, G},
        {"window 16 on a 32 desktop", 1, 1, 16, 0, 0, 0, 2, 32, 60, false, 16, 0, true, false, W},
        {"dd window 32 on a 16 desktop", 0, 1, 32, 1, 0, 0, 2, 16, 60, false, 32, 0, true, false, W},
        {"dd window 8 never", 0, 1, 8, 0, 0, 0, 2, 8, 60, false, 8, 0, true, false, G},
        {"dd window no sync", 0, 1, 0, 2, 0, 0, 2, 32, 60, true, 32, 0, true, false, ""},
        {"dd full screen 8 bits", 0, 0, 0, 1, 0, 0, 2, 32, 60, true, 8, 1, false, false, ""},
        {"dd choice 8 with own colour", 0, 0, 0, 1, 1, 0, 2, 32, 60, true, 32, 1, false, false, ""},
        {"dd 8 with own colour refused", 0, 0, 8, 1, 1, 0, 2, 32, 60, false, 8, 1, true, false, G},
        {"dd sync 2 on a current system", 0, 0, 0, 2, 0, 0, 0, 32, 60, true, 32, 0, true, false, ""},
        {"dd slow display copies", 0, 0, 0, 1, 0, 0, 1, 32, 50, true, 16, 1, true, false, ""},
        {"dd unknown refresh copies", 0, 0, 0, 1, 0, 0, 0, 32, 0, true, 32, 1, true, false, ""},
        {"dd depth 24 refused", 0, 0, 24, 0, 0, 0, 2, 32, 60, false, 24, 0, true, false, G},
    };
    for (const sDisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        sDisplayInputs in;
        in.nDirect3D = c.d3d;
        in.nWindowMode = c.windowMode;
        in.nBpp = c.bpp;
        in.nVSync = c.vsync;
        in.bOwnTransparent = c.ownTransparent;
        in.nD3DFullScreenChoice = c.d3dChoice;
        in.nDDFullScreenChoice = c.ddChoice;
        in.nDesktopDepth = c.desktop;
        in.nRefreshHz = c.refresh;
        const sDisplayDecision d = DecideDisplayMode(in);
        // Modes 1 and 2 both count as windowed; they differ in bResizable.
        EXPECT_EQ(c.windowMode != 0, d.bWindowed);
        EXPECT_EQ(c.allowed, d.bAllowed);
        EXPECT_EQ(c.depth, d.nBpp);
        // A request of 2 depends on the back end: Direct3D turns it into 1, a DirectDraw window
        // into 0, and DirectDraw full screen into 0 unless the system is an older one.
        EXPECT_EQ(c.vsyncOut, d.nVSync);
        EXPECT_EQ(std::string(c.error), d.strError);
        // A refused decision is not compared on how it presents, so these two columns only fill
        // the row there. Among the allowed rows DirectDraw full screen flips only with sync on at
        // 60 Hz; sync 0, 50 Hz and an unknown rate of 0 all copy.
        if (c.allowed) {
            EXPECT_EQ(c.bltPresent, d.bBltPresent);
            EXPECT_EQ(c.resizable, d.bResizable);
        }
    }
}

TEST(DisplayDecision, OlderSystemsKeepSyncInDirectDrawFullScreen)
{
    sDisplayInputs in;
    in.nVSync = 2;
    in.nDDFullScreenChoice = 0;
    // The table above leaves this input at its default, where the same sync 2 and choice 0 end as
    // sync 0 with copying. Here the request has to stay 1 and flip.
    in.bOsAtLeast6 = false;
    const sDisplayDecision d = DecideDisplayMode(in);
    EXPECT_EQ(1, d.nVSync);
    EXPECT_FALSE(d.bBltPresent);   // flips on a 60 Hz display
}

TEST(SoundTables, VolumeStepsMatchTheTable)
{
    // Both ends count, so the array needs at least 11 entries, for steps 0 to 10.
    for (int step = 0; step <= 10; ++step) EXPECT_EQ(kSoundStepVolumes[step], SoundVolumeStep(step)) << step;
}

// ---------------------------------------------------------------------------
// Start-up on a game folder.

std::vector<std::string> BrowserNames(const cFileBrowser& browser)
{
    std::vector<std::string> names;
    // The browser's order is kept, so comparing the result with a list also checks that ".." comes
    // first.
    for (const sFileEntry& e : browser.Entries()) names.push_back(e.strName);
    return names;
}

// Tests with several cases also call SetUp and TearDown by hand, so the pair has to work
// repeatedly on one fixture object.
class StartUpTest : public test::cShellFixture {
public:
    void SetUp() override
    {
        cShellFixture::SetUp();
        test::WriteGameFolder(m_Dir.Path());
        ResetLogsForTest();
        // Opened once the game folder is written and the logs are reset, because Report() reads
        // this file back from m_Dir.
        ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
        gfx::SetFontEngine(&m_Fonts);
        m_pMixer = MakeMixer();
        SetMixer(m_pMixer.get());
        // Start-up changes these globals, so each run begins with fresh values and not with those
        // of the test before.
        g_SystemIni = SystemIniSettings{};
        g_BootSettings = cBootSettings{};
        g_SystemData.SetDefaults();
        g_OptionData.SetDefaults();
        ASSERT_TRUE(g_MainWindow.Create(&m_Window));
        ConnectUiServices();
    }
    void TearDown() override
    {
        // Shut-down comes first, while the mixer and the font engine are still set. After that the
        // raw pointers are cleared, so nothing keeps a pointer to a mixer that the next SetUp
        // replaces or to members that go away with the fixture.
        Stop();
        SetMixer(nullptr);
        gfx::SetFontEngine(nullptr);
        ResetLogsForTest();
        DisconnectServices();
        ConnectTestWorld();
        g_Database.SetDefaults();
        g_SystemData.SetDefaults();
        g_OptionData.SetDefaults();
        g_SystemIni = SystemIniSettings{};
        SetGameRoot("");
        cShellFixture::TearDown();
    }
    bool Start(const std::string& stage = "")
    {
        // Set before the call, so that a start-up that fails halfway is still shut down by Stop.
        m_bStarted = true;
        return StartUp(stage, m_Window, m_Presenter);
    }
    void Stop()
    {
        // Makes Stop repeatable: a test may call it to look at the released state, and TearDown
        // calls it again without a second ShutDown.
        if (!m_bStarted) return;
        m_bStarted = false;
        // The window goes before the devices, unless the run has already destroyed it.
        if (!g_MainWindow.IsDestroyed()) g_MainWindow.Destroy();
        ShutDown();
    }
    std::string Report() const { return m_Dir.ReadFile("Report_Game.txt"); }
    void Remove(const std::string& gamePath)
    {
        // Game paths are written with backslashes, which the file system here does not take as
        // separators: "bmp\\Symbol.bmp" has to become "bmp/Symbol.bmp" before the removal.
        std::string rel = gamePath;
        for (char& c : rel) {
            if (c == '\\') c = '/';
        }
        std::filesystem::remove(m_Dir.Path() / rel);
        // The file vanished without the game's file code knowing, and a cached path could still
        // point to it.
        InvalidatePathCache();
    }

    test::cTempDir m_Dir;
    // The window and the presenter live as long as the fixture object, so their state passes
    // through a TearDown and SetUp made by hand. Frame counts are therefore compared with a number
    // taken just before.
    cHeadlessWindow m_Window;
    cHeadlessPresenter m_Presenter;
    cFakeFontEngine m_Fonts;
    // Owned here; SetMixer is handed only the raw pointer, which TearDown clears.
    std::unique_ptr<cMixer> m_pMixer;
    bool m_bStarted = false;
};

TEST_F(StartUpTest, FullSequenceBringsEverythingUpAndShutDownReleasesIt)
{
    ASSERT_TRUE(Start());
    const std::string report = Report();
    for (const char* section : {"StartUp : data", "StartUp : display Direct3D, window, 32 bit", "VSync : 1",
                                "StartUp : graphics", "StartUp : sound", "StartUp : ready"})
        EXPECT_NE(std::string::npos, report.find(section)) << section;
    EXPECT_TRUE(m_pBoxes->Texts().empty());
    EXPECT_EQ(1, g_bD3D);
    EXPECT_EQ("テストゲーム", m_Window.Title());
    EXPECT_EQ(60, g_SceneManager.m_nFrameRate.load());
    EXPECT_EQ(10, g_SceneManager.m_nFadeSpeed);
    EXPECT_EQ(32, g_SystemIni.nBpp);
    EXPECT_NE(nullptr, g_SurfaceSlots[1].lpDT);    // the debug font picture
    EXPECT_NE(nullptr, g_SurfaceSlots[50].lpDT);   // the symbols
    EXPECT_TRUE(g_BgmManager.IsInit());            // the option's music is on by default
    // 16 built-in sounds and one per database sound past entry 0 (at least one).
    EXPECT_EQ(16u + std::max<size_t>(g_Database.m_SoundList.size(), 1), g_SoundTable.size());
    EXPECT_TRUE(g_bSoundOn.load());
    for (const sServiceSlot& slot : ServiceSlots()) EXPECT_TRUE(slot.bConnected) << slot.strName;
    EXPECT_EQ(SCENE_TITLE, g_SceneManager.m_nCurrent.load());

    // Called here and not left to TearDown, which resets globals itself and would hide whether
    // ShutDown released them.
    Stop();
    EXPECT_FALSE(g_bSoundOn.load());
    EXPECT_FALSE(g_BgmManager.IsInit());
    EXPECT_EQ(0, g_bDDReady);
    EXPECT_EQ(nullptr, GetCommandLimits());
}

TEST_F(StartUpTest, FramesRunOnTheStartedDevicesAndDrawTheFrameRateTextWhenAsked)
{
    ASSERT_TRUE(Start());
    cFrameServices* frame = g_SceneManager.FrameServices();
    // Compared by address: the scene manager has to use the very object that start-up set up.
    ASSERT_EQ(&StartedFrameServices(), frame);
    // The counter is not reset by the fixture, so only the difference of one frame can be checked.
    const uint64_t before = g_uFramesPresented.load();
    const int shown = m_Presenter.FrameCount();
    ASSERT_EQ(1, g_SceneManager.Update());
    EXPECT_EQ(before + 1, g_uFramesPresented.load());
    EXPECT_EQ(shown + 1, m_Presenter.FrameCount());
    // The text lands in the bottom-right corner of the back buffer, nowhere else.
    for (int showFps : {1, 2}) {
        // The back buffer is cleared to black first, so a lit pixel in the next frame can only
        // come from the text.
        DDFillRectColor(&g_sdBackBuffer, 0, 0, 640, 480, 0);
        frame->DrawFps("FPS60(16)", showFps);
        ASSERT_TRUE(frame->Present());
        const std::vector<uint32_t> pixels = m_Presenter.LastFrame();
        ASSERT_EQ(640u * 480u, pixels.size());
        bool inCorner = false, elsewhere = false;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The mask drops the top byte, which is no part of the colour, so black counts as
                // black whatever that byte holds. The index runs row by row: x 639 and y 479 give
                // 307199, the last of 307200 pixels. The corner tested below begins at x 490 and y
                // 460 and is 150 by 20 pixels.
                if ((pixels[static_cast<size_t>(y * 640 + x)] & 0xFFFFFFu) == 0) continue;
                (x >= 490 && y >= 460 ? inCorner : elsewhere) = true;
            }
        EXPECT_TRUE(inCorner) << showFps;
        EXPECT_FALSE(elsewhere) << showFps;
    }
}

// The window takes the game's depth: a 16-bit game in a window starts on either back
// end, draws into 16-bit surfaces and its frames reach the presenter.
TEST_F(StartUpTest, SixteenBitGameStartsInAWindowOnEitherBackEnd)
{
    for (const char* ini : {"Direct3D=1\nWindowMode=1\nBpp=16\nExit\n", "Direct3D=0\nWindowMode=1\nBpp=16\nExit\n"}) {
        SCOPED_TRACE(ini);
        // The framework has already run SetUp once, so each pass takes that down and builds a new
        // game folder. The pass's own System.ini goes in after SetUp, which writes the folder.
        TearDown();
        SetUp();
        m_Dir.WriteFile("System.ini", ini);
        ASSERT_TRUE(Start());
        EXPECT_TRUE(m_pBoxes->Texts().empty());
        EXPECT_NE(std::string::npos, Report().find("window, 16 bit")) << Report();
        EXPECT_EQ(16, g_nDDBpp);
        EXPECT_EQ(16, g_SystemIni.nBpp);
        // The pixel format is read through the DirectDraw surface, so this check is made only for
        // that back end.
        if (!g_bD3D) {
            EXPECT_EQ(16, g_sdBackBuffer.lpDDraw->lpSurface->PixelFormat().m_nBitCount);
        }
        // The title's frames, drawn at 16 bits, reach the presenter with their pictures.
        const int shown = m_Presenter.FrameCount();
        for (int i = 0; i < 30; ++i) ASSERT_EQ(1, g_SceneManager.Update());
        EXPECT_EQ(shown + 30, m_Presenter.FrameCount());
        const std::vector<uint32_t> pixels = m_Presenter.LastFrame();
        ASSERT_EQ(640u * 480u, pixels.size());
        // The frame count alone would also pass for 30 black frames. Each pixel adds 1 when a
        // colour bit is set, so one lit pixel in the last frame is enough.
        size_t lit = 0;
        for (uint32_t p : pixels) lit += (p & 0xFFFFFFu) != 0;
        EXPECT_GT(lit, 0u);
    }
}

// Every window has its maximise box (on this platform a window that can be maximised
// is sizable as well); a placement saved maximised is shown maximised again.
TEST_F(StartUpTest, WindowsCanBeMaximisedAndComeBackMaximised)
{
    struct sCase {
        const char* ini;
        // The maximised flag in the saved placement; the two fields after it are what the window
        // must show. The full screen row saves 1 and still expects neither, so the stored flag
        // counts only for windows.
        int32_t zoomed;
        bool maximisable;
        bool maximised;
    } cases[] = {
        {"Direct3D=1\nWindowMode=1\nExit\n", 0, true, false},
        {"Direct3D=0\nWindowMode=1\nExit\n", 1, true, true},
        {"Direct3D=1\nWindowMode=2\nExit\n", 1, true, true},
        {"Direct3D=1\nWindowMode=0\nExit\n", 1, false, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.ini);
        TearDown();
        SetUp();
        m_Dir.WriteFile("System.ini", c.ini);
        m_Window.SetResizable(false);   // the fixture's window outlives each case
        cWindowPos saved;
        saved.Set(10, 20, 640, 480, c.zoomed);
        // Saved before Start, because the placement has to reach the window by way of the file.
        ASSERT_TRUE(saved.SaveToFile(g_DataPaths[DATAPATH_WINDOW]));
        ASSERT_TRUE(Start());
        EXPECT_EQ(c.maximisable, m_Window.IsResizable());
        EXPECT_EQ(c.maximised, m_Window.IsMaximised());
    }
}

TEST_F(StartUpTest, MusicSwitchOffLeavesTheMusicManagerUnsetButConnected)
{
    g_OptionData.m_bBgm = 0;
    // The switch goes through the option file as a stored setting does, so it is still off if
    // start-up reads the options again.
    ASSERT_TRUE(g_OptionData.SaveToFile(g_DataPaths[DATAPATH_OPTION]));
    ASSERT_TRUE(Start());
    EXPECT_FALSE(g_BgmManager.IsInit());
    // The options may set it up later in the run; the music requests must reach it then.
    EXPECT_NE(nullptr, UiServices().pBgm);
}

struct sFailCase {
    const char* name;
    // Breaks one thing in a freshly built fixture. It runs after SetUp and before Start, so the
    // fault is there when start-up reaches the step concerned.
    std::function<void(StartUpTest&)> prepare;
    const char* box;       // the box text shown, or null for none
    const char8_t* report; // a text the report log holds (UTF-8), or null
};

TEST_F(StartUpTest, EachFailingStepEndsStartUpWithItsReportAndShutsDownCleanly)
{
    auto ini = [](const char* text) {
        return [text](StartUpTest& t) { t.m_Dir.WriteFile("System.ini", text); };
    };
    // The path is captured by value, because the returned function runs long after the argument of
    // this call is gone.
    auto remove = [](std::string path) { return [path](StartUpTest& t) { t.Remove(path); }; };
    const sFailCase cases[] = {
        {"empty game folder",
         [](StartUpTest& t) {
             std::filesystem::remove_all(t.m_Dir.Path() / "data");
             InvalidatePathCache();
         },
         nullptr, u8"No game data in this folder"},
        {"database list missing", remove(g_DataPaths[DATAPATH_SOUND]), "データベースの読み込みに失敗…", nullptr},
        {"system data missing", remove(g_DataPaths[DATAPATH_SYSTEM]), "data\\System.dat の読み込みに失敗…",
         u8"data\\System.dat の読み込みに失敗…"},
        {"drawing mode dialog cancelled",
         [](StartUpTest& t) {
             // Without the boot file there is no stored choice, and Direct3D=2 in the next line
             // leaves the drawing mode to the dialog.
             t.Remove(g_DataPaths[DATAPATH_BOOT]);
             t.m_Dir.WriteFile("System.ini", "Direct3D=2\nWindowMode=1\nExit\n");
             // A display that shows the dialog; its player answers nothing (cancel).
             static cHeadlessDialogHost s_Host;
             // Only the address is handed over, so the host is static and outlives this function;
             // the loop clears the pointer after the case.
             SetDialogHost(&s_Host);
         },
         nullptr, nullptr},
        {"8-bit window refused", ini("Direct3D=0\nWindowMode=1\nBpp=8\nExit\n"), kDisplayModeError, nullptr},
        {"full screen depth refused", ini("Direct3D=1\nWindowMode=0\nBpp=8\nExit\n"), kDisplayModeError, nullptr},
        {"start-up picture missing", remove("bmp\\Symbol.bmp"), nullptr, nullptr},
        {"no sound", [](StartUpTest&) { SetMixer(nullptr); }, nullptr, u8"StartUp : DS_Init失敗！"},
        {"world map missing", remove(g_DataPaths[DATAPATH_WORLD_MAP]), "のロードに失敗！", nullptr},
        {"common palette missing", remove(g_DataPaths[DATAPATH_COMMON_PALETTE]), "のロードに失敗！", nullptr},
    };
    for (const sFailCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // Also restores what an earlier case took away, such as deleted files or the mixer.
        SetUp();
        c.prepare(*this);
        EXPECT_FALSE(Start());
        const std::vector<std::string> texts = m_pBoxes->Texts();
        if (c.box) {
            ASSERT_FALSE(texts.empty());
            // Only the last box is compared, and by a part of its text, so a file name in front of
            // the message or an earlier box does not matter.
            EXPECT_NE(std::string::npos, texts.back().find(c.box)) << texts.back();
        } else if (!c.report) {
            // A row with neither text has to fail without a box. The missing picture is the
            // exception: a box is accepted there but not required.
            EXPECT_TRUE(texts.empty() || std::string(c.name) == "start-up picture missing");
        }
        if (c.report) {
            EXPECT_NE(std::string::npos, Report().find(test::U8(c.report))) << Report();
        }
        // Whichever step failed, the final section of the report must not have been reached.
        EXPECT_EQ(std::string::npos, Report().find("StartUp : ready"));
        // Shut-down has to cope with a start-up that stopped at any of these steps, with some
        // devices never set up.
        Stop();
        // SetUp does not reset the dialog host, so without this line it would stay connected for
        // the cases that follow.
        SetDialogHost(nullptr);
        EXPECT_EQ(0, g_bDDReady);
        EXPECT_FALSE(g_bSoundOn.load());
    }
}

// What an interrupted save leaves behind: temporaries of the file writer, in the
// current short form and in the form earlier builds used. No listing shows them, and
// start-up removes them from the folders the program writes, and nothing else.
TEST_F(StartUpTest, StaleTemporariesAreRemovedAtStartUpAndNeverListed)
{
    // Both forms end in a number, an underscore and a second number, as 4242 and 0 in
    // "Window.dat.tmp4242_0".
    const char* const stale[] = {
        "user_data/Window.dat.tmp4242_0", "user_data/.tvtmp4242_1",
        "user_data/rpl4/forest__2026.rpl4_870.tmp17_3", "user_data/rpl4/.tvtmp17_4",
        "user_data/story/Story01.dat.tmp9_0", "user_data/challenge/.tvtmp1_12",
        "user_data/free/stage.rkg.tmp88_2",
    };
    // Near misses in the written folders, plus complete temporary names outside them. "notes.tmp"
    // has no numbers, "a.tmpx_1" has a letter in place of the first, "b.tmp1_" lacks the second,
    // and ".tvtmp12" has no underscore. The two under data have the full form but have to stay,
    // because the clean-up must not touch that folder.
    const char* const kept[] = {
        "user_data/notes.tmp", "user_data/a.tmpx_1", "user_data/b.tmp1_", "user_data/.tvtmp",
        "user_data/.tvtmp12", "user_data/rpl4/keep.rpl4_870", "data/stg4/b.stg4_870.tmp1_1",
        "data/.tvtmp5_5",
    };
    for (const char* f : stale) m_Dir.WriteFile(f, "half a save");
    for (const char* f : kept) m_Dir.WriteFile(f, "k");
    InvalidatePathCache();

    cFileBrowser::sConfig replays = FileDialogConfig(1, "", false);
    EXPECT_EQ((std::vector<std::string>{"..", "keep.rpl4_870"}), BrowserNames(cFileBrowser(replays)));
    cFileBrowser::sConfig save = FileDialogConfig(2, "user_data\\rpl4\\x.rpl4_870", false);
    // The pattern now admits any name, so only the browser's own rule for temporaries can keep
    // them out of the list.
    save.vPatterns = {"*"};
    EXPECT_EQ((std::vector<std::string>{"..", "keep.rpl4_870"}), BrowserNames(cFileBrowser(save)));
    for (const std::string& name : ListGameDirectory("user_data")) EXPECT_FALSE(IsWriteTemporaryName(name)) << name;
    SaveSlotTable slots(kSaveSlotCount);
    ScanSaveSlots(slots);
    // The leftover "Story01.dat.tmp9_0" must not make the first slot look used.
    EXPECT_EQ(0u, slots[0].m_bUsed);

    // Started only now: the listings above had to hide the temporaries while they were still on
    // disk.
    ASSERT_TRUE(Start());
    for (const char* f : stale) EXPECT_FALSE(m_Dir.Exists(f)) << f;
    // Comparing the content shows that the file was neither removed nor rewritten.
    for (const char* f : kept) EXPECT_EQ("k", m_Dir.ReadFile(f)) << f;
}

TEST_F(StartUpTest, EmptyFolderGetsOneBoxNamingIt)
{
    std::filesystem::remove_all(m_Dir.Path() / "data");
    InvalidatePathCache();
    EXPECT_FALSE(Start());
    // Exactly one box: start-up ends at the missing folder and does not go on to report each file
    // in it.
    ASSERT_EQ(1u, m_pBoxes->Texts().size());
    EXPECT_NE(std::string::npos, m_pBoxes->Texts()[0].find("「data」フォルダ"));
}

TEST_F(StartUpTest, DrawingModeComesFromTheDialogOrTheStoredChoice)
{
    Remove(g_DataPaths[DATAPATH_BOOT]);
    m_Dir.WriteFile("System.ini", "Direct3D=2\nWindowMode=1\nExit\n");
    int asked = 0;
    // Stands for a player who picks mode 0 and confirms; the counter shows how often the dialog
    // was opened.
    test::ScriptedUi().fnRunDrawModeDialog = [&] {
        ++asked;
        g_BootSettings.m_nDrawMode = 0;
        return 1;
    };
    test::ScriptedUi().ConnectDialogs();
    ASSERT_TRUE(Start());
    EXPECT_EQ(1, asked);
    EXPECT_EQ(0, g_bD3D);
    Stop();

    // A stored choice with the do-not-ask tick: no dialog.
    cBootSettings boot;
    // The opposite of what the scripted dialog would set, so Direct3D in the second run can only
    // come from the file.
    boot.m_nDrawMode = 1;
    boot.m_nNoDialog = 1;
    ASSERT_TRUE(boot.SaveToFile(g_DataPaths[DATAPATH_BOOT]));
    ASSERT_TRUE(Start());
    // Still 1 from the first run, so the second start did not ask.
    EXPECT_EQ(1, asked);
    EXPECT_EQ(1, g_bD3D);
}

// A termination signal that comes while start-up runs is taken at the next step: start-up
// stops there (the graphics never start) and ends as a close, not as a failure.
TEST_F(StartUpTest, CloseSignalDuringStartUpStopsAtTheNextStep)
{
    Remove(g_DataPaths[DATAPATH_BOOT]);
    m_Dir.WriteFile("System.ini", "Direct3D=2\nWindowMode=1\nExit\n");
    test::ScriptedUi().fnRunDrawModeDialog = [] {
        // The dialog is a point inside start-up where a test can act. It returns 1 as if
        // confirmed, so the signal and not a cancelled dialog is what stops the run.
        RaiseCloseSignalForTest();
        return 1;
    };
    test::ScriptedUi().ConnectDialogs();
    EXPECT_FALSE(Start());
    EXPECT_TRUE(IsCloseRequested());
    // A close during start-up also makes StartUp return false; this flag is what tells it from a
    // failure.
    EXPECT_FALSE(HasRunFailed());
    const std::string report = Report();
    EXPECT_NE(std::string::npos, report.find("StartUp : data"));
    EXPECT_EQ(std::string::npos, report.find("StartUp : graphics")) << report;
    EXPECT_EQ(0, g_bDDReady);
    Stop();
    EXPECT_FALSE(g_bSoundOn.load());
}

TEST_F(StartUpTest, MissingOrOverlongFreeStageStartsTheTitle)
{
    // One name is well formed but has no file; the other has 300 characters, above the 259 that
    // System.ini accepts for FreeStage. Both have to end at the title.
    for (const std::string& stage : {std::string("data\\stg4\\none.stg4"), std::string(300, 'a')}) {
        SCOPED_TRACE(stage.size());
        TearDown();
        SetUp();
        testing::internal::CaptureStderr();
        const bool started = Start(stage);
        // The capture ends before the first ASSERT, which would otherwise leave the test with
        // stderr still redirected.
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started);
        EXPECT_NE(std::string::npos, Report().find(test::U8(u8"」の読み込みに失敗しました！")));
        // No box is shown, so whoever named the stage reads on stderr why the title came.
        EXPECT_NE(std::string::npos, err.find("trelvane: the stage " + stage.substr(0, 20))) << err;
        EXPECT_NE(std::string::npos, err.find("was not found")) << err;
        // The stage name is cleared as well, so nothing later in the run takes it for a stage to
        // play.
        EXPECT_TRUE(g_SystemIni.strFreeStage.empty());
        EXPECT_EQ(0, g_bFreeStageStart);
        EXPECT_EQ(SCENE_TITLE, g_SceneManager.m_nCurrent.load());
        EXPECT_TRUE(m_pBoxes->Texts().empty());
    }
}

// Takes the place of the stage loader: it records what start-up asks for and answers with
// m_bResult, so the stage files need no real content.
class cScriptedFreePlay final : public cFreePlayStart {
public:
    bool LoadStageForFreePlay(const std::string& path, bool atStartUp) override
    {
        m_strLoaded = path;
        m_bAtStartUp = atStartUp;
        return m_bResult;
    }
    std::string m_strLoaded;
    bool m_bAtStartUp = false;
    bool m_bResult = true;
};

TEST_F(StartUpTest, CommandLineStageStartsItsNewestVersionInPlay)
{
    m_Dir.WriteFile("data/stg4/s.stg4_001", "x");
    // Version 002 is missing on purpose: the highest number present has to win, not the end of an
    // unbroken count.
    m_Dir.WriteFile("data/stg4/s.stg4_003", "x");
    InvalidatePathCache();
    cScriptedFreePlay play;
    ConnectFreePlayStart(&play);
    ASSERT_TRUE(Start("data\\stg4\\s.stg4"));
    // The name was given without a version; start-up has to complete it before it calls the
    // loader.
    EXPECT_EQ("data\\stg4\\s.stg4_003", play.m_strLoaded);
    EXPECT_TRUE(play.m_bAtStartUp);
    EXPECT_EQ(1, g_bFreeStageStart);
    EXPECT_EQ(SCENE_PLAY, g_SceneManager.m_nCurrent.load());
    // The title is recorded as the previous scene although it was never shown.
    EXPECT_EQ(SCENE_TITLE, g_SceneManager.m_nPrevious);
    Stop();

    // A stage that does not load ends start-up (the loader reported it).
    play.m_bResult = false;
    // Unlike a stage that is not found, which falls back to the title, one that is found but
    // rejected by the loader makes StartUp fail.
    EXPECT_FALSE(Start("data\\stg4\\s.stg4"));
    Stop();
    // The loader is a local object, so its pointer has to be withdrawn before the test returns.
    ConnectFreePlayStart(nullptr);
}

// The program's own run on a written game folder: the whole start-up, the title
// screen's first frames, then the orderly end with every thread joined.
TEST_F(StartUpTest, ProgramRunsToTheTitleAndEndsWithEveryThreadJoined)
{
    Stop();
    // SetUp has already created the main window; it is reset so that WinMain can create its own.
    g_MainWindow.ResetForTest();
    char cwd[4096];
    // The working directory is kept and restored after the run, so later tests do not depend on a
    // temporary folder that is deleted.
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    sLaunchOptions options;
    options.strGameDir = m_Dir.Path().string();
    // Ends the run by itself after three frames; without a limit the test would need someone to
    // close the window.
    options.nFrames = 3;
    g_uFramesPresented = 0;
    ResetLogsForTest();
    // Runs start-up and shut-down itself. m_bStarted stays false, so TearDown does not call
    // ShutDown again.
    const int code = WinMain(options, m_Window, m_Presenter);
    ASSERT_EQ(0, chdir(cwd));
    EXPECT_EQ(0, code);
    EXPECT_GE(m_Presenter.FrameCount(), 3);
    EXPECT_TRUE(m_pBoxes->Texts().empty());
    const std::string report = Report();
    EXPECT_NE(std::string::npos, report.find("StartUp : ready")) << report;
    for (cThread* thread : {&thGame, &thPause, &thRanking, &thLoad}) EXPECT_FALSE(thread->HasHandle());
    EXPECT_EQ(nullptr, g_hWnd.load());
    EXPECT_EQ(0, g_bDDReady);
    EXPECT_FALSE(g_bSoundOn.load());
}

} // namespace
} // namespace tv
