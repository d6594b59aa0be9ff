#pragma once
// What the play step's caches of one stage world are keyed on. Each count moves when
// the thing a cache was built from may have changed, and only where that thing is
// changed: the character list's adds and erases and a character's id or definition
// replaced (CharaSet), a hit or attack rectangle written (HitRects), a flow started
// (FlowStarts), a command run that may change characters other than its own (Others,
// which the command dispatch and the frame's own passes note). A cache remembers the
// counts it was built under and is good while they stay. The counts are the world's:
// one world's changes never make another's caches look again.
#include <cstdint>

namespace tv {

class cWorldChanges {
public:
    uint64_t CharaSet() const { return m_uCharaSet; }
    uint64_t HitRects() const { return m_uHitRects; }
    uint64_t FlowStarts() const { return m_uFlowStarts; }
    uint64_t Others() const { return m_uOthers; }

    void NoteCharaSet() { ++m_uCharaSet; }
    void NoteHitRect() { ++m_uHitRects; }
    void NoteFlowStart() { ++m_uFlowStarts; }
    void NoteOthersMayChange() { ++m_uOthers; }

private:
    uint64_t m_uCharaSet = 0;
    uint64_t m_uHitRects = 0;
    uint64_t m_uFlowStarts = 0;
    uint64_t m_uOthers = 0;
};

} // namespace tv
