#include "sound_input/wav_reader.h"

#include <cstring>

#include "base/file_io.h"
#include "kernel/log.h"

namespace tv {

namespace {

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct sChunk {
    size_t uBody = 0;    // offset of the chunk's data
    uint32_t uSize = 0;  // the size the chunk claims
};

// Looks for a chunk with the id among the chunks from begin to end (word-aligned, as
// RIFF pads odd sizes). next is where the search after this chunk goes on.
bool FindChunk(const std::vector<uint8_t>& b, size_t begin, size_t end, const char* id, sChunk& out, size_t& next)
{
    size_t at = begin;
    while (at + 8 <= end) {
        uint32_t size = U32(&b[at + 4]);
        if (std::memcmp(&b[at], id, 4) == 0) {
            out.uBody = at + 8;
            out.uSize = size;
            uint64_t after = static_cast<uint64_t>(at) + 8 + size + (size & 1);
            next = after > end ? end : static_cast<size_t>(after);
            return true;
        }
        uint64_t after = static_cast<uint64_t>(at) + 8 + size + (size & 1);
        if (after > end) return false;
        at = static_cast<size_t>(after);
    }
    return false;
}

// The RIFF chunk of form WAVE among the file's top-level chunks: its sub-chunks lie
// from begin to end (the claimed size, cut at the end of the file).
bool FindWaveForm(const std::vector<uint8_t>& b, size_t& begin, size_t& end)
{
    size_t at = 0;
    while (at + 12 <= b.size()) {
        uint32_t size = U32(&b[at + 4]);
        uint64_t after = static_cast<uint64_t>(at) + 8 + size + (size & 1);
        if (std::memcmp(&b[at], "RIFF", 4) == 0 && std::memcmp(&b[at + 8], "WAVE", 4) == 0) {
            begin = at + 12;
            uint64_t claimed = static_cast<uint64_t>(at) + 8 + size;
            end = claimed > b.size() ? b.size() : static_cast<size_t>(claimed);
            return size >= 4;
        }
        if (after > b.size()) return false;
        at = static_cast<size_t>(after);
    }
    return false;
}

void Unsupported(const std::string& name)
{
    AppendReportLogErr("%s の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。",
                       name.c_str());
}

} // namespace

int ParseWave(const std::string& name, const std::vector<uint8_t>& bytes, sWaveData& out)
{
    out = sWaveData{};
    size_t begin = 0, end = 0;
    if (!FindWaveForm(bytes, begin, end)) {
        AppendReportLogErr("%s の読み込みに失敗しました…\n不正なファイルです。", name.c_str());
        return 0;
    }
    sChunk fmt;
    size_t afterFmt = 0;
    if (!FindChunk(bytes, begin, end, "fmt ", fmt, afterFmt)) return 0;
    // The format structure holds 18 bytes; a larger chunk is an extended format, a
    // chunk cut by the end of the file a short read. Fewer than 16 bytes cannot hold
    // the PCM fields.
    if (fmt.uSize >= 19 || fmt.uSize < 16 || fmt.uBody + fmt.uSize > end) {
        Unsupported(name);
        return 0;
    }
    const uint8_t* f = &bytes[fmt.uBody];
    sWaveData w;
    w.wFormatTag = U16(f);
    w.nChannels = U16(f + 2);
    w.nSamplesPerSec = U32(f + 4);
    w.nAvgBytesPerSec = U32(f + 8);
    w.nBlockAlign = U16(f + 12);
    w.wBitsPerSample = U16(f + 14);
    if (w.wFormatTag != 1) {
        AppendReportLogErr("%s の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。",
                           name.c_str());
        return 0;
    }
    // What the mixer plays: 8- or 16-bit, mono or stereo, a sane rate, a block size
    // that matches.
    bool playable = (w.nChannels == 1 || w.nChannels == 2) && (w.wBitsPerSample == 8 || w.wBitsPerSample == 16) &&
                    w.nSamplesPerSec >= 1000 && w.nSamplesPerSec <= 192000 &&
                    w.nBlockAlign == w.nChannels * w.wBitsPerSample / 8;
    if (!playable) {
        Unsupported(name);
        return 0;
    }
    sChunk data;
    size_t afterData = 0;
    if (!FindChunk(bytes, afterFmt, end, "data", data, afterData) || data.uSize == 0) return 0;
    size_t present = end - data.uBody;
    size_t size = data.uSize;
    if (size > present) {
        AppendReportLogErr("%s: the data chunk claims %u bytes, %u are present", name.c_str(),
                           static_cast<unsigned>(size), static_cast<unsigned>(present));
        size = present;
    }
    size -= size % w.nBlockAlign;
    if (size == 0) return 0;
    w.vData.assign(bytes.begin() + static_cast<std::ptrdiff_t>(data.uBody),
                   bytes.begin() + static_cast<std::ptrdiff_t>(data.uBody + size));
    out = std::move(w);
    return 1;
}

int DSReadWave(const std::string& gamePath, sWaveData& out)
{
    out = sWaveData{};
    std::vector<uint8_t> bytes;
    if (ReadGameFile(gamePath, bytes) != ReadResult::Ok) return 0;
    return ParseWave(gamePath, bytes, out);
}

void DSFreeWave(sWaveData& wave)
{
    wave = sWaveData{};
}

} // namespace tv
