#pragma once
// What the play step's caches of one stage world are keyed on. Each count moves when
// the thing a cache was built from may have changed, and only where that thing is
// changed: the character list's adds and erases and a character's id or definition
// replaced (CharaSet: the list and the character base move it themselves), a
// character's hit or attack rectangle written (HitRects: through the character's one
// writer of its rectangles), a flow started (FlowStarts: where a flow starts), a
// character resized or dead (ResizesAndDeaths: the character base, where its scale or
// its death changes; nothing else changes a character from outside its own pass within
// one sub-step's passes, and each sub-step's passes look at the characters anew). A cache
// remembers the counts it was built under and is good while they stay. The counts are
// the world's: one world's changes never make another's caches look again.
//
// For tests, the counts can be made to answer a new value at every reading: every
// cache then finds itself stale wherever it looks and builds again from what it
// caches, which is what a play without caches would find.
#include <cstdint>

namespace tv {

class cCharaBase;
class cCharaList;

class cWorldChanges {
public:
    uint64_t CharaSet() const { return Read(m_uCharaSet); }
    uint64_t HitRects() const { return Read(m_uHitRects); }
    uint64_t FlowStarts() const { return Read(m_uFlowStarts); }
    uint64_t ResizesAndDeaths() const { return Read(m_uResizesAndDeaths); }

    void NoteFlowStart() { ++m_uFlowStarts; }

    // Tests: every reading answers a count never answered before (see above).
    void SetStaleAtEveryReading(bool bStale) { m_bStaleAlways = bStale; }

private:
    friend class cCharaList;   // adds, erases, emptying
    friend class cCharaBase;   // its id, definition, rectangles, scale and death
    void CharaCameOrWent() { ++m_uCharaSet; }
    void CharaReplaced() { ++m_uCharaSet; }
    void HitRectWritten() { ++m_uHitRects; }
    void CharaResizedOrDied() { ++m_uResizesAndDeaths; }

    uint64_t Read(const uint64_t& uCount) const
    {
        if (m_bStaleAlways) [[unlikely]]
            return ++m_uFresh;
        return uCount;
    }

    uint64_t m_uCharaSet = 0;
    uint64_t m_uHitRects = 0;
    uint64_t m_uFlowStarts = 0;
    uint64_t m_uResizesAndDeaths = 0;
    bool m_bStaleAlways = false;
    // Counts answered in the stale mode: above every real count, growing each reading.
    mutable uint64_t m_uFresh = uint64_t{1} << 62;
};

} // namespace tv
