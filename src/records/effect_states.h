#pragma once
// The timing states of the display effects: a character's running display effect and
// the running screen effect. A state runs a value from a start to an end over the
// definition's time (tenths of a second), forward, backward or forward then backward,
// once or in a loop. Starting an effect copies a template prepared at start-up from
// the definition lists (forward) and their reversed working copies (backward); what
// each kind draws belongs to the play drawing code.
#include <cstdint>
#include <vector>

#include "records/effect_defs.h"

namespace tv {

// Play directions.
inline constexpr int EFFECTMODE_FORWARD = 0;
inline constexpr int EFFECTMODE_BACKWARD = 1;
inline constexpr int EFFECTMODE_ROUNDTRIP = 2;

class cCharaEffectState {
public:
    int m_nIndex = 0;                          // definition index, 0 = no effect
    const cCharaEffectDef* m_pDef = nullptr;
    int m_nMode = EFFECTMODE_FORWARD;
    int m_bLoop = 0;
    int m_bReversed = 0;                       // the backward version is playing
    int m_nCounter = 0;
    int m_nStart = 0;
    int m_nEnd = 0;
    double m_dValue = 0.0;
    double m_dRate = 0.0;                      // change per frame
    double m_dElapsed = 0.0;                   // tenths of a second, time-driven runs
    int m_nDuration = 0;                       // the definition's time in tenths
    int m_nPhase = 0;                          // wave phase, blink frame counter
    int m_nAux = 0;                            // blink phase

    // Template of definition index, from the backward working copy when bBackward
    // (which already holds start and end exchanged).
    void Init(int index, int bBackward);
    // Starts effect index: a copy of its backward template for mode 1, else of the
    // forward one.
    void Set(int index, int mode, int loop);
    // The definition and the timing members of a template; index, mode, loop,
    // direction and counter stay.
    void Copy(const cCharaEffectState& tmpl);
    // Round trips turn round; then the template of the current direction again.
    void Restart();
    // One frame; 1 when the effect has finished (loops and round trips restart
    // instead).
    int Step();
    // No effect: what a new character holds. The mode stays.
    void Clear();
};

class cScreenEffectState {
public:
    int16_t m_nIndex = 0;                      // definition index, 0 = no effect
    const cScrEffectDef* m_pDef = nullptr;
    int m_nMode = EFFECTMODE_FORWARD;
    int m_bLoop = 0;
    int m_bReversed = 0;
    int m_nCounter = 0;
    double m_dValue = 0.0;
    double m_dAux = 0.0;                       // shake offset
    double m_dRate = 0.0;
    int m_nA = 0;                              // move X, shake direction, blink counter, wave phase
    int m_nB = 0;                              // move Y, blink visibility
    int m_bTimed = 0;                          // start equals end: runs by time
    double m_dElapsed = 0.0;
    int m_nDuration = 0;

    void Init(int index, int bBackward);
    void Set(int index, int mode, int loop);
    void Copy(const cScreenEffectState& tmpl);
    void Restart();
    // One frame with the range the drawing gives (normally p1, p2 and m_dRate; the
    // time-driven kinds pass 0 and the time); 1 when finished.
    int Step(int start, int end, double rate);
    // No effect running (stage building).
    void Clear();
};

// Templates, one per entry of m_CharaEffectList / m_ScrEffectList at the same index.
extern std::vector<cCharaEffectState> g_CharaEffectStates;
extern std::vector<cCharaEffectState> g_CharaEffectStatesReverse;
extern std::vector<cScreenEffectState> g_ScrEffectStates;
extern std::vector<cScreenEffectState> g_ScrEffectStatesReverse;

} // namespace tv
