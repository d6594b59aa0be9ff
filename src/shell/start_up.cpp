#include "shell/start_up.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "flow/arrange.h"
#include "graphics/dd.h"
#include "graphics/dd_surface.h"
#include "graphics/dd_ddraw_present.h"
#include "graphics/dd_fade.h"
#include "graphics/dd_restore.h"
#include "graphics/graphic_source.h"
#include "graphics/font.h"
#include "graphics/slots.h"
#include "base/clock.h"
#include "base/host_path.h"
#include "base/presenter.h"
#include "base/sjis.h"
#include "base/thread_context.h"
#include "base/window.h"
#include "platform/audio/fluid_synth.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "records/common_palette.h"
#include "records/data_paths.h"
#include "records/database.h"
#include "records/default_data.h"
#include "records/derived_tables.h"
#include "records/record_stream.h"
#include "screens/menu_scene.h"
#include "screens/option_data.h"
#include "screens/progress_rules.h"
#include "screens/system_data.h"
#include "screens/system_data_defaults.h"
#include "screens/world_map_data.h"
#include "shell/boot_settings.h"
#include "kernel/close_request.h"
#include "shell/colour_cycle.h"
#include "shell/display_mode.h"
#include "kernel/game_session.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "kernel/run_end.h"
#include "shell/main_window.h"
#include "kernel/scene_manager.h"
#include "shell/services.h"
#include "shell/system_ini.h"
#include "shell/system_report.h"
#include "kernel/timers.h"
#include "shell/window_pos.h"
#include "shell/wnd_proc_services.h"
#include "sound_input/bgm_manager.h"
#include "sound_input/input.h"
#include "sound_input/key_config.h"
#include "sound_input/sound.h"

namespace tv {

const char* const kNoGameDataText =
    "ゲームのデータが見つかりません。\n%s\nこのフォルダに「data」フォルダ（または「default」フォルダ）を置いて下さい。\n\n"
    "No game data in this folder: it must contain a \"data\" (or \"default\") folder.";

namespace {

constexpr const char* kDataFolderFailText =
    "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。";
constexpr const char* kDatabaseFailText = "データベースの読み込みに失敗…";
constexpr const char* kGraphicsFailText =
    "画面の初期化に失敗しました。\nThe display could not be set up for the game.";
constexpr const char* kSoundFailText =
    "効果音の初期化に失敗しました。\nThe sound effects could not be set up.";
constexpr const char* kTextureFailText =
    "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\n"
    "System.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";

// What start-up made, so that shut-down releases exactly that.
struct sStarted {
    bool bGraphics = false;
    bool bFonts = false;
    bool bSound = false;
};
sStarted s_Started;
// The player cancelled the drawing-mode choice: start-up ends, and no error ended it.
bool s_bDeclined = false;

// Between the steps: a termination signal that came meanwhile becomes the close, and
// any close ends start-up there (shut-down then releases what was started).
bool CloseArrived()
{
    TakeCloseSignal();
    return IsCloseRequested();
}

// A start-up step that fails without a message of its own: its diagnostic line, a
// report-log line, and the end of the run with a reason the player can act on.
void ReportSilentFailure(const char* diagnostic, const std::string& reason)
{
    WriteErrorLog(diagnostic);
    AppendReportLog("StartUp : %s", diagnostic);
    EndRunWithError(reason);
}

std::string FileLoadFailure(const char* file)
{
    std::string text;
    FormatString(text, "%s の読み込みに失敗！\nThe picture %s could not be read.", file, file);
    // What is wrong with it, as the picture reader says.
    gfx::cBmpImage image;
    std::string why;
    if (!LoadPictureFile(file, image, why)) text += "\n(" + why + ")";
    return text;
}

// Step 3: the data folder, made from the default folder when it is missing.
bool StartDataFolder()
{
    const std::string dataFolder = "data";
    if (!GameDirectoryExists(dataFolder) && !GameDirectoryExists("default")) {
        // A new, empty game folder: one message that says what is missing.
        std::string root = ".";
        ToAbsolutePath(root);
        AppendReportLogBox(kNoGameDataText, root.c_str());
        return false;
    }
    if (CreateDefaultData()) return true;
    AppendReportLogBox("%s", kDataFolderFailText);
    return false;
}

// Step 9: the drawing back end is asked for when System.ini says so (2 or more).
bool ChooseDrawMode()
{
    if (g_SystemIni.nDirect3D < 2) return true;
    g_BootSettings.LoadFromFile(g_DataPaths[DATAPATH_BOOT]);
    if (g_BootSettings.m_nNoDialog == 0) {
        int result = 0;
        try {
            result = DialogService().RunDrawModeDialog();
        } catch (const std::bad_alloc&) {
            OutOfMemoryError();
            result = 0;
        }
        if (result == 0) {
            s_bDeclined = true;
            return false;
        }
    }
    g_SystemIni.nDirect3D = g_BootSettings.m_nDrawMode == 1 ? 1 : 0;
    return true;
}

sDisplayInputs DisplayInputs(cPresenter& presenter)
{
    sDisplayInputs in;
    in.nDirect3D = g_SystemIni.nDirect3D != 0 ? 1 : 0;
    in.nWindowMode = g_SystemIni.nWindowMode;
    in.nBpp = g_SystemIni.nBpp;
    in.nVSync = g_SystemIni.nVSync;
    in.bOwnTransparent = g_SystemData.m_bFullColour != 0 ? 1 : 0;
    in.nD3DFullScreenChoice = g_SystemData.m_nFullColourBpp;
    in.nDDFullScreenChoice = g_SystemData.m_nBpp;
    // The window takes the game's depth, since the presenter converts any back buffer
    // to the window's format; an automatic choice takes 32.
    if (in.nWindowMode != 0) presenter.TakeDesktopDepth(in.nBpp == 0 ? 32 : in.nBpp);
    in.nDesktopDepth = presenter.DesktopDepth();
    in.bOsAtLeast6 = true;
    in.nRefreshHz = presenter.RefreshRateHz();
    in.nFrameRate = g_SceneManager.m_nFrameRate.load();
    return in;
}

// Step 17: the saved placement in a window mode, when there is a usable one: the window
// is moved there (and sized, in the resizable mode). Only the resizable window takes the
// saved client size; the load fits size and corner to the screen
// (cWindowPos::KeepOnScreen), so the window opens wholly on it.
bool RestoreWindowPlacement(cPlatformWindow& window, cWindowPos& saved)
{
    if (!g_bWindowed) return false;
    saved.m_bRestoresSize = g_bD3D && g_SystemIni.nWindowMode == 2;
    if (!saved.LoadFromFile(g_DataPaths[DATAPATH_WINDOW]) || !saved.IsUsable()) return false;
    if (saved.m_bRestoresSize) window.SetClientSize(saved.m_nWidth, saved.m_nHeight);
    g_WindowPos.Set(saved.m_nX, saved.m_nY, saved.m_nWidth, saved.m_nHeight, saved.m_nZoomed);
    window.SetPos(saved.m_nX, saved.m_nY);
    return true;
}

// After step 17, once the window is shown: the decorations a window manager adds are
// known only then (none while the window was hidden), so the placement is fitted again
// with them, and the window moved (and sized) where that changed it.
void RefitShownWindow(cPlatformWindow& window, cWindowPos placed)
{
    const cWindowPos before = placed;
    placed.KeepOnScreen(CurrentScreenExtent());
    const bool resized = placed.m_nWidth != before.m_nWidth || placed.m_nHeight != before.m_nHeight;
    if (!resized && placed.m_nX == before.m_nX && placed.m_nY == before.m_nY) return;
    if (resized) window.SetClientSize(placed.m_nWidth, placed.m_nHeight);
    g_WindowPos.Set(placed.m_nX, placed.m_nY, placed.m_nWidth, placed.m_nHeight, placed.m_nZoomed);
    window.SetPos(placed.m_nX, placed.m_nY);
}

// Step 15: the graphics layer, the render back end first and the blit back end when
// it fails.
bool StartGraphics(cPlatformWindow& window, const sDisplayDecision& display)
{
    auto init = [&](int d3d) {
        return DDInit(d3d, &window, 640, 480, display.nBpp, display.nVSync != 0, g_bWindowed.load(), 1, 60,
                      display.nVSync != 0, g_SurfaceSlots, g_SurfaceInfo, SURFACE_SLOT_COUNT, 0);
    };
    s_Started.bGraphics = true;
    if (init(g_SystemIni.nDirect3D != 0 ? 1 : 0)) return true;
    if (g_SystemIni.nDirect3D == 0) {
        ReportSilentFailure("DDInit失敗", kGraphicsFailText);
        return false;
    }
    // Direct3D could not start: DirectDraw takes over without a word.
    DDRelease();
    g_SystemIni.nDirect3D = 0;
    window.Show(!g_bWindowed);
    if (init(0)) return true;
    ReportSilentFailure("DDInit失敗", kGraphicsFailText);
    return false;
}

// Step 20: palette and transparent colour, under Direct3D and under an 8-bit
// DirectDraw display.
bool StartPalette()
{
    if (!g_bD3D && !lpDDPal) return true;
    const char* file = g_SurfaceInfo[0].szFileName;
    if (!DDLoadPaletteFromFile(g_PalTable, file, g_bWindowed.load())) {
        ReportSilentFailure("DDLoadPaletteFromFile失敗", FileLoadFailure(file));
        return false;
    }
    std::memcpy(g_PalOut, g_PalTable, sizeof g_PalOut);
    const cSystemData& sys = g_SystemData;
    if (!sys.m_bFullColour || g_nDDBpp == 16) {
        if (!DDSetTransmit(file)) {
            ReportSilentFailure("DDSetTransmit失敗", FileLoadFailure(file));
            return false;
        }
        if (sys.m_bFullColour) {
            RGBTRIPLE& key = g_bD3D ? lpDTCon->rgbColorKey16 : lpDDCon->rgbColorKey;
            key.rgbtRed = sys.m_TransparentRgb[0];
            key.rgbtGreen = sys.m_TransparentRgb[1];
            key.rgbtBlue = sys.m_TransparentRgb[2];
        }
    } else {
        DDSetTransmit(sys.m_TransparentRgb[0], sys.m_TransparentRgb[1], sys.m_TransparentRgb[2]);
    }
    return true;
}

// Steps 24 to 26: the three text fonts and their digit images.
bool StartFonts()
{
    InitFontInfo();
    std::vector<std::string> faces;
    BuildFontNameTable(faces);
    const uint32_t faceIndex = static_cast<uint32_t>(g_SystemData.m_nFontFace);
    const std::string face = faceIndex < faces.size() ? faces[faceIndex] : std::string();
    for (FONTINFO& info : g_FontInfo) {
        std::snprintf(info.szFaceName, sizeof info.szFaceName, "%s", face.c_str());
        if (info.nFastFont == 2) info.nFastFont = g_bD3D ? g_SystemIni.nD3DFontCache : g_SystemIni.nDDFontCache;
    }
    s_Started.bFonts = true;
    if (!CreateFonts(g_Fonts, g_FontInfo, FONT_COUNT)) return false;
    g_Fonts[1].m_bSymbol = g_SystemData.m_bFontOption;
    g_Fonts[1].m_bCenter = g_SystemData.m_nFontParam;
    g_Fonts[0].m_bSymbol = 0;
    g_Fonts[2].m_bSymbol = 0;
    InitNumberSurfaceInfo();
    if (!CreateNumberSurfaces(g_NumberSurfaces, g_NumberSurfaceInfo, FONT_COUNT, g_Fonts, g_FontInfo)) return false;
    WriteErrorLog("3");
    return true;
}

// Steps 31 to 35: music and sound.
bool StartSound()
{
    if (!g_bWindowed) g_SystemIni.nMidiDirectMusic = 0;
    if (g_OptionData.m_bBgm != 0)
        g_BgmManager.Init(1, &DefaultOggEntries(), &DefaultMidEntries(), 5, g_SystemIni.nMidiDirectMusic);
    std::vector<std::string> userSounds;
    for (const cSoundDef& def : g_Database.m_SoundList) userSounds.push_back(def.m_strFile);
    BuildSoundFiles(g_SystemData.m_SystemSounds, userSounds);
    s_Started.bSound = true;
    if (!DS_Init(22050, 8, 1)) {
        ReportSilentFailure("DS_Init失敗！", kSoundFailText);
        return false;
    }
    WriteErrorLog("DSCreate");
    DSCreate(g_SoundTable, g_SoundFiles, SoundVolumeStep(static_cast<int>(g_OptionData.m_nSeVolume)));
    return true;
}

// Step 39: the stage of the command line or of FreeStage. A name that does not lead
// to a file (missing, or longer than a path may be) starts the title instead, and says
// so in the report log and on stderr.
bool StartFreeStage()
{
    std::string& stage = g_SystemIni.strFreeStage;
    if (stage.empty()) return true;
    std::string path = stage;
    const bool tooLong = path.size() > kFreeStageMaxLength;
    if (!tooLong) FindNewestVersionFile(path, stage, g_DataExts[DATAEXT_STAGE].c_str());
    if (tooLong || !GameFileExists(path)) {
        AppendReportLogErr("「%s」の読み込みに失敗しました！", path.c_str());
        // No box: the title is shown instead. Whoever named the stage learns here why.
        std::fprintf(stderr, "trelvane: the stage %s was not found (a stage path is relative to the game folder); "
                             "the title is shown instead\n",
                     SjisToUtf8Lossy(path).c_str());
        std::fflush(stderr);
        stage.clear();
        return true;
    }
    stage = path;
    g_bFreeStageStart = 1;
    if (!PlayFileService().LoadStageForFreePlay(path, true)) return false;
    g_GameMode = 2;
    g_RankingEnabled = 1;
    g_GameType = GAMETYPE_FREE;
    g_SceneManager.m_nCurrent = SCENE_PLAY;
    g_SceneManager.m_nPrevious = SCENE_TITLE;
    return true;
}

} // namespace

namespace {

bool RunStartUpSteps(const std::string& commandLineStage, cPlatformWindow& window, cPresenter& presenter)
{
    // 1-2: the seed, the data-version state and the parameter tables.
    SeedRandom(TimeGetTime());
    g_DataFileTooNew = 0;
    g_bFreeStageStart = 0;
    BuildArrangeParamTable();
    AppendReportLog("StartUp : data");

    // 3-8: the data folders, the project data, the system data and System.ini.
    if (CloseArrived() || !StartDataFolder()) return false;
    CreateStartFolders();
    RemoveStaleTemporaries();
    if (CloseArrived()) return false;
    if (!g_Database.Load()) {
        AppendReportLogBox("%s", kDatabaseFailText);
        return false;
    }
    BuildDerivedTables();
    if (CloseArrived() || !LoadSystemData()) return false;
    g_SystemData.Normalize();
    ConnectDataServices();
    ReadSystemIni(g_SystemIni, g_SystemData.m_IniKeys);

    // 9-12: the back end, the stage of the command line, frame rates, the display.
    if (CloseArrived() || !ChooseDrawMode()) return false;
    if (!commandLineStage.empty()) g_SystemIni.strFreeStage = commandLineStage;
    g_SceneManager.m_nFrameRate = 60;
    g_SceneManager.m_nFadeSpeed = 10;
    for (cPlayerInput& input : g_PlayerInputs) input.SetRepeat(18, 6);
    const sDisplayDecision display = DecideDisplayMode(DisplayInputs(presenter));
    g_bWindowed = display.bWindowed ? 1 : 0;
    g_SystemIni.nVSync = display.nVSync;
    g_SystemIni.nBpp = display.nBpp;
    if (!display.bAllowed) {
        ErrorBoxF("%s", display.strError.c_str());
        return false;
    }
    // Every window has its maximise box; a window that can be maximised can be sized on
    // this platform too. Only the resizable mode keeps a size of its own (Window.dat).
    if (display.bWindowed || display.bResizable) window.SetResizable(true);
    AppendReportLog("StartUp : display %s, %s, %d bit", g_SystemIni.nDirect3D ? "Direct3D" : "DirectDraw",
                    g_bWindowed ? "window" : "full screen", display.nBpp);
    if (CloseArrived()) return false;

    // 13-22: the window and the graphics layer.
    g_MainWindow.Init();
    window.SetTitle(g_SystemData.m_strTitle);
    SetScreenExtentProvider([&window] {
        const sWindowRect usable = window.UsableRect();
        const sWindowRect frame = window.FrameRect();
        const sWindowRect client = window.ClientRectOnScreen();
        return ScreenExtent{usable.Width(), usable.Height(), frame.Width(), frame.Height(),
                            frame.Width() - client.Width(), frame.Height() - client.Height()};
    });
    SetPresenter(&presenter);
    if (display.nBpp == 8) g_SystemIni.nDDVideoStretch = 0;
    window.SetFullScreen(!g_bWindowed);
    presenter.SetFullScreen(!g_bWindowed);
    presenter.SetFillsWindow(display.bResizable);
    presenter.SetVSync(display.nVSync != 0);
    InitSurfaceInfo();
    if (!StartGraphics(window, display) || CloseArrived()) return false;
    if (g_bD3D && lpDTCon) lpDTCon->strFailMessage = kTextureFailText;
    LinkSurfaceAliases();
    cWindowPos placed;
    const bool restored = RestoreWindowPlacement(window, placed);
    const bool maximised = restored && placed.m_nZoomed != 0;
    window.Show(g_bD3D || g_bWindowed ? maximised : true);
    if (restored && !maximised) RefitShownWindow(window, placed);
    // A window manager that sends no focus event must not leave the game idle.
    g_bActive = 1;
    WriteVideoReport(1);
    WriteErrorLog("DDInit成功");
    if (!StartPalette() || CloseArrived()) return false;
    WriteErrorLog("1");
    if (!g_bD3D) g_bDDBltPresent = display.bBltPresent ? 1 : 0;
    AppendReportLog("StartUp : graphics");

    // 23-30: pictures, fonts, input, options.
    const cSlotList slots = StartUpSlots();
    if (!DDLoadSurfaces(g_SurfaceSlots, slots.m_pSlots, slots.m_nCount) || CloseArrived()) return false;
    if (!StartFonts() || CloseArrived()) return false;
    for (cPlayerInput& input : g_PlayerInputs) input.SetJoyButtonMasks();
    StartUpKeyConfig(g_DataPaths[DATAPATH_KEY_CONFIG]);
    LoadOptionData();
    if (g_nDDBpp == 8 && !LoadHbtPalette(static_cast<int>(g_OptionData.m_nPalette))) return false;

    // 31-38: music, sound, the world map and the common palette.
    if (!StartSound() || CloseArrived()) return false;
    AppendReportLog("StartUp : sound");
    if (!LoadWorldMap() || CloseArrived()) return false;
    if (!LoadCommonPalette()) return false;
    WriteErrorLog("4");
    SetProgressRulesFromGameData();
    ConnectMusic();
    ConnectFrameServices();

    // 39: the stage to play at once.
    if (CloseArrived() || !StartFreeStage()) return false;
    AppendReportLog("StartUp : ready%s", g_bFreeStageStart ? " (free stage)" : "");
    return !CloseArrived();
}

} // namespace

bool StartUp(const std::string& commandLineStage, cPlatformWindow& window, cPresenter& presenter)
{
    s_Started = sStarted{};
    s_bDeclined = false;
    const uint64_t errorsBefore = ErrorBoxCount();
    const bool started = RunStartUpSteps(commandLineStage, window, presenter);
    // A step that failed, rather than a close or the player's cancel, ends a failed run;
    // so does an error whose box a close ended.
    if (!started && !s_bDeclined && (!IsCloseRequested() || ErrorBoxCount() != errorsBefore)) NoteRunFailed();
    return started;
}


void ShutDown()
{
    if (s_Started.bGraphics && s_Started.bFonts && g_bDDReady) {
        if (int n = g_Fonts[0].FullAtlasCount()) AppendReportLog("Font10 : %d", n);
        if (int n = g_Fonts[1].FullAtlasCount()) AppendReportLog("Font16 : %d", n);
    }
    if (s_Started.bSound) DSRelease();
    // Also when the options set it up during the run (it does nothing when it is not).
    g_BgmManager.Release();
    FinishSharedFluidSynthLoad();
    DisconnectServices();
    g_SceneManager.DeleteAllScenes();
    if (s_Started.bFonts) {
        for (Font& font : g_Fonts) font.Release();
        for (DDSURFACEDATA& sd : g_NumberSurfaces) DDReleaseSurface(&sd);
    }
    if (s_Started.bGraphics) DDRelease();
    SetPresenter(nullptr);
    SetClosePoster(nullptr);
    SetScreenExtentProvider(nullptr);
    SetUiWakeCallback(nullptr);
    s_Started = sStarted{};
}

} // namespace tv
