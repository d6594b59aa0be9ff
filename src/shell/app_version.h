#pragma once
// The version text of the program: its data version, in decimal.
#include <array>
#include <cstddef>
#include <cstdint>

#include "records/record_stream.h"

namespace tv {

namespace version_detail {
constexpr size_t DigitCount(uint32_t v) { return v < 10 ? 1 : 1 + DigitCount(v / 10); }
template <uint32_t V>
constexpr std::array<char, DigitCount(V) + 1> DecimalText()
{
    std::array<char, DigitCount(V) + 1> text{};
    uint32_t v = V;
    for (size_t i = DigitCount(V); i-- > 0; v /= 10) text[i] = static_cast<char>('0' + v % 10);
    return text;
}
inline constexpr auto kVersionDigits = DecimalText<g_DataVersion>();
} // namespace version_detail

inline constexpr const char* kAppVersionText = version_detail::kVersionDigits.data();

} // namespace tv
