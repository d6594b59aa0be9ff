#pragma once
// A screen of the game. Each screen is a small state machine: a table of handlers
// indexed by the state number, whose first entry fades in and whose last exits.
// A screen never calls another; it stores the wanted type in the scene manager
// and exits, and the manager switches at the start of the next frame.
#include <atomic>
#include <cstdint>
#include <vector>

namespace tv {

// Screen types as the scene manager stores them.
enum eSceneType : int32_t {
    SCENE_TITLE = 0,
    SCENE_WORLD_MAP = 1,
    SCENE_MAP_MENU = 2,
    SCENE_STAGE_SELECT = 3,
    SCENE_PLAY = 4,
    SCENE_OPTION = 5,
    SCENE_TYPE_COUNT = 6,
};

class cScene {
public:
    using StateHandler = void (*)(cScene* scene);

    cScene();
    virtual ~cScene();

    // The per-frame entry. Empty here; a screen does its input preparation and
    // then calls RunStates.
    virtual void Update();
    // First-frame set-up, run by RunStates on the first update.
    virtual void Init();
    virtual void StateFadeIn();
    virtual void StateExit();

    // The first and last entries of every state table.
    static void CallStateFadeIn(cScene* scene);
    static void CallStateExit(cScene* scene);

    // The update contract every screen follows after its input preparation: on
    // state -1 run Init inside the fault guard and enter state 0 whether or not
    // Init failed; then run the handler of the current state. A state outside the
    // table is a fault of the screen: logged, fatal close, no handler runs.
    void RunStates();

    int32_t m_nState = -1;
    std::vector<StateHandler> m_StateTable;
};

// What the shell needs of the play screen before the play screen itself exists:
// the quit flag that the window procedure sets when it hands a close to the
// nested frame loop, and the frame-rate figure the frame loop keeps up to date.
class cPlaySceneBase : public cScene {
public:
    std::atomic<bool> m_bQuit{false};
    int32_t m_nFpsDisplay = 0;
};

} // namespace tv
