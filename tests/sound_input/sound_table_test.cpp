// The sound table: loading, round-robin voices, volumes, release, and the sound
// requests of the game code.
#include <gtest/gtest.h>

#include "platform/audio/mixer.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/close_request.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"
#include "support/logged_fixture.h"
#include "support/wav_bytes.h"
#include "support/u8.h"

namespace tv {
namespace {


// Runs the sound functions against a real mixer that the tests pull by hand, and records messages
// to the UI in m_vSent instead of handling them. What is heard and what is sent can so be checked
// separately.
class SoundTable : public test::cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        test::cLoggedGameRootFixture::SetUp();
        SetMixer(m_pMixer.get());
        ResetUiContextForTest();
        SetUiHandler([this](uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
            m_vSent.push_back({m, w});
            return 0;
        });
    }
    void TearDown() override
    {
        // Voices are released while the mixer is still installed. The UI handler captures this
        // fixture and the mixer is installed as a raw pointer, so both must be unset before the
        // fixture's members are destroyed.
        DSRelease();
        g_SoundTable.clear();
        g_SoundFiles.clear();
        ResetUiContextForTest();
        SetMixer(nullptr);
        test::cLoggedGameRootFixture::TearDown();
    }
    // Built-in sound i is "se\b<i>.wav" of value 1000 * (i + 1); user sounds as given.
    void Load(const std::vector<std::string>& users, int32_t volume = 0)
    {
        // The table names use a backslash while the files are written with a slash, so loading
        // also depends on the path being converted. The top value, 17000 for sound 16, still fits
        // in 16 bits.
        std::vector<std::string> builtIn;
        for (int i = 0; i < kBuiltInSounds; ++i) {
            builtIn.push_back("se\\b" + std::to_string(i) + ".wav");
            m_Dir.WriteFile("se/b" + std::to_string(i) + ".wav", test::MonoWav16(static_cast<int16_t>(1000 * (i + 1)), 100));
        }
        BuildSoundFiles(builtIn, users);
        ASSERT_EQ(1, DS_Init(22050, 8, 1));
        ASSERT_EQ(1, DSCreate(g_SoundTable, g_SoundFiles, volume));
    }
    // Pulls one stereo frame and returns its first channel. Each sound is constant over its
    // length, so the result is the sum of the playing layers, whichever of their samples is
    // reached.
    int16_t Sample()
    {
        int16_t out[2];
        m_pMixer->Pull(out, 1);
        return out[0];
    }

    std::unique_ptr<cMixer> m_pMixer = MakeMixer();
    std::vector<std::pair<uint32_t, uintptr_t>> m_vSent;
};

TEST_F(SoundTable, BuiltInSoundsFirstThenUserSoundNAtSixteenPlusN)
{
    m_Dir.WriteFile("se/user1.wav", test::MonoWav16(-3000, 100));
    m_Dir.WriteFile("se/user3.wav", test::MonoWav16(-5000, 100));
    // User entry 0 is never used, as its slot 16 belongs to the last built-in sound. Four user
    // entries therefore give 16 + 4 = 20 table entries.
    Load({"unused.wav", "se\\user1.wav", "se\\missing.wav", "se\\user3.wav"});
    ASSERT_EQ(20u, g_SoundTable.size());
    ASSERT_EQ(20u, g_SoundFiles.size());
    EXPECT_EQ("se\\b16.wav", g_SoundFiles[16].m_strFile);
    EXPECT_EQ("se\\user1.wav", g_SoundFiles[17].m_strFile);
    for (const sSoundFile& f : g_SoundFiles) {
        EXPECT_EQ(1, f.m_nVoices);
        EXPECT_EQ(0, f.m_nVolume);
        EXPECT_EQ(1, f.m_nFlag);
    }
    DSPlay(g_SoundTable[16], 0);
    EXPECT_EQ(17000, Sample());
    DSPlay(g_SoundTable[16], 0);   // one voice: a restart, not a second layer
    EXPECT_EQ(17000, Sample());
    DSPlay(g_SoundTable[16], 0);
    DSPlay(g_SoundTable[19], 0);
    // The restarted sound 16 and user sound 3 are mixed: 17000 - 5000 = 12000.
    EXPECT_EQ(12000, Sample());
    // The missing file stays silent and is reported; the others loaded.
    EXPECT_EQ(0, g_SoundTable[18].m_nVoices);
    DSPlay(g_SoundTable[18], 0);
    EXPECT_NE(Report().find(test::U8(u8"se\\missing.wav の読み込みに失敗しました！")), std::string::npos);
}

TEST_F(SoundTable, SeveralVoicesOverlapRoundRobin)
{
    Load({""});
    // Reloads entry 2 with two voices, since the table gives each sound only one.
    ASSERT_EQ(1, DSLoadSound(g_SoundTable[2], "se\\b2.wav", 2, 0));
    DSPlay(g_SoundTable[2], 0);
    EXPECT_EQ(3000, Sample());
    DSPlay(g_SoundTable[2], 0);   // the second voice joins the first
    EXPECT_EQ(6000, Sample());
    DSPlay(g_SoundTable[2], 0);   // back to the first: restarted, still two layers
    EXPECT_EQ(6000, Sample());
    // The next voice goes 0, 1, 0, 1 over the three plays.
    EXPECT_EQ(1, g_SoundTable[2].m_nNext.v.load());
}

TEST_F(SoundTable, VolumesAreLimitedAndRelativeChangesAdd)
{
    Load({""}, SoundVolumeStep(0));
    EXPECT_EQ(-10000, g_SoundTable[0].m_vVoices[0]->Volume());
    DSPlay(g_SoundTable[0], 0);
    EXPECT_EQ(0, Sample());   // option 0: silence
    EXPECT_EQ(-200, DSSetVolume(g_SoundTable[0], 0, -200, 0));
    // A last argument of 1 adds to the current volume: -200 + 500 = 300 is limited to 0, and the
    // next change stops at -10000.
    EXPECT_EQ(0, DSSetVolume(g_SoundTable[0], 0, 500, 1));
    EXPECT_EQ(-10000, DSSetVolume(g_SoundTable[0], 0, -20000, 1));
    EXPECT_EQ(0, DSSetVolume(g_SoundTable[0], 5, -100, 0));   // no such voice
    EXPECT_EQ(-10000, SoundVolumeStep(-1));
    EXPECT_EQ(-150, SoundVolumeStep(7));
    EXPECT_EQ(0, SoundVolumeStep(99));
}

TEST_F(SoundTable, NothingPlaysWithoutSound)
{
    SetMixer(nullptr);
    EXPECT_EQ(0, DS_Init(22050, 8, 1));
    SetMixer(m_pMixer.get());
    Load({""});
    // Release empties the voices but keeps the table entries, so later calls with them must do
    // nothing.
    DSRelease();
    EXPECT_FALSE(g_bSoundOn.load());
    EXPECT_TRUE(g_SoundTable[1].m_vVoices.empty());
    DSPlay(g_SoundTable[1], 0);
    EXPECT_EQ(0, DSSetVolume(g_SoundTable[1], 0, 0, 0));
    EXPECT_EQ(0, Sample());
}

TEST_F(SoundTable, RequestsSendTheTableIndex)
{
    PlaySystemSound(5);
    PlayUserSound(0);
    PlayUserSound(65536);   // only the low 16 bits count
    PlayUserSound(3);
    PlayUserSound(65537);
    using Sent = std::vector<std::pair<uint32_t, uintptr_t>>;
    // Five calls leave three messages: 0 and 65536 both reduce to user sound 0, which sends
    // nothing, and 65537 reduces to 1, index 17.
    EXPECT_EQ((Sent{{WMU_PLAYSOUND, 5}, {WMU_PLAYSOUND, 19}, {WMU_PLAYSOUND, 17}}), m_vSent);
}

TEST_F(SoundTable, ServiceOfABadIndexPlaysEntryZeroAndCloses)
{
    ServePlaySound(3);   // no table yet: silence, no failure
    EXPECT_FALSE(IsCloseRequested());
    Load({""});
    ServePlaySound(3);
    EXPECT_EQ(4000, Sample());
    ServePlaySound(500);
    // Index 500 falls back to entry 0, whose 1000 joins the 4000 still playing from entry 3.
    EXPECT_EQ(4000 + 1000, Sample());
    EXPECT_TRUE(IsCloseRequested());
    EXPECT_NE(Report().find("err V[500]"), std::string::npos);
}

TEST_F(SoundTable, CursorSoundOncePerMovedAxis)
{
    Load({""});
    // Two voices make a play per axis audible as 1000 + 1000; with one voice the second play would
    // only restart the first.
    ASSERT_EQ(1, DSLoadSound(g_SoundTable[0], "se\\b0.wav", 2, 0));
    PlayCursorSound(kDirLeft, 2, 0);   // left/right not asked for
    EXPECT_EQ(0, Sample());
    PlayCursorSound(kDirLeft | kDirUp, 3, 0);
    EXPECT_EQ(2000, Sample());
    EXPECT_TRUE(m_vSent.empty());   // played here, not sent
}

} // namespace
} // namespace tv
