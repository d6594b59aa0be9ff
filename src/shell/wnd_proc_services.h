#pragma once
// What the window procedure serves for the worker threads, and the services it
// reaches in other subsystems. The dialogs, the stage and replay files, the sound
// table, the music manager and the device restore belong to later parts of the
// program; each comes in through one hook here, and a hook that is not installed
// answers as if the user had cancelled (dialogs) or does nothing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sound_input/bgm_ports.h"

namespace tv {

struct sUiServices {
    // Dialogs: each returns the dialog's result (0 cancelled). A thrown
    // std::bad_alloc stands for a dialog object that could not be made.
    std::function<int()> fnRunNameDialog;
    // mode 0 stage, 1 replay open, 2 replay save; path in: the default name, out: the choice.
    std::function<int(int mode, std::string& path)> fnRunFileDialog;
    std::function<std::string()> fnDefaultReplayName;
    std::function<bool(const std::string& path)> fnLoadStageForFreePlay;
    std::function<bool(const std::string& path)> fnLoadReplay;
    // which: 0 the current attempt, 1 the previous one.
    std::function<bool(int which, const std::string& path)> fnSaveReplay;
    std::function<void(bool on)> fnDialogMode;
    std::function<void(int index)> fnPlaySound;
    std::function<void()> fnRestoreDevice;

    std::shared_ptr<cBgmPort> pBgm;
    sMusicTables music;

    // Display facts decided by start-up.
    std::function<bool()> fnIsDirect3D;
    std::function<int()> fnWindowMode;     // System.ini WindowMode (0 full screen)
    std::function<int()> fnEnglish;        // System.ini English
};

// The installed services (UI thread). Tests and start-up fill it.
sUiServices& UiServices();
void ResetUiServicesForTest();

// Hand-off flags and results of the dialog requests.
extern std::atomic<int32_t> g_NameDialogDone;
extern std::atomic<int32_t> g_DialogDone;
extern std::atomic<int32_t> g_DialogResult;
extern std::string g_StagePath;   // the replay file last opened (written on the UI thread)

} // namespace tv
