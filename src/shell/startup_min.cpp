#include "shell/startup_min.h"

#include "flow/arrange.h"
#include "graphics/dd.h"
#include "graphics/dd_ddraw_present.h"
#include "graphics/dd_restore.h"
#include "platform/clock.h"
#include "platform/host_path.h"
#include "platform/presenter.h"
#include "platform/thread_context.h"
#include "platform/window.h"
#include "shell/close_request.h"
#include "shell/helpers.h"
#include "sound_input/input.h"
#include "sound_input/key_config.h"
#include "shell/log.h"
#include "shell/system_report.h"
#include "shell/main_window.h"
#include "shell/scene_manager.h"
#include "shell/services.h"
#include "shell/system_ini.h"
#include "records/system_ini_keys.h"
#include "shell/timers.h"
#include "shell/window_pos.h"
#include "shell/wnd_proc_services.h"

namespace tv {

std::string g_CommandLineStage;
std::atomic<uint64_t> g_uFramesPresented{0};

namespace {
// Placement values no real window has: the saved placement is ignored then.
constexpr int32_t kMaxClientExtent = 16384;

bool IsSanePlacement(const cWindowPos& pos)
{
    return pos.m_nWidth > 0 && pos.m_nHeight > 0 && pos.m_nWidth <= kMaxClientExtent &&
           pos.m_nHeight <= kMaxClientExtent && (pos.m_nZoomed == 0 || pos.m_nZoomed == 1);
}

// Restores the saved placement in a window mode; true when the window is to be shown
// maximised.
bool RestoreWindowPlacement(cPlatformWindow& window)
{
    if (g_SystemIni.nWindowMode == 0) return false;
    cWindowPos saved;
    if (!saved.LoadFromFile("user_data\\Window.dat") || !IsSanePlacement(saved)) return false;
    g_WindowPos.Set(saved.m_nX, saved.m_nY, saved.m_nWidth, saved.m_nHeight, saved.m_nZoomed);
    window.SetPos(saved.m_nX, saved.m_nY);
    if (g_SystemIni.nWindowMode == 2) window.SetClientSize(saved.m_nWidth, saved.m_nHeight);
    return saved.m_nZoomed != 0;
}

// The render back end paces and presents in DDFlip. The blit back end is paced here,
// before its present, until the frame loop's own wait takes that over.
bool PresentFrame()
{
    const int fps = g_SceneManager.m_nFrameRate.load();
    if (!g_bD3D && !g_SceneManager.m_Hooks.fnWaitFrame) {
        while (!FrameLimiter(fps, true)) {
            if (StopRequested()) return true;
            ClockSleepMs(1);
        }
    }
    bool ok = DDFlip(fps) != 0;
    if (ok) g_uFramesPresented.fetch_add(1);
    return ok;
}

// The graphics start: the render back end first, the blit back end when it fails.
// The picture slots join here once they exist.
bool StartGraphics(cPlatformWindow& window, cPresenter& presenter)
{
    int bD3D = g_SystemIni.nDirect3D != 0 ? 1 : 0;
    // A window takes the desktop's depth, which is always 32 here.
    int bpp = g_SystemIni.nBpp != 0 ? g_SystemIni.nBpp : 32;
    g_SystemIni.nBpp = bpp;
    // Vertical sync only on a display that already runs at 60 Hz; the frame limiter
    // paces otherwise. The display mode is never changed.
    int vsync = g_SystemIni.nVSync != 0 && presenter.RefreshRateHz() == 60 ? 1 : 0;
    if (!bD3D && g_bWindowed) vsync = 0;
    presenter.SetVSync(vsync != 0);
    auto init = [&](int d3d) {
        return DDInit(d3d, &window, 640, 480, bpp, vsync, g_bWindowed.load(), 1, 60, vsync, nullptr, nullptr, 0, 0);
    };
    if (!init(bD3D)) {
        if (!bD3D) {
            WriteErrorLog("DDInit失敗");
            return false;
        }
        DDRelease();
        g_SystemIni.nDirect3D = 0;
        if (!init(0)) {
            WriteErrorLog("DDInit失敗");
            return false;
        }
    }
    WriteErrorLog("DDInit成功");
    WriteVideoReport(1);
    DDChooseBltPresent(g_SceneManager.m_nFrameRate.load());
    return true;
}

void InstallFrameHooks()
{
    sFrameHooks& hooks = g_SceneManager.m_Hooks;
    hooks.fnPresent = PresentFrame;
    // The blit back end's own surfaces; the picture containers join with their owners.
    hooks.fnRestoreLostSurfaces = [] { return lpDTCon != nullptr || DDRestore(); };
    hooks.fnUpdateInput = [] { PollPlayerInput(g_PlayerInputs); };
    hooks.fnShowFps = [] { return static_cast<int>(g_SystemIni.nShowFps); };
    hooks.fnIsWindowed = [] { return g_bWindowed.load() != 0; };
}
} // namespace

bool StartUp(const std::string& commandLineStage, cPlatformWindow& window, cPresenter& presenter)
{
    SeedRandom(TimeGetTime());
    g_CommandLineStage = commandLineStage;
    // The data folders and the project data are made and read here by the full start-up.
    CreateGameDirectory("user_data");

    ReadSystemIni(g_SystemIni, DefaultIniKeys());
    if (!commandLineStage.empty()) g_SystemIni.strFreeStage = commandLineStage;

    g_SceneManager.m_nFrameRate = 60;
    g_SceneManager.m_nFadeSpeed = 10;
    g_bWindowed = g_SystemIni.nWindowMode != 0 ? 1 : 0;
    if (IsCloseRequested()) return false;

    g_MainWindow.Init();
    SetScreenExtentProvider([&window] {
        sWindowRect usable = window.UsableRect();
        return ScreenExtent{usable.Width(), usable.Height()};
    });
    SetPresenter(&presenter);
    window.SetResizable(g_SystemIni.nWindowMode == 2);
    window.SetFullScreen(g_bWindowed == 0);
    presenter.SetFullScreen(g_bWindowed == 0);
    if (!StartGraphics(window, presenter)) return false;

    bool maximised = RestoreWindowPlacement(window);
    window.Show(maximised);
    // A window manager that sends no focus event must not leave the game idle.
    g_bActive = 1;
    StartUpPlayerInputs(g_PlayerInputs);
    StartUpKeyConfig("user_data\\KeyConfig.dat");
    BuildArrangeParamTable();
    // Pictures, fonts, options, music, sounds, world map, common palette and the stage
    // start follow here in the full start-up.
    InstallFrameHooks();
    ConnectServices(false);
    return !IsCloseRequested();
}

void ShutDown()
{
    DisconnectServices();
    g_SceneManager.DeleteAllScenes();
    DDRelease();
    SetPresenter(nullptr);
    SetClosePoster(nullptr);
    SetScreenExtentProvider(nullptr);
    SetUiWakeCallback(nullptr);
}

} // namespace tv
