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
