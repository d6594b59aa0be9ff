#pragma once
// A player's input: the direction and button words of this frame, polled from the
// keyboard and joysticks once per frame by the thread that runs the frame loop, with
// the menu auto-repeat and button latch, and the per-frame history that key
// conditions match against.
#include <cstdint>
#include <vector>

namespace tv {

constexpr uint16_t kDirLeft = 1;
constexpr uint16_t kDirRight = 2;
constexpr uint16_t kDirUp = 4;
constexpr uint16_t kDirDown = 8;

constexpr int kHistoryLength = 32;
constexpr int kEdgeRuns = 32;
constexpr int kDirEdgeLists = 10;     // neutral, left, right, up, down, four diagonals, any
constexpr int kButtonEdgeLists = 9;   // no button, buttons 1-8
constexpr int32_t kFramesMax = 2147483647;

// Stick thresholds of a joystick reading (0..65535).
constexpr uint32_t kJoyLowEdge = 10000;
constexpr uint32_t kJoyHighEdge = 55534;

struct sHistoryEntry {
    uint16_t wWord = 0;
    int32_t nFrames = 0;
};

struct sKeyRun {
    int32_t nState = 0;    // 0 released, 1 pressed
    int32_t nFrames = 0;
};
using KeyRunList = std::vector<sKeyRun>;   // newest first, always kEdgeRuns runs

// 1-9 as on a numeric keypad; left wins over right and up over down.
int DirectionCode(uint16_t dir);

class cPlayerInput {
public:
    cPlayerInput();

    void SetRepeat(uint32_t delay, uint32_t interval);
    void SetJoyButtonMasks();

    // The fixed map: devices bit 1 the joystick of that id, bit 2 the keyboard.
    // 0 (and nothing read) while the key configuration's bindings are on.
    int PollSimple(int joyId, int devices, int retry);
    // The configured bindings of the key configuration; 0 while they are off.
    int PollConfigured(int players, int retry);

    void RecordHistory();
    uint16_t WordAgo(int ring, int k) const;
    void ClearHistory();

    void UpdateKeyEdges();
    void ResetKeyEdges();
    static void PushKeyEdge(KeyRunList& list, uint16_t word, uint16_t mask, bool anyBit);

    void ClearDirection();
    void ClearButtons();
    void Reset();

    void MenuKeyRepeat();
    void LatchButtons(uint16_t mask);

    uint16_t m_wDir = 0;
    uint16_t m_wButtons = 0;
    uint16_t m_wDirHistory = 0;
    sHistoryEntry m_Rings[2][kHistoryLength];
    int32_t m_RingHead[2] = {0, 0};
    std::vector<KeyRunList> m_DirEdges;
    std::vector<KeyRunList> m_ButtonEdges;
    int32_t m_nDirCode = 5;
    int32_t m_nRepeatLR = 0;
    int32_t m_nRepeatUD = 0;
    uint32_t m_nRepeatDelay = 18;
    uint32_t m_nRepeatInterval = 6;
    int32_t m_bButtonLatch = 0;
    uint16_t m_JoyButtonMask[8] = {1, 2, 4, 8, 16, 32, 64, 128};
    int32_t m_bJoyOk = 0;
    int32_t m_nJoyRetry = 0;
};

// Element 0 is the player's.
extern std::vector<cPlayerInput> g_PlayerInputs;

// The frame loop's poll of element 0 of a vector: configured when the key
// configuration's bindings are on, else the fixed map with joystick 0 and the keyboard.
void PollPlayerInput(std::vector<cPlayerInput>& inputs);
// Start-up's step for every element: repeat 18/6 and the joystick masks.
void StartUpPlayerInputs(std::vector<cPlayerInput>& inputs);

} // namespace tv
