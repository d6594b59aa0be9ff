#include "play/play_scene.h"

#include <optional>

#include "play/chara.h"
#include "graphics/dd_blt.h"
#include "graphics/dd_helpers.h"
#include "graphics/font.h"
#include "graphics/menu_windows.h"
#include "graphics/text.h"
#include "graphics/slots.h"
#include "play/hero.h"
#include "play/item.h"
#include "play/shot.h"
#include "play/play_screen.h"
#include "play/stage_graphics.h"
#include "records/stage_data.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "kernel/scene_manager.h"
#include "sound_input/input.h"
#include "sound_input/menu_cursor.h"

namespace tv {

MenuWindowPos g_PauseMenuPos{320, 272, 0, 0};
MenuWindowPos g_ContinueMenuPos{320, 272, 0, 0};

namespace {

constexpr int kBannerFrames = 80;     // each banner shows while the count is below this
constexpr int kResultCount = 200;
constexpr uint16_t kConfirm = 1;
constexpr uint16_t kCancel = 2;

bool ManualRankEntry(int nMode) { return nMode == 0 || nMode == 1; }
bool AutomaticRankEntry(int nMode) { return nMode == 2 || nMode == 3; }

// The frame host of the play state: keys, recording and drawing of the scene.
class cSceneFrameHost final : public cPlayFrameHost {
public:
    cSceneFrameHost(cPlayScene& scene, cPlaySession& session) : m_Scene(scene), m_Session(session) {}
    int CheckPauseKey() override { return m_Session.PauseKeyDown(); }
    int CheckReplaySaveKeys() override { return m_Session.CheckReplaySaveKeys(); }
    bool ReplayPlayback() override { return m_Session.ReplayPlayback(); }
    int PlayReplay(uint16_t& wDir, uint16_t& wButtons) override { return m_Session.PlayReplay(wDir, wButtons); }
    bool Recording() override { return m_Session.Recording(); }
    void RecordReplay(uint16_t wDir, uint16_t wButtons) override { m_Session.RecordReplay(wDir, wButtons); }
    void Draw() override { m_Scene.Draw(1, 0, 1, 1); }
    void Trace(const char* what) override { m_Session.Trace(what); }

private:
    cPlayScene& m_Scene;
    cPlaySession& m_Session;
};

// One frame of the nested loop: the held picture of the scene.
class cSceneLoopHost final : public cNestedLoopHost {
public:
    cSceneLoopHost(cPlayScene& scene, cPlaySession& session) : m_Scene(scene), m_Session(session) {}
    bool BeginFrame() override { return m_Session.NestedFrameBegin(); }
    void PollInput(std::vector<cPlayerInput>& inputs) override { m_Session.PollNestedInput(inputs); }
    int CheckReplaySaveKeys() override { return m_Session.CheckReplaySaveKeys(); }
    void DrawAndPresent() override
    {
        m_Scene.Draw(0, 1, 0, 1);
        m_Session.Present();
    }
    void PlaySystemSound(int n) override { m_Session.Audio().PlaySystemSound(n); }
    std::atomic<bool>& QuitFlag() override { return m_Scene.m_bQuit; }
    bool Active() override { return m_Session.Active(); }

private:
    cPlayScene& m_Scene;
    cPlaySession& m_Session;
};

// The words of the play screen (start, stage number, replay, clear, game over) are
// cells of this picture slot.
constexpr int kWordSlot = 51;
// The menus' 16 x 16 pointer is this cell of the accessory picture.
constexpr int kAccessorySlot = 49;
constexpr int kPointerX = 64;
constexpr int kMenuCentreX = 320;
constexpr int kMenuRow = 16;
// The key-hint and registration lines: font 1, centred on x 320, at this y.
constexpr int kHintY = 456;
constexpr int kHintFont = 1;

void BlitWord(DDSURFACEDATA* pSurface, int sx, int sy, int w, int h, int x, int y)
{
    if (!pSurface) return;
    DDBltFast(pSurface, x, y, w, h, &g_SurfaceSlots[kWordSlot], sx, sy, 1);
}

template <void (cPlayScene::*Handler)()>
void Call(cScene* s)
{
    (static_cast<cPlayScene*>(s)->*Handler)();
}

} // namespace

cPlayScene::cPlayScene(cPlaySession& session) : m_Session(session)
{
    m_StateTable = {CallStateFadeIn,
                    Call<&cPlayScene::StateStartBanner>,
                    Call<&cPlayScene::StatePlay>,
                    Call<&cPlayScene::StatePause>,
                    Call<&cPlayScene::StateStageOver>,
                    Call<&cPlayScene::StateContinue>,
                    Call<&cPlayScene::StateGameOver>,
                    CallStateExit};
}

cPlayScene::~cPlayScene()
{
    m_Scope.reset();
    m_pWorld.reset();
    // Play is left: the stage's own pictures and the message windows go with it.
    ReleaseStageBitmaps();
    ClearMessageSurfaces();
    m_Session.ReleasePictures();
}

void cPlayScene::Update()
{
    RunStates();
}

void cPlayScene::Init()
{
    m_Texts = m_Session.Texts();
    const bool bEntered = m_Session.EnteredFromAnotherScreen();
    // Without its pictures play cannot start: the program is closed, no stage built.
    if (!m_Session.LoadPictures(bEntered)) {
        m_Session.RequestClose();
        return;
    }
    if (bEntered) {
        // The database's own pictures are loaded once per entry into play.
        BuildShotCells();
        LoadCharaBitmaps();
        LoadSwordBitmaps();
        LoadEffectBitmaps();
        m_Session.BeginAttempt();
        m_Session.TakeLife();   // the first life goes on entry; its answer does not matter here
    }
    SetStage(m_Session.ReplayPlayback() ? 1 : 0, 1);
    m_nSubState = 0;
}

void cPlayScene::SetStage(int bLoadStage, int bFreshStart)
{
    // The old world goes first: its objects point at each other and at its hero. Its
    // pictures' surfaces go with it; the message surfaces go back to the pool.
    m_Scope.reset();
    m_pWorld.reset();
    ClearMessageSurfaces();
    // The live stage is made whole again, the attempt's seed taken (the replay
    // records roll before the carried lives go in) and the carried statuses applied,
    // all before the world is built from it.
    m_Session.RestoreLiveStage(bLoadStage);
    m_nSeed = m_Session.AttemptSeed();
    if (m_Session.Stage().m_bCarryIn) m_Session.ApplyCarriedStatus();
    m_pWorld = std::make_unique<cStageWorld>(m_Session.Stage(), m_Session.Compat());
    cStageWorld& w = *m_pWorld;
    w.SetProgress(&m_Session.Progress());
    w.SetAudio(&m_Session.Audio());
    w.SetInputs(&m_Session.Inputs());
    m_Session.PrepareWorld(w);
    w.m_RunWait = [this](int nKind, int bWaitButton, int nFrames, int bNoMinimum) {
        return Wait(nKind, bWaitButton, nFrames, bNoMinimum);
    };
    m_Scope.emplace(w);

    w.m_nSeed = static_cast<int32_t>(m_nSeed);
    SeedRandom(m_nSeed);
    m_uStillRandom = m_nSeed;

    cStageStart start = m_Session.StartValues(bFreshStart);
    start.bLoadStage = bLoadStage;
    start.bFreshStart = bFreshStart;
    start.fnSaveRetryPoint = [this] { m_Session.SaveRetryPoint(); };
    m_nBannerCount = m_nBannerCount2 = 0;
    const int nEnded = BuildStage(w, start);
    if (w.m_bBlockMapFailed) return;   // the program closes; nothing more is set up
    g_MenuCursor.Reset();
    if (nEnded) EnterStageOver();
}

int cPlayScene::Wait(int nKind, int bWaitButton, int nFrames, int bNoMinimum)
{
    if (nKind != kKeepWaitRequest) m_Wait.Set(nKind, bWaitButton, nFrames, bNoMinimum);
    cSceneLoopHost host(*this, m_Session);
    int32_t bHold = 0;
    const int r = RunNestedFrameLoop(m_Wait, host, m_Session.Inputs(), bHold);
    if (bHold && m_pWorld) m_pWorld->m_bHoldButtons = 1;
    // A close that arrived during the wait: the game thread has control again, so the
    // close is asked once more and now ends the program.
    if (m_bQuit.load()) {
        m_Session.RequestClose();
        return 0;
    }
    return r;
}

void cPlayScene::StateFadeIn()
{
    DrawStill(1);
    if (m_Session.FadeStep(true)) m_nState = PLAYSTATE_START_BANNER;
}

void cPlayScene::StateStartBanner()
{
    DrawStill(1);
    const cStageData& st = m_Session.Stage();
    if (!(m_Session.FromEditor() && m_Session.FreeStageStart())) {
        DDSURFACEDATA* pSurface = m_Session.BackBuffer();
        if (m_Session.ReplayPlayback()) {
            if (++m_nBannerCount < kBannerFrames) {
                BlitWord(pSurface, 0, 32, 128, 32, 256, 224);
                return;
            }
        } else {
            if (st.m_bShowStartCaption && m_nBannerCount < kBannerFrames) {
                if (++m_nBannerCount < kBannerFrames) {
                    BlitWord(pSurface, 0, 0, 128, 32, 256, 224);
                    if (pSurface)
                        DDDrawNumber(pSurface, 384, 224, 32, 32, &g_SurfaceSlots[kWordSlot], 0, 128, 1,
                                     m_Session.AreaNumber(), 1, 0);
                    return;
                }
            }
            if (st.m_bShowStartMark && m_nBannerCount2 < kBannerFrames) {
                if (++m_nBannerCount2 < kBannerFrames) {
                    BlitWord(pSurface, 160, 0, 80, 32, 280, 224);
                    return;
                }
            }
        }
    }
    if (cHero* h = m_pWorld ? m_pWorld->FirstHero() : nullptr) h->m_Anim.SetAnim(h->m_bFlying ? 2 : 0, 1);
    m_nBannerCount = 0;
    m_nState = PLAYSTATE_PLAY;
}

// The pause menu opens over the current state, which it goes back to on "continue".
void cPlayScene::EnterPause()
{
    m_nPauseReturnState = m_nState;
    m_nPauseReturnSubState = m_nSubState;
    m_nSubState = 0;
    m_nState = PLAYSTATE_PAUSE;
}

void cPlayScene::StatePlay()
{
    // A close handed to a wait that has ended is asked for again on every frame until
    // it takes effect; the stage does not move meanwhile.
    if (m_bQuit.load()) {
        m_Session.RequestClose();
        return;
    }
    if (!m_pWorld) return;
    cSceneFrameHost host(*this, m_Session);
    switch (RunPlayFrame(*m_pWorld, host)) {
    case PLAYFRAME_PAUSED:
        EnterPause();   // the key has played the pause sound
        break;
    case PLAYFRAME_STAGE_OVER:
        EnterStageOver();
        break;
    case PLAYFRAME_REPLAY_END:
        m_Session.RestoreRetryPoint(1);
        SetStage(1, 1);
        m_nState = PLAYSTATE_START_BANNER;
        break;
    case PLAYFRAME_DRAWN:
    case PLAYFRAME_NOT_DRAWN:
        break;
    }
}

void cPlayScene::EnterStageOver()
{
    if (m_pWorld) m_Session.BeginStageOver(*m_pWorld);
    m_nSubState = 0;
    m_nState = PLAYSTATE_STAGE_OVER;
}

bool cPlayScene::Confirm()
{
    return (CheckedAt(m_Session.Inputs(), 0, "player input").m_wButtons & kConfirm) != 0;
}

bool cPlayScene::Cancel()
{
    return (CheckedAt(m_Session.Inputs(), 0, "player input").m_wButtons & kCancel) != 0;
}

void cPlayScene::MoveMenuCursor(int x, int y, int rows)
{
    const cPlayerInput& in = CheckedAt(m_Session.Inputs(), 0, "player input");
    g_MenuCursor.MoveGrid(in, x, y, 0, kMenuRow, 1, rows);
    m_Session.Audio().PlayCursorSound(in.m_wDir, 2, 0);
}

void cPlayScene::DrawMenuCursor(DDSURFACEDATA* pSurface)
{
    if (!pSurface) return;
    const CursorPos& c = g_MenuCursor.Cur();
    DDBltFast(pSurface, c.nX, c.nY, 16, 16, &g_SurfaceSlots[kAccessorySlot], kPointerX, 0, 1);
}

int cPlayScene::CursorEntry() const
{
    const int row = g_MenuCursor.Cur().nRow;
    if (m_nState == PLAYSTATE_PAUSE) return cCmd::GetCmdNum(row, m_PauseMenu);
    return row;
}

void cPlayScene::StatePause()
{
    if (m_Session.CheckReplaySaveKeys() == 1) return;
    m_PauseMenu.clear();
    for (int i = 0; i < 4; ++i) m_PauseMenu.emplace_back(CheckedAt(m_Texts.m_PauseMenu, i, "pause menu text"), 1);
    if (!m_Session.RetryAllowed()) m_PauseMenu[PAUSE_RETRY].m_bEnabled = 0;
    if (!m_Session.MapAllowed()) m_PauseMenu[PAUSE_TO_MAP].m_bEnabled = 0;
    cPlayerInput& in = CheckedAt(m_Session.Inputs(), 0, "player input");
    if (m_nSubState == 0) {
        g_MenuCursor.Cur().nCol = 0;
        g_MenuCursor.Cur().nRow = PAUSE_CONTINUE;
        m_nSubState = 1;
        in.m_bButtonLatch = 1;   // the key that opened the menu does not choose
    }
    in.LatchButtons(0);
    in.MenuKeyRepeat();
    g_PauseMenuPos.nX = GetCmdWindowX(kMenuCentreX, m_PauseMenu);
    MoveMenuCursor(g_PauseMenuPos.nX, g_PauseMenuPos.nY, cCmd::GetCmdCount(m_PauseMenu));
    cStageWorld* w = m_pWorld.get();
    if (Confirm()) {
        m_Session.Audio().PlaySystemSound(1);
        switch (cCmd::GetCmdNum(g_MenuCursor.Cur().nRow, m_PauseMenu)) {
        case PAUSE_QUIT:
            m_nState = PLAYSTATE_EXIT;
            if (m_Session.FreeStageStart()) {
                m_Session.RequestClose();
                return;
            }
            m_Session.TitleCursorOnGameType();
            m_nRequested = SCENE_TITLE;
            m_nSubState = 0;
            return;
        case PAUSE_CONTINUE:
            if (w) w->m_bHoldButtons = 1;
            m_nState = m_nPauseReturnState;
            m_nSubState = m_nPauseReturnSubState;
            return;
        case PAUSE_RETRY:
            m_Session.RestoreRetryPoint(1);
            SetStage(1, 0);
            if (m_pWorld) m_pWorld->m_bHoldButtons = 1;
            m_nState = PLAYSTATE_START_BANNER;
            m_nSubState = 0;
            return;
        case PAUSE_TO_MAP:
            if (w) w->m_bHoldButtons = 1;
            m_Session.RestoreRetryPoint(0);
            m_Session.SetStepBack();
            m_nRequested = SCENE_WORLD_MAP;
            m_nSubState = 0;
            m_nState = PLAYSTATE_EXIT;
            return;
        default:
            return;
        }
    }
    if (Cancel()) {
        m_Session.Audio().PlaySystemSound(2);
        if (w) w->m_bHoldButtons = 1;
        m_nState = m_nPauseReturnState;
        m_nSubState = m_nPauseReturnSubState;
        return;
    }
    DrawStill(1);
    if (DDSURFACEDATA* pSurface = m_Session.BackBuffer()) {
        DrawCmdWindow(pSurface, g_PauseMenuPos.nX, g_PauseMenuPos.nY, m_PauseMenu);
        DrawMenuCursor(pSurface);
    }
}

void cPlayScene::StateStageOver()
{
    const cStageData& st = m_Session.Stage();
    if (!st.m_bQuickStageOver) {
        if (m_Session.PauseKeyDown()) {
            EnterPause();
            return;
        }
        m_Session.CheckReplaySaveKeys();
        if (ManualRankEntry(m_Session.RankEntryMode()) && m_Session.ManualRankingKey())
            m_Session.RegisterRanking([this] { Draw(0, 1, 0, 1); });
    }
    cPlayerInput& in = CheckedAt(m_Session.Inputs(), 0, "player input");
    if (m_nSubState == 0) {
        m_nBannerCount = 0;
        m_nSubState = 1;
    }
    in.LatchButtons(0);
    in.MenuKeyRepeat();
    const bool bDone = st.m_bQuickStageOver ? m_nBannerCount >= kResultCount
                                            : (Confirm() && m_nBannerCount >= kResultCount);
    if (bDone) {
        if (!st.m_bQuickStageOver) {
            if (m_Session.NewRankEntry() && AutomaticRankEntry(m_Session.RankEntryMode()))
                m_Session.RegisterRanking([this] { Draw(0, 1, 0, 1); });
            else
                m_Session.Audio().PlaySystemSound(1);
        }
        m_nRequested = m_pWorld ? m_Session.Tally(*m_pWorld) : SCENE_TITLE;
        m_nBannerCount = 0;
        m_nSubState = 0;
        m_nState = PLAYSTATE_EXIT;
        return;
    }
    if (st.m_bQuickStageOver || m_Session.RankingShown()) {
        DrawStill(1);
    } else if (m_Session.AnyRankPlace() && ManualRankEntry(m_Session.RankEntryMode())) {
        // The result can still be entered by hand: its hint stands where the key hint
        // would.
        DrawStill(0);
        DrawCentredLine(m_Session.BackBuffer(), m_Texts.m_strRegisterHint);
    } else {
        DrawStill(1);
    }
    if (st.m_bShowClear) {
        m_nBannerCount = WrapAdd(m_nBannerCount, 4);
        DDSURFACEDATA* pSurface = m_Session.BackBuffer();
        if (pSurface && m_nBannerCount < 100)
            DDBltStripes(pSurface, 256, 192, 128, 32, 4, 100 - m_nBannerCount, &g_SurfaceSlots[kWordSlot], 0, 64, 1, 0);
        else
            BlitWord(pSurface, 0, 64, 128, 32, 256, 192);
    } else {
        m_nBannerCount = kResultCount;
    }
    if (m_nBannerCount >= kResultCount && m_Session.RankingsKept() && !st.m_bQuickStageOver)
        m_Session.DrawResult(m_Session.BackBuffer(), 336, 224);
}

void cPlayScene::StateContinue()
{
    if (m_Session.CheckReplaySaveKeys()) return;
    cPlayerInput& in = CheckedAt(m_Session.Inputs(), 0, "player input");
    if (m_nSubState == 0) {
        g_MenuCursor.Cur().nCol = 0;
        g_MenuCursor.Cur().nRow = 0;
        m_nSubState = 1;
    }
    in.LatchButtons(0);
    in.MenuKeyRepeat();
    g_ContinueMenuPos.nX = GetTextListX(kMenuCentreX, m_Texts.m_ContinueMenu, 1);
    MoveMenuCursor(g_ContinueMenuPos.nX, g_ContinueMenuPos.nY, 2);
    if (Confirm()) {
        m_Session.Audio().PlaySystemSound(1);
        if (g_MenuCursor.Cur().nRow == 0) {
            SetStage(1, 0);
            m_nState = PLAYSTATE_START_BANNER;
        } else {
            m_Session.SetStepBack();
            m_nRequested = SCENE_WORLD_MAP;
            m_nSubState = 0;
            m_nState = PLAYSTATE_EXIT;
        }
        return;
    }
    DrawStill(1);
    if (DDSURFACEDATA* pSurface = m_Session.BackBuffer()) {
        DrawTextListWindow(pSurface, g_ContinueMenuPos.nX, g_ContinueMenuPos.nY, m_Texts.m_ContinueMenu, 1);
        DrawMenuCursor(pSurface);
    }
}

void cPlayScene::StateGameOver()
{
    if (m_Session.PauseKeyDown()) {
        EnterPause();
        return;
    }
    if (m_Session.CheckReplaySaveKeys()) return;
    // The confirm button as polled: a press held over from play counts at once.
    if (Confirm()) {
        m_Session.Audio().PlaySystemSound(1);
        m_nRequested = SCENE_TITLE;
        m_nState = PLAYSTATE_EXIT;
        return;
    }
    DrawStill(1);
    if (m_Session.Stage().m_bShowGameOver) BlitWord(m_Session.BackBuffer(), 0, 96, 144, 32, 248, 224);
}

void cPlayScene::StateExit()
{
    if (!m_Session.FadeStep(false)) return;
    m_Session.RequestScene(m_nRequested);
    m_nState = -1;
}

void cPlayScene::TakeLifeAfterDeath()
{
    if (m_Session.ReplayPlayback()) {
        m_Session.RestoreRetryPoint(1);
        SetStage(1, 1);
        m_nState = PLAYSTATE_START_BANNER;
        return;
    }
    if (m_Session.TakeLife() == 0) {
        m_nState = PLAYSTATE_GAME_OVER;
        return;
    }
    if (m_Session.Stage().m_bCarryIn) m_Session.DropCarriedStatus();
    m_Session.RestoreRetryPoint(0);
    if (m_Session.StoryContinueMenu()) {
        m_nSubState = 0;
        m_nState = PLAYSTATE_CONTINUE;
        return;
    }
    SetStage(1, 0);
    m_nState = PLAYSTATE_START_BANNER;
}

int cPlayScene::DrawChara(cChara& c, DDSURFACEDATA* pSurface, int bHold)
{
    cStageWorld& w = *m_pWorld;
    if (c.Dead()) {
        c.UpdateScreenRect(w.m_ScrollX, w.m_ScrollY);
        return c.DrawDeath(pSurface, bHold);
    }
    if (c.m_bOnScreen) {
        c.UpdateScreenRect(w.m_ScrollX, w.m_ScrollY);
        if (c.m_bHiddenNow) {
            c.UpdateAnime(bHold);
            c.RunEffectHidden(bHold);
        } else {
            c.Draw(pSurface, bHold);
        }
        c.DrawHpGauge(pSurface);
        c.DrawSpGauge(pSurface);
        if (!c.m_bHiddenNow) c.DrawHeldItemIcon(pSurface);
        return 0;
    }
    if (c.m_bActive) {
        c.UpdateScreenRect(w.m_ScrollX, w.m_ScrollY);
        c.UpdateAnime(bHold);
        c.RunEffectHidden(bHold);
    }
    return 0;
}

int cPlayScene::DrawHeroAndDeath(DDSURFACEDATA* pSurface, int bHold)
{
    cHero* hero = m_pWorld->FirstHero();
    if (!hero) return 0;
    hero->UpdateScreenRect();
    if (!hero->Dead()) {
        hero->DrawWithParts(pSurface, bHold);
        hero->DrawHpGauge(pSurface);
        hero->DrawSpGauge(pSurface);
        return 0;
    }
    return hero->DrawDeath(pSurface, bHold);
}

void cPlayScene::SortIntoLayers()
{
    cStageWorld& w = *m_pWorld;
    for (auto& v : m_LayerCharas) v.clear();
    for (auto& v : m_LayerShots) v.clear();
    for (auto it = w.m_CharaList.begin(); it != w.m_CharaList.end(); ++it) m_LayerCharas[it->m_Def.m_byZ & 7].push_back(it);
    for (cShot& shot : w.m_Shots)
        if (shot.m_bOnScreen) m_LayerShots[shot.m_Def.m_byZ & 7].push_back(&shot);
    m_uLayerCharaSet = w.m_Changes.CharaSet();
    m_uLayerShotList = w.m_Shots.Changes();
}

void cPlayScene::DrawObjects(DDSURFACEDATA* pSurface, int bHold, bool& bDeathEnded)
{
    cStageWorld& w = *m_pWorld;
    const bool bLayered = w.m_Stage.m_bLayers != 0;
    const int nGroups = bLayered ? 8 : 1;
    cHero* hero = w.FirstHero();
    // On a layered stage each layer draws what a walk over the lists asking for that
    // layer would draw: the sorted lists while the sets they were sorted from stand.
    // Drawing changes no character's or shot's layer and no shot's on-screen flag; a
    // character whose death display ends is removed (which takes no other character or
    // shot with it). Should anything else change the sets meanwhile, the layer's
    // characters go on from there by the walk, and the shots are sorted again.
    if (bLayered) SortIntoLayers();
    for (int i = 0; i < nGroups; ++i) {
        if (hero && (!bLayered || (hero->m_Def.m_byZ & 7) == i)) {
            if (DrawHeroAndDeath(pSurface, bHold) == 1) bDeathEnded = true;
        }
        for (cItem& item : w.m_Items) {
            if (!item.m_bOnScreen || item.m_bHeld) continue;
            if (bLayered && (item.m_Def.m_byZ & 7) != i) continue;
            item.Draw(pSurface, bHold, w.m_ScrollX, w.m_ScrollY);
        }
        {
            auto it = w.m_CharaList.begin();
            bool bWalk = !bLayered || w.m_Changes.CharaSet() != m_uLayerCharaSet;
            // A layer with no characters queues nothing, and an empty batch begun and
            // ended leaves the batches as they were: its batch is not set up at all.
            std::optional<cCharaBatch> batch;
            if (bWalk || !m_LayerCharas[static_cast<size_t>(i)].empty())
                batch.emplace(w.m_Display.m_bPlainCharaDraw);
            if (!bWalk) {
                for (const auto& cur : m_LayerCharas[static_cast<size_t>(i)]) {
                    if (DrawChara(*cur, pSurface, bHold) == 1) {
                        // Taking out the one drawn leaves the others where they were
                        // sorted: the sort stands when nothing else changed the set.
                        const bool bSortStands = w.m_Changes.CharaSet() == m_uLayerCharaSet;
                        it = RemoveChara(w, cur);
                        if (bSortStands) m_uLayerCharaSet = w.m_Changes.CharaSet();
                    } else {
                        it = std::next(cur);
                    }
                    if (w.m_Changes.CharaSet() != m_uLayerCharaSet) {
                        bWalk = true;
                        break;
                    }
                }
            }
            while (bWalk && it != w.m_CharaList.end()) {
                if (bLayered && (it->m_Def.m_byZ & 7) != i) {
                    ++it;
                    continue;
                }
                if (DrawChara(*it, pSurface, bHold) == 1) {
                    it = RemoveChara(w, it);
                    continue;
                }
                ++it;
            }
        }
        // Nothing but the shots' own blits draws until the loop ends: one ordered batch
        // draws them exactly as they would have drawn one at a time.
        const bool bBatch = DDBeginOrderedBatch();
        if (bLayered) {
            if (w.m_Shots.Changes() != m_uLayerShotList) SortIntoLayers();
            for (cShot* shot : m_LayerShots[static_cast<size_t>(i)]) shot->Draw(pSurface, bHold);
        } else {
            for (cShot& shot : w.m_Shots)
                if (shot.m_bOnScreen) shot.Draw(pSurface, bHold);
        }
        if (bBatch) DDEndBatch();
    }
}

void cPlayScene::DrawCentredLine(DDSURFACEDATA* pSurface, const std::string& text)
{
    if (!pSurface || text.empty()) return;
    g_Fonts[kHintFont].Draw(pSurface, kMenuCentreX - 8 * CountChars(text.c_str()), kHintY, text.c_str());
}

void cPlayScene::DrawHint(DDSURFACEDATA* pSurface)
{
    if (m_Session.FreeStageStart()) DrawCentredLine(pSurface, m_Texts.m_strStageFileHint);
    else if (m_Session.FromEditor()) DrawCentredLine(pSurface, m_Texts.m_strEditorHint);
}

void cPlayScene::DrawStill(int bHint)
{
    const uint32_t uPlay = RandomState();
    SeedRandom(m_uStillRandom);
    Draw(0, 1, 0, bHint);
    m_uStillRandom = RandomState();
    SeedRandom(uPlay);
}

void cPlayScene::Draw(int bFull, int bHold, int bSound, int bHint)
{
    cStageWorld* w = m_pWorld.get();
    if (!w) return;
    DDSURFACEDATA* pSurface = m_Session.BackBuffer();
    RebuildLostShotCells();
    bool bDeathEnded = false;
    cPlayFrameOptions o;
    o.bHold = bHold;
    o.bPauseState = m_nState == PLAYSTATE_PAUSE ? 1 : 0;
    o.bPartial = bFull ? 0 : 1;
    o.bTimeSound = bSound;
    // Each call-back holds two pointers at most, so that it fits in the function object
    // itself and the frame allocates nothing for it.
    struct cObjectsCall {
        DDSURFACEDATA* pSurface;
        int bHold;
        bool* pDeathEnded;
    } objects{pSurface, bHold, &bDeathEnded};
    o.drawObjects = [this, &objects] { DrawObjects(objects.pSurface, objects.bHold, *objects.pDeathEnded); };
    if (bHint) o.drawHint = [this, pSurface] { DrawHint(pSurface); };
    o.cycleColours = [this] { m_Session.CycleColours(); };
    BeginScreenEffectFrame(*w);
    DrawPlayFrame(*w, pSurface, o);
    // The hero's death display has ended: play leads on, after the frame is drawn (a
    // rebuild replaces the world being drawn). A held frame (pause, waits, the other
    // states) never rebuilds the stage.
    if (bDeathEnded && !bHold && m_nState == PLAYSTATE_PLAY) TakeLifeAfterDeath();
}

} // namespace tv
