#pragma once
// Ogg Vorbis encoding of mono or multi-channel samples, for the programs that make data: the demo game's
// music, the Ogg tests and the fuzzers' seed files. Deterministic for one library build
// (a fixed stream serial, no comments).
#include <cstdint>
#include <vector>

namespace tv::tools {

// Samples in [-1, 1] at `rate` Hz, variable bit rate of the given quality (-0.1..1).
// Empty when the encoder refuses the settings.
std::vector<uint8_t> EncodeOggVorbisMono(const std::vector<float>& pcm, int rate, float quality, int serial);
// One vector of samples per channel, all of the same length, in Vorbis channel order.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<std::vector<float>>& channels, int rate, float quality,
                                     int serial);

} // namespace tv::tools
