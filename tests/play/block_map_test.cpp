#include "play/block_map.h"

#include <gtest/gtest.h>

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

#include "play/obj_base.h"
#include "play/play_geometry.h"
#include "screens/system_data.h"
#include "kernel/close_request.h"
#include "support/logged_fixture.h"

namespace tv {
namespace {

// Nothing but the map changes a cell: it hands cells and definitions out read-only, a
// cell has no member anyone else may set, and a map is never replaced whole (which
// would leave its serial behind).
template <class M>
concept WritesThroughCell = requires(M& m, BlockCell c) { m.Cell(0) = c; };
template <class C>
concept SetsCellDefinition = requires(C& c) { c.m_uDef = 1u; };
template <class C>
concept SetsCellLatch = requires(C& c) { c.m_uLatch = 1u; };
static_assert(std::is_same_v<decltype(std::declval<cBlockMap&>().Cell(0)), const BlockCell&>);
static_assert(std::is_same_v<decltype(std::declval<cBlockMap&>().Def(0)), const cBlockDef&>);
static_assert(std::is_same_v<decltype(std::declval<BlockCellRef&>().Def()), const cBlockDef&>);
static_assert(!WritesThroughCell<cBlockMap>);
static_assert(!SetsCellDefinition<BlockCell> && !SetsCellLatch<BlockCell>);
static_assert(!std::is_copy_assignable_v<cBlockMap> && !std::is_move_assignable_v<cBlockMap>);
static_assert(!std::is_copy_constructible_v<cBlockMap>);

std::vector<int> g_Fired;
bool g_bCondsHold = true;

// Records the triggers and answers the condition lists as the test says.
class cRecordingReactions final : public cBlockReactions {
public:
    bool BlockConditionsHold(const cBlockDef&, bool) override { return g_bCondsHold; }
    void FireTrigger(cObjBase&, int n) override { g_Fired.push_back(n); }
};
cRecordingReactions g_Reactions;

// A hero or character as the block tests see it, with the landing and ceiling
// reactions the characters have.
class cTestBody : public cObjBase, public cBlockBody {
public:
    cTestBody(const ScrollAxis& x, const ScrollAxis& y) : m_X(x), m_Y(y) {}
    using cObjBase::Setup;
    cObjBase& Obj() override { return *this; }
    int GiantScale() const override { return m_nScale; }
    int ClampMoveX() override { return ClampX(2, m_X); }
    int ClampMoveY() override { return ClampY(2, m_Y); }
    void LandOnBlock() override
    {
        m_dVY = m_dCarryVY = 0;
        m_bHitBottom = 1;
        m_nNoGroundSteps = 0;
        m_bAirborne = 0;
        PushOntoBlockTop(*this);
        ClampMoveY();
        for (int t : {9, 13, 15}) g_Reactions.FireTrigger(*this, t);
    }
    void HitCeiling() override
    {
        m_dVY = m_dCarryVY = 0;
        m_bHitTop = 1;
        PushBelowBlock(*this);
        ClampMoveY();
        for (int t : {9, 13, 14}) g_Reactions.FireTrigger(*this, t);
    }
    void RefreshScreenRect() override { UpdateScreenRect(m_X, m_Y); }
    void OnHeroFallDelay() override { ++m_nFallCalls; }

    void Put(double x, double y)
    {
        m_dX = x;
        m_dY = y;
        ClampMoveX();
        ClampMoveY();
    }

    int m_nScale = 1;
    int m_nFallCalls = 0;
    const ScrollAxis& m_X;
    const ScrollAxis& m_Y;
};

// A 4 x 4-block stage: the stage proper is cells 10..13 (dots 320..447) on both axes.
class BlockMapTest : public test::cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        test::cLoggedGameRootFixture::SetUp();
        g_Fired.clear();
        g_bCondsHold = true;
        g_SystemData.m_bCompat677 = 0;
        g_SystemData.m_bCompat793 = 0;
        m_Stage = test::TinyStage(4, 4);
    }
    void TearDown() override
    {
        g_SystemData.m_bCompat677 = 0;
        g_SystemData.m_bCompat793 = 0;
        test::cLoggedGameRootFixture::TearDown();
    }
    void Build()
    {
        SetUpScrollAxes(m_X, m_Y, m_Stage);
        m_X.m_dPos = 0;
        m_Y.m_dPos = 0;
        ASSERT_TRUE(m_Map.Build(m_Stage, m_X, m_Y));
    }
    // A 16 x 24 walker of the given kind.
    cTestBody Body(int kind)
    {
        cTestBody b(m_X, m_Y);
        b.Setup(1, kind, 0, 3, 0, nullptr, 0, 0, 0, 16, 24, 32, 32, 1, 0, 0);
        return b;
    }
    cBlockWorld World() { return cBlockWorld(m_Map, m_X, m_Y, 1, 8, g_SystemData); }
    BlockCellRef CellAt(int cx, int cy) { return m_Map.Ref(cx + (cy << m_X.m_nShift)); }

    cStageData m_Stage;
    ScrollAxis m_X, m_Y;
    cBlockMap m_Map{g_Reactions};
};

TEST_F(BlockMapTest, LayoutBorderPitchAndPlacementCells)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1),   test::PlacedBlock(-1, 0, 1),  test::PlacedBlock(4, 0, 1),
                        test::PlacedBlock(0, 4, 2),   test::PlacedBlock(-10, -10, 1), test::PlacedBlock(13, 13, 1),
                        test::PlacedBlock(-11, 0, 1), test::PlacedBlock(14, 0, 1),  test::PlacedBlock(0, 14, 1)};
    Build();
    EXPECT_EQ(32, m_X.m_nPitch);
    ASSERT_EQ(24u * 32u, m_Map.size());
    cBlockWorld w = World();
    EXPECT_EQ(11 + (12 << 5), w.CellIndexAtDot(352, 384));
    EXPECT_EQ(1, m_Map.Def(11 + (12 << 5)).m_byHit);
    size_t placed = 0;
    for (int i = 0; i < static_cast<int>(m_Map.size()); ++i) {
        if (m_Map.Def(i).m_byHit != 0) ++placed;
        else EXPECT_EQ(0, m_Map.Def(i).m_wGraphicIndex);
    }
    // The border band takes placements too; only the three outside the map are dropped.
    EXPECT_EQ(6u, placed);
    EXPECT_EQ(1, m_Map.Def(9 + (10 << 5)).m_byHit);
    EXPECT_EQ(2, m_Map.Def(10 + (14 << 5)).m_byHit);
    EXPECT_EQ(1, m_Map.Def(0).m_byHit);
    EXPECT_EQ(1, m_Map.Def(23 + (23 << 5)).m_byHit);
    EXPECT_NE(std::string::npos,
              Report().find("3 block placements lie outside the map and were dropped (the first at -11, 0)\n"));
    // Cells beyond the map read the border band, never past the map or across rows.
    EXPECT_EQ(w.CellIndex(0, 23), w.CellIndex(-3, 500));
    EXPECT_EQ(w.CellIndex(23, 5), w.CellIndex(40, 5));
    EXPECT_EQ(0, w.Answer(w.CellIndexAtDot(100000, -100000), 0));
}

TEST_F(BlockMapTest, AnswerOfACellPerGroup)
{
    const struct { uint8_t answer; int8_t passGroup; bool conds, holds; int group, want; } cases[] = {
        {1, -1, false, true, 3, 1},
        {2, -1, false, true, 3, 2},
        {0, -1, false, true, 3, 0},
        {1, 3, false, true, 3, 0},     // its group passes, solid or deadly
        {2, 3, false, true, 3, 0},
        {2, 3, false, true, 4, 2},
        {1, -1, true, true, 3, 1},     // condition list holds
        {2, -1, true, false, 3, 0},    // condition list fails: passes
        {1, -1, false, false, 3, 1},   // no list: never asked
        {200, -1, false, true, 3, -56}, // a signed byte: weaker than passing
    };
    Build();
    for (const auto& c : cases) {
        cBlockDef block = test::PlacedBlock(0, 0, c.answer, c.passGroup);
        if (c.conds) block.m_vConds.resize(1);
        m_Map.SetCell(5, m_Map.CellOf(block));
        g_bCondsHold = c.holds;
        EXPECT_EQ(c.want, m_Map.Answer(5, c.group)) << int(c.answer) << " " << int(c.passGroup);
    }
}

// A map asks the reactions it was made with and no others: those of another map, or
// of whichever stage runs, hear nothing of it.
TEST_F(BlockMapTest, EachMapAsksTheReactionsItWasMadeWith)
{
    struct cOwn final : cBlockReactions {
        bool BlockConditionsHold(const cBlockDef&, bool bLatched) override
        {
            m_Latches.push_back(bLatched);
            return false;
        }
        void FireTrigger(cObjBase&, int n) override { m_Fired.push_back(n); }
        std::vector<bool> m_Latches;
        std::vector<int> m_Fired;
    } own;
    cBlockMap other(own);
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1)};
    m_Stage.m_Blocks[0].m_vConds.resize(1);
    Build();
    ASSERT_TRUE(other.Build(m_Stage, m_X, m_Y));
    const int cell = 11 + (12 << 5);
    EXPECT_EQ(BLOCK_PASS, other.Answer(cell, 3));   // its own reactions: the list fails
    EXPECT_EQ(BLOCK_SOLID, m_Map.Answer(cell, 3));  // the fixture's: it holds, and latches
    EXPECT_EQ(BLOCK_SOLID, m_Map.Answer(cell, 3));
    EXPECT_TRUE(m_Map.Cell(cell).Latched());
    EXPECT_FALSE(other.Cell(cell).Latched());
    EXPECT_EQ(std::vector<bool>{false}, own.m_Latches);
    // A wall met through the other map fires its triggers there only.
    other.SetCell(cell, other.CellOf(test::PlacedBlock(0, 0, 1)));
    cTestBody b = Body(1);
    b.Put(340, 365);   // right edge 355, in the wall's column
    EXPECT_EQ(0, cBlockWorld(other, m_X, m_Y, 1, 8, g_SystemData).BlockTestRight(b));
    EXPECT_EQ((std::vector<int>{9, 10, 12}), own.m_Fired);
    EXPECT_TRUE(g_Fired.empty());
}

TEST_F(BlockMapTest, WalkerLandsOnABlock)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1)};   // dots 352..383 x 384..415
    Build();
    cBlockWorld w = World();
    for (int kind : {0, 1}) {
        g_Fired.clear();
        cTestBody b = Body(kind);
        b.Put(356, 365);   // feet 5 dots into the block
        b.m_dVY = 2;
        EXPECT_EQ(0, w.BlockTestY(b));
        EXPECT_DOUBLE_EQ(360, b.m_dY);
        EXPECT_DOUBLE_EQ(383, b.m_dY2);
        EXPECT_DOUBLE_EQ(0, b.m_dVY);
        EXPECT_EQ(1, b.m_bHitBottom);
        EXPECT_EQ(CellAt(11, 12), b.m_pFloorBlock);
        EXPECT_EQ(CellAt(11, 12), b.m_pFloorCell);
        EXPECT_EQ((std::vector<int>{9, 13, 15}), g_Fired);
    }
}

TEST_F(BlockMapTest, WallsFromEitherSideAndTheCeiling)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1), test::PlacedBlock(1, 1, 1)};
    Build();
    cBlockWorld w = World();

    cTestBody right = Body(1);
    right.Put(340, 390);      // right edge 355 inside the block at 352
    right.m_dVX = 3;
    right.m_dCarryVX = 2;
    EXPECT_EQ(0, w.BlockTestX(right));
    EXPECT_DOUBLE_EQ(351, right.m_dX2);
    EXPECT_EQ(1, right.m_bHitRight);
    EXPECT_EQ(1, right.m_nWallSide);
    EXPECT_DOUBLE_EQ(0, right.m_dCarryVX);
    EXPECT_EQ((std::vector<int>{9, 10, 12}), g_Fired);

    g_Fired.clear();
    cTestBody left = Body(1);
    left.Put(383, 390);       // left edge on the block's last column
    left.m_dVX = -3;
    EXPECT_EQ(0, w.BlockTestX(left));
    EXPECT_DOUBLE_EQ(384, left.m_dX);
    EXPECT_EQ(1, left.m_bHitLeft);
    EXPECT_EQ(0, left.m_nWallSide);
    EXPECT_EQ((std::vector<int>{9, 10, 11}), g_Fired);

    g_Fired.clear();
    m_Stage.m_Blocks = {test::PlacedBlock(1, 1, 1)};   // dots 352..383 x 352..383
    Build();
    cTestBody head = Body(0);
    head.Put(356, 380);
    head.m_dVY = -4;
    EXPECT_EQ(0, w.BlockTestY(head));
    EXPECT_DOUBLE_EQ(384, head.m_dY);
    EXPECT_EQ(1, head.m_bHitTop);
    EXPECT_EQ((std::vector<int>{9, 13, 14}), g_Fired);
}

TEST_F(BlockMapTest, DeadlyBlocksKillTheHeroAndStopCharacters)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 2)};
    Build();
    cBlockWorld w = World();
    cTestBody hero = Body(0);
    hero.Put(340, 390);
    hero.m_dVX = 1;
    EXPECT_EQ(2, w.BlockTestX(hero));
    EXPECT_DOUBLE_EQ(340, hero.m_dX);
    EXPECT_TRUE(g_Fired.empty());

    cTestBody chara = Body(1);
    chara.Put(340, 390);
    chara.m_dVX = 1;
    EXPECT_EQ(0, w.BlockTestX(chara));
    EXPECT_DOUBLE_EQ(351, chara.m_dX2);
    EXPECT_EQ((std::vector<int>{9, 10, 12}), g_Fired);

    // Its own group passes the deadly block.
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 2, 3)};
    Build();
    cTestBody member = Body(0);
    member.Put(340, 390);
    EXPECT_EQ(0, w.BlockTestBothX(member));
    EXPECT_DOUBLE_EQ(340, member.m_dX);
}

TEST_F(BlockMapTest, FliersByBlockMode)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1)};
    Build();
    cBlockWorld w = World();
    cTestBody through = Body(1);
    through.SetMoveKind(MOVEKIND_FLY_THROUGH);
    through.Put(356, 390);
    EXPECT_EQ(0, w.BlockTestX(through));
    EXPECT_EQ(0, w.BlockTestBothY(through));
    EXPECT_EQ(0, w.IsPlaceOccupied(through, {}));
    EXPECT_DOUBLE_EQ(356, through.m_dX);
    EXPECT_DOUBLE_EQ(390, through.m_dY);

    cTestBody deadly = Body(1);
    deadly.SetMoveKind(MOVEKIND_FLY_DEADLY);
    deadly.Put(340, 390);
    EXPECT_EQ(2, w.BlockTestX(deadly));
    EXPECT_DOUBLE_EQ(340, deadly.m_dX);
    EXPECT_TRUE(g_Fired.empty());
}

TEST_F(BlockMapTest, RisingWalkerPassesAFloorUnlessTheOldSwitchIsOn)
{
    // A floor under the feet and a block over the head.
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1), test::PlacedBlock(1, 0, 1)};
    Build();
    cBlockWorld w = World();
    cTestBody b = Body(1);
    b.Put(356, 365);     // feet in row 12, head at 365 in row 11 (empty)
    b.m_dVY = -3;
    EXPECT_EQ(0, w.BlockTestDown(b));
    EXPECT_DOUBLE_EQ(365, b.m_dY);
    EXPECT_EQ(0, b.m_bHitBottom);

    cTestBody tall = Body(1);
    tall.m_nH = tall.m_nBaseH = 60;
    tall.Put(356, 350);  // head in row 10 (solid), feet in row 12 (solid)
    tall.m_dVY = -3;
    EXPECT_EQ(0, w.BlockTestBothY(tall));
    EXPECT_DOUBLE_EQ(350, tall.m_dY);   // the ceiling was skipped as well
    EXPECT_EQ(0, tall.m_bHitTop);

    g_SystemData.m_bCompat677 = 1;
    EXPECT_EQ(0, w.BlockTestDown(b));
    EXPECT_DOUBLE_EQ(360, b.m_dY);
    EXPECT_EQ(1, b.m_bHitBottom);
}

TEST_F(BlockMapTest, GiantsSampleMorePointsAlongASide)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1)};   // row 12: dots 384..415
    Build();
    cBlockWorld w = World();
    cTestBody b = Body(1);   // base height 24: samples every 23 dots
    b.Put(356, 340);
    b.m_nScale = 1;
    EXPECT_EQ(0, w.Answer(w.FindBlockInSpan(b, 356, 340, 356, 400), 3));
    b.m_nScale = 2;          // 340, 363, 386
    EXPECT_EQ(w.CellIndex(11, 12), w.FindBlockInSpan(b, 356, 340, 356, 400));
    b.m_nScale = -1;
    EXPECT_EQ(0, w.FindBlockInSpan(b, 356, 340, 356, 400));
    // Neither vertical nor horizontal: cell 0.
    b.m_nScale = 1;
    EXPECT_EQ(0, w.FindBlockInSpan(b, 356, 390, 370, 400));
}

TEST_F(BlockMapTest, FloorPickStrongestThenNearestTheCentre)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1), test::PlacedBlock(2, 2, 2)};
    Build();
    cBlockWorld w = World();
    cTestBody c = Body(1);
    c.Put(376, 370);     // feet at 393 over cells 11 (solid) and 12 (deadly)
    EXPECT_EQ(w.CellIndex(12, 12), w.FindBlockInSpan(c, 376, 393, 391, 393));

    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1), test::PlacedBlock(2, 2, 1)};
    Build();
    cTestBody hero = Body(0);   // samples 376, 384, 391 around the centre 383
    hero.Put(376, 365);
    hero.m_dVY = 1;
    EXPECT_EQ(0, w.BlockTestDown(hero));
    EXPECT_EQ(CellAt(12, 12), hero.m_pFloorBlock);
    EXPECT_DOUBLE_EQ(383, hero.m_dY2);
}

TEST_F(BlockMapTest, GroundGraceBeforeFalling)
{
    Build();
    cBlockWorld w = World();
    cTestBody hero = Body(0);
    hero.Put(356, 365);
    for (int i = 0; i < 7; ++i) w.BlockTestDown(hero);
    EXPECT_EQ(0, hero.m_bAirborne);
    EXPECT_FALSE(hero.m_pFloorBlock);
    w.BlockTestDown(hero);
    EXPECT_EQ(1, hero.m_bAirborne);
    EXPECT_EQ(1, hero.m_nFallCalls);

    cTestBody rider = Body(0);
    rider.Put(356, 365);
    rider.m_bRiding = 1;
    for (int i = 0; i < 8; ++i) w.BlockTestDown(rider);
    EXPECT_EQ(0, rider.m_bAirborne);
    EXPECT_EQ(0, rider.m_nFallCalls);
}

TEST_F(BlockMapTest, StickToFloorPullsAWalkerDown)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1)};
    Build();
    cBlockWorld w = World();
    cTestBody b = Body(1);
    b.Put(356, 358);     // feet at 381, three dots above the block
    w.StickToFloor(b);
    EXPECT_DOUBLE_EQ(7.0, b.m_dVY);
    b.m_dVY = 0;
    b.m_bAirborne = 1;
    w.StickToFloor(b);
    EXPECT_DOUBLE_EQ(0, b.m_dVY);
    g_SystemData.m_bCompat793 = 1;
    w.StickToFloor(b);
    EXPECT_DOUBLE_EQ(1, b.m_dVY);
}

TEST_F(BlockMapTest, ViewEdgesKeepTheHeroInsideTheView)
{
    Build();
    m_X.m_dPos = 320;
    m_Y.m_dPos = 320;
    cBlockWorld w = World();
    cTestBody hero = Body(0);
    hero.Put(330, 400);
    m_X.m_bAutoScroll = 0;
    w.ViewEdgeX(hero);   // walking, no auto-scroll: untouched
    hero.Put(300, 400);
    w.ViewEdgeX(hero);
    EXPECT_DOUBLE_EQ(300, hero.m_dX);
    // The switch alone does not push: the axis needs its speed, the view moving or
    // resting at its limit (where the camera does not follow either).
    m_X.m_bAutoScroll = 1;
    m_X.m_dAutoSpeed = 0;
    w.ViewEdgeX(hero);
    EXPECT_DOUBLE_EQ(300, hero.m_dX);
    for (int atLimit : {0, 1}) {
        hero.Put(300, 400);
        hero.m_bHitLeft = 0;
        m_X.m_dAutoSpeed = 1;
        m_X.m_bAtLimit = atLimit;
        w.ViewEdgeX(hero);
        EXPECT_DOUBLE_EQ(320, hero.m_dX) << "at the limit " << atLimit;
        EXPECT_EQ(1, hero.m_bHitLeft);
    }

    m_Y.m_bAutoScroll = 1;
    m_Y.m_dPos = 0;
    hero.Put(400, 470);
    hero.RefreshScreenRect();
    m_Y.m_dAutoSpeed = 0;
    EXPECT_EQ(0, w.ViewEdgeY(hero));
    EXPECT_DOUBLE_EQ(470, hero.m_dY);
    m_Y.m_dAutoSpeed = 0.5;
    for (int atLimit : {0, 1}) {
        hero.Put(400, 470);
        hero.RefreshScreenRect();
        m_Y.m_bAtLimit = atLimit;
        EXPECT_EQ(2, w.ViewEdgeY(hero)) << "lost at the bottom, at the limit " << atLimit;
        EXPECT_DOUBLE_EQ(480 - 24 - 1, hero.m_dY);
    }
    hero.SetMoveKind(MOVEKIND_FLY_STOPPED);
    hero.Put(400, 470);
    hero.RefreshScreenRect();
    EXPECT_EQ(0, w.ViewEdgeY(hero));
}

TEST_F(BlockMapTest, PlaceOccupiedByBlocksOrSolidCharacters)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1)};
    Build();
    cBlockWorld w = World();
    cTestBody b = Body(1);
    b.Put(340, 370);     // corner cell (11, 12) is solid
    EXPECT_EQ(1, w.IsPlaceOccupied(b, {}));
    EXPECT_EQ(1, w.TouchesBlock(b));
    b.Put(400, 330);
    EXPECT_EQ(0, w.IsPlaceOccupied(b, {}));
    cObjBase solid;
    solid.m_dX = 415;    // touching the right edge counts
    solid.m_dX2 = 440;
    solid.m_dY = 300;
    solid.m_dY2 = 330;
    EXPECT_EQ(1, w.IsPlaceOccupied(b, {&solid}));
    solid.m_dX = 416;
    EXPECT_EQ(0, w.IsPlaceOccupied(b, {&solid}));
}

TEST_F(BlockMapTest, SamplersNeverReadPastTheMap)
{
    m_Stage.m_Blocks = {test::PlacedBlock(3, 3, 1)};
    Build();
    cBlockWorld w = World();
    cTestBody b = Body(0);
    b.m_dX = 5000;
    b.m_dX2 = 5015;
    b.m_dY = 5000;
    b.m_dY2 = 5023;
    EXPECT_EQ(0, w.BlockTestBothX(b));
    EXPECT_EQ(0, w.BlockTestY(b));
    b.m_dX = -900;
    b.m_dX2 = -885;
    b.m_dY = -900;
    b.m_dY2 = -877;
    EXPECT_EQ(0, w.BlockTestBothY(b));
    EXPECT_EQ(0, w.TouchesBlock(b));
    EXPECT_FALSE(IsCloseRequested());
}

TEST_F(BlockMapTest, AMapTooLargeIsRefusedWithTheBox)
{
    m_Stage = test::TinyStage(8192, 8192);
    SetUpScrollAxes(m_X, m_Y, m_Stage);
    EXPECT_FALSE(m_Map.Build(m_Stage, m_X, m_Y));
    EXPECT_TRUE(m_Map.empty());
    ASSERT_EQ(1u, m_pBoxes->Count());
    EXPECT_EQ("メモリ不足により、ステージの初期設定に失敗しました！", m_pBoxes->Boxes()[0].m_strText);
    EXPECT_TRUE(IsCloseRequested());
}

// The map's memory: four bytes a cell and each distinct block definition once, within
// a budget in bytes beyond which the stage is refused with the out-of-memory box.
TEST_F(BlockMapTest, CellsAreCompactAndTheBudgetRefusesAStageBeyondIt)
{
    EXPECT_EQ(4u, sizeof(BlockCell));
    // Distinct definitions (their names differ) along the first row of a 100 x 100 stage.
    auto distinct = [](cStageData& s, int n) {
        for (int i = 0; i < n; ++i) {
            s.m_Blocks.push_back(test::PlacedBlock(i, 0, 1));
            s.m_Blocks.back().m_strName = "block " + std::to_string(i);
        }
    };
    // The same definition everywhere in the first row.
    auto same = [](cStageData& s, int n) {
        for (int i = 0; i < n; ++i) s.m_Blocks.push_back(test::PlacedBlock(i, 0, 1));
    };
    const size_t cells = 120 * 128;   // (100 + 20) rows of the 128-cell pitch
    struct sCase {
        const char* what;
        void (*place)(cStageData&, int);
        int n;
        size_t budget;
        bool built;
    } cases[] = {
        {"one block", same, 1, kBlockMapBudget, true},
        {"a row of the same block", same, 100, kBlockMapBudget, true},
        {"a row of distinct blocks", distinct, 100, kBlockMapBudget, true},
        {"the cells alone beyond the budget", same, 1, cells * 4 - 1, false},
        {"the cells within, the distinct blocks beyond", distinct, 100, cells * 4 + 20 * sizeof(cBlockDef), false},
    };
    size_t oneBlock = 0;
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_pBoxes->Clear();
        ResetCloseRequestsForTest();
        m_Stage = test::TinyStage(100, 100);
        c.place(m_Stage, c.n);
        SetUpScrollAxes(m_X, m_Y, m_Stage);
        ASSERT_EQ(cells, static_cast<size_t>(m_Y.m_nCells) * static_cast<size_t>(m_X.m_nPitch));
        EXPECT_EQ(c.built, m_Map.Build(m_Stage, m_X, m_Y, c.budget));
        if (!c.built) {
            EXPECT_TRUE(m_Map.empty());
            ASSERT_EQ(1u, m_pBoxes->Count());
            EXPECT_EQ("メモリ不足により、ステージの初期設定に失敗しました！", m_pBoxes->Boxes()[0].m_strText);
            EXPECT_TRUE(IsCloseRequested());
            continue;
        }
        EXPECT_EQ(cells, m_Map.size());
        EXPECT_LE(m_Map.Bytes(), c.budget);
        EXPECT_EQ(1, m_Map.Def(10 + 10 * 128).m_byHit);
        EXPECT_EQ(c.n > 1 ? 1 : 0, m_Map.Def(20 + 10 * 128).m_byHit);
        if (c.n == 1) oneBlock = m_Map.Bytes();
        // A block placed again and again is one definition.
        if (c.place == same) {
            EXPECT_EQ(oneBlock, m_Map.Bytes());
        }
        if (c.place == distinct) {
            EXPECT_GT(m_Map.Bytes(), oneBlock + 99 * sizeof(cBlockDef));
        }
        EXPECT_EQ(0u, m_pBoxes->Count());
    }
}

// Blocks summoned over and over during play add to the map's list of definitions only
// the first time each is seen, and a cell put back keeps the latch it had.
TEST_F(BlockMapTest, SummonedBlocksJoinTheListOnceAndACellPutBackIsAsItWas)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1)};
    m_Stage.m_Blocks[0].m_vConds.resize(1);
    Build();
    const int placed = 11 + (12 << 5);
    ASSERT_EQ(BLOCK_SOLID, m_Map.Answer(placed, 3));   // its list holds: latched
    const BlockCell saved = m_Map.Cell(placed);
    ASSERT_TRUE(saved.Latched());
    cBlockDef wall = test::PlacedBlock(0, 0, 2);
    m_Map.SetCell(placed, m_Map.CellOf(wall));
    const size_t bytes = m_Map.Bytes();
    const uint64_t serial = m_Map.Serial();
    for (int i = 0; i < 1000; ++i) m_Map.SetCell(i % 64, m_Map.CellOf(wall));
    EXPECT_EQ(bytes, m_Map.Bytes());
    EXPECT_EQ(serial + 1000, m_Map.Serial());
    EXPECT_EQ(BLOCK_DEADLY, m_Map.Answer(placed, 3));
    EXPECT_FALSE(m_Map.Cell(placed).Latched());
    m_Map.SetCell(placed, saved);
    EXPECT_TRUE(m_Map.Cell(placed).Latched());
    EXPECT_EQ(1u, m_Map.Def(placed).m_vConds.size());
    // Outside the map nothing changes, and the serial stays.
    m_Map.SetCell(-1, m_Map.CellOf(wall));
    m_Map.SetCell(static_cast<int>(m_Map.size()), m_Map.CellOf(wall));
    EXPECT_EQ(serial + 1001, m_Map.Serial());
}

// A latch is a change of its cell: the serial moves on when a list first holds, and
// only then. A bad index asks cell 0, as checked access hands out element 0, and
// latches it the same way, after the report line.
TEST_F(BlockMapTest, ALatchMovesTheSerialOnOnceAndABadIndexLatchesCellZeroSo)
{
    m_Stage.m_Blocks = {test::PlacedBlock(1, 2, 1), test::PlacedBlock(-10, -10, 1)};
    for (cBlockDef& block : m_Stage.m_Blocks) block.m_vConds.resize(1);
    Build();
    const int placed = 11 + (12 << 5);
    const uint64_t serial = m_Map.Serial();
    g_bCondsHold = false;
    EXPECT_EQ(BLOCK_PASS, m_Map.Answer(placed, 3));
    EXPECT_FALSE(m_Map.ConditionsHold(placed));
    EXPECT_EQ(serial, m_Map.Serial());   // a list that fails latches nothing
    g_bCondsHold = true;
    EXPECT_EQ(BLOCK_SOLID, m_Map.Answer(placed, 3));
    EXPECT_TRUE(m_Map.Cell(placed).Latched());
    EXPECT_EQ(serial + 1, m_Map.Serial());
    EXPECT_EQ(BLOCK_SOLID, m_Map.Answer(placed, 3));
    EXPECT_TRUE(m_Map.ConditionsHold(placed));
    EXPECT_EQ(serial + 1, m_Map.Serial());   // latched already: no change
    ASSERT_FALSE(m_Map.Cell(0).Latched());
    EXPECT_TRUE(m_Map.ConditionsHold(-1));
    EXPECT_NE(std::string::npos, Report().find("err V[-1] ( 768 , "));
    EXPECT_TRUE(m_Map.Cell(0).Latched());
    EXPECT_EQ(serial + 2, m_Map.Serial());
    EXPECT_EQ(BLOCK_SOLID, m_Map.Answer(static_cast<int>(m_Map.size()), 3));
    EXPECT_EQ(serial + 2, m_Map.Serial());
}

// A small stage file whose width and height say 3,000 blocks: its map is a few tens of
// megabytes, well within the budget, and plays.
TEST_F(BlockMapTest, AThreeThousandBlockSquareStageFitsTheBudget)
{
    m_Stage = test::TinyStage(3000, 3000);
    m_Stage.m_Blocks = {test::PlacedBlock(2999, 2999, 1), test::PlacedBlock(0, 0, 2)};
    Build();
    EXPECT_EQ(size_t(3020) * 4096, m_Map.size());
    EXPECT_LT(m_Map.Bytes(), size_t(3020) * 4096 * 4 + 4096);
    EXPECT_LT(m_Map.Bytes(), kBlockMapBudget / 8);
    EXPECT_EQ(1, m_Map.Def(3009 + (3009 << 12)).m_byHit);
    EXPECT_EQ(2, m_Map.Def(10 + (10 << 12)).m_byHit);
}

} // namespace
} // namespace tv
