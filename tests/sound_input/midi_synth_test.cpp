#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/audio/fluid_synth.h"
#include "platform/audio/mixer.h"
#include "sound_input/midi_stream_player.h"
#include "sound_input/midi_stream_source.h"
#include "sound_input/music_libraries.h"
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
    // The note stops within a few milliseconds; only the reverb's faint tail is left
    // (below -55 dB).
    EXPECT_LT(Peak(after, 441 * 2), 0.002f);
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

// The mixer's output, frames of it, as the audio device takes it.
std::vector<int16_t> PullMix(cMixer& mixer, int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int at = 0; at < frames; at += 441) mixer.Pull(out.data() + at * 2, std::min(441, frames - at));
    return out;
}

int PeakOf(const std::vector<int16_t>& s)
{
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

TEST_F(MidiSynthTest, APieceThatReplacesAnotherLeavesNoneOfItsNotesSounding)
{
    // A: a flute note held for twenty seconds. B: two seconds of silence, then a note.
    Bytes a = Smf(0, 96, {Cat({{0x00, 0xC0, 73, 0x00, 0x90, 72, 127}, Vlq(96 * 40), {0x80, 72, 0}, kEnd0})});
    Bytes b = Smf(0, 96, {Cat({Vlq(96 * 4), {0x90, 60, 100}, Vlq(96), {0x80, 60, 0}, kEnd0})});
    m_Dir.WriteFile("bgm/A.mid", std::string(a.begin(), a.end()));
    m_Dir.WriteFile("bgm/B.mid", std::string(b.begin(), b.end()));
    std::unique_ptr<cMixer> mixer = MakeMixer();
    SetMixer(mixer.get());

    struct sPath {
        const char* what;
        std::function<void(const char*)> play;
    };
    cMidiPlayerList own;
    own.Resize(1);
    cGgsPlayer library;
    ASSERT_EQ(1, library.Open(0));
    const sPath paths[] = {
        {"own players", [&](const char* file) { ASSERT_EQ(1, own.Play(0, file, 0)); }},
        {"MIDI library", [&](const char* file) { ASSERT_EQ(1, library.Play(0, file, 0, 100)); }},
    };
    for (const sPath& path : paths) {
        path.play("bgm\\A.mid");
        const int a = PeakOf(PullMix(*mixer, 22050));
        EXPECT_GT(a, 1000) << path.what << ": A sounds";
        path.play("bgm\\B.mid");
        // A's note stops at once; a tenth of a second into B all that is left is the
        // reverb's tail, more than 34 dB below it.
        PullMix(*mixer, 4410);
        EXPECT_LT(PeakOf(PullMix(*mixer, 17640)), a / 50) << path.what << ": nothing of A under B's silence";
        own.Clear();
        own.Resize(1);
        library.Stop(0);
    }
    own.Clear();
    FreeGgsLibrary();
    PullMix(*mixer, 441);
    SetMixer(nullptr);
}

// A piece of several instruments, the drums and a change of programme halfway, heard
// through the mixer with the SoundFont's samples read as the channels select their
// instruments and with the whole SoundFont read at the load: the same sound. Not the
// same bits: the synthesizer rounds a few figures of a sample read later otherwise, and
// a handful of output samples (14 of 132,300 here) come out one step of the 16-bit
// output apart.
TEST_F(MidiSynthTest, SamplesReadAsNeededSoundAsTheWholeSoundFontDoes)
{
    Bytes piece = Smf(0, 96, {Cat({{0x00, 0xC0, 0, 0x00, 0xC1, 24, 0x00, 0xC2, 40, 0x00, 0xB0, 7, 110},
                                   {0x00, 0x90, 60, 100, 0x00, 0x91, 64, 90, 0x00, 0x92, 67, 80, 0x00, 0x99, 36, 120},
                                   Vlq(48), {0x89, 36, 0, 0x00, 0x99, 38, 110},
                                   Vlq(48), {0x80, 60, 0, 0x00, 0xC0, 73, 0x00, 0x90, 72, 100, 0x00, 0x89, 38, 0},
                                   Vlq(96), {0x80, 72, 0, 0x00, 0x81, 64, 0, 0x00, 0x82, 67, 0}, Vlq(96), kEnd0})});
    auto image = std::make_shared<const std::vector<uint8_t>>(piece.begin(), piece.end());
    auto heard = [&](eSampleLoading loading) {
        std::unique_ptr<cFluidSynth> synth = cFluidSynth::Create(FindSoundFont(), loading);
        EXPECT_NE(nullptr, synth);
        if (!synth) return std::vector<int16_t>();
        std::unique_ptr<cMixer> mixer = MakeMixer();
        auto source = std::make_shared<cMidiStreamSource>(image, synth.get());
        mixer->AddSource(source);
        source->Play();
        std::vector<int16_t> out = PullMix(*mixer, 44100 * 3 / 2);
        source->Retire();
        PullMix(*mixer, 441);
        return out;
    };
    const std::vector<int16_t> asNeeded = heard(eSampleLoading::AsNeeded);
    const std::vector<int16_t> whole = heard(eSampleLoading::Whole);
    ASSERT_EQ(whole.size(), asNeeded.size());
    EXPECT_GT(PeakOf(whole), 3000);
    int most = 0;
    size_t apart = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const int d = std::abs(whole[i] - asNeeded[i]);
        most = std::max(most, d);
        apart += d != 0;
    }
    EXPECT_LE(most, 1) << apart << " of " << whole.size() << " samples differ";
}

} // namespace
} // namespace tv::test
