#pragma once
// Builders of small standard MIDI files for the reader and player tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tv::test {

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Be32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

inline Bytes Be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

inline Bytes Vlq(uint32_t v)
{
    Bytes groups;
    do {
        groups.insert(groups.begin(), uint8_t(v & 0x7F));
        v >>= 7;
    } while (v);
    for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
    return groups;
}

inline const Bytes kEndOfTrack = {0xFF, 0x2F, 0x00};   // the event, without its delta
inline const Bytes kEnd0 = {0x00, 0xFF, 0x2F, 0x00};    // the event at delta 0

// A track chunk of the given event bytes (the caller ends it with kEndOfTrack).
inline Bytes Track(const Bytes& events)
{
    return Cat({{'M', 'T', 'r', 'k'}, Be32(uint32_t(events.size())), events});
}

// A track chunk whose declared length counts only the first `counted` of its bytes,
// as a writer that leaves the end marker out of the length makes it.
inline Bytes TrackCounting(const Bytes& events, size_t counted)
{
    return Cat({{'M', 'T', 'r', 'k'}, Be32(uint32_t(counted)), events});
}

// A file of the given track chunks, as they are.
inline Bytes SmfOfChunks(uint16_t format, uint16_t division, std::initializer_list<Bytes> chunks)
{
    return Cat({{'M', 'T', 'h', 'd'}, Be32(6), Be16(format), Be16(uint16_t(chunks.size())), Be16(division),
                Cat(chunks)});
}

inline Bytes Smf(uint16_t format, uint16_t division, std::initializer_list<Bytes> trackEvents)
{
    Bytes out = Cat({{'M', 'T', 'h', 'd'}, Be32(6), Be16(format), Be16(uint16_t(trackEvents.size())),
                     Be16(division)});
    for (const Bytes& t : trackEvents) {
        Bytes chunk = Track(t);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// The image header for a division and a track length.
inline Bytes ImageHeader(uint16_t division, uint32_t length)
{
    return Cat({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1}, Be16(division), {'M', 'T', 'r', 'k'}, Be32(length)});
}

} // namespace tv::test
