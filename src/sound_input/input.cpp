/*
 * Turns held keys and joystick readings into a player's direction word, button word and direction
 * code. PollPlayerInput picks the route from g_KeyConfig: the fixed map, where the keyboard fills
 * in whatever the stick left neutral, or the configured bindings, where pressed bindings are
 * merged. Both routes read through TryJoystick, which spaces out attempts after a failure. The
 * history, key runs and menu helpers work on the words left here, so the poll has to come before
 * them in a frame.
 */
#include "sound_input/input.h"

#include "base/input_state.h"
#include "sound_input/key_config.h"

namespace tv {

namespace {

constexpr int kFixedKeys[8] = {90, 88, 67, 86, 65, 83, 68, 70};   // Z X C V A S D F

// The joystick of one poll, read at most once: false (and no reading) when it was
// not tried this poll or the read failed.
bool TryJoystick(cPlayerInput& in, int id, int retry, sJoyReading& out)
{
    // After a failed read the next 2 * retry calls only count down: with retry 60, 120 calls are
    // skipped and the following one reads again. A good read sets m_bJoyOk, which keeps reads
    // going whatever the counter holds.
    if (in.m_bJoyOk || in.m_nJoyRetry <= 0) {
        if (!ReadJoystick(id, out)) {
            in.m_bJoyOk = 0;
            in.m_nJoyRetry = 2 * retry;
            return false;
        }
        in.m_bJoyOk = 1;
        return true;
    }
    in.m_nJoyRetry -= 1;
    return false;
}

bool StickHolds(int16_t code, const sJoyReading& r)
{
    // The low edge itself counts as held and the high edge does not, so 10000 is left while 55534
    // is still centred. Other codes give false here and are left to the button mask test in
    // PollConfigured.
    switch (code) {
    case kJoyCodeLeft: return r.uX <= kJoyLowEdge;
    case kJoyCodeRight: return r.uX > kJoyHighEdge;
    case kJoyCodeUp: return r.uY <= kJoyLowEdge;
    case kJoyCodeDown: return r.uY > kJoyHighEdge;
    default: return false;
    }
}

struct sDirStep {
    uint16_t wBit;
    int nCode;
};
// Left, right, up, down: the bit and the keypad-code step of each.
constexpr sDirStep kDirSteps[4] = {{kDirLeft, -1}, {kDirRight, +1}, {kDirUp, -3}, {kDirDown, +3}};
// Same order as kDirSteps, because PollSimple walks both tables with one index.
constexpr int kArrowKeys[4] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};

} // namespace

int DirectionCode(uint16_t dir)
{
    // 5 is neutral. The horizontal bit picks 4 or 6 and the vertical bit shifts that by 3, so left
    // with up gives 4 - 3 = 1 and right with down gives 6 + 3 = 9.
    int code = 5;
    if (dir & kDirLeft) code = 4;
    else if (dir & kDirRight) code = 6;
    if (dir & kDirUp) code -= 3;
    else if (dir & kDirDown) code += 3;
    return code;
}

cPlayerInput::cPlayerInput()
{
    ClearHistory();
    m_DirEdges.assign(kDirEdgeLists, KeyRunList(kEdgeRuns));
    m_ButtonEdges.assign(kButtonEdgeLists, KeyRunList(kEdgeRuns));
    m_nJoyRetry = 0;
}

void cPlayerInput::SetRepeat(uint32_t delay, uint32_t interval)
{
    m_nRepeatDelay = delay;
    m_nRepeatInterval = interval;
}

void cPlayerInput::SetJoyButtonMasks()
{
    for (int i = 0; i < 8; ++i) m_JoyButtonMask[i] = static_cast<uint16_t>(1u << i);
}

int cPlayerInput::PollSimple(int joyId, int devices, int retry)
{
    if (g_KeyConfig.m_bUseBindings != 0) return 0;
    bool joyDir = false;
    bool joyButton = false;
    sJoyReading r;
    // TryJoystick stands first in the test so that the retry state advances even when only the
    // keyboard is asked for.
    if (TryJoystick(*this, joyId, retry, r) && (devices & 1)) {
        m_nDirCode = 5;
        m_wDir = 0;
        if (r.uX <= kJoyLowEdge) {
            m_nDirCode = 4;
            m_wDir = kDirLeft;
        } else if (r.uX > kJoyHighEdge) {
            m_nDirCode = 6;
            m_wDir = kDirRight;
        }
        if (r.uY <= kJoyLowEdge) {
            m_wDir |= kDirUp;
            m_nDirCode -= 3;
        } else if (r.uY > kJoyHighEdge) {
            m_wDir |= kDirDown;
            m_nDirCode += 3;
        }
        m_wButtons = 0;
        for (int i = 0; i < 8; ++i)
            if (r.uButtons & m_JoyButtonMask[i]) m_wButtons |= static_cast<uint16_t>(1u << i);
        joyDir = m_nDirCode != 5;
        joyButton = m_wButtons != 0;
    }
    if (!(devices & 2)) return 1;
    // Direction and buttons fall back separately: a stick held left keeps its direction while the
    // keyboard can still supply the buttons.
    if (!joyDir) {
        m_nDirCode = 5;
        m_wDir = 0;
        for (int i = 0; i < 4; ++i) {
            if (IsKeyHeld(kArrowKeys[i])) {
                m_wDir |= kDirSteps[i].wBit;
                // Opposite arrows set both bits but cancel in the code: 5 - 1 + 1 = 5.
                m_nDirCode += kDirSteps[i].nCode;
            }
        }
    }
    if (!joyButton) {
        m_wButtons = 0;
        for (int i = 0; i < 8; ++i)
            if (IsKeyHeld(kFixedKeys[i])) m_wButtons |= static_cast<uint16_t>(1u << i);
    }
    return 1;
}

int cPlayerInput::PollConfigured(int players, int retry)
{
    if (g_KeyConfig.m_bUseBindings == 0) return 0;
    const KeyConfig& cfg = g_KeyConfig;
    // Clamped because the count sizes the loop over the two fixed arrays below.
    int joyCount = cfg.m_nJoyCount < 0 ? 0 : (cfg.m_nJoyCount > kMaxJoysticks ? kMaxJoysticks : cfg.m_nJoyCount);
    sJoyReading readings[kMaxJoysticks];
    bool read[kMaxJoysticks] = {};
    for (int id = 0; id < joyCount; ++id) read[id] = TryJoystick(*this, id, retry, readings[id]);

    // The file holds one block of bindings; further players have none to read.
    if (players < 1) return 1;
    // At least the four directions and at most the 12 slots, which keeps b - 4 within button bits
    // 0 to 7.
    int count = cfg.m_nBindingCount < 4 ? 4 : (cfg.m_nBindingCount > kKeyBindingSlots ? kKeyBindingSlots : cfg.m_nBindingCount);
    m_nDirCode = 5;
    m_wDir = 0;
    m_wButtons = 0;
    for (int b = 0; b < count; ++b) {
        const KeyBinding& kb = cfg.m_Bindings[b];
        bool pressed = false;
        if (kb.nDevice == kKeyDeviceKeyboard) {
            pressed = IsKeyHeld(kb.nCode);
        } else if (kb.nDevice >= 0 && kb.nDevice < joyCount && read[kb.nDevice]) {
            const sJoyReading& r = readings[kb.nDevice];
            // Going through uint16_t stops a negative code from being sign-extended, which would
            // match button bits above 15.
            pressed = StickHolds(kb.nCode, r) || (static_cast<uint32_t>(static_cast<uint16_t>(kb.nCode)) & r.uButtons) != 0;
        }
        if (!pressed) continue;
        if (b < 4) {
            m_wDir |= kDirSteps[b].wBit;
            m_nDirCode += kDirSteps[b].nCode;
        } else {
            m_wButtons |= static_cast<uint16_t>(1u << (b - 4));
        }
    }
    return 1;
}

void cPlayerInput::ClearDirection()
{
    m_wDir = 0;
    m_nDirCode = 5;
}

void cPlayerInput::ClearButtons()
{
    m_wButtons = 0;
}

void cPlayerInput::Reset()
{
    ClearHistory();
    ResetKeyEdges();
    ClearDirection();
    ClearButtons();
}

void PollPlayerInput(std::vector<cPlayerInput>& inputs)
{
    if (inputs.empty()) return;
    if (g_KeyConfig.m_bUseBindings != 0) inputs[0].PollConfigured(1, 60);
    else inputs[0].PollSimple(0, 3, 60);
}

void StartUpPlayerInputs(std::vector<cPlayerInput>& inputs)
{
    for (cPlayerInput& in : inputs) {
        in.SetRepeat(18, 6);
        in.SetJoyButtonMasks();
    }
}

} // namespace tv
