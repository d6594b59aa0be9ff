#include "sound_input/smf_reader.h"

#include <algorithm>
#include <queue>

#include "base/file_io.h"
#include "kernel/log.h"

namespace tv {

namespace {

// Larger files are refused: a music file is a few hundred kilobytes at most, and the
// event lists take several times the file's size.
constexpr size_t kMaxSmfFileSize = 32u << 20;

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// One source event; its data stays in the file's bytes.
struct sSmfEvent {
    uint64_t qwTime;
    uint32_t dwData;     // offset of the data bytes (after the status, after the type of a meta event)
    uint32_t dwLength;   // number of data bytes
    uint8_t byStatus;
    uint8_t byType;      // meta event type
};

// Bytes of data that follow a channel status; 0 for the statuses that carry a count.
int ShortDataSize(uint8_t status)
{
    if (status >= 0x80 && status <= 0xBF) return 2;
    if (status >= 0xC0 && status <= 0xDF) return 1;
    if (status >= 0xE0 && status <= 0xEF) return 2;
    return 0;
}

// Reads one event at pos, none of its bytes at or past limit; time and running are the
// track's absolute time and running status, carried on. False when the event runs
// past limit or cannot be read; then pos, time and running are left where they were.
// A meta or system-exclusive event leaves the running status of the channel messages
// as it was.
bool ReadEvent(const std::vector<uint8_t>& file, size_t& pos, size_t limit, uint64_t& time, uint8_t& running,
               sSmfEvent& ev)
{
    const uint8_t* base = file.data();
    const uint8_t* stop = base + limit;
    size_t at = pos;
    uint32_t delta = 0;
    size_t used = ReadVlq(base + at, stop, delta);
    if (used == 0) return false;
    at += used;
    if (at >= limit) return false;
    uint8_t status = base[at];
    uint8_t nextRunning = running;
    if (status & 0x80) {
        ++at;
        if (status < 0xF0) nextRunning = status;
    } else {
        status = running;
    }
    ev = sSmfEvent{time + delta, 0, 0, status, 0};
    if (int n = ShortDataSize(status)) {
        if (limit - at < static_cast<size_t>(n)) return false;
        ev.dwData = static_cast<uint32_t>(at);
        ev.dwLength = static_cast<uint32_t>(n);
        at += static_cast<size_t>(n);
    } else if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
        if (status == 0xFF) {
            if (at >= limit) return false;
            ev.byType = base[at++];
        }
        uint32_t count = 0;
        used = ReadVlq(base + at, stop, count);
        if (used == 0) return false;
        at += used;
        if (limit - at < count) return false;
        ev.dwData = static_cast<uint32_t>(at);
        ev.dwLength = count;
        at += count;
    } else {
        return false;   // no status yet, or a status that has no place in a file
    }
    pos = at;
    time = ev.qwTime;
    running = nextRunning;
    return true;
}

bool IsEndOfTrack(const sSmfEvent& ev) { return ev.byStatus == 0xFF && ev.byType == 0x2F; }

// Reads one track from pos up to its end (the byte after its last). The track ends at
// its end-of-track event or, without one, at its last event; false when an event runs
// past the end or cannot be read. One event may: an end-of-track event (FF 2F 00) that
// begins inside the track or right at its end and runs on past it, inside the file.
// Such a track was written with a length that leaves out its end marker, and the
// marker still says when the track ends. On success pos is just after the last event
// read and endMarker says whether that was the end-of-track event.
bool ReadTrack(const std::vector<uint8_t>& file, size_t& pos, size_t end, std::vector<sSmfEvent>& events,
               uint64_t& endTime, bool& endMarker)
{
    endMarker = false;
    uint64_t time = 0;
    uint8_t running = 0;
    for (;;) {
        sSmfEvent ev{};
        if (pos < end && ReadEvent(file, pos, end, time, running, ev)) {
            if (IsEndOfTrack(ev)) break;
            events.push_back(ev);
            endTime = time;
            continue;
        }
        const size_t at = pos;
        if (ReadEvent(file, pos, file.size(), time, running, ev) && IsEndOfTrack(ev) && ev.dwLength == 0) break;
        pos = at;
        return at == end;   // at its end the track ended there; before it an event was cut
    }
    endTime = time;   // end of track: not kept
    endMarker = true;
    return true;
}

void WriteEvent(std::vector<uint8_t>& out, const std::vector<uint8_t>& file, const sSmfEvent& ev)
{
    out.push_back(ev.byStatus);
    if (ev.byStatus == 0xFF) out.push_back(ev.byType);
    if (ev.byStatus == 0xF0 || ev.byStatus == 0xF7 || ev.byStatus == 0xFF)
        WriteVlq(out, ev.dwLength);
    out.insert(out.end(), file.begin() + ev.dwData, file.begin() + ev.dwData + ev.dwLength);
}

} // namespace

size_t ReadVlq(const uint8_t* bytes, const uint8_t* end, uint32_t& value)
{
    value = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (bytes + i >= end) return 0;
        uint8_t b = bytes[i];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return i + 1;
    }
    return 0;
}

size_t WriteVlq(std::vector<uint8_t>& out, uint32_t value)
{
    if (value > kVlqMax) return 0;
    uint8_t groups[4];
    size_t n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    for (size_t i = n; i-- > 0;) out.push_back(static_cast<uint8_t>(groups[i] | (i ? 0x80 : 0)));
    return n;
}

cSmfData::cSmfData(const std::string& fileName) { Load(fileName); }

uint16_t cSmfData::TimeDivision() const
{
    return m_Image.size() >= kSmfImageHeader ? Be16(m_Image.data() + 12) : 0;
}

bool cSmfData::Load(const std::string& fileName)
{
    m_strFile = fileName;
    m_Image.clear();
    std::vector<uint8_t> file;
    if (ReadGameFile(fileName, file) != ReadResult::Ok) {
        AppendReportLogErr("Midi %s Create ファイルが開けません", m_strFile.c_str());
        return false;
    }
    return Parse(file);
}

bool cSmfData::Parse(const std::vector<uint8_t>& file)
{
    m_Image.clear();
    const char* name = m_strFile.c_str();
    const uint8_t* p = file.data();
    if (file.size() < 4 || Be32(p) != 0x4D546864) {   // "MThd"
        AppendReportLogErr("Midi %s Init 標準MIDIでない(4)", name);
        return false;
    }
    if (file.size() < 8 || Be32(p + 4) != 6) {
        AppendReportLogErr("Midi %s Init 標準MIDIでない(6)", name);
        return false;
    }
    if (file.size() < 14) {
        AppendReportLogErr("Midi %s Init ヘッダが途中で終わっている", name);
        return false;
    }
    uint16_t format = Be16(p + 8);
    if (format == 2) {
        AppendReportLogErr("Midi %s Init 対応フォーマットが2でない", name);
        return false;
    }
    if (format > 2) {
        AppendReportLogErr("Midi %s Init 対応フォーマットが0または1でない", name);
        return false;
    }
    if (file.size() < 18 || Be32(p + 14) != 0x4D54726B) {   // "MTrk"
        AppendReportLogErr("Midi %s Init 標準MIDIでない(4)", name);
        return false;
    }
    if (file.size() > kMaxSmfFileSize) {
        AppendReportLogErr("Midi %s Init ファイルが大きすぎる", name);
        return false;
    }
    return BuildImage(file);
}

bool cSmfData::BuildImage(const std::vector<uint8_t>& file)
{
    const char* name = m_strFile.c_str();
    const size_t trackCount = Be16(file.data() + 10);
    std::vector<std::vector<sSmfEvent>> tracks(trackCount);
    uint64_t lastEnd = 0;
    size_t pos = 14;
    for (size_t t = 0; t < trackCount; ++t) {
        if (file.size() - pos < 8) {
            AppendReportLogErr("Midi %s Init トラック%zuがない", name, t + 1);
            return false;
        }
        // A track ends at its declared length, or after an end marker read on past it.
        // A length beyond the file is believed only as far as an end-of-track event:
        // without one the file was cut short.
        const size_t declared = Be32(file.data() + pos + 4);
        pos += 8;
        const bool inFile = declared <= file.size() - pos;
        const size_t end = inFile ? pos + declared : file.size();
        uint64_t endTime = 0;
        bool endMarker = false;
        if (!ReadTrack(file, pos, end, tracks[t], endTime, endMarker) || (!inFile && !endMarker)) {
            AppendReportLogErr("Midi %s Init トラック%zuが壊れている", name, t + 1);
            return false;
        }
        if (inFile) pos = std::max(pos, end);   // the next track follows its end marker
        if (endTime > lastEnd) lastEnd = endTime;
    }

    std::vector<uint8_t> image = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                  file[12], file[13], 'M', 'T', 'r', 'k', 0, 0, 0, 0};
    image.reserve(file.size() + 64);

    // Merge by time; on equal times the lower track first, and a track's own order kept.
    using tHead = std::pair<uint64_t, size_t>;   // (time, track)
    std::priority_queue<tHead, std::vector<tHead>, std::greater<tHead>> heads;
    std::vector<size_t> next(trackCount, 0);
    for (size_t t = 0; t < trackCount; ++t)
        if (!tracks[t].empty()) heads.push({tracks[t][0].qwTime, t});
    uint64_t prev = 0;
    while (!heads.empty()) {
        size_t t = heads.top().second;
        heads.pop();
        const sSmfEvent& ev = tracks[t][next[t]++];
        if (WriteVlq(image, static_cast<uint32_t>(std::min<uint64_t>(ev.qwTime - prev, kVlqMax + 1ull))) == 0) {
            AppendReportLogErr("Midi %s Init イベントの間隔が長すぎる", name);
            return false;
        }
        prev = ev.qwTime;
        WriteEvent(image, file, ev);
        if (next[t] < tracks[t].size()) heads.push({tracks[t][next[t]].qwTime, t});
    }
    if (WriteVlq(image, static_cast<uint32_t>(std::min<uint64_t>(lastEnd - prev, kVlqMax + 1ull))) == 0) {
        AppendReportLogErr("Midi %s Init イベントの間隔が長すぎる", name);
        return false;
    }
    image.insert(image.end(), {0xFF, 0x2F, 0x00});

    uint32_t length = static_cast<uint32_t>(image.size() - kSmfImageHeader);
    image[18] = static_cast<uint8_t>(length >> 24);
    image[19] = static_cast<uint8_t>(length >> 16);
    image[20] = static_cast<uint8_t>(length >> 8);
    image[21] = static_cast<uint8_t>(length);
    m_Image = std::move(image);
    return true;
}

} // namespace tv
