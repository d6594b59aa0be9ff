// The flow runtime: loop expansion, durations and movement timing, the step walk with
// parallel and zero-time commands, restarts, halts and removals, before-start flows,
// switch letters, animation cues.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "flow/flow_firing.h"
#include "flow/flow_runtime.h"
#include "support/logged_fixture.h"
#include "support/world/test_world.h"
#include "flow/flow_test_util.h"

namespace tv::test {
namespace {

std::string Letters(const std::vector<cFlowCommand>& cmds)
{
    std::string s;
    for (const cFlowCommand& c : cmds) s += IsLoopCommand(c) ? std::string("L") : c.m_strText;
    return s;
}

struct LoopCase {
    const char* name;
    std::vector<cFlowCommand> in;
    std::string out;
};

TEST(LoopExpansion, Table)
{
    const cFlowCommand A = Named(Cmd(1), "A"), B = Named(Cmd(1), "B"), C = Named(Cmd(1), "C");
    const std::vector<LoopCase> cases = {
        {"three times two", {Loop(3, 2), A, B, C}, "ABABABC"},
        {"count beyond the end", {A, Loop(2, 5), B, C}, "ABCBC"},
        {"loop at the end", {A, B, Loop(4, 1)}, "AB"},
        {"repeat 1 or less", {Loop(0, 2), A, B, C}, "ABC"},
        {"block of 0", {Loop(5, 0), A}, "A"},
        {"negative block", {Loop(5, -3), A}, "A"},
        {"nested, outer first", {Loop(2, 3), A, Loop(2, 1), B, C}, "ABBABBC"},
        {"two loops", {Loop(2, 1), A, Loop(3, 1), B}, "AABBB"},
    };
    for (const LoopCase& c : cases) {
        std::vector<cFlowCommand> cmds = c.in;
        ExpandAllLoops(cmds);
        EXPECT_EQ(c.out, Letters(cmds)) << c.name;
    }
}

TEST(LoopExpansion, HugeAndSelfRenewingLoopsStayBounded)
{
    const cFlowCommand A = Named(Cmd(1), "A");
    // Nested counts that would multiply into billions of commands.
    std::vector<cFlowCommand> cmds = {Loop(60000, 3), Loop(60000, 2), Loop(60000, 1), A};
    ExpandAllLoops(cmds);
    EXPECT_LE(static_cast<int64_t>(cmds.size()), kMaxExpandedCommands);
    for (const cFlowCommand& c : cmds) EXPECT_FALSE(IsLoopCommand(c));
    // Two loops that each repeat the other re-create themselves forever.
    cmds = {Loop(2, 1), Loop(2, 1)};
    ExpandAllLoops(cmds);
    for (const cFlowCommand& c : cmds) EXPECT_FALSE(IsLoopCommand(c));
    // A repeat count near INT_MAX.
    cmds = {Loop(2147483647, 1), A};
    ExpandAllLoops(cmds);
    EXPECT_EQ("A", Letters(cmds));
}

// The one-walk expansion makes what expanding the first loop over and over makes,
// bounds included.
TEST(LoopExpansion, OneWalkMatchesRepeatedFirstLoopExpansion)
{
    const cFlowCommand A = Named(Cmd(1), "A"), B = Named(Cmd(1), "B"), C = Named(Cmd(1), "C");
    const std::vector<std::vector<cFlowCommand>> lists = {
        {Loop(3, 2), A, B, C},
        {A, Loop(2, 5), B, C},
        {Loop(2, 3), A, Loop(3, 1), B, Loop(2, 1), C},
        {Loop(2, 3), Loop(2, 2), Loop(2, 1), A, B, C},
        {A, Loop(3, 2), Loop(3, 1), B, Loop(2, 2), C, Loop(4, 0), A},
        {Loop(5, 2), A, B, Loop(2, 3), C, Loop(3, 1), A},
        {Loop(60, 2), Loop(60, 1), A, B},                  // inner loops in many copies
        {Loop(2, 1), A, Loop(70000, 1), B, Loop(3, 1), C}, // one loop alone beyond the bound
    };
    for (size_t i = 0; i < lists.size(); ++i) {
        std::vector<cFlowCommand> walked = lists[i];
        ExpandAllLoops(walked);
        std::vector<cFlowCommand> passes = lists[i];
        for (int64_t n = 0; n < kMaxExpandedCommands && ExpandLoops(passes); ++n) {
        }
        passes.erase(std::remove_if(passes.begin(), passes.end(), IsLoopCommand), passes.end());
        EXPECT_EQ(Letters(passes), Letters(walked)) << "list " << i;
    }
}

// Two loops that repeat each other stand again after every expansion: in front of a
// long list that once cost 65,536 passes over it.
TEST(LoopExpansion, SelfRenewingLoopsInFrontOfALongListCostNoPasses)
{
    std::vector<cFlowCommand> cmds = {Loop(2, 1), Loop(2, 1)};
    for (int i = 0; i < 30000; ++i) cmds.push_back(Named(Cmd(1), i % 2 ? "A" : "B"));
    ExpandAllLoops(cmds);
    ASSERT_EQ(30000u, cmds.size());
    EXPECT_EQ("BABA", Letters({cmds.begin(), cmds.begin() + 4}));
}

// Every placed character expands its own flows: the copies that loops make in one
// frame of a world are bounded; past the bound loops run once, with one report-log
// line, and the next frame has a bound of its own.
class LoopBudgetTest : public cLoggedGameRootFixture {
protected:
    cTestWorld m_T;
};

TEST_F(LoopBudgetTest, CopiesOfOneFrameAreBoundedAcrossCharacters)
{
    m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    def.m_vFlows = {Flow(22, {Loop(40000, 1), Named(Cmd(1), "A")})};
    auto commandsOfANewCharacter = [&] { return m_T.AddChara(def, 5, 10).m_Def.m_vFlows[0].m_vCommands.size(); };
    const int64_t full = kLoopCopiesPerFrame / 39999;
    for (int64_t i = 0; i < full; ++i) ASSERT_EQ(40000u, commandsOfANewCharacter()) << i;
    EXPECT_EQ(1u, commandsOfANewCharacter());
    EXPECT_EQ(1u, commandsOfANewCharacter());
    m_T.World().m_nFrames += 1;
    EXPECT_EQ(40000u, commandsOfANewCharacter());
    const std::string report = Report();
    const std::string line = "loop commands: more than 1048576 copies in one frame; further loops run once";
    EXPECT_NE(std::string::npos, report.find(line)) << report;
    EXPECT_EQ(report.find(line), report.rfind(line)) << "one line per world";
}

// The notes a stage writes once are its own: a second stage (a retry, the next test in
// the same run) writes them again, once, whatever ran before it.
class StageNotesTest : public cLoggedGameRootFixture {
protected:
    size_t Lines(const std::string& line) const
    {
        const std::string report = Report();
        size_t n = 0;
        for (size_t at = report.find(line); at != std::string::npos; at = report.find(line, at + 1)) ++n;
        return n;
    }
    cTestWorld m_T;
};

TEST_F(StageNotesTest, AnUnknownCommandIsNotedOncePerStage)
{
    cCharaDef def = cTestWorld::CharaDef();
    def.m_vFlows = {Flow(22, {Cmd(200), Cmd(200), Cmd(201)})};
    const std::string line = "command of kind 0 type 200 is not known; it does nothing";
    for (size_t stage = 1; stage <= 2; ++stage) {
        m_T.Build();
        m_T.AddChara(def, 5, 10);
        m_T.AddChara(def, 7, 10);
        EXPECT_EQ(stage, Lines(line)) << Report();
        EXPECT_EQ(stage, Lines("command of kind 0 type 201 is not known"));
    }
}

// Before-start flows that each start the next one nest their firings: past the limit
// the firing is dropped, with one line per stage.
TEST_F(StageNotesTest, FiringsNestedTooDeepAreNotedOncePerStage)
{
    cCharaDef def = cTestWorld::CharaDef();
    for (int i = 0; i < kMaxFiringDepth + 8; ++i) def.m_vFlows.push_back(Flow(21, {Named(Cmd(16, 0, true), "S")}));
    const std::string line = "trigger 21: firings nest deeper than 32; dropped";
    for (size_t stage = 1; stage <= 2; ++stage) {
        cStageWorld& w = m_T.Build();
        cCommandRecorder rec(w);
        cChara& c = m_T.AddChara(def, 5, 10);
        int deepest = 0;
        rec.m_Action = [&](cCharaBase& chara, cCommandState&) {
            deepest = std::max(deepest, w.m_nFiringDepth);
            chara.FireTrigger(TRIGGER_BEFORE_START);
        };
        for (int frame = 0; frame < 2; ++frame) {
            c.ClearFlowTriggerFlags();
            for (cFlowState& fs : c.m_FlowStates) fs.m_bRunning = 0;
            c.FireTrigger(TRIGGER_BEFORE_START);
        }
        EXPECT_EQ(kMaxFiringDepth, deepest);
        EXPECT_EQ(stage, Lines(line)) << Report();
        EXPECT_EQ(0, w.m_nFiringDepth) << "every firing that began has ended";
    }
}

class FlowRuntimeTest : public cWorldTest {
protected:
    cChara& CharaWith(std::vector<cFlow> flows)
    {
        cCharaDef def = cTestWorld::CharaDef();
        def.m_vFlows = std::move(flows);
        return m_T.AddChara(def, 5, 10);
    }
};

// An arrange command in a flow changes the next command that begins: each case sets
// one parameter from stage variable 5 (= 7) and reads the arranged command's effect
// on the stage.
TEST_F(FlowRuntimeTest, ArrangedValuesReachTheCommandsThatRun)
{
    auto arrange = [](int type, int param) {
        cFlowCommand c = Cmd(38);
        c.m_vParams = {type, param, 0, 1, 5};
        return c;
    };
    struct Case {
        const char* name;
        std::vector<cFlowCommand> cmds;
        std::function<int32_t(cStageWorld&, cChara&)> read;
        int32_t want;
    };
    cFlowCommand addRandom = Cmd(22);
    addRandom.m_vParams = {1, 1, 1, 0, 0, 1, 1, 0, 0, 0};   // stage variable 1 += random(p8..p9)
    cFlowCommand clear = Cmd(17);
    clear.m_vParams = {1, 0};                              // to the stage numbered p1
    cFlowCommand warp = Cmd(20);
    warp.m_pMove.Make();
    warp.m_pMove->m_byDirection = 3;                       // right, by p0 half blocks
    cFlowCommand graphic = Cmd(26);
    graphic.m_vParams = {0, 1, 0};
    const std::vector<Case> cases = {
        {"random bounds of the status operation", {arrange(22, 0), arrange(22, 1), addRandom},
         [](cStageWorld& w, cChara&) { return w.m_StageVars[1]; }, 7},
        {"stage number of the stage clear", {arrange(17, 0), clear},
         [](cStageWorld& w, cChara&) { return w.m_nNextStage; }, 7},
        {"warp distance", {arrange(20, 0), warp},
         [](cStageWorld&, cChara& c) { return static_cast<int32_t>(c.m_dX - c.m_dStartX); }, 7 * 16},
        {"graphic number", {arrange(26, 0), graphic}, [](cStageWorld&, cChara& c) { return c.m_nGraphic; }, 7},
    };
    for (const Case& k : cases) {
        cStageWorld& w = m_T.Build();
        w.m_StageVars[5] = 7;
        cChara& c = CharaWith({Flow(0, k.cmds)});
        m_T.RunFrames(static_cast<int>(k.cmds.size()));
        EXPECT_EQ(k.want, k.read(w, c)) << k.name;
        EXPECT_EQ(7, w.m_StageVars[5]);
    }
}

TEST_F(FlowRuntimeTest, DurationsCountSubStepsWithTheCloneAddend)
{
    m_T.Stage().SetSpeedLevel(3);
    m_T.Build();
    cFlowCommand c = Cmd(1, 5);
    c.m_wTimePerClone = 2;
    cCharaDef def = cTestWorld::CharaDef();
    def.m_vFlows = {Flow(0, {c})};
    cChara& a = m_T.AddChara(def, 5, 10);
    EXPECT_EQ(5 * 3 * 6, a.m_FlowStates[0].m_Commands[0].m_nDuration);
    cChara& b = m_T.World().AddChara();
    b.ResetForStage(&def, 0, 0, 2);
    InstantiateFlows(b, b.Flows(), 0, -1);
    EXPECT_EQ((5 + 2 * 2) * 3 * 6, b.m_FlowStates[0].m_Commands[0].m_nDuration);
    EXPECT_EQ(&b.Flows()[0], b.m_FlowStates[0].m_pFlow);
}

TEST_F(FlowRuntimeTest, MoveTimingWithTimeOrSpeedZeroIsDefined)
{
    cStageWorld& w = m_T.Build();
    struct Case {
        int timing, time, speed, distance, unit;   // speed in tenths of a dot per frame
        double wantSpeed;
        int wantDuration;
    };
    // Sub-steps 1: durations are time x 6.
    const Case cases[] = {
        {1, 10, 10, 4, 0, 64.0 / 60, 60},   // time and distance: d / duration
        {1, 0, 10, 4, 0, 64.0, 0},          // no time: the distance in one step
        {2, 10, 20, 64, 1, 2.0, 32},        // speed and distance: d / speed
        {2, 10, 0, 64, 1, 0.0, 60},         // no speed: the time stays
        {2, 10, -20, 64, 1, -2.0, 32},      // a negative result made positive
        {0, 10, 20, 64, 1, 2.0, 60},        // time and speed: both stay
    };
    for (const Case& k : cases) {
        cFlowCommand c = Cmd(2, k.time);
        c.m_pMove.Make();
        c.m_pMove->m_byTiming = static_cast<uint8_t>(k.timing);
        c.m_pMove->m_wSpeed = static_cast<int16_t>(k.speed);   // tenths of a dot
        c.m_pMove->m_wDistance = static_cast<int16_t>(k.distance);
        c.m_pMove->m_byDistanceUnit = static_cast<uint8_t>(k.unit);
        cChara& ch = CharaWith({Flow(0, {c})});
        const cCommandState& s = ch.m_FlowStates[0].m_Commands[0];
        EXPECT_DOUBLE_EQ(k.wantSpeed, s.m_dSpeed) << k.timing << " " << k.time << " " << k.speed;
        EXPECT_EQ(k.wantDuration, s.m_nDuration) << k.timing << " " << k.time << " " << k.speed;
    }
    // Under the old switch a negative duration stays negative (and ends in one step).
    m_T.Compat().m_bCompat695 = 1;
    m_T.Build();
    cFlowCommand c = Cmd(2, 10);
    c.m_pMove.Make();
    c.m_pMove->m_byTiming = 2;
    c.m_pMove->m_wSpeed = -20;
    c.m_pMove->m_wDistance = 64;
    c.m_pMove->m_byDistanceUnit = 1;
    EXPECT_EQ(-32, CharaWith({Flow(0, {c})}).m_FlowStates[0].m_Commands[0].m_nDuration);
    (void)w;
}

TEST_F(FlowRuntimeTest, CircleAndJumpStartHandlers)
{
    m_T.Stage().SetSpeedLevel(2);
    m_T.Build();
    cFlowCommand circle = Cmd(4, 0);
    circle.m_pMove.Make();
    circle.m_pMove->m_wRadius = 30;        // clamped to 20 half blocks
    circle.m_pMove->m_wAngle = 0;
    circle.m_pMove->m_wDistance = 90;
    circle.m_pMove->m_byTiming = 0;       // time 0: the arc in one step, no division by 0
    circle.m_pMove->m_byDirection = 0;
    cFlowCommand jump = Cmd(10, 0);
    jump.m_vParams[2] = 4;
    cChara& ch = CharaWith({Flow(0, {circle, jump})});
    const cCommandState& cs = ch.m_FlowStates[0].m_Commands[0];
    EXPECT_EQ(20 * 16 * 2, cs.m_nTypeValue);
    EXPECT_EQ(180, cs.m_nEndAngle);
    EXPECT_DOUBLE_EQ(90.0, cs.m_dSpeed);
    const cCommandState& js = ch.m_FlowStates[0].m_Commands[1];
    const int tenths = JumpDuration(m_T.World().m_Jump, 4, 1);
    EXPECT_EQ(tenths, ch.Flows()[0].m_vCommands[1].m_wTime);
    EXPECT_EQ(tenths * 2 * 6, js.m_nDuration);
    EXPECT_LT(js.m_dSpeed, 0.0);
}

TEST_F(FlowRuntimeTest, StepWalkSequentialZeroTimeAndParallel)
{
    cStageWorld& w = m_T.Build();
    cCommandRecorder rec(w);
    // A sequential command of time 0 ends in the step it begins; B begins next sub-step.
    // P runs beside C and the flow ends with its last command.
    CharaWith({Flow(0, {Named(Cmd(1, 0), "A"), Named(Cmd(1, 0), "B"), Named(Cmd(1, 1, true), "P"),
                        Named(Cmd(1, 0), "C")})});
    m_T.RunFrames(1);
    EXPECT_EQ("A", rec.Texts());
    m_T.RunFrames(1);
    EXPECT_EQ("AB", rec.Texts());
    m_T.RunFrames(1);
    EXPECT_EQ("ABPC", rec.Texts());   // C ends: it is the last command, the flow ends
    m_T.RunFrames(1);                 // started again by trigger 0
    EXPECT_EQ("ABPCA", rec.Texts());
}

TEST_F(FlowRuntimeTest, TrailingAndAllParallelFlowsStayInsideTheList)
{
    cStageWorld& w = m_T.Build();
    cCommandRecorder rec(w);
    // The last command is parallel and still running: the walk ends at the list end.
    cChara& a = CharaWith({Flow(22, {Named(Cmd(1, 0), "A"), Named(Cmd(1, 2, true), "P")})});
    // Every command parallel: all run in the first step; the flow ends with the last one.
    cChara& b = CharaWith({Flow(22, {Named(Cmd(1, 1, true), "x"), Named(Cmd(1, 3, true), "y")})});
    StartFlow(a, a.m_FlowStates[0]);
    StartFlow(b, b.m_FlowStates[0]);
    m_T.RunFrames(1);
    EXPECT_EQ("Axy", rec.Texts());
    m_T.RunFrames(1);
    EXPECT_EQ("AxyPxy", rec.Texts());
    EXPECT_EQ(2, a.m_FlowStates[0].m_nCurCmd);
    m_T.RunFrames(20);
    EXPECT_FALSE(a.m_FlowStates[0].m_bRunning);
    EXPECT_FALSE(b.m_FlowStates[0].m_bRunning);
    // y ran for its 18 sub-steps, and the flow ended with it.
    int ys = 0;
    for (const CmdCall& c : rec.m_Calls) ys += c.strText == "y";
    EXPECT_EQ(18, ys);
}

TEST_F(FlowRuntimeTest, AFlowWithoutCommandsStopsAtOnce)
{
    m_T.Build();
    cChara& a = CharaWith({Flow(22, {})});
    StartFlow(a, a.m_FlowStates[0]);
    EXPECT_TRUE(a.m_FlowStates[0].m_bRunning);
    RunFlowPass(a, 0);
    EXPECT_FALSE(a.m_FlowStates[0].m_bRunning);
}

TEST_F(FlowRuntimeTest, ACommandThatRestartsItsOwnFlow)
{
    cStageWorld& w = m_T.Build();
    cCommandRecorder rec(w);
    cChara& a = CharaWith({Flow(22, {Named(Cmd(1, 1), "R"), Named(Cmd(1, 1), "B")})});
    cFlowState& fs = a.m_FlowStates[0];
    rec.m_Action = [&](cCharaBase& c, cCommandState& s) {
        if (s.m_pCmd->m_strText == "R" && rec.m_Calls.size() == 3) {
            fs.Stop(c);
            StartFlow(c, fs);
            fs.m_bBreak = 1;
        }
    };
    StartFlow(a, fs);
    m_T.RunFrames(3);   // R steps 3 times; the third restarts the flow
    // The restart's stop zeroed R's remaining steps: R ends in that step and counts as
    // done in the new run, which goes on with B.
    EXPECT_EQ(1, fs.m_nCurCmd);
    EXPECT_EQ(1, fs.m_nSteps);
    EXPECT_TRUE(fs.m_bRunning);
    m_T.RunFrames(1);
    EXPECT_EQ("RRRB", rec.Texts());
}

TEST_F(FlowRuntimeTest, ABeforeStartFlowThatStartsItselfRunsOnce)
{
    cStageWorld& w = m_T.Build();
    cCommandRecorder rec(w);
    cChara& a = CharaWith({Flow(21, {Named(Cmd(16, 0, true), "S"), Named(Cmd(16, 0, true), "T"),
                                     Named(Cmd(2, 0, true), "-"), Named(Cmd(16, 0), "-")})});
    cFlowState& fs = a.m_FlowStates[0];
    rec.m_Action = [&](cCharaBase& c, cCommandState& s) {
        if (s.m_pCmd->m_strText == "S") StartFlow(c, fs);   // "start this flow" from inside its start
    };
    a.FireTrigger(TRIGGER_BEFORE_START);
    // No second walk: the nested start only restarts the state and ends the walk.
    EXPECT_EQ("S", rec.Texts());
    EXPECT_FALSE(fs.m_bRunning);
    EXPECT_EQ(nullptr, w.m_Cur.m_pCurFlow);
    rec.m_Action = nullptr;
    a.ClearFlowTriggerFlags();
    a.FireTrigger(TRIGGER_BEFORE_START);
    // Only parallel commands of type 16 and above run.
    EXPECT_EQ("SST", rec.Texts());
}

TEST_F(FlowRuntimeTest, HaltedFlowsStaySilentAndDeletedFlowsGoAfterThePass)
{
    cStageWorld& w = m_T.Build();
    cCommandRecorder rec(w);
    cChara& a = CharaWith({Flow(22, {Named(Cmd(1, 2), "H")}), Flow(22, {Named(Cmd(1, 2), "D")}),
                           Flow(22, {Named(Cmd(1, 2), "K")})});
    for (cFlowState& fs : a.m_FlowStates) StartFlow(a, fs);
    rec.m_Action = [&](cCharaBase& c, cCommandState& s) {
        if (s.m_pCmd->m_strText == "H") a.m_FlowStates[0].Halt(c);
        if (s.m_pCmd->m_strText == "D") {
            a.m_FlowStates[1].m_bDeleteMark = 1;
            a.m_bFlowDeletePending = 1;
        }
    };
    m_T.RunFrames(2);
    EXPECT_EQ("HDKK", rec.Texts());
    ASSERT_EQ(2u, a.m_FlowStates.size());
    EXPECT_EQ(2u, a.Flows().size());
    EXPECT_EQ("K", a.m_FlowStates[1].m_pFlow->m_vCommands[0].m_strText);
    EXPECT_EQ(1, a.m_FlowStates[1].m_nIndex);
    EXPECT_EQ(&a.Flows()[1].m_vCommands[0], a.m_FlowStates[1].m_Commands[0].m_pCmd);
}

TEST_F(FlowRuntimeTest, AVanishingCharacterEndsThePassAndLeavesNoCurrentPointers)
{
    cStageWorld& w = m_T.Build();
    cCommandRecorder rec(w);
    cChara& a = CharaWith({Flow(22, {Named(Cmd(1, 2), "V")}), Flow(22, {Named(Cmd(1, 2), "-")})});
    for (cFlowState& fs : a.m_FlowStates) StartFlow(a, fs);
    rec.m_Action = [&](cCharaBase& c, cCommandState&) { c.m_bVanish = 1; };
    EXPECT_EQ(1, RunFlowPass(a, 0));
    EXPECT_EQ("V", rec.Texts());
    EXPECT_EQ(nullptr, w.m_Cur.m_pCurChara);
    EXPECT_EQ(nullptr, w.m_Cur.m_pCurFlow);
    EXPECT_EQ(nullptr, w.m_Cur.m_pCurCmd);
    // The frame driver erases it; the next frame runs without it.
    m_T.RunFrames(1);
    EXPECT_TRUE(w.m_CharaList.empty());
}

TEST_F(FlowRuntimeTest, AStoppedSwitchLetterIsReleasedAtTheEndOfThePass)
{
    cStageWorld& w = m_T.Build();
    cCommandRecorder rec(w);
    // Two always-flows of letter b: the first runs, the second waits for the letter.
    CharaWith({Flow(0, {Named(Cmd(1, 0), "1")}, 2), Flow(0, {Named(Cmd(1, 0), "2")}, 2)});
    cChara& a = w.m_CharaList.front();
    m_T.RunFrames(1);
    EXPECT_EQ("1", rec.Texts());
    EXPECT_EQ(0, a.m_SwitchRunning[2]);   // stopped in the pass, released at its end
    EXPECT_EQ(1, a.m_SwitchThisFrame[2]);  // but taken for the rest of the frame
    m_T.RunFrames(1);
    EXPECT_EQ("11", rec.Texts());
}

TEST_F(FlowRuntimeTest, AnimationCuesStartAheadOrSkipWhatDoesNotFit)
{
    const int anime = m_T.AddAnime({2, 3, 4}, 2);   // lead-in 5 tenths = 30 frames
    m_T.Build();
    cFlowCommand lead = Cmd(1, 10);                // 60 steps before the animated command
    cFlowCommand animated = Cmd(1, 4);
    animated.m_wAnime = static_cast<uint16_t>(anime);
    cFlowCommand shortLead = Cmd(1, 2);            // 12 steps only
    cChara& a = CharaWith({Flow(0, {lead, animated}), Flow(0, {shortLead, animated}), Flow(0, {animated})});
    ASSERT_EQ(1u, a.m_FlowStates[0].m_AnimeCues.size());
    EXPECT_EQ((AnimeCue{60 - 30, static_cast<int16_t>(anime), 0, 30, 24, 1}), a.m_FlowStates[0].m_AnimeCues[0]);
    EXPECT_EQ((AnimeCue{0, static_cast<int16_t>(anime), 18, 12, 24, 1}), a.m_FlowStates[1].m_AnimeCues[0]);
    // The first command: everything skipped, the hold part shows.
    EXPECT_EQ((AnimeCue{0, static_cast<int16_t>(anime), 30, 0, 24, 1}), a.m_FlowStates[2].m_AnimeCues[0]);
}

TEST_F(FlowRuntimeTest, AFlowAddedWhileItsKeyIsHeldStartsEdgeLatched)
{
    m_T.Build();
    cChara& a = CharaWith({Flow(0, {Cmd(1, 1)})});
    std::vector<cFlow> added = {Flow(0, {Cmd(1, 1)}), Flow(0, {Cmd(1, 1)})};
    added[1].m_byKeyHold = 1;
    const int serial = a.m_nFlowSerial;
    InstantiateFlows(a, added, 1, 0);
    ASSERT_EQ(3u, a.m_FlowStates.size());
    EXPECT_EQ(1, a.m_FlowStates[0].m_bKeyWasTrue);
    EXPECT_EQ(0, a.m_FlowStates[1].m_bKeyWasTrue);
    EXPECT_EQ(serial, a.m_FlowStates[0].m_nSerial);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<int>(i), a.m_FlowStates[i].m_nIndex);
        EXPECT_EQ(&a.Flows()[i], a.m_FlowStates[i].m_pFlow);
    }
    EXPECT_EQ(2, RemoveFlowsById(a, 0) + 2);
    EXPECT_TRUE(a.Flows().empty());
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

TEST(CommandDispatch, KindsAndTypesOutsideTheTablesRunNothing)
{
    const struct {
        int kind, type, charaType;
        bool inTables;
    } rows[] = {
        {0, 0, 0, true},   {0, 39, 39, true},  {0, 40, -1, false}, {0, 255, -1, false},
        {1, 0, -1, true},  {1, 1, -1, true},   {1, 2, 17, true},   {1, 24, 39, true},
        {1, 25, -1, false}, {2, 5, -1, false},
    };
    for (const auto& r : rows) {
        cFlowCommand c = Cmd(r.type, 0, false, r.kind);
        EXPECT_EQ(r.charaType, CharaCommandType(c)) << r.kind << " " << r.type;
        EXPECT_EQ(r.inTables, CommandInTables(c)) << r.kind << " " << r.type;
        cCommandState s;
        s.m_pCmd = &c;
        cChara chara;
        // Pairs without an executor run nothing (and need no stage world).
        if (r.charaType < 0 || !CharaCommandTable[static_cast<size_t>(r.charaType)]) RunCommand(chara, s);
    }
}

TEST(CommandDispatch, EveryCommandTypeHasAnExecutorButTheEmptyWaitAndLoop)
{
    // Character 0 (empty), 1 (wait: its time is the wait) and 39 (loop, expanded before
    // run time); item 0 (empty) and 24 (the loop's item form).
    for (size_t t = 0; t < CharaCommandTable.size(); ++t)
        EXPECT_EQ(t != 0 && t != 1 && t != 39, CharaCommandTable[t] != nullptr) << "character type " << t;
    for (size_t t = 0; t < FlowCommandTable.size(); ++t)
        EXPECT_EQ(t != 0 && t != 24, FlowCommandTable[t] != nullptr) << "item type " << t;
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

class FlowCueTest : public cWorldTest {};

TEST_F(FlowCueTest, CuesAttachAtTheirStepAndAHaltedFlowStaysSilent)
{
    const int anime = m_T.AddAnime({2, 3, 4}, 2);   // lead-in 30 frames
    cStageWorld& w = m_T.Build();
    cCommandRecorder rec(w);
    cFlowCommand animated = Cmd(1, 4);
    animated.m_wAnime = static_cast<uint16_t>(anime);
    cCharaDef def = cTestWorld::CharaDef();
    def.m_vFlows = {Flow(22, {Named(Cmd(1, 10), "A"), animated}), Flow(22, {Named(Cmd(1, 10), "H"), animated})};
    cChara& c = m_T.AddChara(def, 5, 10);
    rec.m_Action = [&](cCharaBase& ch, cCommandState& s) {
        if (s.m_pCmd->m_strText == "H" && s.m_nRemaining == 55) c.m_FlowStates[1].Halt(ch);
    };
    for (cFlowState& fs : c.m_FlowStates) StartFlow(c, fs);
    m_T.RunFrames(30);
    EXPECT_TRUE(c.m_AttachedAnimes.empty());
    m_T.RunFrames(1);   // step 30 of the first flow: 30 frames before its command
    ASSERT_EQ(1u, c.m_AttachedAnimes.size());
    const AttachedAnime& a = c.m_AttachedAnimes.front();
    EXPECT_EQ(c.m_FlowStates[0].m_nSerial, a.m_nFlowKey);
    EXPECT_EQ(30, a.m_nFramesLeft);
    EXPECT_EQ(24, a.m_nKept);
    // The hold frame is lengthened by the command's frames - 1.
    ASSERT_FALSE(a.m_Player.Table().empty());
    EXPECT_EQ(4 * 6 + 23, a.m_Player.Table()[0][2].nDuration);
    m_T.RunFrames(40);
    EXPECT_EQ(1u, c.m_AttachedAnimes.size());   // the halted flow attached nothing
    EXPECT_EQ(6, c.m_FlowStates[1].m_nSteps);   // halted in its sixth step, never stepped again
}

} // namespace
} // namespace tv::test
