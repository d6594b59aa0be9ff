/*
 * Checks how cBgmManager routes channels between an Ogg player and one of two MIDI players,
 * without playing sound. Three fake players write the calls that matter as text into one shared
 * log, so a test can compare both who was asked and in what order. The usual path is MakeInit,
 * SetFile to sort a name into the Ogg and MIDI tables, Play, then Take to read and empty the log.
 * What the fakes can play is set in m_Playable, which they share by reference with the fixture.
 * The last test enters through a window message instead of calling the manager.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/close_request.h"
#include "shell/wnd_proc.h"
#include "sound_input/bgm_manager.h"
#include "shell/wnd_proc_services.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

using Calls = std::vector<std::string>;

// A space goes in front of a part once there is text before it, so an empty part in the middle
// still leaves its two spaces: "ogg.play", "0", "", "1", "0" gives "ogg.play 0  1 0". The expected
// logs for an empty file name rely on this.
std::string Join(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

// The fakes read these switches at the moment of each call, so a test may change them after the
// manager is built. The library switch matters during Init, which is when the manager asks for it.
struct sPlayable {
    std::set<std::string> files;
    bool ogg = true;
    bool library = false;
};

class cFakeOgg final : public cOggPlayerPort {
public:
    cFakeOgg(Calls& calls, sPlayable& playable) : m_Calls(calls), m_Playable(playable) {}
    // Load leaves no log entry, which is why the expected Init logs start with the MIDI library.
    int Load() override { return m_Playable.ogg ? 1 : 0; }
    // The comma operator logs the call and then yields 1, so creating players succeeds here.
    int CreatePlayers(int n) override { return m_Calls.push_back("ogg.create " + std::to_string(n)), 1; }
    int Play(int slot, const std::string& file, int loop, int volume) override
    {
        m_Calls.push_back(Join({"ogg.play", std::to_string(slot), file, std::to_string(loop), std::to_string(volume)}));
        // The name must be in the set and end in lower-case ".ogg". A MIDI name offered to this
        // player is therefore refused even when the file is listed.
        return m_Playable.files.count(file) && file.ends_with(".ogg");
    }
    void Stop() override { m_Calls.push_back("ogg.stop"); }
    void Release() override { m_Calls.push_back("ogg.release"); }
    // References into the fixture: the manager owns the fakes, but the log stays readable after
    // the manager is gone.
    Calls& m_Calls;
    sPlayable& m_Playable;
};

class cFakeLibrary final : public cMidiLibraryPort {
public:
    cFakeLibrary(Calls& calls, sPlayable& playable) : m_Calls(calls), m_Playable(playable) {}
    int Open(int directMusic) override
    {
        // Logged before answering, so a refused open is seen in the log too.
        m_Calls.push_back("lib.open " + std::to_string(directMusic));
        return m_Playable.library;
    }
    int Play(int id, const std::string& file, int loop, int volume) override
    {
        m_Calls.push_back(Join({"lib.play", std::to_string(id), file, std::to_string(loop), std::to_string(volume)}));
        return m_Playable.files.count(file) && file.ends_with(".mid");
    }
    void Stop(int pause) override { m_Calls.push_back("lib.stop " + std::to_string(pause)); }
    void Free() override { m_Calls.push_back("lib.free"); }
    Calls& m_Calls;
    sPlayable& m_Playable;
};

class cFakeOwnMidi final : public cOwnMidiPort {
public:
    cFakeOwnMidi(Calls& calls, sPlayable& playable) : m_Calls(calls), m_Playable(playable) {}
    void Resize(size_t n) override { m_Calls.push_back("own.resize " + std::to_string(n)); }
    int Play(int slot, const std::string& file, int loop) override
    {
        // This port has no volume parameter, so its entry is one number shorter than the
        // library's.
        m_Calls.push_back(Join({"own.play", std::to_string(slot), file, std::to_string(loop)}));
        return m_Playable.files.count(file) && file.ends_with(".mid");
    }
    void StopAll(int pause) override { m_Calls.push_back("own.stop " + std::to_string(pause)); }
    void Clear() override { m_Calls.push_back("own.clear"); }
    Calls& m_Calls;
    sPlayable& m_Playable;
};

class BgmManagerTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        m_Ogg = DefaultOggEntries();
        m_Mid = DefaultMidEntries();
    }
    std::unique_ptr<cBgmManager> Make()
    {
        return std::make_unique<cBgmManager>(std::make_unique<cFakeOgg>(m_Calls, m_Playable),
                                             std::make_unique<cFakeLibrary>(m_Calls, m_Playable),
                                             std::make_unique<cFakeOwnMidi>(m_Calls, m_Playable));
    }
    std::unique_ptr<cBgmManager> MakeInit()
    {
        auto m = Make();
        // One player slot and five channels; the last argument reaches the MIDI library's Open.
        // The manager writes through the two table pointers, so the tables must outlive it. EXPECT
        // is used because ASSERT cannot return from a function with a result.
        EXPECT_EQ(1, m->Init(1, &m_Ogg, &m_Mid, 5, 0));
        m_Calls.clear();
        return m;
    }
    // A moved-from vector has an unspecified content, so it is cleared explicitly before the next
    // calls are logged.
    Calls Take()
    {
        Calls c = std::move(m_Calls);
        m_Calls.clear();
        return c;
    }

    Calls m_Calls;
    sPlayable m_Playable;
    std::vector<sOggEntry> m_Ogg;
    std::vector<sMidEntry> m_Mid;
};

// Kind 1 is Ogg, 2 is MIDI and 0 is undecided. A recognised name goes to its own table while the
// other table keeps its name and gets volume 0. An undecided name goes to both, and a name without
// an extension empties both. Upper-case ".MID" is stored as ".mid", but the mixed-case ".Mid" is
// not recognised.
TEST_F(BgmManagerTest, SetFileSortsNamesByExtension)
{
    struct sCase {
        std::string file;
        int result, kind;
        std::string ogg;
        int oggVolume;
        std::string mid;
        int midVolume;
    } const cases[] = {
        {"bgm\\a.ogg", 1, 1, "bgm\\a.ogg", 80, "bgm\\Title.mid", 0},
        {"bgm\\a.OGG", 1, 1, "bgm\\a.OGG", 80, "bgm\\Title.mid", 0},
        {"bgm\\a.MID", 1, 2, "bgm\\Title.ogg", 0, "bgm\\a.mid", 80},
        {"bgm\\a.mid", 1, 2, "bgm\\Title.ogg", 0, "bgm\\a.mid", 80},
        {"bgm\\a.Mid", 0, 0, "bgm\\a.Mid", 80, "bgm\\a.Mid", 80},
        {"bgm\\a.wav", 0, 0, "bgm\\a.wav", 80, "bgm\\a.wav", 80},
        {"bgm\\noext", 0, 0, "", 0, "", 0},
    };
    for (const sCase& c : cases) {
        // SetFile wrote into the tables in the previous round, so each case starts from the
        // defaults again.
        m_Ogg = DefaultOggEntries();
        m_Mid = DefaultMidEntries();
        auto m = MakeInit();
        EXPECT_EQ(c.result, m->SetFile(0, c.file, 80)) << c.file;
        EXPECT_EQ(c.kind, m->Kinds()[0]) << c.file;
        EXPECT_EQ(c.ogg, m_Ogg[0].strFile) << c.file;
        EXPECT_EQ(c.oggVolume, m_Ogg[0].nVolume) << c.file;
        EXPECT_EQ(c.mid, m_Mid[0].strFile) << c.file;
        EXPECT_EQ(c.midVolume, m_Mid[0].nVolume) << c.file;
        EXPECT_EQ("bgm\\WorldMap.ogg", m_Ogg[1].strFile);   // other channels untouched
    }
}

// The player is started first and the others are stopped after it. On success the player that took
// the file is left alone; on failure both are stopped, the state is 0 and the current channel is
// -1. Undecided kinds try Ogg and then MIDI.
TEST_F(BgmManagerTest, PlayTriesThePlayersOfTheKindAndStopsTheOthers)
{
    m_Playable.files = {"bgm\\a.ogg", "bgm\\a.mid"};
    struct sCase {
        std::string file;
        bool library;
        int result, state;
        Calls calls;
    } const cases[] = {
        {"bgm\\a.ogg", false, 1, 1, {"ogg.play 0 bgm\\a.ogg 1 70", "own.stop 0"}},
        {"bgm\\a.ogg", true, 1, 1, {"ogg.play 0 bgm\\a.ogg 1 70", "lib.stop 0"}},
        {"bgm\\a.MID", false, 1, 2, {"own.play 0 bgm\\a.mid 1", "ogg.stop"}},
        {"bgm\\a.mid", true, 1, 2, {"lib.play 0 bgm\\a.mid 1 70", "ogg.stop"}},
        {"bgm\\b.ogg", false, 0, 0, {"ogg.play 0 bgm\\b.ogg 1 70", "ogg.stop", "own.stop 0"}},
        // Another extension: Ogg first, then the MIDI player, which refuses it.
        {"bgm\\a.wav", false, 0, 0,
         {"ogg.play 0 bgm\\a.wav 1 70", "own.play 0 bgm\\a.wav 1", "ogg.stop", "own.stop 0"}},
        {"bgm\\noext", true, 0, 0, {"ogg.play 0  1 0", "lib.play 0  1 0", "ogg.stop", "lib.stop 0"}},
    };
    for (const sCase& c : cases) {
        // Must be set before MakeInit, because Init decides there between the library and the own
        // MIDI player.
        m_Playable.library = c.library;
        auto m = MakeInit();
        m->SetFile(2, c.file, 70);
        EXPECT_EQ(c.result, m->Play(0, 2, 1, 0, 1)) << c.file;
        EXPECT_EQ(c.calls, Take()) << c.file;
        EXPECT_EQ(c.state, m->States()[0]) << c.file;
        EXPECT_EQ(c.result ? 2 : -1, m->Current()) << c.file;
    }
}

// The last argument of Play forces a restart. Without it, asking for the channel already playing
// answers 1 and touches no player.
TEST_F(BgmManagerTest, TheChannelPlayingIsKeptUnlessForcedOrFailed)
{
    m_Playable.files = {"bgm\\a.ogg"};
    auto m = MakeInit();
    m->SetFile(1, "bgm\\a.ogg", 100);
    ASSERT_EQ(1, m->Play(0, 1, 0, 0, 0));
    Take();
    EXPECT_EQ(1, m->Play(0, 1, 0, 0, 0));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(1, m->Play(0, 1, 0, 0, 1));
    // The forced restart logs the Ogg play and the stop of the MIDI player.
    EXPECT_EQ(2u, Take().size());

    m->SetFile(3, "bgm\\gone.ogg", 100);
    EXPECT_EQ(0, m->Play(0, 3, 0, 0, 0));
    Take();
    EXPECT_EQ(0, m->Play(0, 3, 0, 0, 0));   // after a failure the channel is tried again
    EXPECT_FALSE(Take().empty());

    m->StopAll();
    // StopAll stops MIDI before Ogg, the reverse of the order after a failed Play.
    EXPECT_EQ((Calls{"own.stop 0", "ogg.stop"}), Take());
    EXPECT_EQ(-1, m->Current());
}

// The library is asked first; the own MIDI player is cleared and sized only when it refuses.
// Release frees the Ogg player and then whichever MIDI player was chosen.
TEST_F(BgmManagerTest, InitChoosesTheMidiPlayerAndReleaseFreesWhatInitMade)
{
    auto own = Make();
    EXPECT_EQ(1, own->Init(1, &m_Ogg, &m_Mid, 5, 1));
    EXPECT_EQ((Calls{"lib.open 1", "own.clear", "own.resize 1", "ogg.create 1"}), Take());
    EXPECT_FALSE(own->UsesMidiLibrary());
    EXPECT_EQ(std::vector<int>(5, 0), own->Kinds());
    EXPECT_EQ(std::vector<int>(1, 0), own->States());
    own->Release();
    EXPECT_EQ((Calls{"ogg.release", "own.clear"}), Take());
    EXPECT_FALSE(own->IsInit());

    // Released, every operation does nothing and answers 1.
    EXPECT_EQ(1, own->SetFile(0, "bgm\\x", 1));
    EXPECT_EQ(1, own->Play(0, 0, 0, 0, 1));
    own->StopAll();
    own->Release();
    EXPECT_TRUE(Take().empty());

    m_Playable.library = true;
    auto lib = Make();
    EXPECT_EQ(1, lib->Init(1, &m_Ogg, &m_Mid, 5, 0));
    EXPECT_EQ((Calls{"lib.open 0", "ogg.create 1"}), Take());
    EXPECT_TRUE(lib->UsesMidiLibrary());
    lib->Release();
    EXPECT_EQ((Calls{"ogg.release", "lib.free"}), Take());
}

// A failed Ogg load makes Init answer 0 yet leaves the manager initialised. Requests then answer
// 0, unlike after Release, where they answer 1.
TEST_F(BgmManagerTest, WithoutTheOggPlayerRequestsAreRefusedAndTheProgramCloses)
{
    m_Playable.ogg = false;
    auto m = Make();
    EXPECT_EQ(0, m->Init(1, &m_Ogg, &m_Mid, 5, 0));
    EXPECT_TRUE(m->IsInit());
    // Drops the calls of Init so that the empty log below speaks for the two refused requests.
    Take();
    EXPECT_EQ(0, m->SetFile(0, "bgm\\a.ogg", 100));
    EXPECT_EQ(0, m->Play(0, 0, 1, 0, 1));
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(IsFatalCloseRequested());
    EXPECT_EQ("bgm\\Title.ogg", m_Ogg[0].strFile);   // nothing written
}

TEST_F(BgmManagerTest, StageMusicRequestsReachTheManagerThroughTheWindowProcedure)
{
    m_Playable.files = {"bgm\\Stage.ogg"};
    auto m = MakeInit();
    ResetUiServicesForTest();
    ResetUiContextForTest();
    sUiServices& s = UiServices();
    // The aliasing constructor with an empty owner gives a pointer that does not own the manager;
    // m still does. The services must therefore be reset before m goes out of scope.
    s.pBgm = std::shared_ptr<cBgmPort>(std::shared_ptr<cBgmPort>(), m.get());
    s.music.vScreenMusic = {0, 0, 0, 0};
    s.music.vLoopFlags = {0, 0, 0, 0};
    s.music.vMusic = {{"", 100}, {"bgm\\Map.mid", 90}, {"bgm\\Stage.ogg", 70}};
    SetUiHandler([](uint32_t msg, uintptr_t w, intptr_t l) { return ServePrivateMessage(msg, w, l); });

    // Entry 2 of vMusic supplies the file and volume 70, and the second argument becomes the loop
    // flag.
    RequestStageBgm(2, 1);
    EXPECT_EQ((Calls{"ogg.play 0 bgm\\Stage.ogg 1 70", "own.stop 0"}), Take());
    EXPECT_EQ(2, StageBgmFields().m_nStageBgm.load());
    EXPECT_EQ(1, StageBgmFields().m_bStageBgmLoop.load());

    // Number 0 asks for silence and takes the StopAll path instead of playing entry 0.
    RequestStageBgm(0, 0);
    EXPECT_EQ((Calls{"own.stop 0", "ogg.stop"}), Take());
    EXPECT_EQ(0, StageBgmFields().m_nStageBgm.load());

    ResetUiContextForTest();
    ResetUiServicesForTest();
}

} // namespace
} // namespace tv::test
