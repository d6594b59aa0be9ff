// The SDL audio device under the dummy driver, and SDL events into the key table.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/audio/mixer.h"
#include "base/clock.h"
#include "base/input_state.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_input.h"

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
