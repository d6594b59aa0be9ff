#pragma once
// What every target needs: a game folder of its own in a temporary directory, message
// boxes that answer at once, and the state a reader may leave behind (close requests)
// cleared between inputs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::fuzz {

// Idempotent: the first call makes the folder, enters it and installs the answers.
void PrepareWorld();
// Message boxes that answer at once with their safest button (a close the program
// asks about is not confirmed); PrepareWorld installs them.
void InstallQuietBoxes();
// After each input.
void ResetAfterInput();

// Writes the bytes as the game file at gamePath (Windows form, below the game folder).
void PutGameFile(const std::string& gamePath, const uint8_t* data, size_t size);

// The input split: the first byte as a selector (0 when empty) and the rest.
struct cSplit {
    uint8_t nSelector = 0;
    const uint8_t* pData = nullptr;
    size_t nSize = 0;
};
cSplit Split(const uint8_t* data, size_t size);

} // namespace tv::fuzz
