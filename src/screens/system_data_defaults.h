#pragma once
// The font faces a game can name by number (the system data's m_nFontFace), and
// the default texts of the system data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

inline constexpr size_t kFontFaceCount = 123;

// The face names by number; the last entry is empty.
extern const char* const kFontFaceNames[kFontFaceCount];

// Fills the table that start-up picks the text fonts' face from.
void BuildFontNameTable(std::vector<std::string>& table);

// The face name of a font number; empty for the last entry and for a number
// outside the table, so a hostile System.dat cannot reach past it.
std::string FontFaceName(int32_t index);

// The 29 system texts of a new game, by index.
extern const char* const kDefaultSystemTexts[29];

} // namespace tv
