#pragma once
// The stage select (scene 3), the challenge mode's screen: a scrolling list of the
// numbered challenge stages with cleared marks and best scores, an optional ranking
// window and the total score. Confirm plays the stage; cancel returns to the title.
#include <cstdint>
#include <string>

#include "screens/menu_scene.h"

namespace tv {

// "data\stg4\c" + the stage number in two digits + "-1." + "stg4".
std::string ChallengeStageFileName(int stage);

class cStageSelectScene : public cMenuScene {
public:
    static constexpr int kListX = 32;
    static constexpr int kListY = 160;
    static constexpr int kRowStep = 32;
    static constexpr int kRows = 10;
    static constexpr int kRankingX = 292;
    static constexpr int kRankingY = 108;

    cStageSelectScene();

    void Init() override;
    void StateFadeIn() override;
    void StateExit() override;
    void StateSelect();

    int32_t m_nTop = 0;
    int32_t m_nListed = 0;
    int32_t m_nRows = 0;

    // The row and scroll top of the last confirmed choice, kept across visits.
    static int32_t s_nRememberedRow;
    static int32_t s_nRememberedTop;

private:
    void CountListed();
    void StageInformation(int stage);
    void DrawPage();
    void DrawFrame();

    int m_nPage = -1;
};

} // namespace tv
