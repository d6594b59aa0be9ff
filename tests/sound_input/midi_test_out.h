#pragma once
// A synthesizer stand-in that records each message with the number of frames
// rendered before it, so tests read event times in frames.
#include <cstdint>
#include <vector>

#include "platform/audio/fluid_synth.h"

namespace tv::test {

class cRecordingMidiOut final : public cMidiOut {
public:
    struct sMsg {
        uint64_t qwFrame;
        uint8_t byStatus;
        uint8_t byData1;
        uint8_t byData2;
        bool operator==(const sMsg&) const = default;
    };
    void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        m_Msgs.push_back({m_qwFrames, status, data1, data2});
    }
    void SysEx(const uint8_t*, size_t length) override
    {
        m_Msgs.push_back({m_qwFrames, 0xF0, static_cast<uint8_t>(length), 0});
    }
    void Reset() override { ++m_nResets; }
    bool Ready() override { return m_bReady; }
    void Render(float* stereo, int frames, float gain) override
    {
        for (int i = 0; i < frames * 2; ++i) stereo[i] += gain;
        m_qwFrames += static_cast<uint64_t>(frames);
    }

    std::vector<sMsg> m_Msgs;
    uint64_t m_qwFrames = 0;
    int m_nResets = 0;
    bool m_bReady = true;   // false: a synthesizer still loading
};

} // namespace tv::test
