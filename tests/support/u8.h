#pragma once
// UTF-8 literals as std::string (u8"" literals are char8_t arrays in C++20).
#include <string>

namespace tv::test {
inline std::string U8(const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); }
} // namespace tv::test
