// Key conditions matched backwards in the input history built from frame scripts:
// held-frame bounds, gaps between steps, mirroring, the key modes, edge and level
// firing and the keys as held now.
#include <gtest/gtest.h>

#include "flow/flow_test_util.h"
#include "flow/key_conds.h"

namespace tv::test {
namespace {

constexpr int kLeft = 1, kRight = 2, kDown = 4, kButton1 = 11, kButton2 = 12;

cKeyCond Key(std::vector<std::pair<int, int>> states, int min = 1, int max = 0, bool any = true, int mode = 0)
{
    cKeyCond k;
    for (auto [slot, state] : states) k.m_vKeys[static_cast<size_t>(slot)] = static_cast<uint8_t>(state);
    k.m_wMinFrames = static_cast<uint16_t>(min);
    k.m_wMaxFrames = static_cast<uint16_t>(max);
    k.m_byAnyLength = any ? 1 : 0;
    k.m_byMode = static_cast<uint8_t>(mode);
    return k;
}

// Matches the sequence against a fresh input fed with the script.
bool Matches(const std::string& script, std::vector<cKeyCond> keys, int gap, bool facingLeft = false,
             bool oldOverlap = false)
{
    cPlayerInput in;
    in.ResetKeyEdges();
    FeedInput(in, ParseInputScript(script));
    std::vector<cKeyCond*> ptrs;
    for (cKeyCond& k : keys) ptrs.push_back(&k);
    cFlowState fs;
    return CheckKeyCondSequence(in, fs, ptrs, gap, facingLeft, oldOverlap);
}

TEST(KeyConditions, HeldFrameBounds)
{
    const cKeyCond b1 = Key({{kButton1, 1}}, 1, 3, false);
    EXPECT_TRUE(Matches("N+1", {b1}, 0));
    EXPECT_TRUE(Matches("N+1*3", {b1}, 0));
    EXPECT_FALSE(Matches("N+1*4", {b1}, 0));
    EXPECT_FALSE(Matches("N", {b1}, 0));
    const cKeyCond released = Key({{kButton1, 2}});
    EXPECT_TRUE(Matches("N+1 N", {released}, 0));
    EXPECT_FALSE(Matches("N+1", {released}, 0));
}

TEST(KeyConditions, StepsFollowEachOtherWithinTheGap)
{
    const std::vector<cKeyCond> downRight = {Key({{kDown, 1}}), Key({{kRight, 1}})};
    EXPECT_TRUE(Matches("D D R", downRight, 0));
    EXPECT_FALSE(Matches("D N R", downRight, 0));
    EXPECT_TRUE(Matches("D N R", downRight, 1));
    EXPECT_FALSE(Matches("D N N R", downRight, 1));
    EXPECT_FALSE(Matches("R", downRight, 3));
    // Down, down-right, right: the quarter circle.
    const std::vector<cKeyCond> quarter = {Key({{kDown, 1}}), Key({{8, 1}}), Key({{kRight, 1}, {kButton1, 1}})};
    EXPECT_TRUE(Matches("D D DR R+1", quarter, 0));
    EXPECT_FALSE(Matches("D D R+1", quarter, 0));
}

TEST(KeyConditions, OneFrameOverlapUnlessTheNewerStepHoldsThereToo)
{
    // Button 1 held exactly 2 frames, then button 2 from the second of them on: the
    // older step matches only on the newer step's first frame (a one-frame overlap).
    const std::string script = "N+1 N+1+2 N+1+2";
    const cKeyCond b1 = Key({{kButton1, 1}}, 2, 2, false);
    EXPECT_TRUE(Matches(script, {b1, Key({{kButton2, 1}}, 2, 9, false)}, 1));
    EXPECT_FALSE(Matches(script, {b1, Key({{kButton2, 1}}, 2, 9, false)}, 0));
    // The overlap is refused when the newer step also holds on that frame, unless the
    // old rule applies.
    EXPECT_FALSE(Matches(script, {b1, Key({{kButton2, 1}})}, 1));
    EXPECT_TRUE(Matches(script, {b1, Key({{kButton2, 1}})}, 1, false, true));
}

TEST(KeyConditions, MirrorAndModes)
{
    cKeyCond right = Key({{kRight, 1}});
    right.m_byMirror = 1;
    EXPECT_TRUE(Matches("L", {right}, 0, true));
    EXPECT_FALSE(Matches("L", {right}, 0, false));
    EXPECT_FALSE(Matches("R", {right}, 0, true));
    const cKeyCond exactlyOne = Key({{kButton1, 1}, {kButton2, 1}}, 1, 0, true, 2);
    EXPECT_FALSE(Matches("N+1+2", {exactlyOne}, 0));
    EXPECT_TRUE(Matches("N+2", {exactlyOne}, 0));
    const cKeyCond oneOrMore = Key({{kButton1, 1}, {kButton2, 1}}, 1, 0, true, 1);
    EXPECT_TRUE(Matches("N+2", {oneOrMore}, 0));
    EXPECT_FALSE(Matches("L", {oneOrMore}, 0));
    EXPECT_TRUE(Matches("N", {Key({})}, 0));   // a step naming no key holds in mode 0
    // A key list stored short ignores the keys it lacks.
    cKeyCond shortList = Key({});
    shortList.m_vKeys = {0, 1};
    EXPECT_TRUE(Matches("L", {shortList}, 0));
    EXPECT_FALSE(Matches("N", {shortList}, 0));
}

class FlowKeyTest : public cWorldTest {};

TEST_F(FlowKeyTest, EdgeFiresOnceWhileHeldAndLevelEveryTime)
{
    m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    cFlow edge = Flow(0, {Cmd(1, 1)});
    edge.m_vKeyConds = {Key({{kButton1, 1}})};
    cFlow level = edge;
    level.m_byKeyHold = 1;
    def.m_vFlows = {edge, level};
    cHero& h = m_T.AddHero(def, 2, 10);
    cFlowState& e = h.m_FlowStates[0];
    cFlowState& l = h.m_FlowStates[1];
    std::string edges, levels;
    for (const char* frame : {"N+1", "N+1", "N+1", "N", "N+1"}) {
        m_T.Input(frame);
        edges += CheckFlowKeyConds(h, e) ? "1" : "0";
        levels += CheckFlowKeyConds(h, l) ? "1" : "0";
    }
    EXPECT_EQ("10001", edges);
    EXPECT_EQ("11101", levels);
}

// Once the whole sequence of a level-fired flow held, holding its last key keeps it
// true even when the older steps have left the history: down, then button 1 held
// while the stick goes on between down and neutral (the down history keeps 32 runs).
TEST_F(FlowKeyTest, LevelFiringHeldOnTheLastKeyOfTheSequence)
{
    m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    cFlow level = Flow(0, {Cmd(1, 1)});
    level.m_vKeyConds = {Key({{kDown, 1}}), Key({{kButton1, 1}})};
    level.m_byKeyHold = 1;
    def.m_vFlows = {level};
    cHero& h = m_T.AddHero(def, 2, 10);
    cFlowState& l = h.m_FlowStates[0];
    m_T.Input("D");
    EXPECT_FALSE(CheckFlowKeyConds(h, l));
    std::string levels;
    for (int i = 0; i < 20; ++i)
        for (const char* frame : {"N+1", "D+1"}) {
            m_T.Input(frame);
            levels += CheckFlowKeyConds(h, l) ? "1" : "0";
        }
    EXPECT_EQ(std::string(40, '1'), levels);
    cFlowState fresh;
    EXPECT_FALSE(CheckKeyCondSequence(m_T.Inputs()[0], fresh, l.m_KeyConds, 0, false, false))
        << "the whole sequence no longer matches";
    m_T.Input("D");
    EXPECT_FALSE(CheckFlowKeyConds(h, l)) << "the last key released";
}

TEST_F(FlowKeyTest, AHeldEdgeKeyHoldsBackTheLetterUntilThePassEnds)
{
    m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    cFlow edge = Flow(0, {Cmd(1, 0)}, 3);
    edge.m_vKeyConds = {Key({{kButton1, 1}})};
    def.m_vFlows = {edge};
    cHero& h = m_T.AddHero(def, 2, 10);
    m_T.Input("N+1");
    EXPECT_TRUE(CheckFlowKeyConds(h, h.m_FlowStates[0]));
    m_T.Input("N+1");
    EXPECT_FALSE(CheckFlowKeyConds(h, h.m_FlowStates[0]));
    EXPECT_EQ(1, h.m_SwitchRunning[3]);
    EXPECT_EQ(1, h.m_SwitchStopped[3]);
    RunFlowPass(h, 0);
    EXPECT_EQ(0, h.m_SwitchRunning[3]);
}

TEST(KeyConditions, KeysHeldNow)
{
    cPlayerInput in;
    in.ResetKeyEdges();
    FeedInput(in, ParseInputScript("L*5 R+1"));
    EXPECT_TRUE(CheckKeyCondNow(in, Key({{kRight, 1}, {kButton1, 1}})));
    EXPECT_FALSE(CheckKeyCondNow(in, Key({{kLeft, 1}})));
    EXPECT_TRUE(CheckKeyCondNow(in, Key({{kLeft, 2}})));
    EXPECT_EQ(2, FirstHeldDirection(in));
}

} // namespace
} // namespace tv::test

namespace tv::test {
namespace {

class FlowKeyAddTest : public cWorldTest {};

TEST_F(FlowKeyAddTest, AFlowAddedWhileItsKeyIsHeldWaitsForTheNextPress)
{
    m_T.Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 2, 10);
    cFlow edge = Flow(0, {Cmd(1, 1)});
    edge.m_vKeyConds = {Key({{kButton1, 1}})};
    std::vector<cFlow> added = {edge};
    m_T.Input("N+1");
    InstantiateFlows(h, added, 1, -1);
    std::string fired;
    for (const char* frame : {"N+1", "N+1", "N", "N+1"}) {
        m_T.Input(frame);
        fired += CheckFlowKeyConds(h, h.m_FlowStates.back()) ? "1" : "0";
    }
    EXPECT_EQ("0001", fired);
}

} // namespace
} // namespace tv::test
