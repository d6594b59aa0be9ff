#pragma once
// What the window procedure serves for the worker threads, and the services it
// reaches in other subsystems, one interface per provider. Start-up connects them
// (shell/services.h); a service used while unconnected writes one "Not connected"
// line and answers as a failure (a cancelled dialog, a failed load, nothing played).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound_input/bgm_ports.h"

namespace tv {

// The dialogs run for the workers' requests. Each returns the dialog's result (0
// cancelled); a thrown std::bad_alloc stands for a dialog object that could not be made.
class cDialogService {
public:
    virtual ~cDialogService() = default;
    virtual int RunNameDialog() = 0;
    // mode 0 stage, 1 replay open, 2 replay save; path in: the default name, out: the choice.
    virtual int RunFileDialog(int mode, std::string& path) = 0;
    // Start-up's choice of the drawing back end into g_BootSettings (written to
    // user_data\Boot.dat when the player starts); 0 when the player ends the game.
    virtual int RunDrawModeDialog() = 0;
};

// The name the name-entry dialog edits in place: the options' player name when the
// options screen asked for the dialog, the play screen's ranking-entry name otherwise;
// null when neither (the box is then unbound and OK stores nothing). The screens
// provide it.
class cNameEntryTarget {
public:
    virtual ~cNameEntryTarget() = default;
    virtual std::string* NameToEdit() = 0;
};

// The stage and replay files behind the file requests.
class cPlayFileService {
public:
    virtual ~cPlayFileService() = default;
    // atStartUp: the stage named on the command line or by FreeStage.
    virtual bool LoadStageForFreePlay(const std::string& path, bool atStartUp) = 0;
    virtual std::string DefaultReplayName() = 0;
    // A replay that cannot be played: false, and why says what is wrong with it.
    virtual bool LoadReplay(const std::string& path, std::string& why) = 0;
    // which: 0 the current attempt, 1 the previous one.
    virtual bool SaveReplay(int which, const std::string& path) = 0;
};

// Sound effects played on the UI thread.
class cSoundService {
public:
    virtual ~cSoundService() = default;
    virtual void PlaySound(int index) = 0;
};

// The display as start-up set it up.
class cDisplayService {
public:
    virtual ~cDisplayService() = default;
    virtual bool IsDirect3D() = 0;
    virtual int WindowMode() = 0;          // System.ini WindowMode (0 full screen)
    virtual bool English() = 0;            // System.ini English
    // on: the display lets a dialog show; off: it takes the screen back.
    virtual void DialogMode(bool on) = 0;
    virtual void RestoreDevice() = 0;
};

struct sUiServices {
    cDialogService* pDialogs = nullptr;
    cNameEntryTarget* pNameTarget = nullptr;
    cPlayFileService* pFiles = nullptr;
    cSoundService* pSound = nullptr;
    cDisplayService* pDisplay = nullptr;
    // The music manager; null while music is off for this run (it is never set up then).
    std::shared_ptr<cBgmPort> pBgm;
    sMusicTables music;
};

// The services as their users reach them: the connected one, or the stand-in that
// notes the missing connection once and answers failure.
cDialogService& DialogService();
cPlayFileService& PlayFileService();
cSoundService& SoundService();
cDisplayService& DisplayService();

// The installed services (UI thread). Tests and start-up fill it.
sUiServices& UiServices();
void ResetUiServicesForTest();

// Hand-off flags and results of the dialog requests.
extern std::atomic<int32_t> g_NameDialogDone;
extern std::atomic<int32_t> g_DialogDone;
extern std::atomic<int32_t> g_DialogResult;
extern std::string g_StagePath;   // the replay file last opened (written on the UI thread)

} // namespace tv
