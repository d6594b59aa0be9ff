#pragma once
// Structure-aware mutation of stage-play inputs: the stage file of the input is read
// with the project's own records, its settings, definitions, flows, conditions and
// commands (types, parameters, parts, texts) are changed, duplicated, moved or
// dropped, and the stage is written again with the project's own writer. The session
// bytes before the stage (choices, input script) are changed too.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tv::fuzz {

// The stage-play input layout: byte 0 the session's choices, byte 1 the length n of
// the input script, n bytes of script, then the stage file.
struct cStagePlayInput {
    uint8_t nChoices = 0;
    std::vector<uint8_t> vScript;
    std::vector<uint8_t> vStage;
};
bool SplitStagePlayInput(const uint8_t* data, size_t size, cStagePlayInput& out);
std::vector<uint8_t> JoinStagePlayInput(const cStagePlayInput& in);

// One to a few structural changes of the input; false when its stage cannot be read
// (the caller mutates the bytes instead). The game's records (database, palettes)
// must be in place, as for play.
bool MutateStagePlayInput(std::vector<uint8_t>& input, std::mt19937& rng);

} // namespace tv::fuzz
