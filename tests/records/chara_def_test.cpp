/*
 * Drives a character definition through writing, loading, inheritance and repair, and compares the
 * result with fixed byte counts, field addresses and values. Most tests fill a definition, turn it
 * into bytes at a chosen version and read it back with the fixture's LoadFrom, so version
 * migrations, inheritance and validation run together as they do for a file. Others call
 * ApplyInheritance or Validate directly to see one step alone. Inheritance reads the fixture's
 * three-entry common palette, which tests fill before they load. Database sizes count only while a
 * test has registered its limits, and the fixture takes them out again afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "records/chara_def.h"
#include "records/command_limits.h"
#include "records/palette_refs.h"
#include "records/record_test_util.h"

namespace tv::test {
namespace {

// Gives the databases small, differing sizes, so an index can sit exactly on a limit. An index
// equal to the count is the first one out of range: bitmap 3 of 3 is bad, character effect 1 of 2
// is good.
class cFakeLimits final : public cCommandLimits {
public:
    size_t DatabaseCount(DbList list) const override
    {
        switch (list) {
        case DbList::CharaBmp: return 3;
        case DbList::AnimeSet: return 1;
        case DbList::CharaEffect: return 2;
        case DbList::Effect: return 4;
        default: return 2;
        }
    }
    std::vector<int32_t> SwordFrameTimes(size_t) const override { return {}; }
};

class CharaDefTest : public ::testing::Test {
protected:
    // The registered limits live on a test's stack. Without this reset the next test would
    // validate through a pointer to a destroyed object.
    void TearDown() override { SetCommandLimits(nullptr); }

    // Also checks that the load used up the bytes exactly; a field read too short or too long can
    // leave Ok() true but moves the final offset.
    cCharaDef LoadFrom(const Bytes& bytes)
    {
        cCharaDef chara;
        cRecordReader reader = cRecordReader::FromBytes(bytes);
        chara.Load(reader);
        EXPECT_TRUE(reader.Ok());
        EXPECT_EQ(bytes.size(), reader.Offset());
        return chara;
    }

    // Declared before the scope that holds its address, so it is built first and destroyed last.
    // Index 3 is the first one past its end.
    std::vector<cCharaDef> m_vCommon = std::vector<cCharaDef>(3);
    cPaletteScope m_Common{PALETTE_COMMON, {nullptr, &m_vCommon, nullptr}};
};

TEST_F(CharaDefTest, LayoutByVersion)
{
    struct Case { uint32_t nVersion; uint32_t nFields; };
    // Each step adds the fields of one version: defence; the two effect modes; the
    // hit range kind; scroll sync; the invincibility tint.
    const Case cases[] = {{0, 47}, {167, 47}, {168, 48}, {195, 48}, {196, 50}, {200, 50},
                          {201, 51}, {209, 51}, {210, 52}, {284, 52}, {285, 53}, {870, 53}};
    // The versions stand on both sides of each step: 167 still has 47 fields, 168 has 48.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVersion);
        cCharaDef chara;
        EXPECT_EQ(c.nFields, chara.FieldCount(c.nVersion));
        EXPECT_EQ(1u, chara.StringCount(c.nVersion));
    }
    // A default definition at 870: body (count, 82 field bytes, one empty string),
    // x, y, held item, 37 switches and two empty lists.
    cCharaDef chara;
    // 155 bytes in all. The first 4 are the version and the two after the field bytes are the
    // string count and the empty string's length; the 4 before the 37 switches is their count, and
    // the last two are the empty lists' counts.
    EXPECT_EQ(4u + 4 + 82 + 4 + 4 + 8 + 4 + 37 + 4 + 4, WriteAtCurrent(chara).size());
}

TEST_F(CharaDefTest, FieldPositionsTheCarriedStatusWrites)
{
    // Carried statuses write fields by their position (from 1) at version 870.
    cCharaDef chara;
    const std::vector<FieldRef> refs = chara.FieldRefs(870);
    // Has to stop the test on failure, because the loop below indexes refs up to position 53.
    ASSERT_EQ(53u, refs.size());
    struct Pos { size_t nPos; uint32_t nSize; const void* pMember; };
    const Pos positions[] = {
        {13, 2, &chara.m_wGraphicIndex}, {14, 1, &chara.m_byGraphicKind},
        {15, 2, &chara.m_wGraphicFrame}, {16, 2, &chara.m_wAnimeSet}, {17, 1, &chara.m_byZ},
        {18, 1, &chara.m_byTransparent}, {19, 2, &chara.m_wCharaEffect},
        {20, 1, &chara.m_byCharaEffectMode}, {21, 1, &chara.m_byCharaEffectRepeat},
        {30, 1, &chara.m_byFlying}, {31, 1, &chara.m_byFixedFacing},
        {32, 1, &chara.m_byInvincible}, {35, 1, &chara.m_byGiant},
        {36, 1, &chara.m_byScrollSync}, {37, 1, &chara.m_bySightShape},
        {38, 1, &chara.m_bySight}, {39, 4, &chara.m_nMaxHp}, {40, 4, &chara.m_nMaxSp},
        {41, 2, &chara.m_wStop}, {42, 1, &chara.m_byHitRangeKind}, {43, 4, &chara.m_nPower},
        {44, 1, &chara.m_byImpact}, {46, 4, &chara.m_nDefence},
        {47, 1, &chara.m_byImpactResist}, {53, 1, &chara.m_byActivateMode},
    };
    for (const Pos& p : positions) {
        SCOPED_TRACE(p.nPos);
        EXPECT_EQ(p.nSize, refs[p.nPos - 1].nSize);
        // Compares addresses, since two neighbouring fields of equal size would pass the size
        // check even if swapped. The references point into this very object, so it must outlive
        // them.
        EXPECT_EQ(p.pMember, refs[p.nPos - 1].pData);
    }
}

TEST_F(CharaDefTest, Version167SwitchesGainTheNewGroupsSwitchedOn)
{
    cCharaDef old;
    old.m_vInheritFlags.resize(34);
    // Distinct values from 100 to 133 show where each old switch ends up.
    for (size_t i = 0; i < 34; ++i) old.m_vInheritFlags[i] = static_cast<uint8_t>(100 + i);
    old.m_nDefence = 7;         // not stored by 167
    old.m_byHitRangeKind = 2;
    old.m_byScrollSync = 1;
    cCharaDef chara = LoadFrom(WriteAtVersion(old, 167));

    ASSERT_EQ(37u, chara.m_vInheritFlags.size());
    // The new switches land at 21, 25 and 29, pushing later ones up by one, two and three places:
    // old switch 24 (value 124) ends at 26, and old 33 at 36.
    std::vector<uint8_t> expected;
    for (int i = 0; i <= 20; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
    expected.push_back(1);
    for (int i = 21; i <= 23; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
    expected.push_back(1);
    for (int i = 24; i <= 26; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
    expected.push_back(1);
    for (int i = 27; i <= 33; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
    EXPECT_EQ(expected, chara.m_vInheritFlags);
    EXPECT_EQ(0, chara.m_nDefence);
    EXPECT_EQ(0, chara.m_byHitRangeKind);
    EXPECT_EQ(0, chara.m_byScrollSync);
    EXPECT_EQ(1, chara.m_byInvincibleTint);
}

TEST_F(CharaDefTest, OldFilesInheritTheFieldsAddedSinceFromTheirEntry)
{
    m_vCommon[1].m_nDefence = 50;
    m_vCommon[1].m_byHitRangeKind = 3;
    m_vCommon[1].m_byScrollSync = 1;
    m_vCommon[1].m_nMaxHp = 99;
    cCharaDef old;
    old.m_byInheritSource = 1;
    old.m_wInheritIndex = 1;
    cCharaDef chara = LoadFrom(WriteAtVersion(old, 167));
    // The old file stores none of these three fields. Their switches are added as on during the
    // load, so the values come from palette entry 1.
    EXPECT_EQ(50, chara.m_nDefence);
    EXPECT_EQ(3, chara.m_byHitRangeKind);
    EXPECT_EQ(1, chara.m_byScrollSync);
    EXPECT_EQ(10, chara.m_nMaxHp);   // its switch stayed off
}

TEST_F(CharaDefTest, ValueMigrationsByVersion)
{
    struct Case { uint32_t nVersion; uint8_t byRange; uint8_t byTint; uint8_t byRangeLoaded; uint8_t byTintLoaded; };
    // Range kind 2 becomes 3 up to version 205 and stays 2 from 206. The tint is stored from 285
    // on; before that it loads as 1 whatever the object held, while a stored 0 stays 0.
    const Case cases[] = {
        {205, 2, 0, 3, 1}, {205, 1, 0, 1, 1}, {206, 2, 0, 2, 1}, {284, 0, 0, 0, 1},
        {285, 0, 0, 0, 0}, {285, 0, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVersion);
        cCharaDef old;
        old.m_byHitRangeKind = c.byRange;
        old.m_byInvincibleTint = c.byTint;
        cCharaDef chara = LoadFrom(WriteAtVersion(old, c.nVersion));
        EXPECT_EQ(c.byRangeLoaded, chara.m_byHitRangeKind);
        EXPECT_EQ(c.byTintLoaded, chara.m_byInvincibleTint);
    }
    // Graphic kind 3 has its index moved up by one in a file of version 218, so 5 loads as 6.
    cCharaDef shot;
    shot.m_byGraphicKind = 3;
    shot.m_wGraphicIndex = 5;
    EXPECT_EQ(6, LoadFrom(WriteAtVersion(shot, 218)).m_wGraphicIndex);
}

TEST_F(CharaDefTest, InheritanceCopiesExactlyTheSwitchedGroups)
{
    cCharaDef& source = m_vCommon[2];
    source.m_nMaxHp = 99;
    source.m_nMaxSp = 5;
    source.m_wCloneBaseX = 16;
    source.m_wCloneStepX = 32;
    source.m_byCloneMirrorX = 1;
    source.m_wCloneBaseY = 8;
    source.m_byActiveRange = 3;
    source.m_byActivateMode = 1;
    source.m_byGroupActivate = 1;
    source.m_vFlows.resize(1);
    source.m_vFlows[0].m_byTrigger = 4;

    cCharaDef chara;
    chara.m_byInheritSource = 1;
    chara.m_wInheritIndex = 2;
    // Four switches bring over seven members, as one switch can cover several. The source also
    // sets fields of groups left off, such as m_nMaxSp and m_wCloneBaseY, so copying too much
    // would show.
    for (size_t group : {7u, 23u, 32u, 36u}) chara.m_vInheritFlags[group] = 1;
    chara.ApplyInheritance();
    EXPECT_EQ(99, chara.m_nMaxHp);
    EXPECT_EQ(0, chara.m_nMaxSp);
    EXPECT_EQ(16, chara.m_wCloneBaseX);
    EXPECT_EQ(32, chara.m_wCloneStepX);
    EXPECT_EQ(1, chara.m_byCloneMirrorX);
    EXPECT_EQ(0, chara.m_wCloneBaseY);   // group 8
    EXPECT_EQ(3, chara.m_byActiveRange);
    EXPECT_EQ(1, chara.m_byActivateMode);
    EXPECT_EQ(0, chara.m_byGroupActivate);   // group 33
    ASSERT_EQ(1u, chara.m_vFlows.size());
    EXPECT_EQ(4, chara.m_vFlows[0].m_byTrigger);

    // Flows from an entry that has none: one default flow, which the validation
    // of a load then drops as empty.
    cCharaDef flowsOnly;
    flowsOnly.m_byInheritSource = 1;
    flowsOnly.m_wInheritIndex = 1;
    flowsOnly.m_vInheritFlags[36] = 1;
    flowsOnly.ApplyInheritance();
    ASSERT_EQ(1u, flowsOnly.m_vFlows.size());
    EXPECT_EQ(3, flowsOnly.m_vFlows[0].m_byKeyGap);
    // Switch 36 is still on in the written file, so the load inherits the default flow again. The
    // list ends up empty only because validation runs after inheritance.
    EXPECT_TRUE(LoadFrom(WriteAtCurrent(flowsOnly)).m_vFlows.empty());
}

TEST_F(CharaDefTest, ValidationRepairs)
{
    cCharaDef chara;
    chara.m_byKind = 0;
    chara.m_byCloneCount = 3;
    chara.m_byBlockChara = 1;
    chara.m_byGiant = 0;
    chara.m_byGraphicKind = 4;
    chara.m_wGraphicIndex = 3;
    chara.m_wAnimeSet = 1;
    chara.m_wCharaEffect = 1;
    chara.m_wDeathEffect = -1;
    chara.m_wEffect = 4;
    chara.m_byInheritSource = 1;
    chara.m_wInheritIndex = 3;
    chara.m_vFlows.resize(3);
    chara.m_vFlows[1].m_bySwitch = 2;   // the only one that holds something

    // Without a database in memory its indices are left alone.
    cCharaDef noDb = chara;
    noDb.Validate();
    EXPECT_EQ(3, noDb.m_wGraphicIndex);
    EXPECT_EQ(1, noDb.m_wAnimeSet);
    EXPECT_EQ(4, noDb.m_wEffect);
    EXPECT_EQ(1, noDb.m_byGiant);

    cFakeLimits limits;
    SetCommandLimits(&limits);
    // Writing validates the object itself first, which is why the checks below read chara and not
    // a loaded copy.
    const Bytes saved = WriteAtCurrent(chara);
    EXPECT_EQ(0, chara.m_byCloneCount);
    EXPECT_EQ(0, chara.m_byBlockChara);
    EXPECT_EQ(1, chara.m_byGiant);
    EXPECT_EQ(1, chara.m_wGraphicIndex);   // dedicated bitmaps fall back to 1
    EXPECT_EQ(0, chara.m_wAnimeSet);
    EXPECT_EQ(1, chara.m_wCharaEffect);
    EXPECT_EQ(0, chara.m_wDeathEffect);
    EXPECT_EQ(0, chara.m_wEffect);
    EXPECT_EQ(0, chara.m_byInheritSource);
    EXPECT_EQ(0, chara.m_wInheritIndex);
    // The empty flows before and after it are dropped, so the kept flow moves from index 1 to 0.
    ASSERT_EQ(1u, chara.m_vFlows.size());
    EXPECT_EQ(2, chara.m_vFlows[0].m_bySwitch);
    // Loading and saving a repaired definition must change nothing more, or files would drift with
    // each save.
    EXPECT_EQ(saved, WriteAtCurrent(*std::make_unique<cCharaDef>(LoadFrom(saved))));

    cCharaDef big;
    // 200 reads as -56, which is below the smallest giant scale of 1.
    big.m_byGiant = 200;   // negative as a signed byte
    big.m_byCloneCount = 2;
    big.Validate();
    EXPECT_EQ(1, big.m_byGiant);
    EXPECT_EQ(2, big.m_byCloneCount);   // computer-driven characters keep clones
}

TEST_F(CharaDefTest, CloneOffsets)
{
    cCharaDef chara;
    chara.m_wCloneBaseX = 16;
    chara.m_wCloneStepX = 32;
    chara.m_byCloneMirrorX = 1;
    chara.m_wCloneBaseY = -4;
    chara.m_wCloneStepY = 10;
    // Base plus index times step: 16 + 2 * 32 = 80, negated when the second argument is 1 and
    // mirroring is on. Y gives -4 + 2 * 10 = 16 either way.
    EXPECT_EQ(-80.0, chara.CloneOffsetX(2, 1));
    EXPECT_EQ(80.0, chara.CloneOffsetX(2, 0));
    EXPECT_EQ(16.0, chara.CloneOffsetX(0, 0));
    EXPECT_EQ(16.0, chara.CloneOffsetY(2, 1));   // no mirror on Y
}

TEST_F(CharaDefTest, EveryTruncationFailsCleanly)
{
    cCharaDef chara;
    chara.m_strName = "敵";
    chara.m_vConds.resize(1);
    chara.m_vFlows.resize(1);
    // A flow that holds nothing would be dropped on writing; the trigger keeps it, so the cuts
    // also fall inside a flow.
    chara.m_vFlows[0].m_byTrigger = 2;
    const Bytes whole = WriteAtCurrent(chara);
    // Starts at 4 so that the version is whole and the cut always falls in the body.
    for (size_t n = 4; n < whole.size(); ++n) {
        cRecordReader reader = cRecordReader::FromBytes(Bytes(whole.begin(), whole.begin() + n));
        cCharaDef loaded;
        loaded.Load(reader);
        EXPECT_FALSE(reader.Ok()) << n;
    }
}

} // namespace
} // namespace tv::test
