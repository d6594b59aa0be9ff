#include "shell/started_frame.h"

#include "base/clock.h"
#include "base/thread_context.h"
#include "graphics/dd.h"
#include "graphics/dd_restore.h"
#include "graphics/font.h"
#include "graphics/graphic_source.h"
#include "kernel/app_flags.h"
#include "kernel/log.h"
#include "kernel/scene_manager.h"
#include "kernel/timers.h"
#include "play/stage_graphics.h"
#include "play/stage_world.h"
#include "screens/menu_scene.h"
#include "shell/system_ini.h"
#include "sound_input/input.h"

namespace tv {

std::atomic<uint64_t> g_uFramesPresented{0};

namespace {

// The render back end paces and presents in DDFlip. The blit back end is paced here,
// before its present (the frame's own wait does nothing).
bool PresentFrame()
{
    const int fps = g_SceneManager.m_nFrameRate.load();
    if (!g_bD3D) {
        while (!FrameLimiter(fps, true)) {
            if (StopRequested()) return true;
            ClockSleepMs(1);
        }
    }
    bool ok = DDFlip(fps) != 0;
    if (ok) g_uFramesPresented.fetch_add(1);
    return ok;
}

// The frame of the started program: the devices, input and System.ini start-up set up.
class cStartedFrame final : public cFrameServices {
public:
    void WaitFrame() override {}
    bool RestoreLostSurfaces() override { return lpDTCon != nullptr || RestoreLostBlitSurfaces(); }
    void UpdateInput() override { PollPlayerInput(g_PlayerInputs); }
    // ShowFps 2: the first font at the bottom right; any other value: the second
    // font's text box there, sized to the text.
    void DrawFps(const char* text, int showFps) override
    {
        if (showFps == 2) FontPrintf(g_Fonts[0], &g_sdBackBuffer, 549, 469, "%s", text);
        else FontPrintfCentered(g_Fonts[1], &g_sdBackBuffer, 495, 463, 0, 0, "%s", text);
    }
    bool Present() override { return PresentFrame(); }
    int ShowFps() override { return static_cast<int>(g_SystemIni.nShowFps); }
    bool IsWindowed() override { return g_bWindowed.load() != 0; }
};

} // namespace

bool RestoreLostBlitSurfaces()
{
    if (lpDTCon || !DDIsPrimaryLost()) return true;
    if (!DDRestore()) return false;
    // Every other container of pictures: character bitmaps, effects, swords, the
    // stage's shown pictures, the screens' surfaces and the message windows.
    cStageWorld* world = CurrentWorld();
    if (!RestoreSurface(g_CharaExcSurfaces) || !RestoreSurface(g_EffectSurfaces) || !RestoreSurface(g_SwordSurfaces) ||
        (world && !RestoreSurface(world->m_Screen.m_PictureSurfaces)) || !RestoreSurface(g_ScreenSurfaces) ||
        !RestoreSurface(Off_Msg.m_Surfaces))
        return false;
    RestoreDigitSurfaces(g_NumberSurfaces, FONT_COUNT, g_Fonts);
    if (!Off_Msg.m_Surfaces.empty())
        WriteErrorLogF("if ( !RestoreSurface(Off_Msg) ) Off_Msg[0].bLost = %d", Off_Msg.m_Surfaces.front().bLost);
    return true;
}

cFrameServices& StartedFrameServices()
{
    static cStartedFrame s_Frame;
    return s_Frame;
}

} // namespace tv
