/*
 * Lets the player walk the story map and enter stages from its points. The menu cursor's column
 * and row are the walker's cell, while its screen position is fixed and the view moves instead.
 * m_pPoint and m_pRoute are derived from that cell, so FindRouteAtCursor has to follow a change of
 * it. Terrain and icons are drawn into a work surface that DrawFrame copies, and the save data
 * carries position and facing from one visit to the next. A stage is entered from the fade-in
 * directly or through the entry menu.
 */
#include "screens/screen_host.h"
#include "screens/world_map_scene.h"

#include <algorithm>

#include "graphics/dd_blt.h"
#include "graphics/font.h"
#include "graphics/text.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "screens/command_menu.h"
#include "screens/game_start.h"
#include "screens/ranking_view.h"
#include "screens/save_data.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "kernel/game_session.h"
#include "kernel/helpers.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "kernel/scene_manager.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"

namespace tv {

namespace {

// 20 x 15 cells of 32 pixels fill the 640 x 480 screen exactly.
constexpr int kCell = 32;
constexpr int kViewColumns = 20;
constexpr int kViewRows = 15;

// Kept across visits of the screen.
int32_t s_nDrawnViewX = -1;
// Set by DrawWorkSurface to the view it drew. The initial -1 is itself a possible view, at column
// 8, but Init draws without comparing, so no redraw is missed.
int32_t s_nDrawnViewY = -1;
// Result of the load made when the entry menu opens, read in the later frames when the player
// confirms.
bool s_bEntryStageLoaded = false;
int s_nWalkerCounter = 0;

void Thunk(cScene* s, void (cWorldMapScene::*state)()) { (static_cast<cWorldMapScene*>(s)->*state)(); }

bool FlagSet(int32_t n) { return CheckedAt(g_SaveData.m_Flags, n, "flag") != 0; }

// Index 0 means no condition. Operators 6 and 7 are opposites, and a zero operand is decided
// before MagnitudeDivisible is called: 6 passes and 7 fails. An unknown operator fails, so such a
// route is not offered.
bool VariablePasses(const cMapRoute& r)
{
    if (r.m_nVarIndex == 0) return true;
    const int32_t v = CheckedAt(g_SaveData.m_Vars, r.m_nVarIndex, "common variable");
    const int32_t c = r.m_nVarValue;
    switch (r.m_nVarCompare) {
    case 0: return v == c;
    case 1: return v != c;
    case 2: return v >= c;
    case 3: return v <= c;
    case 4: return v > c;
    case 5: return v < c;
    case 6: return c == 0 || MagnitudeDivisible(v, c);
    case 7: return c != 0 && !MagnitudeDivisible(v, c);
    default: return false;
    }
}

// All three conditions must hold. A need flag of 0 or below is no condition, so flag 0 cannot be
// asked for.
bool RoutePasses(const cMapRoute& r)
{
    if (r.m_nNeedFlag > 0 && !FlagSet(r.m_nNeedFlag)) return false;
    if (!VariablePasses(r)) return false;
    return g_SaveData.m_nTotalScore >= r.m_nNeedScore;
}

// The cell's value is an index into the terrain list. A map without terrains, such as the default
// one, is open everywhere; the early return also keeps the checked access off an empty list.
bool TerrainBlocked(int32_t x, int32_t y)
{
    if (g_WorldMap.m_Terrains.empty()) return false;
    const uint32_t cell = g_WorldMap.CellAt(x, y);
    return CheckedAt(g_WorldMap.m_Terrains, static_cast<int>(cell), "terrain").m_bBlocked != 0;
}

int TerrainChip(int32_t x, int32_t y)
{
    if (g_WorldMap.m_Terrains.empty()) return 0;
    const uint32_t cell = g_WorldMap.CellAt(x, y);
    return CheckedAt(g_WorldMap.m_Terrains, static_cast<int>(cell), "terrain").m_nChip;
}

// The story mode's own ranking flag decides the ranking buttons and view of the map.
bool StoryRankingOn() { return !g_SystemData.m_GameModes.empty() && g_SystemData.m_GameModes[0].m_bRanking != 0; }

} // namespace

// The first route that passes wins, so the order in the list is a priority. If route 0 needs flag
// 5 and route 1 needs nothing, route 1 is offered until flag 5 is set, then route 0. The pointer
// goes into the map's own data and holds while its lists are unchanged.
const cMapRoute* ActiveMapRoute(const cMapPoint* point)
{
    if (!point) return nullptr;
    for (const cMapRoute& route : point->m_Routes)
        if (RoutePasses(route)) return &route;
    return nullptr;
}

bool IsRouteCleared(const cMapRoute& route) { return FlagSet(route.m_nClearFlag); }

// False means the route acts on arrival: the map opens the entry menu by itself, and the fade-in
// may go straight to play.
bool RouteWaitsForConfirm(const cMapRoute& route) { return IsRouteCleared(route) || route.m_bPassable != 0; }

cWorldMapScene::cWorldMapScene() : cMenuScene(SCENE_WORLD_MAP, 15, WorldMapSlots())
{
    // The positions are the values of m_nState: 0 fade-in, 1 map, 2 stage entry, 3 exit.
    m_StateTable = {
        &cScene::CallStateFadeIn,
        [](cScene* s) { Thunk(s, &cWorldMapScene::StateMap); },
        [](cScene* s) { Thunk(s, &cWorldMapScene::StateStageEntry); },
        &cScene::CallStateExit,
    };
}

// Both pointers can end up null. A null route with a point means that none of its routes pass now,
// and the terrain then decides whether the cell can be entered.
void cWorldMapScene::FindRouteAtCursor()
{
    const CursorPos& c = g_MenuCursor.Cur();
    m_pPoint = g_WorldMap.FindPoint(c.nCol, c.nRow);
    m_pRoute = ActiveMapRoute(m_pPoint);
}

// True implies that m_pRoute is not null, which the callers rely on when they dereference it.
bool cWorldMapScene::OnStageRoute() const { return m_pRoute && m_pRoute->m_nRouteKind == MAPROUTE_STAGE; }

void cWorldMapScene::Init()
{
    g_SceneManager.RequestBgm(static_cast<int32_t>(CheckedAt(g_SystemData.m_BgmIndex, 1, "screen music")),
                              CheckedAt(g_SystemData.m_BgmFlag, 1, "screen music"), 1);
    // The back picture's file name comes from the map, so it is put in the table before
    // LoadImages. The slot's other settings shown here are passed back as they were.
    SetSurfaceInfo(g_SurfaceInfo[kSlotMapBack], g_WorldMap.m_strBackFile.c_str(), g_SurfaceInfo[kSlotMapBack].bColorKey,
                   g_SurfaceInfo[kSlotMapBack].nDDMemory, g_SurfaceInfo[kSlotMapBack].nD3DMemory,
                   g_SurfaceInfo[kSlotMapBack].bAlias, g_SurfaceInfo[kSlotMapBack].bPalIndexMap,
                   g_SurfaceInfo[kSlotMapBack].bOptional, 0, 0, 0, 0);
    LoadImages();
    g_MenuCursor.Reset();
    // Has to come before FindRouteAtCursor, because routes can depend on the total score.
    g_SaveData.RecalcTotalScore();
    CursorPos& c = g_MenuCursor.Cur();
    c.nCol = g_SaveData.m_nMapX;
    c.nRow = g_SaveData.m_nMapY;
    c.nX = kWalkerX;
    c.nY = kWalkerY;
    // The walker stands 9 columns and 7 rows into the view. At cell 9, 7 the view starts at 0, 0;
    // at column 4 it starts at -5 and the left part shows no map.
    m_nViewX = c.nCol - 9;
    m_nViewY = c.nRow - 7;
    m_nFacing = g_SaveData.m_nMapDir;
    FindRouteAtCursor();
    m_SavedCursor = c;
    // Added before BuildRouteInfo, which may draw the ranking into it.
    m_nRanking = AddSurface(kRankingSurfaceWidth, kRankingSurfaceHeight);
    DrawRankingSurface();
    if (OnStageRoute()) BuildRouteInfo();
    // Autosave needs a slot: a game with none yet (or a slot no list has) has nowhere
    // to save, which is no failure to show on every return from play.
    const bool hasSlot = g_SaveData.m_nSlot >= 0 && g_SaveData.m_nSlot < kSaveSlotCount;
    if (g_SaveData.m_bAutoSave && hasSlot && g_SceneManager.m_nPrevious == SCENE_PLAY)
        SaveProgressToSlot(g_SaveData.m_nSlot);
    // Drawn even if the view is the same as on the last visit: flags and score may have changed
    // which routes and icons show.
    DrawWorkSurface();
    m_nSubState = 0;
}

// SetCurrentStage comes first, since the best score and the ranking are looked up with the stage
// values it leaves in g_SaveData. The cell is noted at the end so that StateMap does not load all
// this again each frame.
void cWorldMapScene::BuildRouteInfo()
{
    if (!m_pRoute) return;
    const cMapRoute& r = *m_pRoute;
    g_SaveData.SetCurrentStage(r.m_strStageFile, r.m_nEntryVarFlag, r.m_nEntryVar, r.m_nEntryValue);
    m_nBestScore = g_SaveData.GetStageScore(g_SaveData.m_sStageKey);
    if (g_RankingEnabled) {
        LoadRanking(g_Ranking, g_GameMode, g_SaveData.m_sStageFile, g_SaveData.m_nEntryVarFlag, g_SaveData.m_nEntryVar,
                    g_SaveData.m_nEntryValue);
        g_SaveData.NextRankingGenre(g_GameMode, 0);
        DrawRankingSurface();
    }
    m_InfoCursor = g_MenuCursor.Cur();
}

// Both callers have loaded the stage file successfully before this. The stage path is taken from
// g_PlayStage, not from the route. Unlimited lives take precedence over kept lives, and those over
// the configured number.
void cWorldMapScene::SetUpStageEntry()
{
    const cMapRoute& r = *m_pRoute;
    g_SaveData.m_pRoute = m_pRoute;
    g_SaveData.SetCurrentStage(g_PlayStage.m_strPath, r.m_nEntryVarFlag, r.m_nEntryVar, r.m_nEntryValue);
    g_SaveData.m_nArea = 1;
    g_SaveData.m_nStageNo = r.m_nClearFlag;
    if (CheckedAt(g_SystemData.m_UnlimitedLives, 0, "unlimited lives") != 0) {
        g_SaveData.m_nStartLives = kUnlimitedLives;
    } else if (g_SystemData.m_bKeepLives) {
        g_SaveData.m_nStartLives = g_SaveData.m_nLives + 1;
    } else {
        g_SaveData.m_nStartLives = static_cast<int32_t>(CheckedAt(g_SystemData.m_StartLives, 0, "start lives"));
    }
}

// Takes the step first and undoes it if the target refuses. It also runs without a direction, and
// then m_SavedCursor stays as it was. Left and right are tested before up and down, so a diagonal
// input moves sideways.
void cWorldMapScene::Move()
{
    CursorPos& c = g_MenuCursor.Cur();
    const uint16_t dir = Dir();
    if (dir) {
        g_SaveData.m_nPrevMapX = c.nCol;
        g_SaveData.m_nPrevMapY = c.nRow;
        m_SavedCursor = c;
    }
    if (dir & kDirLeft) {
        m_nFacing = 2;
        c.nCol = std::max(c.nCol - 1, 0);
    } else if (dir & kDirRight) {
        m_nFacing = 3;
        c.nCol = std::min(c.nCol + 1, g_WorldMap.m_nWidth - 1);
    } else if (dir & kDirUp) {
        m_nFacing = 1;
        c.nRow = std::max(c.nRow - 1, 0);
    } else if (dir & kDirDown) {
        m_nFacing = 0;
        c.nRow = std::min(c.nRow + 1, g_WorldMap.m_nHeight - 1);
    }
    FindRouteAtCursor();
    // An offered route overrides the terrain both ways: a stage route opens a blocked cell, a
    // block route closes an open one.
    const bool refused = m_pRoute ? m_pRoute->m_nRouteKind == MAPROUTE_BLOCK : TerrainBlocked(c.nCol, c.nRow);
    if (refused) {
        // The walker keeps facing the way that was tried, and the route has to be looked up again
        // for the old cell.
        c = m_SavedCursor;
        FindRouteAtCursor();
    } else {
        m_nViewX = c.nCol - 9;
        m_nViewY = c.nRow - 7;
        g_SaveData.m_nMapDir = m_nFacing;
        // Redraws the terrain when the view has moved and otherwise reuses the surface.
        if (m_nViewX != s_nDrawnViewX || m_nViewY != s_nDrawnViewY) DrawWorkSurface();
    }
    c.nX = kWalkerX;
    c.nY = kWalkerY;
}

void cWorldMapScene::StateFadeIn()
{
    if (IsEightBit()) DrawRankingSurface();
    // The route texts are left out while a step back is pending, since the walker may be moved off
    // this point when the fade ends.
    DrawFrame(!g_SaveData.m_bStepBack);
    if (!FadeInStep()) return;
    if (OnStageRoute()) {
        if (g_SaveData.m_bStepBack) {
            g_SaveData.m_bStepBack = 0;
            // After an uncleared stage the walker goes back to the cell before it; otherwise the
            // stage would open again at once. StateMap notices the changed cell and rebuilds the
            // route info if needed.
            if (!IsRouteCleared(*m_pRoute)) {
                CursorPos& c = g_MenuCursor.Cur();
                c.nCol = g_SaveData.m_nPrevMapX;
                c.nRow = g_SaveData.m_nPrevMapY;
                g_SaveData.m_nMapX = c.nCol;
                g_SaveData.m_nMapY = c.nRow;
                m_nViewX = c.nCol - 9;
                m_nViewY = c.nRow - 7;
                FindRouteAtCursor();
                m_SavedCursor = c;
                DrawWorkSurface();
            }
        } else if (g_SceneManager.m_nPrevious != SCENE_MAP_MENU && !RouteWaitsForConfirm(*m_pRoute)) {
            // The walker is already on a stage that opens on arrival, so play starts without the
            // question. Coming from the map menu skips this branch, and StateMap opens the entry
            // menu instead.
            if (LoadStageFile(m_pRoute->m_strStageFile, true, &g_LoadedStage, &g_LoadedHeroDef)) {
                SetUpStageEntry();
                // No step led here, so the previous cell is the current one and a later step back
                // stays in place.
                g_SaveData.m_nPrevMapX = g_MenuCursor.Cur().nCol;
                g_SaveData.m_nPrevMapY = g_MenuCursor.Cur().nRow;
                LeaveTo(SCENE_PLAY);
            } else {
                ErrorBoxF("ステージファイル %s が読み込めません！", m_pRoute->m_strStageFile.c_str());
                RequestClose(true);
            }
            return;
        }
    }
    m_nState = 1;
}

// With the story ranking off, the view button just clears the view flag. Switching the genre takes
// at least two genres.
void cWorldMapScene::HandleRankingButtons()
{
    const uint16_t buttons = Buttons();
    const bool rankingOn = StoryRankingOn();
    if (buttons & kButtonRankView) {
        if (rankingOn) {
            PlaySystemSound(kSoundRanking);
            g_SaveData.m_bRankView = g_SaveData.m_bRankView ? 0 : 1;
        } else {
            g_SaveData.m_bRankView = 0;
        }
        DrawRankingSurface();
    }
    if ((buttons & kButtonRankGenre) && rankingOn) {
        if (g_SystemData.CountRankingGenres(static_cast<size_t>(std::max(g_GameMode, 0))) >= 2) {
            PlaySystemSound(kSoundRanking);
            g_SaveData.NextRankingGenre(g_GameMode, 1);
        }
        DrawRankingSurface();
    }
}

// The position is stored before the menu opens, because a stage started from it returns through
// Init, which reads it. Sub-state 0 makes StateStageEntry load the stage first.
void cWorldMapScene::EnterMenu()
{
    g_SaveData.m_nMapX = g_MenuCursor.Cur().nCol;
    g_SaveData.m_nMapY = g_MenuCursor.Cur().nRow;
    g_MenuCursor.Push(0);
    m_nSubState = 0;
    m_nState = 2;
}

void cWorldMapScene::StateMap()
{
    Move();
    PlayCursorSound(Dir(), 3, 0);
    if (OnStageRoute()) {
        const CursorPos& c = g_MenuCursor.Cur();
        // Rebuilt when the cell differs from the last one built, and before the entry menu can
        // open, since that menu shows the same score and ranking.
        if (c.nCol != m_InfoCursor.nCol || c.nRow != m_InfoCursor.nRow) BuildRouteInfo();
        if (!RouteWaitsForConfirm(*m_pRoute)) {
            EnterMenu();
            return;
        }
        if (Buttons() & kButtonConfirm) {
            // Confirm does nothing on a cleared stage that cannot be entered again.
            if (!(IsRouteCleared(*m_pRoute) && !m_pRoute->m_bReenterable)) {
                EnterMenu();
                return;
            }
        }
        HandleRankingButtons();
    }
    if (Buttons() & kButtonCancel) {
        PlaySystemSound(kSoundMapMenu);
        g_SaveData.m_nMapX = g_MenuCursor.Cur().nCol;
        g_SaveData.m_nMapY = g_MenuCursor.Cur().nRow;
        LeaveTo(SCENE_MAP_MENU);
        return;
    }
    DrawFrame(true);
}

// The cursor level is popped first, because the step back has to change the map's cursor, not the
// menu's. Without that step StateMap would open the menu again on the next frame. If the player
// opened the menu with confirm, the walker stays.
void cWorldMapScene::LeaveEntryMenu()
{
    g_MenuCursor.Pop(1);
    if (m_pRoute && !RouteWaitsForConfirm(*m_pRoute)) {
        // The menu opened on arrival: declining it sends the walker back.
        g_MenuCursor.Cur() = m_SavedCursor;
        const CursorPos& c = g_MenuCursor.Cur();
        g_SaveData.m_nMapX = c.nCol;
        g_SaveData.m_nMapY = c.nRow;
        m_nViewX = c.nCol - 9;
        m_nViewY = c.nRow - 7;
        FindRouteAtCursor();
        if (m_nViewX != s_nDrawnViewX || m_nViewY != s_nDrawnViewY) DrawWorkSurface();
    }
    m_nSubState = 0;
    m_nState = 1;
}

// The stage file is loaded once, in sub-state 0, before the player answers. If that fails the
// error shows once and the menu still runs, but confirming the first row then leaves it just as
// the second row does.
void cWorldMapScene::StateStageEntry()
{
    if (!m_pRoute) {
        LeaveEntryMenu();
        return;
    }
    if (m_nSubState == 0) {
        PlaySystemSound(kSoundConfirm);
        s_bEntryStageLoaded = LoadStageFile(m_pRoute->m_strStageFile, true, &g_LoadedStage, &g_LoadedHeroDef);
        if (!s_bEntryStageLoaded) ErrorBoxF("ステージファイル %s が読み込めません！", m_pRoute->m_strStageFile.c_str());
        // Starts on the second row, so a hasty confirm declines.
        g_MenuCursor.Cur().nRow = 1;
        m_nSubState = 1;
    }
    // The list arguments 10, 2, 1 match those of DrawTextListWindow below, which keeps cursor and
    // window aligned.
    const int x = GetTextListX(304, 10, 2, 1);
    const cPlayerInput& in = Input();
    g_MenuCursor.MoveGrid(in, x, kEntryMenuY, 0, 16, 1, 2);
    PlayCursorSound(in.m_wDir, 2, 0);
    if (in.m_wButtons & kButtonConfirm) {
        PlaySystemSound(kSoundConfirm);
        if (g_MenuCursor.Cur().nRow == 0 && s_bEntryStageLoaded) {
            // A refused step turns the walker without storing the facing, so it is stored here
            // before play.
            g_SaveData.m_nMapDir = m_nFacing;
            SetUpStageEntry();
            LeaveTo(SCENE_PLAY);
            return;
        }
        LeaveEntryMenu();
        return;
    }
    if (in.m_wButtons & kButtonCancel) {
        PlaySystemSound(kSoundCancel);
        LeaveEntryMenu();
        return;
    }
    HandleRankingButtons();
    DrawFrame(true);
    DrawTextListWindow(x, kEntryMenuY, 10, 2, 1);
    DrawPointer(g_MenuCursor.Cur().nX, g_MenuCursor.Cur().nY);
}

void cWorldMapScene::StateExit()
{
    DrawFrame(true);
    if (!FadeOutStep()) return;
    FinishExit(true);
}

void cWorldMapScene::DrawRankingSurface()
{
    DDSURFACEDATA* sd = Surface(m_nRanking);
    if (!sd) return;
    DDFillPal(sd, 0);
    DrawRanking(g_Ranking, sd, 0, 0, g_SaveData.m_nRankGenre, -1);
    sd->bLost = 0;
}

// Paints back colour, picture, terrain and then icons, so that the icons lie on top. Cells outside
// the map are skipped and keep the background.
void cWorldMapScene::DrawWorkSurface()
{
    DDSURFACEDATA* work = &g_SurfaceSlots[kSlotWork];
    const int vx = m_nViewX;
    const int vy = m_nViewY;
    DDFillRectPal(work, 0, 0, 640, 480, static_cast<uint32_t>(g_WorldMap.m_nBackColour));
    if (g_WorldMap.m_bBackPicture) {
        // A negative view shifts the target, a positive one the source: view -3 draws from x 96
        // on, view 5 reads from x 160 on.
        DDBltFast(work, std::max(0, -kCell * vx), std::max(0, -kCell * vy), 640, 480, &g_SurfaceSlots[kSlotMapBack],
                  std::max(0, kCell * vx), std::max(0, kCell * vy), 0);
    }
    DDBeginBatch(0);
    DDAddBatchGroup(&g_SurfaceSlots[kSlotMapChip]);
    for (int row = 0; row < kViewRows; ++row) {
        for (int col = 0; col < kViewColumns; ++col) {
            const int mx = vx + col;
            const int my = vy + row;
            if (mx < 0 || my < 0 || mx >= g_WorldMap.m_nWidth || my >= g_WorldMap.m_nHeight) continue;
            const int chip = TerrainChip(mx, my);
            // The chip picture has 5 chips in a row: chip 7 is column 2, row 1, read from 64, 32.
            DDBltFast(work, kCell * col, kCell * row, kCell, kCell, &g_SurfaceSlots[kSlotMapChip], (chip % 5) * kCell,
                      (chip / 5) * kCell, 1);
        }
    }
    DDEndBatch();
    DDBeginBatch(0);
    DDAddBatchGroup(&g_SurfaceSlots[kSlotMapEvent]);
    for (const cMapPoint& point : g_WorldMap.m_Points) {
        const cMapRoute* route = ActiveMapRoute(&point);
        if (!route) continue;
        // The icon picture has a row per icon, with the cleared form 32 pixels to the right.
        DDBltFast(work, kCell * (point.m_nX - vx), kCell * (point.m_nY - vy), kCell, kCell,
                  &g_SurfaceSlots[kSlotMapEvent], IsRouteCleared(*route) ? kCell : 0, kCell * route->m_nIcon, 1);
    }
    DDEndBatch();
    work->bLost = 0;
    s_nDrawnViewX = vx;
    s_nDrawnViewY = vy;
}

// Puts together one frame from the stored surfaces, painting a lost one again before it is copied.
void cWorldMapScene::DrawFrame(bool routeTexts)
{
    DDSURFACEDATA* work = &g_SurfaceSlots[kSlotWork];
    if (work->bLost) DrawWorkSurface();
    DDBltFast(&g_sdBackBuffer, 0, 0, 640, 480, work, 0, 0, 0);

    static const int kWalkerSource[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
    const int facing = std::clamp(m_nFacing, 0, 3);
    // The counter runs from 0 to 80; above 40 the second walking picture, 32 pixels to the right,
    // is used. Facing 2 (left) alternates between x 64 and 96 at y 96.
    const int step = s_nWalkerCounter > 40 ? 32 : 0;
    Blit(kSlotAccessory, kWalkerX, kWalkerY, 32, 32, kWalkerSource[facing][0] + step, kWalkerSource[facing][1]);
    if (++s_nWalkerCounter > 80) s_nWalkerCounter = 0;

    Font& font = g_Fonts[1];
    if (g_SystemData.m_bMapShowLives) {
        const bool unlimited = g_SaveData.m_nLives == kUnlimitedLives;
        const int d = unlimited ? 1 : DigitCount(g_SaveData.m_nLives);
        // The box grows to the left and ends at 621 for any number of digits: two digits give x
        // 573 and width 48. Unlimited lives count as one digit.
        const int x = 605 - 16 * d;
        font.DrawWindow(&g_sdBackBuffer, x, 17, (d + 1) * 16, 20);
        Blit(kSlotAccessory, x, 19, 16, 16, 0, 48);
        if (unlimited) {
            font.Draw(&g_sdBackBuffer, x + 16, 19, "∞");
        } else {
            FontPrintf(font, &g_sdBackBuffer, x + 16, 19, "%d", g_SaveData.m_nLives);
        }
    }
    if (routeTexts && OnStageRoute()) {
        const bool rankingOn = StoryRankingOn();
        if (rankingOn && g_SaveData.m_bRankView) {
            DDSURFACEDATA* rank = Surface(m_nRanking);
            if (rank) {
                if (rank->bLost) DrawRankingSurface();
                DDBltFast(&g_sdBackBuffer, kRankingX, kRankingY, rank->nWidth, rank->nHeight, rank, 0, 0, 1);
            }
        }
        const bool showScore = g_SystemData.m_bMapShowScore && m_nBestScore > 0;
        // The lowest line is at y 204 in both cases; with a score below it the caption moves up by
        // 20.
        const int lineY = showScore ? 184 : 204;
        const std::string& caption = m_pRoute->m_strCaption;
        const int chars = CountChars(caption.c_str());
        // Characters count 16 pixels each and the text is centred on x 304: 10 characters start at
        // 224 and take 160.
        if (chars >= 1) FontPrintfCentered(font, &g_sdBackBuffer, 304 - 8 * chars, lineY, 16 * chars, 16, "%s", caption.c_str());
        if (showScore) {
            std::string line;
            FormatString(line, "%s%d", SystemText(2).c_str(), m_nBestScore);
            const int n = CountChars(line.c_str());
            FontPrintfCentered(font, &g_sdBackBuffer, 304 - 8 * n, lineY + 20, 16 * n, 16, "%s", line.c_str());
        }
    }
    ScreenHost().CycleColours();
}

} // namespace tv
