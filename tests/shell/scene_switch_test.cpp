/*
 * Drives the scene manager frame by frame with probe screens that write their calls to a shared
 * log, which the tests compare with the expected order. A factory registered for a screen type
 * makes the probe, and the manager's Update creates, runs and deletes it. A probe goes from
 * fade-in through its own state to exit, where it makes the requested type the current one for the
 * next Update to act on. Other tests replace hooks of the scripted frame or the UI handler to
 * check lost surfaces, presenting, the FPS text, music requests and the game loop on its own
 * thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "base/window_messages.h"
#include "scene_fixture.h"
#include "kernel/game_loop.h"
#include "support/scripted_frame.h"

namespace tv {
namespace {

// Lives outside the probes, so that a destructor's entry is still there to read once the probe is
// gone.
std::vector<std::string> g_Log;

// A screen with the usual three-part table: fade-in, one own state, exit. It asks
// for m_nTarget in its own state on its m_nLeaveOnRun-th run of that state.
template <class Base>
class cProbe : public Base {
public:
    cProbe(int type, std::string name) : m_nType(type), m_strName(std::move(name))
    {
        // m_nState picks the entry: 0 fades in, 1 runs, 2 exits. The this-> is needed because the
        // base is a template parameter, and plain lookup does not search such a base for members.
        this->m_StateTable = {cScene::CallStateFadeIn, Run, cScene::CallStateExit};
    }
    ~cProbe() override { g_Log.push_back(m_strName + ":Del"); }
    void Update() override { this->RunStates(); }
    void Init() override
    {
        g_Log.push_back(m_strName + ":Init");
        // The call is logged before the throw, so the log shows that Init was reached. The thrown
        // value is a string, which a handler for std::exception alone would not catch.
        if (m_bThrowInInit) throw "broken screen";
    }
    void StateFadeIn() override
    {
        g_Log.push_back(m_strName + ":FadeIn");
        this->m_nState = 1;
    }
    static void Run(cScene* scene)
    {
        auto* self = static_cast<cProbe*>(scene);
        g_Log.push_back(self->m_strName + ":Run");
        // The count goes up before the comparison, so 1 means the first run, and the default of -1
        // is not reached by counting up from 0.
        if (++self->m_nRuns == self->m_nLeaveOnRun) {
            g_SceneManager.m_nRequested = self->m_nTarget;
            self->m_nState = 2;
        }
    }
    void StateExit() override
    {
        g_Log.push_back(m_strName + ":Exit");
        // Up to here the old type is still the current one, so the frame that runs the exit state
        // belongs to the old screen and the switch waits for the next frame.
        g_SceneManager.m_nCurrent = g_SceneManager.m_nRequested;
        g_SceneManager.m_nPrevious = m_nType;
        this->m_nState = -1;
        m_nRuns = 0;
    }

    int m_nType;
    std::string m_strName;
    int m_nRuns = 0;
    int m_nLeaveOnRun = -1;
    int m_nTarget = 0;
    bool m_bThrowInInit = false;
};

using cMenuProbe = cProbe<cScene>;
using cPlayProbe = cProbe<cPlaySceneBase>;

class SceneSwitch : public test::cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        g_Log.clear();
        g_SceneManager.SetFrameServices(&m_Frame);
    }
    void TearDown() override
    {
        // m_Frame dies with the fixture, so the manager has to drop its pointer while the object
        // still exists.
        g_SceneManager.SetFrameServices(nullptr);
        cShellFixture::TearDown();
    }
    void Frame(int n)
    {
        // Written before Update, so the entries between "F3" and "F4" are what frame 3 did. The
        // assertion below returns from this helper only: after a failed frame the calling test
        // goes on.
        g_Log.push_back("F" + std::to_string(n));
        ASSERT_EQ(1, g_SceneManager.Update());
    }
    test::cScriptedFrame m_Frame;
};

TEST_F(SceneSwitch, RequestTakesEffectAtTheStartOfTheNextFrame)
{
    SetSceneFactory(SCENE_TITLE, [] {
        auto* s = new cMenuProbe(SCENE_TITLE, "T");
        s->m_nLeaveOnRun = 1;
        s->m_nTarget = SCENE_MAP_MENU;
        return s;
    });
    SetSceneFactory(SCENE_MAP_MENU, [] { return new cMenuProbe(SCENE_MAP_MENU, "M"); });
    for (int n = 1; n <= 5; ++n) Frame(n);

    std::vector<std::string> expected = {
        "F1", "T:Init", "T:FadeIn",
        "F2", "T:Run",     // asks for the map menu
        "F3", "T:Exit",    // still the title: its exit state
        "F4", "T:Del", "M:Init", "M:FadeIn",
        "F5", "M:Run",
    };
    EXPECT_EQ(expected, g_Log);
    EXPECT_EQ(SCENE_TITLE, g_SceneManager.m_nPrevious);
    EXPECT_EQ(nullptr, g_SceneManager.m_pTitle);
    ASSERT_NE(nullptr, g_SceneManager.m_pMapMenu);
    for (int t = 0; t < SCENE_TYPE_COUNT; ++t)
        if (t != SCENE_MAP_MENU) {
            EXPECT_EQ(nullptr, g_SceneManager.SceneOfType(t)) << t;
        }
}

TEST_F(SceneSwitch, PlayAskingForPlayKeepsTheObjectAndRunsInitAgain)
{
    SetSceneFactory(SCENE_PLAY, [] {
        auto* s = new cPlayProbe(SCENE_PLAY, "P");
        s->m_nLeaveOnRun = 1;
        s->m_nTarget = SCENE_PLAY;
        return s;
    });
    g_SceneManager.m_nCurrent = SCENE_PLAY;
    Frame(1);
    cPlaySceneBase* first = g_pPlayScene.load();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, g_SceneManager.m_pPlay);
    Frame(2);
    Frame(3);
    Frame(4);
    EXPECT_EQ(first, g_pPlayScene.load());
    // Equal pointers alone could also come from a new object at a reused address. The log rules
    // that out, because no "P:Del" stands between the exit in frame 3 and the second Init in frame
    // 4.
    std::vector<std::string> expected = {"F1", "P:Init", "P:FadeIn", "F2", "P:Run",
                                         "F3", "P:Exit", "F4", "P:Init", "P:FadeIn"};
    EXPECT_EQ(expected, g_Log);
}

TEST_F(SceneSwitch, LeavingPlayDeletesItAndClearsThePlayPointer)
{
    SetSceneFactory(SCENE_PLAY, [] {
        auto* s = new cPlayProbe(SCENE_PLAY, "P");
        s->m_nLeaveOnRun = 1;
        s->m_nTarget = SCENE_TITLE;
        return s;
    });
    SetSceneFactory(SCENE_TITLE, [] { return new cMenuProbe(SCENE_TITLE, "T"); });
    g_SceneManager.m_nCurrent = SCENE_PLAY;
    Frame(1);
    EXPECT_NE(nullptr, g_pPlayScene.load());
    Frame(2);
    Frame(3);
    Frame(4);
    EXPECT_EQ(nullptr, g_pPlayScene.load());
    EXPECT_EQ(nullptr, g_SceneManager.m_pPlay);
    EXPECT_NE(nullptr, g_SceneManager.m_pTitle);
}

TEST_F(SceneSwitch, FailingInitClosesTheProgramAndTheScreenStillEntersStateZero)
{
    SetSceneFactory(SCENE_TITLE, [] {
        auto* s = new cMenuProbe(SCENE_TITLE, "T");
        s->m_bThrowInInit = true;
        return s;
    });
    Frame(1);
    EXPECT_TRUE(IsFatalCloseRequested());
    std::vector<std::string> expected = {"F1", "T:Init", "T:FadeIn"};
    EXPECT_EQ(expected, g_Log);
}

TEST_F(SceneSwitch, ScreenThatCannotBeAllocatedShowsTheMemoryBoxAndTheFrameGoesOn)
{
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a factory.
    SetSceneFactory(SCENE_TITLE, []() -> cScene* { throw std::bad_alloc(); });
    Frame(1);
    EXPECT_EQ(nullptr, g_SceneManager.m_pTitle);
    EXPECT_TRUE(IsFatalCloseRequested());
    ASSERT_EQ(1u, m_pBoxes->Texts().size());
    EXPECT_EQ("メモリが不足しています！", m_pBoxes->Texts()[0]);
}

TEST_F(SceneSwitch, TypeOutsideTheTableDeletesEveryScreenAndRunsNone)
{
    SetSceneFactory(SCENE_TITLE, [] { return new cMenuProbe(SCENE_TITLE, "T"); });
    Frame(1);
    // No screen has this type. The title is still deleted, nothing is created in its place, and
    // the frame counts as a success, since Frame expects Update to return 1.
    g_SceneManager.m_nCurrent = 9;
    Frame(2);
    for (int t = 0; t < SCENE_TYPE_COUNT; ++t) EXPECT_EQ(nullptr, g_SceneManager.SceneOfType(t));
    std::vector<std::string> expected = {"F1", "T:Init", "T:FadeIn", "F2", "T:Del"};
    EXPECT_EQ(expected, g_Log);
}

TEST_F(SceneSwitch, LostSurfacesThatCannotBeRestoredEndTheFrameBeforeInput)
{
    int inputs = 0;
    int presents = 0;
    m_Frame.fnRestoreLostSurfaces = [] { return false; };
    m_Frame.fnUpdateInput = [&] { ++inputs; };
    m_Frame.fnPresent = [&] { ++presents; return true; };
    EXPECT_EQ(0, g_SceneManager.Update());
    EXPECT_EQ(0, inputs);
    EXPECT_EQ(0, presents);
}

TEST_F(SceneSwitch, FpsTextAverageChangesOnlyEverySixteenFrames)
{
    cVirtualClock clock(1000);
    SetClock(&clock);
    std::vector<std::string> texts;
    m_Frame.fnShowFps = [] { return 1; };
    m_Frame.fnDrawFps = [&](const char* text, int) { texts.push_back(text); };
    // Frame k lasts k ms up to its present.
    int frame = 0;
    m_Frame.fnUpdateInput = [&] { clock.Advance(static_cast<uint64_t>(++frame)); };
    for (int i = 0; i < 17; ++i) g_SceneManager.Update();
    ASSERT_EQ(17u, texts.size());
    EXPECT_EQ("FPS 0( 0)", texts[0]);
    EXPECT_EQ("FPS 0( 0)", texts[14]);
    // The sum is 136, and the shift drops the half of 8.5. Index 14 is the fifteenth frame, one
    // short of a full group, so it still shows 0; index 16 starts the next group and keeps the 8.
    EXPECT_EQ("FPS 0( 8)", texts[15]);   // (1 + ... + 16) >> 4
    EXPECT_EQ("FPS 0( 8)", texts[16]);
}

TEST_F(SceneSwitch, FailedPresentAsksForTheRestoreOnlyInAWindow)
{
    std::vector<uint32_t> sent;
    SetUiHandler([&](uint32_t message, uintptr_t, intptr_t) {
        sent.push_back(message);
        return intptr_t{0};
    });
    m_Frame.fnPresent = [] { return false; };
    bool windowed = true;
    m_Frame.fnIsWindowed = [&] { return windowed; };
    g_SceneManager.Update();
    windowed = false;
    g_SceneManager.Update();
    // Both presents failed, but one message was sent: the windowed frame asked for the restore and
    // the other frame sent nothing at all.
    EXPECT_EQ(std::vector<uint32_t>{WMU_RESTORE}, sent);
}

struct sBgmCase {
    int lastIndex, lastFlag, index, flag;
    bool sends;
};

TEST_F(SceneSwitch, RequestBgmSendsUnlessTheSameLoopingMusicIsInForce)
{
    const sBgmCase cases[] = {
        {3, 1, 3, 1, false},   // the same looping music: kept
        {3, 1, 3, 0, true},    // not looping: always again
        {3, 0, 3, 1, true},    // the last one did not loop
        {3, 1, 4, 1, true},    // other music
        {0, 1, 0, 1, true},    // index 0 (stop) always goes
        {3, 256, 3, 1, true},  // the flag is kept as a byte: 256 stored as 0
    };
    for (const sBgmCase& c : cases) {
        std::vector<uintptr_t> channels;
        SetUiHandler([&](uint32_t message, uintptr_t wParam, intptr_t) {
            if (message == WMU_BGM) channels.push_back(wParam);
            return intptr_t{0};
        });
        // Clears what the previous case left behind, so that the first request below is judged
        // against index 0 and not against another case's music.
        g_SceneManager.m_nLastBgmIndex = 0;
        g_SceneManager.m_byLastBgmFlag = 0;
        // Puts the "last" music in force on channel 2. Its message is then cleared away, so the
        // count covers the second request alone, and channel 1 shows that the message came from
        // that one.
        g_SceneManager.RequestBgm(c.lastIndex, c.lastFlag, 2);
        channels.clear();
        g_SceneManager.RequestBgm(c.index, c.flag, 1);
        EXPECT_EQ(c.sends ? 1u : 0u, channels.size())
            << c.lastIndex << "/" << c.lastFlag << " then " << c.index << "/" << c.flag;
        if (!channels.empty()) {
            EXPECT_EQ(1u, channels[0]);
        }
        EXPECT_EQ(c.index, g_SceneManager.m_nLastBgmIndex);
    }
}

} // namespace
} // namespace tv

namespace tv {
namespace {

TEST_F(SceneSwitch, GameLoopIdlesWhileInactiveAndAFrameThatCannotRunClosesFatally)
{
    std::atomic<int> frames{0};
    std::atomic<bool> canRun{true};
    // This hook comes before input and present in a frame, so it counts frames begun and can also
    // make one fail. It is set before the thread starts, and the captured values are atomic
    // because the game thread uses them while the test does.
    m_Frame.fnRestoreLostSurfaces = [&] {
        ++frames;
        return canRun.load();
    };
    g_bActive = 0;
    ASSERT_EQ(1, thGame.Start(GameLoop, nullptr));
    RealSleepMs(30);
    EXPECT_EQ(0, frames.load());
    // Must come before the loop is made active. The other way round, some frames could succeed
    // first and the count of exactly 1 below would not hold.
    canRun = false;
    g_bActive = 1;
    // Gives the thread about three seconds to end by itself, so a loop that keeps running fails
    // the next check instead of hanging the test here.
    for (int i = 0; i < 3000 && thGame.IsAlive(); ++i) RealSleepMs(1);
    EXPECT_FALSE(thGame.IsAlive());
    EXPECT_EQ(1, frames.load());
    EXPECT_TRUE(IsFatalCloseRequested());
}

} // namespace
} // namespace tv
