#pragma once
// Shift-JIS (code page 932) text: byte classes, cutting at character boundaries, and
// the conversions to and from UTF-8 used at the edges (file names, logs, windows).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

constexpr bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsSjisTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Byte length of the character starting at text[pos]: 2 for a lead byte followed by a
// trail byte, otherwise 1. pos must be below text.size().
size_t SjisCharLength(std::string_view text, size_t pos);

// The largest length <= maxBytes that does not split a double-byte character.
size_t SjisCutLength(std::string_view text, size_t maxBytes);

// Cuts text to at most maxBytes bytes, never inside a double-byte character.
void SjisTruncate(std::string& text, size_t maxBytes);

// Strict conversions: nullopt when the input is not valid in its encoding.
std::optional<std::string> SjisToUtf8(std::string_view sjis);
std::optional<std::string> Utf8ToSjis(std::string_view utf8);

// For display (logs, boxes): bytes that do not convert become U+FFFD / '?'.
std::string SjisToUtf8Lossy(std::string_view sjis);
std::string Utf8ToSjisLossy(std::string_view utf8);

// Strict UTF-8 decoding (no overlong forms, surrogates or values above U+10FFFF).
std::optional<std::u32string> DecodeUtf8(std::string_view utf8);

// Simple case folding for name comparison: ASCII, Latin-1, Greek, Cyrillic and the
// full-width Latin letters (the letters Shift-JIS can hold) map to lower case.
char32_t FoldCase(char32_t c);

} // namespace tv
