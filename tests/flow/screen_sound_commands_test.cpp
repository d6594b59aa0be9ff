/*
 * Runs screen, sound, arrange and code commands through the command table and checks their effect
 * on the stage, the recorded audio calls and the arrange queues. Character commands go through
 * RunChara, which sets the current character and flow before calling RunCommand. Item commands use
 * kind 1 and are called straight from FlowCommandTable, so a test can choose the object they run
 * on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "flow/command_table.h"
#include "flow/flow_runtime.h"
#include "flow/flow_test_util.h"
#include "flow/screen_sound_commands.h"
#include "play/flow_state.h"
#include "play/hero.h"
#include "play/stage_world.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

class ScreenSoundTest : public cWorldTest {
protected:
    void SetUp() override
    {
        cWorldTest::SetUp();
        m_T.Build();
        cCharaDef def = cTestWorld::CharaDef();
        def.m_byKind = 0;
        m_pHero = &m_T.AddHero(def, 2, 10);
        m_pChara = &m_T.AddChara(cTestWorld::CharaDef(), 5, 10);
    }
    // Runs a character command through the table, as a flow's command would.
    void RunChara(cFlowCommand c, cFlowState* flow = nullptr)
    {
        cStageWorld& w = m_T.World();
        cCurrentGuard guard(w);
        w.m_Cur.m_pCurChara = m_pChara;
        w.m_Cur.m_pCurFlow = flow;
        cCommandState s;
        s.m_pCmd = &c;
        RunCommand(*m_pChara, s);
    }
    // The parameters replace whatever Cmd set up, in the order the command reads them; kind 0
    // makes a character's command and 1 an item's.
    static cFlowCommand With(int type, std::vector<int32_t> params, int kind = 0)
    {
        cFlowCommand c = Cmd(type, 0, false, kind);
        c.m_vParams = std::move(params);
        return c;
    }
    cHero* m_pHero = nullptr;
    cChara* m_pChara = nullptr;
};

TEST_F(ScreenSoundTest, BackgroundLayers)
{
    std::vector<cStageBackground>& layers = m_T.World().m_Screen.m_Backgrounds;
    layers.assign(2, cStageBackground{});
    // The first parameter is the layer counted from 1, so 2 means layers[1]. The second is the
    // action: 0 shows, 1 hides and 2 toggles.
    RunChara(With(34, {2, 2}));
    EXPECT_EQ(0, layers[1].m_bShown);
    RunChara(With(34, {2, 2}));
    EXPECT_EQ(1, layers[1].m_bShown);
    RunChara(With(34, {1, 1}));
    EXPECT_EQ(0, layers[0].m_bShown);
    RunChara(With(34, {1, 0}));
    EXPECT_EQ(1, layers[0].m_bShown);
    // Layer 0, a layer beyond the list and an unknown action change nothing.
    RunChara(With(34, {0, 1}));
    // Both layers are shown by now, so a hide that reached either of them by mistake would fail
    // the checks below.
    RunChara(With(34, {3, 1}));
    RunChara(With(34, {1, 5}));
    EXPECT_EQ(1, layers[0].m_bShown);
    EXPECT_EQ(1, layers[1].m_bShown);
}

TEST_F(ScreenSoundTest, SoundAndMusic)
{
    // 65535 arrives at the audio side as -1, the value a signed 16-bit number has with those bits.
    cFlowCommand sound = With(35, {65535});
    m_pChara->m_bOnScreen = 0;
    RunChara(sound);   // off screen with the on-screen byte set: silent
    sound.m_bySoundOnScreen = 0;
    RunChara(sound);
    m_pChara->m_bOnScreen = 1;
    sound.m_bySoundOnScreen = 1;
    sound.m_vParams = {4};
    RunChara(sound);
    EXPECT_EQ((std::vector<int>{-1, 4}), m_T.Audio().m_UserSounds);
    // The item form has its own table entry, 21, yet ends in the same music call as the
    // character's command 36.
    cFlowCommand item = With(21, {3, 1}, 1);
    EXPECT_EQ(0, FlowCommandTable[21](*m_pHero, item));
    RunChara(With(36, {0, 0}));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 1}, {0, 0}}), m_T.Audio().m_Bgm);
}

TEST_F(ScreenSoundTest, ScreenColourTakesTheParameters)
{
    RunChara(With(33, {10, 20, 30, 50, 0, 5, 1, 2}));
    const ScreenColor& sc = m_T.World().m_Screen.m_ScreenColor;
    EXPECT_EQ(10, sc.m_R);
    EXPECT_EQ(30, sc.m_B);
    EXPECT_EQ(2, sc.m_nRepeats);
}

TEST_F(ScreenSoundTest, ArrangeQueuesOnTheFlowOrTheHero)
{
    cFlowState flow;
    // The whole parameter list is queued as one entry, in its original order.
    RunChara(With(38, {25, 0, 1, 1, 9}), &flow);
    ASSERT_EQ(1u, flow.m_ArrangeQueue.size());
    EXPECT_EQ((std::vector<int32_t>{25, 0, 1, 1, 9}), flow.m_ArrangeQueue.front());
    RunChara(With(38, {1, 2, 3, 4, 5}));   // no flow: nothing
    EXPECT_EQ(1u, flow.m_ArrangeQueue.size());
    // An item command queues on the hero, never on a flow.
    cFlowCommand item = With(23, {35, 0, 0, 1, 2}, 1);
    {
        cCurrentGuard guard(m_T.World());
        // A current flow is set on purpose, and the command runs on m_pChara: the entry must still
        // go to the hero's queue, leaving the flow's at one.
        m_T.World().m_Cur.m_pCurFlow = &flow;
        FlowCommandTable[23](*m_pChara, item);
    }
    EXPECT_EQ(1u, flow.m_ArrangeQueue.size());
    ASSERT_EQ(1u, m_pHero->m_ItemArrangeQueue.size());
    EXPECT_EQ(35, m_pHero->m_ItemArrangeQueue.front()[0]);
}

TEST_F(ScreenSoundTest, CodeRunsOnTheStage)
{
    cFlowCommand code = Cmd(37);
    // This command takes its code from the text, not from the parameters; S2 is m_StageVars[2].
    code.m_strText = "S2 = 7 * 6";
    RunChara(code);
    EXPECT_EQ(42, m_T.World().m_StageVars[2]);
}

} // namespace
} // namespace tv::test
