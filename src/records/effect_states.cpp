/*
 * Runs display effects one frame at a time. Init turns a definition into a template, Set copies a
 * template and adds the mode and loop choice, and Step advances the value until it passes its end,
 * then either reports the finish or calls Restart, which copies a template again. The template
 * tables must therefore be filled before the first Set. A character state stores its own start and
 * end, while a screen state is given them, and the rate, on each Step.
 */
#include "records/effect_states.h"

#include "records/database.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/play_math.h"

namespace tv {

namespace {

// Time-driven runs advance a value measured in tenths of a second by one unit every
// six frames.
constexpr double kTenthPerFrame = 1.0 / 6.0;

// |end - start| spread over the time of tenths x 6 frames.
double RangeRate(int start, int end, int tenths)
{
    // The rate has no sign, since Step picks the direction from start and end. From 0 to 32 in 5
    // tenths is 32 / 30, about 1.07 per frame. Converting before subtracting avoids integer
    // overflow, and equal ends give 0, which both Init methods replace.
    return PlayFabs(static_cast<double>(end) - static_cast<double>(start)) /
           static_cast<double>(WrapMul(tenths, 6));
}

} // namespace

// ---------------------------------------------------------------------------
// Character display effects

void cCharaEffectState::Init(int index, int bBackward)
{
    const cCharaEffectDef& def = bBackward ? CheckedAt(g_Database.m_CharaEffectRevList, index, "character effect")
                                           : CheckedAt(g_Database.m_CharaEffectList, index, "character effect");
    // Points into the definition list, so that list must keep its elements in place while states
    // are in use.
    m_pDef = &def;
    const int tenths = def.m_nParam[0];
    m_nDuration = tenths;
    switch (def.m_nKind) {
    case 6:   // blinking and half-transparent blinking count up to their time
    case 14:
        m_nStart = 0;
        m_nEnd = tenths;
        m_dValue = 0.0;
        m_dRate = kTenthPerFrame;
        m_nPhase = 0;
        m_nAux = 0;
        break;
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 10:
    case 11: case 12: case 13: case 15: case 16:
        m_nStart = def.m_nParam[1];
        m_nEnd = def.m_nParam[2];
        m_dValue = m_nStart;
        m_dRate = RangeRate(m_nStart, m_nEnd, tenths);
        if (def.m_nKind == 4 || def.m_nKind == 5) m_nPhase = 0;
        break;
    default: break;
    }
    // A value with nowhere to go would never pass its end, so such a run counts elapsed time
    // instead. A colour change from 1 to 1 over 10 tenths ends once m_dElapsed exceeds 10, after
    // about 60 frames.
    if (def.m_nKind != 0 && m_nStart == m_nEnd) {
        m_dRate = kTenthPerFrame;
        m_dElapsed = 0.0;
    }
}

// Copies member by member so that the run settings survive a Restart. A new timing member has to
// be added here, or it keeps its old value on every restart.
void cCharaEffectState::Copy(const cCharaEffectState& tmpl)
{
    m_pDef = tmpl.m_pDef;
    m_nStart = tmpl.m_nStart;
    m_nEnd = tmpl.m_nEnd;
    m_dValue = tmpl.m_dValue;
    m_dRate = tmpl.m_dRate;
    m_dElapsed = tmpl.m_dElapsed;
    m_nDuration = tmpl.m_nDuration;
    m_nPhase = tmpl.m_nPhase;
    m_nAux = tmpl.m_nAux;
}

void cCharaEffectState::Set(int index, int mode, int loop)
{
    // A round trip also begins with the forward template; its backward leg comes from Restart.
    Copy(CheckedAt(mode == EFFECTMODE_BACKWARD ? g_CharaEffectStatesReverse : g_CharaEffectStates, index, "character effect"));
    m_bReversed = mode == EFFECTMODE_BACKWARD ? 1 : 0;
    m_nIndex = index;
    m_nMode = mode;
    m_bLoop = loop;
    m_nCounter = 0;
}

void cCharaEffectState::Restart()
{
    // The direction must flip before the template is chosen, or the same leg would play again.
    if (m_nMode == EFFECTMODE_ROUNDTRIP) m_bReversed = m_bReversed ? 0 : 1;
    Copy(CheckedAt(m_bReversed ? g_CharaEffectStatesReverse : g_CharaEffectStates, m_nIndex, "character effect"));
    m_nCounter = 0;
}

// Landing exactly on the end still counts as running; only passing it finishes. The value is not
// pulled back to the end afterwards.
int cCharaEffectState::Step()
{
    // The exact value is compared, unlike the screen effects.
    if (m_nStart == m_nEnd) {
        m_dElapsed += m_dRate;
        if (m_dElapsed <= m_nDuration) return 0;
    } else if (m_nEnd < m_nStart) {
        m_dValue -= m_dRate;
        if (m_dValue >= m_nEnd) return 0;
    } else {
        m_dValue += m_dRate;
        if (m_dValue <= m_nEnd) return 0;
    }
    // A round trip without loop restarts after the forward leg only, so the backward leg returns
    // 1. With loop set, the legs alternate without end.
    if (m_bLoop || (m_nMode == EFFECTMODE_ROUNDTRIP && !m_bReversed)) {
        Restart();
        return 0;
    }
    return 1;
}

void cCharaEffectState::Clear()
{
    m_nIndex = 0;
    m_pDef = nullptr;
    m_bLoop = 0;
    m_bReversed = 0;
}

// ---------------------------------------------------------------------------
// Screen effects

void cScreenEffectState::Init(int index, int bBackward)
{
    const cScrEffectDef& def = bBackward ? CheckedAt(g_Database.m_ScrEffectRevList, index, "screen effect")
                                         : CheckedAt(g_Database.m_ScrEffectList, index, "screen effect");
    m_pDef = &def;
    const int tenths = def.m_nParam[0];
    const int p1 = def.m_nParam[1];
    const int p2 = def.m_nParam[2];
    m_nDuration = tenths;
    switch (def.m_nKind) {
    case 1:   // move: A, B run from the start point; the value is the time
        m_dValue = 0.0;
        m_dRate = kTenthPerFrame;
        m_nA = p1;
        m_nB = p2;
        break;
    case 2:   // shakes
    case 3:
        m_dValue = 0.0;
        m_dAux = 0.0;
        m_dRate = kTenthPerFrame;
        m_nA = 0;
        break;
    case 8:   // blink
        m_dValue = 0.0;
        m_dRate = kTenthPerFrame;
        m_nA = 0;
        m_nB = 0;
        break;
    case 4: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 13:
        // The end is not stored here, since Step receives it from its caller.
        m_dValue = p1;
        m_dRate = RangeRate(p1, p2, tenths);
        if (def.m_nKind == 6 || def.m_nKind == 7) m_nA = 0;
        if (p1 == p2) {
            // Tells Step to ignore the range and count time, as the range alone would not move.
            m_bTimed = 1;
            m_dRate = kTenthPerFrame;
            m_dElapsed = 0.0;
            m_nDuration = tenths;
        }
        break;
    default: break;
    }
}

void cScreenEffectState::Copy(const cScreenEffectState& tmpl)
{
    m_pDef = tmpl.m_pDef;
    m_dValue = tmpl.m_dValue;
    m_dAux = tmpl.m_dAux;
    m_dRate = tmpl.m_dRate;
    m_nA = tmpl.m_nA;
    m_nB = tmpl.m_nB;
    // Copying this also clears the flag left by an earlier timed effect.
    m_bTimed = tmpl.m_bTimed;
    m_dElapsed = tmpl.m_dElapsed;
    m_nDuration = tmpl.m_nDuration;
}

void cScreenEffectState::Set(int index, int mode, int loop)
{
    // Only the low 16 bits are kept, so 65537 becomes 1. It is set before the lookup, which uses
    // the narrowed value.
    m_nIndex = static_cast<int16_t>(SignedShort(static_cast<uint16_t>(index)));
    Copy(CheckedAt(mode == EFFECTMODE_BACKWARD ? g_ScrEffectStatesReverse : g_ScrEffectStates, m_nIndex, "screen effect"));
    m_bReversed = mode == EFFECTMODE_BACKWARD ? 1 : 0;
    m_nMode = mode;
    m_bLoop = loop;
    m_nCounter = 0;
}

void cScreenEffectState::Restart()
{
    if (m_nMode == EFFECTMODE_ROUNDTRIP) m_bReversed = m_bReversed ? 0 : 1;
    Copy(CheckedAt(m_bReversed ? g_ScrEffectStatesReverse : g_ScrEffectStates, m_nIndex, "screen effect"));
    m_nCounter = 0;
}

int cScreenEffectState::Step(int start, int end, double rate)
{
    // The truncated value is compared, so a run ends one whole unit past its end.
    if (m_bTimed) {
        // The caller's rate also drives elapsed time, so it has to be the m_dRate set by Init for
        // the tenths to come out right.
        m_dElapsed += rate;
        if (m_dElapsed <= m_nDuration) return 0;
    } else if (end < start) {
        m_dValue -= rate;
        // Running down to 0, a value of -0.9 truncates to 0 and continues; the run ends at -1 or
        // below.
        if (DoubleToInt(m_dValue) >= end) return 0;
    } else {
        m_dValue += rate;
        // With 0 and 10 tenths at a sixth per frame, the value must reach 11, so the run takes
        // about 66 frames.
        if (end >= DoubleToInt(m_dValue)) return 0;
    }
    if (m_bLoop || (m_nMode == EFFECTMODE_ROUNDTRIP && !m_bReversed)) {
        Restart();
        return 0;
    }
    return 1;
}

void cScreenEffectState::Clear()
{
    m_nIndex = 0;
    m_pDef = nullptr;
    m_bLoop = 0;
    m_bReversed = 0;
    m_bTimed = 0;
}

} // namespace tv
