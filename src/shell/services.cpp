#include "shell/services.h"

#include "records/stage_data.h"
#include "screens/replay_data.h"
#include "screens/save_data.h"
#include "shell/wnd_proc_services.h"
#include "sound_input/sound.h"

namespace tv {

void InstallSoundService()
{
    UiServices().fnPlaySound = ServePlaySound;
}

void InstallReplayFileServices()
{
    sUiServices& services = UiServices();
    services.fnDefaultReplayName = [] {
        std::string name;
        MakeReplayFileName(name, g_SaveData.m_sStageFile);
        return name;
    };
    services.fnSaveReplay = [](int which, const std::string& path) {
        if (which == 0) return SaveReplayFile(path, g_PlayStage, g_LoadedStage, g_ReplayInput, g_ReplaySaveData);
        return SaveReplayFile(path, g_PlayStage, g_LoadedStage, g_PrevReplayInput, g_PrevReplaySaveData);
    };
    services.fnLoadReplay = [](const std::string& path) {
        return LoadReplayFile(path, g_PlayStage, g_LoadedStage, g_ReplayInput, g_SaveData);
    };
}

} // namespace tv
