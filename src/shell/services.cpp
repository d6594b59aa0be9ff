#include "shell/services.h"

#include <atomic>

#include "base/message_box.h"
#include "base/thread_context.h"
#include "flow/flow_runtime.h"
#include "graphics/dd.h"
#include "graphics/dd_ddraw_present.h"
#include "play/attack_pass.h"
#include "play/flow_port.h"
#include "play/play_display.h"
#include "play/play_step.h"
#include "play/stage_world.h"
#include "records/command_limits.h"
#include "records/database.h"
#include "records/database_limits.h"
#include "records/stage_data.h"
#include "screens/game_start.h"
#include "screens/menu_screens.h"
#include "screens/progress_rules.h"
#include "screens/replay_data.h"
#include "screens/save_data.h"
#include "screens/screen_host.h"
#include "screens/system_data.h"
#include "shell/colour_cycle.h"
#include "shell/dialog_services.h"
#include "shell/message_dialog.h"
#include "kernel/game_session.h"
#include "kernel/log.h"
#include "kernel/run_end.h"
#include "kernel/scene_manager.h"
#include "shell/screen_host_window.h"
#include "shell/started_frame.h"
#include "shell/system_ini.h"
#include "shell/wnd_proc_services.h"
#include "sound_input/bgm_manager.h"
#include "sound_input/sound.h"

namespace tv {
namespace {

class cSoundTableService final : public cSoundService {
public:
    void PlaySound(int index) override { ServePlaySound(index); }
};

// The replay files of the progress, and the stage load of free play through the
// connected play start.
cFreePlayStart* s_pFreePlay = nullptr;

class cReplayFiles final : public cPlayFileService {
public:
    bool LoadStageForFreePlay(const std::string& path, bool atStartUp) override
    {
        if (s_pFreePlay) return s_pFreePlay->LoadStageForFreePlay(path, atStartUp);
        LogUnconnectedOnce(m_bStageLoadNoted, "stage load for free play (the stage is not opened)");
        return false;
    }
    std::string DefaultReplayName() override
    {
        std::string name;
        MakeReplayFileName(name, g_SaveData.m_sStageFile);
        return name;
    }
    bool LoadReplay(const std::string& path, std::string& why) override
    {
        return LoadReplayFile(path, g_PlayStage, g_LoadedStage, g_ReplayInput, g_SaveData, &why);
    }
    bool SaveReplay(int which, const std::string& path) override
    {
        if (which == 0) return SaveReplayFile(path, g_PlayStage, g_LoadedStage, g_ReplayInput, g_ReplaySaveData);
        return SaveReplayFile(path, g_PlayStage, g_LoadedStage, g_PrevReplayInput, g_PrevReplaySaveData);
    }

private:
    std::atomic<bool> m_bStageLoadNoted{false};
};

// The screens' free play: the progress reset, the stage loaded and given the free
// mode's lives. Both callers name the exact file (the dialog's choice, or start-up's
// newest version), so no version is looked for; g_bFreeStageStart tells the start-up
// case apart.
class cScreensFreePlay final : public cFreePlayStart {
public:
    bool LoadStageForFreePlay(const std::string& path, bool) override { return tv::LoadStageForFreePlay(path, false); }
};

// The display as start-up decided it: the back end DDInit kept and System.ini.
class cStartedDisplay final : public cDisplayService {
public:
    bool IsDirect3D() override { return g_bD3D != 0; }
    int WindowMode() override { return static_cast<int>(g_SystemIni.nWindowMode); }
    bool English() override { return g_SystemIni.nEnglish != 0; }
    void DialogMode(bool on) override { DDDialogMode(on ? 1 : 0); }
    void RestoreDevice() override { DDRestoreSurface(); }
};

// The present's view of the play screen: the frame rate the scene manager runs at,
// which the play screen sets to its stage's at the stage start, while one exists.
class cPlayScreenFrameRate final : public cStageFrameRateSource {
public:
    int StageFrameRate() override { return g_pPlayScene.load() ? g_SceneManager.m_nFrameRate.load() : 0; }
};

cSoundTableService s_Sound;
cPlayScreenFrameRate s_PlayScreenFrameRate;
cScreensFreePlay s_ScreensFreePlay;
cReplayFiles s_ReplayFiles;
cStartedDisplay s_Display;
const cDatabaseLimits s_DatabaseLimits(g_Database);
bool s_bStageBgmConnected = false;

// The music request tables: the screens' music and loop flags of the system data and
// the database's music list.
sMusicTables MusicTables()
{
    sMusicTables tables;
    for (size_t i = 0; i < kScreenBgmCount; ++i) {
        tables.vScreenMusic.push_back(i < g_SystemData.m_BgmIndex.size()
                                          ? static_cast<int32_t>(g_SystemData.m_BgmIndex[i])
                                          : 0);
        tables.vLoopFlags.push_back(i < g_SystemData.m_BgmFlag.size() ? g_SystemData.m_BgmFlag[i] : 0);
    }
    for (const cBgmDef& def : g_Database.m_BgmList) tables.vMusic.push_back({def.m_strFile, def.m_nVolume});
    return tables;
}

} // namespace

std::string PlayPlace()
{
    // Only the threads that play read the world: the UI thread serves requests
    // meanwhile and knows no place.
    if (IsUiThread()) return {};
    cStageWorld* world = CurrentWorld();
    if (!world) return {};
    std::string place;
    if (!world->m_Stage.m_strPath.empty()) place = "ステージ (stage): " + world->m_Stage.m_strPath;
    if (const cCharaBase* chara = world->m_Cur.m_pCurChara) {
        if (!place.empty()) place += "\n";
        place += "キャラクター (character): " + chara->m_Def.m_strName;
    }
    return place;
}

void ConnectFreePlayStart(cFreePlayStart* start)
{
    s_pFreePlay = start;
}

void InstallSoundService()
{
    UiServices().pSound = &s_Sound;
}

void InstallReplayFileServices()
{
    UiServices().pFiles = &s_ReplayFiles;
}

void ConnectBoxes() { SetWindowMessageBox(ShowBoxInWindow); }

void ConnectUiServices()
{
    ConnectBoxes();
    InstallSoundService();
    InstallReplayFileServices();
    UiServices().pDisplay = &s_Display;
    DDSetStageFrameRateSource(&s_PlayScreenFrameRate);
    UiServices().pDialogs = &InWindowDialogs();
    UiServices().pNameTarget = &RequestedNameTarget();
    SetScreenHost(&WindowScreenHost());
    ConnectFreePlayStart(&s_ScreensFreePlay);
    // The menu screens, where no screen of the same type was put in their place
    // (a test's probe screens).
    if (!HasSceneFactory(SCENE_TITLE)) RegisterMenuScreens();
}

void ConnectDataServices()
{
    SetCommandLimits(&s_DatabaseLimits);
    ConnectStageBgmStore(&SaveDataStageBgmStore());
    s_bStageBgmConnected = true;
    ConnectFlowPort(&FlowRuntime());
    ConnectShotPasses(PlayPasses());
    ConnectPlayBlendColours(g_CycleColours);
    SetEndPlaceProvider(PlayPlace);
}

void ConnectMusic()
{
    sUiServices& ui = UiServices();
    ui.music = MusicTables();
    // Also while the music is off: the manager answers nothing until it is set up,
    // and the options screen may set it up later in the run.
    ui.pBgm = BgmManagerPort();
}

void ConnectFrameServices()
{
    g_SceneManager.SetFrameServices(&StartedFrameServices());
}

void ConnectServices()
{
    ConnectUiServices();
    ConnectDataServices();
    ConnectMusic();
    ConnectFrameServices();
}

void DisconnectServices()
{
    sUiServices& ui = UiServices();
    ui = sUiServices{};
    SetWindowMessageBox(nullptr);
    SetEndPlaceProvider(nullptr);
    SetScreenHost(nullptr);
    g_SceneManager.SetFrameServices(nullptr);
    DDSetStageFrameRateSource(nullptr);
    ConnectFreePlayStart(nullptr);
    ConnectStageBgmStore(nullptr);
    s_bStageBgmConnected = false;
    SetCommandLimits(nullptr);
    ConnectPlayBlendColours(nullptr);
    PlayPasses() = cPlayPasses{};
    ConnectFlowPort(nullptr);
}

std::vector<sServiceSlot> ServiceSlots()
{
    const sUiServices& ui = UiServices();
    return {
        {"dialogs", ui.pDialogs != nullptr},
        {"boxes drawn in the window", HasWindowMessageBox()},
        {"name entry target", ui.pNameTarget != nullptr},
        {"stage and replay files", ui.pFiles != nullptr},
        {"stage load for free play", s_pFreePlay != nullptr},
        {"screens' window requests", IsScreenHostConnected()},
        {"menu screens", HasSceneFactory(SCENE_TITLE)},
        {"frame services", g_SceneManager.FrameServices() != nullptr},
        {"play screen", HasSceneFactory(SCENE_PLAY)},
        {"sound effects", ui.pSound != nullptr},
        {"display", ui.pDisplay != nullptr},
        {"stage frame rate", DDStageFrameRateSource() != nullptr},
        {"music manager", ui.pBgm != nullptr},
        {"music tables", !ui.music.vScreenMusic.empty()},
        {"stage music store", s_bStageBgmConnected},
        {"command limits", GetCommandLimits() != nullptr},
        {"flow runtime", ConnectedFlowPort() != nullptr},
        {"shot and attack passes", PlayPasses().fnAttackPass != nullptr},
        {"play blend colours", PlayBlendColours() != nullptr},
    };
}

} // namespace tv
