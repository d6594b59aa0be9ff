#include "platform/audio/mixer.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

namespace tv {

namespace {

std::atomic<cMixer*> s_pMixer{nullptr};

// A bounded ring of slots with one consumer and one producer at a time (the producers
// take turns under a lock of their own; the consumer never locks).
template <class T, size_t N>
class cRing {
public:
    bool Push(T&& value)
    {
        uint32_t tail = m_uTail.load(std::memory_order_relaxed);
        if (tail - m_uHead.load(std::memory_order_acquire) >= N) return false;
        m_Slots[tail % N] = std::move(value);
        m_uTail.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool Pop(T& out)
    {
        uint32_t head = m_uHead.load(std::memory_order_relaxed);
        if (head == m_uTail.load(std::memory_order_acquire)) return false;
        out = std::move(m_Slots[head % N]);
        m_uHead.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, N> m_Slots{};
    std::atomic<uint32_t> m_uHead{0};
    std::atomic<uint32_t> m_uTail{0};
};

enum class eCommand : uint8_t { Add, Remove };

struct sCommand {
    eCommand eKind = eCommand::Add;
    std::shared_ptr<cMixerSource> pSource;
};

class cSoftMixer final : public cMixer {
public:
    void AddSource(std::shared_ptr<cMixerSource> source) override { Send(eCommand::Add, std::move(source)); }
    void RemoveSource(const std::shared_ptr<cMixerSource>& source) override { Send(eCommand::Remove, source); }
    void Pull(int16_t* stereo, int frames) override;

private:
    static constexpr size_t kQueueSize = 4096;
    static constexpr int kBlockFrames = 512;

    void Send(eCommand kind, std::shared_ptr<cMixerSource> source);
    void ServeCommands();
    void Retire(int index);

    std::mutex m_SendLock;   // producers only
    cRing<sCommand, kQueueSize> m_Commands;
    // Sources that left the mix, handed back so that their last reference is dropped
    // away from the audio thread.
    cRing<std::shared_ptr<cMixerSource>, kQueueSize + kMaxMixerSources> m_Retired;

    // Audio thread only.
    std::array<std::shared_ptr<cMixerSource>, kMaxMixerSources> m_Sources;
    int m_nSources = 0;
    std::array<float, kBlockFrames * kMixChannels> m_Mix{};
};

void cSoftMixer::Send(eCommand kind, std::shared_ptr<cMixerSource> source)
{
    if (!source) return;
    std::shared_ptr<cMixerSource> old;
    std::lock_guard<std::mutex> lock(m_SendLock);
    while (m_Retired.Pop(old)) old.reset();
    // A full queue means no device is pulling; the command is dropped rather than
    // blocking the game.
    m_Commands.Push(sCommand{kind, std::move(source)});
}

void cSoftMixer::Retire(int index)
{
    std::shared_ptr<cMixerSource> p = std::move(m_Sources[static_cast<size_t>(index)]);
    m_Sources[static_cast<size_t>(index)] = std::move(m_Sources[static_cast<size_t>(m_nSources - 1)]);
    --m_nSources;
    // The ring holds every source the mix can hold plus every queued command, so this
    // cannot fail unless nobody sends commands for a long time; then the reference
    // goes here.
    m_Retired.Push(std::move(p));
}

void cSoftMixer::ServeCommands()
{
    sCommand c;
    while (m_Commands.Pop(c)) {
        if (c.eKind == eCommand::Add) {
            bool present = false;
            for (int i = 0; i < m_nSources; ++i) present = present || m_Sources[static_cast<size_t>(i)] == c.pSource;
            if (!present && m_nSources < kMaxMixerSources) {
                m_Sources[static_cast<size_t>(m_nSources++)] = std::move(c.pSource);
            } else {
                m_Retired.Push(std::move(c.pSource));
            }
        } else {
            for (int i = 0; i < m_nSources; ++i) {
                if (m_Sources[static_cast<size_t>(i)] == c.pSource) {
                    Retire(i);
                    break;
                }
            }
            m_Retired.Push(std::move(c.pSource));
        }
    }
}

void cSoftMixer::Pull(int16_t* stereo, int frames)
{
    ServeCommands();
    if (stereo == nullptr) return;
    while (frames > 0) {
        int n = frames < kBlockFrames ? frames : kBlockFrames;
        float* mix = m_Mix.data();
        for (int i = 0; i < n * kMixChannels; ++i) mix[i] = 0.0f;
        for (int i = 0; i < m_nSources;) {
            if (m_Sources[static_cast<size_t>(i)]->Render(mix, n)) ++i;
            else Retire(i);
        }
        for (int i = 0; i < n * kMixChannels; ++i) {
            float v = mix[i] * 32768.0f;   // a 16-bit sound at full volume comes out unchanged
            if (!(v > -32768.0f)) v = -32768.0f;   // also catches NaN
            if (v > 32767.0f) v = 32767.0f;
            stereo[i] = static_cast<int16_t>(std::lrint(v));
        }
        stereo += n * kMixChannels;
        frames -= n;
    }
}

} // namespace

cMixer* GetMixer()
{
    return s_pMixer.load();
}

void SetMixer(cMixer* mixer)
{
    s_pMixer.store(mixer);
}

std::unique_ptr<cMixer> MakeMixer()
{
    return std::make_unique<cSoftMixer>();
}

} // namespace tv
