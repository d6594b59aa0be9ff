#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/command_table.h"
#include "flow/flow_control_commands.h"
#include "flow/flow_test_util.h"
#include "play/display_objects.h"
#include "play/play_draw_fixture.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "kernel/scene_manager.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

struct WaitCall {
    int kind, button, frames, noMinimum;
    size_t messages;   // messages standing while the loop ran
    bool operator==(const WaitCall&) const = default;
};

// Text messages take surfaces of the message pool: a blit device and the message font.
class MessageCommandTest : public cPlayDrawFixture {
protected:
    void SetUp() override
    {
        cPlayDrawFixture::SetUp();
        ASSERT_TRUE(Start(0, 16));
        MakeSlot(45, 32, 32, 100);
        CreateMessageFont();
        cStageWorld& w = m_T.Build();
        m_pChara = &m_T.AddChara(cTestWorld::CharaDef(), 5, 10);
        w.m_RunWait = [this, &w](int kind, int button, int frames, int noMinimum) {
            m_Waits.push_back({kind, button, frames, noMinimum, w.m_Messages.size()});
            return 1;
        };
    }
    static cFlowCommand Message(const std::string& text, std::vector<int32_t> params)
    {
        cFlowCommand c = Cmd(19);
        params.resize(18, 0);
        c.m_vParams = std::move(params);
        c.m_strText = text;
        return c;
    }
    // p6 life mode, p8 stop the game, p12/p13 key, p15 erase.
    static cFlowCommand Keyed(const std::string& text, int key, int erase = 0)
    {
        return Message(text, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, key, 0, erase});
    }
    void Show(cFlowCommand c, int bConsecutive) { CmdMessage(*m_pChara, c, bConsecutive); }
    void TearDown() override
    {
        EXPECT_FALSE(IsCloseRequested());
        ClearMessageSurfaces();
        cPlayDrawFixture::TearDown();
    }
    std::list<cMessageObj>& Messages() { return m_T.World().m_Messages; }
    cTestWorld m_T;
    cChara* m_pChara = nullptr;
    std::vector<WaitCall> m_Waits;
};

TEST_F(MessageCommandTest, GameWaitStopsWithItsOwnWait)
{
    cFlowCommand c = Cmd(18);
    c.m_vParams = {5};
    EXPECT_EQ(0, CmdGameWait(*m_pChara, c));
    EXPECT_EQ((std::vector<WaitCall>{{0, 0, 30, 0, 1}}), m_Waits);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MessageCommandTest, WaitingMessages)
{
    // A key wait: the opening sound, the minimum, and the message gone afterwards.
    Show(Message("A", {0, 0, 0, 0, 0, 0, 0, 0, 1}), 0);
    // The next one of a run: no sound, no minimum.
    Show(Message("B", {0, 0, 0, 0, 0, 0, 0, 0, 1}), 1);
    // Timed, and shown until the stage ends (the wait request as the last wait left it).
    Show(Message("C", {0, 0, 0, 0, 0, 0, 2, 4, 1}), 0);
    Show(Message("D", {0, 0, 0, 0, 0, 0, 1, 4, 1}), 0);
    EXPECT_EQ((std::vector<WaitCall>{{1, 1, 0, 0, 1}, {1, 1, 0, 1, 1}, {1, 0, 24, 0, 1}, {kKeepWaitRequest, 0, 0, 0, 1}}),
              m_Waits);
    EXPECT_EQ((std::vector<int>{11}), m_T.Audio().m_SystemSounds);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MessageCommandTest, KeyedMessagesAreReusedReplacedAndErased)
{
    Show(Keyed("AB", 5), 0);
    Show(Keyed("other", 6), 0);
    ASSERT_EQ(2u, Messages().size());
    const cMessageObj* first = &Messages().front();
    const int32_t id = first->m_nObjectId;
    // Same size: updated in place.
    Show(Keyed("BA", 5), 0);
    ASSERT_EQ(2u, Messages().size());
    EXPECT_EQ(first, &Messages().front());
    EXPECT_EQ(id, Messages().front().m_nObjectId);
    EXPECT_EQ("BA", Messages().front().m_Text);
    // Another size: replaced at the same position.
    Show(Keyed("a much longer text", 5), 0);
    ASSERT_EQ(2u, Messages().size());
    EXPECT_EQ("a much longer text", Messages().front().m_Text);
    EXPECT_EQ(6, Messages().back().m_nId);
    // Erase by key; erasing a key not shown does nothing.
    Show(Keyed("", 5, 1), 0);
    Show(Keyed("", 9, 1), 0);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(6, Messages().front().m_nId);
    EXPECT_TRUE(m_Waits.empty());
}

TEST_F(MessageCommandTest, NothingShownOnceACloseReachedThePlayScreen)
{
    cPlaySceneBase scene;
    scene.m_bQuit = true;
    cPlaySceneBase* before = g_pPlayScene.exchange(&scene);
    Show(Message("A", {0, 0, 0, 0, 0, 0, 0, 0, 1}), 0);
    Show(Message("B", {0, 0, 0, 0, 0, 0, 2, 4, 0}), 0);
    g_pPlayScene = before;
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(m_Waits.empty());
    EXPECT_TRUE(m_T.Audio().m_SystemSounds.empty());
}

} // namespace
} // namespace tv::test
