#pragma once
// A small world for scene tests: a temporary game folder with the screens' pictures,
// the drawing layer started on the headless render device with the picture slots and
// fonts, default system data and a world map made in code, the scene manager with
// the menu screens and a stand-in for the play screen, scripted input one frame at a
// time, and sinks that record the sound and music requests and the dialogs asked for.
// RunGame runs frames on a game thread while the test's thread serves the window-thread
// requests, as the program's two threads do (the ranking display needs that).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graphics/dd.h"
#include "graphics/dd_fade.h"
#include "graphics/font.h"
#include "graphics/slots.h"
#include "platform/gfx/bmp_decoder.h"
#include "support/fake_font_engine.h"
#include "hosts/headless/headless_presenter.h"
#include "base/host_path.h"
#include "base/presenter.h"
#include "base/thread_context.h"
#include "base/window_messages.h"
#include "play/attack_pass.h"
#include "play/play_step.h"
#include "records/data_paths.h"
#include "records/palette_refs.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "sound_input/menu_cursor.h"
#include "screens/menu_scene.h"
#include "screens/menu_screens.h"
#include "screens/option_data.h"
#include "screens/progress_rules.h"
#include "screens/ranking_data.h"
#include "screens/save_data.h"
#include "screens/screen_host.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "kernel/close_request.h"
#include "shell/colour_cycle.h"
#include "kernel/game_session.h"
#include "kernel/scene_manager.h"
#include "kernel/thread.h"
#include "sound_input/input.h"
#include "support/logged_fixture.h"
#include "support/frame_pacing.h"
#include "support/scripted_frame.h"

namespace tv::test {

// The dialogs and the music switch, answered from the script.
class cFakeScreenHost final : public cScreenHost {
public:
    bool OpenStage() override
    {
        ++m_nOpenStage;
        return m_fnOpenStage ? m_fnOpenStage() : false;
    }
    bool OpenReplay() override
    {
        ++m_nOpenReplay;
        return m_fnOpenReplay ? m_fnOpenReplay() : false;
    }
    void EditName(std::string& name) override
    {
        m_vNamesShown.push_back(name);
        if (m_bNameConfirmed) name = m_strTypedName;
    }
    bool SaveReplay(int which) override
    {
        m_vReplaySaves.push_back(which);
        return true;
    }
    bool IsMusicRunning() override { return m_bMusicRunning; }
    void StartTitleMusic() override
    {
        ++m_nMusicStarts;
        m_bMusicRunning = true;
    }
    void ReleaseMusic() override
    {
        ++m_nMusicReleases;
        m_bMusicRunning = false;
    }

    void CycleColours() override { ++m_nCycles; }
    void LoadPalette(int number) override { m_vPalettes.push_back(number); }
    bool IsEnglish() override { return m_bEnglish; }

    std::function<bool()> m_fnOpenStage;
    std::function<bool()> m_fnOpenReplay;
    int m_nOpenStage = 0;
    int m_nOpenReplay = 0;
    std::vector<std::string> m_vNamesShown;
    std::vector<int> m_vReplaySaves;
    bool m_bNameConfirmed = true;
    std::string m_strTypedName;
    bool m_bMusicRunning = true;
    int m_nMusicStarts = 0;
    int m_nMusicReleases = 0;
    int m_nCycles = 0;
    std::vector<int> m_vPalettes;
    bool m_bEnglish = false;
};

// Stands where the play screen will be: it records that it ran and, when the test
// asks, ends its stage by switching to the scene the test names.
class cPlayStandIn final : public cPlaySceneBase {
public:
    void Update() override
    {
        ++m_nFrames;
        if (s_fnOnFrame) s_fnOnFrame(*this);
    }
    int m_nFrames = 0;
    static inline std::function<void(cPlayStandIn&)> s_fnOnFrame;
};

class cScreenWorld : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        SetPresenter(&m_Presenter);
        DDSetFramePacer(&AlwaysDuePacer());
        gfx::SetFontEngine(&m_FontEngine);
        CreateStartFolders();
        WritePictures();
        InvalidatePathCache();

        InitSurfaceInfo();
        ASSERT_TRUE(DDInit(m_bRenderBackEnd, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, g_SurfaceSlots, g_SurfaceInfo,
                           SURFACE_SLOT_COUNT, 0));
        LinkSurfaceAliases();
        InitFontInfo();
        // Glyphs straight from the font engine every time, so tests can read the text.
        for (FONTINFO& info : g_FontInfo) info.nFastFont = 0;
        CreateFonts(g_Fonts, g_FontInfo, FONT_COUNT);

        g_SystemData.SetDefaults();
        g_SystemData.m_BgmIndex = {1, 2, 3, 4};
        BuildWorldMap();
        SetProgressRulesFromGameData();
        g_SaveData.Reset();
        g_SaveSlots.assign(kSaveSlotCount, cSaveSlot());
        g_OptionData.SetDefaults();
        g_Ranking.SetDefaults();
        ResetGameSessionForTest();
        g_MenuCursor.Reset();
        g_PlayerInputs.assign(1, cPlayerInput());
        SetLocalTimeSourceForTest([] {
            sLocalTime t;
            t.m_wYear = 2026;
            t.m_wMonth = 12;
            t.m_wDay = 19;
            t.m_wHour = 9;
            t.m_wMinute = 30;
            return t;
        });

        ResetUiContextForTest();
        SetUiHandler([this](uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
            if (message == WMU_PLAYSOUND) m_vSounds.push_back(static_cast<int>(wParam));
            if (message == WMU_BGM) m_vMusic.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        });
        SetScreenHost(&m_Host);

        // Stages play with their shots, touches and item pick-ups, as in the program.
        ConnectShotPasses(PlayPasses());
        g_SceneManager.ResetForTest();
        g_SceneManager.m_nFadeSpeed = 45;   // two frames per fade
        g_SceneManager.SetFrameServices(&m_Frame);
        m_Frame.fnUpdateInput = [this] {
            g_PlayerInputs[0].m_wDir = m_wNextDir;
            g_PlayerInputs[0].m_wButtons = m_wNextButtons;
        };
        ClearSceneFactories();
        RegisterMenuScreens();
        SetSceneFactory(SCENE_PLAY, [] { return new cPlayStandIn(); });
        cPlayStandIn::s_fnOnFrame = nullptr;
    }

    void TearDown() override
    {
        PlayPasses() = cPlayPasses{};
        g_SceneManager.ResetForTest();
        ClearSceneFactories();
        cPlayStandIn::s_fnOnFrame = nullptr;
        SetScreenHost(nullptr);
        ResetUiContextForTest();
        SetLocalTimeSourceForTest(nullptr);
        thLoad.Exit();
        SetStagePalette({});
        g_PlayStage = cStageData();
        g_LoadedStage = cStageData();
        g_LoadedHeroDef = cCharaDef();
        g_SaveData.Reset();
        g_SaveSlots.assign(kSaveSlotCount, cSaveSlot());
        g_SystemData.SetDefaults();
        g_WorldMap.SetDefaults();
        g_OptionData.SetDefaults();
        g_Ranking.SetDefaults();
        ResetProgressRulesForTest();
        ResetGameSessionForTest();
        g_MenuCursor.Reset();
        g_PlayerInputs.assign(1, cPlayerInput());   // as the program starts: one player
        for (Font* f : g_FontList) f->Release();
        g_FontList.clear();
        DDRelease();
        for (DDSURFACEDATA& sd : g_SurfaceSlots) sd = DDSURFACEDATA{};
        g_ScreenSurfaces.clear();
        g_ScreenSurfaceInfo.clear();
        for (DDPALENTRY& e : g_PalTable) e = DDPALENTRY{};
        DDResetFadesForTest();
        ResetColourCycleForTest();
        gfx::SetFontEngine(nullptr);
        DDSetFramePacer(nullptr);
        SetPresenter(nullptr);
        cLoggedGameRootFixture::TearDown();
    }

    // ---- the game folder ----

    static gfx::cBmpImage Picture(int w, int h, uint32_t colour)
    {
        gfx::cBmpImage img;
        img.m_nWidth = w;
        img.m_nHeight = h;
        img.m_nBitCount = 24;
        img.m_vPixels.assign(static_cast<size_t>(w) * h, colour | 0xFF000000u);
        return img;
    }
    void WritePicture(const std::string& name, const gfx::cBmpImage& image)
    {
        const std::vector<uint8_t> bytes = gfx::EncodeBmp(image, false);
        m_Dir.WriteFile("bmp/" + name, std::string(bytes.begin(), bytes.end()));
    }
    void WritePictures()
    {
        WritePicture("Title.bmp", Picture(64, 48, 0x203040));
        WritePicture("GameMode.bmp", Picture(96, 224, 0x804020));   // seven 32-dot strips
        WritePicture("Accessory.bmp", Picture(128, 128, 0xC0C0C0));
        WritePicture("Window.bmp", Picture(64, 64, 0x000080));
        WritePicture("WorldMapChip.bmp", Picture(160, 64, 0x008000));
        WritePicture("WorldEvent.bmp", Picture(64, 128, 0x800000));
        // The pictures play cannot start without.
        for (const char* name : {"Block.bmp", "Character1.bmp", "Item.bmp", "Mark.bmp", "StatusWindow.bmp", "Word.bmp"})
            WritePicture(name, Picture(256, 256, 0x404040));
        WritePicture("Shot.bmp", Picture(256, 960, 0x404040));
        WritePicture("Item_Mini.bmp", Picture(256, 16, 0x404040));
    }
    // A stage file the loader reads (newest numbered version of `gamePath`).
    void WriteStage(const std::string& hostPath)
    {
        cStageData stage;
        stage.m_nStageW = 20;
        stage.m_nStageH = 15;
        stage.m_Charas.resize(1);
        stage.m_Charas[0].m_byKind = 0;   // the hero
        stage.m_Charas[0].m_wGraphicIndex = 1;
        stage.m_Charas[0].m_nHeldItem = -1;
        ASSERT_TRUE(stage.SaveToFile(hostPath));
        InvalidatePathCache();
    }

    // A 20 x 15 map of grass with a rock column at x 12; point (10, 7) is a stage route
    // entered on confirm; the walker starts at (9, 7).
    void BuildWorldMap()
    {
        g_WorldMap.SetDefaults();
        g_WorldMap.m_Terrains.resize(2);
        g_WorldMap.m_Terrains[0].m_nChip = 0;
        g_WorldMap.m_Terrains[1].m_nChip = 1;
        g_WorldMap.m_Terrains[1].m_bBlocked = 1;
        for (int y = 0; y < g_WorldMap.m_nHeight; ++y) g_WorldMap.m_Cells[g_WorldMap.CellIndex(12, y)] = 1;
        g_WorldMap.m_nStartX = 9;
        g_WorldMap.m_nStartY = 7;
        g_WorldMap.m_Points.clear();
    }
    cMapRoute& AddRoute(int x, int y)
    {
        const int index = g_WorldMap.FindPointIndex(x, y);
        if (index < 0) {
            g_WorldMap.m_Points.emplace_back();
            g_WorldMap.m_Points.back().m_nX = x;
            g_WorldMap.m_Points.back().m_nY = y;
            g_WorldMap.m_Points.back().m_Routes.clear();
            g_WorldMap.m_Points.back().m_Routes.emplace_back();
            return g_WorldMap.m_Points.back().m_Routes.back();
        }
        g_WorldMap.m_Points[static_cast<size_t>(index)].m_Routes.emplace_back();
        return g_WorldMap.m_Points[static_cast<size_t>(index)].m_Routes.back();
    }

    // ---- frames ----

    // One frame of the scene manager with this input.
    void Frame(uint16_t dir = 0, uint16_t buttons = 0)
    {
        m_wNextDir = dir;
        m_wNextButtons = buttons;
        g_SceneManager.Update();
        m_wNextDir = 0;
        m_wNextButtons = 0;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A press for one frame, then a frame without it (so the latch lets it go).
    void Press(uint16_t buttons)
    {
        Frame(0, buttons);
        Frame();
    }
    void Step(uint16_t dir)
    {
        Frame(dir, 0);
        Frame();
    }
    // Neutral frames until the current screen is of `type` and stands in `state`.
    bool RunUntil(int type, int state, int maxFrames = 40)
    {
        for (int i = 0; i < maxFrames; ++i) {
            cScene* scene = g_SceneManager.SceneOfType(g_SceneManager.m_nCurrent);
            if (g_SceneManager.m_nCurrent == type && scene && scene->m_nState == state) return true;
            Frame();
        }
        return false;
    }
    // Runs body on a game thread; this thread serves the window-thread requests until
    // it ends.
    void RunGame(const std::function<void()>& body)
    {
        std::mutex mutex;
        std::condition_variable wake;
        bool bWoken = false, bDone = false;
        auto signal = [&](bool bEnd) {
            std::lock_guard<std::mutex> lock(mutex);
            bWoken = true;
            bDone = bDone || bEnd;
            wake.notify_one();
        };
        SetUiWakeCallback([&] { signal(false); });
        cThread game;
        ASSERT_TRUE(game.Start([&]() -> uint32_t {
            m_GameThread = std::this_thread::get_id();
            body();
            signal(true);
            return 0;
        }));
        for (;;) {
            ServeUiSends();
            std::unique_lock<std::mutex> lock(mutex);
            if (bDone) break;
            wake.wait_for(lock, std::chrono::milliseconds(5), [&] { return bWoken; });
            bWoken = false;
        }
        game.WaitEnd();
        SetUiWakeCallback(nullptr);
        while (ServeUiSends() > 0) {
        }
    }

    template <class T>
    T* Current()
    {
        return dynamic_cast<T*>(g_SceneManager.SceneOfType(g_SceneManager.m_nCurrent));
    }
    std::vector<int> TakeSounds() { return std::exchange(m_vSounds, {}); }
    // The text drawn through the fonts since the last call, in drawing order.
    std::string TakeDrawnText()
    {
        std::string all;
        for (const auto& call : m_FontEngine.m_vDrawn) all += call.m_strText;
        m_FontEngine.m_vDrawn.clear();
        return all;
    }

    // The back end the drawing layer starts on (1 render, 0 blit); a fixture that runs
    // on both sets it before this SetUp.
    int m_bRenderBackEnd = 1;
    cHeadlessPresenter m_Presenter;
    cFakeFontEngine m_FontEngine;
    cFakeScreenHost m_Host;
    cScriptedFrame m_Frame;
    std::vector<int> m_vSounds;
    std::vector<std::pair<int, int>> m_vMusic;
    uint16_t m_wNextDir = 0;
    uint16_t m_wNextButtons = 0;
    // The thread RunGame runs its body on.
    std::atomic<std::thread::id> m_GameThread{};
};

} // namespace tv::test
