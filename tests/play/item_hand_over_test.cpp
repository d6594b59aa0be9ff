// The item hand-over: which items give nothing, the message, the sound, the commands
// and their result, and its connection by stage building.
#include <gtest/gtest.h>

#include "play/chara_fixture.h"
#include "play/hero.h"
#include "play/item.h"
#include "play/item_hand_over.h"
#include "play/stage_build.h"
#include "play/stage_world.h"

namespace tv::test {
namespace {

// Hands items to a hero with HandOverItem and checks what reaches the world's message list, the
// audio and the port that records item commands. Def gives a complete takeable item, and each test
// changes only the fields it is about. The last test goes through the world's ApplyItem instead,
// to show that stage building connects the same path.
class ItemHandOverTest : public cCharaTest {
protected:
    cItemDef Def()
    {
        cItemDef d;
        // The graphic, kind, frame, sound and command values all differ, so a mixed-up field shows
        // in the checks: the icon must come out as kind 2, index 7, sub 3.
        d.m_wGraphicIndex = 7;
        d.m_byGraphicKind = 2;
        d.m_wGraphicFrame = 3;
        d.m_byTakeRule = 0;
        d.m_byGetDisplay = 1;
        d.m_wSound = 5;
        cFlowCommand a, b;
        a.m_byType = 4;
        b.m_byType = 9;
        d.m_vCommands = {a, b};
        return d;
    }
    cItem Item(const cItemDef& def)
    {
        cItem item;
        SetUpItem(item, m_T.World(), 0, def);
        // An item that does not appear gives nothing, so the helper switches it on; the refusal
        // cases set it again themselves.
        item.m_bAppear = 1;
        return item;
    }
};

TEST_F(ItemHandOverTest, ItemsThatGiveNothing)
{
    cStageWorld& w = m_T.Build();
    cHero& h = m_T.SetUpHero(cTestWorld::CharaDef(), 5, 9);
    EXPECT_EQ(0, HandOverItem(w, nullptr, h));
    struct Case { const char* what; int16_t nGraphic; uint8_t nTake; int32_t bAppear; };
    const Case cases[] = {
        {"no graphic", 0, 0, 1},
        {"not takeable", 7, 2, 1},
        {"not appearing", 7, 1, 0},
    };
    for (const Case& c : cases) {
        cItemDef d = Def();
        d.m_wGraphicIndex = c.nGraphic;
        d.m_byTakeRule = c.nTake;
        cItem item = Item(d);
        item.m_bAppear = c.bAppear;
        // The port would answer 1, so a result of 0 also shows that no command ran.
        m_Port.m_OnItemCommand = [](cHero&, cFlowCommand&) { return 1; };
        EXPECT_EQ(0, HandOverItem(w, &item, h)) << c.what;
    }
    EXPECT_TRUE(w.m_Messages.empty());
    EXPECT_TRUE(m_T.Audio().m_UserSounds.empty());
    EXPECT_TRUE(m_Port.m_ItemCommands.empty());
}

TEST_F(ItemHandOverTest, MessageSoundThenCommandsOnTheHero)
{
    cStageWorld& w = m_T.Build();
    cHero& h = m_T.SetUpHero(cTestWorld::CharaDef(), 5, 9);
    cItem item = Item(Def());
    EXPECT_EQ(0, HandOverItem(w, &item, h));
    ASSERT_EQ(1u, w.m_Messages.size());
    EXPECT_EQ(MESSAGE_ICON, w.m_Messages.back().m_nType);
    EXPECT_EQ(2, w.m_Messages.back().m_nIconKind);
    EXPECT_EQ(7, w.m_Messages.back().m_nIconIndex);
    EXPECT_EQ(3, w.m_Messages.back().m_nIconSub);
    EXPECT_EQ((std::vector<int>{5}), m_T.Audio().m_UserSounds);
    EXPECT_EQ((std::vector<int>{4, 9}), m_Port.m_ItemCommands);

    // Without the message flag no message; a command's nonzero result ends the run
    // and is the hand-over's result.
    cItemDef d = Def();
    d.m_byGetDisplay = 0;
    cItem quiet = Item(d);
    m_Port.m_ItemCommands.clear();
    m_Port.m_OnItemCommand = [](cHero&, cFlowCommand& c) { return c.m_byType == 4 ? 1 : 0; };
    EXPECT_EQ(1, HandOverItem(w, &quiet, h));
    // The list was not cleared, so the one message is still that of the first item.
    EXPECT_EQ(1u, w.m_Messages.size());
    // Command 4 answers 1, so command 9 is not reached.
    EXPECT_EQ((std::vector<int>{4}), m_Port.m_ItemCommands);

    // A command that takes the hero's last HP answers 2.
    m_Port.m_OnItemCommand = [](cHero& hero, cFlowCommand&) {
        // The callback itself answers 0; the 2 comes from the HP check after the command.
        hero.m_nHp = 0;
        return 0;
    };
    EXPECT_EQ(2, HandOverItem(w, &quiet, h));
}

TEST_F(ItemHandOverTest, StageBuildingConnectsTheHandOver)
{
    cCharaDef hero = cTestWorld::CharaDef();
    hero.m_byKind = 0;
    hero.m_wX = 2;
    hero.m_wY = 10;
    hero.m_nHeldItem = -1;
    m_T.Stage().m_Charas.push_back(hero);
    cStageWorld& w = m_T.Build();
    // Building the world alone leaves ApplyItem empty; BuildStage fills it.
    EXPECT_FALSE(w.m_ApplyItem);
    BuildStage(w, cStageStart{});
    ASSERT_TRUE(w.m_ApplyItem);
    ASSERT_NE(nullptr, w.FirstHero());
    cItem item = Item(Def());
    EXPECT_EQ(0, w.ApplyItem(item, *w.FirstHero()));
    EXPECT_EQ((std::vector<int>{5}), m_T.Audio().m_UserSounds);
    EXPECT_EQ((std::vector<int>{4, 9}), m_Port.m_ItemCommands);

    // A hand-over connected before the build (a test's or the session's) is kept.
    cStageWorld& w2 = m_T.Build();
    w2.m_ApplyItem = [](cItem&, cHero&) { return 7; };
    BuildStage(w2, cStageStart{});
    // 7 can only come from the function set above, as the standard hand-over returned 0 for this
    // same item.
    EXPECT_EQ(7, w2.ApplyItem(item, *w2.FirstHero()));
}

} // namespace
} // namespace tv::test
