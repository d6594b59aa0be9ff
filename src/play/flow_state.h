#pragma once
// The run-time side of a character's flows, as plain data: one cFlowState per stored
// flow of the character and one cCommandState per command of that flow, with the
// animation cues a flow plays ahead of its commands. The behaviour (building, start,
// step, firing) is the flow runtime's; play code reaches it through cFlowPort
// (play/flow_port.h). What lives here needs nothing above play: stopping, halting,
// pausing and the per-frame trigger flags.
#include <cstdint>
#include <list>
#include <vector>

namespace tv {

class cCharaBase;
class cFlow;
class cFlowCommand;
class cKeyCond;

// Trigger codes of a stored flow.
inline constexpr int TRIGGER_ALWAYS = 0;
inline constexpr int TRIGGER_DAMAGED = 1;
inline constexpr int TRIGGER_IMPACTED = 2;
inline constexpr int TRIGGER_DIED = 3;
inline constexpr int TRIGGER_TOUCH_CHARA = 4;
inline constexpr int TRIGGER_TOUCH_SOLID_CHARA = 5;
inline constexpr int TRIGGER_ON_SOLID_CHARA = 6;
inline constexpr int TRIGGER_HIT_BY_SHOT = 7;
inline constexpr int TRIGGER_TOUCH_ITEM = 8;
// 9-15 are the block triggers of play/block_map.h (TRIGGER_HIT_BLOCK ...).
inline constexpr int TRIGGER_RIDDEN_BY_HERO = 16;
inline constexpr int TRIGGER_RIDDEN_BY_CHARA = 17;
inline constexpr int TRIGGER_DEALT_DAMAGE = 18;
inline constexpr int TRIGGER_DEALT_IMPACT = 19;
inline constexpr int TRIGGER_HIT_WITH_ATTACK = 20;
inline constexpr int TRIGGER_BEFORE_START = 21;
inline constexpr int TRIGGER_NONE = 22;
inline constexpr int TRIGGER_COUNT = 23;

// Switch letters index 27-entry byte vectors: 0 none, 1-26 a-z.
inline constexpr int SWITCH_LETTERS = 27;

// An animation a flow starts when its step count reaches nStartStep, so that the
// animation of a command is already under way when the command begins.
struct AnimeCue {
    int32_t nStartStep = 0;   // flow step count (sub-steps since the flow started)
    int16_t nAnime = 0;       // animation number
    int16_t nSkipFrames = 0;  // frames skipped at the animation's start
    int16_t nLength = 0;      // frames to play
    int16_t nCmdFrames = 0;   // the command's time in frames
    int32_t bHold = 0;        // lengthen the hold frame while the command runs

    bool operator==(const AnimeCue&) const = default;
};

struct AimPoint {
    int32_t nX = 0;
    int32_t nY = 0;
};

// The running state of one stored command. Durations count sub-steps.
class cCommandState {
public:
    cFlowCommand* m_pCmd = nullptr;  // the stored command (the character's own copy)
    int32_t m_bDone = 0;             // finished in this run of the flow
    int32_t m_nDuration = 0;         // sub-steps
    int32_t m_nRemaining = 0;        // sub-steps left; 0 = not begun (or finished)
    uint8_t m_nMoveDir = 0;          // movement direction or circle sense
    int32_t m_nOffsetX = 0, m_nOffsetY = 0;
    double m_dSpeed = 0;             // dots per sub-step
    int32_t m_nMoveAngle = 0;
    int32_t m_nTypeValue = 0;        // circle radius or homing interval, x sub-steps
    int32_t m_nStartAngle = 0, m_nEndAngle = 0;  // circle angles, x sub-steps
    std::list<AimPoint> m_AimPoints;
    double m_dMoveX = 0, m_dMoveY = 0;
    int32_t m_nTurnCode = 0;         // 0 keep, 1 face left, 2 face right
    int32_t m_nCount = 0;            // run counter of an executor
    int32_t m_bStarted = 0;          // first step of the executor done
    double m_dAngleAcc1 = 0, m_dAngleAcc2 = 0;
    double m_dMaxSpeed = 0;          // inertia speed limit per sub-step
    int32_t m_nLastFacing = 0;
    int32_t m_bExprErrorShown = 0;   // a code command's missing-object error was shown
};

// The running state of one stored flow of a character.
class cFlowState {
public:
    int32_t m_nIndex = 0;            // position in the character's flows and states
    int32_t m_nSerial = 0;           // key of the animations this flow attaches
    cFlow* m_pFlow = nullptr;        // the character's own copy of the flow
    uint8_t m_bCondLatched = 0;      // the conditions held once
    std::vector<cKeyCond*> m_KeyConds;
    int32_t m_bKeyMatched = 0;       // level firing: the whole sequence matched
    int32_t m_bKeyWasTrue = 0;       // edge firing: the sequence held at the last check
    std::vector<cCommandState> m_Commands;
    std::vector<AnimeCue> m_AnimeCues;
    int32_t m_bRunning = 0;
    int32_t m_bPaused = 0;
    int32_t m_bHalted = 0;           // stopped for good
    int32_t m_bDeleteMark = 0;       // removed at the end of the character's flow pass
    int32_t m_nCurCmd = 0;           // first command the step still waits on
    int32_t m_nSteps = 0;            // sub-steps run since the flow started
    int32_t m_nFiredKey = 0;         // direction 0-9 held when a trigger started it
    int32_t m_bTriggerLatch = 0;     // once-per-frame latch of trigger firing
    int32_t m_bStartedThisFrame = 0;
    int32_t m_bMessageOpen = 0;      // a message of this flow may still be standing
    int32_t m_bBreak = 0;            // a flow operation changed this flow in its step
    std::list<std::vector<int32_t>> m_ArrangeQueue;
    // Nesting of starts that run commands inside the start (before-start flows):
    // a start reached again from within one only restarts the state.
    int32_t m_nStartDepth = 0;

    // Nothing when not running: not running, the arrange queue emptied, every command's
    // remaining steps 0, and the switch letter marked stopped on the character.
    void Stop(cCharaBase& chara);
    // Stopped for good; when running, the commands and the switch as Stop, while
    // m_bRunning stays as it was.
    void Halt(cCharaBase& chara);
    void Pause() { m_bPaused = 1; }
    void Resume() { m_bPaused = 0; }

    // The stored flow's trigger, switch letter and flow id (0 without a flow).
    int Trigger() const;
    int SwitchLetter() const;
    int FlowId() const;
};

} // namespace tv
