// The play screen's states driven by scripted input on a scripted session: banners,
// pause menu, deaths and lives, stage over and tally, game over, and a recorded run
// played back frame for frame.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chara_fixture.h"
#include "base/message_box.h"
#include "play/play_scene.h"
#include "records/stage_data.h"
#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "kernel/scene.h"
#include "sound_input/menu_cursor.h"
#include "support/scripted_message_box.h"
#include "support/world/test_world_session.h"

namespace tv::test {
namespace {

class cScriptedSession : public cTestWorldSession {
public:
    using cTestWorldSession::cTestWorldSession;
    bool ReplayPlayback() override { return m_bPlayback; }
    bool FreeStageStart() override { return m_bFree; }
    bool FromEditor() override { return m_bEditor; }
    cStageStart StartValues(int) override { return {}; }
    uint32_t AttemptSeed() override
    {
        if (m_bPlayback) {
            m_nPlayed = 0;
            return m_nRecordedSeed;
        }
        // A new attempt records afresh; the last one is kept as the previous attempt.
        m_PrevWords = m_Words;
        m_Words.clear();
        return ++m_nClock;
    }
    void PollNestedInput(std::vector<cPlayerInput>& inputs) override
    {
        InputFrame f;
        if (m_nNestedNext < m_Nested.size()) f = m_Nested[m_nNestedNext];
        ++m_nNestedNext;
        inputs[0].m_wDir = f.wDir;
        inputs[0].m_wButtons = f.wButtons;
    }
    void SaveRetryPoint() override { ++m_nRetrySaves; }
    void RestoreRetryPoint(int bWithLives) override { m_Restores.push_back(bWithLives); }
    int TakeLife() override
    {
        if (m_T.Progress().Lives() <= 0) return 0;
        m_T.Progress().SetLives(m_T.Progress().Lives() - 1);
        return 1;
    }
    bool StoryContinueMenu() override { return m_bStoryContinue; }
    bool RetryAllowed() override { return true; }
    bool MapAllowed() override { return m_bMap; }
    void BeginStageOver(cStageWorld&) override { ++m_nStageOvers; }
    int Tally(cStageWorld&) override { return m_nTally; }
    int PauseKeyDown() override
    {
        // As the live session: the key plays the pause sound itself.
        const int r = m_bPauseKey;
        m_bPauseKey = 0;
        if (r) m_T.Audio().PlaySystemSound(4);
        return r;
    }
    bool Recording() override { return !m_bPlayback; }
    void RecordReplay(uint16_t d, uint16_t b) override { m_Words.emplace_back(d, b); }
    int PlayReplay(uint16_t& d, uint16_t& b) override
    {
        if (m_nPlayed >= m_Words.size()) return 1;
        d = m_Words[m_nPlayed].first;
        b = m_Words[m_nPlayed].second;
        ++m_nPlayed;
        return 0;
    }
    void RequestScene(int32_t n) override { m_Requested.push_back(n); }
    void RequestClose() override { ++m_nCloses; }
    bool FadeStep(bool) override { return true; }
    void CycleColours() override { ++m_nColourCycles; }

    bool m_bPlayback = false, m_bFree = false, m_bEditor = false, m_bStoryContinue = false, m_bMap = false;
    uint32_t m_nClock = 1000, m_nRecordedSeed = 0;
    int m_nColourCycles = 0;
    int m_nRetrySaves = 0, m_nStageOvers = 0, m_nTally = SCENE_STAGE_SELECT, m_bPauseKey = 0, m_nCloses = 0;
    std::vector<int> m_Restores;
    std::vector<int32_t> m_Requested;
    std::vector<std::pair<uint16_t, uint16_t>> m_Words, m_PrevWords;
    size_t m_nPlayed = 0;
    std::vector<InputFrame> m_Nested;   // the nested loop's input, frame by frame
    size_t m_nNestedNext = 0;
};

class PlaySceneTest : public cCharaTest {
protected:
    void SetUp() override
    {
        cCharaTest::SetUp();
        cStageData& st = m_T.Stage();
        cCharaDef h = cTestWorld::CharaDef();
        h.m_byKind = 0;
        h.m_wX = 3;
        h.m_wY = 9;
        h.m_nHeldItem = -1;
        st.m_Charas.push_back(h);
        for (int x = 0; x < 20; ++x) m_T.PlaceBlock(x, 10, BLOCK_SOLID);
        m_T.Progress().SetLives(2);   // one goes on entering play
        st.m_bShowStartCaption = st.m_bShowStartMark = st.m_bShowClear = 0;
        st.m_bQuickStageOver = 0;
    }
    // One frame with these input words on player 0.
    void Frame(uint16_t wDir = 0, uint16_t wButtons = 0)
    {
        m_T.Inputs()[0].m_wDir = wDir;
        m_T.Inputs()[0].m_wButtons = wButtons;
        m_Scene.Update();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // From the first frame into play (no banners).
    void EnterPlay()
    {
        Frame();   // Init, then the fade (done at once here)
        Frame();   // no banners: into play
        ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
    }
    void KillHero() { ASSERT_EQ(m_Scene.World()->FirstHero()->OnDeath(), 0); }

    cScriptedSession m_Session{m_T, m_Port};
    cPlayScene m_Scene{m_Session};
};

TEST_F(PlaySceneTest, BannersShowSeventyNineFramesEach)
{
    m_T.Stage().m_bShowStartCaption = 1;
    m_T.Stage().m_bShowStartMark = 1;
    Frame();
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_START_BANNER);
    int n = 0;
    while (m_Scene.m_nState == PLAYSTATE_START_BANNER && n < 500) {
        Frame();
        ++n;
    }
    EXPECT_EQ(n, 79 + 79 + 1);
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
}

// A hero whose definition names animation set 3 plays that set from the first play
// frame on and again after a retry, standing or flying (each animation of the set
// shows a cell of its own).
TEST_F(PlaySceneTest, HeroPlaysItsOwnAnimationSetFromTheStart)
{
    std::vector<cAnimeSet>& sets = g_Database.m_AnimeSetList;
    sets.resize(4);
    for (size_t k = 0; k < sets[3].m_Animes.size(); ++k)
        sets[3].m_Animes[k].m_Frames.front().m_nCell = 30 + static_cast<int32_t>(k);
    for (const int bFlying : {0, 1}) {
        m_T.Stage().m_Charas[0].m_wAnimeSet = 3;
        m_T.Stage().m_Charas[0].m_byFlying = static_cast<uint8_t>(bFlying);
        m_T.Progress().SetLives(2);
        cPlayScene scene{m_Session};
        scene.Update();   // Init and the fade
        scene.Update();   // no banners: into play
        for (const int nAttempt : {0, 1}) {
            ASSERT_EQ(scene.m_nState, PLAYSTATE_PLAY) << bFlying << nAttempt;
            scene.Update();
            cHero& h = *scene.World()->FirstHero();
            EXPECT_EQ(h.m_nAnimeSet, 3) << bFlying << nAttempt;
            EXPECT_EQ(h.m_Anim.GetFrame(), 30 + (bFlying ? 2 : 0)) << bFlying << nAttempt;
            ASSERT_EQ(h.OnDeath(), 0);
            scene.Update();   // the death display ends: the retry's banner state
            scene.Update();
        }
    }
}

TEST_F(PlaySceneTest, ItemsOnScreenAnimateInTheObjectPassUnlessHidden)
{
    cItemDef shown, hidden;
    shown.m_wX = 8; shown.m_wY = 9; shown.m_wGraphicIndex = 1;
    hidden = shown;
    hidden.m_wX = 10;
    hidden.m_byHidden = 1;
    m_T.Stage().m_Items = {shown, hidden};
    EnterPlay();
    ASSERT_EQ(2u, m_Scene.World()->m_Items.size());
    const cItem& a = m_Scene.World()->m_Items.front();
    const cItem& b = m_Scene.World()->m_Items.back();
    ASSERT_EQ(1, a.m_bOnScreen);
    const int nStart = b.m_Anim.StepIndex() * 1000 + b.m_Anim.Tick();
    Frames(40);
    // The two-step item pattern of 15 ticks each has moved on.
    EXPECT_NE(0 * 1000 + 0, a.m_Anim.StepIndex() * 1000 + a.m_Anim.Tick());
    EXPECT_EQ(nStart, b.m_Anim.StepIndex() * 1000 + b.m_Anim.Tick());
}

TEST_F(PlaySceneTest, DrawnFramesShowTheHeroBoxesAndCycleTheColours)
{
    EnterPlay();
    cHero& hero = *m_Scene.World()->FirstHero();
    hero.m_Parts[0].m_nMode = 1;
    hero.m_Parts[0].m_nCounter = 0;
    m_Session.m_nColourCycles = 0;
    Frame();
    // The hero's shown box moves on in play, and the colours cycle once per frame.
    EXPECT_EQ(hero.m_Parts[0].m_nCounter, 1);
    EXPECT_EQ(m_Session.m_nColourCycles, 1);
    m_Session.m_bPauseKey = 1;
    Frame();
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PAUSE);
    Frame();
    // Held in the pause menu; with the stage hidden there, only the backgrounds and the
    // screen colour are drawn.
    EXPECT_EQ(hero.m_Parts[0].m_nCounter, 1);
    EXPECT_EQ(m_Session.m_nColourCycles, 2);
    m_Scene.World()->m_Display.m_bPauseHideStage = 1;
    Frame();
    EXPECT_EQ(m_Session.m_nColourCycles, 2);
}

TEST_F(PlaySceneTest, EditorTestPlayOfAStageFileSkipsTheBanners)
{
    m_T.Stage().m_bShowStartCaption = 1;
    m_Session.m_bEditor = m_Session.m_bFree = true;
    Frame();
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_START_BANNER);
    Frame();
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
}

TEST_F(PlaySceneTest, PauseMenuTransitions)
{
    EnterPlay();
    cStageWorld* first = m_Scene.World();
    // Pause, then cancel: back to play, buttons held.
    m_Session.m_bPauseKey = 1;
    const auto& sounds = m_T.Audio().m_SystemSounds;
    const auto nPauseSounds = [&] { return std::count(sounds.begin(), sounds.end(), 4); };
    const auto nBefore = nPauseSounds();
    Frame();
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_PAUSE);
    EXPECT_EQ(nPauseSounds(), nBefore + 1);   // one pause sound, not one per layer
    Frame(0, 0);
    Frame(0, 2);
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
    EXPECT_EQ(m_Scene.World()->m_bHoldButtons, 1);
    // Pause, continue (the cursor starts there).
    m_Session.m_bPauseKey = 1;
    Frame();
    Frame(0, 0);
    Frame(0, 1);
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
    EXPECT_EQ(m_Scene.World(), first);
    // Pause, down to retry: a new world, the retry point with lives, the banner state.
    m_Session.m_bPauseKey = 1;
    Frame();
    Frame(0, 0);
    Frame(kDirDown, 0);
    EXPECT_EQ(m_Scene.CursorEntry(), PAUSE_RETRY);
    Frame(0, 0);
    Frame(0, 1);
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_START_BANNER);
    EXPECT_EQ(m_Session.m_Restores, (std::vector<int>{1}));
    // Back to the map is disabled: down from retry wraps round to quit.
    Frame();
    m_Session.m_bPauseKey = 1;
    Frame();
    Frame(0, 0);
    Frame(kDirUp, 0);
    EXPECT_EQ(m_Scene.CursorEntry(), PAUSE_QUIT);
    Frame(0, 0);
    Frame(0, 1);
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_EXIT);
    Frame();
    EXPECT_EQ(m_Session.m_Requested, (std::vector<int32_t>{SCENE_TITLE}));
    EXPECT_EQ(m_Scene.m_nState, -1);
}

TEST_F(PlaySceneTest, QuitOnAStageFileClosesTheProgram)
{
    m_Session.m_bFree = true;
    EnterPlay();
    m_Session.m_bPauseKey = 1;
    Frame();
    Frame(0, 0);
    Frame(kDirUp, 0);
    Frame(0, 0);
    Frame(0, 1);
    EXPECT_EQ(m_Session.m_nCloses, 1);
    EXPECT_TRUE(m_Session.m_Requested.empty());
}

TEST_F(PlaySceneTest, MenuCursorMovesOverTheOfferedRowsWithTheCursorSound)
{
    using Sound = cRecordingAudio::CursorSound;
    struct Step {
        uint16_t wDir;
        int nRow;
    };
    // Pause: quit, continue, retry (no way back to the map); the cursor starts on
    // continue and wraps at both ends. Continue menu: two rows from the first.
    const std::vector<Step> pause = {{0, 1}, {kDirDown, 2}, {0, 2}, {kDirDown, 0}, {kDirUp, 2}, {0, 2}, {kDirUp, 1}};
    const std::vector<Step> cont = {{0, 0}, {kDirUp, 1}, {0, 1}, {kDirDown, 0}, {kDirDown, 1}};
    auto run = [&](const std::vector<Step>& steps, const MenuWindowPos& pos, int state) {
        m_T.Audio().m_CursorSounds.clear();
        m_T.Audio().m_SystemSounds.clear();
        std::vector<Sound> want;
        for (const Step& step : steps) {
            // A press is one frame: the key repeat lets it through at once.
            Frame(step.wDir, 0);
            ASSERT_EQ(m_Scene.m_nState, state);
            want.push_back({step.wDir, 2, 0});
            EXPECT_EQ(g_MenuCursor.Cur().nRow, step.nRow);
            EXPECT_EQ(g_MenuCursor.Cur().nX, pos.nX);
            EXPECT_EQ(g_MenuCursor.Cur().nY, 272 + 16 * step.nRow);
            if (step.wDir == 0) continue;
            Frame();   // let go
            want.push_back({0, 2, 0});
        }
        EXPECT_EQ(m_T.Audio().m_CursorSounds, want);
        EXPECT_TRUE(m_T.Audio().m_SystemSounds.empty()) << "the cursor sound is not a sound request";
    };
    EnterPlay();
    m_Session.m_bPauseKey = 1;
    Frame();
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PAUSE);
    run(pause, g_PauseMenuPos, PLAYSTATE_PAUSE);
    EXPECT_EQ(m_Scene.CursorEntry(), PAUSE_CONTINUE);
    Frame(0, 2);   // cancel
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);

    m_Session.m_bStoryContinue = true;
    KillHero();
    Frame();
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_CONTINUE);
    run(cont, g_ContinueMenuPos, PLAYSTATE_CONTINUE);
}

TEST_F(PlaySceneTest, QuitFlagLeftByAWaitClosesOnEveryPlayFrame)
{
    EnterPlay();
    const int32_t nFrames = m_Scene.World()->m_nFrames;
    m_Scene.m_bQuit = true;
    Frames(2);
    EXPECT_EQ(m_Session.m_nCloses, 2);
    EXPECT_EQ(m_Scene.World()->m_nFrames, nFrames);   // the stage stands still
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
}

TEST_F(PlaySceneTest, DeathsTakeLivesThenGameOver)
{
    EnterPlay();
    KillHero();
    Frame();   // the death display (no effect) ends in this frame's drawing
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_START_BANNER);
    EXPECT_EQ(m_T.Progress().Lives(), 0);
    EXPECT_EQ(m_Session.m_Restores, (std::vector<int>{0}));
    EXPECT_FALSE(m_Scene.World()->FirstHero()->Dead());
    Frame();
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
    KillHero();
    Frame();
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_GAME_OVER);
    // A button latch left by an earlier menu does not hold back the confirm.
    m_T.Inputs()[0].m_bButtonLatch = 1;
    Frame(0, 1);
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_EXIT);
    Frame();
    EXPECT_EQ(m_Session.m_Requested, (std::vector<int32_t>{SCENE_TITLE}));
}

TEST_F(PlaySceneTest, StoryDeathWithTheContinueMenu)
{
    m_Session.m_bStoryContinue = true;
    EnterPlay();
    KillHero();
    Frame();
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_CONTINUE);
    Frame(0, 0);
    Frame(0, 1);   // retry
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_START_BANNER);
    Frame();
    KillHero();
    m_T.Progress().SetLives(5);
    Frame();
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_CONTINUE);
    Frame(kDirDown, 0);
    Frame(0, 0);
    Frame(0, 1);   // back to the map
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_EXIT);
    Frame();
    EXPECT_EQ(m_Session.m_Requested, (std::vector<int32_t>{SCENE_WORLD_MAP}));
}

TEST_F(PlaySceneTest, StageOverWaitsForTheCountThenTallies)
{
    m_T.Stage().m_bShowClear = 1;
    EnterPlay();
    m_Scene.World()->m_nEndRequest = 1;
    m_Port.m_OnPass = [&](cCharaBase&) { m_Scene.World()->m_nEndRequest = 1; };
    Frame();
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_STAGE_OVER);
    EXPECT_EQ(m_Session.m_nStageOvers, 1);
    // The confirm is ignored until the count reaches 200: 50 frames of the clear word.
    int n = 0;
    while (m_Scene.m_nState == PLAYSTATE_STAGE_OVER && n < 100) {
        Frame(0, 0);
        Frame(0, 1);
        n += 2;
    }
    EXPECT_GE(n, 50);
    EXPECT_LE(n, 54);
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_EXIT);
    Frame();
    EXPECT_EQ(m_Session.m_Requested, (std::vector<int32_t>{SCENE_STAGE_SELECT}));
}

TEST_F(PlaySceneTest, QuickStageOverTalliesWithoutAButton)
{
    m_T.Stage().m_bQuickStageOver = 1;
    EnterPlay();
    m_Port.m_OnPass = [&](cCharaBase&) { m_Scene.World()->m_nEndRequest = 1; };
    Frame();
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_STAGE_OVER);
    Frames(2);   // the count is 200 at once without the clear word
    EXPECT_EQ(m_Scene.m_nState, PLAYSTATE_EXIT);
}

uint64_t WorldHash(cStageWorld& w)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&](double d) {
        uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        h = (h ^ v) * 1099511628211ull;
    };
    add(w.m_nFrames);
    add(w.m_nSubStepTotal);
    add(w.m_ScrollX.m_dPos);
    for (cHero& c : w.m_Heroes) { add(c.m_dX); add(c.m_dY); add(c.m_dVX); add(c.m_dVY); add(c.Dead()); }
    for (cChara& c : w.m_CharaList) { add(c.m_dX); add(c.m_dY); }
    add(RandBetween(0, 1000));   // the generator of the attempt
    return h;
}

TEST_F(PlaySceneTest, RecordedRunPlaysBackFrameForFrameAcrossARetry)
{
    const std::vector<InputFrame> script =
        ParseInputScript("R*20 R+1 R*5 N*10 L*15 L+1 N*5 R*30");
    std::vector<uint64_t> live;
    EnterPlay();
    m_Session.m_nRecordedSeed = m_Scene.m_nSeed;
    for (const InputFrame& f : script) {
        Frame(f.wDir, f.wButtons);
        live.push_back(WorldHash(*m_Scene.World()));
    }
    // Playback: a new scene on the recorded words and seed.
    m_Session.m_bPlayback = true;
    cPlayScene replay(m_Session);
    auto frame = [&](cPlayScene& s) {
        m_T.Inputs()[0].m_wDir = 0x0F;   // live input is ignored in playback
        m_T.Inputs()[0].m_wButtons = 0xFF;
        s.Update();
    };
    frame(replay);
    while (replay.m_nState == PLAYSTATE_START_BANNER) frame(replay);
    ASSERT_EQ(replay.m_nState, PLAYSTATE_PLAY);
    std::vector<uint64_t> played;
    for (size_t i = 0; i < script.size(); ++i) {
        frame(replay);
        played.push_back(WorldHash(*replay.World()));
    }
    EXPECT_EQ(played, live);
    // The end of the recording rebuilds the attempt from the retry point.
    frame(replay);
    EXPECT_EQ(replay.m_nState, PLAYSTATE_START_BANNER);
    EXPECT_EQ(m_Session.m_Restores.back(), 1);
}

TEST_F(PlaySceneTest, AttemptAfterARetryPlaysBackFrameForFrameAcrossAMessageWait)
{
    // On frame 15 of an attempt the hero's flows open a message window that waits for
    // the button: the nested loop runs until a fresh press after its 10 frames.
    m_Port.m_OnPass = [](cCharaBase& c) {
        cStageWorld* w = CurrentWorld();
        if (w && &c == w->FirstHero() && w->m_nFrames == 15 && w->m_nSubStep == 1) w->RunWait(1, 1, 0, 0);
    };
    m_Session.m_Nested = ParseInputScript("N*11 +1 N*11 +1");
    EnterPlay();
    Frames(5);
    // Retry from the pause menu: a new attempt with a new seed and a new recording.
    m_Session.m_bPauseKey = 1;
    Frame();
    Frame(0, 0);
    Frame(kDirDown, 0);
    Frame(0, 0);
    Frame(0, 1);
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_START_BANNER);
    Frame(0, 1);   // held from the menu: filtered before it is recorded
    ASSERT_EQ(m_Scene.m_nState, PLAYSTATE_PLAY);
    m_Session.m_nRecordedSeed = m_Scene.m_nSeed;
    const std::vector<InputFrame> script = ParseInputScript("R+1 R*20 R+1 R*5 N*10 L*15 L+1 N*5");
    std::vector<uint64_t> live;
    for (const InputFrame& f : script) {
        Frame(f.wDir, f.wButtons);
        live.push_back(WorldHash(*m_Scene.World()));
    }
    EXPECT_EQ(m_Session.m_nNestedNext, 12u) << "the wait ran in the live attempt";
    EXPECT_EQ(m_T.Audio().m_SystemSounds.back(), 12);

    m_Session.m_bPlayback = true;
    cPlayScene replay(m_Session);
    auto frame = [&] {
        m_T.Inputs()[0].m_wDir = 0x0F;
        m_T.Inputs()[0].m_wButtons = 0xFF;
        replay.Update();
    };
    frame();
    while (replay.m_nState == PLAYSTATE_START_BANNER) frame();
    ASSERT_EQ(replay.m_nState, PLAYSTATE_PLAY);
    std::vector<uint64_t> played;
    for (size_t i = 0; i < script.size(); ++i) {
        frame();
        played.push_back(WorldHash(*replay.World()));
    }
    EXPECT_EQ(played, live);
    EXPECT_EQ(m_Session.m_nNestedNext, 24u) << "the wait ran again in playback";
}

// A wait on the request as the last wait left it (a message or picture shown until
// the stage ends): after a button wait it waits for the button again, where a fresh
// request of no frames would end at once.
TEST_F(PlaySceneTest, AWaitOnTheLastRequestWaitsAsTheLastWaitDid)
{
    m_Port.m_OnPass = [](cCharaBase& c) {
        cStageWorld* w = CurrentWorld();
        if (!w || &c != w->FirstHero() || w->m_nSubStep != 1) return;
        if (w->m_nFrames == 5) w->RunWait(1, 1, 0, 0);
        if (w->m_nFrames == 8) w->RunWait(kKeepWaitRequest, 0, 0, 0);
    };
    m_Session.m_Nested = ParseInputScript("N*11 +1 N*4 +1 N*5");
    EnterPlay();
    Frames(12);
    // 12 frames for the button wait with its minimum, then 5 more up to the next press.
    EXPECT_EQ(m_Session.m_nNestedNext, 17u) << "the kept request waited for the button";
}

// A stage whose size comes from a damaged or hostile file: the box, the close request
// and an empty world that the play screen runs on until the close, never a crash.
TEST_F(PlaySceneTest, AStageTooLargeForMemoryShowsTheBoxAndPlaysOnEmpty)
{
    auto boxes = std::make_shared<cScriptedMessageBox>();
    SetMessageBoxBackend(boxes);
    m_bCloseExpected = true;
    struct Case { int32_t w, h; };
    const Case cases[] = {{INT32_MAX, INT32_MAX}, {20, 1 << 20}, {100000, 15}, {8192, 8192}};
    size_t nBoxes = 0;
    for (const Case& c : cases) {
        ResetCloseRequestsForTest();
        m_T.Stage().m_nStageW = c.w;
        m_T.Stage().m_nStageH = c.h;
        cPlayScene scene(m_Session);
        for (int i = 0; i < 10; ++i) scene.Update();
        ASSERT_NE(scene.World(), nullptr);
        EXPECT_EQ(scene.World()->FirstHero(), nullptr) << c.w << " x " << c.h;
        EXPECT_TRUE(scene.World()->m_CharaList.empty());
        EXPECT_TRUE(scene.World()->m_BlockMap.empty());
        EXPECT_EQ(boxes->Count(), ++nBoxes) << c.w << " x " << c.h;
        EXPECT_TRUE(IsCloseRequested());
    }
    EXPECT_EQ(boxes->Boxes().back().m_strText, "メモリ不足により、ステージの初期設定に失敗しました！");
    EXPECT_EQ(m_Session.m_nRetrySaves, 0) << "building stopped before the retry point";
    SetMessageBoxBackend(nullptr);
}

} // namespace
} // namespace tv::test
