#include "sound_input/midi_stream_source.h"

#include <algorithm>

#include "sound_input/smf_reader.h"

namespace tv {

namespace {

constexpr double kDefaultTempo = 500000.0;   // microseconds per quarter note
constexpr double kMaxEventUs = 1e17;         // far beyond any piece; keeps frame counts finite

} // namespace

cMidiSequencer::cMidiSequencer(std::shared_ptr<const std::vector<uint8_t>> image)
    : m_pImage(std::move(image))
{
    if (m_pImage && m_pImage->size() >= kSmfImageHeader) {
        uint16_t division = static_cast<uint16_t>(((*m_pImage)[12] << 8) | (*m_pImage)[13]);
        if (division & 0x8000) {
            int fps = -static_cast<int8_t>(division >> 8);
            int ticksPerFrame = division & 0xFF;
            if (fps > 0 && ticksPerFrame > 0) {
                m_bSmpte = true;
                m_dUsPerTickBase = 1e6 / (fps * ticksPerFrame);
            }
        } else if (division != 0) {
            m_dDivision = division;
            m_dUsPerTickBase = kDefaultTempo / division;
        }
    }
    Rewind();
}

void cMidiSequencer::Rewind()
{
    m_nReadPos = kSmfImageHeader;
    m_qwFrame = 0;
    m_dEventUs = 0;
    m_dUsPerTick = m_dUsPerTickBase;
    m_bPending = false;
    m_bEnd = false;
    m_bEnded = false;
    m_dwPendingTempo = 0;
}

uint64_t cMidiSequencer::EventFrame() const
{
    return static_cast<uint64_t>(m_dEventUs * (kMixRate / 1e6) + 1e-6);
}

bool cMidiSequencer::ReadNext()
{
    const std::vector<uint8_t>& image = *m_pImage;
    const uint8_t* base = image.data();
    const uint8_t* end = base + image.size();
    for (;;) {
        uint32_t delta = 0;
        size_t used = m_nReadPos < image.size() ? ReadVlq(base + m_nReadPos, end, delta) : 0;
        if (used == 0 || m_nReadPos + used >= image.size()) return false;
        m_nReadPos += used;
        m_dEventUs = std::min(m_dEventUs + delta * m_dUsPerTick, kMaxEventUs);
        uint8_t status = base[m_nReadPos++];
        sMidiEvent ev;
        ev.byStatus = status;
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
            uint8_t type = 0;
            if (status == 0xFF) {
                if (m_nReadPos >= image.size()) return false;
                type = base[m_nReadPos++];
            }
            uint32_t count = 0;
            used = ReadVlq(base + m_nReadPos, end, count);
            if (used == 0 || image.size() - (m_nReadPos + used) < count) return false;
            const uint8_t* data = base + m_nReadPos + used;
            m_nReadPos += used + count;
            if (status != 0xFF) {
                ev.pLong = data;
                ev.dwLongLength = count;
                m_Pending = ev;
                return true;
            }
            if (type == 0x2F) return false;
            if (type == 0x51 && count >= 3 && !m_bSmpte) {
                uint32_t tempo = (uint32_t(data[0]) << 16) | (uint32_t(data[1]) << 8) | data[2];
                if (tempo != 0 && m_dDivision > 0) m_dUsPerTick = tempo / m_dDivision;
            }
            continue;   // meta events make no sound; their delta stays in the clock
        }
        int n = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
        if (status < 0x80 || image.size() - m_nReadPos < static_cast<size_t>(n)) return false;
        ev.byData1 = base[m_nReadPos];
        ev.byData2 = n == 2 ? base[m_nReadPos + 1] : 0;
        m_nReadPos += static_cast<size_t>(n);
        m_Pending = ev;
        return true;
    }
}

int cMidiSequencer::Advance(int frames, cMidiEventSink& sink)
{
    if (m_bEnded || !m_pImage || frames <= 0) return -1;
    const uint64_t limit = m_qwFrame + static_cast<uint64_t>(frames);
    for (;;) {
        if (!m_bPending) {
            m_bPending = true;
            m_bEnd = !ReadNext();   // the end marker, or the end of the bytes
        }
        uint64_t at = std::max(EventFrame(), m_qwFrame);
        if (at >= limit) break;
        int offset = static_cast<int>(at - (limit - static_cast<uint64_t>(frames)));
        if (m_bEnd) {
            m_qwFrame = at;
            m_bEnded = true;
            return offset;
        }
        m_bPending = false;
        sink.OnEvent(offset, m_Pending);
    }
    m_qwFrame = limit;
    return -1;
}

cMidiStreamSource::cMidiStreamSource(std::shared_ptr<const std::vector<uint8_t>> image, cMidiOut* out)
    : m_Seq(std::move(image)), m_pOut(out)
{
}

void cMidiStreamSource::Play()
{
    m_nState.store(kPlaying);
}

void cMidiStreamSource::Pause()
{
    int playing = kPlaying;
    m_nState.compare_exchange_strong(playing, kPaused);
}

void cMidiStreamSource::Stop()
{
    m_nRewinds.fetch_add(1);
    m_nState.store(kStopped);
}

void cMidiStreamSource::RenderTo(int frameOffset)
{
    if (frameOffset > m_nRendered && m_pOut) {
        m_pOut->Render(m_pBlock + m_nRendered * kMixChannels, frameOffset - m_nRendered, m_fBlockGain);
        m_nRendered = frameOffset;
    }
}

void cMidiStreamSource::OnEvent(int frameOffset, const sMidiEvent& ev)
{
    RenderTo(m_nBase + frameOffset);
    if (!m_pOut) return;
    if (ev.byStatus == 0xF0) {
        m_pOut->SysEx(ev.pLong, ev.dwLongLength);
    } else if (ev.byStatus >= 0x80 && ev.byStatus <= 0xEF) {
        m_pOut->ShortMessage(ev.byStatus, ev.byData1, ev.byData2);
    }
}

bool cMidiStreamSource::Render(float* stereo, int frames)
{
    if (!m_bAlive.load()) return false;
    // Until the synthesizer is ready the piece waits at its place (its start, or
    // where it was), so that it is heard from there once it can be.
    if (m_pOut && !m_pOut->Ready()) return true;
    // The state first: a Stop before a Play is then never missed.
    int state = m_nState.load();
    uint32_t rewinds = m_nRewinds.load();
    if (!m_bStarted) {
        // The synthesizer is shared: whatever the piece before this one left sounding
        // (notes, held pedals, programmes, the reverb's tail) goes before it starts.
        m_bStarted = true;
        if (m_pOut) m_pOut->Reset();
    }
    if (rewinds != m_nRewindsSeen) {
        m_nRewindsSeen = rewinds;
        m_Seq.Rewind();
        if (m_pOut) m_pOut->Reset();
    }
    if (state != kPlaying) return true;

    m_pBlock = stereo;
    m_nRendered = 0;
    m_fBlockGain = m_fGain.load();
    int start = 0;
    bool rewound = false;
    while (start < frames) {
        m_nBase = start;
        int endAt = m_Seq.Advance(frames - start, *this);
        if (endAt < 0) break;
        // The end marker: every note off and back to the start; a looping piece
        // goes on at once, any other stays stopped there.
        int at = start + endAt;
        RenderTo(at);
        m_Seq.Rewind();
        if (m_pOut) m_pOut->Reset();
        if (!m_bLoop.load()) {
            int playing = kPlaying;
            m_nState.compare_exchange_strong(playing, kStopped);
            frames = at;
            break;
        }
        if (rewound && endAt == 0) break;   // a piece of no length plays once per block
        rewound = true;
        start = at;
    }
    RenderTo(frames);
    return true;
}

} // namespace tv
