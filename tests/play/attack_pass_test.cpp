// The attack pass (shots against characters, body contacts, shot clashes), the kill
// pass, the hero's item pick-up by take rule, and summons with their place tests.
#include <gtest/gtest.h>

#include "play/attack_pass.h"
#include "play/chara_fixture.h"
#include "play/shot.h"
#include "play/shot_fire.h"
#include "play/summons.h"
#include "kernel/int32.h"

namespace tv::test {
namespace {

constexpr int kHit = 7, kKilled = 9;

class AttackTest : public cCharaTest {
protected:
    cStageWorld& Build(int nSubSteps = 1)
    {
        m_T.Stage().SetSpeedLevel(nSubSteps);
        m_T.Stage().m_nCharaShotW = m_T.Stage().m_nCharaShotH = 16;
        m_T.Stage().m_nHeroShotW = m_T.Stage().m_nHeroShotH = 16;
        m_T.Stage().m_nItemW = m_T.Stage().m_nItemH = 32;
        m_T.Stage().m_nCharaShotHitW = m_T.Stage().m_nCharaShotHitH = 32;
        m_T.Stage().m_nHeroShotHitW = m_T.Stage().m_nHeroShotHitH = 32;
        return m_T.Build();
    }
    cChara& Chara(int group, int bx, int by, int power = 0)
    {
        cCharaDef def = cTestWorld::CharaDef();
        def.m_byGroup = static_cast<uint8_t>(group);
        def.m_nPower = power;
        def.m_nMaxHp = 20;
        cChara& c = m_T.SetUpChara(def, bx, by);
        c.m_nHp = 20;
        c.m_bAppear = 1;
        c.m_bOnScreen = 1;
        return c;
    }
    // Characters of the group standing apart from the scene, so that the group's list
    // is long enough to be looked up by position.
    void Crowd(int group)
    {
        for (int i = 0; i < 10; ++i) Chara(group, 18, 1 + i);
    }
    // When the trigger fires on `on`, the flows move the others to its column.
    void MoveOnTrigger(const cChara& on, int code, std::vector<cChara*> moved)
    {
        m_Port.m_OnTrigger = [&on, code, moved](cCharaBase& c, int fired) {
            if (&c != &on || fired != code) return;
            for (cChara* m : moved) {
                m->m_dX = on.m_dX;
                m->ClampMoveX();
            }
        };
    }
    // A projectile of the group with its top-left corner at (x, y).
    cShot& ShotAt(cCharaBase& owner, int group, double x, double y, int power = 5)
    {
        cStageWorld& w = m_T.World();
        cEdShot part;
        part.m_byShooterGroup = 0;
        part.m_byGroup = static_cast<uint8_t>(group);
        part.m_nPower = power;
        part.m_byCount = 1;
        part.m_byFormation = 2;
        FireShotAction(w, owner, part);
        cShot& s = w.m_Shots.back();
        s.m_dX = x;
        s.m_dY = y;
        s.ClampShotX();
        s.ClampY(2, w.m_ScrollY);
        s.m_bOnScreen = 1;   // as the sub-step's activation finds it
        return s;
    }
    // A projectile of the group standing on the victim's shot rectangle.
    cShot& ShotOn(cCharaBase& owner, int group, const cCharaBase& victim, int power = 5)
    {
        return ShotAt(owner, group, victim.ShotRect().m_dLeft, victim.ShotRect().m_dTop, power);
    }
    // A shot that clashes with those of other groups, with that strength.
    cShot& ClashingShot(cCharaBase& owner, int group, double x, int strength)
    {
        cShot& s = ShotAt(owner, group, x, 96, 0);
        s.m_Def.m_byShotHit = 1;
        s.m_Def.m_byVanish = static_cast<uint8_t>(strength);
        return s;
    }
};

TEST_F(AttackTest, ShotsHitCharactersOfOtherGroups)
{
    struct Case {
        const char* what;
        int shotGroup, pierce, projectile;
        int hpAfterTwo;       // two passes
        bool shotStays;
    };
    const Case cases[] = {
        {"own group number", 2, 0, 1, 20, true},
        {"plain projectile", 0, 0, 1, 15, false},
        {"piercing projectile hits once", 0, 1, 1, 15, true},
        {"sword hits once and stays", 0, 0, 0, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cStageWorld& w = Build();
        cChara& owner = Chara(1, 3, 7);
        cChara& victim = Chara(2, 8, 7);
        cShot& s = ShotOn(owner, c.shotGroup, victim);
        s.m_Def.m_byPierce = static_cast<uint8_t>(c.pierce);
        s.m_bProjectile = c.projectile;
        m_T.Audio().m_SystemSounds.clear();
        EXPECT_EQ(0, AttackPass(w));
        EXPECT_EQ(0, AttackPass(w));
        EXPECT_EQ(c.hpAfterTwo, victim.m_nHp);
        EXPECT_EQ(c.shotStays ? 1u : 0u, w.m_Shots.size());
        EXPECT_EQ(c.shotStays ? 1u : 0u, w.m_Shots.Group(c.shotGroup).size());
        if (c.hpAfterTwo != 20) {
            EXPECT_EQ(std::vector<int>{kHit}, m_T.Audio().m_SystemSounds);
        }
        EXPECT_EQ(0, w.m_bInAttackPass);
    }
}

TEST_F(AttackTest, HitDetectionLevelLimitsShotsNotBodies)
{
    m_T.Stage().m_nAttackLevel = 1;
    cStageWorld& w = Build(2);
    w.m_AttackSteps = {0, 1};
    cChara& owner = Chara(1, 3, 7);
    cChara& victim = Chara(2, 8, 7);
    cChara& toucher = Chara(3, 8, 7, 1);
    ShotOn(owner, 0, victim);
    w.m_nSubStep = 1;
    AttackPass(w);
    EXPECT_EQ(19, victim.m_nHp);   // the body contact only
    EXPECT_EQ(1u, w.m_Shots.size());
    w.m_nSubStep = 2;
    AttackPass(w);
    EXPECT_EQ(14, victim.m_nHp);
    EXPECT_TRUE(w.m_Shots.empty());
    (void)toucher;
}

TEST_F(AttackTest, InvincibleModesAndShotsWithoutPower)
{
    struct Case {
        int mode, power, compat763b;
        bool trigger7;
        int hp;
    };
    const Case cases[] = {
        {2, 5, 0, false, 20},   // shots pass through
        {1, 0, 0, true, 20},    // touched: trigger 7, nothing dealt
        {0, 5, 0, true, 15},
        {0, 0, 1, true, 20},    // the old rule: a shot without power does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.power * 10 + c.compat763b);
        m_T.Compat().m_bCompat763b = c.compat763b;
        cStageWorld& w = Build();
        cChara& owner = Chara(1, 3, 7);
        cChara& victim = Chara(2, 8, 7);
        victim.m_Def.m_byInvincible = static_cast<uint8_t>(c.mode);
        ShotOn(owner, 0, victim, c.power);
        m_Port.m_Fired.clear();
        AttackPass(w);
        const std::vector<int> codes = m_Port.CodesOn(victim);
        EXPECT_EQ(c.trigger7, std::find(codes.begin(), codes.end(), TRIGGER_HIT_BY_SHOT) != codes.end());
        EXPECT_EQ(c.hp, victim.m_nHp);
    }
}

TEST_F(AttackTest, KilledByAShot)
{
    cStageWorld& w = Build();
    cChara& owner = Chara(1, 3, 7);
    cChara& victim = Chara(2, 8, 7);
    ShotOn(owner, 0, victim, 50);
    EXPECT_EQ(0, AttackPass(w));
    EXPECT_EQ(1, victim.Dead());
    EXPECT_EQ(std::vector<int>{kKilled}, m_T.Audio().m_SystemSounds);
}

TEST_F(AttackTest, ShotsHitTheHeroOfAnotherGroup)
{
    cStageWorld& w = Build();
    cCharaDef def = cTestWorld::CharaDef();
    def.m_byKind = 0;
    def.m_byGroup = 0;
    cHero& hero = m_T.SetUpHero(def, 8, 7);
    hero.m_nHp = 3;
    hero.m_bAppear = 1;
    hero.m_bOnScreen = 1;
    cChara& owner = Chara(1, 3, 7);
    ShotOn(owner, 1, hero, 50);
    EXPECT_EQ(2, AttackPass(w));   // the hero died
}

TEST_F(AttackTest, BodyContactsBetweenGroups)
{
    cStageWorld& w = Build();
    cChara& a = Chara(1, 8, 7, 3);
    cChara& b = Chara(2, 8, 7, 0);
    cChara& mate = Chara(1, 8, 7, 4);
    AttackPass(w);
    EXPECT_EQ(20, a.m_nHp);
    EXPECT_EQ(13, b.m_nHp);   // a and its mate, never each other
    EXPECT_EQ(20, mate.m_nHp);
    EXPECT_EQ((std::vector<int>{TRIGGER_TOUCH_CHARA, TRIGGER_DAMAGED, TRIGGER_TOUCH_CHARA, TRIGGER_DAMAGED}),
              m_Port.CodesOn(b));
    EXPECT_EQ(1, b.IsInvincibleTo(a.m_nObjectId));
    EXPECT_EQ((std::vector<int>{kHit, kHit}), m_T.Audio().m_SystemSounds);
    AttackPass(w);
    EXPECT_EQ(13, b.m_nHp);   // invincible to both for a while
}

// A trigger of one contact moves characters: the pairs after it are tested where they
// stand now, and those before it are not gone back to.
TEST_F(AttackTest, PairsAfterAMoveMadeByATriggerMeetWhereTheyStandNow)
{
    cStageWorld& w = Build();
    cChara& m = Chara(1, 8, 7);
    cChara& before = Chara(2, 2, 7);
    cChara& touched = Chara(2, 8, 7);
    cChara& after = Chara(2, 14, 7);
    Crowd(2);
    MoveOnTrigger(touched, TRIGGER_TOUCH_CHARA, {&before, &after});
    AttackPass(w);
    std::vector<const cCharaBase*> touchedBy;
    for (const FiredTrigger& f : m_Port.m_Fired)
        if (f.nCode == TRIGGER_TOUCH_CHARA && f.pChara == &m) touchedBy.push_back(f.pOther);
    EXPECT_EQ((std::vector<const cCharaBase*>{&touched, &after}), touchedBy);
}

TEST_F(AttackTest, AShotMeetsTheCharactersATriggerMovedOntoItAfterItsHit)
{
    cStageWorld& w = Build();
    cChara& owner = Chara(1, 3, 11);
    cChara& before = Chara(2, 1, 7);
    cChara& hit = Chara(2, 8, 7);
    cChara& after = Chara(2, 15, 7);
    Crowd(2);
    cShot& s = ShotOn(owner, 0, hit);
    s.m_Def.m_byPierce = 1;
    MoveOnTrigger(hit, TRIGGER_HIT_BY_SHOT, {&before, &after});
    EXPECT_EQ(0, AttackPass(w));
    EXPECT_EQ(20, before.m_nHp);
    EXPECT_EQ(15, hit.m_nHp);
    EXPECT_EQ(15, after.m_nHp);
}

TEST_F(AttackTest, ShotClashMatrix)
{
    struct Case {
        int clashO, clashP, strengthO, strengthP;
        bool oStays, pStays;
    };
    const Case cases[] = {
        {1, 1, 3, 3, false, false}, {1, 1, 2, 5, false, true}, {1, 1, 5, 2, true, false},
        {1, 0, 9, 1, false, true},  {0, 1, 1, 9, true, false}, {0, 0, 1, 1, true, true},
        {1, 1, 200, 1, false, true},   // strengths are signed bytes: 200 is -56
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clashO * 1000 + c.clashP * 100 + c.strengthO * 10 + c.strengthP);
        cStageWorld& w = Build();
        cChara& owner = Chara(1, 3, 7);
        cChara& spot = Chara(5, 9, 3);
        cShot& o = ShotOn(owner, 0, spot, 0);
        cShot& p = ShotOn(owner, 1, spot, 0);
        o.m_Def.m_byShotHit = static_cast<uint8_t>(c.clashO);
        p.m_Def.m_byShotHit = static_cast<uint8_t>(c.clashP);
        o.m_Def.m_byVanish = static_cast<uint8_t>(c.strengthO);
        p.m_Def.m_byVanish = static_cast<uint8_t>(c.strengthP);
        spot.m_bAppear = 0;
        AttackPass(w);
        EXPECT_EQ(c.oStays ? 1u : 0u, w.m_Shots.Group(0).size());
        EXPECT_EQ(c.pStays ? 1u : 0u, w.m_Shots.Group(1).size());
        EXPECT_EQ(w.m_Shots.Group(0).size() + w.m_Shots.Group(1).size(), w.m_Shots.size());
    }
}

// The shots of one group meet those of the other in list order, each where it stands
// now: one taken out by a clash no longer clashes with the later shots, and a shot
// moved since the last pass clashes where it went.
TEST_F(AttackTest, ClashesTakeTheShotsInListOrderWhereTheyStand)
{
    cStageWorld& w = Build();
    cChara& owner = Chara(1, 3, 11);
    cShot& strong = ClashingShot(owner, 0, 56, 5);
    cShot& weak = ClashingShot(owner, 0, 60, 1);
    ClashingShot(owner, 1, 70, 3);   // in the next column of 64 dots, meeting both
    // The rest of the other group's shots, apart, so that its list is looked up by place.
    std::vector<cShot*> apart;
    for (int i = 0; i < 10; ++i) apart.push_back(&ClashingShot(owner, 1, 400 + 20 * i, 9));
    AttackPass(w);
    EXPECT_EQ((ShotRefList{&strong, &weak}), w.m_Shots.Group(0));
    EXPECT_EQ(ShotRefList(apart.begin(), apart.end()), w.m_Shots.Group(1));

    apart[3]->m_dX = 73;   // meets the weak shot only
    apart[3]->ClampShotX();
    AttackPass(w);
    EXPECT_EQ((ShotRefList{&strong}), w.m_Shots.Group(0));
    EXPECT_EQ(10u, w.m_Shots.Group(1).size());
}

TEST_F(AttackTest, DiscardedShotsGoAfterTheShotPart)
{
    cStageWorld& w = Build();
    cChara& owner = Chara(1, 3, 7);
    cChara& victim = Chara(2, 8, 7);
    cShot& s = ShotOn(owner, 0, victim);
    w.m_Shots.Discard(s);
    AttackPass(w);
    EXPECT_EQ(20, victim.m_nHp);
    EXPECT_TRUE(w.m_Shots.empty());
    EXPECT_TRUE(owner.m_ShotLinks.empty());
}

TEST_F(AttackTest, KillPassRemovesVanishedAndKilledCharacters)
{
    cStageWorld& w = Build();
    cChara& gone = Chara(1, 3, 7);
    cChara& killed = Chara(1, 5, 7);
    cChara& stays = Chara(1, 7, 7);
    gone.m_bVanish = 1;
    killed.m_nHp = 0;
    EXPECT_EQ(0, CheckKills(w));
    ASSERT_EQ(1u, w.m_CharaList.size());
    EXPECT_EQ(&stays, &w.m_CharaList.front());
    EXPECT_EQ(std::list<cCharaBase*>{&stays}, w.m_CharaGroups[1]);
}

class ItemPassTest : public AttackTest {
protected:
    void SetUp() override
    {
        AttackTest::SetUp();
        Build();
        m_T.World().m_ApplyItem = [this](cItem& item, cHero&) {
            m_Taken.push_back(item.m_nObjectId);
            return 0;
        };
        cHero& hero = m_T.SetUpHero(cTestWorld::CharaDef(), 8, 7);
        m_pHero = &hero;
    }
    cItem& Item(int rule)
    {
        cStageWorld& w = m_T.World();
        cItemDef def;
        def.m_byTakeRule = static_cast<uint8_t>(rule);
        cItem item;
        item.Setup(w, 0, def, 0);
        item.PlaceAtCell(w, 8, 7);
        item.m_bAppear = 1;
        w.m_Items.push_back(item);
        return w.m_Items.back();
    }
    void HeroOn(const cItem& item, bool on)
    {
        HitRect& r = m_pHero->m_ItemRect;
        r.m_dLeft = on ? item.m_dX : item.m_dX2 + 10;
        r.m_dTop = item.m_dY;
        r.m_dRight = r.m_dLeft + 8;
        r.m_dBottom = r.m_dTop + 8;
    }
    std::vector<int32_t> m_Taken;
    cHero* m_pHero = nullptr;
};

TEST_F(ItemPassTest, TakeRules)
{
    cStageWorld& w = m_T.World();
    cItem& once = Item(0);
    const int32_t onceId = once.m_nObjectId;
    HeroOn(once, true);
    EXPECT_EQ(0, HeroItemPass(w, *m_pHero));
    EXPECT_EQ(std::vector<int32_t>{onceId}, m_Taken);
    EXPECT_TRUE(w.m_Items.empty());

    cItem& never = Item(2);
    HeroOn(never, true);
    HeroItemPass(w, *m_pHero);
    EXPECT_EQ(1u, m_Taken.size());
    w.m_Items.clear();

    cItem& perContact = Item(1);
    const int32_t id = perContact.m_nObjectId;
    HeroOn(perContact, true);
    HeroItemPass(w, *m_pHero);
    HeroItemPass(w, *m_pHero);   // still touching: not again
    EXPECT_EQ(2u, m_Taken.size());
    HeroOn(perContact, false);
    HeroItemPass(w, *m_pHero);
    HeroOn(perContact, true);
    HeroItemPass(w, *m_pHero);   // left for a sub-step, then back
    EXPECT_EQ((std::vector<int32_t>{onceId, id, id}), m_Taken);
    EXPECT_EQ(1u, w.m_Items.size());
}

TEST_F(ItemPassTest, ItemSetUpScalesUnlessHeld)
{
    cStageWorld& w = m_T.World();
    cItemDef def;
    def.m_byGiant = 0;
    cItem a;
    a.Setup(w, 0, def, 0);
    EXPECT_EQ(1, def.m_byGiant);   // 0 became 1 in the definition
    EXPECT_EQ(32, a.m_nW);
    def.m_byGiant = 2;
    cItem big, held;
    big.Setup(w, 0, def, 0);
    held.Setup(w, 0, def, 1);
    EXPECT_EQ(64, big.m_nW);
    EXPECT_EQ(32, held.m_nW);
    EXPECT_EQ(1, held.m_bAppear);
    a.PlaceAtCell(w, 2, 3);
    EXPECT_DOUBLE_EQ((2 + 10) * 32 + 0.5, a.m_dX);
    EXPECT_DOUBLE_EQ((3 + 10) * 32, a.m_dY);
}

class SummonTest : public AttackTest {};

TEST_F(SummonTest, PaletteByteZeroIsTheCommonPaletteOneTheStages)
{
    cStageWorld& w = Build();
    cBlockDef cb, sb;
    cb.m_wGraphicIndex = 11;
    sb.m_wGraphicIndex = 22;
    cItemDef ci, si;
    ci.m_wGraphicIndex = 33;
    si.m_wGraphicIndex = 44;
    cCharaDef cc = cTestWorld::CharaDef(), sc = cTestWorld::CharaDef();
    cc.m_wGraphicIndex = 55;
    sc.m_wGraphicIndex = 66;
    m_T.Palette().m_vBlocks = {cb};
    m_T.Palette().m_vItems = {ci};
    m_T.Palette().m_vCharas = {cc};
    m_T.Stage().m_PaletteBlocks = {sb};
    m_T.Stage().m_PaletteItems = {si};
    m_T.Stage().m_PaletteCharas = {sc};
    struct Case { uint8_t nPalette; int nBlock, nItem, nChara; };
    const Case cases[] = {{0, 11, 33, 55}, {1, 22, 44, 66}};
    for (const Case& c : cases) {
        cEdShot part;
        part.m_bySummonPalette = c.nPalette;
        part.m_wSummonIndex = 0;
        ASSERT_NE(nullptr, SummonBlockDef(w, part));
        ASSERT_NE(nullptr, SummonItemDef(w, part));
        ASSERT_NE(nullptr, SummonCharaDef(w, part));
        EXPECT_EQ(c.nBlock, SummonBlockDef(w, part)->m_wGraphicIndex) << int(c.nPalette);
        EXPECT_EQ(c.nItem, SummonItemDef(w, part)->m_wGraphicIndex) << int(c.nPalette);
        EXPECT_EQ(c.nChara, SummonCharaDef(w, part)->m_wGraphicIndex) << int(c.nPalette);
        part.m_wSummonIndex = 1;   // past the list
        EXPECT_EQ(nullptr, SummonItemDef(w, part));
    }
}

TEST_F(SummonTest, SwitchOnceBlocksAndTheReplacedList)
{
    m_T.PlaceBlock(8, 5, BLOCK_SOLID).m_wGraphicIndex = 3;
    cStageWorld& w = Build();
    cBlockDef wall;
    wall.m_wGraphicIndex = 7;
    cEdShot part;
    part.m_byBlockMode = 2;
    const double x = (8 + 10) * 32, y = (5 + 10) * 32;
    SummonBlock(w, x, y, part, wall);
    EXPECT_EQ(0, m_T.Cell(8, 5).m_wGraphicIndex);   // the live block was switched off
    ASSERT_EQ(1u, w.m_ReplacedCells.size());
    SummonBlock(w, x, y, part, wall);
    EXPECT_EQ(0, m_T.Cell(8, 5).m_wGraphicIndex);   // once only
    // The summon action empties the list first, so a retried attempt plays as recorded.
    w.m_ReplacedCells.push_back(12345);
    SummonBlock(w, x + 64, y, part, wall);
    EXPECT_EQ(7, m_T.Cell(10, 5).m_wGraphicIndex);   // an empty cell gets the block
    EXPECT_EQ(3u, w.m_ReplacedCells.size());
}

// A block summoned onto a cell outside the map (border band included) changes nothing:
// not the edge cell, not a cell of the next or the previous row. The edge cells
// themselves take it.
TEST_F(SummonTest, BlockCellsOutsideTheMapChangeNothing)
{
    const cStageWorld& w = Build();
    const int nCellsX = w.m_ScrollX.m_nCells, nCellsY = w.m_ScrollY.m_nCells, nShift = w.m_ScrollX.m_nShift;
    ASSERT_GT(1 << nShift, nCellsX);   // the rows have unused cells at their end
    const double y = 5 * 32;
    struct Case { double x, y; int cx, cy; };   // cx -1: no cell changes
    const Case cases[] = {
        {-48, y, -1, 0},                          // the column left of the map: the row above's end
        {nCellsX * 32.0, y, -1, 0},               // right of the map, in the row's unused end
        {(1 << nShift) * 32.0, y, -1, 0},        // the next row's first cell
        {-5000, y, -1, 0},
        {1e9, y, -1, 0},
        {100, -48, -1, 0},
        {100, nCellsY * 32.0, -1, 0},
        {-17, y, 0, 5},                           // rounds onto the first column
        {(nCellsX - 1) * 32.0, y, nCellsX - 1, 5},
        {100, (nCellsY - 1) * 32.0, 3, nCellsY - 1},
    };
    cBlockDef wall;
    wall.m_wGraphicIndex = 7;
    cEdShot part;
    for (const Case& c : cases) {
        cStageWorld& fresh = Build();
        SummonBlock(fresh, c.x, c.y, part, wall);
        std::vector<size_t> changed;
        for (size_t i = 0; i < fresh.m_BlockMap.size(); ++i)
            if (fresh.m_BlockMap.Def(static_cast<int>(i)).m_wGraphicIndex != 0) changed.push_back(i);
        std::vector<size_t> expected;
        if (c.cx >= 0) expected.push_back(static_cast<size_t>(c.cx + (c.cy << nShift)));
        EXPECT_EQ(changed, expected) << c.x << ", " << c.y;
    }
}

TEST_F(SummonTest, RefusedBlockOverTheHeroAndItsGrace)
{
    cStageWorld& w = Build();
    cHero& hero = m_T.SetUpHero(cTestWorld::CharaDef(), 8, 7);
    cBlockDef wall;
    wall.m_wGraphicIndex = 7;
    cEdShot part;
    part.m_byNoBlockOnHero = 1;
    const int cx = DoubleToInt(hero.m_dX + 4) >> 5, cy = DoubleToInt(hero.m_dY + 4) >> 5;
    SummonBlock(w, cx * 32, cy * 32, part, wall);
    const int index = cx + (cy << w.m_ScrollX.m_nShift);
    EXPECT_EQ(0, w.m_BlockMap.Def(index).m_wGraphicIndex);
    EXPECT_EQ(2, hero.m_nGraceSteps);
    part.m_byNoBlockOnHero = 0;
    hero.m_nGraceSteps = 0;
    SummonBlock(w, cx * 32, cy * 32, part, wall);
    EXPECT_EQ(7, w.m_BlockMap.Def(index).m_wGraphicIndex);
    EXPECT_EQ(2, hero.m_nGraceSteps);
}

TEST_F(SummonTest, SummonedCharactersWithClonesAndPlaceTests)
{
    m_T.PlaceBlock(12, 7, BLOCK_SOLID);
    cStageWorld& w = Build();
    cCharaDef def = cTestWorld::CharaDef();
    def.m_byCloneCount = 1;
    cCharaDef lone = cTestWorld::CharaDef();
    m_T.Stage().m_PaletteCharas = {cCharaDef(), def, lone};
    cChara& owner = Chara(1, 3, 7);
    cEdShot part;
    part.m_bySummonPalette = 1;   // the stage's palette
    part.m_wSummonIndex = 1;
    part.m_byGroupFrom = 2;
    part.m_byGroup = 4;
    part.m_byLifeLimit = 1;
    part.m_wLife = 10;
    part.m_byCount = 1;
    part.m_byFormation = 2;
    const int32_t ids = w.m_nNextCharaId;
    SummonCharaAction(w, owner, part);
    ASSERT_EQ(3u, w.m_CharaList.size());
    EXPECT_EQ(2u, w.m_CharaGroups[4].size());
    EXPECT_EQ(ids + 2, w.m_nNextCharaId);
    EXPECT_EQ(60, w.m_CharaList.back().m_nLife);
    EXPECT_EQ(&owner, w.m_CharaList.back().m_pParent);
    // Deep inside a wall: no spot is free, no id is used.
    part.m_wSummonIndex = 2;
    SummonChara(w, (12 + 10) * 32, (7 + 10) * 32, 4, 0, part, lone, &owner);
    EXPECT_EQ(3u, w.m_CharaList.size());
    EXPECT_EQ(ids + 2, w.m_nNextCharaId);
    // One dot into the wall's left side: it moves one dot left.
    const double x = (12 + 10) * 32 - 32 + 1 - w.m_CharaList.back().m_nDispOffX;
    SummonChara(w, x, (7 + 10) * 32 - w.m_CharaList.back().m_nDispOffY, 4, 0, part, lone, &owner);
    ASSERT_EQ(4u, w.m_CharaList.size());
    EXPECT_LE(w.m_CharaList.back().m_dX2, (12 + 10) * 32 - 1);
    // A summon index beyond the palette does nothing.
    part.m_wSummonIndex = 3;
    SummonCharaAction(w, owner, part);
    EXPECT_EQ(4u, w.m_CharaList.size());
}

} // namespace
} // namespace tv::test
