// Solid characters: small scenes of two and three characters run through one
// solid-character pass each, checked against traces worked out by hand.
#include <gtest/gtest.h>

#include "play/block_map.h"
#include "play/chara_fixture.h"
#include "play/flow_port.h"
#include "play/solid_chara.h"

namespace tv::test {
namespace {

class SolidCharaTest : public cCharaTest {
protected:
    // A character with its box at (x, y), size w x h, saved where it stood before.
    static void Place(cCharaBase& c, double x, double y, int w, int h, double px, double py)
    {
        c.m_nW = c.m_nBaseW = w;
        c.m_nH = c.m_nBaseH = h;
        c.m_dX = x;
        c.m_dY = y;
        c.m_dX2 = x + w - 1;
        c.m_dY2 = y + h - 1;
        c.m_SavedPos = {px, py, px + w - 1, py + h - 1};
        c.m_bAppear = 1;
    }

    cChara& Solid(double x, double y, double vx, double vy, double px, double py)
    {
        cCharaDef def = cTestWorld::CharaDef();
        def.m_byBlockChara = 1;
        cChara& c = m_T.AddChara(def, 0, 0);
        Place(c, x, y, 32, 32, px, py);
        c.m_dVX = vx;
        c.m_dVY = vy;
        return c;
    }

    cChara& Walker(double x, double y, double px, double py)
    {
        cChara& c = m_T.AddChara(cTestWorld::CharaDef(), 0, 0);
        Place(c, x, y, 16, 24, px, py);
        c.ClampMoveX();
        c.ClampMoveY();
        return c;
    }

    cSolidPass Pass(cStageWorld& w)
    {
        m_pBlocks = std::make_unique<cBlockWorld>(w.m_BlockMap, w.m_ScrollX, w.m_ScrollY, w.m_nSubSteps,
                                                  8 * w.m_nSubSteps, w.m_Compat);
        return cSolidPass(w, *m_pBlocks);
    }

    std::unique_ptr<cBlockWorld> m_pBlocks;
};

TEST_F(SolidCharaTest, AWalkerLandsOnTheSolidByItsFootStrip)
{
    cStageWorld& w = m_T.Build();
    cChara& c = Solid(400, 600, 0, 0, 400, 600);
    cChara& o = Walker(408, 580, 408, 570);
    o.m_dVY = 10;
    o.m_bAirborne = 1;
    cSolidPass pass = Pass(w);
    EXPECT_EQ(0, pass.SolidCharaPass(o));
    EXPECT_EQ(576.0, o.m_dY);   // C.y - H
    EXPECT_EQ(599.0, o.m_dY2);
    EXPECT_EQ(0.0, o.m_dVY);
    EXPECT_EQ(1, o.m_bRiding);
    EXPECT_EQ(c.Id(), o.m_nCarrierId);
    EXPECT_EQ(0, o.m_bAirborne);
    EXPECT_EQ(0, o.m_bPushed);
    EXPECT_EQ((std::vector<int>{5, 6}), m_Port.CodesOn(o));
    EXPECT_EQ((std::vector<FiredTrigger>{{&c, 17, &o, 0}}),
              (std::vector<FiredTrigger>{m_Port.m_Fired.front()}));
}

// One pass object serves a whole frame while characters come and go: each look-up sees
// the list as it is then.
TEST_F(SolidCharaTest, ThePassSeesSolidsAndCarriersThatCameOrWentSinceItsLastLookUp)
{
    cStageWorld& w = m_T.Build();
    cChara& o = Walker(408, 580, 408, 570);
    cSolidPass pass = Pass(w);
    auto fall = [&] {
        Place(o, 408, 580, 16, 24, 408, 570);
        o.m_dVY = 10;
        o.m_bAirborne = 1;
        o.m_bRiding = 0;
    };
    fall();
    EXPECT_EQ(0, pass.SolidCharaPass(o));
    EXPECT_EQ(0, o.m_bRiding);

    cChara& c = Solid(400, 600, 0, 0, 400, 600);
    fall();
    EXPECT_EQ(0, pass.SolidCharaPass(o));
    EXPECT_EQ(1, o.m_bRiding);
    EXPECT_EQ(c.Id(), o.m_nCarrierId);

    c.m_dX += 8;   // the carrier moves on: its rider is carried the same way
    o.m_dVX = 0;
    pass.CarryRider(o);
    EXPECT_EQ(8.0, o.m_dVX);

    const int carrier = c.Id();
    w.EraseChara(std::prev(w.m_CharaList.end()));
    o.m_dVX = 0;
    pass.CarryRider(o);
    EXPECT_EQ(0.0, o.m_dVX);
    EXPECT_EQ(carrier, o.m_nCarrierId);

    cChara& d = Solid(400, 600, 0, 0, 400, 600);
    fall();
    EXPECT_EQ(0, pass.SolidCharaPass(o));
    EXPECT_EQ(d.Id(), o.m_nCarrierId);
}

// With more solids than a short list, a pass meets those beside the object in list
// order (of two at one height the first listed carries, though it stands further right)
// and where they stand now: moved before this pass over the characters, by a command
// run within it, or by a flow that a trigger of this pass started.
TEST_F(SolidCharaTest, SolidsAreMetInListOrderWhereTheyStandNow)
{
    cStageWorld& w = m_T.Build();
    cChara& first = Solid(448, 600, 0, 0, 448, 600);
    Solid(416, 600, 0, 0, 416, 600);
    std::vector<cChara*> apart;
    for (int i = 0; i < 10; ++i) apart.push_back(&Solid(1000 + 64 * i, 600, 0, 0, 1000 + 64 * i, 600));
    cChara& o = Walker(440, 580, 440, 570);
    cChara& other = Walker(800, 580, 800, 570);
    auto fall = [](cChara& c, double x) {
        Place(c, x, 580, 16, 24, x, 570);
        c.m_dVY = 10;
        c.m_bAirborne = 1;
        c.m_bRiding = 0;
    };
    cSolidPass pass = Pass(w);
    fall(o, 440);
    EXPECT_EQ(0, pass.SolidCharaPass(o));
    EXPECT_EQ(first.Id(), o.m_nCarrierId);
    fall(other, 800);
    EXPECT_EQ(0, pass.SolidCharaPass(other));
    EXPECT_EQ(0, other.m_bRiding);

    // Moved before the next pass over the characters (a later sub-step's, after the
    // solid characters' own pass).
    Place(*apart[0], 792, 600, 32, 32, 792, 600);
    w.m_nSubStepTotal += 1;
    fall(other, 800);
    EXPECT_EQ(0, pass.SolidCharaPass(other));
    EXPECT_EQ(1, other.m_bRiding);
    EXPECT_EQ(apart[0]->Id(), other.m_nCarrierId);

    // Within one pass over the characters: moved there and killed by what ran before it
    // (the death tells the pass), no longer met.
    Place(*apart[2], 1792, 600, 32, 32, 1792, 600);
    w.m_nSubStepTotal += 1;
    fall(other, 1800);
    EXPECT_EQ(0, pass.SolidCharaPass(other));
    EXPECT_EQ(apart[2]->Id(), other.m_nCarrierId);
    EXPECT_EQ(0, apart[2]->OnDeath());
    fall(other, 1800);
    EXPECT_EQ(0, pass.SolidCharaPass(other));
    EXPECT_EQ(0, other.m_bRiding);

    // Ridden, the first solid's flow moves another over the place its rider lands on.
    m_Port.m_OnTrigger = [&](cCharaBase& c, int code) {
        if (&c == &first && code == TRIGGER_RIDDEN_BY_CHARA) Place(*apart[1], 432, 572, 32, 32, 432, 572);
    };
    fall(o, 440);
    EXPECT_EQ(2, pass.SolidCharaPass(o));   // crushed
}

TEST_F(SolidCharaTest, AFastFallLandsEvenWithTheUpperHalfInside)
{
    for (double vy : {5.0, 1.0}) {
        cStageWorld& w = m_T.Build();
        Solid(400, 600, 0, 0, 400, 600);
        cChara& o = Walker(408, 592, 408, 560);
        o.m_dVY = vy;
        cSolidPass pass = Pass(w);
        EXPECT_EQ(0, pass.SolidCharaPass(o));
        if (vy > 2) {
            EXPECT_EQ(576.0, o.m_dY);
            EXPECT_EQ(1, o.m_bRiding);
            EXPECT_EQ(408.0, o.m_dX);
        } else {
            // Slow: the upper half meets the solid beside it, pushed out to the left.
            EXPECT_EQ(592.0, o.m_dY);
            EXPECT_EQ(400 - 16 - 0.5, o.m_dX);
            EXPECT_EQ(1, o.m_bHitRight);
            EXPECT_EQ(1, o.m_bPushed);
            EXPECT_EQ(0, o.m_bRiding);
        }
    }
}

TEST_F(SolidCharaTest, SqueezedSidewaysIsPushedBelowTheFirstSolid)
{
    cStageWorld& w = m_T.Build();
    cChara& l = Solid(368, 600, 0, 0, 368, 600);
    l.m_nH = 16;
    l.m_dY2 = 615;
    l.m_SavedPos[3] = 615;
    cChara& r = Solid(408, 600, 0, 0, 408, 600);
    r.m_nH = 16;
    r.m_dY2 = 615;
    r.m_SavedPos[3] = 615;
    cChara& o = Walker(396, 604, 396, 604);
    o.m_dImpactY = -1;
    cSolidPass pass = Pass(w);
    EXPECT_EQ(0, pass.SolidCharaPass(o));
    EXPECT_EQ(396.0, o.m_dX);
    EXPECT_EQ(616.0, o.m_dY);   // below the left solid
    EXPECT_EQ(0, o.m_bHitLeft);
    EXPECT_EQ(0, o.m_bHitRight);
    EXPECT_EQ(1, o.m_bJumpBlocked);
    EXPECT_EQ(0.0, o.m_dImpactY);
    EXPECT_EQ(0, o.m_bPushed);
}

TEST_F(SolidCharaTest, PressedFromBothSidesAWalkerDoesNotLand)
{
    // The walker (396, 580)-(411, 603) comes down between two solids that reach its
    // lower half from the left and the right, onto a third under its foot strip: both
    // side targets and a landing. It is crushed and does not land on the third.
    cStageWorld& w = m_T.Build();
    Solid(368, 596, 0, 0, 368, 596);
    Solid(408, 596, 0, 0, 408, 596);
    cChara& under = Solid(400, 600, 0, 0, 400, 600);
    Place(under, 400, 600, 8, 32, 400, 600);
    cChara& o = Walker(396, 580, 396, 576);
    o.m_dVY = 4;
    o.m_bAirborne = 1;
    cSolidPass pass = Pass(w);
    EXPECT_EQ(2, pass.SolidCharaPass(o));
    EXPECT_EQ(1, o.m_bHitLeft);
    EXPECT_EQ(1, o.m_bHitRight);
    EXPECT_EQ(0, o.m_bRiding);
    EXPECT_EQ(580.0, o.m_dY);
    EXPECT_EQ(4.0, o.m_dVY);
    for (const FiredTrigger& f : m_Port.m_Fired) EXPECT_NE(&under, f.pChara) << f.nCode;
}

TEST_F(SolidCharaTest, CrushedOnlyWithEachOfItsFourCornersInASolid)
{
    // The walker (400, 600)-(415, 623) with a small solid on each corner: top-left,
    // top-right, and the bottom ones at y2 - 1 = 622. Squeezed sideways, it is pushed
    // below the top-left solid; its corners then count where it stood or where it is.
    // With every corner inside it is crushed; one corner free and it is not.
    struct Box {
        double x, y;
        int w, h;
    };
    const Box corners[4] = {{396, 596, 8, 8}, {412, 596, 8, 8}, {399, 619, 2, 4}, {415, 619, 2, 4}};
    for (int nFree = -1; nFree < 4; ++nFree) {
        SCOPED_TRACE(nFree);
        cStageWorld& w = m_T.Build();
        for (int i = 0; i < 4; ++i) {
            if (i == nFree) continue;
            const Box& b = corners[i];
            Place(Solid(b.x, b.y, 0, 0, b.x, b.y), b.x, b.y, b.w, b.h, b.x, b.y);
        }
        cChara& o = Walker(400, 600, 400, 600);
        cSolidPass pass = Pass(w);
        EXPECT_EQ(nFree < 0 ? 2 : 0, pass.SolidCharaPass(o));
    }
}

TEST_F(SolidCharaTest, SqueezedWithEveryCornerInsideIsCrushed)
{
    cStageWorld& w = m_T.Build();
    Solid(368, 600, 0, 0, 368, 600);
    Solid(408, 600, 0, 0, 408, 600);
    cChara& o = Walker(396, 604, 396, 604);
    cSolidPass pass = Pass(w);
    EXPECT_EQ(2, pass.SolidCharaPass(o));
}

TEST_F(SolidCharaTest, ADescendingCarrierOverABlockIsNotLandedOn)
{
    // A solid block of the map where the rider would stand: map row 18, column 12.
    m_T.PlaceBlock(2, 8, BLOCK_SOLID);
    for (int byFlags : {0, 1}) {
        m_T.Compat().m_bCompat818a = byFlags;
        m_Port.m_Fired.clear();
        cStageWorld& w = m_T.Build();
        Solid(400, 600, 0, 2, 400, 598);
        cChara& o = Walker(408, 580, 408, 576);
        o.m_bRiding = 1;
        cSolidPass pass = Pass(w);
        EXPECT_EQ(0, pass.SolidCharaPass(o));
        EXPECT_EQ(0, o.m_bRiding);
        EXPECT_EQ((std::vector<int>{5}), m_Port.CodesOn(o));
        // Not put on the carrier. The separation from blocks follows the landing target
        // (tenths of a dot, 15 at most); under the switch it follows the hit flags,
        // and none is set.
        double y = 580;
        if (!byFlags)
            for (int i = 0; i < 15; ++i) y += 0.1;
        EXPECT_EQ(y, o.m_dY) << byFlags;
    }
}

TEST_F(SolidCharaTest, AnImpactUpwardsThrowsTheRiderOff)
{
    cStageWorld& w = m_T.Build();
    cChara& c = Solid(400, 600, 0, 0, 400, 600);
    cChara& o = Walker(408, 576, 408, 576);
    o.m_bRiding = 1;
    o.m_nCarrierId = c.Id();
    o.m_dImpactY = -3;
    o.m_dVY = -2;
    cSolidPass pass = Pass(w);
    EXPECT_EQ(0, pass.SolidCharaPass(o));
    EXPECT_EQ(0, o.m_bRiding);
    EXPECT_EQ(1, o.m_bPushed);
    EXPECT_EQ(-2.0, o.m_dVY);   // kept: the impact moves it
    EXPECT_EQ((std::vector<int>{5, 6}), m_Port.CodesOn(o));
    // Without the impact the ride goes on and the carrier's place is refreshed.
    cChara& p = Walker(408, 576, 408, 576);
    p.m_bRiding = 1;
    p.m_nCarrierId = c.Id();
    c.m_dX = 401;
    c.m_dX2 = 432;
    EXPECT_EQ(0, pass.SolidCharaPass(p));
    EXPECT_EQ(1, p.m_bRiding);
    EXPECT_EQ(401.0, p.m_RideOrigin[0]);
}

TEST_F(SolidCharaTest, ASolidComingFromTheSidePushesARiderOffItsCarrier)
{
    cStageWorld& w = m_T.Build();
    cChara& a = Solid(400, 600, 0, 0, 400, 600);
    Solid(420, 570, -2, 0, 422, 570);
    cChara& o = Walker(408, 576, 408, 576);
    o.m_bRiding = 1;
    o.m_nCarrierId = a.Id();
    cSolidPass pass = Pass(w);
    EXPECT_EQ(0, pass.SolidCharaPass(o));
    EXPECT_EQ(420 - 16 - 0.5, o.m_dX);
    EXPECT_EQ(1, o.m_bHitRight);
    EXPECT_EQ(1, o.m_bPushed);
    EXPECT_EQ(1, o.m_bRiding);    // still over its carrier
    EXPECT_EQ(400.0, o.m_RideOrigin[0]);
}

TEST_F(SolidCharaTest, FliersArePushedByOverlapAndDeadlyFliersDestroyed)
{
    cStageWorld& w = m_T.Build();
    Solid(400, 600, 1, 0, 399, 600);
    cChara& o = Walker(428, 608, 428, 608);
    o.SetMoveKind(MOVEKIND_FLY_STOPPED);
    o.m_nH = 16;
    o.m_dY2 = 623;
    o.m_dCarryVX = -1;
    cSolidPass pass = Pass(w);
    EXPECT_EQ(0, pass.SolidCharaPass(o));
    EXPECT_EQ(432.0, o.m_dX);   // C.x2 + 1 for fliers
    EXPECT_EQ(1, o.m_bPushed);
    EXPECT_EQ(0.0, o.m_dCarryVX);
    cChara& d = Walker(428, 608, 428, 608);
    d.SetMoveKind(MOVEKIND_FLY_DEADLY);
    EXPECT_EQ(2, pass.SolidCharaPass(d));
    cChara& g = Walker(428, 608, 428, 608);
    g.SetMoveKind(MOVEKIND_FLY_THROUGH);
    EXPECT_EQ(0, pass.SolidCharaPass(g));
    EXPECT_EQ(428.0, g.m_dX);
}

// A flier is pushed off a solid on the side it overlaps least, unless the solid moves
// away from it there while the flier does not move off it: then that side's hit goes
// and the other axis is resolved against the solid instead.
TEST_F(SolidCharaTest, AFlierTakesEachSidesPushOrYieldsToTheOtherAxis)
{
    const struct {
        const char* what;
        double sx, sy, svx, svy, vx, vy;   // the solid, its speed; the flier's speed
        double x, y;
        int left, right, top, bottom, pushed;
        double carryX, carryY;
    } cases[] = {
        {"solid on the right", 440, 600, -1, 0, 0, 0, 424, 608, 0, 1, 0, 0, 1, 0, -1},
        {"moving off to the right", 440, 600, 1, 0, 0, 0, 428, 584, 0, 0, 1, 1, 0, 0, -1},
        {"solid on the left", 400, 600, 1, 0, 0, 0, 432, 608, 1, 0, 0, 0, 1, 0, -1},
        {"moving off to the left", 400, 600, -1, 0, 0, 0, 428, 584, 0, 0, 1, 1, 0, 0, -1},
        {"moving off, the flier after it", 400, 600, -1, 0, -1, 0, 432, 608, 1, 0, 0, 0, 1, 0, -1},
        {"solid above", 420, 580, 0, 0, 0, 0, 428, 612, 0, 0, 1, 0, 0, -1, 0},
        {"rising off above", 420, 580, 0, -1, 0, 0, 404, 608, 1, 1, 0, 0, 1, -1, 0},
        {"solid below", 420, 620, 0, 0, 0, 0, 428, 604, 0, 0, 0, 1, 0, -1, 0},
        {"sinking off below", 420, 620, 0, 1, 0, 0, 404, 608, 1, 1, 0, 0, 1, -1, 0},
        {"sinking off, the flier after it", 420, 620, 0, 1, 0, 1, 428, 604, 0, 0, 0, 1, 0, -1, 0},
    };
    for (const auto& c : cases) {
        cStageWorld& w = m_T.Build();
        Solid(c.sx, c.sy, c.svx, c.svy, c.sx, c.sy);
        cChara& o = Walker(428, 608, 428, 608);
        o.SetMoveKind(MOVEKIND_FLY_STOPPED);
        o.m_nH = 16;
        o.m_dY2 = 623;
        o.m_dVX = c.vx;
        o.m_dVY = c.vy;
        o.m_dCarryVX = o.m_dCarryVY = -1;
        cSolidPass pass = Pass(w);
        EXPECT_EQ(0, pass.SolidCharaPass(o)) << c.what;
        EXPECT_EQ(c.x, o.m_dX) << c.what;
        EXPECT_EQ(c.y, o.m_dY) << c.what;
        EXPECT_EQ((std::vector<int>{c.left, c.right, c.top, c.bottom, c.pushed}),
                  (std::vector<int>{o.m_bHitLeft, o.m_bHitRight, o.m_bHitTop, o.m_bHitBottom, o.m_bPushed}))
            << c.what;
        EXPECT_EQ(c.carryX, o.m_dCarryVX) << c.what;
        EXPECT_EQ(c.carryY, o.m_dCarryVY) << c.what;
    }
}

// A solid beside a walker's lower half pushes it off that side, half a dot clear; one
// over its head that comes down on it pushes it below, at the solid's speed.
TEST_F(SolidCharaTest, AWalkerIsPushedOffASolidBesideItOrBelowOneComingDown)
{
    const struct {
        const char* what;
        double sx, sy, svy;
        double x, y, vy;
        int right, top, pushed, rising;
    } cases[] = {
        {"beside its feet", 440, 625, 0, 423.5, 608, 0, 1, 0, 1, 0},
        {"coming down on its head", 420, 590, 2, 428, 622, 2, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        cStageWorld& w = m_T.Build();
        Solid(c.sx, c.sy, 0, c.svy, c.sx, c.sy);
        cChara& o = Walker(428, 608, 428, 608);
        cSolidPass pass = Pass(w);
        EXPECT_EQ(0, pass.SolidCharaPass(o)) << c.what;
        EXPECT_EQ(c.x, o.m_dX) << c.what;
        EXPECT_EQ(c.y, o.m_dY) << c.what;
        EXPECT_EQ(c.vy, o.m_dVY) << c.what;
        EXPECT_EQ((std::vector<int>{0, c.right, c.top, 0, c.pushed, c.rising}),
                  (std::vector<int>{o.m_bHitLeft, o.m_bHitRight, o.m_bHitTop, o.m_bHitBottom, o.m_bPushed,
                                    o.m_bJumpRising}))
            << c.what;
    }
}

TEST_F(SolidCharaTest, TheCarrierTakesItsRiderAlong)
{
    cStageWorld& w = m_T.Build();
    cHero& h = m_T.AddHero(cTestWorld::CharaDef(), 2, 2);
    cChara& c = Solid(403, 598, 0, 0, 400, 600);
    h.m_bRiding = 1;
    h.m_nCarrierId = c.Id();
    h.m_RideOrigin = {400, 600, 431, 631};
    h.m_dVX = 1;
    h.m_dVY = 0;
    cSolidPass pass = Pass(w);
    EXPECT_EQ(0, pass.CarryRider(h));
    EXPECT_EQ(4.0, h.m_dVX);
    EXPECT_EQ(-2.0, h.m_dVY);
    EXPECT_EQ((std::vector<FiredTrigger>{{&c, 16, &h, 0}}), m_Port.m_Fired);
    // Under the switch a grounded carrier's vertical motion is not passed on.
    w.m_Compat.m_bCompat845d = 1;
    c.m_bAirborne = 0;
    h.m_dVY = 0.5;
    cSolidPass pass2 = Pass(w);
    pass2.CarryRider(h);
    EXPECT_EQ(0.5, h.m_dVY);
}

} // namespace
} // namespace tv::test
