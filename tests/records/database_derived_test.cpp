/*
 * Checks the tables computed from animation and effect definitions and how the animation player
 * steps through them. The Make functions turn one definition into a step table, BuildDerivedTables
 * does so for the global database and also fills the reversed effect lists, and cAnimPattern plays
 * such tables. Database, caches and close requests are global, so the cases that use them reset or
 * restore them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/anim_pattern.h"
#include "records/database.h"
#include "records/derived_tables.h"
#include "kernel/close_request.h"

namespace tv::test {
namespace {

cAnime AnimeOf(const std::vector<std::vector<int32_t>>& frames)  // {cell, time, sync}
{
    cAnime anime;
    anime.m_Frames.clear();
    for (const auto& f : frames) {
        cAnimeFrame frame;
        frame.m_nCell = f[0];
        frame.m_nTime = f[1];
        frame.m_bSync = f[2];
        anime.m_Frames.push_back(frame);
    }
    return anime;
}

TEST(DatabaseDerivedTest, AnimationStepTables)
{
    // A step is a cell, a time and an unbreakable mark. Times are multiplied by 6, so 2 becomes
    // 12. From the first marked frame on, the frames after it are unbreakable too. A table ends in
    // -4, or for entry 0 in -2, which loops; entry 0 also has times of 0 and the mark set
    // throughout.
    struct Case {
        const char* pName;
        std::vector<std::vector<int32_t>> vFrames;
        bool bEntryZero;
        AnimStepTable expected;
    };
    // In the last case 0x40000000 * 6 = 0x180000000, of which 32 bits keep 0x80000000.
    const std::vector<Case> cases = {
        {"entry 0 shows its frames forever", {{5, 3, 0}}, true, {{5, 0, 1}, {-2, 0, 1}}},
        {"marker makes the rest unbreakable",
         {{1, 2, 0}, {2, 3, 1}, {3, 1, 0}},
         false,
         {{1, 12, 0}, {2, 18, 1}, {3, 6, 1}, {-4, 0, 0}}},
        {"no frames", {}, false, {{-4, 0, 0}}},
        {"no frames at entry 0", {}, true, {{-2, 0, 1}}},
        {"zero time", {{4, 0, 0}}, false, {{4, 0, 0}, {-4, 0, 0}}},
        {"huge time wraps instead of overflowing",
         {{0, 0x40000000, 0}},
         false,
         {{0, static_cast<int>(0x80000000u), 0}, {-4, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(c.expected, MakeAnimeSteps(AnimeOf(c.vFrames), c.bEntryZero));
    }
}

TEST(DatabaseDerivedTest, EffectStepTablesHaveNoMarkers)
{
    cEffectDef effect;
    // A new effect frame has time 1, as the 6 expected for frame 0 shows.
    effect.m_Frames.assign(2, cEffectFrame());
    effect.m_Frames[0].m_nCell = 3;
    effect.m_Frames[1].m_nCell = 4;
    effect.m_Frames[1].m_nTime = 4;
    EXPECT_EQ((AnimStepTable{{3, 6, 0}, {4, 24, 0}, {-4, 0, 0}}), MakeEffectSteps(effect, false));
    EXPECT_EQ((AnimStepTable{{3, 0, 1}, {4, 0, 1}, {-2, 0, 1}}), MakeEffectSteps(effect, true));
}

TEST(DatabaseDerivedTest, BuildFillsEveryTableAtTheSourceIndices)
{
    cDatabase saved = g_Database;
    g_Database = cDatabase();
    // Lands at index 2, behind the two default animations. Having no frames it still gets a table,
    // a lone end step, since leaving it out would shift the indices behind it.
    g_Database.m_AnimeList.push_back(AnimeOf({}));
    // Reversal swaps parameters 1 and 2 here, and 1 and 3 for the first screen effect below; kind
    // 8 keeps its 7 in place.
    g_Database.m_CharaEffectList[1].m_nParam[1] = 0;
    g_Database.m_CharaEffectList[1].m_nParam[2] = 32;
    g_Database.m_ScrEffectList.resize(3);
    g_Database.m_ScrEffectList[1].m_nParam[3] = 640;
    g_Database.m_ScrEffectList[2].m_nKind = 8;
    g_Database.m_ScrEffectList[2].m_nParam[1] = 7;

    BuildDerivedTables();
    ASSERT_EQ(3u, g_AnimeCache.size());
    EXPECT_EQ((AnimStepTable{{-4, 0, 0}}), g_AnimeCache[2]);
    EXPECT_EQ(ANIMCODE_LOOP, g_AnimeCache[0].back().nFrame);
    ASSERT_EQ(2u, g_EffectCache.size());
    EXPECT_EQ(ANIMCODE_END, g_EffectCache[1].back().nFrame);

    // Working copies: same sizes, every definition reversed once; sources untouched.
    ASSERT_EQ(2u, g_Database.m_CharaEffectRevList.size());
    EXPECT_EQ(32, g_Database.m_CharaEffectRevList[1].m_nParam[1]);
    EXPECT_EQ(0, g_Database.m_CharaEffectRevList[1].m_nParam[2]);
    EXPECT_EQ(32, g_Database.m_CharaEffectList[1].m_nParam[2]);
    ASSERT_EQ(3u, g_Database.m_ScrEffectRevList.size());
    EXPECT_EQ(640, g_Database.m_ScrEffectRevList[1].m_nParam[1]);
    EXPECT_EQ(0, g_Database.m_ScrEffectRevList[1].m_nParam[3]);
    EXPECT_EQ(7, g_Database.m_ScrEffectRevList[2].m_nParam[1]);

    // Building again gives the same tables, not a second reversal.
    BuildDerivedTables();
    // A copy reversed a second time would hold 0 here; the lists are made anew from the sources.
    EXPECT_EQ(32, g_Database.m_CharaEffectRevList[1].m_nParam[1]);

    g_Database = saved;
    g_AnimeCache.clear();
    g_EffectCache.clear();
}

TEST(DatabaseDerivedTest, AnimationWithoutFramesEndsInsteadOfClosing)
{
    // A close request left by another test would fail the last check.
    ResetCloseRequestsForTest();
    cAnimPattern pattern;
    pattern.SetTable({MakeAnimeSteps(AnimeOf({{2, 1, 0}}), false), MakeAnimeSteps(AnimeOf({}), false),
                      MakeAnimeSteps(AnimeOf({}), true)});
    pattern.SetAnim(1, 1);
    // Repeated steps stay on the end mark and do not run past the one-step table.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ANIMCODE_END, pattern.Step());
    pattern.SetAnim(2, 1);
    EXPECT_EQ(ANIMCODE_LOOP, pattern.Step());
    EXPECT_EQ(0, pattern.SetAnim(0, 0));  // entry 0 cannot be interrupted
    EXPECT_FALSE(IsCloseRequested());
}

} // namespace
} // namespace tv::test
