#pragma once
// The play screen's side of a frame for tests: pause and replay keys as the test sets
// them, the replay recorded in memory, the draws counted and the frame's passes traced.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "play/play_step.h"

namespace tv::test {

class cFakeHost : public cPlayFrameHost {
public:
    int CheckPauseKey() override { return m_bPause; }
    int CheckReplaySaveKeys() override { return m_bReplayKey; }
    bool ReplayPlayback() override { return m_bPlayback; }
    int PlayReplay(uint16_t& wDir, uint16_t& wButtons) override
    {
        if (m_nPlayed >= m_Recorded.size()) return 1;
        wDir = m_Recorded[m_nPlayed].first;
        wButtons = m_Recorded[m_nPlayed].second;
        ++m_nPlayed;
        return 0;
    }
    bool Recording() override { return true; }
    void RecordReplay(uint16_t wDir, uint16_t wButtons) override { m_Recorded.emplace_back(wDir, wButtons); }
    void Draw() override { ++m_nDraws; }
    void Trace(const char* what) override { m_Trace.emplace_back(what); }

    int m_bPause = 0, m_bReplayKey = 0;
    bool m_bPlayback = false;
    std::vector<std::pair<uint16_t, uint16_t>> m_Recorded;
    size_t m_nPlayed = 0;
    int m_nDraws = 0;
    std::vector<std::string> m_Trace;
};

} // namespace tv::test
