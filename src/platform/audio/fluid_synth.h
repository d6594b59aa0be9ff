#pragma once
// The program's one MIDI synthesizer: FluidSynth with a General MIDI SoundFont,
// rendered into the mixer by the MIDI players (no FluidSynth audio driver). Created
// once on first use and kept until ReleaseSharedFluidSynth, so switching pieces never
// reloads the SoundFont. After creation only the audio thread talks to it (through
// the players' mixer sources), one player at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace tv {

// The first General MIDI SoundFont found on this system; empty when none is installed.
std::string FindSoundFont();

// Where the MIDI players send their events and from which they render. Audio thread.
class cMidiOut {
public:
    virtual ~cMidiOut() = default;
    // A channel message (status 0x80..0xEF and its data bytes).
    virtual void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // A system-exclusive message: the bytes after 0xF0, with or without the final 0xF7.
    virtual void SysEx(const uint8_t* data, size_t length) = 0;
    // Every sound off and the channels back to their initial state.
    virtual void Reset() = 0;
    // Adds frames of stereo output, scaled by gain, into stereo (interleaved).
    virtual void Render(float* stereo, int frames, float gain) = 0;
};

class cFluidSynth final : public cMidiOut {
public:
    ~cFluidSynth() override;
    cFluidSynth(const cFluidSynth&) = delete;
    cFluidSynth& operator=(const cFluidSynth&) = delete;

    // Null (and one diagnostic line) when no SoundFont is found or it cannot be loaded.
    static std::unique_ptr<cFluidSynth> Create(const std::string& soundFont);

    void ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override;
    void SysEx(const uint8_t* data, size_t length) override;
    void Reset() override;
    // Before the gain the output never goes past -1 dBFS (see the limiter).
    void Render(float* stereo, int frames, float gain) override;

private:
    cFluidSynth() = default;
    fluid_settings_t* m_pSettings = nullptr;
    fluid_synth_t* m_pSynth = nullptr;
    std::vector<float> m_Scratch;
    float m_fLimiterGain = 1.0f;   // the limiter's gain now (1: not limiting)
    float m_fRelease = 0.0f;       // the share of the way back to 1 made each frame
};

// The shared synthesizer (UI thread): created on the first call; null when it cannot
// be (every later call answers null again without retrying).
cFluidSynth* SharedFluidSynth();
// Shut-down, after every MIDI source has left the mixer.
void ReleaseSharedFluidSynth();
// Whether SharedFluidSynth has made (or tried to make) the synthesizer since the last release.
bool SharedFluidSynthMade();

} // namespace tv
