#pragma once
// A sound buffer as the sound table uses it: PCM samples that play from the start,
// once or looping, stop, and have a volume in hundredths of a decibel (0 as recorded,
// -10000 silent). Duplicates share the samples and play independently. A buffer joins
// the mixer when it starts and leaves it when it has finished; any thread may call.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tv {

struct sPcmFormat {
    int nChannels = 1;   // 1 or 2
    int nRate = 22050;   // frames per second
    int nBits = 8;       // 8 (unsigned) or 16 (signed)
};

constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;

// The linear gain of a volume in hundredths of a decibel: 10^(volume / 2000); the
// minimum is silence.
float GainOfVolume(int32_t hundredthsDb);

class cSoundVoice;

class cSoundBuffer {
public:
    // Null for a format outside what the mixer plays or no whole frame of data.
    static std::unique_ptr<cSoundBuffer> Create(const sPcmFormat& format, const uint8_t* data, size_t size);
    ~cSoundBuffer();
    cSoundBuffer(const cSoundBuffer&) = delete;
    cSoundBuffer& operator=(const cSoundBuffer&) = delete;

    // A buffer on the same samples with its own position and volume.
    std::unique_ptr<cSoundBuffer> Duplicate() const;

    // Stops, rewinds and plays (looping when loop).
    void Play(bool loop);
    void Stop();
    // Limited to -10000..0.
    void SetVolume(int32_t hundredthsDb);
    int32_t Volume() const;
    size_t FrameCount() const;

private:
    explicit cSoundBuffer(std::shared_ptr<cSoundVoice> voice);
    std::shared_ptr<cSoundVoice> m_pVoice;
};

} // namespace tv
