// The long-lived objects of the runtime, defined in one place so that they are built
// in this order and destroyed in the reverse one (within one file the language fixes
// both). No constructor here opens a file, creates a window or starts a thread, and
// none uses another object; loading, window creation and thread starts belong to
// start-up. By the time these are destroyed the shut-down has joined every thread and
// released the graphics, so their destructors only free memory.
//
// The surface containers of the play and menu screens stay with their owners
// (play/stage_graphics, screens/menu_scene): they hold storage only.
#include <list>
#include <vector>

#include "graphics/font.h"
#include "graphics/slots.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/derived_tables.h"
#include "records/effect_states.h"
#include "records/replay_ops.h"
#include "records/stage_data.h"
#include "sound_input/menu_cursor.h"
#include "screens/option_data.h"
#include "screens/ranking_data.h"
#include "screens/save_data.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "shell/main_window.h"
#include "kernel/thread.h"
#include "sound_input/bgm_manager.h"
#include "sound_input/input.h"
#include "sound_input/sound.h"

namespace tv {

cMainWindow g_MainWindow;
cThread thGame;
cThread thPause;
cThread thRanking;
cThread thLoad;
cMenuCursor g_MenuCursor;
std::vector<cPlayerInput> g_PlayerInputs(1);
DDSURFACEDATA g_SurfaceSlots[SURFACE_SLOT_COUNT];
DDSURFACEINFO g_SurfaceInfo[SURFACE_SLOT_COUNT];
// Before the fonts: a font removes itself from the list when it ends.
std::list<Font*> g_FontList;
Font g_Fonts[FONT_COUNT];
DDSURFACEDATA g_NumberSurfaces[FONT_COUNT];
std::vector<DSSOUNDDATA> g_SoundTable;
std::vector<sSoundFile> g_SoundFiles;
cBgmManager g_BgmManager;
cCommonPalette g_CommonPalette;
cSystemData g_SystemData;
cDatabase g_Database;
std::vector<AnimStepTable> g_AnimeCache;
std::vector<AnimStepTable> g_EffectCache;
std::vector<cCharaEffectState> g_CharaEffectStates;
std::vector<cScreenEffectState> g_ScrEffectStates;
std::vector<cCharaEffectState> g_CharaEffectStatesReverse;
std::vector<cScreenEffectState> g_ScrEffectStatesReverse;
cReplayInput g_ReplayInput;
cReplayInput g_PrevReplayInput;
cStageData g_PlayStage;
cStageData g_LoadedStage;
cCharaDef g_LoadedHeroDef;
cWorldMap g_WorldMap;
cSaveData g_SaveData;
cSaveData g_ReplaySaveData;
cSaveData g_PrevReplaySaveData;
cOptionData g_OptionData;
SaveSlotTable g_SaveSlots(kSaveSlotCount);
cRanking g_Ranking;

} // namespace tv
