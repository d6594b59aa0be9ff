/*
 * Turns 8- or 16-bit PCM into float stereo frames once, then plays them by resampling with linear
 * interpolation inside the mixer's pull. Game calls change only atomics in the voice, and the
 * audio thread picks them up at the start of its next block. The first play hands the voice to the
 * mixer, which shares ownership of it. A voice that has stopped or run out leaves the mix by
 * returning false from Render, and a later play queues it again.
 */
#include "platform/audio/sound_buffer.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "platform/audio/mixer.h"

namespace tv {

namespace {

// The samples of one sound as float stereo frames at the sound's own rate.
struct sSamples {
    std::vector<float> vFrames;   // interleaved left, right
    size_t uFrames = 0;
    int nRate = 0;
};

// The command word: a sequence number above two state bits, so the audio thread
// sees the last of several commands given between two blocks.
constexpr uint64_t kStateStop = 0;
constexpr uint64_t kStateOnce = 1;
constexpr uint64_t kStateLoop = 2;

} // namespace

// Hundredths of a decibel to an amplitude factor: -600 is -6 dB, so 10^(-600/2000) gives about
// 0.501. The lower bound maps to exact silence, which the power alone would never reach.
float GainOfVolume(int32_t hundredthsDb)
{
    if (hundredthsDb <= kVolumeMin) return 0.0f;
    if (hundredthsDb >= kVolumeMax) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

class cSoundVoice final : public cMixerSource {
public:
    explicit cSoundVoice(std::shared_ptr<const sSamples> samples)
        : m_pSamples(std::move(samples)),
          m_uStep((static_cast<uint64_t>(m_pSamples->nRate) << 32) / static_cast<uint64_t>(kMixRate))
    {
    }

    void Command(uint64_t state, std::shared_ptr<cSoundVoice> self)
    {
        // Numbers start at 1, so the initial word 0 reads as no command. Each call gets a new
        // number, which is why playing again restarts a sound already running.
        uint64_t seq = m_uNextSeq.fetch_add(1) + 1;
        m_uCommand.store((seq << 2) | state);
        // The command must be stored before the flag is tested: Render clears the flag and then
        // rereads the command, so one side is bound to notice the other.
        if (state != kStateStop && !m_bInMixer.exchange(true)) {
            if (cMixer* mixer = GetMixer()) mixer->AddSource(std::move(self));
            else m_bInMixer.store(false);
        }
    }

    bool Render(float* stereo, int frames) override
    {
        TakeCommand();
        if (!m_bPlaying) {
            // Leave the mix; a command that came meanwhile keeps the voice in it,
            // unless its sender already queued it again.
            m_bInMixer.store(false);
            // With no newer command the voice leaves. Otherwise, if the exchange finds the flag
            // already set, the sender has queued an Add, and this entry goes so that the queued
            // one can take over.
            if (m_uCommand.load() >> 2 == m_uSeenSeq) return false;
            if (m_bInMixer.exchange(true)) return false;
            TakeCommand();
            if (!m_bPlaying) {
                m_bInMixer.store(false);
                return false;
            }
        }
        const float gain = m_fGain.load(std::memory_order_relaxed);
        const sSamples& s = *m_pSamples;
        const uint64_t length = static_cast<uint64_t>(s.uFrames) << 32;
        for (int i = 0; i < frames; ++i) {
            if (m_uPos >= length) {
                if (!m_bLoop) {
                    // The rest of the block is left as it was, since Render only adds. This call
                    // still returns true; the next one takes the voice out unless a new play has
                    // come.
                    m_bPlaying = false;
                    break;
                }
                // Modulo keeps the overshoot, so the loop stays in pitch: position 100.5 in a
                // 100-frame sound becomes 0.5. Create refuses empty sounds, so length is not zero.
                m_uPos %= length;
            }
            size_t at = static_cast<size_t>(m_uPos >> 32);
            // Past the last frame a loop interpolates towards frame 0, while a single pass holds
            // the last frame.
            size_t next = at + 1 < s.uFrames ? at + 1 : (m_bLoop ? 0 : at);
            float frac = static_cast<float>(m_uPos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            for (int c = 0; c < 2; ++c) {
                float a = s.vFrames[at * 2 + static_cast<size_t>(c)];
                float b = s.vFrames[next * 2 + static_cast<size_t>(c)];
                stereo[i * 2 + c] += (a + (b - a) * frac) * gain;
            }
            m_uPos += m_uStep;
        }
        return true;
    }

    std::shared_ptr<const sSamples> m_pSamples;
    std::atomic<float> m_fGain{1.0f};
    std::atomic<int32_t> m_nVolume{0};

private:
    void TakeCommand()
    {
        // A word of 14 is command 3 with state 2, a loop. A number already seen leaves the
        // position alone.
        uint64_t cmd = m_uCommand.load();
        if (cmd >> 2 == m_uSeenSeq) return;
        m_uSeenSeq = cmd >> 2;
        uint64_t state = cmd & 3;
        m_bPlaying = state != kStateStop;
        m_bLoop = state == kStateLoop;
        m_uPos = 0;
    }

    // A 22050 Hz sound steps by 2^31, half a frame.
    const uint64_t m_uStep;   // source frames per mixed frame, 32.32 fixed point
    std::atomic<uint64_t> m_uNextSeq{0};
    std::atomic<uint64_t> m_uCommand{0};
    std::atomic<bool> m_bInMixer{false};
    // Audio thread only.
    uint64_t m_uSeenSeq = 0;
    uint64_t m_uPos = 0;
    bool m_bPlaying = false;
    bool m_bLoop = false;
};

std::unique_ptr<cSoundBuffer> cSoundBuffer::Create(const sPcmFormat& format, const uint8_t* data, size_t size)
{
    if ((format.nChannels != 1 && format.nChannels != 2) || (format.nBits != 8 && format.nBits != 16) ||
        format.nRate < 1000 || format.nRate > 192000 || (data == nullptr && size != 0))
        return nullptr;
    const size_t bytesPerSample = static_cast<size_t>(format.nBits / 8);
    const size_t frameBytes = bytesPerSample * static_cast<size_t>(format.nChannels);
    auto samples = std::make_shared<sSamples>();
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo give 2 frames.
    samples->uFrames = size / frameBytes;
    samples->nRate = format.nRate;
    if (samples->uFrames == 0) return nullptr;
    samples->vFrames.resize(samples->uFrames * 2);
    for (size_t f = 0; f < samples->uFrames; ++f) {
        float ch[2] = {0.0f, 0.0f};
        for (int c = 0; c < format.nChannels; ++c) {
            const uint8_t* p = data + f * frameBytes + static_cast<size_t>(c) * bytesPerSample;
            // 8-bit samples are unsigned around 128, 16-bit ones signed with the low byte first;
            // both map to -1.0 up to just below 1.0.
            ch[c] = format.nBits == 8 ? (static_cast<float>(p[0]) - 128.0f) / 128.0f
                                      : static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) / 32768.0f;
        }
        samples->vFrames[f * 2] = ch[0];
        samples->vFrames[f * 2 + 1] = format.nChannels == 2 ? ch[1] : ch[0];
    }
    return std::unique_ptr<cSoundBuffer>(new cSoundBuffer(std::make_shared<cSoundVoice>(std::move(samples))));
}

cSoundBuffer::cSoundBuffer(std::shared_ptr<cSoundVoice> voice) : m_pVoice(std::move(voice)) {}

cSoundBuffer::~cSoundBuffer()
{
    // The stop comes first because the mixer drops a removal when its queue is full; the voice
    // then still leaves at its next Render.
    m_pVoice->Command(kStateStop, nullptr);
    if (cMixer* mixer = GetMixer()) mixer->RemoveSource(m_pVoice);
}

std::unique_ptr<cSoundBuffer> cSoundBuffer::Duplicate() const
{
    // The copy shares the read-only samples but has its own voice, so both can sound at once.
    return std::unique_ptr<cSoundBuffer>(new cSoundBuffer(std::make_shared<cSoundVoice>(m_pVoice->m_pSamples)));
}

void cSoundBuffer::Play(bool loop)
{
    m_pVoice->Command(loop ? kStateLoop : kStateOnce, m_pVoice);
}

void cSoundBuffer::Stop()
{
    m_pVoice->Command(kStateStop, nullptr);
}

void cSoundBuffer::SetVolume(int32_t hundredthsDb)
{
    if (hundredthsDb < kVolumeMin) hundredthsDb = kVolumeMin;
    if (hundredthsDb > kVolumeMax) hundredthsDb = kVolumeMax;
    m_pVoice->m_nVolume.store(hundredthsDb);
    m_pVoice->m_fGain.store(GainOfVolume(hundredthsDb));
}

int32_t cSoundBuffer::Volume() const
{
    return m_pVoice->m_nVolume.load();
}

size_t cSoundBuffer::FrameCount() const
{
    return m_pVoice->m_pSamples->uFrames;
}

} // namespace tv
