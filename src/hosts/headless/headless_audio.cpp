/*
 * Pulls interleaved audio from the mixer in blocks, paced by the program clock. Pump works out how
 * many frames have fallen due since construction and Render pulls them, both relying on the
 * running count m_uFrames. Frames rendered by calling Render directly therefore reduce what the
 * next Pump owes.
 */
#include "hosts/headless/headless_audio.h"

#include "platform/audio/mixer.h"
#include "base/clock.h"

namespace tv {

namespace {
constexpr int kPumpBlock = 1024;
}

cHeadlessAudioDevice::cHeadlessAudioDevice(cMixer& mixer, bool capture)
    : m_Mixer(mixer), m_bCapture(capture), m_uStartMs(NowMs64()), m_vBlock(kPumpBlock * kMixChannels)
{
}

int cHeadlessAudioDevice::Pump()
{
    uint64_t elapsed = NowMs64() - m_uStartMs;
    uint64_t due = elapsed * static_cast<uint64_t>(kMixRate) / 1000;
    if (due <= m_uFrames) return 0;
    uint64_t frames = due - m_uFrames;
    // A clock that jumped far ahead renders at most ten seconds at once.
    if (frames > static_cast<uint64_t>(kMixRate) * 10) {
        // The frames skipped here count as rendered, so later calls do not try to catch up on
        // them.
        m_uFrames = due - static_cast<uint64_t>(kMixRate) * 10;
        frames = static_cast<uint64_t>(kMixRate) * 10;
    }
    Render(static_cast<int>(frames));
    return static_cast<int>(frames);
}

void cHeadlessAudioDevice::Render(int frames)
{
    while (frames > 0) {
        int n = frames < kPumpBlock ? frames : kPumpBlock;
        m_Mixer.Pull(m_vBlock.data(), n);
        if (m_bCapture) m_vCaptured.insert(m_vCaptured.end(), m_vBlock.begin(), m_vBlock.begin() + n * kMixChannels);
        m_uFrames += static_cast<uint64_t>(n);
        frames -= n;
    }
}

} // namespace tv
