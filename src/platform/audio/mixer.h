#pragma once
// The one mixer of the program. The audio device (SDL's callback, or the headless
// device driven by the program clock in tests) pulls mixed frames from it. Sound
// buffers and music streams are sources; commands reach the audio thread through a
// queue, so the callback never locks against the game, allocates or reads files.
#include <cstdint>
#include <memory>

namespace tv {

constexpr int kMixRate = 44100;     // frames per second
constexpr int kMixChannels = 2;     // interleaved stereo

// A source of sound for the mixer. Render is called on the audio thread only: it adds
// (mixes into) frames*2 interleaved float samples, and returns false once the source has
// finished for good (the mixer then drops it).
class cMixerSource {
public:
    virtual ~cMixerSource() = default;
    virtual bool Render(float* stereo, int frames) = 0;
};

class cMixer {
public:
    virtual ~cMixer() = default;
    // Any thread: the source starts playing with the next rendered block.
    virtual void AddSource(std::shared_ptr<cMixerSource> source) = 0;
    // Any thread: the source stops with the next block (no effect when it is not playing).
    virtual void RemoveSource(const std::shared_ptr<cMixerSource>& source) = 0;
    // The audio device: renders frames*2 interleaved 16-bit samples, clipped.
    virtual void Pull(int16_t* stereo, int frames) = 0;
};

// The program's mixer; installed at start-up (null before and in tests that need none).
cMixer* GetMixer();
void SetMixer(cMixer* mixer);

// The program's mixer implementation: a bounded command queue from any thread to the
// audio thread, at most kMaxMixerSources playing at once, float mixing clipped to
// 16 bits. Sources that leave the mix are released on the next command's thread, never
// on the audio thread.
constexpr int kMaxMixerSources = 512;
std::unique_ptr<cMixer> MakeMixer();

} // namespace tv
