// What the play screen shows over whole frames of a stage file played on the game's
// own records: condition areas of placed characters, the auto-scrolling view, aimed
// shots.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "play/chara.h"
#include "play/hero.h"
#include "play/shot.h"
#include "records/flow.h"
#include "play_run_world.h"

namespace tv::test {
namespace {

class PlayViewRun : public cPlayRunWorld {
protected:
    // The frame as shown.
    std::vector<uint32_t> Shown()
    {
        DDFlip(60);
        std::vector<uint32_t> f = m_Presenter.LastFrame();
        for (uint32_t& p : f) p &= 0xFFFFFFu;
        return f;
    }
    // The columns of row y shown in this colour.
    static std::vector<int> ColumnsOfColour(const std::vector<uint32_t>& f, int y, uint32_t colour)
    {
        std::vector<int> xs;
        for (int x = 0; x < 640; ++x)
            if (f[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] == colour) xs.push_back(x);
        return xs;
    }
    static cStageData StageWith(const cCharaDef& placed)
    {
        cStageData stage = FloorStage();
        stage.m_Charas.push_back(placed);
        return stage;
    }
    void PlayStage(cStageData stage)
    {
        g_GameType = GAMETYPE_FREE;
        g_GameMode = 2;
        ASSERT_TRUE(stage.SaveToFile("data/stg4/view.stg4"));
        InvalidatePathCache();
        ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\view.stg4", false));
        EnterPlay();
    }
};

// A distance condition shown in colour group 5 (palette entries 228-231, all one colour
// here) draws its two lines around a placed character that appears, whether the
// condition gates the character's appearance (parameter true) or one of its flows.
class ConditionAreaRun : public PlayViewRun, public ::testing::WithParamInterface<bool> {};

TEST_P(ConditionAreaRun, AreasOfAPlacedCharacterAreShown)
{
    const uint32_t kLine = 0x00FF00;
    for (int i = 228; i < 232; ++i) g_PalTable[i] = DDPALENTRY{0, 255, 0, 0};
    cCond area;
    area.m_byKind = 7;
    area.m_byLeftKind = 1;      // shown
    area.m_byLeftVarKind = 5;   // colour group
    area.m_nValue = 12;         // half blocks: the hero, 10 half blocks away, is within
    area.m_byShape = 0;
    cCharaDef placed = FloorStage().m_Charas[0];
    placed.m_byKind = 1;
    placed.m_wX = 8;
    placed.m_wY = 9;
    if (GetParam()) {
        placed.m_vConds = {area};
    } else {
        placed.m_vFlows.resize(1);
        placed.m_vFlows[0].m_vConds = {area};
    }
    PlayStage(StageWith(placed));
    Frames(2);
    ASSERT_EQ(Play()->World()->m_CharaList.size(), 1u);
    const cChara& c = Play()->World()->m_CharaList.front();
    ASSERT_EQ(c.m_bAppear, 1);
    const IntRect& r = c.m_ScreenRect;
    EXPECT_EQ(ColumnsOfColour(Shown(), 100, kLine), (std::vector<int>{r.m_nLeft - 192, r.m_nRight + 1 + 192}));
}

INSTANTIATE_TEST_SUITE_P(Gates, ConditionAreaRun, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Appearance" : "Flow"; });

// An auto-scrolling view runs to the map's end and stays there: the camera does not
// follow the hero back while the view rests at the limit, and never at all while the
// axis has its speed.
TEST_F(PlayViewRun, AutoScrollStopsAtTheLimitAndStaysThere)
{
    cStageData stage = FloorStage(true, 40);
    stage.m_bAutoScrollX = 1;
    stage.m_nAutoScrollX = 50;   // 5 dots a frame
    PlayStage(stage);
    const ScrollAxis& x = Play()->World()->m_ScrollX;
    const double limit = x.m_nMax - x.m_nView;
    std::vector<double> views;
    for (int f = 0; f < 400 && Play()->m_nState == PLAYSTATE_PLAY; ++f) {
        Frame();
        views.push_back(x.m_dPos);
    }
    ASSERT_EQ(views.size(), 400u);
    for (size_t i = 1; i < views.size(); ++i) ASSERT_GE(views[i], views[i - 1]) << "frame " << i;
    // 640 dots to go at 5 a frame: at the limit well before the last 200 frames.
    for (size_t i = 200; i < views.size(); ++i) ASSERT_EQ(views[i], limit) << "frame " << i;
}

// Once the auto-scroll has reached its limit the view rests there, and a hero walking
// back against the scroll's direction is held at the view's left edge: for 500 frames
// it stays inside the view, and the picture shows it there.
TEST_F(PlayViewRun, AHeroWalkingAgainstAnAutoScrollAtItsLimitStaysInTheView)
{
    const uint32_t kHeroColour = 0x3060E0;
    WritePicture("Character1.bmp", Picture(256, 256, kHeroColour));
    cStageData stage = FloorStage(true, 40);
    stage.m_bAutoScrollX = 1;
    stage.m_nAutoScrollX = 50;   // 5 dots a frame
    PlayStage(stage);
    const ScrollAxis& x = Play()->World()->m_ScrollX;
    const double limit = x.m_nMax - x.m_nView;
    const cHero& h = *Hero();
    for (int f = 1; f <= 500; ++f) {
        Frame(kDirLeft, 0);
        ASSERT_EQ(Play()->m_nState, PLAYSTATE_PLAY) << "frame " << f;
        ASSERT_GE(h.m_dX, x.m_dPos) << "frame " << f;
        ASSERT_LT(h.m_dX2, x.m_dPos + 640) << "frame " << f;
        if (f >= 200) {
            ASSERT_EQ(x.m_dPos, limit) << "frame " << f;
        }
    }
    const std::vector<uint32_t> shown = Shown();
    int left = 640, right = -1;
    for (int y = 0; y < 480; ++y)
        for (int px = 0; px < 640; ++px)
            if (shown[static_cast<size_t>(y) * 640 + static_cast<size_t>(px)] == kHeroColour) {
                left = std::min(left, px);
                right = std::max(right, px);
            }
    EXPECT_EQ(left, 0) << "the hero stands at the view's left edge";
    EXPECT_GT(right, 0);
}

// The same on the vertical axis: an upward auto-scroll rests at the top of a stage 30
// blocks high, and the hero drops from near the top, over nothing. The view's
// bottom edge takes it as it does while the view moves: the hero dies held at that
// edge, never falling on out of the picture, and the view stays at its limit.
TEST_F(PlayViewRun, AHeroFallingAgainstAnAutoScrollAtItsLimitEndsAtTheViewsBottom)
{
    cStageData stage = FloorStage(false);
    stage.m_nStageH = 30;
    stage.m_nBoundY = 30 * 32;
    stage.m_bAutoScrollY = 1;
    stage.m_nAutoScrollY = -50;
    stage.m_Charas[0].m_wY = 3;   // the view starts at its limit
    PlayStage(stage);
    const ScrollAxis& y = Play()->World()->m_ScrollY;
    bool died = false;
    for (int f = 1; f <= 400 && !died; ++f) {
        Frame();
        const cHero* h = Hero();
        ASSERT_EQ(y.m_dPos, y.m_nMin) << "frame " << f;
        ASSERT_NE(h, nullptr);
        ASSERT_LT(h->m_dY, y.m_dPos + 480) << "frame " << f << ": in the picture";
        died = h->Dead() || Play()->m_nState != PLAYSTATE_PLAY;
        if (died) {
            EXPECT_LT(h->m_dY2, y.m_dPos + 480) << "frame " << f << ": held at the bottom edge";
        }
    }
    EXPECT_TRUE(died);
}

// A placed character fires one aimed shot at the hero (its first target) on every
// flow pass: the shot flies from its own spawn point, where the offset put it, straight
// at the hero's centre. Rows of the edge (formation 0) and of the foot (formation 1).
struct AimCase {
    int nFormation, nOffsetX, nOffsetY;
};

class AimedShotRun : public PlayViewRun, public ::testing::WithParamInterface<AimCase> {};

TEST_P(AimedShotRun, FliesFromItsSpawnPointAtTheHero)
{
    const AimCase& c = GetParam();
    cEdShot shot;
    shot.m_byFormation = static_cast<uint8_t>(c.nFormation);
    shot.m_byCount = 1;
    shot.m_byDirection = 2;   // to the left, where the hero stands
    shot.m_byAimTarget = 1;
    shot.m_byAimSlot = 0;
    shot.m_wOffsetX = static_cast<int16_t>(c.nOffsetX);
    shot.m_wOffsetY = static_cast<int16_t>(c.nOffsetY);
    shot.m_byMirrorX = 0;
    shot.m_wSpeed = 40;
    cFlowCommand fire;
    fire.m_byType = 11;
    fire.m_pShot.Make(shot);
    cCharaDef placed = FloorStage().m_Charas[0];
    placed.m_byKind = 1;
    placed.m_wX = 14;
    placed.m_wY = 9;
    placed.m_vFlows.resize(1);
    placed.m_vFlows[0].m_byTrigger = 0;
    placed.m_vFlows[0].m_vCommands = {fire};
    PlayStage(StageWith(placed));
    Frame();
    cStageWorld& w = *Play()->World();
    ASSERT_FALSE(w.m_Shots.empty());
    const cShot& s = w.m_Shots.front();
    const cHero& h = *w.FirstHero();
    const double toX = h.m_ScreenRect.m_nLeft + h.m_nDispW / 2 + w.m_ScrollX.m_dPos - (s.m_dX + s.m_nW / 2.0);
    const double toY = h.m_ScreenRect.m_nTop + h.m_nDispH / 2 + w.m_ScrollY.m_dPos - (s.m_dY + s.m_nH / 2.0);
    const double dAngle = std::atan2(toX * s.m_dShotVY - toY * s.m_dShotVX, toX * s.m_dShotVX + toY * s.m_dShotVY);
    // Whole degrees: the aim keeps the integer part of its angle.
    EXPECT_LT(std::fabs(dAngle), 1.5 * 3.141592653589793 / 180) << "velocity " << s.m_dShotVX << ", " << s.m_dShotVY;
}

INSTANTIATE_TEST_SUITE_P(RowsAndOffsets, AimedShotRun,
                         ::testing::Values(AimCase{0, 0, 0}, AimCase{0, 0, -96}, AimCase{0, 40, 96},
                                           AimCase{1, 0, -96}, AimCase{1, -40, 64}),
                         [](const auto& info) {
                             const AimCase& c = info.param;
                             return "Formation" + std::to_string(c.nFormation) + "Offset" +
                                    std::to_string(info.index);
                         });

} // namespace
} // namespace tv::test
