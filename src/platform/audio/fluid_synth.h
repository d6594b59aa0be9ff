#pragma once
// The program's one MIDI synthesizer: FluidSynth with a General MIDI SoundFont,
// rendered into the mixer by the MIDI players (no FluidSynth audio driver). Loaded
// once, by a worker thread, and kept until ReleaseSharedFluidSynth, so switching
// pieces never reloads the SoundFont. Once loaded only the audio thread talks to it
// (through the players' mixer sources), one player at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace tv {

// The first General MIDI SoundFont found on this system; empty when none is installed.
std::string FindSoundFont();
// Tests: FindSoundFont answers this file (empty when it does not exist) instead of
// searching; an empty path searches again.
void SetSoundFontForTest(const std::string& path);
// Tests: the load calls this before it reads the SoundFont (a load that lasts as long
// as the test wants); empty: it does not wait.
void SetSoundFontLoadGateForTest(std::function<void()> gate);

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
    // False while the output is still being made ready (a SoundFont loading): the
    // players then wait, sending nothing and keeping their place.
    virtual bool Ready() { return true; }
    // Adds frames of stereo output, scaled by gain, into stereo (interleaved).
    virtual void Render(float* stereo, int frames, float gain) = 0;
};

// How the SoundFont's samples come into memory. A General MIDI SoundFont is large (the
// usual one about 150 MB) and a piece plays a few of its instruments: by default a
// preset's samples are read when a channel selects it (on the thread that sends the
// programme change: the audio thread) and let go when no channel uses it any more, so
// only those of the instruments in use stay loaded. The sound is the same within one
// step of the 16-bit output. Whole reads every sample at the load.
enum class eSampleLoading : uint8_t { AsNeeded, Whole };

class cFluidSynth final : public cMidiOut {
public:
    ~cFluidSynth() override;
    cFluidSynth(const cFluidSynth&) = delete;
    cFluidSynth& operator=(const cFluidSynth&) = delete;

    // Null (and one diagnostic line) when no SoundFont is found or it cannot be loaded.
    static std::unique_ptr<cFluidSynth> Create(const std::string& soundFont,
                                               eSampleLoading loading = eSampleLoading::AsNeeded);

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

// The shared synthesizer. Loading its SoundFont takes a while, so it is made by a
// worker thread that the first SharedMidiOut starts (a run that plays no MIDI never
// loads it); neither the frames nor the players wait for it.

// What the players send to and render from (never null): the shared synthesizer once
// it is loaded. Not Ready while it loads; once the load has failed it is ready and
// silent. Starts the load when it has not started.
cMidiOut* SharedMidiOut();
// No SoundFont is installed, or the load has ended without a synthesizer.
bool SharedFluidSynthUnavailable();
// Waits for the load (starting it when needed): the synthesizer, or null when it
// cannot be made.
cFluidSynth* SharedFluidSynth();
// Whether the load has been started since the last release.
bool SharedFluidSynthMade();
// Shut-down: waits for a load that is still running (it cannot be cut short); the
// synthesizer stays until ReleaseSharedFluidSynth or the end of the process.
void FinishSharedFluidSynthLoad();
// After every MIDI source has left the mixer: the synthesizer is freed; the next use
// loads it again.
void ReleaseSharedFluidSynth();

} // namespace tv
