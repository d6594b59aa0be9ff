// The per-frame history of a player's input, the key runs that key conditions match,
// and the menu repeat and button latch.
#include "sound_input/input.h"

#include <cstddef>

namespace tv {

namespace {

// Direction lists 0-8 match the exact word; list 9 any direction bit.
constexpr uint16_t kDirListMasks[kDirEdgeLists] = {0, 1, 2, 4, 8, 5, 9, 6, 10, 15};

// Stops at kFramesMax, since one more step would overflow the signed count.
int32_t CountUp(int32_t frames)
{
    return frames >= kFramesMax ? kFramesMax : frames + 1;
}

} // namespace

// Stores runs rather than frames: an unchanged word lengthens the head run, a new one takes the
// next slot with a count of 1 and overwrites the oldest run once the ring is full.
void cPlayerInput::RecordHistory()
{
    const uint16_t words[2] = {m_wDir, m_wButtons};
    for (int r = 0; r < 2; ++r) {
        sHistoryEntry& head = m_Rings[r][m_RingHead[r]];
        if (head.wWord == words[r]) {
            head.nFrames = CountUp(head.nFrames);
        } else {
            m_RingHead[r] = (m_RingHead[r] + 1) % kHistoryLength;
            m_Rings[r][m_RingHead[r]] = {words[r], 1};
        }
    }
}

uint16_t cPlayerInput::WordAgo(int ring, int k) const
{
    if (ring < 0 || ring > 1) return 0;
    // The current frame is k = 0, so k + 1 frames are walked back from the head. With a newest run
    // of 3 frames and 5 before it, k = 3 gives a = 4; the newest run leaves 1, which falls in the
    // older run. The 64-bit type keeps the + 1 from overflowing.
    int64_t a = static_cast<int64_t>(k) + 1;
    int b = m_RingHead[ring];
    for (int i = 0; i < kHistoryLength; ++i) {
        if (m_Rings[ring][b].nFrames < a) {
            a -= m_Rings[ring][b].nFrames;
            b = (b + kHistoryLength - 1) % kHistoryLength;
        }
    }
    return m_Rings[ring][b].wWord;
}

void cPlayerInput::ClearHistory()
{
    for (auto& ring : m_Rings)
        for (auto& e : ring) e = {};
    m_RingHead[0] = m_RingHead[1] = 0;
}

void cPlayerInput::PushKeyEdge(KeyRunList& list, uint16_t word, uint16_t mask, bool anyBit)
{
    if (list.size() != static_cast<size_t>(kEdgeRuns)) list.assign(kEdgeRuns, sKeyRun{});
    // Exact matching means left with up (5) counts as pressed for the list of mask 5 and as
    // released for the list of mask 1.
    int32_t state = anyBit ? ((word & mask) != 0) : (word == mask);
    sKeyRun& newest = list.front();
    if ((newest.nState == 0) != (state == 0)) {
        // Dropping the oldest run first keeps the list at kEdgeRuns. The reference to the old
        // newest run must not be used after this.
        list.pop_back();
        list.insert(list.begin(), sKeyRun{state, 1});
    } else {
        newest.nFrames = CountUp(newest.nFrames);
    }
}

void cPlayerInput::UpdateKeyEdges()
{
    if (m_DirEdges.size() != static_cast<size_t>(kDirEdgeLists) ||
        m_ButtonEdges.size() != static_cast<size_t>(kButtonEdgeLists))
        ResetKeyEdges();
    for (int i = 0; i < kDirEdgeLists; ++i)
        PushKeyEdge(m_DirEdges[static_cast<size_t>(i)], m_wDir, kDirListMasks[i], i == kDirEdgeLists - 1);
    // Exact match with 0 is the "no button" list; the button lists below test one bit each, so
    // other held buttons don't disturb them.
    PushKeyEdge(m_ButtonEdges[0], m_wButtons, 0, false);
    for (int i = 1; i < kButtonEdgeLists; ++i)
        PushKeyEdge(m_ButtonEdges[static_cast<size_t>(i)], m_wButtons, static_cast<uint16_t>(1u << (i - 1)), true);
}

void cPlayerInput::ResetKeyEdges()
{
    m_DirEdges.assign(kDirEdgeLists, KeyRunList(kEdgeRuns));
    m_ButtonEdges.assign(kButtonEdgeLists, KeyRunList(kEdgeRuns));
}

void cPlayerInput::MenuKeyRepeat()
{
    // One nibble per call, newest lowest, so this belongs once per frame after the poll. The raw
    // word is stored before any masking below, which lets the next call still see the direction as
    // held.
    m_wDirHistory = static_cast<uint16_t>((m_wDirHistory << 4) | m_wDir);
    const uint32_t interval = m_nRepeatInterval == 0 ? 1 : m_nRepeatInterval;
    struct sAxis {
        uint16_t wMask;
        int32_t* pCount;
    };
    const sAxis axes[2] = {{kDirLeft | kDirRight, &m_nRepeatLR}, {kDirUp | kDirDown, &m_nRepeatUD}};
    for (const sAxis& ax : axes) {
        uint16_t now = m_wDirHistory & ax.wMask;
        uint16_t before = (m_wDirHistory >> 4) & ax.wMask;
        if (now != before) {
            *ax.pCount = 0;
            continue;
        }
        if (*ax.pCount < kFramesMax) *ax.pCount += 1;
        uint32_t n = static_cast<uint32_t>(*ax.pCount);
        // With 18 and 6, the frame of the press passes untouched, counts 1 to 17 are blanked, and
        // 18, 24, 30 and so on pass. Each axis has its own count, so adding up does not restart a
        // held left.
        if (!(n >= m_nRepeatDelay && n % interval == 0)) m_wDir &= static_cast<uint16_t>(~ax.wMask);
    }
}

void cPlayerInput::LatchButtons(uint16_t mask)
{
    if (mask == 0) mask = 0xFF;
    // Taken before the loop clears bits, because the release test at the end needs to know what
    // was held on entry.
    const uint16_t onEntry = m_wButtons & mask;
    for (int j = 0; j < 8; ++j) {
        uint16_t bit = static_cast<uint16_t>(1u << j);
        if (!(mask & bit)) continue;
        if (m_bButtonLatch) {
            if (m_wButtons & bit) m_wButtons &= static_cast<uint16_t>(~bit);
        } else if (m_wButtons & bit) {
            // The first frame of a press passes whole. Later frames are blanked until no masked
            // button is held: words 1, 3, 0 come out as 1, 0, 0, and the last one opens the latch
            // again.
            m_bButtonLatch = 1;
            return;
        }
    }
    if (onEntry) m_wButtons &= static_cast<uint16_t>(~mask);
    else m_bButtonLatch = 0;
}

} // namespace tv
