// Flows driven by scripted input through the test world's frame driver reproduce the
// same per-frame state hashes from the same input, and differ from other input.
#include <gtest/gtest.h>

#include "flow/flow_test_util.h"

namespace tv::test {
namespace {

std::vector<uint64_t> RunScript(const std::string& script)
{
    cTestWorld t;
    t.Stage().SetSpeedLevel(2);
    t.Build();
    cCharaDef def = cTestWorld::CharaDef();
    cFlow onButton = Flow(0, {Cmd(1, 1), Cmd(1, 0, true)});
    cKeyCond b1;
    b1.m_vKeys[11] = 1;
    b1.m_byAnyLength = 1;
    onButton.m_vKeyConds = {b1};
    cFlow onDownRight = Flow(0, {Cmd(1, 2)}, 1);
    cKeyCond down, right;
    down.m_vKeys[4] = 1;
    down.m_byAnyLength = 1;
    right.m_vKeys[2] = 1;
    right.m_byAnyLength = 1;
    onDownRight.m_vKeyConds = {down, right};
    onDownRight.m_byKeyHold = 1;
    def.m_vFlows = {onButton, onDownRight};
    t.AddHero(def, 2, 10);
    t.AddChara(def, 6, 10);
    t.QueueInput(script);
    t.RunFrames(static_cast<int>(ParseInputScript(script).size()) + 4);
    return t.FrameHashes();
}

TEST(FlowReplay, SameInputSameHashesOtherInputOthers)
{
    const std::string live = "N D DR R R+1 N*3 +1 +1 D R";
    std::vector<uint64_t> a = RunScript(live);
    std::vector<uint64_t> b = RunScript(live);
    EXPECT_EQ(a, b);
    std::vector<uint64_t> c = RunScript("N D DR R R N*3 +1 +1 D R");
    ASSERT_EQ(a.size(), c.size());
    EXPECT_NE(a, c);
}

} // namespace
} // namespace tv::test
