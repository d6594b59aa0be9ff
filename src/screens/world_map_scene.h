#pragma once
// The world map screen (scene 1), the story mode's hub: a walker moves cell by cell;
// the first route of a map point whose conditions pass is the point's active route;
// a stage route shows its name, best score and ranking and leads into play. Cancel
// opens the map menu; coming back from play autosaves when autosave is on.
#include <cstdint>

#include "sound_input/menu_cursor.h"
#include "screens/menu_scene.h"

namespace tv {

class cMapPoint;
class cMapRoute;

// The first route of a point that passes its flag, variable and score tests; null
// for a point without one (or no point).
const cMapRoute* ActiveMapRoute(const cMapPoint* point);
// Whether a route's stage counts as cleared, and whether it waits for confirm.
bool IsRouteCleared(const cMapRoute& route);
bool RouteWaitsForConfirm(const cMapRoute& route);

class cWorldMapScene : public cMenuScene {
public:
    // The walker's screen position and the ranking window's.
    static constexpr int kWalkerX = 288;
    static constexpr int kWalkerY = 224;
    static constexpr int kRankingX = 367;
    static constexpr int kRankingY = 64;
    static constexpr int kEntryMenuY = 260;

    cWorldMapScene();

    void Init() override;
    void StateFadeIn() override;
    void StateExit() override;
    void StateMap();
    void StateStageEntry();

    int32_t m_nViewX = 0;
    int32_t m_nViewY = 0;
    const cMapPoint* m_pPoint = nullptr;
    const cMapRoute* m_pRoute = nullptr;
    int32_t m_nFacing = 0;   // 0 down, 1 up, 2 left, 3 right
    CursorPos m_SavedCursor;
    int32_t m_nBestScore = 0;
    CursorPos m_InfoCursor{-1, -1, 0, 0};

private:
    void FindRouteAtCursor();
    bool OnStageRoute() const;
    void Move();
    void BuildRouteInfo();
    void SetUpStageEntry();
    void EnterMenu();
    void LeaveEntryMenu();
    void HandleRankingButtons();
    void DrawRankingSurface();
    void DrawWorkSurface();
    void DrawFrame(bool routeTexts);

    int m_nRanking = -1;   // the ranking window among the screen's own records
};

} // namespace tv
