// How loud MIDI music comes out of the mixer beside the demo's Ogg music, both at
// full volume through the players the music manager uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "demo/demo_assets.h"
#include "platform/audio/fluid_synth.h"
#include "platform/audio/mixer.h"
#include "sound_input/music_libraries.h"
#include "sound_input/smf_test_util.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

struct sLevel {
    double dPeakDb;
    double dRmsDb;
    int nClipped;   // samples at the 16-bit limits
};

// Pulls the mixer for the given frames, as the audio device does, and measures it.
// paced: a short real pause before each pull, so that the Ogg decoder's thread keeps
// ahead of the device.
sLevel PullAndMeasure(cMixer& mixer, int frames, bool paced = false)
{
    std::vector<int16_t> block(441 * 2);
    double sum = 0;
    int peak = 0, clipped = 0;
    for (int at = 0; at < frames; at += 441) {
        if (paced) std::this_thread::sleep_for(std::chrono::microseconds(300));
        mixer.Pull(block.data(), 441);
        for (int16_t v : block) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            clipped += v == 32767 || v == -32768 ? 1 : 0;
            sum += static_cast<double>(v) * v;
        }
    }
    const double rms = std::sqrt(sum / (static_cast<double>(frames) * 2)) / 32768.0;
    return {20 * std::log10(std::max(peak, 1) / 32768.0), 20 * std::log10(std::max(rms, 1e-9)), clipped};
}

// A standard MIDI file of one track at 120 beats a minute, 480 ticks a beat, from
// (tick, status, data 1, data 2) events.
struct sNote {
    uint32_t tick;
    uint8_t status, data1, data2;
};
Bytes MidiFile(std::vector<sNote> events, uint32_t endTick)
{
    std::stable_sort(events.begin(), events.end(), [](const sNote& a, const sNote& b) { return a.tick < b.tick; });
    Bytes track;
    uint32_t at = 0;
    for (const sNote& e : events) {
        track = Cat({track, Vlq(e.tick - at), {e.status, e.data1}});
        if ((e.status & 0xE0) != 0xC0) track.push_back(e.data2);
        at = e.tick;
    }
    track = Cat({track, Vlq(endTick - at), kEndOfTrack});
    return Smf(0, 480, {track});
}

// What an author's piece often is: piano chords, bass, a flute tune, a string pad and
// drums at their usual velocities, eight bars.
Bytes TypicalPiece()
{
    const uint32_t beat = 480;
    std::vector<sNote> e = {{0, 0xC0, 0, 0}, {0, 0xC1, 33, 0}, {0, 0xC2, 73, 0}, {0, 0xC3, 48, 0}};
    const uint8_t chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const uint8_t tune[8] = {72, 74, 76, 77, 79, 77, 76, 74};
    for (uint32_t bar = 0; bar < 8; ++bar) {
        const uint8_t* c = chords[bar % 4];
        const uint32_t start = bar * 4 * beat;
        for (uint32_t q = 0; q < 4; ++q) {
            const uint32_t t = start + q * beat;
            for (int i = 0; i < 3; ++i) e.insert(e.end(), {{t, 0x90, c[i], 80}, {t + beat - 40, 0x80, c[i], 0}});
            e.insert(e.end(), {{t, 0x91, uint8_t(c[0] - 24), 90}, {t + beat - 40, 0x81, uint8_t(c[0] - 24), 0}});
            const uint8_t note = tune[(bar * 4 + q) % 8];
            e.insert(e.end(), {{t, 0x92, note, 100}, {t + beat - 20, 0x82, note, 0}});
            e.insert(e.end(), {{t, 0x99, 36, 100}, {t + beat / 2, 0x99, 42, 90}});
            if (q % 2) e.push_back({t, 0x99, 38, 100});
        }
        for (int i = 0; i < 3; ++i)
            e.insert(e.end(), {{start, 0x93, uint8_t(c[i] + 12), 70}, {start + 4 * beat - 10, 0x83, uint8_t(c[i] + 12), 0}});
    }
    return MidiFile(e, 8 * 4 * beat);
}

// Every channel at once: fifteen instruments in chords, channel volume and expression
// as given, and drums with crashes on every beat.
Bytes DensePiece(uint8_t velocity, uint8_t volume)
{
    const uint32_t beat = 480;
    const uint8_t programs[15] = {16, 61, 30, 48, 19, 62, 81, 56, 0, 29, 50, 17, 87, 57, 60};
    std::vector<sNote> e;
    for (uint8_t ch = 0, p = 0; ch < 16; ++ch) {
        e.insert(e.end(), {{0, uint8_t(0xB0 | ch), 7, volume}, {0, uint8_t(0xB0 | ch), 11, 127}});
        if (ch != 9) e.push_back({0, uint8_t(0xC0 | ch), programs[p++], 0});
    }
    for (uint32_t q = 0; q < 8; ++q) {
        const uint32_t t = q * beat;
        for (uint8_t ch = 0; ch < 16; ++ch) {
            if (ch == 9) continue;
            for (uint8_t n : {0, 4, 7, 12}) {
                const uint8_t note = uint8_t(48 + ch % 12 + n);
                e.insert(e.end(), {{t, uint8_t(0x90 | ch), note, velocity}, {t + beat - 10, uint8_t(0x80 | ch), note, 0}});
            }
        }
        for (uint8_t drum : {36, 38, 49, 57}) e.push_back({t, 0x99, drum, velocity});
    }
    return MidiFile(e, 8 * beat);
}

class MusicLevel : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        if (FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
        ASSERT_NE(nullptr, SharedFluidSynth());   // loaded, so that every piece starts at once
        SetMixer(m_pMixer.get());
    }
    void TearDown() override
    {
        SetMixer(nullptr);
        cLoggedGameRootFixture::TearDown();
    }
    // A MIDI piece played once at full volume through the MIDI library binding.
    sLevel MidiLevel(const Bytes& file, int frames)
    {
        m_Dir.WriteFile("bgm/Piece.mid", std::string(file.begin(), file.end()));
        cGgsPlayer player;
        EXPECT_EQ(1, player.Open(0));
        EXPECT_EQ(1, player.Play(0, "bgm\\Piece.mid", 0, 100));
        sLevel level = PullAndMeasure(*m_pMixer, frames);
        FreeGgsLibrary();
        PullAndMeasure(*m_pMixer, 441);
        return level;
    }
    std::unique_ptr<cMixer> m_pMixer = MakeMixer();
};

TEST_F(MusicLevel, MidiAtFullVolumeSitsNearOggMusicAtFullVolumeAndADensePieceDoesNotClip)
{
    // The demo's Ogg stage music, at volume 100: sixteen beats at 160 a minute.
    const std::vector<uint8_t> ogg =
        demo::OggTune({60, 64, 67, 72, 67, 64, 60, 0, 62, 65, 69, 74, 69, 65, 62, 0}, 160);
    m_Dir.WriteFile("bgm/Tune.ogg", std::string(ogg.begin(), ogg.end()));
    cVoxPlayer vox;
    ASSERT_EQ(1, vox.Load());
    ASSERT_EQ(1, vox.CreatePlayers(1));
    ASSERT_EQ(1, vox.Play(0, "bgm\\Tune.ogg", 0, 100));
    const sLevel oggLevel = PullAndMeasure(*m_pMixer, 44100 * 6, true);
    vox.Release();

    const sLevel typical = MidiLevel(TypicalPiece(), 44100 * 16);
    const sLevel tutti = MidiLevel(DensePiece(100, 100), 44100 * 5);
    const sLevel loudest = MidiLevel(DensePiece(127, 127), 44100 * 5);
    std::printf("Ogg peak %.1f rms %.1f | typical MIDI peak %.1f rms %.1f | tutti peak %.1f rms %.1f | loudest peak %.1f rms %.1f dBFS\n",
                oggLevel.dPeakDb, oggLevel.dRmsDb, typical.dPeakDb, typical.dRmsDb, tutti.dPeakDb, tutti.dRmsDb,
                loudest.dPeakDb, loudest.dRmsDb);
    EXPECT_NEAR(oggLevel.dRmsDb, typical.dRmsDb, 3.0);
    EXPECT_NEAR(oggLevel.dPeakDb, typical.dPeakDb, 6.0);
    for (const sLevel* dense : {&tutti, &loudest}) {
        EXPECT_EQ(0, dense->nClipped);
        EXPECT_LE(dense->dPeakDb, -0.8);
    }
}

} // namespace
} // namespace tv::test
