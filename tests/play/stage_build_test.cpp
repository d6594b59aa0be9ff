// Stage building: attack-step flags, clones and ids, held items, timer and music.
#include <climits>

#include <gtest/gtest.h>

#include "play/chara.h"
#include "play/hero.h"
#include "play/stage_build.h"
#include "play/stage_world.h"
#include "kernel/scene_manager.h"
#include "play/chara_fixture.h"
#include "support/world/test_world.h"

namespace tv::test {
namespace {

TEST(AttackStepFlags, SpreadByRunningSum)
{
    struct Case { int nSubSteps, nLevel; std::vector<int32_t> flags; };
    const Case cases[] = {
        {6, 0, {1, 1, 1, 1, 1, 1}},
        {6, 3, {1, 0, 1, 0, 1, 0}},
        {6, 4, {1, 1, 0, 1, 1, 0}},
        // The sum reaches 7.999..., so entry 7 is flagged as well.
        {8, 6, {1, 1, 1, 0, 1, 1, 1, 1}},
        {10, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
        // No sub-steps: nothing is written, whatever the level.
        {0, 3, {}},
        {0, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttackStepFlags(c.nSubSteps, c.nLevel), c.flags) << c.nSubSteps << " / " << c.nLevel;
}

TEST(AttackStepFlags, LevelAboveSubStepsFlagsEveryEntry)
{
    EXPECT_EQ(AttackStepFlags(2, 5), (std::vector<int32_t>{1, 1}));
    // The largest stored levels too, without counting out billions of steps.
    EXPECT_EQ(AttackStepFlags(10, INT_MAX), std::vector<int32_t>(10, 1));
    EXPECT_EQ(AttackStepFlags(3, INT_MAX - 1), std::vector<int32_t>(3, 1));
}

TEST(StageMusic, RequestedByStartKindAndKeepSwitch)
{
    struct Case { int bFresh, bKeep, nStage, nPlaying; bool want; };
    const Case cases[] = {
        {1, 0, 3, 3, true},   // fresh start without keep: always
        {1, 1, 3, 3, false},  // keep and already playing
        {1, 1, 3, 2, true},
        {1, 1, 0, 0, true},   // keep, both 0: the request carries 0
        {0, 0, 3, 3, false},  // retry with the same music
        {0, 0, 3, 1, true},
        {0, 1, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StageMusicWanted(c.bFresh, c.bKeep, c.nStage, c.nPlaying), c.want)
            << c.bFresh << c.bKeep << c.nStage << c.nPlaying;
}

class StageBuildTest : public cWorldTest {
protected:
    cCharaDef HeroDef(int bx, int by)
    {
        cCharaDef d = cTestWorld::CharaDef();
        d.m_byKind = 0;
        d.m_wX = static_cast<int16_t>(bx);
        d.m_wY = static_cast<int16_t>(by);
        d.m_nHeldItem = -1;
        return d;
    }
    cCharaDef CharaDef(int bx, int by, int nClones)
    {
        cCharaDef d = cTestWorld::CharaDef();
        d.m_byKind = 1;
        d.m_wX = static_cast<int16_t>(bx);
        d.m_wY = static_cast<int16_t>(by);
        d.m_byCloneCount = static_cast<uint8_t>(nClones);
        d.m_nHeldItem = -1;
        return d;
    }
};

TEST_F(StageBuildTest, ClonesOutsideTheMapAreDroppedWithoutAnId)
{
    cStageData& st = m_T.Stage();
    st.m_Charas.push_back(HeroDef(2, 10));
    // Three clones a block apart going right from the last column but one: the third
    // lies beyond the border band and is not created.
    cCharaDef c = CharaDef(18, 10, 2);
    c.m_wCloneStepX = 32 * 6;
    st.m_Charas.push_back(c);
    st.m_Charas.push_back(CharaDef(5, 10, 0));
    cStageWorld& w = m_T.Build();
    EXPECT_EQ(BuildStage(w, cStageStart{}), 0);

    ASSERT_NE(w.FirstHero(), nullptr);
    EXPECT_EQ(w.FirstHero()->Id(), 0);
    std::vector<int> ids;
    for (cChara& ch : w.m_CharaList) ids.push_back(ch.Id());
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.back(), static_cast<int>(ids.size()));   // consecutive, no gap for the dropped one
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<int>(i) + 1);
    EXPECT_EQ(w.m_nNextCharaId, 4);
    // The hero heads its group's list, then every character in list order.
    const std::vector<cCharaBase*> group(w.m_CharaGroups[1].begin(), w.m_CharaGroups[1].end());
    std::vector<cCharaBase*> expected = {w.FirstHero()};
    for (cChara& ch : w.m_CharaList) expected.push_back(&ch);
    EXPECT_EQ(group, expected);
}

// Only placements of kind 1 become characters; any other kind byte spawns nothing, and
// the item such a placement would hold is placed on its own.
TEST_F(StageBuildTest, OnlyKindOnePlacementsAreSpawned)
{
    struct Case { int nKind; size_t nCharas; };
    const Case cases[] = {{1, 1}, {0, 0}, {2, 0}, {7, 0}, {255, 0}};
    for (const Case& c : cases) {
        cStageData& st = m_T.Stage();
        st.m_Charas = {HeroDef(2, 10)};
        cItemDef item;
        item.m_wX = 4; item.m_wY = 10; item.m_wGraphicIndex = 1;
        st.m_Items = {item};
        cCharaDef d = CharaDef(8, 10, 0);
        d.m_byKind = static_cast<uint8_t>(c.nKind);
        d.m_nHeldItem = 0;
        st.m_Charas.push_back(d);
        cStageWorld& w = m_T.Build();
        BuildStage(w, cStageStart{});
        EXPECT_EQ(w.m_CharaList.size(), c.nCharas) << c.nKind;
        EXPECT_EQ(w.m_Items.size(), 1 - c.nCharas) << c.nKind;
        ASSERT_NE(w.FirstHero(), nullptr);
        EXPECT_EQ(w.FirstHero()->m_dX, (2 + 10) * 32 + w.FirstHero()->m_nBaseDispOffX + 0.5) << c.nKind;
    }
}

TEST_F(StageBuildTest, HeldItemIsNotPlacedOnItsOwn)
{
    cStageData& st = m_T.Stage();
    st.m_Charas.push_back(HeroDef(2, 10));
    cItemDef a, b;
    a.m_wX = 4; a.m_wY = 10; a.m_wGraphicIndex = 1;
    b.m_wX = 6; b.m_wY = 10; b.m_wGraphicIndex = 2;
    st.m_Items = {a, b};
    cCharaDef c = CharaDef(8, 10, 0);
    c.m_nHeldItem = 1;
    st.m_Charas.push_back(c);
    cStageWorld& w = m_T.Build();
    BuildStage(w, cStageStart{});
    ASSERT_EQ(w.m_Items.size(), 1u);
    EXPECT_EQ(w.m_Items.front().m_Def.m_wGraphicIndex, 1);
    EXPECT_EQ(w.m_Items.front().Id(), 1);   // id 0 went to the held item
    ASSERT_EQ(w.m_CharaList.size(), 1u);
    EXPECT_EQ(w.m_CharaList.front().m_HeldItem.m_Def.m_wGraphicIndex, 2);
}

TEST_F(StageBuildTest, PlacedAndHeldItemsUseTheItemSetUp)
{
    cStageData& st = m_T.Stage();
    st.m_Charas.push_back(HeroDef(2, 10));
    cItemDef zero, giant, held;
    zero.m_wX = 4; zero.m_wY = 10; zero.m_wGraphicIndex = 1; zero.m_byGiant = 0;
    giant.m_wX = 6; giant.m_wY = 8; giant.m_wGraphicIndex = 2; giant.m_byGiant = 2;
    held.m_wGraphicIndex = 3; held.m_byGiant = 3;
    st.m_Items = {zero, giant, held};
    cCharaDef c = CharaDef(10, 10, 0);
    c.m_nHeldItem = 2;
    st.m_Charas.push_back(c);
    cStageWorld& w = m_T.Build();
    BuildStage(w, cStageStart{});
    ASSERT_EQ(w.m_Items.size(), 2u);
    const cItem& a = w.m_Items.front();
    const cItem& b = w.m_Items.back();
    EXPECT_EQ(a.m_Def.m_byGiant, 1);   // scale 0 is read as 1
    EXPECT_EQ(a.m_nW, a.m_nBaseW);
    EXPECT_EQ(b.m_Def.m_byGiant, 2);
    EXPECT_EQ(b.m_nW, 2 * b.m_nBaseW);  // a standing item is giant-scaled
    EXPECT_EQ(b.m_nH, 2 * b.m_nBaseH);
    // On the cell with its half dot; a giant one centred where the normal one stands.
    EXPECT_DOUBLE_EQ(a.m_dX, (4 + 10) * 32 + a.m_nBaseDispOffX + 0.5);
    EXPECT_DOUBLE_EQ(a.m_dX2, a.m_dX + a.m_nW - 1);
    EXPECT_DOUBLE_EQ(b.m_dX, (6 + 10) * 32 + b.m_nBaseDispOffX + 0.5 - (b.m_nBaseW >> 1));
    ASSERT_EQ(w.m_CharaList.size(), 1u);
    const cItem& h = w.m_CharaList.front().m_HeldItem;
    EXPECT_EQ(h.m_bHeld, 1);
    EXPECT_EQ(h.m_bAppear, 1);
    EXPECT_EQ(h.m_nW, h.m_nBaseW);      // a carried item keeps its size
}

TEST_F(StageBuildTest, TimerAndPerAttemptCounters)
{
    cStageData& st = m_T.Stage();
    st.m_Charas.push_back(HeroDef(2, 10));
    {
        cStageWorld& w = m_T.Build();
        BuildStage(w, cStageStart{});
        EXPECT_EQ(w.m_nTime, 999);
        EXPECT_EQ(w.m_bTimeStopped, 1);
    }
    st.m_bTimeLimit = 1;
    st.m_nTimeLimit = 120;
    st.m_nAttackLevel = 3;
    st.SetSpeedLevel(6);
    cStageWorld& w = m_T.Build();
    m_T.Progress().SetStageScore(50);
    BuildStage(w, cStageStart{});
    EXPECT_EQ(w.m_nTime, 120);
    EXPECT_EQ(w.m_bTimeStopped, 0);
    EXPECT_EQ(w.m_AttackSteps, AttackStepFlags(w.m_nSubSteps, 3));
    EXPECT_EQ(m_T.Progress().StageScore(), 0);
}

TEST_F(StageBuildTest, MusicOnFirstStartNotOnRetryWithSameMusic)
{
    cStageData& st = m_T.Stage();
    st.m_Charas.push_back(HeroDef(2, 10));
    st.m_nBgm = 3;
    st.m_nBgmValue = 1;
    // The menu screens' last looping request is forgotten, so they ask again after play.
    g_SceneManager.m_nLastBgmIndex = 5;
    g_SceneManager.m_byLastBgmFlag = 1;
    cStageWorld& w = m_T.Build();
    BuildStage(w, cStageStart{});
    EXPECT_EQ(m_T.Audio().m_Bgm, (std::vector<std::pair<int, int>>{{3, 1}}));
    EXPECT_EQ(g_SceneManager.m_nLastBgmIndex, 0);
    EXPECT_EQ(g_SceneManager.m_byLastBgmFlag, 0);
    cStageStart retry;
    retry.bFreshStart = 0;
    retry.nPlayingStageBgm = 3;
    BuildStage(m_T.Build(), retry);
    EXPECT_EQ(m_T.Audio().m_Bgm.size(), 1u);
}

TEST_F(StageBuildTest, SavedHeroPositionAndFacing)
{
    cStageData& st = m_T.Stage();
    st.m_Charas.push_back(HeroDef(2, 10));
    cStageWorld& w = m_T.Build();
    cStageStart s;
    s.bHeroPos = 1;
    s.nHeroX = 7;
    s.nHeroY = 5;
    s.nHeroDir = 1;
    BuildStage(w, s);
    cHero* h = w.FirstHero();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->m_nDir, 1u);
    EXPECT_EQ(static_cast<int>(h->m_dX) / 32 - 10, 7);
    // Placed on its block as a character is: the half dot is kept.
    EXPECT_DOUBLE_EQ(h->m_dX, (7 + 10) * 32 + h->m_nBaseDispOffX + 0.5);
    EXPECT_DOUBLE_EQ(h->m_dX2, h->m_dX + h->m_nW - 1);
}

// The stage-start trigger with flows that act: characters that vanish or have no HP go.
class StageStartTest : public cCharaTest {
protected:
    cCharaDef Placed(int nKind, int bx)
    {
        cCharaDef d = cTestWorld::CharaDef();
        d.m_byKind = static_cast<uint8_t>(nKind);
        d.m_wX = static_cast<int16_t>(bx);
        d.m_wY = 10;
        d.m_nHeldItem = -1;
        return d;
    }
};

TEST_F(StageStartTest, RetryPointComesFirstThenVanishedAndDeadCharactersGo)
{
    for (int bCompat697 : {0, 1}) {
        m_T.Compat().m_bCompat697 = bCompat697;
        cStageData& st = m_T.Stage();
        st.m_Charas = {Placed(0, 2), Placed(1, 4), Placed(1, 6), Placed(1, 8)};
        st.m_Charas[1].m_nMaxHp = 0;   // id 1 dies at the start
        m_Port.m_OnTrigger = [](cCharaBase& c, int nCode) {
            if (nCode == TRIGGER_BEFORE_START && c.Id() == 2) c.m_bVanish = 1;
        };
        cStageWorld& w = m_T.Build();
        m_T.Progress().SetStageScore(50);
        size_t nAtRetryPoint = 0;
        int32_t nScoreAtRetryPoint = -1;
        cStageStart s;
        s.fnSaveRetryPoint = [&] {
            nAtRetryPoint = w.m_CharaList.size();
            nScoreAtRetryPoint = m_T.Progress().StageScore();
        };
        EXPECT_EQ(BuildStage(w, s), 0) << bCompat697;
        // Taken before the trigger, with the attempt's stage score already reset.
        EXPECT_EQ(nAtRetryPoint, 3u) << bCompat697;
        EXPECT_EQ(nScoreAtRetryPoint, 0) << bCompat697;
        ASSERT_EQ(w.m_CharaList.size(), 1u) << bCompat697;
        const cChara& left = w.m_CharaList.front();
        EXPECT_EQ(left.Id(), 3) << bCompat697;
        EXPECT_EQ(w.m_CharaGroups[1].size(), 2u) << bCompat697;   // the hero and the one left
        // The hero keeps back-links only to itself and to characters still there.
        const cHero* h = w.FirstHero();
        ASSERT_NE(h, nullptr);
        std::vector<const cCharaBase*> linked;
        for (const TargetLink& l : h->m_BackLinks) linked.push_back(l.m_pChara);
        EXPECT_EQ(linked, (std::vector<const cCharaBase*>{h, &left})) << bCompat697;
    }
}

} // namespace
} // namespace tv::test
