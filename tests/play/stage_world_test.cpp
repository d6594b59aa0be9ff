// The stage world and the play test world: object storage and identity, the global
// names into the current world, the current-object guard, scripted input and the
// state hash.
#include <gtest/gtest.h>

#include <stdexcept>

#include "play/stage_world.h"
#include "kernel/checked_access.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

class StageWorldTest : public cWorldTest {};

// A character's id (what the look-ups by id are built from) and its dead flag change
// only through their writers, which tell the world's caches: no code writes the
// fields themselves.
template <class T>
concept IdWritable = requires(T& c) { c.m_nId = 1; };
template <class T>
concept DeadWritable = requires(T& c) { c.m_bDead = 1; };
struct cOpenFields {
    int32_t m_nId = 0, m_bDead = 0;
};
static_assert(IdWritable<cOpenFields> && DeadWritable<cOpenFields>);   // the checks see open fields
static_assert(!IdWritable<cObjBase> && !IdWritable<cHero> && !IdWritable<cChara>);
static_assert(!DeadWritable<cHero> && !DeadWritable<cChara>);

TEST_F(StageWorldTest, AnIdReplacedOrADeathIsToldToTheCaches)
{
    cStageWorld& w = m_T.Build();
    cChara& a = m_T.AddChara(cTestWorld::CharaDef(), 4, 10);
    const uint64_t set = w.m_Changes.CharaSet();
    a.SetId(42);
    EXPECT_EQ(42, a.Id());
    EXPECT_NE(set, w.m_Changes.CharaSet());
    const uint64_t deaths = w.m_Changes.ResizesAndDeaths();
    a.SetDead(1);
    EXPECT_EQ(1, a.Dead());
    EXPECT_NE(deaths, w.m_Changes.ResizesAndDeaths());
}

TEST_F(StageWorldTest, GlobalNamesReferIntoTheCurrentWorldAndObjectsKeepTheirPlaces)
{
    m_T.PlaceBlock(2, 14, BLOCK_SOLID);
    cStageWorld& w = m_T.Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 1, 10);
    cChara& a = m_T.AddChara(cTestWorld::CharaDef(), 4, 10);
    cChara& b = m_T.AddChara(cTestWorld::CharaDef(), 6, 10);
    EXPECT_EQ(&h, &CheckedListAt(*g_Heroes, 0, "hero"));
    EXPECT_EQ(&w.AddHero(), &h);                    // one hero per world
    EXPECT_EQ(2u, g_CharaList.size());
    EXPECT_EQ(&w.m_BlockMap, &static_cast<cBlockMap&>(g_BlockMap));
    EXPECT_EQ(&a, &g_CharaList->front());
    EXPECT_EQ(BLOCK_SOLID, m_T.Cell(2, 14).m_byHit);
    EXPECT_EQ(0, m_T.Cell(3, 14).m_wGraphicIndex);
    // Ids count per world and are never reused after an erase.
    EXPECT_LT(h.m_nObjectId, a.m_nObjectId);
    int32_t idA = a.m_nObjectId, idB = b.m_nObjectId;
    auto next = w.EraseChara(g_CharaList->begin());
    EXPECT_EQ(&b, &*next);
    cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 8, 10);
    EXPECT_GT(c.m_nObjectId, idB);
    EXPECT_EQ(&b, w.FindByObjectId(idB));
    EXPECT_EQ(&b, &g_CharaList->front());           // b did not move
    EXPECT_EQ(nullptr, w.FindByObjectId(idA));
}

// Each character keeps its place in its group's list: an erase takes out that one and
// leaves the others in order, and listing it again moves it (to the front when asked).
TEST_F(StageWorldTest, GroupListsFollowTheCharactersThatComeAndGo)
{
    cStageWorld& w = m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    def.m_byGroup = 2;
    cHero& h = m_T.AddHero(def, 1, 10);
    cChara& a = m_T.AddChara(def, 4, 10);
    cChara& b = m_T.AddChara(def, 6, 10);
    cChara& c = m_T.AddChara(def, 8, 10);
    using Group = std::list<cCharaBase*>;
    EXPECT_EQ((Group{&h, &a, &b, &c}), w.m_CharaGroups[2]);
    w.EraseChara(std::next(w.m_CharaList.begin()));   // b
    EXPECT_EQ((Group{&h, &a, &c}), w.m_CharaGroups[2]);
    w.ListInGroup(a, 5);
    w.ListInGroup(c, 5, true);
    EXPECT_EQ((Group{&h}), w.m_CharaGroups[2]);
    EXPECT_EQ((Group{&c, &a}), w.m_CharaGroups[5]);
    w.ListInGroup(a, 0);
    EXPECT_EQ((Group{&a}), w.m_CharaGroups[0]);
    EXPECT_EQ((Group{&c}), w.m_CharaGroups[5]);
    w.EraseChara(w.m_CharaList.begin());   // a
    for (size_t g = 0; g < w.m_CharaGroups.size(); ++g)
        EXPECT_EQ(g == 2 ? Group{&h} : g == 5 ? Group{&c} : Group{}, w.m_CharaGroups[g]) << g;
    w.ClearGroups();
    w.ListInGroup(c, 1);
    EXPECT_EQ((Group{&c}), w.m_CharaGroups[1]);
    EXPECT_TRUE(w.m_CharaGroups[5].empty());
}

// Without a stage there is nothing for the global names to refer to: asking is a fault
// of the program, and no stand-in kept for the whole run answers it.
TEST_F(StageWorldTest, GlobalNamesWithoutAStageThrow)
{
    ASSERT_EQ(nullptr, CurrentWorld());
    EXPECT_THROW(g_CharaList.size(), std::logic_error);
    EXPECT_THROW(g_Heroes.empty(), std::logic_error);
    EXPECT_THROW(static_cast<void>(g_BlockMap->size()), std::logic_error);
}

TEST_F(StageWorldTest, RebuildGivesAFreshWorldAndAScopePutsThePreviousOneBack)
{
    m_T.Build();
    m_T.AddChara(cTestWorld::CharaDef(), 4, 10);
    cStageWorld& w2 = m_T.Build();
    EXPECT_TRUE(w2.m_CharaList.empty());
    EXPECT_EQ(&w2, CurrentWorld());
    {
        cStageData stage = m_T.Stage();
        cStageWorld other(stage, m_T.Compat());
        {
            cCurrentWorldScope scope(other);
            EXPECT_EQ(&other, CurrentWorld());
        }
        EXPECT_EQ(&w2, CurrentWorld());
    }
}

TEST_F(StageWorldTest, CurrentGuardRestoresThePointersHoweverTheScopeEnds)
{
    cStageWorld& w = m_T.Build();
    cChara& a = m_T.AddChara(cTestWorld::CharaDef(), 4, 10);
    cFlowState fs;
    w.m_Cur.m_pCurChara = &a;
    try {
        cCurrentGuard guard(w);
        w.m_Cur.m_pCurFlow = &fs;
        w.m_Cur.m_pCurChara = nullptr;
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(&a, w.m_Cur.m_pCurChara);
    EXPECT_EQ(nullptr, w.m_Cur.m_pCurFlow);
    // Erasing the current character clears the hand-over.
    w.EraseChara(w.m_CharaList.begin());
    EXPECT_EQ(nullptr, w.m_Cur.m_pCurChara);
}

TEST_F(StageWorldTest, StopMarksTheSwitchAndHaltKeepsRunning)
{
    cStageWorld& w = m_T.Build();
    cCharaDef def = cTestWorld::CharaDef();
    def.m_vFlows.resize(1);
    def.m_vFlows[0].m_bySwitch = 2;
    def.m_vFlows[0].m_vCommands.resize(2);
    cChara& c = m_T.AddChara(def, 4, 10);
    c.m_FlowStates.resize(1);
    c.m_FlowStates[0].m_Commands.resize(2);
    c.RelinkFlowStates();
    cFlowState& s = c.m_FlowStates[0];
    EXPECT_EQ(&c.Flows()[0].m_vCommands[1], s.m_Commands[1].m_pCmd);
    s.Stop(c);                                        // not running: nothing
    EXPECT_EQ(0, c.m_SwitchStopped[2]);
    s.m_bRunning = 1;
    s.m_Commands[0].m_nRemaining = 5;
    s.m_ArrangeQueue.push_back({1, 2, 3, 4, 5});
    s.Halt(c);
    EXPECT_EQ(1, s.m_bRunning);
    EXPECT_EQ(1, s.m_bHalted);
    EXPECT_EQ(0, s.m_Commands[0].m_nRemaining);
    EXPECT_EQ(1, c.m_SwitchStopped[2]);
    EXPECT_EQ(1, c.m_bSwitchResetPending);
    s.Stop(c);
    EXPECT_EQ(0, s.m_bRunning);
    EXPECT_TRUE(s.m_ArrangeQueue.empty());
    (void)w;
}

TEST(InputScriptTest, FramesBecomeKeyRuns)
{
    std::vector<InputFrame> f = ParseInputScript("D*3 DR R+1+3 N");
    ASSERT_EQ(6u, f.size());
    EXPECT_EQ(kDirDown | kDirRight, f[3].wDir);
    EXPECT_EQ(kDirRight, f[4].wDir);
    EXPECT_EQ(5, f[4].wButtons);
    cPlayerInput in;
    in.ResetKeyEdges();
    FeedInput(in, f);
    // Newest first: neutral now for one frame; "down" held 3 frames before the
    // down-right frame.
    EXPECT_EQ(1, in.m_DirEdges[0][0].nState);
    EXPECT_EQ(1, in.m_DirEdges[0][0].nFrames);
    const KeyRunList& down = in.m_DirEdges[4];
    EXPECT_EQ(0, down[0].nState);
    EXPECT_EQ(3, down[0].nFrames);
    EXPECT_EQ(1, down[1].nState);
    EXPECT_EQ(3, down[1].nFrames);
}

TEST_F(StageWorldTest, StateHashFollowsTheStateAndRepeats)
{
    auto run = [](cTestWorld& t) {
        t.Build();
        t.AddHero(cTestWorld::CharaDef(), 1, 10);
        t.RunFrames(3);
        return t.FrameHashes();
    };
    std::vector<uint64_t> a = run(m_T);
    std::vector<uint64_t> b = run(m_T);
    EXPECT_EQ(a, b);
    EXPECT_NE(a[0], a[1]);                  // the frame counter moves
    uint64_t before = m_T.StateHash();
    m_T.World().m_StageVars[7] = 1;
    EXPECT_NE(before, m_T.StateHash());
}

} // namespace
} // namespace tv::test
