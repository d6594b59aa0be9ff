// The play step: the order of a frame's passes, the death codes, the input filter
// ahead of the recording, the pause and replay keys, the timer and the play time.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chara_fixture.h"
#include "fake_frame_host.h"
#include "play/attack_pass.h"
#include "play/play_step.h"
#include "play/stage_build.h"
#include "kernel/timers.h"

namespace tv::test {
namespace {

class PlayStepTest : public cCharaTest {
protected:
    // A hero on a floor of solid blocks across the stage, one placed character.
    cStageWorld& BuildStageWith(bool bFloor, int nHeroRow = 9)
    {
        cStageData& st = m_T.Stage();
        cCharaDef h = cTestWorld::CharaDef();
        h.m_byKind = 0;
        h.m_wX = 3;
        h.m_wY = static_cast<int16_t>(nHeroRow);
        h.m_nHeldItem = -1;
        st.m_Charas.push_back(h);
        cCharaDef c = cTestWorld::CharaDef();
        c.m_wX = 8;
        c.m_wY = 9;
        c.m_nHeldItem = -1;
        st.m_Charas.push_back(c);
        if (bFloor)
            for (int x = 0; x < 20; ++x) m_T.PlaceBlock(x, 10, BLOCK_SOLID);
        cStageWorld& w = m_T.Build();
        BuildStage(w, cStageStart{});
        return w;
    }
    cFakeHost m_Host;
};

TEST_F(PlayStepTest, OneFrameRunsItsPassesInOrderAndDraws)
{
    cStageWorld& w = BuildStageWith(true);
    EXPECT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN);
    EXPECT_EQ(m_Host.m_Trace, (std::vector<std::string>{"hero", "chara", "shots", "floor item", "attack",
                                                         "items", "draw"}));
    EXPECT_EQ(m_Host.m_nDraws, 1);
    EXPECT_EQ(w.m_nFrames, 1);
}

TEST_F(PlayStepTest, SubStepsRepeatThePassesBeforeTheOneDraw)
{
    m_T.Stage().SetSpeedLevel(4);
    cStageWorld& w = BuildStageWith(true);
    ASSERT_GT(w.m_nSubSteps, 1);
    RunPlayFrame(w, m_Host);
    int nHero = 0;
    for (const std::string& s : m_Host.m_Trace) nHero += s == "hero";
    EXPECT_EQ(nHero, w.m_nSubSteps);
    EXPECT_EQ(m_Host.m_Trace.back(), "draw");
    EXPECT_EQ(w.m_nSubStepTotal, w.m_nSubSteps);
}

TEST_F(PlayStepTest, FallingOutOfTheStageIsADeathWithItsCodeAndNoDraw)
{
    cStageWorld& w = BuildStageWith(false, 14);
    ePlayFrameEnd e = PLAYFRAME_DRAWN;
    int nFrames = 0;
    while (e == PLAYFRAME_DRAWN && nFrames < 600) {
        m_Host.m_Trace.clear();
        e = RunPlayFrame(w, m_Host);
        ++nFrames;
    }
    ASSERT_EQ(e, PLAYFRAME_NOT_DRAWN);
    ASSERT_GE(m_Host.m_Trace.size(), 2u);
    EXPECT_EQ(m_Host.m_Trace.back(), "Dead 2");
    EXPECT_EQ(m_Host.m_Trace[m_Host.m_Trace.size() - 2], "hero");
    EXPECT_EQ(m_T.Audio().m_SystemSounds.back(), 8);
    EXPECT_EQ(w.FirstHero()->Dead(), 1);
    // A dead hero: shots still move, no character, item or hero pass runs.
    m_Host.m_Trace.clear();
    EXPECT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN);
    EXPECT_EQ(m_Host.m_Trace, (std::vector<std::string>{"shots", "draw"}));
}

TEST_F(PlayStepTest, PauseAndReplayKeysEndTheFrameFirst)
{
    cStageWorld& w = BuildStageWith(true);
    m_Host.m_bPause = 1;
    EXPECT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_PAUSED);
    m_Host.m_bPause = 0;
    m_Host.m_bReplayKey = 1;
    EXPECT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_NOT_DRAWN);
    EXPECT_EQ(w.m_nFrames, 0);
    EXPECT_TRUE(m_Host.m_Trace.empty());
    EXPECT_TRUE(m_Host.m_Recorded.empty());
}

TEST_F(PlayStepTest, HeldButtonsAreFilteredBeforeTheyAreRecorded)
{
    cStageWorld& w = BuildStageWith(true);
    w.m_bHoldButtons = 1;
    const std::vector<InputFrame> frames = ParseInputScript("R+1 R+1 N R+1");
    for (const InputFrame& f : frames) {
        m_T.Inputs()[0].m_wDir = f.wDir;
        m_T.Inputs()[0].m_wButtons = f.wButtons;
        RunPlayFrame(w, m_Host);
    }
    using P = std::pair<uint16_t, uint16_t>;
    EXPECT_EQ(m_Host.m_Recorded, (std::vector<P>{{kDirRight, 0}, {kDirRight, 0}, {0, 0}, {kDirRight, 1}}));
    // The hero's own clears apply before the recording as well.
    w.FirstHero()->m_bClearDirInput = 1;
    m_T.Inputs()[0].m_wDir = kDirLeft;
    RunPlayFrame(w, m_Host);
    EXPECT_EQ(m_Host.m_Recorded.back().first, 0);
}

TEST_F(PlayStepTest, PlaybackUsesTheRecordedWordsAndEndsWithTheRecording)
{
    cStageWorld& w = BuildStageWith(true);
    m_Host.m_bPlayback = true;
    m_Host.m_Recorded = {{kDirRight | kDirDown, 3}};
    w.FirstHero()->m_bClearDirInput = 1;   // playback does not filter again
    m_T.Inputs()[0].m_wDir = kDirLeft;
    EXPECT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN);
    EXPECT_EQ(m_T.Inputs()[0].m_wDir, kDirRight | kDirDown);
    EXPECT_EQ(m_T.Inputs()[0].m_wButtons, 3);
    EXPECT_EQ(m_T.Inputs()[0].m_nDirCode, 9);
    EXPECT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_REPLAY_END);
}

TEST_F(PlayStepTest, TimeUpKillsTheHeroOnceOnTheSixtiethCount)
{
    m_T.Stage().m_bTimeLimit = 1;
    m_T.Stage().m_nTimeLimit = 1;
    cStageWorld& w = BuildStageWith(true);
    for (int i = 0; i < 59; ++i) ASSERT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN) << i;
    EXPECT_EQ(w.m_nTime, 1);
    m_Host.m_Trace.clear();
    EXPECT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_NOT_DRAWN);
    EXPECT_EQ(m_Host.m_Trace, (std::vector<std::string>{"time up"}));
    EXPECT_EQ(w.m_nTime, 0);
    EXPECT_EQ(w.FirstHero()->Dead(), 1);
    EXPECT_EQ(m_T.Audio().m_SystemSounds.back(), 8);
    // Dead already: the timer at 0 does not kill again.
    m_Host.m_Trace.clear();
    for (int i = 0; i < 61; ++i) RunPlayFrame(w, m_Host);
    for (const std::string& s : m_Host.m_Trace) EXPECT_NE(s, "time up");
}

TEST_F(PlayStepTest, StoppedTimerAndPlayTimeCap)
{
    cStageWorld& w = BuildStageWith(true);
    ASSERT_EQ(w.m_bTimeStopped, 1);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(TickTime(w, -1), 0);
    EXPECT_EQ(w.m_nTime, 999);
    w.m_nPlayFrames = 359999;   // 5999.98 s
    TickPlayTime(w);
    EXPECT_EQ(w.m_nPlayTime, 599999);
    TickPlayTime(w);
    EXPECT_EQ(w.m_nPlayFrames, 360000);   // stopped with the time
    EXPECT_EQ(w.m_nPlayTime, 599999);
    w.m_nPlayTime = 0;
    w.m_nPlayFrames = INT_MAX - 1;
    TickPlayTime(w);
    TickPlayTime(w);
    EXPECT_EQ(w.m_nPlayTime, 599999);
}

TEST_F(PlayStepTest, TheSpeedLevelGivesTheSubStepsOfAFrame)
{
    // Levels 11 to 19 run level - 10 sub-steps, the others their own number; a level
    // of 0, which would run none (nothing would ever move), runs one as level 1 does.
    struct Case {
        int nLevel, nSubSteps;
    };
    for (const Case& k : {Case{0, 1}, Case{1, 1}, Case{4, 4}, Case{10, 10}, Case{13, 3}, Case{19, 9}}) {
        SCOPED_TRACE(k.nLevel);
        m_T.Stage().m_Charas.clear();
        m_T.Stage().SetSpeedLevel(k.nLevel);
        m_Host = cFakeHost{};
        cStageWorld& w = BuildStageWith(false, 5);
        const double y = w.FirstHero()->m_dY;
        for (int f = 0; f < 3; ++f) ASSERT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_DRAWN);
        EXPECT_EQ(std::count(m_Host.m_Trace.begin(), m_Host.m_Trace.end(), "hero"), 3 * k.nSubSteps);
        EXPECT_EQ(m_Host.m_nDraws, 3);
        EXPECT_EQ(w.m_nSubStepTotal, 3 * k.nSubSteps);
        EXPECT_GT(w.FirstHero()->m_dY, y) << "the hero falls";
    }
}

TEST_F(PlayStepTest, EndRequestOfTheFlowsEndsTheStage)
{
    cStageWorld& w = BuildStageWith(true);
    m_Port.m_OnPass = [&](cCharaBase& c) {
        if (&c == w.FirstHero()) w.m_nEndRequest = 1;
    };
    EXPECT_EQ(RunPlayFrame(w, m_Host), PLAYFRAME_STAGE_OVER);
    EXPECT_EQ(m_Host.m_nDraws, 0);
}

TEST_F(PlayStepTest, KillCheckOfACommandGoesOnOrEndsTheStage)
{
    // The hero's flows set the character's HP to 0; the kill check that follows runs
    // its death and removes it. The frame goes on, unless the death's flows end the
    // stage: then the stage is over at once and nothing is drawn.
    const cPlayPasses saved = PlayPasses();
    ConnectShotPasses(PlayPasses());
    for (bool bDeathEndsStage : {false, true}) {
        m_T.Stage().m_Charas.clear();
        m_Host = cFakeHost{};
        cStageWorld& w = BuildStageWith(true);
        ASSERT_EQ(w.m_CharaList.size(), 1u);
        cChara* victim = &w.m_CharaList.front();
        m_Port.m_OnPass = [&](cCharaBase& c) {
            if (&c == w.FirstHero()) {
                victim->m_nHp = 0;
                w.m_bKillCheck = 1;
            } else if (&c == victim && bDeathEndsStage) {
                w.m_nEndRequest = 1;
            }
        };
        EXPECT_EQ(RunPlayFrame(w, m_Host), bDeathEndsStage ? PLAYFRAME_STAGE_OVER : PLAYFRAME_DRAWN)
            << bDeathEndsStage;
        EXPECT_EQ(m_Host.m_nDraws, bDeathEndsStage ? 0 : 1) << bDeathEndsStage;
        EXPECT_TRUE(w.m_CharaList.empty()) << bDeathEndsStage;
        m_Port.m_OnPass = nullptr;
    }
    PlayPasses() = saved;
}

} // namespace
} // namespace tv::test
