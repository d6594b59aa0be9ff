#pragma once
// The audio device of headless runs and tests: it pulls the mixer by the program
// clock, as many frames as the clock's time since the device started calls for, and
// can keep what it rendered for a test to look at.
#include <cstdint>
#include <vector>

namespace tv {

class cMixer;

class cHeadlessAudioDevice {
public:
    explicit cHeadlessAudioDevice(cMixer& mixer, bool capture = false);

    // Renders up to the program clock's now. Returns the frames rendered by this call.
    int Pump();
    // Renders exactly frames more, whatever the clock says.
    void Render(int frames);

    uint64_t FramesRendered() const { return m_uFrames; }
    // Interleaved stereo of everything rendered while capturing.
    const std::vector<int16_t>& Captured() const { return m_vCaptured; }
    void ClearCaptured() { m_vCaptured.clear(); }

private:
    cMixer& m_Mixer;
    bool m_bCapture;
    uint64_t m_uStartMs;
    uint64_t m_uFrames = 0;
    std::vector<int16_t> m_vCaptured;
    std::vector<int16_t> m_vBlock;
};

} // namespace tv
