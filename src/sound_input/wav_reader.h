#pragma once
// The wav reader of the sound table: a RIFF file of form WAVE with a PCM format chunk
// and a data chunk after it. Every size is checked against the bytes present; a file
// that cannot be played gets its message in the logs and no data.
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

struct sWaveData {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    std::vector<uint8_t> vData;   // whole sample frames
};

// 1 with the format and the samples of the game file, else 0 (out is left empty).
int DSReadWave(const std::string& gamePath, sWaveData& out);
// The same on bytes already in memory; name is only for the messages.
int ParseWave(const std::string& name, const std::vector<uint8_t>& bytes, sWaveData& out);
void DSFreeWave(sWaveData& wave);

} // namespace tv
