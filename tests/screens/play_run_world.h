#pragma once
// The screen world with the play screen registered: a small stage file written and
// loaded for free play, and the play screen entered from the title.
#include <utility>
#include <vector>

#include "play/play_scene.h"
#include "records/flow_command.h"
#include "screen_world.h"
#include "screens/game_start.h"
#include "screens/play_session.h"

namespace tv::test {

// A character command of `type` for the flows of a stage written by a test.
inline cFlowCommand Command(uint8_t type, std::vector<int32_t> params, uint16_t tenths = 0)
{
    return MakeCharaCommand(type, std::move(params), tenths);
}

class cPlayRunWorld : public cScreenWorld {
protected:
    void SetUp() override
    {
        cScreenWorld::SetUp();
        RegisterPlayScreen();
    }
    void WritePlayStage(bool bFloor)
    {
        cStageData stage = FloorStage(bFloor);
        stage.m_bShowClear = 1;
        ASSERT_TRUE(stage.SaveToFile("data/stg4/run.stg4"));
        InvalidatePathCache();
        ASSERT_TRUE(LoadStageForFreePlay("data\\stg4\\run.stg4", false));
    }
    // A stage nWidth x 15, the hero standing at block (3, 9) on a floor along row 10 (or
    // over nothing), no banners and a result that waits for the button.
    static cStageData FloorStage(bool bFloor = true, int nWidth = 20)
    {
        cStageData stage;
        stage.m_nStageW = nWidth;
        stage.m_nStageH = 15;
        stage.m_nBoundX = nWidth * 32;
        stage.m_nBoundY = 15 * 32;
        stage.m_Charas.resize(1);
        cCharaDef& hero = stage.m_Charas[0];
        hero.m_byKind = 0;
        hero.m_wGraphicIndex = 1;
        hero.m_nHeldItem = -1;
        hero.m_wX = 3;
        hero.m_wY = 9;
        if (bFloor) {
            for (int x = 0; x < nWidth; ++x) {
                cBlockDef b;
                b.m_wX = static_cast<int16_t>(x);
                b.m_wY = 10;
                b.m_wGraphicIndex = 1;
                stage.m_Blocks.push_back(b);
            }
        }
        stage.m_bShowStartCaption = stage.m_bShowStartMark = stage.m_bShowClear = 0;
        stage.m_bQuickStageOver = 0;
        return stage;
    }
    cPlayScene* Play() { return dynamic_cast<cPlayScene*>(g_pPlayScene.load()); }
    cHero* Hero() { return Play() && Play()->World() ? Play()->World()->FirstHero() : nullptr; }
    // Frames until the play screen is in state n (at most `limit`).
    bool RunToState(int n, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (Play() && Play()->m_nState == n) return true;
            Frame();
        }
        return Play() && Play()->m_nState == n;
    }
    void EnterPlay()
    {
        g_SceneManager.m_nPrevious = SCENE_TITLE;
        g_SceneManager.m_nCurrent = SCENE_PLAY;
        ASSERT_TRUE(RunToState(PLAYSTATE_PLAY, 20));
        ASSERT_NE(Play()->World(), nullptr);
        ASSERT_NE(Play()->World()->FirstHero(), nullptr);
    }
};

} // namespace tv::test
