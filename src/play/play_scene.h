#pragma once
// The play screen (scene type 4): eight states from the fade-in and start banner
// through play, pause, stage over, continue and game over to the exit. Each attempt
// runs on a fresh stage world built from the live stage; what lies outside play (the
// saved progress and its retry point, the tally that chooses the next screen, the
// drawing of the stage and menus, the replay recording) comes in through
// cPlaySession, which the screens side implements and tests script.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "play/nested_loop.h"
#include "play/play_step.h"
#include "play/stage_build.h"
#include "play/stage_world.h"
#include "records/cmd_record.h"
#include "kernel/scene.h"

namespace tv {

class cPlayerInput;
class cChara;
class cStageData;
struct DDSURFACEDATA;

enum ePlayState : int32_t {
    PLAYSTATE_FADE_IN = 0,
    PLAYSTATE_START_BANNER = 1,
    PLAYSTATE_PLAY = 2,
    PLAYSTATE_PAUSE = 3,
    PLAYSTATE_STAGE_OVER = 4,
    PLAYSTATE_CONTINUE = 5,
    PLAYSTATE_GAME_OVER = 6,
    PLAYSTATE_EXIT = 7,
};

// Pause-menu entries.
enum ePauseEntry : int32_t { PAUSE_QUIT = 0, PAUSE_CONTINUE = 1, PAUSE_RETRY = 2, PAUSE_TO_MAP = 3 };

// Where a menu window of the play screen stands: x (the centred window's left edge,
// stored by the menu every frame) and y; the other two are unused.
struct MenuWindowPos {
    int32_t nX = 0;
    int32_t nY = 0;
    int32_t nUnused1 = 0;
    int32_t nUnused2 = 0;
};
extern MenuWindowPos g_PauseMenuPos;      // (320, 272)
extern MenuWindowPos g_ContinueMenuPos;   // (320, 272)

// The play screen's own texts of the system data (Shift-JIS).
struct cPlayTexts {
    std::vector<std::string> m_PauseMenu = std::vector<std::string>(4);     // quit, continue, retry, to the map
    std::vector<std::string> m_ContinueMenu = std::vector<std::string>(2);  // retry, to the map
    std::string m_strEditorHint;      // key hint of test play from the editor
    std::string m_strStageFileHint;   // key hint of a stage file played on its own
    std::string m_strRegisterHint;    // the result can be entered into the ranking (F3)
};

class cPlaySession {
public:
    virtual ~cPlaySession() = default;
    // ---- the stage and the services of its worlds ----
    virtual const cStageData& Stage() = 0;
    virtual const cCompatSwitches& Compat() = 0;
    virtual cPlayProgress& Progress() = 0;
    virtual cPlayAudio& Audio() = 0;
    virtual std::vector<cPlayerInput>& Inputs() = 0;
    // Connects what the world needs beyond the above (flow port, drawing settings...).
    virtual void PrepareWorld(cStageWorld& /*w*/) {}
    // ---- session values ----
    virtual bool ReplayPlayback() = 0;
    virtual bool FreeStageStart() = 0;
    virtual bool FromEditor() { return false; }
    // The texts the play screen shows (read once per play screen).
    virtual cPlayTexts Texts() { return {}; }
    virtual int32_t AreaNumber() { return 1; }
    // Hero position and the playing music for a build.
    virtual cStageStart StartValues(int bFreshStart) = 0;
    // Whether play was entered from another screen (not a next area or a restart of
    // the same stage by the tally).
    virtual bool EnteredFromAnotherScreen() { return true; }
    // The pictures of play: all of them when play is entered from another screen,
    // else only the stage's backgrounds; false when one failed (play cannot start).
    virtual bool LoadPictures(bool /*bAll*/) { return true; }
    // Play is left: its pictures go.
    virtual void ReleasePictures() {}
    // Once per entry into play from another screen: lives, scores and the replay
    // records reset.
    virtual void BeginAttempt() {}
    // Before every build, with bLoadStage: the live stage's settings back from the
    // stage as loaded, and (outside playback, unless the system data keeps the old
    // behaviour) the hero placement back from the hero as loaded.
    virtual void RestoreLiveStage(int /*bLoadStage*/) {}
    // The seed of an attempt: the recording's in playback, else the clock's (the
    // replay records roll then).
    virtual uint32_t AttemptSeed() = 0;
    // With the stage's carry-in switch, after the seed, at every build (fresh start and
    // retry alike): the statuses stored at the last stage clear go into the live stage's
    // hero placement, time limit and music, and into the lives. What a death drops is
    // decided by the lost-on-death marks (DropCarriedStatus). The HP and SP come through
    // cPlayProgress::GetCarriedValues.
    virtual void ApplyCarriedStatus() {}
    // With the carry-in switch, after a death that costs a life: the kinds the system
    // data marks as lost on death are carried no longer.
    virtual void DropCarriedStatus() {}
    // ---- progress ----
    virtual void SaveRetryPoint() = 0;
    virtual void RestoreRetryPoint(int bWithLives) = 0;
    // 1 when play goes on (a life was taken or none is counted), 0 when none is left.
    virtual int TakeLife() = 0;
    virtual bool StoryContinueMenu() = 0;
    // Pause-menu entries beyond quit and continue.
    virtual bool RetryAllowed() = 0;
    virtual bool MapAllowed() = 0;
    virtual void SetStepBack() {}
    // Score totals, extra lives, ranking places; run once per ended attempt.
    virtual void BeginStageOver(cStageWorld& w) = 0;
    // The next scene after the result display.
    virtual int Tally(cStageWorld& w) = 0;
    // ---- rankings ----
    // The options' registration mode: 0 and 1 manual (F3), 2 and 3 automatic; any
    // other value is neither.
    virtual int RankEntryMode() { return 0; }
    virtual bool ManualRankingKey() { return false; }
    virtual bool NewRankEntry() { return false; }
    virtual bool AnyRankPlace() { return false; }
    virtual bool RankingShown() { return false; }
    virtual bool RankingsKept() { return false; }
    // Enters the attempt into the ranking (name, sound, file) and shows it until
    // confirm while drawHeld keeps the stage picture; at most once per attempt.
    virtual void RegisterRanking(const std::function<void()>& /*drawHeld*/) {}
    // The result window at (x, y) with the places won.
    virtual void DrawResult(DDSURFACEDATA* /*pSurface*/, int /*x*/, int /*y*/) {}
    // ---- keys and recording ----
    virtual int PauseKeyDown() = 0;   // Space with the pause switch on
    virtual int CheckReplaySaveKeys() { return 0; }
    virtual bool Recording() { return false; }
    virtual void RecordReplay(uint16_t /*wDir*/, uint16_t /*wButtons*/) {}
    virtual int PlayReplay(uint16_t& /*wDir*/, uint16_t& /*wButtons*/) { return 1; }
    // ---- screens ----
    virtual void RequestScene(int32_t nType) = 0;
    // The menu cursor on the title entry of the game being played (quitting to the
    // title).
    virtual void TitleCursorOnGameType() {}
    virtual void RequestClose() = 0;
    // One fade step; true when done.
    virtual bool FadeStep(bool bIn) = 0;
    // One step of the colour cycling of every drawn frame, before the screen colour.
    virtual void CycleColours() {}
    // ---- the nested frame loop (on thPause) ----
    // Pacing and lost-surface recovery; false: the frame cannot run.
    virtual bool NestedFrameBegin() { return true; }
    virtual void PollNestedInput(std::vector<cPlayerInput>& /*inputs*/) {}
    virtual void Present() {}
    virtual bool Active() { return true; }
    // The stage picture (backgrounds, blocks, objects, display objects, status).
    virtual DDSURFACEDATA* BackBuffer() { return nullptr; }
    // Trace of the play step (tests).
    virtual void Trace(const char* /*what*/) {}
};

class cPlayScene : public cPlaySceneBase {
public:
    explicit cPlayScene(cPlaySession& session);
    ~cPlayScene() override;

    void Update() override;
    void Init() override;
    void StateFadeIn() override;
    void StateExit() override;

    void StateStartBanner();
    void StatePlay();
    void StatePause();
    void StateStageOver();
    void StateContinue();
    void StateGameOver();

    // A new world for an attempt (retry, rebuild, first start).
    void SetStage(int bLoadStage, int bFreshStart);
    // Frame composition; a dead hero's ended death display leads on (never while held).
    // bHint draws the key-hint line of test play.
    void Draw(int bFull, int bHold, int bSound, int bHint);
    // 1 when a dead character's death display has ended (the caller removes it).
    int DrawChara(cChara& c, DDSURFACEDATA* pSurface, int bHold);
    // 1 when the dead hero's death display has ended.
    int DrawHeroAndDeath(DDSURFACEDATA* pSurface, int bHold);
    void EnterStageOver();
    void EnterPause();
    // A wait in the nested frame loop (flow commands, the extra-life display): 1 when
    // it ended, 0 when a close ended it (the close is then asked again here).
    int Wait(int nKind, int bWaitButton, int nFrames, int bNoMinimum);
    void TakeLifeAfterDeath();

    cStageWorld* World() { return m_pWorld.get(); }

    int32_t m_nSubState = 0;
    int32_t m_nPauseReturnState = 0, m_nPauseReturnSubState = 0;
    int32_t m_nBannerCount = 0, m_nBannerCount2 = 0;
    int32_t m_nRequested = SCENE_TITLE;
    // The pause menu's four entries as the last frame offered them.
    std::vector<cCmd> m_PauseMenu;
    // The pause-menu entry (ePauseEntry) or continue-menu row under the cursor.
    int CursorEntry() const;
    uint32_t m_nSeed = 0;
    cWaitState m_Wait;

private:
    cPlaySession& m_Session;
    std::unique_ptr<cStageWorld> m_pWorld;
    std::optional<cCurrentWorldScope> m_Scope;
    void DrawObjects(DDSURFACEDATA* pSurface, int bHold, bool& bDeathEnded);
    // A layered stage's characters and on-screen shots sorted into the eight drawing
    // layers, each in list order, by one walk over each list (the lists are long and
    // their nodes large: eight walks a frame waited on memory). They hold while the
    // character set and the shot list stay as they were when sorted; the vectors keep
    // their room from frame to frame.
    void SortIntoLayers();
    std::array<std::vector<std::list<cChara>::iterator>, 8> m_LayerCharas;
    std::array<std::vector<cShot*>, 8> m_LayerShots;
    uint64_t m_uLayerCharaSet = 0;
    uint32_t m_uLayerShotList = 0;
    // A frame of the states in which play stands still, drawn on the game thread (see
    // m_uStillRandom).
    void DrawStill(int bHint);
    // Drawing evaluates the blocks' conditions, which may draw random numbers. Frames
    // drawn while play stands still (fade-in, banners, pause, results) draw them from
    // this generator state of their own, so that the attempt's play generator goes on
    // from where the stage build left it however many such frames came between: a
    // replay, whose start shows other banners than its recording, draws the same
    // numbers in play.
    uint32_t m_uStillRandom = 1;
    cPlayTexts m_Texts;
    bool Confirm();
    bool Cancel();
    // The cursor over `rows` rows of 16 dots from (x, y), with the cursor sound.
    void MoveMenuCursor(int x, int y, int rows);
    void DrawMenuCursor(DDSURFACEDATA* pSurface);
    void DrawHint(DDSURFACEDATA* pSurface);
    void DrawCentredLine(DDSURFACEDATA* pSurface, const std::string& text);
};

} // namespace tv
