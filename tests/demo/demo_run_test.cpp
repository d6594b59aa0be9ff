#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "demo/demo_game.h"
#include "base/clock.h"
#include "kernel/close_request.h"
#include "platform/audio/fluid_synth.h"
#include "platform/audio/mixer.h"
#include "sound_input/bgm_manager.h"
#include "hosts/headless/headless_audio.h"
#include "hosts/headless/headless_presenter.h"
#include "hosts/headless/headless_window.h"
#include "shell/scene_fixture.h"
#include "shell/win_main.h"
#include "support/fake_font_engine.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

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
        ASSERT_EQ(0, chdir(m_szCwd));
        SetGameRoot(m_szCwd);
        gfx::SetFontEngine(nullptr);
        SetMixer(nullptr);
        cShellFixture::TearDown();
    }
    std::string Report() const
    {
        std::ifstream in(m_Dir.Path() / "Report_Game.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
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

// The title's music is the demo's MIDI piece (every screen names Bgm.dat entry 2,
// bgm\Field.mid): the music manager plays the title's channel through MIDI and the
// mixer, pulled by the headless audio device on the program clock, is not silent.
// The device runs on a thread of its own as the sound card's callback does; it ends
// the run once a second of sound was heard, or after ten seconds of program time.
TEST_F(DemoRun, TheTitlesMidiMusicReachesTheMixer)
{
    if (FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    m_Options.nFrames = 6000;
    cHeadlessAudioDevice device(*m_pMixer, true);
    uint64_t heard = 0;
    m_Helper = std::thread([&] {
        const uint64_t endMs = NowMs64() + 10000;
        size_t checked = 0;
        while (!m_bDone) {
            device.Pump();
            const std::vector<int16_t>& samples = device.Captured();
            for (; checked < samples.size(); ++checked) heard += samples[checked] != 0 ? 1 : 0;
            if (heard >= static_cast<uint64_t>(kMixRate) * kMixChannels || NowMs64() >= endMs) break;
            RealSleepMs(1);
        }
        RequestClose(true);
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

} // namespace
} // namespace tv::test
