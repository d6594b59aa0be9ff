#pragma once
// The timing state of a character's running display effect. Only the data is
// declared here; the start, step and restart rules belong to the display-effect code.
#include <cstdint>

namespace tv {

class cCharaEffectDef;

class cCharaEffectState {
public:
    int32_t m_nIndex = 0;                   // definition index; 0 = plain drawing
    const cCharaEffectDef* m_pDef = nullptr;
    int32_t m_nMode = 0;                    // 0 forward, 1 backward, 2 forward then back
    int32_t m_bLoop = 0;
    int32_t m_bReversed = 0;
    int32_t m_nCounter = 0;
    int32_t m_nStart = 0;
    int32_t m_nEnd = 0;

    void Clear() { *this = cCharaEffectState{}; }
};

} // namespace tv
