#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/audio/fluid_synth.h"
#include "sound_input/midi_stream_player.h"
#include "sound_input/midi_stream_source.h"
#include "sound_input/music_libraries.h"
#include "midi_test_out.h"
#include "smf_test_util.h"
#include "platform/audio/mixer.h"
#include "kernel/log.h"
#include "support/logged_fixture.h"
#include "support/u8.h"

namespace tv::test {
namespace {

using Msg = cRecordingMidiOut::sMsg;

std::shared_ptr<const std::vector<uint8_t>> ImageOf(const Bytes& file)
{
    cSmfData smf;
    EXPECT_TRUE(smf.Parse(file));
    return std::make_shared<const std::vector<uint8_t>>(smf.Image());
}

// Renders frames in blocks; answers whether the source stayed in the mixer.
bool RenderFrames(cMidiStreamSource& source, int frames, int block = 512)
{
    std::vector<float> buf(static_cast<size_t>(block) * 2);
    bool alive = true;
    while (frames > 0) {
        int n = std::min(block, frames);
        alive = source.Render(buf.data(), n) && alive;
        frames -= n;
    }
    return alive;
}

TEST(MidiSequencerTest, EventFramesFollowDivisionTempoAndSmpteTime)
{
    const Bytes tempo250 = {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90};    // 250000 us per quarter
    const Bytes tempo1s = {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};     // 1000000 us per quarter
    struct sCase {
        const char* what;
        uint16_t division;
        Bytes events;            // ends with a note on 0x91 whose time is checked
        uint64_t frame;
    } const cases[] = {
        {"default tempo", 480, Cat({Vlq(480), {0x91, 0x40, 0x40}}), 22050},
        {"tempo at the start", 96, Cat({{0x00}, tempo1s, Vlq(96), {0x91, 0x40, 0x40}}), 44100},
        {"tempo change halfway", 480, Cat({Vlq(480), tempo250, Vlq(480), {0x91, 0x40, 0x40}}), 33075},
        {"text between notes", 480,
         Cat({{0x00, 0x90, 0x3C, 0x40}, Vlq(240), {0xFF, 0x01, 0x01, 'x'}, Vlq(240), {0x91, 0x40, 0x40}}), 22050},
        {"25 fps x 40 ticks, tempo ignored", 0xE728, Cat({{0x00}, tempo250, Vlq(500), {0x91, 0x40, 0x40}}), 22050},
        {"long delta", 1, Cat({Vlq(20), {0x91, 0x40, 0x40}}), 441000},
    };
    for (const sCase& c : cases) {
        for (int block : {512, 1000, 44100}) {
            cRecordingMidiOut out;
            cMidiStreamSource source(ImageOf(Smf(0, c.division, {Cat({c.events, kEnd0})})), &out);
            source.Play();
            RenderFrames(source, static_cast<int>(c.frame) + 2000, block);
            auto note = std::find_if(out.m_Msgs.begin(), out.m_Msgs.end(),
                                     [](const Msg& m) { return m.byStatus == 0x91; });
            ASSERT_NE(out.m_Msgs.end(), note) << c.what;
            EXPECT_EQ(c.frame, note->qwFrame) << c.what << " block " << block;
        }
    }
}

// A note from tick 0 to 100 and the end at 200, at 480 ticks per quarter note and
// the default tempo: the note off at frame 4593, the end at frame 9187.
Bytes ShortPiece()
{
    return Smf(0, 480, {Cat({{0x00, 0x90, 0x3C, 0x64}, Vlq(100), {0x80, 0x3C, 0x00}, Vlq(100), kEndOfTrack})});
}

TEST(MidiStreamSourceTest, APieceShorterThanABlockStopsAtItsEndOrLoops)
{
    cRecordingMidiOut once;
    cMidiStreamSource a(ImageOf(ShortPiece()), &once);
    a.Play();
    EXPECT_TRUE(RenderFrames(a, 30000, 16384));
    EXPECT_EQ(cMidiStreamSource::kStopped, a.State());
    EXPECT_EQ((std::vector<Msg>{{0, 0x90, 0x3C, 0x64}, {4593, 0x80, 0x3C, 0x00}}), once.m_Msgs);
    EXPECT_EQ(9187u, once.m_qwFrames);   // nothing rendered after the end

    cRecordingMidiOut looped;
    cMidiStreamSource b(ImageOf(ShortPiece()), &looped);
    b.SetLoop(true);
    b.Play();
    RenderFrames(b, 30000, 16384);
    EXPECT_EQ(cMidiStreamSource::kPlaying, b.State());
    std::vector<uint64_t> ons;
    for (const Msg& m : looped.m_Msgs)
        if (m.byStatus == 0x90) ons.push_back(m.qwFrame);
    EXPECT_EQ((std::vector<uint64_t>{0, 9187, 18374, 27561}), ons);
    EXPECT_EQ(30000u, looped.m_qwFrames);
    EXPECT_EQ(4, looped.m_nResets);   // before the first render, then every note off at each end
}

TEST(MidiStreamSourceTest, EachEventIsSentOncePerPassWhateverTheBlockSize)
{
    // The end marker lies 4594 frames after the last note off: at most block sizes it
    // falls in a later block than that note off.
    const std::vector<Msg> expected = {{0, 0x90, 0x3C, 0x64},     {4593, 0x80, 0x3C, 0x00},
                                       {9187, 0x90, 0x3C, 0x64},  {13780, 0x80, 0x3C, 0x00},
                                       {18374, 0x90, 0x3C, 0x64}, {22967, 0x80, 0x3C, 0x00},
                                       {27561, 0x90, 0x3C, 0x64}};
    for (int block : {1, 100, 512, 1000, 4593, 4594, 9187, 9188, 16384}) {
        cRecordingMidiOut out;
        cMidiStreamSource s(ImageOf(ShortPiece()), &out);
        s.SetLoop(true);
        s.Play();
        RenderFrames(s, 30000, block);
        EXPECT_EQ(expected, out.m_Msgs) << "block " << block;
        EXPECT_EQ(30000u, out.m_qwFrames) << "block " << block;
    }
}

TEST(MidiStreamSourceTest, PauseKeepsThePositionAndStopReturnsToTheStart)
{
    cRecordingMidiOut out;
    cMidiStreamSource s(ImageOf(ShortPiece()), &out);
    s.Play();
    RenderFrames(s, 3000);
    s.Pause();
    EXPECT_EQ(cMidiStreamSource::kPaused, s.State());
    RenderFrames(s, 5000);
    EXPECT_EQ(3000u, out.m_qwFrames);   // a paused piece renders nothing
    s.Play();
    RenderFrames(s, 2000);
    ASSERT_EQ(2u, out.m_Msgs.size());
    EXPECT_EQ((Msg{4593, 0x80, 0x3C, 0x00}), out.m_Msgs[1]);

    s.Stop();
    s.Play();
    RenderFrames(s, 100);
    EXPECT_EQ(2, out.m_nResets);   // the first render's and the stop's
    ASSERT_EQ(3u, out.m_Msgs.size());
    EXPECT_EQ((Msg{5000, 0x90, 0x3C, 0x64}), out.m_Msgs[2]);   // the first note again

    s.Pause();   // a stopped piece does not pause
    s.Stop();
    EXPECT_EQ(cMidiStreamSource::kStopped, s.State());
    s.Retire();
    std::vector<float> buf(64);
    EXPECT_FALSE(s.Render(buf.data(), 32));
}

TEST(MidiStreamSourceTest, APieceWaitsForItsSynthesizerAndStartsFromItsBeginning)
{
    cRecordingMidiOut out;
    out.m_bReady = false;
    cMidiStreamSource s(ImageOf(ShortPiece()), &out);
    s.Play();
    EXPECT_TRUE(RenderFrames(s, 20000));   // longer than the piece
    EXPECT_TRUE(out.m_Msgs.empty());
    EXPECT_EQ(0u, out.m_qwFrames);
    EXPECT_EQ(cMidiStreamSource::kPlaying, s.State());
    out.m_bReady = true;
    RenderFrames(s, 10000);
    EXPECT_EQ((std::vector<Msg>{{0, 0x90, 0x3C, 0x64}, {4593, 0x80, 0x3C, 0x00}}), out.m_Msgs);
    EXPECT_EQ(cMidiStreamSource::kStopped, s.State());
}

TEST(MidiStreamSourceTest, AZeroLengthLoopingPieceCannotSpin)
{
    cRecordingMidiOut out;
    cMidiStreamSource s(ImageOf(Smf(0, 96, {Cat({{0x00, 0x90, 0x3C, 0x64}, kEnd0})})), &out);
    s.SetLoop(true);
    s.Play();
    RenderFrames(s, 2048);
    EXPECT_EQ(2048u, out.m_qwFrames);
    EXPECT_LE(out.m_Msgs.size(), 8u);   // about once per block, not endlessly
}

class MidiPlayersTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        Bytes piece = ShortPiece();
        m_Dir.WriteFile("bgm/Map.mid", std::string(piece.begin(), piece.end()));
    }
    cRecordingMidiOut m_Out;
};

TEST_F(MidiPlayersTest, ListPlaysOnlyLowerCaseMidNamesAndReplacesItsPlayer)
{
    cMidiPlayerList list;
    list.SetOutputForTest(&m_Out);
    list.Resize(1);
    EXPECT_EQ(0, list.Play(0, "bgm\\Map.MID", 1));
    EXPECT_EQ(nullptr, list.At(0));
    ASSERT_EQ(1, list.Play(0, "bgm\\Map.mid", 1));
    cMidiStreamPlayer* first = list.At(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(cMidiStreamSource::kPlaying, first->State());
    EXPECT_TRUE(first->LoopPlay());
    list.StopAll(1);
    EXPECT_EQ(cMidiStreamSource::kPaused, first->State());
    list.StopAll(0);
    EXPECT_EQ(cMidiStreamSource::kStopped, first->State());

    EXPECT_EQ(0, list.Play(0, "bgm\\None.mid", 0));   // the old player is gone either way
    EXPECT_EQ(nullptr, list.At(0));
    EXPECT_NE(std::string::npos, Report().find("None.mid"));
    EXPECT_EQ(0, list.Play(3, "bgm\\Map.mid", 0));     // no such slot: reported, nothing made
}

// Writers that leave each track's end marker out of its declared length: the piece
// still plays, its notes at their ticks and its end where the latest end marker puts
// it. Track 1: a tempo of one second a quarter note, its end at tick 384 (four
// seconds). Track 2: three quarter notes from tick 0, its end at tick 300.
TEST_F(MidiPlayersTest, TracksWhoseLengthsLeaveOutTheirEndMarkersPlayAtTheirTicks)
{
    const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
    const Bytes notes = Cat({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x80, 0x3C, 0x00}, {0x00, 0x90, 0x3E, 0x64},
                             {0x60, 0x80, 0x3E, 0x00}, {0x00, 0x90, 0x40, 0x64}, {0x60, 0x80, 0x40, 0x00}});
    const Bytes t1 = Cat({tempo, Vlq(384), kEndOfTrack});
    const Bytes t2 = Cat({notes, Vlq(12), kEndOfTrack});
    // The end marker's bytes left out of each length: all four (its delta too), or three.
    const size_t t1Delta = Vlq(384).size();
    const Bytes file = SmfOfChunks(1, 96, {TrackCounting(t1, tempo.size()), TrackCounting(t2, notes.size() + 1)});
    ASSERT_EQ(t1.size(), tempo.size() + t1Delta + 3);
    m_Dir.WriteFile("bgm/Short.mid", std::string(file.begin(), file.end()));

    cMidiPlayerList list;
    list.SetOutputForTest(&m_Out);
    list.Resize(1);
    ASSERT_EQ(1, list.Play(0, "bgm\\Short.mid", 1));
    RenderFrames(*list.At(0)->Source(), 4 * 44100 + 44100 + 100);
    // 96 ticks a second: a quarter note is 44100 frames; the loop starts again at 4 s.
    const std::vector<Msg> expected = {{0, 0x90, 0x3C, 0x64},          {44100, 0x80, 0x3C, 0x00},
                                       {44100, 0x90, 0x3E, 0x64},      {88200, 0x80, 0x3E, 0x00},
                                       {88200, 0x90, 0x40, 0x64},      {132300, 0x80, 0x40, 0x00},
                                       {176400, 0x90, 0x3C, 0x64},     {220500, 0x80, 0x3C, 0x00},
                                       {220500, 0x90, 0x3E, 0x64}};
    EXPECT_EQ(expected, m_Out.m_Msgs);
    EXPECT_EQ(std::string::npos, Report().find("Short.mid")) << Report();
}

TEST_F(MidiPlayersTest, LibraryBindingSetsTheMasterVolumeAndPausesBeforeANewPiece)
{
    cMidiLibrary& library = cMidiLibrary::Instance();
    library.SetOutputForTest(&m_Out);
    cGgsPlayer player;
    ASSERT_EQ(1, player.Open(0));
    EXPECT_EQ(0, player.Play(0, "bgm\\Map.MID", 1, 100));
    ASSERT_EQ(1, player.Play(0, "bgm\\Map.mid", 1, 50));
    EXPECT_EQ(-64, player.MasterVolume());   // trunc(50 x 1.27) - 127
    EXPECT_EQ(cMidiStreamSource::kPlaying, library.PlayerStatus());
    std::vector<float> buf(2);
    library.Source()->Render(buf.data(), 1);
    EXPECT_FLOAT_EQ(63.0f / 127.0f, buf[0]);
    ASSERT_EQ(1, player.Play(0, "bgm\\Map.mid", 0, 100));
    EXPECT_EQ(0, player.MasterVolume());
    player.Stop(1);
    EXPECT_EQ(cMidiStreamSource::kPaused, library.PlayerStatus());
    player.Stop(0);
    EXPECT_EQ(cMidiStreamSource::kStopped, library.PlayerStatus());
    EXPECT_EQ(0, player.Play(0, "bgm\\None.mid", 0, 100));
    FreeGgsLibrary();
    EXPECT_EQ(nullptr, library.Source());
    library.SetOutputForTest(nullptr);
}

// The synthesizer loads on a worker that the first piece starts, not the device's
// opening; the piece plays once it has loaded.
TEST_F(MidiPlayersTest, TheFirstPieceLoadsTheSynthesizerAndStartsWhenItIsReady)
{
    if (FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    std::unique_ptr<cMixer> mixer = MakeMixer();
    SetMixer(mixer.get());
    ReleaseSharedFluidSynth();
    cGgsPlayer player;
    ASSERT_EQ(1, player.Open(0));
    EXPECT_FALSE(SharedFluidSynthMade());
    ASSERT_EQ(1, player.Play(0, "bgm\\Map.mid", 0, 100));
    EXPECT_TRUE(SharedFluidSynthMade());
    EXPECT_EQ(cMidiStreamSource::kPlaying, cMidiLibrary::Instance().PlayerStatus());
    ASSERT_NE(nullptr, SharedFluidSynth());   // waits for the worker
    std::vector<int16_t> out(2048 * 2);
    int peak = 0;
    for (int i = 0; i < 4; ++i) {
        mixer->Pull(out.data(), 2048);
        for (int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(peak, 100) << "the piece's first note";
    FreeGgsLibrary();
    mixer->Pull(nullptr, 0);
    SetMixer(nullptr);
}

// A SoundFont that is missing or cannot be loaded says so once; the pieces are silent
// and end as they would, and a player opened after the failure is known reports it.
TEST_F(MidiPlayersTest, AMissingOrBrokenSoundFontIsSaidOnceAndThePiecesEndInSilence)
{
    m_Dir.WriteFile("broken.sf2", "RIFF not a SoundFont at all");
    const std::string missing = (m_Dir.Path() / "missing.sf2").string();
    const std::string broken = (m_Dir.Path() / "broken.sf2").string();
    const struct {
        std::string strSoundFont, strLine;
    } cases[] = {
        {missing, "MIDI: no SoundFont found"},
        {broken, "SoundFont " + broken + " cannot be loaded"},
    };
    const std::string reported = U8(u8"Midi bgm\\Map.mid Open シンセサイザーが使えません");
    auto timesReported = [&] {
        const std::string report = Report();
        size_t n = 0;
        for (size_t at = report.find(reported); at != std::string::npos; at = report.find(reported, at + 1)) ++n;
        return n;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strSoundFont);
        const size_t reportedBefore = timesReported();
        SetSoundFontForTest(c.strSoundFont);
        m_Dir.WriteFile("EC_Game.txt", "");
        SetErrorLog(1, "EC_Game.txt");
        ReleaseSharedFluidSynth();
        cMidiPlayerList list;
        list.Resize(1);
        ASSERT_EQ(1, list.Play(0, "bgm\\Map.mid", 0));
        EXPECT_EQ(nullptr, SharedFluidSynth());
        EXPECT_TRUE(SharedFluidSynthUnavailable());
        RenderFrames(*list.At(0)->Source(), 20000);
        EXPECT_EQ(cMidiStreamSource::kStopped, list.At(0)->State());
        ASSERT_EQ(1, list.Play(0, "bgm\\Map.mid", 0));
        const std::string log = m_Dir.ReadFile("EC_Game.txt");
        EXPECT_NE(std::string::npos, log.find(c.strLine)) << log;
        EXPECT_EQ(log.find(c.strLine), log.rfind(c.strLine)) << "said once";
        EXPECT_GT(timesReported(), reportedBefore);
        list.Clear();
    }
    SetSoundFontForTest("");
    ReleaseSharedFluidSynth();
}

// What the synthesizer and its libraries say about a SoundFont they cannot read (its
// own "error:" lines, GLib's "CRITICAL **" ones) goes to the report log, and stderr has
// the program's one line of why the MIDI music is silent.
TEST_F(MidiPlayersTest, ABrokenSoundFontIsOneLineOnStderrAndTheLibrariesGoToTheLog)
{
    std::string garbage = std::string("RIFF\xF0\x13\x00\x00sfbk", 12);
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919 + 13) & 0xFF);
    m_Dir.WriteFile("garbage.sf2", garbage);
    const std::string path = (m_Dir.Path() / "garbage.sf2").string();
    SetSoundFontForTest(path);
    ReleaseSharedFluidSynth();
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, SharedFluidSynth());
    const std::string err = testing::internal::GetCapturedStderr();
    SetSoundFontForTest("");
    ReleaseSharedFluidSynth();
    EXPECT_EQ("trelvane: no MIDI music (the SoundFont " + path + " cannot be loaded; the report log has more)\n", err);
    const std::string report = Report();
    EXPECT_NE(std::string::npos, report.find("FluidSynth : error: ")) << report;
    EXPECT_NE(std::string::npos, report.find("MIDI : the SoundFont " + path + " cannot be loaded; MIDI music stays silent"))
        << report;
}

// The synthesizer warns of an instrument its SoundFont lacks when the program change
// reaches it, which is in the audio callback: the warning waits there in a slot and is
// written by the next report-log line of another thread, not by the callback. A thread
// pulling the mixer stands for the device's callback; the piece's channel 4 asks for a
// bank the SoundFont has not.
TEST_F(MidiPlayersTest, ASynthWarningInTheAudioPathIsWrittenByTheNextLineOfAnotherThread)
{
    SetSoundFontForTest("");
    ReleaseSharedFluidSynth();
    if (!SharedFluidSynth()) GTEST_SKIP() << "no General MIDI SoundFont is installed";
    const Bytes bank = Smf(0, 96, {Cat({{0x00, 0xB3, 0x00, 77, 0x00, 0xC3, 5, 0x00, 0x93, 60, 100}, Vlq(96),
                                        {0x83, 60, 0}, kEnd0})});
    m_Dir.WriteFile("bgm/Bank.mid", std::string(bank.begin(), bank.end()));
    std::unique_ptr<cMixer> mixer = MakeMixer();
    SetMixer(mixer.get());
    cMidiPlayerList list;
    list.Resize(1);
    EXPECT_EQ(1, list.Play(0, "bgm\\Bank.mid", 0));
    const std::string before = Report();
    std::thread callback([&] {
        std::vector<int16_t> out(512 * 2);
        for (int i = 0; i < 8; ++i) mixer->Pull(out.data(), 512);
    });
    callback.join();
    EXPECT_EQ(before, Report()) << "nothing written from the audio path";
    AppendReportLog("after the piece");
    const std::string after = Report();
    const size_t warning = after.find("FluidSynth : warning: ");
    EXPECT_NE(std::string::npos, warning) << after;
    EXPECT_NE(std::string::npos, after.find("bank=77", warning)) << after;
    EXPECT_LT(warning, after.find("after the piece")) << "the waiting line comes before the one that wrote it";
    list.Clear();
    mixer->Pull(nullptr, 0);
    SetMixer(nullptr);
    ReleaseSharedFluidSynth();
}

} // namespace
} // namespace tv::test
