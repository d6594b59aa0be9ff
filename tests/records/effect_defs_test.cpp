/*
 * Checks the parameter handling of the character and screen effect definitions. Loading an old
 * file fills in a default for certain parameters depending on kind and version, and Reverse
 * exchanges the start and end parameters in a way that also depends on the kind. Both are driven
 * by tables of five-parameter arrays, with bScreen choosing the class under test. The last test
 * fixes the size and indexing of the label tables.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "records/effect_defs.h"
#include "records/record_test_util.h"

namespace tv::test {
namespace {

using Params = std::array<int32_t, 5>;

// Writes a definition at the given version and reads it into a fresh one, so a difference between
// the stored and returned parameters comes from the conversion on loading. T is cCharaEffectDef or
// cScrEffectDef, which share the member names used here.
template <class T>
Params LoadParams(uint32_t version, int32_t kind, const Params& stored)
{
    T def;
    def.m_nKind = kind;
    for (int i = 0; i < 5; ++i) def.m_nParam[i] = stored[i];
    cRecordReader reader = cRecordReader::FromBytes(WriteAtVersion(def, version));
    T loaded;
    loaded.Load(reader);
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(kind, loaded.m_nKind);
    return {loaded.m_nParam[0], loaded.m_nParam[1], loaded.m_nParam[2], loaded.m_nParam[3],
            loaded.m_nParam[4]};
}

struct MigrationCase {
    bool bScreen;
    uint32_t nVersion;
    int32_t nKind;
    Params expected;
};

TEST(EffectDefsTest, OldFilesGetTheRoughnessDefault)
{
    const Params stored = {5, 1, 2, 0, 0};
    // The last two stored parameters are 0, so a filled default stands out. Which one is filled
    // depends on the kind: character kind 4 gets 2 in the fifth parameter at 510, kind 10 gets 2
    // in the fourth at 300. From 511 on a stored 0 is a real value and stays.
    const std::vector<MigrationCase> cases = {
        {false, 510, 4, {5, 1, 2, 0, 2}},
        {false, 511, 4, {5, 1, 2, 0, 0}},
        {false, 510, 5, {5, 1, 2, 0, 2}},
        {false, 300, 10, {5, 1, 2, 2, 0}},
        {false, 510, 1, {5, 1, 2, 0, 0}},
        {true, 400, 10, {5, 1, 2, 8, 0}},
        {true, 400, 9, {5, 1, 2, 0, 0}},
        {true, 510, 6, {5, 1, 2, 0, 8}},
        {true, 510, 7, {5, 1, 2, 0, 10}},
        {true, 511, 7, {5, 1, 2, 0, 0}},
        // A kind the label tables do not know is left alone.
        {true, 400, 99, {5, 1, 2, 0, 0}},
    };
    for (const MigrationCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.bScreen ? "screen" : "chara") << " v" << c.nVersion
                                          << " kind " << c.nKind);
        const Params loaded = c.bScreen ? LoadParams<cScrEffectDef>(c.nVersion, c.nKind, stored)
                                        : LoadParams<cCharaEffectDef>(c.nVersion, c.nKind, stored);
        EXPECT_EQ(c.expected, loaded);
    }
}

struct ReverseCase {
    bool bScreen;
    int32_t nKind;
    Params expected;
};

TEST(EffectDefsTest, ReverseExchangesStartAndEndByKind)
{
    // Five different values, so every exchange is visible. Screen kind 1 swaps two pairs, (1, 2)
    // with (3, 4); the other kinds that change swap just the second and third parameters. The
    // first one, 10, never moves.
    const Params stored = {10, 1, 2, 3, 4};
    const std::vector<ReverseCase> cases = {
        {false, 1, {10, 2, 1, 3, 4}},
        {false, 13, {10, 2, 1, 3, 4}},
        {false, 6, {10, 1, 2, 3, 4}},
        {false, 14, {10, 1, 2, 3, 4}},
        {true, 1, {10, 3, 4, 1, 2}},
        {true, 2, {10, 1, 2, 3, 4}},
        {true, 3, {10, 1, 2, 3, 4}},
        {true, 8, {10, 1, 2, 3, 4}},
        {true, 9, {10, 2, 1, 3, 4}},
        {true, 13, {10, 2, 1, 3, 4}},
    };
    for (const ReverseCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.bScreen ? "screen" : "chara") << " kind " << c.nKind);
        Params got;
        if (c.bScreen) {
            cScrEffectDef def;
            def.m_nKind = c.nKind;
            for (int i = 0; i < 5; ++i) def.m_nParam[i] = stored[i];
            def.Reverse();
            for (int i = 0; i < 5; ++i) got[i] = def.m_nParam[i];
        } else {
            cCharaEffectDef def;
            def.m_nKind = c.nKind;
            for (int i = 0; i < 5; ++i) def.m_nParam[i] = stored[i];
            def.Reverse();
            for (int i = 0; i < 5; ++i) got[i] = def.m_nParam[i];
        }
        EXPECT_EQ(c.expected, got);
    }
}

TEST(EffectDefsTest, LabelTablesEndWithAnEmptyEntry)
{
    EXPECT_STREQ("破裂", g_CharaEffectNames[0]);
    EXPECT_STREQ("ぼかし", g_CharaEffectNames[15]);
    EXPECT_STREQ("", g_CharaEffectNames[16]);
    EXPECT_STREQ("モザイク", g_ScrEffectNames[12]);
    EXPECT_STREQ("", g_ScrEffectNames[13]);
    EXPECT_STREQ("", g_CharaEffectSpeedNotes[16]);
    // Descriptor (kind, p) is entry kind * 5 + p, kind 0 first.
    EXPECT_STREQ("", g_CharaEffectParams[0].pName);
    // Kind 13, parameter 3 is entry 13 * 5 + 3 = 68. Kind 0 occupies the first five descriptors,
    // and leaving it out would shift the lookup by a whole kind.
    EXPECT_STREQ("色", g_CharaEffectParams[13 * 5 + 3].pName);
    EXPECT_EQ(207, g_CharaEffectParams[13 * 5 + 3].nMax);
    EXPECT_EQ(-240, g_ScrEffectParams[12 * 5 + 4].nMin);
    EXPECT_EQ(60, g_ScrEffectParams[13 * 5 + 2].nDefault);
}

} // namespace
} // namespace tv::test
