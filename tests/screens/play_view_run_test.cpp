// What the play screen shows over whole frames of a stage file played on the game's
// own records: condition areas of placed characters, the auto-scrolling view.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "play/chara.h"
#include "play/hero.h"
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
    cStageData stage = FloorStage();
    stage.m_nStageW = 40;
    stage.m_nBoundX = 40 * 32;
    for (int x = 20; x < 40; ++x) {
        cBlockDef b;
        b.m_wX = static_cast<int16_t>(x);
        b.m_wY = 10;
        b.m_wGraphicIndex = 1;
        stage.m_Blocks.push_back(b);
    }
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

} // namespace
} // namespace tv::test
