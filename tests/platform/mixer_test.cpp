// The mixer, the sound buffers and the headless audio device on a virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"
#include "base/clock.h"
#include "hosts/headless/headless_audio.h"

namespace tv {
namespace {

// A source that adds a constant to both channels for a given number of frames.
class cConstSource final : public cMixerSource {
public:
    // The default of 1 << 30 frames acts as endless in these tests. `diedOn` is optional and must
    // outlive the source, as the destructor writes to it.
    cConstSource(float value, int frames = 1 << 30, std::atomic<std::thread::id>* diedOn = nullptr)
        : m_fValue(value), m_nLeft(frames), m_pDiedOn(diedOn)
    {
    }
    ~cConstSource() override
    {
        if (m_pDiedOn) m_pDiedOn->store(std::this_thread::get_id());
    }
    // Adds to the buffer instead of overwriting it, because other sources share it. The call that
    // uses up the last frame already returns false: with 10 frames left and 20 asked for, it fills
    // 10 and reports the end.
    bool Render(float* stereo, int frames) override
    {
        int n = frames < m_nLeft ? frames : m_nLeft;
        for (int i = 0; i < n * 2; ++i) stereo[i] += m_fValue;
        m_nLeft -= n;
        return m_nLeft > 0;
    }

private:
    float m_fValue;
    int m_nLeft;
    std::atomic<std::thread::id>* m_pDiedOn;
};

class MixerTest : public ::testing::Test {
protected:
    // Sound buffers are created without naming a mixer and find it through this global. TearDown
    // clears it before the fixture destroys the mixer, so no dangling pointer is left.
    void SetUp() override { SetMixer(m_pMixer.get()); }
    void TearDown() override { SetMixer(nullptr); }
    std::vector<int16_t> Pull(int frames)
    {
        // The filler 12345 exposes samples that the mixer failed to write. Output is interleaved:
        // frame n has its left sample at 2n and its right one at 2n + 1.
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
        m_pMixer->Pull(out.data(), frames);
        return out;
    }
    std::unique_ptr<cMixer> m_pMixer = MakeMixer();
};

// A 16-bit mono sound of frames samples, each value.
std::unique_ptr<cSoundBuffer> Tone(int16_t value, int frames, int rate = kMixRate)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        // Samples are stored low byte first.
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }
    return cSoundBuffer::Create({1, rate, 16}, bytes.data(), bytes.size());
}

TEST_F(MixerTest, SourcesMixUntilRemovedAndTheSumIsClipped)
{
    EXPECT_EQ(0, Pull(4)[0]);   // silence without sources
    auto a = std::make_shared<cConstSource>(0.25f);
    m_pMixer->AddSource(a);
    m_pMixer->AddSource(a);   // a second add of the same source is ignored
    auto out = Pull(600);     // more than one internal block
    // Full scale is 32768, so 0.25 gives 8192. Had the second add counted, this would be 16384.
    for (int16_t s : out) ASSERT_EQ(8192, s);
    auto b = std::make_shared<cConstSource>(0.9f);
    m_pMixer->AddSource(b);
    // 0.25 + 0.9 = 1.15 exceeds full scale and has to clip; wrapping would turn it negative.
    EXPECT_EQ(32767, Pull(1)[1]);
    m_pMixer->RemoveSource(b);
    EXPECT_EQ(8192, Pull(1)[0]);
    m_pMixer->AddSource(std::make_shared<cConstSource>(-2.0f));
    EXPECT_EQ(-32768, Pull(1)[0]);
}

TEST_F(MixerTest, FinishedSourcesAreReleasedAwayFromTheAudioThread)
{
    std::atomic<std::thread::id> diedOn{};
    // The mixer holds the only reference, so the destructor runs on whichever thread makes the
    // mixer let go.
    m_pMixer->AddSource(std::make_shared<cConstSource>(0.5f, 10, &diedOn));
    std::thread::id audioThread;
    std::vector<int16_t> out(40);
    std::thread audio([&] {
        audioThread = std::this_thread::get_id();
        m_pMixer->Pull(out.data(), 20);
    });
    // Joining first makes the samples and audioThread safe to read here.
    audio.join();
    EXPECT_EQ(16384, out[18]);
    EXPECT_EQ(0, out[20]);   // frame 10 on: finished
    // A default id means the destructor has not run: the finished source is out of the mix but
    // still held, so the audio thread frees no memory.
    EXPECT_EQ(std::thread::id{}, diedOn.load());
    m_pMixer->AddSource(std::make_shared<cConstSource>(0.0f, 1));   // any later command collects it
    EXPECT_EQ(std::this_thread::get_id(), diedOn.load());
    EXPECT_NE(audioThread, diedOn.load());
}

TEST_F(MixerTest, SoundBufferPlaysOnceFromTheStartAndStops)
{
    auto s = Tone(16384, 100);
    ASSERT_TRUE(s);
    EXPECT_EQ(0, Pull(10)[0]);   // not playing until asked
    s->Play(false);
    auto out = Pull(150);
    EXPECT_EQ(16384, out[0]);
    EXPECT_EQ(16384, out[99 * 2]);
    EXPECT_EQ(0, out[100 * 2]);
    s->Play(false);
    // Stops halfway. Without the rewind only 50 frames would remain, and frame 99 below would be
    // silent.
    Pull(50);
    s->Play(false);   // a restart rewinds
    out = Pull(100);
    EXPECT_EQ(16384, out[99 * 2 + 1]);
    s->Play(true);
    Pull(30);
    s->Stop();
    EXPECT_EQ(0, Pull(5)[0]);
    s->Play(true);   // looping runs past the end
    // Frame 240 of a 100-frame sound lies in its third pass.
    out = Pull(250);
    EXPECT_EQ(16384, out[240 * 2]);
}

TEST_F(MixerTest, VolumeInHundredthsOfADecibel)
{
    // The gain is 10^(volume / 2000), so -600 gives 0.501 and 16000 becomes 8019. At -10000 the
    // gain is exactly 0, not the 0.00001 of the formula. Settings outside -10000 to 0 are clamped,
    // as the cases show.
    EXPECT_FLOAT_EQ(1.0f, GainOfVolume(0));
    EXPECT_NEAR(0.1f, GainOfVolume(-2000), 1e-6);
    EXPECT_EQ(0.0f, GainOfVolume(-10000));
    auto s = Tone(16000, 1000);
    struct sCase {
        int32_t nSet, nWant;
        int16_t nSample;
    } cases[] = {{0, 0, 16000}, {-600, -600, 8019}, {-2000, -2000, 1600}, {-10000, -10000, 0},
                 {-20000, -10000, 0}, {300, 0, 16000}};
    for (const sCase& c : cases) {
        s->SetVolume(c.nSet);
        EXPECT_EQ(c.nWant, s->Volume());
        s->Play(false);
        EXPECT_NEAR(c.nSample, Pull(1)[0], 1) << c.nSet;
    }
}

TEST_F(MixerTest, DuplicatesShareSamplesButPlayOnTheirOwn)
{
    auto a = Tone(10000, 100);
    auto b = a->Duplicate();
    EXPECT_EQ(100u, b->FrameCount());
    a->Play(false);
    Pull(50);
    b->Play(false);
    // a is 50 frames ahead, so it ends at frame 50 of this pull.
    auto out = Pull(60);
    EXPECT_EQ(20000, out[0]);
    EXPECT_EQ(10000, out[55 * 2]);   // a ended after its 100 frames, b goes on
    // b still has 40 frames to play; if it stayed in the mix, the next sample would be 20000.
    b.reset();                       // a released buffer leaves the mix
    a->Play(false);
    EXPECT_EQ(10000, Pull(1)[0]);
}

TEST_F(MixerTest, SoundsAtOtherRatesKeepTheirLength)
{
    // At half the mix rate, 50 frames last 100 output frames.
    auto s = Tone(8000, 50, kMixRate / 2);
    s->Play(false);
    auto out = Pull(120);
    EXPECT_EQ(8000, out[99 * 2]);
    EXPECT_EQ(0, out[100 * 2]);
    uint8_t eight[] = {0x80, 0xC0, 0x40};   // 8-bit: unsigned around 128
    auto e = cSoundBuffer::Create({1, kMixRate, 8}, eight, sizeof eight);
    e->Play(false);
    out = Pull(3);
    // 0xC0 is 64 above the middle: 64 / 128 of full scale is 16384. Each mono sample goes to both
    // channels.
    EXPECT_EQ((std::vector<int16_t>{0, 0, 16384, 16384, -16384, -16384}), out);
    EXPECT_FALSE(cSoundBuffer::Create({3, kMixRate, 8}, eight, sizeof eight));
    EXPECT_FALSE(cSoundBuffer::Create({1, kMixRate, 24}, eight, sizeof eight));
    EXPECT_FALSE(cSoundBuffer::Create({2, kMixRate, 16}, eight, sizeof eight));   // no whole frame
}

TEST_F(MixerTest, HeadlessDeviceFollowsTheProgramClock)
{
    // Starting at 5000 shows that the device counts from its own creation: its first Pump renders
    // nothing.
    cVirtualClock clock(5000);
    SetClock(&clock);
    {
        cHeadlessAudioDevice device(*m_pMixer, true);
        auto s = Tone(16384, kMixRate / 10);   // 100 ms
        s->Play(false);
        EXPECT_EQ(0, device.Pump());
        clock.Advance(50);
        // 50 ms is a twentieth of a second of frames.
        EXPECT_EQ(kMixRate / 20, device.Pump());
        clock.Advance(100);
        device.Pump();
        EXPECT_EQ(static_cast<uint64_t>(kMixRate * 150 / 1000), device.FramesRendered());
        const auto& got = device.Captured();
        ASSERT_EQ(device.FramesRendered() * 2, got.size());
        EXPECT_EQ(16384, got[(kMixRate / 10 - 1) * 2]);
        EXPECT_EQ(0, got[(kMixRate / 10) * 2]);
    }
    // The clock is a local variable, so the global pointer is cleared before it goes away. The
    // device is already gone by then, as its scope has ended.
    SetClock(nullptr);
}

TEST_F(MixerTest, PlaysWithoutAPullingDeviceNeitherBlockNorGrow)
{
    auto s = Tone(1000, 10);
    for (int i = 0; i < 20000; ++i) s->Play(false);   // one add; the rest are flags
    std::vector<std::unique_ptr<cSoundBuffer>> many;
    for (int i = 0; i < 6000; ++i) {
        many.push_back(s->Duplicate());
        many.back()->Play(false);   // more adds than the queue holds: the excess is dropped
    }
    // Reaching this line shows that no call blocked on the full queue.
    auto out = Pull(1);
    EXPECT_GT(out[0], 0);
}

} // namespace
} // namespace tv
