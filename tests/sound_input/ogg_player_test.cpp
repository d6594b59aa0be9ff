#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "platform/audio/ogg_source.h"
#include "base/clock.h"
#include "sound_input/music_libraries.h"
#include "support/logged_fixture.h"

#ifdef TV_HAVE_VORBISENC
#include "encode/ogg_encoder.h"
#endif

namespace tv::test {
namespace {

#ifdef TV_HAVE_VORBISENC
// A mono sine of the given length at the given rate, encoded to Ogg Vorbis.
std::string EncodeSine(int rate, double seconds, double amplitude)
{
    std::vector<float> pcm(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / rate));
    const std::vector<uint8_t> ogg = tools::EncodeOggVorbisMono(pcm, rate, 0.4f, 1);
    return std::string(ogg.begin(), ogg.end());
}

float Peak(const std::vector<float>& s)
{
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    return peak;
}

std::vector<float> Sine(int rate, size_t frames, double hz, double amplitude)
{
    std::vector<float> pcm(frames);
    for (size_t i = 0; i < frames; ++i)
        pcm[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    return pcm;
}

std::vector<uint8_t> Encode(const std::vector<std::vector<float>>& channels, int rate, int serial)
{
    return tools::EncodeOggVorbis(channels, rate, 0.4f, serial);
}

// Peak of one channel (0 left, 1 right) of stereo frames [from, to).
float ChannelPeak(const std::vector<float>& stereo, int channel, size_t from, size_t to)
{
    float peak = 0;
    for (size_t i = from; i < to && i * 2 + 1 < stereo.size(); ++i)
        peak = std::max(peak, std::fabs(stereo[i * 2 + static_cast<size_t>(channel)]));
    return peak;
}

// The pitch of the left channel over frames [from, to), from its rising zero crossings.
double PitchHz(const std::vector<float>& stereo, size_t from, size_t to)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) crossings += stereo[(i - 1) * 2] < 0 && stereo[i * 2] >= 0 ? 1 : 0;
    return crossings * static_cast<double>(kMixRate) / static_cast<double>(to - from);
}

// Renders until the source leaves the mixer or the time runs out; the samples the
// decoder supplied (rendering runs far ahead of real time, so the ring often runs dry,
// and that silence is not part of the piece).
std::vector<float> Drain(cOggSource& source, uint32_t timeoutMs, size_t maxFrames)
{
    std::vector<float> all;
    std::vector<float> block(1024 * 2);
    uint64_t until = NowMs64() + timeoutMs;
    while (all.size() / 2 < maxFrames && NowMs64() < until) {
        std::fill(block.begin(), block.end(), 0.0f);
        size_t before = source.FramesSupplied();
        bool alive = source.Render(block.data(), 1024);
        size_t supplied = source.FramesSupplied() - before;
        all.insert(all.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(supplied * 2));
        if (!alive) return all;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return all;
}

class OggPlayerTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        m_strOgg = EncodeSine(22050, 0.5, 0.8);
        ASSERT_FALSE(m_strOgg.empty());
        m_Dir.WriteFile("bgm/Tone.ogg", m_strOgg);
    }
    // What the player hands to the mixer, whole, for a file of these bytes played once.
    std::vector<float> PlayedOnce(const std::vector<uint8_t>& file)
    {
        m_Dir.WriteFile("bgm/Piece.ogg", std::string(file.begin(), file.end()));
        cOggPlayer player;
        EXPECT_TRUE(player.Load("bgm\\Piece.ogg"));
        if (!player.Play()) return {};
        return Drain(*player.Source(), 5000, 1000000);
    }
    std::string m_strOgg;
};

TEST_F(OggPlayerTest, DecodesToStereoAtTheMixerRate)
{
    std::vector<float> pcm;
    std::string error;
    ASSERT_TRUE(DecodeOggToStereo(std::vector<uint8_t>(m_strOgg.begin(), m_strOgg.end()), pcm, error, 1 << 20));
    EXPECT_NEAR(22050.0, pcm.size() / 2.0, 64.0);   // half a second at 44100
    EXPECT_NEAR(0.8, Peak(pcm), 0.1);
    for (size_t i = 0; i < pcm.size(); i += 2) ASSERT_EQ(pcm[i], pcm[i + 1]);
}

TEST_F(OggPlayerTest, PlaysOnceAtItsVolumeOrLoops)
{
    cOggPlayer player;
    ASSERT_TRUE(player.Load("BGM\\tone.OGG"));   // the resolver matches names in any case
    player.SetVolume(0.5f);
    ASSERT_TRUE(player.Play());
    std::vector<float> once = Drain(*player.Source(), 5000, 200000);
    ASSERT_LT(once.size() / 2, 200000u) << "a piece played once leaves the mixer";
    EXPECT_NEAR(0.4, Peak(once), 0.06);

    player.SetLoopCount(kOggLoopForever);
    ASSERT_TRUE(player.Play());
    std::vector<float> looped = Drain(*player.Source(), 5000, 80000);
    ASSERT_GE(looped.size() / 2, 80000u);   // still playing after more than three passes
    EXPECT_GT(Peak(std::vector<float>(looped.begin() + 2 * 70000, looped.begin() + 2 * 80000)), 0.3f);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(OggPlayerTest, EveryFrameOfAPiecePlayedOnceIsPlayed)
{
    // Every frame at the mixer's rate, two for each at half of it.
    EXPECT_EQ(10000u, PlayedOnce(Encode({Sine(44100, 10000, 440, 0.5)}, 44100, 1)).size() / 2);
    EXPECT_EQ(10000u, PlayedOnce(Encode({Sine(22050, 5000, 440, 0.5)}, 22050, 1)).size() / 2);
}

TEST_F(OggPlayerTest, EachLinkOfAChainPlaysAtItsOwnRateAndChannels)
{
    // Half a second of 440 Hz at 44.1 kHz in stereo, then half a second of 440 Hz at
    // 22.05 kHz in mono: one second at the mixer's rate, one pitch throughout.
    std::vector<uint8_t> chain = Encode({Sine(44100, 22050, 440, 0.5), Sine(44100, 22050, 440, 0.5)}, 44100, 1);
    std::vector<uint8_t> second = Encode({Sine(22050, 11025, 440, 0.5)}, 22050, 2);
    chain.insert(chain.end(), second.begin(), second.end());
    std::vector<float> out = PlayedOnce(chain);
    EXPECT_EQ(44100u, out.size() / 2);
    EXPECT_NEAR(440.0, PitchHz(out, 1000, 21000), 8.0);
    EXPECT_NEAR(440.0, PitchHz(out, 23000, 43000), 8.0);
    EXPECT_NEAR(0.5, ChannelPeak(out, 1, 23000, 43000), 0.06);
}

TEST_F(OggPlayerTest, SixChannelsMixDownToTheirSides)
{
    // A tone in one channel of five-one at a time (Vorbis order: front left, centre,
    // front right, rear left, rear right, LFE): each side's weights sum to 1 + 2 x 0.7071.
    const float side = 1.0f / 2.4142136f, half = 0.70710678f / 2.4142136f;
    const struct {
        const char* what;
        float left, right;
    } cases[] = {{"front left", side, 0}, {"centre", half, half},   {"front right", 0, side},
                 {"rear left", half, 0},  {"rear right", 0, half}, {"LFE", 0, 0}};
    for (size_t c = 0; c < 6; ++c) {
        std::vector<std::vector<float>> channels(6, std::vector<float>(22050, 0.0f));
        channels[c] = Sine(44100, 22050, 440, 0.8);
        std::vector<float> out = PlayedOnce(Encode(channels, 44100, 1));
        EXPECT_EQ(22050u, out.size() / 2) << cases[c].what;
        EXPECT_NEAR(0.8f * cases[c].left, ChannelPeak(out, 0, 2000, 20000), 0.03) << cases[c].what << " left";
        EXPECT_NEAR(0.8f * cases[c].right, ChannelPeak(out, 1, 2000, 20000), 0.03) << cases[c].what << " right";
    }
}

TEST_F(OggPlayerTest, BindingAnswersForPlayableAndUnplayableFiles)
{
    cVoxPlayer vox;
    ASSERT_EQ(1, vox.Load());
    ASSERT_EQ(1, vox.CreatePlayers(1));
    EXPECT_EQ(0, vox.Play(0, "", 1, 100));
    EXPECT_EQ(1, vox.Play(0, "bgm\\Tone.ogg", 1, 50));
    EXPECT_FLOAT_EQ(0.5f, vox.Player(0)->Volume());
    EXPECT_EQ(1, vox.Play(0, "bgm\\Tone.ogg", 1, 100));
    EXPECT_FLOAT_EQ(1.0f, vox.Player(0)->Volume());   // not the last piece's volume
    EXPECT_EQ(0, vox.Playing());
    EXPECT_TRUE(vox.Player(0)->IsPlaying());
    EXPECT_EQ(0, vox.Play(0, "bgm\\None.ogg", 1, 100));
    EXPECT_EQ(-1, vox.Playing());
    EXPECT_FALSE(vox.Player(0)->IsPlaying());
    vox.Release();
}

TEST_F(OggPlayerTest, DamagedFilesAreRefusedOrEndWithoutHarm)
{
    m_Dir.WriteFile("bgm/Text.ogg", "this is not a sound");
    m_Dir.WriteFile("bgm/Cut.ogg", m_strOgg.substr(0, 60));
    m_Dir.WriteFile("bgm/Empty.ogg", "");
    cOggPlayer player;
    EXPECT_FALSE(player.Load("bgm\\Empty.ogg"));
    EXPECT_FALSE(player.Load("bgm\\Text.ogg"));
    EXPECT_FALSE(player.Load("bgm\\Cut.ogg"));
    EXPECT_FALSE(player.Play());

    std::mt19937 rng(77);
    for (int i = 0; i < 40; ++i) {
        std::string f = m_strOgg;
        for (int e = 0; e < 8; ++e) f[rng() % f.size()] = static_cast<char>(rng());
        if (i % 4 == 0) f.resize(f.size() / 2);
        m_Dir.WriteFile("bgm/Bad.ogg", f);
        if (!player.Load("bgm\\Bad.ogg")) continue;
        player.SetLoopCount(0);
        ASSERT_TRUE(player.Play());
        std::vector<float> out = Drain(*player.Source(), 5000, 200000);
        EXPECT_LT(out.size() / 2, 200000u) << i;
        player.Stop();
    }
}
#else
TEST(OggPlayerTest, NeedsTheEncoderToMakeItsFiles)
{
    GTEST_SKIP() << "libvorbisenc is not installed";
}
#endif

} // namespace
} // namespace tv::test
