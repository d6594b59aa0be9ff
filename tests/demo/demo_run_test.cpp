#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "demo/demo_game.h"
#include "base/clock.h"
#include "base/input_state.h"
#include "sound_input/menu_cursor.h"
#include "kernel/game_session.h"
#include "kernel/close_request.h"
#include "platform/audio/fluid_synth.h"
#include "kernel/scene.h"
#include "kernel/scene_manager.h"
#include "records/data_paths.h"
#include "records/database.h"
#include "records/record_lists.h"
#include "screens/option_data.h"
#include "shell/start_up.h"
#include "platform/gfx/bmp_decoder.h"
#include "platform/audio/mixer.h"
#include "records/stage_data.h"
#include "records/stage_test_util.h"
#include "sound_input/bgm_manager.h"
#include "hosts/headless/headless_audio.h"
#include "hosts/headless/headless_presenter.h"
#include "hosts/headless/headless_window.h"
#include "play/hero.h"
#include "play/play_scene.h"
#include "screens/save_data.h"
#include "shell/scene_fixture.h"
#include "shell/win_main.h"
#include "support/fake_font_engine.h"
#include "support/rle_bmp.h"
#include "support/temp_dir.h"
#include "support/watching_presenter.h"

namespace tv::test {
namespace {

// Puts bytes in a file of the game folder, in place of what it held.
void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The headless presenter, keeping a copy of the frames presented as the numbers wanted
// (1 is the first frame shown) and, after each frame, giving the keys of a script
// their new state as the window system's events would. An observer may look at every
// frame as it is shown (on the thread that drew it) and press keys as a player would.
class cCapturingPresenter final : public cWatchingPresenter {
public:
    struct sKeyStep {
        int nFrame;   // after this frame is shown
        int nKey;     // virtual-key code
        bool bDown;
    };

    using Observer = std::function<void(int frame, const std::vector<uint32_t>& pixels)>;

    explicit cCapturingPresenter(std::set<int> wanted, std::vector<sKeyStep> keys = {}, Observer observer = {})
        : m_Wanted(std::move(wanted)), m_vKeys(std::move(keys)), m_fnObserver(std::move(observer))
    {
    }
    bool PresentFrame(const uint32_t* argb, int width, int height, int pitch) override
    {
        ++m_nFrames;
        if (m_Wanted.count(m_nFrames) || m_fnObserver) {
            std::vector<uint32_t> frame;
            frame.reserve(static_cast<size_t>(width) * height);
            for (int y = 0; y < height; ++y) frame.insert(frame.end(), argb + y * pitch, argb + y * pitch + width);
            if (m_fnObserver) m_fnObserver(m_nFrames, frame);
            if (m_Wanted.count(m_nFrames)) m_Frames[m_nFrames] = std::move(frame);
        }
        for (const sKeyStep& k : m_vKeys) {
            if (k.nFrame == m_nFrames) SetKeyHeld(k.nKey, k.bDown);
        }
        return Inner().PresentFrame(argb, width, height, pitch);
    }

    // The frames kept (640 x 480 each) by number; a number never shown is missing.
    std::map<int, std::vector<uint32_t>> m_Frames;

private:
    const std::set<int> m_Wanted;
    const std::vector<sKeyStep> m_vKeys;
    const Observer m_fnObserver;
    int m_nFrames = 0;
};

// The SoundFont loads beside the frames. Held back (the worker waits at its start),
// the title runs on and its piece waits, silent; let go, the piece is heard. A close
// while it is held ends the program only once the load has ended. The hold lets go by
// itself after five seconds, so that a frame that waits for the load shows as a
// failure rather than a hang.
class cSoundFontHold {
public:
    cSoundFontHold()
    {
        ReleaseSharedFluidSynth();
        SetSoundFontLoadGateForTest([this] {
            for (int ms = 0; ms < 5000 && !m_bLetGo.load(); ++ms) RealSleepMs(1);
            m_bTimedOut = !m_bLetGo.load();
        });
    }
    ~cSoundFontHold()
    {
        LetGo();
        FinishSharedFluidSynthLoad();
        SetSoundFontLoadGateForTest({});
    }
    void LetGo() { m_bLetGo = true; }
    bool TimedOut() const { return m_bTimedOut.load(); }

private:
    std::atomic<bool> m_bLetGo{false};
    std::atomic<bool> m_bTimedOut{false};
};

// The whole program, headless, on the demo game: start-up reads every record, picture
// and sound of the folder, the title screen runs, and the frame limit closes it.
class DemoRun : public cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        ASSERT_NE(nullptr, getcwd(m_szCwd, sizeof m_szCwd));
        std::string error;
        ASSERT_TRUE(demo::WriteDemoGame(m_Dir.Path(), error)) << error;
        m_Options.strGameDir = m_Dir.Path().string();
        gfx::SetFontEngine(&m_Fonts);
        m_pMixer = MakeMixer();
        SetMixer(m_pMixer.get());
        SetClock(&m_Clock);
    }
    void TearDown() override
    {
        m_bDone = true;
        if (m_Helper.joinable()) m_Helper.join();
        m_Hold.reset();   // only now: the helper may still be letting it go
        ASSERT_EQ(0, chdir(m_szCwd));
        SetGameRoot(m_szCwd);
        gfx::SetFontEngine(nullptr);
        SetMixer(nullptr);
        // A run leaves the game kind it played (a stage from the command line is free
        // play) and the title's cursor on it: the next run's title would start there.
        ResetGameSessionForTest();
        g_MenuCursor.Reset();
        ReleaseAllKeys();
        // Start-up reads Option.dat over the record and keeps it as it is when the file
        // is missing: a test's settings (music off, effects silent) would carry over.
        g_OptionData.SetDefaults();
        cShellFixture::TearDown();
    }
    std::string Report() const
    {
        std::ifstream in(m_Dir.Path() / "Report_Game.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A whole run on the demo with this System.ini and stage (empty: the title); the
    // frame it showed as number frame. Each run starts from a fresh shell.
    std::vector<uint32_t> FrameOfRun(const std::string& ini, const std::string& stage, int frame)
    {
        return ScriptedRun(ini, stage, {frame}, {})[frame];
    }
    // The same with keys pressed and let go on the frames of the script; the frames
    // wanted by number, the run closing after the last of them (or ending by itself
    // with that status).
    std::map<int, std::vector<uint32_t>> ScriptedRun(const std::string& ini, const std::string& stage,
                                                     const std::set<int>& frames,
                                                     const std::vector<cCapturingPresenter::sKeyStep>& keys,
                                                     cCapturingPresenter::Observer observer = {}, int lastFrame = 0,
                                                     int status = 0)
    {
        {
            std::ofstream out(m_Dir.Path() / "System.ini", std::ios::binary | std::ios::trunc);
            out << ini;
        }
        ResetShellState();
        ReleaseAllKeys();
        // As in a program just started: the title's cursor stands on the first game kind.
        g_MenuCursor.Reset();
        ResetGameSessionForTest();
        SetMessageBoxBackend(m_pBoxes);
        SetClock(&m_Clock);
        g_uFramesPresented = 0;
        cHeadlessWindow window;
        cCapturingPresenter presenter(frames, keys, std::move(observer));
        sLaunchOptions options = m_Options;
        options.strStageFile = stage;
        options.nFrames = std::max(lastFrame, frames.empty() ? 1 : *frames.rbegin());
        EXPECT_EQ(status, WinMain(options, window, presenter));
        EXPECT_EQ(0, chdir(m_szCwd));
        ReleaseAllKeys();
        return std::move(presenter.m_Frames);
    }

    // Pulls the mixer through the device from sample `from` on until a second of
    // sound (non-zero samples) was heard, or ten seconds of real time went by, or the
    // run ended; the non-zero samples heard.
    uint64_t HearASecond(cHeadlessAudioDevice& device, size_t from)
    {
        const uint64_t endMs = NowMs64() + 10000;
        uint64_t heard = 0;
        size_t checked = from;
        while (!m_bDone) {
            device.Pump();
            const std::vector<int16_t>& samples = device.Captured();
            for (; checked < samples.size(); ++checked) heard += samples[checked] != 0 ? 1 : 0;
            if (heard >= static_cast<uint64_t>(kMixRate) * kMixChannels || NowMs64() >= endMs) break;
            RealSleepMs(1);
        }
        return heard;
    }

    char m_szCwd[4096] = {};
    cTempDir m_Dir;
    cVirtualClock m_Clock{5000};
    cHeadlessWindow m_Window;
    cHeadlessPresenter m_Presenter;
    cFakeFontEngine m_Fonts;
    std::unique_ptr<cMixer> m_pMixer;
    sLaunchOptions m_Options;
    std::atomic<bool> m_bDone{false};
    // A test's SoundFont hold, which its helper thread lets go: it lives until the
    // helper has been joined, also when the test ends early.
    std::optional<cSoundFontHold> m_Hold;
    std::thread m_Helper;
};

TEST_F(DemoRun, StartsOnTheDemoGameAndClosesAfterItsFrames)
{
    m_Options.nFrames = 120;
    EXPECT_EQ(0, WinMain(m_Options, m_Window, m_Presenter));
    EXPECT_GE(m_Presenter.FrameCount(), 120);
    EXPECT_TRUE(m_pBoxes->Captions().empty()) << (m_pBoxes->Captions().empty() ? "" : m_pBoxes->Captions()[0]);
    const std::string report = Report();
    EXPECT_EQ(std::string::npos, report.find("失敗")) << report;
    EXPECT_EQ(std::string::npos, report.find("err V")) << report;
}

// Every stage of the demo, started from the command line: play loads every picture it
// asks for, so the report log names no picture that could not be read.
TEST_F(DemoRun, EveryStageStartsWithEveryPictureItLoads)
{
    for (const std::string& stage : demo::kDemoStageFiles) {
        SCOPED_TRACE(stage);
        FrameOfRun("WindowMode=1\nDirect3D=1\nShowFps=0\nExit\n", stage, 120);
        const std::string report = Report();
        EXPECT_NE(std::string::npos, report.find("StartUp : ready (free stage)")) << report;
        EXPECT_EQ(std::string::npos, report.find("LoadImage Err")) << report;
        EXPECT_EQ(std::string::npos, report.find("失敗")) << report;
        EXPECT_TRUE(m_pBoxes->Texts().empty());
    }
}

// Stage files with settings no editor writes (found by fuzzing): each plays its 300
// frames and the program ends well; the setting is played at the nearest value play
// can take, with one report line. Under the sanitizer build any overflow stops the run.
TEST_F(DemoRun, HostileStageSettingsArePlayedInRangeWithOneReportLineEach)
{
    cStageData demoStage;
    ASSERT_TRUE(demoStage.LoadFromFile(demo::kDemoStageFiles[0]));
    struct sCase {
        const char* name;
        std::function<void(cStageData&)> change;
        const char* line;
        int giant = 1;
    };
    const sCase cases[] = {
        {"negative level, huge gravity",
         [](cStageData& s) {
             s.m_nSpeedLevel = -1;
             s.m_dBaseGravity = -1e300;
         },
         "Stage: a speed level of -1 is played with 1\n"},
        {"level 0", [](cStageData& s) { s.m_nSpeedLevel = 0; }, "Stage: a speed level of 0 is played with 1\n"},
        {"NaN gravity", [](cStageData& s) { s.m_dBaseGravity = std::nan(""); },
         "Stage: a base gravity of nan is played with 0.4\n"},
        {"INT_MIN height", [](cStageData& s) { s.m_nHeroBlockH = INT32_MIN; },
         "Stage: a hero block height of -2147483648 is played with -262784\n"},
        {"INT_MAX width", [](cStageData& s) { s.m_nHeroBlockW = INT32_MAX; },
         "Stage: a hero block width of 2147483647 is played with 262784\n"},
        {"giant 2^30 width", [](cStageData& s) { s.m_nHeroBlockW = 1 << 30; },
         "Stage: a hero block width of 1073741824 is played with 262784\n", 2},
    };
    const std::string path = "data\\stg4\\hostile.stg4_870";
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStageData stage = demoStage;
        stage.m_Charas[stage.FindHero()].m_byGiant = static_cast<uint8_t>(c.giant);
        const std::vector<uint8_t> bytes = StageFileWith(stage, c.change);
        WriteBytes(m_Dir.Path() / "data/stg4/hostile.stg4_870", bytes);
        FrameOfRun("WindowMode=1\nDirect3D=1\nShowFps=0\nExit\n", path, 300);
        const std::string report = Report();
        EXPECT_NE(std::string::npos, report.find("StartUp : ready (free stage)")) << report;
        const size_t at = report.find(c.line);
        EXPECT_NE(std::string::npos, at) << report;
        if (at != std::string::npos) {
            EXPECT_EQ(std::string::npos, report.find(c.line, at + 1)) << report;
        }
        EXPECT_TRUE(m_pBoxes->Texts().empty());
    }
}

// The title's music is the demo's MIDI piece (every screen names Bgm.dat entry 2,
// bgm\Field.mid): the music manager plays the title's channel through MIDI and the
// mixer, pulled by the headless audio device on the program clock, is not silent
// once the synthesizer has loaded.
// The device runs on a thread of its own as the sound card's callback does; it ends
// the run once a second of sound was heard, or after ten seconds of program time.
TEST_F(DemoRun, TheTitlesMidiMusicReachesTheMixer)
{
    if (FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    m_Options.nFrames = 0;   // the helper closes the run
    cHeadlessAudioDevice device(*m_pMixer, true);
    uint64_t heard = 0;
    m_Helper = std::thread([&] {
        // The music starts once the synthesizer has loaded, off the frames' path; the
        // program's clock runs far ahead of real time meanwhile.
        EXPECT_NE(nullptr, SharedFluidSynth());
        heard = HearASecond(device, 0);
        RequestUnaskedClose();
    });
    EXPECT_EQ(0, WinMain(m_Options, m_Window, m_Presenter));
    m_bDone = true;
    m_Helper.join();
    EXPECT_EQ(0, g_BgmManager.Current());
    ASSERT_FALSE(g_BgmManager.States().empty());
    EXPECT_EQ(cBgmManager::kStateMidi, g_BgmManager.States()[0]);
    EXPECT_GE(heard, static_cast<uint64_t>(kMixRate) * kMixChannels)
        << "of " << device.Captured().size() << " samples";
}

// The first stage's music, the demo's Ogg piece of six seconds, plays on for as long
// as the stage lasts: every second from 20 to 30 seconds into the stage the mixer's
// output carries it. The sound effects are turned down to nothing, so what is heard
// is the music. The device renders the mixer on each frame as it is shown, up to the
// program clock's now, so the sound keeps step with the frames; the hero stands, and
// the stage is the same attempt throughout (a retry would ask for the piece again).
TEST_F(DemoRun, TheStagesMusicLoopsForAsLongAsTheStageLasts)
{
    {
        SetGameRoot(m_Dir.Path().string());
        std::filesystem::create_directories(m_Dir.Path() / "user_data");
        cOptionData quiet;
        quiet.m_nSeVolume = 0;
        ASSERT_TRUE(quiet.SaveToFile(g_DataPaths[DATAPATH_OPTION]));
    }
    constexpr int kFps = 60;
    cHeadlessAudioDevice device(*m_pMixer, true);
    int stageFrame = 0;                // frames shown since the play screen's world was built
    size_t stageStart = 0;             // the sample at which that was
    int attemptFrames = 0;             // the world's own count of frames, at the end
    auto observer = [&](int, const std::vector<uint32_t>&) {
        device.Pump();
        auto* play = dynamic_cast<cPlayScene*>(g_pPlayScene.load());
        if (!play || !play->World()) return;
        if (stageFrame++ == 0) stageStart = device.Captured().size();
        attemptFrames = play->World()->m_nFrames;
        // Real time for the decoder to keep ahead of a program clock that runs faster
        // (its ring holds two seconds: a stall of a quarter of a second still leaves
        // it time to catch up).
        RealSleepMs(2);
    };
    ScriptedRun("WindowMode=1\nDirect3D=1\nShowFps=0\nExit\n", demo::kDemoStageFiles[0], {}, {}, observer,
                31 * kFps + 200);
    ASSERT_GT(stageFrame, 30 * kFps);
    EXPECT_GE(attemptFrames, 29 * kFps) << "the stage started again";
    const std::vector<int16_t>& samples = device.Captured();
    const size_t second = static_cast<size_t>(kMixRate) * kMixChannels;
    ASSERT_GE(samples.size(), stageStart + 30 * second);
    for (int s = 20; s < 30; ++s) {
        SCOPED_TRACE(s);
        const size_t from = stageStart + static_cast<size_t>(s) * second;
        double sum = 0;
        for (size_t i = from; i < from + second; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        const double rmsDb = 20 * std::log10(std::max(std::sqrt(sum / static_cast<double>(second)), 1e-3) / 32768.0);
        EXPECT_GT(rmsDb, -40.0) << "the second's level, dBFS";
    }
}

// Music turned off in Option.dat, then on in the options: back on the title, the
// title's MIDI piece is heard. The keys go down and up in the key table as the
// keyboard's events put them there (held for a few frames each); the mixer's output
// counts only from the title's return.
TEST_F(DemoRun, MusicOffAtStartUpAndTurnedOnInTheOptionsPlaysOnTheTitle)
{
    if (FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    {
        SetGameRoot(m_Dir.Path().string());
        std::filesystem::create_directories(m_Dir.Path() / "user_data");
        cOptionData off;
        off.m_bBgm = 0;
        ASSERT_TRUE(off.SaveToFile(g_DataPaths[DATAPATH_OPTION]));
    }
    // The player's keys are pressed on the frames as they are shown (on the game's
    // thread), so a busy machine cannot stretch a press over many unpaced frames.
    enum class eDo { WaitFor, Press };
    struct sStep {
        eDo what;
        int n;   // the scene waited for, or the key pressed
    };
    const std::vector<sStep> script = {
        {eDo::WaitFor, SCENE_TITLE},
        {eDo::Press, VK_DOWN}, {eDo::Press, VK_DOWN}, {eDo::Press, VK_DOWN},
        {eDo::Press, VK_DOWN}, {eDo::Press, VK_DOWN},   // "オプション", the sixth entry
        {eDo::Press, 'Z'},
        {eDo::WaitFor, SCENE_OPTION},
        {eDo::Press, VK_DOWN},   // "BGM"
        {eDo::Press, 'Z'},
        {eDo::Press, VK_UP},     // OFF -> ON
        {eDo::Press, 'Z'},
        {eDo::Press, 'X'},       // back to the title
        {eDo::WaitFor, SCENE_TITLE},
    };
    cHeadlessAudioDevice device(*m_pMixer, true);
    std::atomic<bool> titleAgain{false};
    size_t step = 0;
    int count = 0;
    cCapturingPresenter presenter({}, {}, [&](int, const std::vector<uint32_t>&) {
        if (step >= script.size()) return;
        const sStep& s = script[step];
        if (s.what == eDo::WaitFor) {
            count = g_SceneManager.m_nCurrent.load() == s.n ? count + 1 : 0;
            if (count < 90) return;   // past its fade-in
        } else {
            // Held for four frames, then let go for four.
            if (count == 0) SetKeyHeld(s.n, true);
            if (count == 4) SetKeyHeld(s.n, false);
            if (++count < 8) return;
        }
        count = 0;
        if (++step == script.size()) titleAgain = true;
    });
    std::atomic<size_t> titleAgainAt{0};
    uint64_t heard = 0;
    m_Options.nFrames = 0;   // the helper closes the run
    m_Helper = std::thread([&] {
        const uint64_t giveUpMs = NowMs64() + 60000;
        while (!m_bDone && !titleAgain && NowMs64() < giveUpMs) {
            device.Pump();
            RealSleepMs(1);
        }
        if (titleAgain) {
            titleAgainAt = device.Captured().size();
            EXPECT_NE(nullptr, SharedFluidSynth());   // loading beside the frames since the options
            heard = HearASecond(device, titleAgainAt);
        }
        RequestUnaskedClose();
    });
    EXPECT_EQ(0, WinMain(m_Options, m_Window, presenter));
    m_bDone = true;
    m_Helper.join();
    EXPECT_EQ(1u, g_OptionData.m_bBgm);
    EXPECT_GT(titleAgainAt.load(), 0u) << "the title did not come back";
    EXPECT_GE(heard, static_cast<uint64_t>(kMixRate) * kMixChannels)
        << "of " << device.Captured().size() - titleAgainAt.load() << " samples after the title came back";
}

TEST_F(DemoRun, TheTitleRunsWhileTheSoundFontLoadsAndItsMusicStartsOnceItHasLoaded)
{
    if (FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    cSoundFontHold& hold = m_Hold.emplace();
    g_uFramesPresented = 0;
    m_Options.nFrames = 20000;
    cHeadlessAudioDevice device(*m_pMixer, true);
    std::atomic<uint64_t> framesHeld{0}, heardHeld{0}, heard{0};
    m_Helper = std::thread([&] {
        auto count = [&](size_t& checked, std::atomic<uint64_t>& into) {
            device.Pump();
            const std::vector<int16_t>& samples = device.Captured();
            for (; checked < samples.size(); ++checked) into += samples[checked] != 0 ? 1 : 0;
        };
        size_t checked = 0;
        while (!m_bDone && g_uFramesPresented.load() < 120 && !hold.TimedOut()) {
            count(checked, heardHeld);
            RealSleepMs(1);
        }
        framesHeld = hold.TimedOut() ? 0 : g_uFramesPresented.load();
        hold.LetGo();
        // The program's clock runs far ahead of real time while the SoundFont loads.
        EXPECT_NE(nullptr, SharedFluidSynth());
        const uint64_t endMs = NowMs64() + 10000;
        while (!m_bDone && heard < static_cast<uint64_t>(kMixRate) * kMixChannels && NowMs64() < endMs) {
            count(checked, heard);
            RealSleepMs(1);
        }
        RequestUnaskedClose();
    });
    EXPECT_EQ(0, WinMain(m_Options, m_Window, m_Presenter));
    m_bDone = true;
    m_Helper.join();
    EXPECT_GE(framesHeld.load(), 120u) << "the frames waited for the SoundFont";
    EXPECT_EQ(0u, heardHeld.load()) << "sound before the synthesizer was ready";
    EXPECT_GE(heard.load(), static_cast<uint64_t>(kMixRate) * kMixChannels) << "the piece after the load";
}

TEST_F(DemoRun, AClosedRunEndsOnlyOnceTheSoundFontsLoadHasEnded)
{
    if (FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    cSoundFontHold& hold = m_Hold.emplace();
    g_uFramesPresented = 0;
    m_Options.nFrames = 30;
    m_Helper = std::thread([&] {
        while (!m_bDone && g_uFramesPresented.load() < 30) RealSleepMs(1);
        RealSleepMs(200);
        hold.LetGo();
    });
    EXPECT_EQ(0, WinMain(m_Options, m_Window, m_Presenter));
    EXPECT_TRUE(SharedMidiOut()->Ready()) << "the load still running after shut-down";
    EXPECT_FALSE(hold.TimedOut());
    m_bDone = true;
}

// Both back ends on the demo, in a window and in full screen: the title and the first
// stage look the same. Every surface made at run time (the title's menu window, the
// text of the status bar and of the key-hint line) is filled with and keyed on the
// transparent colour of the back end that draws it; one that the blit back end fills
// with another colour than its key shows as a box. At 32 bits the pictures agree pixel
// for pixel. At 16 bits the render back end's pictures pass through textures of five
// bits a channel while the blit back end's surfaces keep six bits of green, so a
// channel may differ by up to two steps of five bits; a box differs by far more.
struct sBackEndCase {
    const char* szName;
    const char* szIni;     // window mode and depth
    const char* szStage;   // empty: the title
    int nFrame;            // past the fades (and the stage's start caption)
    int nTolerance;        // largest difference of a channel
};

class DemoBackEnds : public DemoRun, public ::testing::WithParamInterface<sBackEndCase> {};

TEST_P(DemoBackEnds, ShowTheSamePicture)
{
    const sBackEndCase& c = GetParam();
    auto ini = [&](int direct3d) { return std::string(c.szIni) + "Direct3D=" + std::to_string(direct3d) + "\nShowFps=0\nExit\n"; };
    const std::vector<uint32_t> render = FrameOfRun(ini(1), c.szStage, c.nFrame);
    const std::vector<uint32_t> blit = FrameOfRun(ini(0), c.szStage, c.nFrame);
    ASSERT_EQ(static_cast<size_t>(kPresentWidth * kPresentHeight), render.size());
    ASSERT_EQ(render.size(), blit.size());
    ASSERT_GT(std::set<uint32_t>(render.begin(), render.end()).size(), 16u) << "not a drawn picture";
    int differing = 0, first = -1;
    for (size_t i = 0; i < render.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((render[i] >> shift) & 0xFF), b = static_cast<int>((blit[i] >> shift) & 0xFF);
            if (std::abs(a - b) <= c.nTolerance) continue;
            if (first < 0) first = static_cast<int>(i);
            ++differing;
            break;
        }
    }
    EXPECT_EQ(0, differing) << "first at " << first % kPresentWidth << "," << first / kPresentWidth;
}


constexpr const char* kStage1 = "data\\stg4\\stage1-1.stg4";

INSTANTIATE_TEST_SUITE_P(Demo, DemoBackEnds,
                         ::testing::Values(sBackEndCase{"TitleInAWindow", "WindowMode=1\n", "", 90, 0},
                                           sBackEndCase{"StageInAWindow", "WindowMode=1\n", kStage1, 300, 0},
                                           sBackEndCase{"StageFullScreen", "WindowMode=0\nBpp=32\n", kStage1, 300, 0},
                                           sBackEndCase{"TitleFullScreen16", "WindowMode=0\nBpp=16\n", "", 90, 16},
                                           sBackEndCase{"StageFullScreen16", "WindowMode=0\nBpp=16\n", kStage1, 300, 16}),
                         [](const ::testing::TestParamInfo<sBackEndCase>& info) { return std::string(info.param.szName); });

// A 24-bit picture with pure black and the transparent colour (the palette picture's
// entry 0, the demo's green) in it: the stage's sky with a black square at (100, 60)
// and a green one at (300, 60). The black one is seen black and the green one is
// transparent (the sky is the bottom layer: the frame's clear colour, the same green,
// shows through it exactly) under both back ends, at 32 and at 16 bits, so each pair
// of back ends shows the same picture.
TEST_F(DemoRun, BlackAndTransparentColourOfATrueColourPictureLookTheSameOnBothBackEnds)
{
    const std::filesystem::path skyFile = m_Dir.Path() / "bmp" / "back" / "Sky.bmp";
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(skyFile, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    gfx::cBmpImage sky;
    std::string error;
    ASSERT_TRUE(gfx::DecodeBmp(bytes, sky, error)) << error;
    ASSERT_EQ(sky.m_nBitCount, 24);
    for (int y = 60; y < 100; ++y)
        for (int x = 0; x < 40; ++x) {
            sky.m_vPixels[static_cast<size_t>(y) * sky.m_nWidth + 100 + x] = 0xFF000000u;
            sky.m_vPixels[static_cast<size_t>(y) * sky.m_nWidth + 300 + x] = 0xFF00FF00u;
        }
    bytes = gfx::EncodeBmp(sky);
    WriteBytes(skyFile, bytes);
    struct Depth { const char* szIni; int nTolerance; };
    for (const Depth& d : {Depth{"WindowMode=1\n", 0}, Depth{"WindowMode=0\nBpp=16\n", 16}}) {
        SCOPED_TRACE(d.szIni);
        auto ini = [&](int direct3d) { return std::string(d.szIni) + "Direct3D=" + std::to_string(direct3d) + "\nShowFps=0\nExit\n"; };
        const std::vector<uint32_t> render = FrameOfRun(ini(1), kStage1, 300);
        const std::vector<uint32_t> blit = FrameOfRun(ini(0), kStage1, 300);
        ASSERT_EQ(static_cast<size_t>(kPresentWidth * kPresentHeight), render.size());
        ASSERT_EQ(render.size(), blit.size());
        int black = 0, cleared = 0, clearedOnOne = 0, differing = 0, first = -1;
        for (size_t i = 0; i < render.size(); ++i) {
            black += (render[i] & 0xFFFFFF) == 0 && (blit[i] & 0xFFFFFF) == 0;
            const bool clearRender = (render[i] & 0xFFFFFF) == 0x00FF00, clearBlit = (blit[i] & 0xFFFFFF) == 0x00FF00;
            cleared += clearRender && clearBlit;
            clearedOnOne += clearRender != clearBlit;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = static_cast<int>((render[i] >> shift) & 0xFF), b = static_cast<int>((blit[i] >> shift) & 0xFF);
                if (std::abs(a - b) <= d.nTolerance) continue;
                if (first < 0) first = static_cast<int>(i);
                ++differing;
                break;
            }
        }
        EXPECT_GE(black, 40 * 40) << "the black square is not seen black on both";
        EXPECT_GE(cleared, 40 * 40) << "the green square does not show the frame's clear colour on both";
        EXPECT_EQ(clearedOnOne, 0) << "one back end shows the clear colour where the other does not";
        EXPECT_EQ(0, differing) << "first at " << first % kPresentWidth << "," << first / kPresentWidth;
    }
}

// Block.bmp as an ordinary image tool saves a picture of 256 colours, RLE8 with the
// same pixels: the first stage plays with the same picture under both back ends.
TEST_F(DemoRun, AnRle8BlockPicturePlaysTheStageAsTheUncompressedOne)
{
    const std::filesystem::path blockFile = m_Dir.Path() / "bmp" / "Block.bmp";
    std::vector<uint8_t> plain;
    {
        std::ifstream in(blockFile, std::ios::binary);
        plain.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    gfx::cBmpImage block;
    std::string error;
    ASSERT_TRUE(gfx::DecodeBmp(plain, block, error)) << error;
    ASSERT_EQ(block.m_nBitCount, 8);
    const std::vector<uint8_t> rle = EncodeRle8Bmp(block);
    ASSERT_LT(rle.size(), plain.size());
    for (int direct3d : {1, 0}) {
        SCOPED_TRACE(direct3d ? "render back end" : "blit back end");
        const std::string ini = "WindowMode=1\nDirect3D=" + std::to_string(direct3d) + "\nShowFps=0\nExit\n";
        WriteBytes(blockFile, plain);
        const std::vector<uint32_t> expected = FrameOfRun(ini, kStage1, 300);
        WriteBytes(blockFile, rle);
        const std::vector<uint32_t> shown = FrameOfRun(ini, kStage1, 300);
        EXPECT_EQ(std::string::npos, Report().find("失敗")) << Report();
        ASSERT_EQ(static_cast<size_t>(kPresentWidth * kPresentHeight), expected.size());
        ASSERT_GT(std::set<uint32_t>(expected.begin(), expected.end()).size(), 16u) << "not a drawn picture";
        EXPECT_TRUE(shown == expected) << "the RLE8 picture shows differently";
    }
}


// ---- what a player sees of the demo ----

using sKey = cCapturingPresenter::sKeyStep;
constexpr const char* kWindowIni = "WindowMode=1\nDirect3D=1\nShowFps=0\nExit\n";
constexpr int kKeyZ = 'Z', kKeySpace = 0x20;

// A key pressed on frame f and let go four frames later.
void Tap(std::vector<sKey>& keys, int f, int key)
{
    keys.push_back({f, key, true});
    keys.push_back({f + 4, key, false});
}

uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }
uint32_t Px(const std::vector<uint32_t>& f, int x, int y) { return Rgb(f[static_cast<size_t>(y) * kPresentWidth + x]); }

// Relative luminance and the contrast ratio of two colours, as the readability
// guidelines for text define them (1 the same, 21 black on white).
double Luminance(uint32_t rgb)
{
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}
double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Entry i of the game's palette picture, which start-up takes the palette from (entry i
// at column i % 16 of row 8 + i / 16). The fonts write in entry 241 and frame their
// windows in entry 240.
uint32_t PaletteColour(const std::filesystem::path& game, int i)
{
    std::ifstream in(game / "bmp/plt/Palette.bmp", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gfx::cBmpImage image;
    std::string error;
    EXPECT_TRUE(gfx::DecodeBmp(bytes, image, error)) << error;
    if (image.m_vPixels.size() < 24 * 16) return 0;
    return Rgb(image.m_vPixels[static_cast<size_t>(8 + i / 16) * image.m_nWidth + i % 16]);
}

// The text of a frame between rows top and bottom: its pixels (those of the font's
// colour) and the colours they border on, each with its share of the border.
struct sTextLook {
    int nTextPixels = 0;
    std::map<uint32_t, int> m_Border;
    int nBorder = 0;
};
sTextLook LookAtText(const std::vector<uint32_t>& f, uint32_t text, int top, int bottom)
{
    sTextLook look;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < kPresentWidth; ++x) {
            if (Px(f, x, y) != text) continue;
            ++look.nTextPixels;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= kPresentWidth || ny[k] >= kPresentHeight) continue;
                const uint32_t c = Px(f, nx[k], ny[k]);
                if (c == text) continue;
                ++look.m_Border[c];
                ++look.nBorder;
            }
        }
    }
    return look;
}

// Every text of the demo's screens stands out from what it is written on: the menus'
// windows (the ranking's are the same), the status band and the hint line on the brick
// ground (where the ranking key's hint is written too), each in a frame of
// the whole program's run, at a contrast of 4.5 or more against every colour that
// makes up a tenth of the text's border.
TEST_F(DemoRun, TextStandsOutFromWhatItIsWrittenOn)
{
    const uint32_t text = PaletteColour(m_Dir.Path(), 241);
    struct sCase {
        const char* name;
        const char* stage;
        std::vector<sKey> keys;
        int frame, top, bottom;
    };
    std::vector<sKey> options, slots, challenge, pause;
    for (int i = 0; i < 5; ++i) Tap(options, 100 + i * 10, VK_DOWN);
    Tap(options, 160, kKeyZ);
    Tap(slots, 100, kKeyZ);
    Tap(challenge, 100, VK_DOWN);
    Tap(challenge, 110, VK_DOWN);
    Tap(challenge, 120, kKeyZ);
    Tap(pause, 320, kKeySpace);
    const sCase cases[] = {
        {"the options screen", "", options, 230, 0, kPresentHeight},
        {"the challenge's stage select", "", challenge, 230, 0, kPresentHeight},
        {"the new story's save slots", "", slots, 150, 0, kPresentHeight},
        {"the stage's status bar", kStage1, {}, 300, 0, 20},
        {"the free stage's hint line", kStage1, {}, 300, 440, kPresentHeight},
        {"the pause menu", kStage1, pause, 360, 0, kPresentHeight},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::vector<uint32_t>> frames = ScriptedRun(kWindowIni, c.stage, {c.frame}, c.keys);
        ASSERT_EQ(1u, frames.count(c.frame));
        const sTextLook look = LookAtText(frames[c.frame], text, c.top, c.bottom);
        ASSERT_GT(look.nTextPixels, 40) << "no text of the font's colour";
        for (const auto& [colour, n] : look.m_Border) {
            if (n * 10 < look.nBorder) continue;
            EXPECT_GE(Contrast(text, colour), 4.5) << std::hex << "text " << text << " on " << colour;
        }
    }
}


// The hero of the stage on screen, read on the thread that drew the frame (the game
// thread, or the nested frame loop while the game thread waits for it); null outside
// play.
const cHero* HeroOnScreen()
{
    cPlayScene* play = dynamic_cast<cPlayScene*>(g_pPlayScene.load());
    cStageWorld* world = play ? play->World() : nullptr;
    return world ? world->FirstHero() : nullptr;
}

// A message window is open: the frame of a window (the fonts' frame colour), which
// nothing else of a stage has, runs round a good part of the middle of the frame.
bool MessageShown(const std::vector<uint32_t>& f, uint32_t frameColour)
{
    int n = 0;
    for (int y = 40; y < 440; ++y) {
        for (int x = 0; x < kPresentWidth; ++x) n += Px(f, x, y) == frameColour ? 1 : 0;
    }
    return n > 300;
}

// A player: holds the keys as the plan says (a direction, or Z to jump) and closes
// every message with Z as soon as it is shown. A closed message leaves the keys
// unheeded until they are let go, so the player lets go for a few frames and goes on.
struct sPlayer {
    std::vector<std::pair<int, int>> vPlan;   // from frame, key held (0 none)
    int nHeld = 0;
    bool bWasShown = false;
    int nPauseUntil = 0;
    int nOpened = 0;                           // messages shown, each counted once
    uint32_t uFrameColour = 0;
    void OnFrame(int frame, const std::vector<uint32_t>& f)
    {
        const bool shown = MessageShown(f, uFrameColour);
        if (shown && !bWasShown) ++nOpened;
        if (!shown && bWasShown) nPauseUntil = frame + 4;
        bWasShown = shown;
        int want = 0;
        for (const auto& [from, key] : vPlan) {
            if (frame >= from) want = key;
        }
        if (shown || frame < nPauseUntil) want = 0;
        SetKeyHeld(kKeyZ, shown ? frame % 2 == 0 : want == kKeyZ);
        if (want == kKeyZ) want = 0;
        if (want != nHeld) {
            if (nHeld) SetKeyHeld(nHeld, false);
            if (want) SetKeyHeld(want, true);
            nHeld = want;
        }
    }
};

// The sign of the first stage speaks once each time the hero comes to it: walking on
// through it after its message was closed, and back through it again, does not open
// the message again; after walking away, coming back opens it once more.
TEST_F(DemoRun, TheSignSpeaksOnceEachTimeTheHeroComesToIt)
{
    sPlayer player;
    player.uFrameColour = PaletteColour(m_Dir.Path(), 240);
    // Play starts about frame 165; the hero walks 3 dots a frame and meets the sign
    // about frame 200.
    player.vPlan = {{1, VK_RIGHT}, {225, VK_LEFT}, {330, VK_RIGHT}, {460, 0}};
    double xAfterFirst = 0, xAway = 0, xAfterSecond = 0;
    ScriptedRun(kWindowIni, kStage1, {}, {}, [&](int frame, const std::vector<uint32_t>& f) {
        player.OnFrame(frame, f);
        if (const cHero* hero = HeroOnScreen()) {
            if (frame == 224) xAfterFirst = hero->m_dX;
            if (frame == 329) xAway = hero->m_dX;
            if (frame == 459) xAfterSecond = hero->m_dX;
        }
    }, 460);
    // The sign stands on column 5 of the stage (the map's column 15, 480 dots).
    constexpr double kSignX = (5 + 10) * 32.0;
    EXPECT_GT(xAfterFirst, kSignX + 32) << "the hero walked on past the sign";
    EXPECT_LT(xAway, kSignX - 96) << "back through it and away";
    EXPECT_GT(xAfterSecond, kSignX + 32) << "and past it again";
    EXPECT_EQ(2, player.nOpened);
}

// A high jump at the sign (Z held, as high as the hero jumps) leaves it silent: the
// hero has not walked away from it. Walking away and back opens its message again.
TEST_F(DemoRun, TheSignStaysSilentWhileTheHeroJumpsBesideIt)
{
    sPlayer player;
    player.uFrameColour = PaletteColour(m_Dir.Path(), 240);
    // The hero meets the sign about frame 200 and stops there; two high jumps on the
    // spot, then away to the left and back.
    constexpr int kJumpsFrom = 235, kJumpsTo = 450, kBackTo = 690;
    player.vPlan = {{1, VK_RIGHT}, {205, 0},      {kJumpsFrom, kKeyZ}, {295, 0}, {340, kKeyZ},
                    {400, 0},      {kJumpsTo, VK_LEFT}, {560, VK_RIGHT}, {kBackTo, 0}};
    int openedBeforeJumps = -1, openedAfterJumps = -1;
    double left = 1e9, right = -1e9, rise = 0, ground = 0;
    ScriptedRun(kWindowIni, kStage1, {}, {}, [&](int frame, const std::vector<uint32_t>& f) {
        player.OnFrame(frame, f);
        const cHero* hero = HeroOnScreen();
        if (!hero) return;
        if (frame == kJumpsFrom) {
            openedBeforeJumps = player.nOpened;
            ground = hero->m_dY;
        }
        if (frame >= kJumpsFrom && frame < kJumpsTo) {
            left = std::min(left, hero->m_dX);
            right = std::max(right, hero->m_dX);
            rise = std::max(rise, ground - hero->m_dY);
        }
        if (frame == kJumpsTo) openedAfterJumps = player.nOpened;
    }, kBackTo + 20);
    // The sign stands on column 5 of the stage (the map's column 15, 480 dots).
    constexpr double kSignX = (5 + 10) * 32.0;
    EXPECT_EQ(1, openedBeforeJumps) << "the message opened as the hero came to the sign";
    EXPECT_GT(left, kSignX - 32) << "the jumps are beside the sign";
    EXPECT_LT(right, kSignX + 32) << "the jumps are beside the sign";
    EXPECT_GT(rise, 90) << "the hero jumped high, about three blocks";
    EXPECT_EQ(1, openedAfterJumps) << "a jump opened the message again";
    EXPECT_EQ(2, player.nOpened) << "walking away and back opens it once more";
}

// A coin taken is seen: the stage's score on the status bar changes as the hero walks
// over the three coins of the first stage, by 10 for each.
TEST_F(DemoRun, CoinsTakenShowInTheStatusBarsScore)
{
    sPlayer player;
    player.uFrameColour = PaletteColour(m_Dir.Path(), 240);
    player.vPlan = {{1, VK_RIGHT}, {255, 0}};
    std::vector<uint32_t> before, after;
    int32_t scoreBefore = -1, scoreAfter = -1;
    ScriptedRun(kWindowIni, kStage1, {}, {},
        [&](int frame, const std::vector<uint32_t>& f) {
            player.OnFrame(frame, f);
            if (frame == 150) {
                before = f;
                scoreBefore = g_SaveData.m_nStageScore;
            }
            if (frame == 265) {
                after = f;
                scoreAfter = g_SaveData.m_nStageScore;
            }
        }, 265);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(0, scoreBefore);
    EXPECT_EQ(30, scoreAfter);
    // The stage score's icon (orange, the second on the band) and the figures after it.
    int icon = -1;
    for (int x = 0; x < kPresentWidth && icon < 0; ++x) {
        if (Px(before, x, 10) == 0xFF9900) icon = x;
    }
    ASSERT_GE(icon, 0) << "the stage score's icon on the status bar";
    int changed = 0, changedElsewhere = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < kPresentWidth; ++x) {
            if (Px(before, x, y) == Px(after, x, y)) continue;
            (x > icon && x < icon + 80 ? changed : changedElsewhere) += 1;
        }
    }
    EXPECT_GT(changed, 20) << "the figures of the stage score";
    EXPECT_EQ(0, changedElsewhere);
}

// A fall into a pit of the second stage is shown: for 0.8 s the hero's picture bursts
// apart at the bottom of the screen before the stage starts again.
TEST_F(DemoRun, AFallIntoAPitShowsTheHeroBurstingApart)
{
    sPlayer player;
    player.uFrameColour = PaletteColour(m_Dir.Path(), 240);
    player.vPlan = {{1, VK_RIGHT}};
    int died = -1, back = -1;
    int heroPixelsLater = 0;
    ScriptedRun(kWindowIni, "data\\stg4\\stage1-2.stg4", {}, {}, [&](int frame, const std::vector<uint32_t>& f) {
        player.OnFrame(frame, f);
        const cHero* hero = HeroOnScreen();
        if (!hero) return;
        if (died < 0 && hero->Dead()) died = frame;
        if (died >= 0 && back < 0 && !hero->Dead()) back = frame;
        if (died >= 0 && frame == died + 24) {
            for (int y = 400; y < kPresentHeight; ++y) {
                for (int x = 0; x < kPresentWidth; ++x) heroPixelsLater += Px(f, x, y) == 0x0066FF ? 1 : 0;
            }
        }
    }, 900);
    ASSERT_GE(died, 0) << "the hero fell into the pit";
    ASSERT_GE(back, 0) << "and the stage started again";
    EXPECT_GE(back - died, 45) << "the death is shown for 0.8 s, not cut short";
    EXPECT_GT(heroPixelsLater, 100) << "the hero's picture is still seen, bursting apart";
}


// ---- what a new player sees first, under both back ends ----

// The picture in the game folder, decoded; empty when it cannot be read.
gfx::cBmpImage GamePicture(const std::filesystem::path& game, const char* rel)
{
    std::ifstream in(game / rel, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gfx::cBmpImage image;
    std::string error;
    EXPECT_TRUE(gfx::DecodeBmp(bytes, image, error)) << rel << ": " << error;
    return image;
}

struct sBackEnd {
    const char* szName;
    const char* szIni;
};

class DemoFirstLook : public DemoRun, public ::testing::WithParamInterface<sBackEnd> {};

// A new story's world map as it opens: every 32-dot cell of the view shows the map
// (its water round the island where the land ends), none the black of no map.
TEST_P(DemoFirstLook, TheWorldMapFillsTheScreenAtItsStart)
{
    std::vector<sKey> keys;
    Tap(keys, 100, kKeyZ);   // the title's new story
    Tap(keys, 160, kKeyZ);   // the first save slot
    std::vector<uint32_t> shown;
    int mapFrames = 0;
    ScriptedRun(GetParam().szIni, "", {}, keys, [&](int, const std::vector<uint32_t>& f) {
        cScene* scene = g_SceneManager.SceneOfType(g_SceneManager.m_nCurrent);
        if (g_SceneManager.m_nCurrent != SCENE_WORLD_MAP || !scene || scene->m_nState != 1) return;
        // A few frames into the map state, the fade long done.
        if (++mapFrames == 5) shown = f;
    }, 400);
    ASSERT_FALSE(shown.empty()) << "the world map was not reached";
    std::vector<std::string> black;
    for (int row = 0; row < 15; ++row) {
        for (int col = 0; col < 20; ++col) {
            bool drawn = false;
            for (int y = row * 32; y < row * 32 + 32 && !drawn; ++y) {
                for (int x = col * 32; x < col * 32 + 32 && !drawn; ++x) drawn = Px(shown, x, y) != 0;
            }
            if (!drawn) black.push_back(std::to_string(col) + "," + std::to_string(row));
        }
    }
    EXPECT_TRUE(black.empty()) << black.size() << " black cells, the first at " << black.front();
}

// The pause menu over the stage as it was when the pause began: the hero, the ground
// and the bricks are seen round the menu, and the menu's text over them.
TEST_P(DemoFirstLook, ThePausedStageShowsUnderThePauseMenu)
{
    std::vector<sKey> keys;
    Tap(keys, 320, kKeySpace);
    std::map<int, std::vector<uint32_t>> frames = ScriptedRun(GetParam().szIni, kStage1, {300, 360}, keys);
    ASSERT_EQ(2u, frames.size());
    const std::vector<uint32_t>& playing = frames[300];
    const std::vector<uint32_t>& paused = frames[360];
    auto count = [](const std::vector<uint32_t>& f, uint32_t colour) {
        int n = 0;
        for (uint32_t p : f) n += Rgb(p) == colour ? 1 : 0;
        return n;
    };
    // The hero's blue, the grass on the ground's top, the bricks' red.
    for (const uint32_t colour : {0x0066FFu, 0x00CC00u, 0xCC3300u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << colour);
        ASSERT_GT(count(playing, colour), 100) << "seen in play";
        EXPECT_GT(count(paused, colour), count(playing, colour) / 2) << "and under the pause menu";
    }
    EXPECT_GT(LookAtText(paused, PaletteColour(m_Dir.Path(), 241), 0, kPresentHeight).nTextPixels, 40)
        << "the pause menu's text";
}

// The start caption ("STAGE" and the stage's number) while it is shown: its cell holds
// the caption's letters and the sky behind them, no other picture.
TEST_P(DemoFirstLook, TheStartCaptionsCellShowsOnlyTheCaptionOnTheSky)
{
    const std::vector<uint32_t> f = FrameOfRun(GetParam().szIni, kStage1, 60);
    ASSERT_EQ(static_cast<size_t>(kPresentWidth * kPresentHeight), f.size());
    auto colours = [&](const char* rel) {
        const gfx::cBmpImage image = GamePicture(m_Dir.Path(), rel);
        std::set<uint32_t> set;
        for (uint32_t p : image.m_vPixels) set.insert(Rgb(p));
        // Less the transparent colour, which the picture's top left corner has.
        if (!image.m_vPixels.empty()) set.erase(Rgb(image.m_vPixels[0]));
        return set;
    };
    const std::set<uint32_t> sky = colours("bmp/back/Sky.bmp"), words = colours("bmp/Word.bmp");
    ASSERT_FALSE(sky.empty());
    ASSERT_FALSE(words.empty());
    int caption = 0, other = 0, firstX = -1, firstY = -1;
    // "STAGE" at (256, 224), 128 x 32, and the number's 32-dot digit after it.
    for (int y = 224; y < 256; ++y) {
        for (int x = 256; x < 416; ++x) {
            const uint32_t p = Px(f, x, y);
            if (words.count(p)) {
                ++caption;
            } else if (!sky.count(p) && other++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    EXPECT_GT(caption, 200) << "the caption is shown";
    EXPECT_EQ(0, other) << "a dot neither the caption's nor the sky's, the first at " << firstX << "," << firstY;
}

// The share of a picture's cell (its dots other than the transparent colour) that a
// frame shows unchanged with the cell's top left corner at (x, y).
double CellShown(const std::vector<uint32_t>& f, const gfx::cBmpImage& picture, int cellX, int cellY, int w, int h,
                 int x, int y)
{
    const uint32_t clear = Rgb(picture.m_vPixels[0]);
    int dots = 0, shown = 0;
    for (int dy = 0; dy < h; ++dy) {
        for (int dx = 0; dx < w; ++dx) {
            const uint32_t p = Rgb(picture.m_vPixels[static_cast<size_t>(cellY + dy) * picture.m_nWidth + cellX + dx]);
            if (p == clear) continue;
            ++dots;
            shown += Px(f, x + dx, y + dy) == p ? 1 : 0;
        }
    }
    return dots ? static_cast<double>(shown) / dots : 0.0;
}

// Each story stage is entered as the first area of a stage of its own (area 1 from the
// world map, as from the command line), so only the first stage's caption says
// "STAGE 1"; the others open with the start mark alone, which claims no number.
TEST_P(DemoFirstLook, OnlyTheFirstStagesCaptionSaysStage1)
{
    struct sCase {
        const char* szStage;
        bool bNumber;   // "STAGE" and the digit 1, else "GO"
    };
    const sCase cases[] = {
        {"data\\stg4\\stage1-1.stg4", true},
        {"data\\stg4\\stage1-2.stg4", false},
        {"data\\stg4\\stage1-3.stg4", false},
    };
    const gfx::cBmpImage words = GamePicture(m_Dir.Path(), "bmp/Word.bmp");
    ASSERT_EQ(320, words.m_nWidth);
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.szStage);
        // A frame halfway through the first caption.
        std::vector<uint32_t> shown;
        int bannerFrames = 0;
        ScriptedRun(GetParam().szIni, c.szStage, {}, {}, [&](int, const std::vector<uint32_t>& f) {
            cPlayScene* play = dynamic_cast<cPlayScene*>(g_pPlayScene.load());
            if (play && play->m_nState == PLAYSTATE_START_BANNER && ++bannerFrames == 40) shown = f;
        }, 200);
        ASSERT_FALSE(shown.empty()) << "no start caption";
        const double stage = CellShown(shown, words, 0, 0, 128, 32, 256, 224);
        const double one = CellShown(shown, words, 32, 128, 32, 32, 384, 224);
        const double go = CellShown(shown, words, 160, 0, 80, 32, 280, 224);
        if (c.bNumber) {
            EXPECT_EQ(1.0, stage) << "\"STAGE\"";
            EXPECT_EQ(1.0, one) << "the digit 1";
        } else {
            EXPECT_LT(stage, 0.5) << "\"STAGE\"";
            EXPECT_LT(one, 0.5) << "the digit 1";
            EXPECT_EQ(1.0, go) << "\"GO\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoFirstLook,
                         ::testing::Values(sBackEnd{"Render", "WindowMode=1\nDirect3D=1\nShowFps=0\nExit\n"},
                                           sBackEnd{"Blit", "WindowMode=1\nDirect3D=0\nShowFps=0\nExit\n"}),
                         [](const ::testing::TestParamInfo<sBackEnd>& info) { return std::string(info.param.szName); });

// ---- an author who deleted database entries ----

// The bytes of every file under the game's data folder, by path.
std::map<std::string, std::string> DataFiles(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "data")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files[entry.path().string()] = s.str();
    }
    return files;
}

template <class List>
void WriteOnlyEntryZero(const std::filesystem::path& root, size_t pathIndex)
{
    List list(1);
    cRecordWriter writer;
    SaveRecordList(writer, list);
    std::string rel = g_DataPaths[pathIndex];
    std::replace(rel.begin(), rel.end(), '\\', '/');
    WriteBytes(root / rel, writer.Bytes());
}

// The report lines that name a repair.
std::vector<std::string> RepairLines(const std::string& report)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.find(" is played") != std::string::npos || line.find("it names none") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

// The demo's first stage after its author deleted every database entry but entry 0 of
// each list, while the stage still names them: its flows play animations, effects,
// screen effects, pictures, sounds and music and change a character to a bitmap, a
// block and an item are drawn from bitmaps, an item's command runs a screen effect
// and a character holds an item the stage does not place; a shot's hit effect is past
// its list, stored target, aim and homing slots lie past the four target slots, and a
// character and an item take item 1 of a stage palette stored with item 0 alone (a
// palette is read as at least two entries, so item 1 is there and the take is kept).
// The stage plays on to its end (a character clears it), every repair is reported
// once with where it was named, and no file of the game is changed.
TEST_F(DemoRun, AStageNamingDeletedDatabaseEntriesPlaysToItsEndWithOneReportLinePerRepair)
{
    const std::filesystem::path root = m_Dir.Path();
    cStageData stage;
    ASSERT_TRUE(stage.LoadFromFile(demo::kDemoStageFiles[0]));
    const cFlowCommand* clear = nullptr;
    for (const cCharaDef& c : stage.m_Charas) {
        for (const cFlow& f : c.m_vFlows) {
            for (const cFlowCommand& command : f.m_vCommands) {
                if (command.m_byType == 17) clear = &command;
            }
        }
    }
    ASSERT_NE(nullptr, clear);

    cCharaDef namer = stage.m_Charas[stage.FindHero()];
    namer.m_byKind = 1;
    namer.m_strName = "namer";
    namer.m_wX = 1;
    namer.m_wY = 12;
    namer.m_byInvincible = 1;
    namer.m_nPower = 0;
    namer.m_nHeldItem = 99;
    namer.m_wDeathEffect = 0;
    cFlowCommand picture = MakeCharaCommand(32, std::vector<int32_t>(15, 0));
    picture.m_vParams[0] = 1;
    picture.m_vParams[7] = 100;
    picture.m_vParams[8] = 2;
    picture.m_vParams[9] = 5;
    cFlowCommand wait = MakeCharaCommand(1, {}, 30);
    wait.m_wSound = 2;
    wait.m_wAnime = 1;
    // A shot with a hit effect that aims at and follows target slots, and a charge at
    // one (their stored slot bytes are put past the four below).
    cFlowCommand shot = MakeCharaCommand(11, {});
    cEdShot& shotPart = shot.m_pShot.Make();
    shotPart.m_byCount = 1;
    shotPart.m_byAimTarget = 1;
    shotPart.m_byInvisible = 1;
    shotPart.m_byLifeLimit = 1;
    shotPart.m_wLife = 1;
    shotPart.m_wEffect = 1;
    cFlowCommand charge = MakeCharaCommand(5, {});
    charge.m_pMove.Make();
    cFlow flow;
    flow.m_vCommands = {
        MakeCharaCommand(28, {1}),
        MakeCharaCommand(29, {1, 0, 0, 0, 0, 0, 100, 0}),
        MakeCharaCommand(30, {1, 0, 0}),
        MakeCharaCommand(31, {1, 0, 0}),
        picture,
        MakeCharaCommand(35, {1}),
        MakeCharaCommand(36, {1, 1}),
        MakeCharaCommand(26, {4, 1, 0}),
        wait,
        MakeCharaCommand(25, {1, 1}),
        shot,
        charge,
        *clear,
    };
    namer.m_vFlows = {flow};
    stage.m_Charas.push_back(namer);

    cItemDef item = stage.m_Items[0];
    item.m_wX = 3;
    item.m_byGraphicKind = 4;
    item.m_wGraphicIndex = 2;
    cFlowCommand itemEffect = MakeCharaCommand(16, {1, 0, 0});
    itemEffect.m_byKind = 1;
    cFlowCommand itemTake = MakeCharaCommand(10, {1, 1});
    itemTake.m_byKind = 1;
    item.m_vCommands = {itemEffect, itemTake};
    stage.m_Items.push_back(item);
    cBlockDef block = stage.m_Blocks[0];
    block.m_wX = 6;
    block.m_wY = 9;
    block.m_byGraphicKind = 4;
    block.m_wGraphicIndex = 2;
    stage.m_Blocks.push_back(block);
    // The stage palette holds item 0 alone.
    stage.m_PaletteItems.resize(1);
    // The sign puts the hero who walks into it into a target slot.
    const auto sign = std::find_if(stage.m_Charas.begin(), stage.m_Charas.end(),
                                   [](const cCharaDef& c) { return c.m_strName == "看板"; });
    ASSERT_NE(stage.m_Charas.end(), sign);
    const size_t signAt = static_cast<size_t>(sign - stage.m_Charas.begin());
    sign->m_vFlows[0].m_byTargetSet = 1;
    // Writing normalises a stage, held items too: the file gets the held index where
    // a stage holding item 0 and one holding item 1 differ.
    std::vector<uint8_t> bytes = StageFileWith(stage, [](cStageData&) {});
    stage.m_Charas.back().m_nHeldItem = 1;
    const std::vector<uint8_t> other = StageFileWith(stage, [](cStageData&) {});
    ASSERT_EQ(bytes.size(), other.size());
    const size_t held = static_cast<size_t>(std::mismatch(bytes.begin(), bytes.end(), other.begin()).first - bytes.begin());
    ASSERT_LE(held + 4, bytes.size());
    const int32_t missingItem = 99;
    std::memcpy(bytes.data() + held, &missingItem, 4);
    // Each stored slot byte is where a file with that slot 1 and one with it 2
    // differ; each is then put past the four slots.
    cFlow& namerFlow = stage.m_Charas.back().m_vFlows[0];
    uint8_t* const slots[] = {&sign->m_vFlows[0].m_byTargetSlot, &namerFlow.m_vCommands[10].m_pShot->m_byAimSlot,
                              &namerFlow.m_vCommands[10].m_pShot->m_byHomingSlot,
                              &namerFlow.m_vCommands[11].m_pMove->m_byTargetSlot};
    const uint8_t stored[] = {5, 4, 200, 9};
    for (size_t i = 0; i < std::size(slots); ++i) {
        *slots[i] = 1;
        const std::vector<uint8_t> one = StageFileWith(stage, [](cStageData&) {});
        *slots[i] = 2;
        const std::vector<uint8_t> two = StageFileWith(stage, [](cStageData&) {});
        *slots[i] = 0;
        ASSERT_EQ(one.size(), two.size());
        const size_t at = static_cast<size_t>(std::mismatch(one.begin(), one.end(), two.begin()).first - one.begin());
        ASSERT_LT(at, bytes.size());
        ASSERT_TRUE(std::equal(one.begin() + static_cast<std::ptrdiff_t>(at) + 1, one.end(),
                               two.begin() + static_cast<std::ptrdiff_t>(at) + 1));
        bytes[at] = stored[i];
    }
    WriteBytes(root / "data/stg4/deleted.stg4_870", bytes);
    WriteOnlyEntryZero<std::vector<cAnimeSet>>(root, DATAPATH_ANIME_SET);
    WriteOnlyEntryZero<std::vector<cAnime>>(root, DATAPATH_ANIME);
    WriteOnlyEntryZero<std::vector<cCharaBmpDef>>(root, DATAPATH_BMP_CHARA_EXC);
    WriteOnlyEntryZero<std::vector<cSwordDef>>(root, DATAPATH_SWORD_TYPE);
    WriteOnlyEntryZero<std::vector<cEffectDef>>(root, DATAPATH_EFFECT);
    WriteOnlyEntryZero<std::vector<cCharaEffectDef>>(root, DATAPATH_CHARA_EFFECT);
    WriteOnlyEntryZero<std::vector<cScrEffectDef>>(root, DATAPATH_SCR_EFFECT);
    WriteOnlyEntryZero<std::vector<cPictureDef>>(root, DATAPATH_PICTURE);
    WriteOnlyEntryZero<std::vector<cSoundDef>>(root, DATAPATH_SOUND);
    WriteOnlyEntryZero<std::vector<cBgmDef>>(root, DATAPATH_BGM);
    const std::map<std::string, std::string> before = DataFiles(root);

    // Both drawing back ends: entry 0 of the bitmaps draws nothing on either.
    constexpr uint32_t kHeroBlue = 0x0066FF;
    for (const char* ini : {kWindowIni, "WindowMode=1\nDirect3D=0\nShowFps=0\nExit\n"}) {
        SCOPED_TRACE(ini);
        int cleared = -1, heroBlue = 0, namerBlue = 0;
        sPlayer player;
        player.uFrameColour = PaletteColour(root, 240);
        // The hero walks through the item and into the sign (play starts about frame
        // 165, the sign is met about frame 200) and stops short of the walker.
        player.vPlan = {{1, VK_RIGHT}, {215, 0}};
        ScriptedRun(ini, "data\\stg4\\deleted.stg4_870", {}, {}, [&](int frame, const std::vector<uint32_t>& f) {
            player.OnFrame(frame, f);
            cPlayScene* play = dynamic_cast<cPlayScene*>(g_pPlayScene.load());
            if (cleared >= 0 || !play || play->m_nState != PLAYSTATE_STAGE_OVER) return;
            cleared = frame;
            // The character changed to bitmap 0 is not drawn: its cell shows none of the
            // blue that its sheet picture (the hero's) is drawn in, while the hero is.
            for (int y = 0; y < kPresentHeight; ++y) {
                for (int x = 0; x < kPresentWidth; ++x) {
                    if (Px(f, x, y) != kHeroBlue) continue;
                    ++heroBlue;
                    if (x >= 32 && x < 64 && y >= 384 && y < 416) ++namerBlue;
                }
            }
        }, 600);
        EXPECT_GT(heroBlue, 100);
        EXPECT_EQ(0, namerBlue);
        const std::string report = Report();
        EXPECT_GE(cleared, 0) << report;
        EXPECT_EQ(std::string::npos, report.find("err V")) << report;
        EXPECT_EQ(std::string::npos, report.find("err L")) << report;
        EXPECT_TRUE(m_pBoxes->Texts().empty()) << m_pBoxes->Texts()[0];
        EXPECT_TRUE(before == DataFiles(root)) << "a stored file was changed";

        // Each repair once, however often its file was read and checked.
        const std::vector<std::string> lines = RepairLines(report);
        for (const std::string& line : lines) EXPECT_EQ(1, std::count(lines.begin(), lines.end(), line)) << line;
        const std::string file = "data\\stg4\\deleted.stg4_870: ";
        const std::string namerAt = "character placement " + std::to_string(stage.m_Charas.size() - 1) + " at (1, 12)";
        const std::string itemAt = "item placement " + std::to_string(stage.m_Items.size() - 1) + " at (3, 12)";
        const std::string blockAt = "block placement " + std::to_string(stage.m_Blocks.size() - 1) + " at (6, 9)";
        auto missing = [](const std::string& what, const std::string& entry) {
            return what + " names " + entry + ", which is missing (the list ends at 0); 0 is played";
        };
        auto missingSlot = [](const std::string& what, int slot) {
            return what + " names target slot " + std::to_string(slot) +
                   ", which is missing (the list ends at 3); 0 is played";
        };
        const std::string signAtText = "character placement " + std::to_string(signAt) + " at (5, 12)";
        const std::string expected[] = {
            file + namerAt + ", flow 1, command 1: " + missing("parameter 0", "animation 1"),
            file + namerAt + ", flow 1, command 2: " + missing("parameter 0", "effect 1"),
            file + namerAt + ", flow 1, command 3: " + missing("parameter 0", "character effect 1"),
            file + namerAt + ", flow 1, command 4: " + missing("parameter 0", "screen effect 1"),
            file + namerAt + ", flow 1, command 5: " + missing("parameter 0", "picture 1"),
            file + namerAt + ", flow 1, command 6: " + missing("parameter 0", "sound effect 1"),
            file + namerAt + ", flow 1, command 7: " + missing("parameter 0", "BGM 1"),
            file + namerAt + ", flow 1, command 8: " + missing("parameter 1", "character bitmap 1"),
            file + namerAt + ", flow 1, command 9: " + missing("its animation", "animation 1"),
            file + namerAt + ", flow 1, command 9: " + missing("its sound", "sound effect 2"),
            file + namerAt + ", flow 1, command 11: " + missing("its shot's hit effect", "effect 1"),
            file + namerAt + ", flow 1, command 11: " + missingSlot("its shot's aim slot", 4),
            file + namerAt + ", flow 1, command 11: " + missingSlot("its shot's homing slot", 200),
            file + namerAt + ", flow 1, command 12: " + missingSlot("its movement's target slot", 9),
            file + signAtText + ", flow 1: " + missingSlot("its target slot", 5),
            file + namerAt + ": its held item names item placement 99, which is missing (the list ends at " +
                std::to_string(stage.m_Items.size() - 1) + "); 0 is played",
            file + itemAt + ", command 1: " + missing("parameter 0", "screen effect 1"),
            file + itemAt + ": " + missing("its graphic", "character bitmap 2"),
            file + blockAt + ": " + missing("its graphic", "character bitmap 2"),
            file + missing("its music", "BGM 1"),
        };
        for (const std::string& line : expected) EXPECT_EQ(1, std::count(lines.begin(), lines.end(), line)) << line;
    }
}

// The same author deleted the character bitmap the hero is drawn from. The repair
// leaves the hero without a graphic, which the stage cannot be played with: the box
// says that, not that no hero was placed, and the report log names the entry.
TEST_F(DemoRun, AHeroWhoseBitmapWasDeletedIsRefusedForThatCause)
{
    const std::filesystem::path root = m_Dir.Path();
    cStageData stage;
    ASSERT_TRUE(stage.LoadFromFile(demo::kDemoStageFiles[0]));
    const int32_t hero = stage.FindHero();
    ASSERT_GE(hero, 0);
    stage.m_Charas[static_cast<size_t>(hero)].m_byGraphicKind = 4;
    stage.m_Charas[static_cast<size_t>(hero)].m_wGraphicIndex = 2;
    const std::vector<uint8_t> bytes = StageFileWith(stage, [](cStageData&) {});
    WriteBytes(root / "data/stg4/deleted.stg4_870", bytes);
    WriteOnlyEntryZero<std::vector<cCharaBmpDef>>(root, DATAPATH_BMP_CHARA_EXC);
    ScriptedRun(kWindowIni, "data\\stg4\\deleted.stg4_870", {}, {}, [](int, const std::vector<uint32_t>&) {}, 120, 1);
    const std::string placement = std::to_string(hero);
    const std::vector<std::string> boxes = m_pBoxes->Texts();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(boxes[0], "主人公（キャラクター配置 " + placement +
                                     "）の画像がデータベースにないのでプレイできません！\n"
                                     "The hero (character placement " + placement +
                                     ") is drawn from a character bitmap the database no longer holds (the report "
                                     "log names it), so the stage cannot be played.");
    const std::string report = Report();
    EXPECT_NE(std::string::npos,
              report.find("data\\stg4\\deleted.stg4_870: character placement " + placement + " at (" +
                          std::to_string(stage.m_Charas[static_cast<size_t>(hero)].m_wX) + ", " +
                          std::to_string(stage.m_Charas[static_cast<size_t>(hero)].m_wY) +
                          "): its graphic names character bitmap 2, which is missing (the list ends at 0); 0 is "
                          "played"))
        << report;
}

} // namespace
} // namespace tv::test
