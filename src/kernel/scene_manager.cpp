/*
 * Runs one frame at a time and switches screens between frames. Update waits, polls input, hands
 * m_nCurrent to ChangeScene, runs the screen it finds for that type and presents the result.
 * ChangeScene deletes the screens of the other types first, then makes the wanted one through its
 * registered factory. The factory table has its own lock but the screen pointers have none, so
 * ChangeScene, DeleteAllScenes and Update belong on one thread; g_pPlayScene is the atomic copy
 * for other threads.
 */
#include "kernel/scene_manager.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "base/thread_context.h"
#include "base/window_messages.h"
#include "kernel/fault_guard.h"
#include "kernel/log.h"
#include "kernel/timers.h"

namespace tv {

cSceneManager g_SceneManager;
std::atomic<cPlaySceneBase*> g_pPlayScene{nullptr};
std::atomic<int32_t> g_Fps{0};
std::atomic<uint32_t> g_FrameTime{0};

namespace {
std::mutex s_FactoryMutex;
SceneFactory s_Factories[SCENE_TYPE_COUNT];

// Returns a copy, so the factory runs after the lock is released and may itself register
// factories. The index is not checked here: ChangeScene passes 0 to 5.
SceneFactory FactoryOf(int32_t type)
{
    std::lock_guard<std::mutex> lock(s_FactoryMutex);
    return s_Factories[type];
}
} // namespace

void SetSceneFactory(int32_t type, SceneFactory factory)
{
    if (type < 0 || type >= SCENE_TYPE_COUNT) return;
    std::lock_guard<std::mutex> lock(s_FactoryMutex);
    s_Factories[type] = std::move(factory);
}

bool HasSceneFactory(int32_t type)
{
    if (type < 0 || type >= SCENE_TYPE_COUNT) return false;
    std::lock_guard<std::mutex> lock(s_FactoryMutex);
    return static_cast<bool>(s_Factories[type]);
}

void ClearSceneFactories()
{
    std::lock_guard<std::mutex> lock(s_FactoryMutex);
    for (auto& factory : s_Factories) factory = nullptr;
}

cSceneManager::~cSceneManager() { DeleteAllScenes(); }

// Gives the address of the slot, so that the caller can delete and reassign through it. SCENE_PLAY
// answers null, so ChangeScene handles play before it dereferences the result.
cScene** cSceneManager::SlotOfType(int32_t type)
{
    switch (type) {
    case SCENE_TITLE: return &m_pTitle;
    case SCENE_WORLD_MAP: return &m_pWorldMap;
    case SCENE_MAP_MENU: return &m_pMapMenu;
    case SCENE_STAGE_SELECT: return &m_pStageSelect;
    case SCENE_OPTION: return &m_pOption;
    default: return nullptr;   // the play screen has a slot of its own type
    }
}

cScene* cSceneManager::SceneOfType(int32_t type) const
{
    switch (type) {
    case SCENE_TITLE: return m_pTitle;
    case SCENE_WORLD_MAP: return m_pWorldMap;
    case SCENE_MAP_MENU: return m_pMapMenu;
    case SCENE_STAGE_SELECT: return m_pStageSelect;
    case SCENE_PLAY: return m_pPlay;
    case SCENE_OPTION: return m_pOption;
    default: return nullptr;
    }
}

// Called every frame; when the wanted screen already exists, no new one is made. A type outside 0
// to 5, say 9, matches no t in the loop, so every screen is deleted and none is made.
void cSceneManager::ChangeScene(int32_t type)
{
    for (int32_t t = 0; t < SCENE_TYPE_COUNT; ++t) {
        if (t == type) continue;
        if (t == SCENE_PLAY) {
            if (m_pPlay) {
                // Cleared before the delete, so a thread that loads the pointer from here on gets
                // null, not a screen being destroyed.
                g_pPlayScene.store(nullptr);
                delete m_pPlay;
                m_pPlay = nullptr;
            }
            continue;
        }
        cScene** slot = SlotOfType(t);
        delete *slot;
        *slot = nullptr;
    }
    if (type < 0 || type >= SCENE_TYPE_COUNT) return;
    if (SceneOfType(type)) return;

    SceneFactory factory = FactoryOf(type);
    if (!factory) return;   // no screen of this type is built into the program
    cScene* scene = nullptr;
    try {
        scene = factory();
    } catch (const std::bad_alloc&) {
        OutOfMemoryError();
        return;
    }
    if (!scene) return;
    if (type == SCENE_PLAY) {
        // The factory's type promises only a cScene. An object of another class has no slot to own
        // it, so it is deleted here.
        auto* play = dynamic_cast<cPlaySceneBase*>(scene);
        if (!play) {
            delete scene;
            FatalErrorLogF("play screen factory made no play screen");
            return;
        }
        m_pPlay = play;
        g_pPlayScene.store(play);
    } else {
        *SlotOfType(type) = scene;
    }
}

void cSceneManager::DeleteAllScenes()
{
    g_pPlayScene.store(nullptr);
    delete m_pTitle;
    m_pTitle = nullptr;
    delete m_pWorldMap;
    m_pWorldMap = nullptr;
    delete m_pMapMenu;
    m_pMapMenu = nullptr;
    delete m_pStageSelect;
    m_pStageSelect = nullptr;
    delete m_pOption;
    m_pOption = nullptr;
    delete m_pPlay;
    m_pPlay = nullptr;
}

void cSceneManager::ResetForTest()
{
    DeleteAllScenes();
    m_nCurrent = 0;
    m_nRequested = 0;
    m_nPrevious = 0;
    m_nFrameRate = 0;
    m_nFadeSpeed = 0;
    m_nLastBgmIndex = 0;
    m_byLastBgmFlag = 0;
    m_uAvgFrameTime = 0;
    for (uint32_t& t : m_FrameTimes) t = 0;
    m_nRingPos = 0;
    m_pFrame = nullptr;
}

namespace {

// Frames without frame services: nothing to pace, restore, poll, draw or present.
class cUnconnectedFrameServices final : public cFrameServices {
public:
    void WaitFrame() override { Note(); }
    bool RestoreLostSurfaces() override { return true; }
    void UpdateInput() override {}
    void DrawFps(const char*, int) override {}
    bool Present() override { return true; }
    int ShowFps() override { return 0; }
    bool IsWindowed() override { return false; }

private:
    // WaitFrame is the one caller, and Update starts with it, so the line comes with the first
    // frame.
    void Note() { LogUnconnectedOnce(m_bNoted, "frame services (frames are not paced, polled or presented)"); }
    std::atomic<bool> m_bNoted{false};
};

} // namespace

cFrameServices& cSceneManager::Frame()
{
    static cUnconnectedFrameServices s_Unconnected;
    // Loaded once, so the null test and the reference use the same pointer even if
    // SetFrameServices runs between them.
    cFrameServices* frame = m_pFrame.load();
    return frame ? *frame : s_Unconnected;
}

void cSceneManager::WaitFrame()
{
    Frame().WaitFrame();
}

bool cSceneManager::RestoreLostSurfaces()
{
    return Frame().RestoreLostSurfaces();
}

void cSceneManager::UpdateInput()
{
    Frame().UpdateInput();
}

void cSceneManager::Present()
{
    cFrameServices& frame = Frame();
    bool presented = frame.Present();
    bool windowed = frame.IsWindowed();
    // In full screen the device is restored on re-activation instead.
    if (!presented && windowed) SendToUi(WMU_RESTORE, 0, 0);
}

int cSceneManager::Update()
{
    WaitFrame();
    // Started after the pacing wait, so that the wait is not counted in g_FrameTime.
    StartStopwatch();
    if (!RestoreLostSurfaces()) return 0;
    UpdateInput();

    // Read once: a type stored while the screen updates takes effect in the next frame, and
    // ChangeScene and SceneOfType agree within this one.
    int32_t current = m_nCurrent.load();
    RunGuarded("cSceneManager::ChangeScene", [&] { ChangeScene(current); });
    if (cScene* scene = SceneOfType(current)) {
        RunGuarded("cScene::Update", [scene] { scene->Update(); });
    }

    g_Fps.store(CountFps());
    g_FrameTime.store(FrameTimeElapsed());
    if (m_pPlay) m_pPlay->m_nFpsDisplay = g_Fps.load();

    int showFps = Frame().ShowFps();
    if (showFps != 0) {
        m_FrameTimes[m_nRingPos] = g_FrameTime.load();
        if (++m_nRingPos >= 16) {
            m_nRingPos = 0;
            // The average is renewed when the ring wraps, after 16 frames with the text on, and >>
            // 4 divides by 16 without the fraction: eight frames of 16 ms and eight of 17 give 264
            // >> 4 = 16.
            uint32_t sum = 0;
            for (uint32_t t : m_FrameTimes) sum += t;
            m_uAvgFrameTime = sum >> 4;
        }
        char text[64];
        std::snprintf(text, sizeof text, "FPS%2d(%2d)", static_cast<int>(g_Fps.load()),
                      static_cast<int>(m_uAvgFrameTime));
        Frame().DrawFps(text, showFps);
    }
    Present();
    return 1;
}

void cSceneManager::RequestBgm(int32_t index, int32_t flag, int32_t channel)
{
    // Index 3 with flag 1 asked twice in a row is sent once. An index of 0, a flag of 0 or a last
    // request with flag 0 lets the request through.
    if (index != 0 && flag != 0 && index == m_nLastBgmIndex && m_byLastBgmFlag != 0) return;
    m_nLastBgmIndex = index;
    m_byLastBgmFlag = static_cast<uint8_t>(flag);
    SendToUi(WMU_BGM, static_cast<uintptr_t>(channel), 0);
}

} // namespace tv
