// Shots: the formations' spawn points and velocities, the random draws of one firing,
// the motion rules over sub-steps, the range flown within one frame, sword frame
// timing and block hits.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "play/attack_pass.h"
#include "play/chara_fixture.h"
#include "play/play_step.h"
#include "play/shot.h"
#include "play/shot_fire.h"
#include "base/host_path.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

constexpr double kK = 0.7071067811865476;   // 1 / sqrt 2
int Trunc(double v) { return static_cast<int>(v); }

class ShotTest : public cCharaTest {
protected:
    cStageWorld& Build(int nSubSteps = 1)
    {
        m_T.Stage().SetSpeedLevel(nSubSteps);
        m_T.Stage().m_nCharaShotW = m_T.Stage().m_nCharaShotH = 16;
        m_T.Stage().m_nHeroShotW = m_T.Stage().m_nHeroShotH = 16;
        return m_T.Build();
    }
    cChara& Owner(int bx = 8, int by = 7, uint32_t dir = 0)
    {
        cCharaDef def = cTestWorld::CharaDef();
        def.m_byGroup = 1;
        def.m_byDirection = static_cast<uint8_t>(dir);
        cChara& c = m_T.SetUpChara(def, bx, by);
        c.m_nDir = dir;
        c.UpdateScreenRect(m_T.World().m_ScrollX, m_T.World().m_ScrollY);
        return c;
    }
    static cEdShot Part(int formation, int code, int count, int spacing = 1)
    {
        cEdShot d;
        d.m_byFormation = static_cast<uint8_t>(formation);
        d.m_byDirection = static_cast<uint8_t>(code);
        d.m_byCount = static_cast<uint8_t>(count);
        d.m_wFormationParam[0] = static_cast<int16_t>(spacing);
        d.m_wSpeed = 40;   // 4 dots per frame
        d.m_byAngleMirror = 0;
        d.m_byMirrorX = 0;
        d.m_byShooterGroup = 0;
        d.m_byGroup = 1;
        return d;
    }
    // Every shot gone (the list and the group lists), so a firing's shots stand alone.
    void ClearShots()
    {
        m_T.World().m_Shots.Clear();
    }
    std::vector<cShot*> Shots()
    {
        std::vector<cShot*> v;
        for (cShot& s : m_T.World().m_Shots) v.push_back(&s);
        return v;
    }
    // Owner box in stage dots.
    struct Box {
        int L, T, R, B, CX, CY, W, H;
    };
    Box OwnerBox(const cChara& c)
    {
        const int sx = static_cast<int>(m_T.World().m_ScrollX.m_dPos), sy = static_cast<int>(m_T.World().m_ScrollY.m_dPos);
        const IntRect& r = c.m_ScreenRect;
        Box b{r.m_nLeft + sx, r.m_nTop + sy, r.m_nRight + sx, r.m_nBottom + sy, 0, 0, 0, 0};
        b.W = b.R - b.L + 1;
        b.H = b.B - b.T + 1;
        b.CX = b.L + b.W / 2;
        b.CY = b.T + b.H / 2;
        return b;
    }
};

TEST_F(ShotTest, RowFormationByDirectionCode)
{
    struct Case {
        int code;
        // base point from the owner box, step and velocity per frame
        int (*x)(const Box&);
        int (*y)(const Box&);
        int stepX, stepY;
        double vx, vy;
    };
    // Three shots, spacing 1 hbl: half-gap g = 8, step s + 16 = 32; the row is centred
    // across the flight on the edge point.
    const Case cases[] = {
        {2, [](const Box& b) { return b.L + 1 - 16; }, [](const Box& b) { return b.CY - 8 - 32; }, 0, 32, -4, 0},
        {3, [](const Box& b) { return b.R + 1; }, [](const Box& b) { return b.CY - 8 - 32; }, 0, 32, 4, 0},
        {6, [](const Box& b) { return b.CX - 8 - 32; }, [](const Box& b) { return b.T - 16; }, 32, 0, 0, -4},
        {7, [](const Box& b) { return b.CX - 8 - 32; }, [](const Box& b) { return b.B + 1; }, 32, 0, 0, 4},
        // Diagonals: the edge point leans out along the diagonal by K (1/sqrt 2) of the
        // half sizes, the row is centred across the flight with K (2 x (g + 8) = 32),
        // the steps are whole cells, the shots fly K x speed on each axis.
        {8, [](const Box& b) { return Trunc(Trunc(b.CX - 8 - kK * (b.W / 2 + 8 - 1)) - kK * 32); },
         [](const Box& b) { return Trunc(Trunc(b.CY - 8 - kK * (b.H / 2 + 8)) + kK * 32); }, 32, -32, -kK * 4, -kK * 4},
        {9, [](const Box& b) { return Trunc(Trunc(b.CX - 8 - kK * (b.W / 2 + 8 - 1)) - kK * 32); },
         [](const Box& b) { return Trunc(Trunc(b.CY - 8 + kK * (b.H + 8 - b.H / 2)) - kK * 32); }, 32, 32, -kK * 4, kK * 4},
        {10, [](const Box& b) { return Trunc(Trunc(b.CX - 8 + kK * (b.W + 8 - b.W / 2)) - kK * 32); },
         [](const Box& b) { return Trunc(Trunc(b.CY - 8 - kK * (b.H / 2 + 8)) - kK * 32); }, 32, 32, kK * 4, -kK * 4},
        {11, [](const Box& b) { return Trunc(Trunc(b.CX - 8 + kK * (b.W + 8 - b.W / 2)) - kK * 32); },
         [](const Box& b) { return Trunc(Trunc(b.CY - 8 + kK * (b.H + 8 - b.H / 2)) + kK * 32); }, 32, -32, kK * 4, kK * 4},
    };
    cStageWorld& w = Build();
    cChara& owner = Owner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ClearShots();
        cEdShot part = Part(0, c.code, 3);
        FireShotAction(w, owner, part);
        const Box b = OwnerBox(owner);
        const std::vector<cShot*> s = Shots();
        ASSERT_EQ(3u, s.size());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.x(b) + k * c.stepX, s[k]->m_dX);
            EXPECT_EQ(c.y(b) + k * c.stepY, s[k]->m_dY);
            EXPECT_DOUBLE_EQ(c.vx, s[k]->m_dShotVX);
            EXPECT_DOUBLE_EQ(c.vy, s[k]->m_dShotVY);
        }
        EXPECT_EQ(3u, w.m_Shots.Group(1).size());
    }
}

// The foot row (formation 1) stands on the owner's bottom edge beside it and climbs:
// left or right by the code (up and down by the facing), diagonals on the side they
// come from.
TEST_F(ShotTest, FootRowBesideTheOwnerByCodeAndFacing)
{
    const double K = kK;
    struct Case { int code; uint32_t dir; bool right; double vx, vy; };
    const Case cases[] = {
        {2, 0, false, -4, 0}, {3, 0, true, 4, 0},
        {6, 0, false, 0, -4}, {6, 1, true, 0, -4}, {7, 0, false, 0, 4}, {7, 1, true, 0, 4},
        {8, 0, false, -K * 4, -K * 4}, {9, 1, false, -K * 4, K * 4},
        {10, 0, true, K * 4, -K * 4}, {11, 1, true, K * 4, K * 4},
    };
    cStageWorld& w = Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.dir ? " facing right" : " facing left"));
        cChara& owner = Owner(8, 7, c.dir);
        ClearShots();
        cEdShot part = Part(1, c.code, 3);
        FireShotAction(w, owner, part);
        const Box b = OwnerBox(owner);
        const std::vector<cShot*> s = Shots();
        ASSERT_EQ(3u, s.size());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.right ? b.R + 1 : b.L + 1 - 16, s[k]->m_dX) << k;
            EXPECT_EQ(b.B - 16 + 1 - k * 32, s[k]->m_dY) << k;
            EXPECT_DOUBLE_EQ(c.vx, s[k]->m_dShotVX);
            EXPECT_DOUBLE_EQ(c.vy, s[k]->m_dShotVY);
        }
        for (auto& l = m_T.World().m_CharaList; !l.empty();) m_T.World().EraseChara(l.begin());
    }
}

// A turned edge row: without rotateRow it stays where the plain row stands (a column
// left of the owner) and only its flight turns; with rotateRow the row itself turns with
// the flight, here a line across the owner's top flying up.
TEST_F(ShotTest, TurnedRowsWithAndWithoutRotateRow)
{
    cStageWorld& w = Build();
    cChara& owner = Owner();
    for (const int bRotate : {0, 1}) {
        SCOPED_TRACE(bRotate ? "rotateRow" : "plain row");
        ClearShots();
        cEdShot part = Part(0, 2, 3);
        part.m_wAngle = 90;
        part.m_byTurnWithAngle = static_cast<uint8_t>(bRotate);
        FireShotAction(w, owner, part);
        const Box b = OwnerBox(owner);
        const std::vector<cShot*> s = Shots();
        ASSERT_EQ(3u, s.size());
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(0.0, s[k]->m_dShotVX, 1e-12);
            EXPECT_NEAR(-4.0, s[k]->m_dShotVY, 1e-12);
        }
        if (!bRotate) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(b.L + 1 - 16, s[k]->m_dX);
                EXPECT_EQ(b.CY - 8 - 32 + 32 * k, s[k]->m_dY);
            }
        } else {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(s[0]->m_dY, s[k]->m_dY);
            EXPECT_EQ(32, s[1]->m_dX - s[0]->m_dX);
            EXPECT_EQ(32, s[2]->m_dX - s[1]->m_dX);
            EXPECT_LE(s[0]->m_dY + 16, b.T) << "above the owner";
            EXPECT_NEAR(b.CX, s[1]->m_dX + 8, 1.0) << "centred on the owner";
        }
    }
}

// The lightning (formation 3) comes in from the screen edge the code points away from,
// on the centre object's line, rows side by side across it; the surround (formation 5)
// stands on a circle of spacing x 16 around the centre object and flies inwards.
TEST_F(ShotTest, LightningFromTheScreenEdgeAndSurroundOnACircle)
{
    cStageWorld& w = Build();
    cChara& owner = Owner();
    const int Sx = static_cast<int>(w.m_ScrollX.m_dPos), Sy = static_cast<int>(w.m_ScrollY.m_dPos);
    const IntRect& r = owner.m_ScreenRect;
    const int L = r.m_nLeft, T = r.m_nTop, W = r.m_nRight - r.m_nLeft + 1, H = r.m_nBottom - r.m_nTop + 1;
    struct Case { int code; int x0, y0, stepX, stepY, rowX, rowY; double vx, vy; };
    // Two per line (spacing 1: u = 16), two lines 32 apart (row spacing 2), centring
    // f = 0 + 2 x 8 = 16 for an even row count.
    const Case cases[] = {
        {2, Sx + 640 - 16, Sy + T + H / 2 - 8 - 16, -32, 0, 0, 32, -4, 0},
        {3, Sx, Sy + T + H / 2 - 8 - 16, 32, 0, 0, 32, 4, 0},
        {6, Sx + L + W / 2 - 8 - 16, Sy + 480 - 16, 0, -32, 32, 0, 0, -4},
        {7, Sx + L + W / 2 - 8 - 16, Sy, 0, 32, 32, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ClearShots();
        cEdShot part = Part(3, c.code, 2);
        part.m_byAimAt = 2;   // around the owner
        part.m_wFormationParam[1] = 2;
        part.m_wFormationParam[2] = 2;
        FireShotAction(w, owner, part);
        const std::vector<cShot*> s = Shots();
        ASSERT_EQ(4u, s.size());
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const cShot& shot = *s[static_cast<size_t>(i * 2 + j)];
                EXPECT_EQ(c.x0 + i * c.stepX + j * c.rowX, shot.m_dX) << i << j;
                EXPECT_EQ(c.y0 + i * c.stepY + j * c.rowY, shot.m_dY) << i << j;
                EXPECT_DOUBLE_EQ(c.vx, shot.m_dShotVX);
                EXPECT_DOUBLE_EQ(c.vy, shot.m_dShotVY);
            }
    }
    // No centre object: the target slot is empty, nothing is fired.
    ClearShots();
    cEdShot noCentre = Part(3, 2, 2);
    noCentre.m_byAimAt = 0;
    noCentre.m_wFormationParam[1] = 1;
    owner.m_Targets.assign(owner.m_Targets.size(), nullptr);
    FireShotAction(w, owner, noCentre);
    EXPECT_TRUE(w.m_Shots.empty());

    cEdShot ring = Part(5, 2, 4, 3);   // radius 48
    ring.m_byAimAt = 2;
    FireShotAction(w, owner, ring);
    const Box b = OwnerBox(owner);
    const std::vector<cShot*> s = Shots();
    ASSERT_EQ(4u, s.size());
    // Angles 0, 90, 180, 270 from the left; each offset is r x cos (sin) + 0.5 truncated
    // towards zero, so -48 becomes -47.
    const int ux[4] = {1, 0, -1, 0}, uy[4] = {0, 1, 0, -1};
    const int dx[4] = {48, 0, -47, 0}, dy[4] = {0, 48, 0, -47};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(b.CX - 8 + dx[k], s[k]->m_dX) << k;
        EXPECT_EQ(b.CY - 8 + dy[k], s[k]->m_dY) << k;
        // Inwards: against the direction from the centre.
        EXPECT_NEAR(-4.0 * ux[k], s[k]->m_dShotVX, 1e-12) << k;
        EXPECT_NEAR(-4.0 * uy[k], s[k]->m_dShotVY, 1e-12) << k;
    }
}

TEST_F(ShotTest, FrontAndBackFollowTheFacing)
{
    cStageWorld& w = Build();
    const struct {
        int mode;
        uint32_t dir;
        double vx;
    } cases[] = {{0, 0, -4}, {0, 1, 4}, {1, 0, 4}, {1, 1, -4}};
    for (const auto& c : cases) {
        cChara& owner = Owner(8, 7, c.dir);
        cEdShot part = Part(0, c.mode, 1);
        ClearShots();
        FireShotAction(w, owner, part);
        ASSERT_EQ(1u, w.m_Shots.size());
        EXPECT_DOUBLE_EQ(c.vx, w.m_Shots.front().m_dShotVX) << c.mode << " " << c.dir;
    }
}

TEST_F(ShotTest, SpreadIsCentredOnTheDirection)
{
    cStageWorld& w = Build();
    cChara& owner = Owner();
    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        ClearShots();
        cEdShot part = Part(2, 2, n, 10);
        FireShotAction(w, owner, part);
        const std::vector<cShot*> s = Shots();
        ASSERT_EQ(static_cast<size_t>(n), s.size());
        const double first = n == 2 ? -5 : -10;
        for (int k = 0; k < n; ++k) {
            const double a = (first + 10 * k) * 0.017453292519943295;
            EXPECT_NEAR(-std::cos(a) * 4, s[k]->m_dShotVX, 1e-12);
            EXPECT_NEAR(-std::sin(a) * 4, s[k]->m_dShotVY, 1e-12);
            EXPECT_EQ(s[0]->m_dX, s[k]->m_dX);   // one point
        }
    }
}

TEST_F(ShotTest, ExplosionRingAndEmptyCounts)
{
    cStageWorld& w = Build();
    cChara& owner = Owner();
    cEdShot ring = Part(4, 2, 4);
    FireShotAction(w, owner, ring);
    const std::vector<cShot*> s = Shots();
    ASSERT_EQ(4u, s.size());
    const double expect[4][2] = {{-4, 0}, {0, -4}, {4, 0}, {0, 4}};
    const Box b = OwnerBox(owner);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(expect[k][0], s[k]->m_dShotVX, 1e-12);
        EXPECT_NEAR(expect[k][1], s[k]->m_dShotVY, 1e-12);
        EXPECT_EQ(b.CX - 8, s[k]->m_dX);
        EXPECT_EQ(b.CY - 8, s[k]->m_dY);
    }
    for (int f : {0, 1, 2, 4, 5}) {
        cEdShot none = Part(f, 2, 0);
        none.m_byAimAt = 2;
        FireShotAction(w, owner, none);
    }
    cEdShot noRows = Part(3, 2, 3);
    noRows.m_byAimAt = 2;
    FireShotAction(w, owner, noRows);   // lightning with 0 rows
    EXPECT_EQ(4u, w.m_Shots.size());
}

TEST_F(ShotTest, LightningRowsBeyondTheEditorsFiftyArePlayedAsFifty)
{
    cTempDir root;
    SetGameRoot(root.Path().string());
    ResetLogsForTest();
    ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    cStageWorld& w = Build();
    cChara& owner = Owner();
    struct Case {
        int nRows;
        size_t nShots;   // for 2 shots per row
    };
    for (const Case& k : {Case{1, 2}, Case{50, 100}, Case{51, 100}, Case{32767, 100}, Case{-5, 0}}) {
        SCOPED_TRACE(k.nRows);
        ClearShots();
        cEdShot part = Part(3, 2, 2);
        part.m_byAimAt = 2;
        part.m_wFormationParam[1] = static_cast<int16_t>(k.nRows);
        FireShotAction(w, owner, part);
        EXPECT_EQ(k.nShots, w.m_Shots.size());
        EXPECT_EQ(k.nRows, part.m_wFormationParam[1]);   // the stored value stays
    }
    // One line for the stage, at the first firing beyond the range.
    const std::string report = root.ReadFile("Report_Game.txt");
    const std::string line = "Shot: a lightning formation of 51 rows is played with 50\n";
    const size_t at = report.find(line);
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_EQ(report.find("lightning", at + line.size()), std::string::npos) << report;
    ResetLogsForTest();
    SetGameRoot("");
}

TEST_F(ShotTest, OneFiringDrawsOnceBeforeAndOnceAfterEveryBurst)
{
    cStageWorld& w = Build();
    cChara& owner = Owner();
    cEdShot part = Part(0, 2, 1);
    part.m_wAngleRandom = 5;
    part.m_byClones = 2;   // three bursts
    SeedRandom(77);
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i) draws.push_back(NextRandom());
    SeedRandom(77);
    FireShotAction(w, owner, part);
    EXPECT_EQ(3u, w.m_Shots.size());
    EXPECT_EQ(draws[4], NextRandom());   // 3 bursts: 4 draws
    const std::vector<cShot*> s = Shots();
    for (int k = 0; k < 3; ++k) {
        const int a = -5 + draws[static_cast<size_t>(k)] % 11;
        EXPECT_NEAR(-std::sin(a * 0.017453292519943295) * 4, s[k]->m_dShotVY, 1e-12) << k;
        EXPECT_EQ(k, s[k]->m_nCopyIndex);
    }
}

TEST_F(ShotTest, MirroredAngleFacingRight)
{
    cStageWorld& w = Build();
    cChara& owner = Owner(8, 7, 1);
    cEdShot part = Part(2, 2, 1);
    part.m_wAngle = 30;
    part.m_byAngleMirror = 1;
    FireShotAction(w, owner, part);
    ASSERT_EQ(1u, w.m_Shots.size());
    const double a = 330 * 0.017453292519943295;
    EXPECT_NEAR(-std::sin(a) * 4, w.m_Shots.front().m_dShotVY, 1e-12);
}

TEST_F(ShotTest, RangeShorterThanOneFrameIsFlownInOneFrame)
{
    cStageWorld& w = Build(4);
    cChara& owner = Owner();
    cEdShot part = Part(2, 8, 1);   // diagonal up-left, 20 dots per frame
    part.m_wSpeed = 200;
    part.m_byRangeLimit = 1;
    part.m_wRange = 2;              // 32 dots less the width: 16
    FireShotAction(w, owner, part);
    ASSERT_EQ(1u, w.m_Shots.size());
    cShot& s = w.m_Shots.front();
    EXPECT_EQ(4, s.m_nRangeSteps);
    EXPECT_NEAR(-2.0, s.m_dShotVX, 1e-12);   // 16 / 4 split by |vx| : |vy|
    EXPECT_NEAR(-2.0, s.m_dShotVY, 1e-12);
    for (int u = 1; u <= 3; ++u) EXPECT_EQ(0, s.Step()) << u;
    EXPECT_EQ(1, s.Step());
    // The same range at a slow speed is counted in steps.
    cEdShot slow = part;
    slow.m_wSpeed = 40;
    ClearShots();
    FireShotAction(w, owner, slow);
    EXPECT_EQ(16, w.m_Shots.front().m_nRangeSteps);   // 16 dots at 1 dot per sub-step
}

TEST_F(ShotTest, MotionRulesOverSubSteps)
{
    cStageWorld& w = Build();
    cChara& owner = Owner(4, 7);
    cHero& hero = m_T.SetUpHero(cTestWorld::CharaDef(), 12, 7);
    hero.RefreshScreenRect();
    auto fire = [&](int motion, int p0, int p1, int p2) -> cShot& {
        ClearShots();
        cEdShot part = Part(2, 6, 1);   // straight up
        part.m_byPattern = static_cast<uint8_t>(motion);
        part.m_wPatternParam[0] = static_cast<int16_t>(p0);
        part.m_wPatternParam[1] = static_cast<int16_t>(p1);
        part.m_wPatternParam[2] = static_cast<int16_t>(p2);
        FireShotAction(w, owner, part);
        return w.m_Shots.front();
    };
    {   // aim at the hero after 1 hbl (4 sub-steps at 4 dots)
        cShot& s = fire(SHOTMOTION_AIM_HERO, 1, 0, 0);
        for (int i = 0; i < 4; ++i) s.Step();
        EXPECT_DOUBLE_EQ(-4, s.m_dShotVY);
        s.Step();
        EXPECT_GT(s.m_dShotVX, 3.0);   // the hero stands to the right
        EXPECT_EQ(1, s.m_bMotionDone);
    }
    {   // steering with no end distance never steers
        cShot& s = fire(SHOTMOTION_STEER_HERO, 0, 0, 0);
        for (int i = 0; i < 3; ++i) s.Step();
        EXPECT_DOUBLE_EQ(-4, s.m_dShotVY);
        EXPECT_NEAR(0, s.m_dShotVX, 1e-12);
    }
    {   // steering from the first sub-step until 2 hbl
        cShot& s = fire(SHOTMOTION_STEER_HERO, 0, 2, 0);
        s.Step();
        EXPECT_GT(s.m_dShotVX, 3.0);
        EXPECT_EQ(8, s.m_nEndStep);
    }
    {   // target motions whose target is gone keep their course
        cShot& s = fire(SHOTMOTION_STEER_TARGET, 0, 2, 0);
        EXPECT_EQ(nullptr, s.m_pTarget);
        for (int i = 0; i < 3; ++i) s.Step();
        EXPECT_DOUBLE_EQ(-4, s.m_dShotVY);
    }
    {   // falling after 1 hbl: the own Y speed becomes the fall start speed
        cShot& s = fire(SHOTMOTION_FALL, 1, 0, 0);
        for (int i = 0; i < 5; ++i) s.Step();
        EXPECT_EQ(0, s.m_bFlying);
    }
    {   // a wave of speed 0 flies straight and stays finite
        cShot& s = fire(SHOTMOTION_WAVE, 2, 0, 0);
        for (int i = 0; i < 5; ++i) {
            s.Step();
            s.StepY();
            s.StepX();
        }
        EXPECT_TRUE(std::isfinite(s.m_dX) && std::isfinite(s.m_dY));
        EXPECT_DOUBLE_EQ(-4, s.m_dShotVY);
        EXPECT_NEAR(0, s.m_dShotVX, 1e-12);
    }
    {   // a wave swings sideways without changing a component's sign in one step
        cShot& s = fire(SHOTMOTION_WAVE, 2, 10, 0);
        double prevX = s.m_dShotVX;
        s.Step();
        EXPECT_NE(0, s.m_dShotVX);
        for (int i = 0; i < 40; ++i) {
            prevX = s.m_dShotVX;
            s.Step();
            EXPECT_FALSE((prevX < 0 && s.m_dShotVX > 0) || (prevX > 0 && s.m_dShotVX < 0));
            EXPECT_LE(s.m_dShotVY, 0.0);
        }
    }
}

TEST_F(ShotTest, AimingAtTheNearestOfTheHerosGroupFindsTheHero)
{
    cStageWorld& w = Build();
    cChara& owner = Owner(8, 7);
    cCharaDef def = cTestWorld::CharaDef();
    def.m_byGroup = 2;
    cChara& decoy = m_T.SetUpChara(def, 2, 7);   // farther, to the left
    cHero& hero = m_T.SetUpHero(def, 10, 7);
    for (cCharaBase* c : {static_cast<cCharaBase*>(&decoy), static_cast<cCharaBase*>(&hero)}) {
        c->m_bAppear = 1;
        c->m_bOnScreen = 1;
        c->RefreshScreenRect();
    }
    for (int motion : {SHOTMOTION_AIM_NEAREST, SHOTMOTION_STEER_NEAREST}) {
        ClearShots();
        cEdShot part = Part(2, 6, 1);   // straight up
        part.m_byPattern = static_cast<uint8_t>(motion);
        part.m_wPatternParam[1] = 2;    // aiming: the group; steering: until 2 hbl
        part.m_wPatternParam[2] = 2;    // steering: the group
        FireShotAction(w, owner, part);
        cShot& s = w.m_Shots.front();
        s.UpdateScreenRect(w.m_ScrollX, w.m_ScrollY);   // the nearest is measured from the shot's last drawn place
        s.Step();
        EXPECT_GT(s.m_dShotVX, 0.0) << motion;   // the hero stands to the right
    }
}

TEST_F(ShotTest, SwordFramesLastTheirTimePlusOneSubStep)
{
    cStageWorld& w = Build(2);
    cSwordDef sword;
    sword.m_Frames.resize(2);
    sword.m_Frames[0].m_nWidth = 20;
    sword.m_Frames[0].m_nHeight = 10;
    sword.m_Frames[0].m_nTime = 1;   // 1 tenth: 6 frames x 2 sub-steps, plus one
    sword.m_Frames[1].m_nWidth = 8;
    sword.m_Frames[1].m_nHeight = 8;
    sword.m_Frames[1].m_nTime = 0;   // one sub-step
    sword.m_Frames[1].m_nAttach = 2;
    g_Database.m_SwordList.assign(1, sword);
    cChara& owner = Owner(8, 7, 1);
    cEdShot part = Part(0, 0, 1);
    part.m_bySize = 0;
    cShot& s = SpawnSword(w, owner, part);
    EXPECT_EQ(1, part.m_bySize);   // 0 became 1 in the command
    EXPECT_EQ(0, s.m_bProjectile);
    EXPECT_EQ(1u, w.m_Shots.Group(1).size());
    EXPECT_EQ((std::vector<ShotLink>{{&s, LINK_PARENT}}), owner.m_ShotLinks);
    int steps = 0;
    while (s.Step() == 0 && steps < 100) ++steps;
    EXPECT_EQ(13, steps);   // 13 sub-steps on frame 0; the one on frame 1 ends it
    const Box b = OwnerBox(owner);
    EXPECT_EQ(b.CX - 4, s.m_dX);   // frame 1 stands above the owner
    EXPECT_EQ(b.T - 8, s.m_dY);
}

TEST_F(ShotTest, BlockHitsAndPassingBlocks)
{
    m_T.PlaceBlock(10, 7, BLOCK_SOLID);
    cStageWorld& w = Build();
    cEdShot part = Part(2, 3, 1);
    FireShotAction(w, Owner(8, 7, 1), part);
    cShot& s = w.m_Shots.front();
    EXPECT_EQ(0, s.HitsBlock());
    s.m_dX = (10 + 10) * 32 + 4;   // into block (10, 7); the border band is 10 blocks
    s.ClampShotX();
    EXPECT_EQ(1, s.HitsBlock());
    s.m_Def.m_byThroughBlocks = 1;
    EXPECT_EQ(0, s.HitsBlock());
}

// A shot flying out over the map's top or bottom stops at that edge of the map, its
// hit box and cells following; one as tall as the border band flies on beyond it.
TEST_F(ShotTest, ShotPassStopsShotsAtTheMapsTopAndBottomUnlessAsTallAsTheBand)
{
    cStageWorld& w = Build();
    const cPlayPasses saved = PlayPasses();
    ConnectShotPasses(PlayPasses());
    struct Case {
        int code;       // 6 up, 7 down
        uint8_t size;   // 20: 320 dots, the border band's height
    };
    for (const Case c : {Case{6, 1}, Case{7, 1}, Case{6, 20}, Case{7, 20}}) {
        ClearShots();
        cEdShot part = Part(2, c.code, 1);
        part.m_byThroughBlocks = 1;
        part.m_bySize = c.size;
        part.m_wSpeed = 200;   // 6 dots a sub-step, the stage's speed limit
        FireShotAction(w, Owner(8, 7), part);
        ASSERT_EQ(w.m_Shots.size(), 1u);
        const cShot& s = w.m_Shots.front();
        for (int k = 0; k < 200; ++k) PlayPasses().fnShotPass(w, 2);
        ASSERT_EQ(w.m_Shots.size(), 1u);
        const int extent = w.m_ScrollY.m_nExtent;
        const std::string what = std::to_string(c.code) + " size " + std::to_string(c.size);
        if (c.size == 1) {
            EXPECT_EQ(s.m_dY, c.code == 6 ? 0 : extent - 16) << what;
            EXPECT_EQ(s.m_dY2, s.m_dY + 15) << what;
            EXPECT_EQ(s.m_AttackRect[1], s.m_dY + s.m_HitRect[1]) << what;
            EXPECT_EQ(s.m_AttackRect[3], s.m_AttackRect[1] + s.m_HitRect[3] - 1) << what;
            EXPECT_EQ(s.m_CellRect.m_nTop, c.code == 6 ? 0 : (extent - 16) >> 5) << what;
            EXPECT_EQ(s.m_CellRect.m_nBottom, c.code == 6 ? 0 : (extent - 1) >> 5) << what;
        } else {
            ASSERT_EQ(s.m_nH, 320) << what;
            EXPECT_TRUE(c.code == 6 ? s.m_dY < -600 : s.m_dY > extent + 600) << what << " at " << s.m_dY;
        }
    }
    PlayPasses() = saved;
}

TEST_F(ShotTest, PlayStepMovesShotsAndDropsThoseLeavingTheArea)
{
    m_T.Stage().m_OutShotOther.m_bOutLeft = 1;
    cStageWorld& w = Build();
    cPlayPasses saved = PlayPasses();
    ConnectShotPasses(PlayPasses());
    cChara& owner = Owner(1, 7);
    cEdShot part = Part(2, 2, 1);
    part.m_wSpeed = 200;   // beyond the stage's speed limit of 6 dots per sub-step
    FireShotAction(w, owner, part);
    const double x0 = w.m_Shots.front().m_dX;
    PlayPasses().fnShotPass(w, 2);
    EXPECT_DOUBLE_EQ(x0 - 6, w.m_Shots.front().m_dX);
    int frames = 0;
    while (!w.m_Shots.empty() && frames < 200) {
        PlayPasses().fnShotPass(w, 1);
        ++frames;
    }
    EXPECT_TRUE(w.m_Shots.empty());
    EXPECT_TRUE(w.m_Shots.Group(1).empty());
    EXPECT_LT(frames, 200);
    EXPECT_TRUE(owner.m_ShotLinks.empty());   // the removed shot let go of its owner
    PlayPasses() = saved;
}

} // namespace
} // namespace tv::test
