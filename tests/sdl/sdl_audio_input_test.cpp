// The SDL audio device under the dummy driver, and SDL events into the key table.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/audio/mixer.h"
#include "base/clock.h"
#include "base/input_state.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_input.h"
#include "support/logged_fixture.h"

namespace tv {
namespace {

class cCountingSource final : public cMixerSource {
public:
    bool Render(float*, int frames) override
    {
        m_nFrames.fetch_add(frames);
        return true;
    }
    std::atomic<int> m_nFrames{0};
};

TEST(SdlAudio, CallbackPullsTheMixerUntilClosed)
{
    auto mixer = MakeMixer();
    auto source = std::make_shared<cCountingSource>();
    mixer->AddSource(source);
    cSdlAudioDevice device;
    std::string error;
    ASSERT_TRUE(device.Open(*mixer, error)) << error;
    EXPECT_TRUE(device.IsOpen());
    for (int i = 0; i < 3000 && source->m_nFrames.load() == 0; ++i) RealSleepMs(1);
    EXPECT_GT(source->m_nFrames.load(), 0);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    int after = source->m_nFrames.load();
    RealSleepMs(50);
    EXPECT_EQ(after, source->m_nFrames.load());
}

// Where the sound system finds no device (here: a configuration that names none) it
// says so in lines of its own; they go to the report log, and stderr is left to the
// program's one line (main's "no sound (...)", made from the error).
class SdlAudioLog : public test::cLoggedGameRootFixture {};

TEST_F(SdlAudioLog, TheSoundSystemsMessagesGoToTheReportLog)
{
    m_Dir.WriteFile("alsa.conf", "# no devices\n");
    const std::string config = (m_Dir.Path() / "alsa.conf").string();
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    auto mixer = MakeMixer();
    cSdlAudioDevice device;
    std::string error;
    testing::internal::CaptureStderr();
    const bool opened = device.Open(*mixer, error);
    device.Close();
    const std::string err = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("ALSA_CONFIG_PATH");
    if (opened) GTEST_SKIP() << "a sound device opened without a configuration";
    EXPECT_EQ("", err);
    const std::string report = Report();
    EXPECT_NE(std::string::npos, report.find("ALSA : ")) << report;
    EXPECT_NE(std::string::npos, report.find("SDL : no sound device: " + error)) << report;
}

TEST(SdlInput, KeyEventsReachTheKeyTable)
{
    ReleaseAllKeys();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_Z;
    SdlInputFeedEvent(e);
    e.key.keysym.scancode = SDL_SCANCODE_LEFT;
    SdlInputFeedEvent(e);
    EXPECT_TRUE(IsKeyHeld('Z'));
    EXPECT_TRUE(IsKeyHeld(VK_LEFT));
    e.type = SDL_KEYUP;
    SdlInputFeedEvent(e);
    EXPECT_FALSE(IsKeyHeld(VK_LEFT));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SdlInputFeedEvent(focus);
    EXPECT_FALSE(IsKeyHeld('Z'));
    EXPECT_TRUE(SdlInputInit());
    SdlInputShutdown();
}

} // namespace
} // namespace tv
