#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/fluid_synth.h"
#include "sound_input/midi_stream_player.h"
#include "smf_test_util.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

float Peak(const std::vector<float>& s, size_t from = 0)
{
    float peak = 0;
    for (size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

class MidiSynthTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        if (FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
        m_pSynth = SharedFluidSynth();
        ASSERT_NE(nullptr, m_pSynth);
    }
    cFluidSynth* m_pSynth = nullptr;
};

TEST_F(MidiSynthTest, ANoteSoundsAndResetSilencesIt)
{
    // A synthesizer of its own: the shared one may still carry the reverb of another test.
    std::unique_ptr<cFluidSynth> synth = cFluidSynth::Create(FindSoundFont());
    ASSERT_NE(nullptr, synth);
    std::vector<float> quiet(4410 * 2, 0.0f);
    synth->Render(quiet.data(), 4410, 1.0f);
    EXPECT_LT(Peak(quiet), 1e-4f);

    synth->ShortMessage(0x90, 60, 100);
    std::vector<float> note(13230 * 2, 0.0f);
    synth->Render(note.data(), 13230, 1.0f);
    EXPECT_GT(Peak(note), 1e-2f);

    synth->Reset();
    std::vector<float> after(22050 * 2, 0.0f);
    synth->Render(after.data(), 22050, 1.0f);
    // Only the reverb's fading tail is left.
    EXPECT_LT(Peak(after, 11025 * 2), Peak(note) * 0.1f);
}

TEST_F(MidiSynthTest, TheOwnPlayerRendersAFileThroughTheSynthesizer)
{
    Bytes piece = Smf(0, 96, {Cat({{0x00, 0xC0, 0x00, 0x00, 0x90, 0x45, 0x70}, Vlq(96), {0x80, 0x45, 0x00}, kEnd0})});
    m_Dir.WriteFile("bgm/Note.mid", std::string(piece.begin(), piece.end()));
    cMidiStreamPlayer player("bgm\\Note.mid");
    ASSERT_TRUE(player.HasImage());
    player.Play(0);
    std::vector<float> out(44100 * 2, 0.0f);
    for (int i = 0; i < 44100; i += 441) ASSERT_TRUE(player.Source()->Render(out.data() + i * 2, 441));
    EXPECT_GT(Peak(out), 1e-3f);
    EXPECT_EQ(cMidiStreamSource::kStopped, player.State());   // half a second long, then stopped
}

} // namespace
} // namespace tv::test
