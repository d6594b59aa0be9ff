#pragma once
// The scene manager owns the screen objects, switches between them and runs one
// frame per call of Update on the thread that drives the game.
//
// The services a frame uses from other subsystems (pacing, input, surface
// recovery, the frame-rate text, the present) come through cFrameServices, so that
// the frame runs before those subsystems exist and tests can count what a frame
// does. Screens are made by a factory per type; a type without a factory has no
// screen.
#include <atomic>
#include <cstdint>
#include <functional>

#include "kernel/scene.h"

namespace tv {

// What a frame asks of the subsystems above the scene framework. Start-up's is
// connected by the composition root (ConnectFrameServices); tests connect their own.
// While none is connected the first frame logs once and frames run with nothing
// paced, restored, polled, drawn or presented (no surface counts as lost, and no
// failed present asks for a restore).
class cFrameServices {
public:
    virtual ~cFrameServices() = default;
    virtual void WaitFrame() = 0;                 // pacing before the frame
    virtual bool RestoreLostSurfaces() = 0;       // false: the frame cannot run
    virtual void UpdateInput() = 0;               // poll input device 0
    virtual void DrawFps(const char* text, int showFps) = 0;
    virtual bool Present() = 0;                   // false: the device needs a restore
    virtual int ShowFps() = 0;                    // System.ini ShowFps
    virtual bool IsWindowed() = 0;                // a failed present asks for a restore only in a window
};

using SceneFactory = std::function<cScene*()>;

class cSceneManager {
public:
    cSceneManager() = default;
    ~cSceneManager();
    cSceneManager(const cSceneManager&) = delete;
    cSceneManager& operator=(const cSceneManager&) = delete;

    // One frame. 1 to go on, 0 when the frame could not run (the caller closes).
    int Update();
    // Make the screen of type the only one that exists.
    void ChangeScene(int32_t type);
    // End of frame.
    void Present();
    void UpdateInput();
    bool RestoreLostSurfaces();
    void WaitFrame();
    // Music for a menu screen unless the same looping request is still in force.
    void RequestBgm(int32_t index, int32_t flag, int32_t channel);
    // Deletes every screen (shut-down).
    void DeleteAllScenes();

    cScene* SceneOfType(int32_t type) const;
    // Tests: every screen deleted, every field and hook back to the start state.
    void ResetForTest();
    // The screen objects, one pointer per type; note the stored order of options
    // before play.
    cScene* m_pTitle = nullptr;
    cScene* m_pWorldMap = nullptr;
    cScene* m_pMapMenu = nullptr;
    cScene* m_pStageSelect = nullptr;
    cScene* m_pOption = nullptr;
    cPlaySceneBase* m_pPlay = nullptr;

    std::atomic<int32_t> m_nCurrent{0};    // read by the UI thread at close
    int32_t m_nRequested = 0;
    int32_t m_nPrevious = 0;
    std::atomic<int32_t> m_nFrameRate{0};
    int32_t m_nFadeSpeed = 0;
    int32_t m_nLastBgmIndex = 0;
    uint8_t m_byLastBgmFlag = 0;
    uint32_t m_uAvgFrameTime = 0;
    uint32_t m_FrameTimes[16] = {};
    int32_t m_nRingPos = 0;

    // Null disconnects.
    void SetFrameServices(cFrameServices* pFrame) { m_pFrame = pFrame; }
    cFrameServices* FrameServices() const { return m_pFrame.load(); }

private:
    cFrameServices& Frame();
    std::atomic<cFrameServices*> m_pFrame{nullptr};
    cScene** SlotOfType(int32_t type);
};

extern cSceneManager g_SceneManager;
// The live play screen; cleared when the play screen is deleted.
extern std::atomic<cPlaySceneBase*> g_pPlayScene;
extern std::atomic<int32_t> g_Fps;        // frames counted in the last whole second
extern std::atomic<uint32_t> g_FrameTime; // ms of the last frame up to its present

// Screen factories by type (0..5). An empty factory removes the type's one.
void SetSceneFactory(int32_t type, SceneFactory factory);
void ClearSceneFactories();
// Whether a factory is registered for the type.
bool HasSceneFactory(int32_t type);

} // namespace tv
