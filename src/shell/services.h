#pragma once
// The composition root's connections: every service interface that a layer declares
// for a higher one to provide is connected here, in one place. Start-up calls
// ConnectServices once the data are loaded and the devices are up; the tests build
// the same graph by calling it as well (and put fakes in afterwards where needed).
#include <string>
#include <vector>

namespace tv {

// The four steps below, in order.
void ConnectServices();
// Start-up's order: the window thread's services first (the drawing-mode dialog runs
// before the data are complete), the data services once the database and the system
// data are loaded, the music once the music manager is set up (or is not: the music
// requests reach it either way, and it answers them once the options turn it on).
void ConnectUiServices();
// The boxes the program draws itself (in the game window, before it in a small window
// of their own): a run's first connection, made before the second start's question;
// ConnectUiServices makes it as well.
void ConnectBoxes();
// Connects the data services, and PlayPlace as the place of an end (kernel/run_end.h).
void ConnectDataServices();
// Where play is, for the reason of an end met there: the running stage's file and the
// character whose turn it is, from the current world (empty on the UI thread or with
// no stage running).
std::string PlayPlace();
void ConnectMusic();
// The frame loop's services, once the devices and input are up (start-up's last step).
void ConnectFrameServices();
// Every connection undone (shut-down, before the providers go).
void DisconnectServices();

// The stage load of free play: from the stage dialog and, at start-up, for the stage
// of the command line or FreeStage. Its provider is the play start of the screens;
// until one is connected the load fails with its note.
class cFreePlayStart {
public:
    virtual ~cFreePlayStart() = default;
    virtual bool LoadStageForFreePlay(const std::string& path, bool atStartUp) = 0;
};
void ConnectFreePlayStart(cFreePlayStart* start);

// One entry per service slot of the program, named for what it provides.
struct sServiceSlot {
    std::string strName;
    bool bConnected = false;
};
std::vector<sServiceSlot> ServiceSlots();

// The parts of ConnectServices that tests also use alone.
// The window procedure's sound service plays through the sound table (ServePlaySound).
void InstallSoundService();
// The window thread's replay requests use the replay files: the proposed name from
// g_SaveData's stage; saving attempt 0 (g_ReplayInput, g_ReplaySaveData) or 1
// (g_PrevReplayInput, g_PrevReplaySaveData) with g_PlayStage and g_LoadedStage;
// loading into g_PlayStage, g_LoadedStage, g_ReplayInput and g_SaveData.
void InstallReplayFileServices();

} // namespace tv
