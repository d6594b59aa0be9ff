#pragma once
// Ogg Vorbis music in the mixer. The compressed file is read into memory at load; a
// worker thread decodes it ahead into a ring buffer (stereo at the mixer rate), so the
// audio thread only copies samples and never waits for the decoder or a file. When
// the ring runs dry the source plays silence rather than wait.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"

namespace tv {

constexpr int kOggLoopForever = 2147483647;

class cOggDecoder;

// The ring buffer between the decoder worker (producer) and the audio thread.
class cOggSource final : public cMixerSource {
public:
    explicit cOggSource(size_t capacityFrames);
    bool Render(float* stereo, int frames) override;

    // Producer side: frames written (as many as fit).
    size_t Push(const float* stereo, size_t frames);
    size_t FreeFrames() const;
    void SetGain(float gain) { m_fGain.store(gain); }
    void MarkFinished() { m_bFinished.store(true); }   // no more samples will come
    void Retire() { m_bAlive.store(false); }
    // Frames taken from the ring so far (silence played while it ran dry not counted).
    size_t FramesSupplied() const { return m_nRead.load(); }

private:
    std::vector<float> m_Ring;
    size_t m_nCapacity;
    std::atomic<size_t> m_nRead{0};    // frames consumed (monotonic)
    std::atomic<size_t> m_nWrite{0};   // frames produced (monotonic)
    std::atomic<float> m_fGain{1.0f};
    std::atomic<bool> m_bFinished{false};
    std::atomic<bool> m_bAlive{true};
};

// One Ogg player: reset, load a file, loop count, volume, play, stop.
class cOggPlayer {
public:
    cOggPlayer();
    ~cOggPlayer();
    cOggPlayer(const cOggPlayer&) = delete;
    cOggPlayer& operator=(const cOggPlayer&) = delete;

    void Reset();                                  // stops, forgets the file, full volume, once
    bool Load(const std::string& gamePath);        // false (and a diagnostic line) when unreadable
    void SetLoopCount(int count) { m_nLoops = count; }   // repeats after the first pass; kOggLoopForever
    void SetVolume(float volume);                  // 1.0 full
    bool Play();                                   // from the start of the loaded file
    void Stop();
    bool IsPlaying() const;
    float Volume() const { return m_fVolume; }

    // The source of the piece that plays (null when none); tests render it directly.
    std::shared_ptr<cOggSource> Source() const { return m_pSource; }

private:
    void Worker(std::shared_ptr<const std::vector<uint8_t>> file, std::shared_ptr<cOggSource> source,
                int loops);

    std::shared_ptr<const std::vector<uint8_t>> m_pFile;
    std::string m_strName;
    int m_nLoops = 0;
    float m_fVolume = 1.0f;
    std::shared_ptr<cOggSource> m_pSource;
    bool m_bInMixer = false;
    std::thread m_Worker;
    std::atomic<bool> m_bStopWorker{false};
};

// Decodes a whole Ogg Vorbis file in memory to stereo at the mixer rate (tests and
// checks); false with a reason when the bytes are not a playable Ogg Vorbis stream.
bool DecodeOggToStereo(const std::vector<uint8_t>& file, std::vector<float>& out, std::string& error,
                       size_t maxFrames);

} // namespace tv
