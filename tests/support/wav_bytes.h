#pragma once
// Small PCM wav files built in memory for sound tests.
#include <cstdint>
#include <string>

#include "platform/audio/mixer.h"

namespace tv::test {

// A 16-bit mono wav of frames samples of one value at the mixer's rate.
inline std::string MonoWav16(int16_t value, int frames)
{
    auto put = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string fmt, data;
    put(fmt, 1, 2);
    put(fmt, 1, 2);
    put(fmt, kMixRate, 4);
    put(fmt, kMixRate * 2, 4);
    put(fmt, 2, 2);
    put(fmt, 16, 2);
    for (int i = 0; i < frames; ++i) put(data, static_cast<uint16_t>(value), 2);
    std::string file = "RIFF";
    put(file, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size()), 4);
    file += "WAVEfmt ";
    put(file, static_cast<uint32_t>(fmt.size()), 4);
    file += fmt + "data";
    put(file, static_cast<uint32_t>(data.size()), 4);
    return file + data;
}

} // namespace tv::test
