#pragma once
// Plays a merged format-0 image (cSmfData) in the mixer: events are timed by the
// audio frames rendered, at the image's time division and the tempo events met on the
// way, and sent to a synthesizer that renders between them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/fluid_synth.h"
#include "platform/audio/mixer.h"

namespace tv {

// One event of the image at its frame offset in the block being rendered.
struct sMidiEvent {
    uint8_t byStatus = 0;
    uint8_t byData1 = 0;
    uint8_t byData2 = 0;
    const uint8_t* pLong = nullptr;   // system exclusive: the bytes after the status
    uint32_t dwLongLength = 0;
};

class cMidiEventSink {
public:
    virtual ~cMidiEventSink() = default;
    virtual void OnEvent(int frameOffset, const sMidiEvent& ev) = 0;
};

// Walks the image by rendered frames. Meta events other than the tempo are skipped
// without changing the times of the events after them.
class cMidiSequencer {
public:
    explicit cMidiSequencer(std::shared_ptr<const std::vector<uint8_t>> image);
    void Rewind();
    // Hands the events due within the next frames frames to the sink in order and
    // advances the clock; answers the offset at which the end marker was reached (the
    // clock stops there), or -1.
    int Advance(int frames, cMidiEventSink& sink);
    bool TimingValid() const { return m_dUsPerTickBase > 0; }

private:
    bool ReadNext();   // reads the next event; false at the end marker or broken data
    uint64_t EventFrame() const;

    std::shared_ptr<const std::vector<uint8_t>> m_pImage;
    size_t m_nReadPos = 0;
    uint64_t m_qwFrame = 0;            // frames played since the start
    double m_dEventUs = 0;             // time of the pending event since the start
    double m_dUsPerTick = 0;
    double m_dUsPerTickBase = 0;       // 0: the time division cannot be played
    double m_dDivision = 0;            // ticks per quarter note (0 for frame-based time)
    bool m_bSmpte = false;
    bool m_bPending = false;
    bool m_bEnd = false;               // the pending event is the end marker
    bool m_bEnded = false;             // the clock has reached it (until Rewind)
    sMidiEvent m_Pending;
    uint32_t m_dwPendingTempo = 0;     // nonzero when the pending event is a tempo change
};

// The mixer source of one MIDI player. State and commands come from the UI thread
// through atomics; the clock, the image position and the synthesizer belong to the
// audio thread. Only a playing source sends to the synthesizer or renders it.
class cMidiStreamSource final : public cMixerSource, private cMidiEventSink {
public:
    enum { kStopped = 0, kPlaying = 1, kPaused = 2 };
    cMidiStreamSource(std::shared_ptr<const std::vector<uint8_t>> image, cMidiOut* out);

    bool Render(float* stereo, int frames) override;

    // Any thread.
    int State() const { return m_nState.load(); }
    void SetLoop(bool loop) { m_bLoop.store(loop); }
    void SetGain(float gain) { m_fGain.store(gain); }
    void Play();               // from stopped or paused; keeps the position
    void Pause();              // only while playing
    void Stop();               // back to the start
    void Retire() { m_bAlive.store(false); }   // the owner is gone: the mixer drops it
    bool TimingValid() const { return m_Seq.TimingValid(); }

private:
    void OnEvent(int frameOffset, const sMidiEvent& ev) override;
    void RenderTo(int frameOffset);

    cMidiSequencer m_Seq;
    cMidiOut* m_pOut;
    std::atomic<int> m_nState{kStopped};
    std::atomic<uint32_t> m_nRewinds{0};
    std::atomic<bool> m_bLoop{false};
    std::atomic<float> m_fGain{1.0f};
    std::atomic<bool> m_bAlive{true};
    uint32_t m_nRewindsSeen = 0;
    bool m_bStarted = false;     // rendered once (the synthesizer was reset for it)
    float* m_pBlock = nullptr;   // the block being rendered
    int m_nRendered = 0;         // frames of the block rendered so far
    int m_nBase = 0;             // block offset of the sequencer's current pass
    float m_fBlockGain = 1.0f;
};

} // namespace tv
