#pragma once
// The audio device on SDL: SDL's callback pulls 16-bit stereo from the mixer at the
// mixer's rate (SDL converts for the hardware). Opened at start-up and closed at
// shut-down on the UI thread.
#include <cstdint>
#include <string>

namespace tv {

class cMixer;

class cSdlAudioDevice {
public:
    ~cSdlAudioDevice();
    // false with SDL's reason in error when no device can be opened.
    bool Open(cMixer& mixer, std::string& error);
    void Close();
    bool IsOpen() const { return m_uDevice != 0; }

private:
    uint32_t m_uDevice = 0;
    cMixer* m_pMixer = nullptr;
    bool m_bInitedHere = false;
};

} // namespace tv
