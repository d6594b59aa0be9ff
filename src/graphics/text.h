#pragma once
// Shift-JIS character counting for the fixed-grid text layout: every character,
// half-width or full-width, takes one cell; "\n" ends a line; byte 0 ends the text.
#include <cstddef>

namespace tv {

// Bytes before the first "\n" or the end.
int LineLength(const char* text);

// Characters of a text: a lead byte followed by a trail byte counts 1, "\n" counts 0,
// every other byte 1 (a lead byte before the end is a single-byte character).
int CountChars(const char* text);

// 1 when p[0] is a lead byte and p[1] a trail byte.
int IsDBCS(const char* p);

// Copies text into a buffer of `size` bytes, cut at a character boundary so that it
// always ends in 0 (the fixed formatting buffers of the text routines).
void CopyTextBounded(char* dst, size_t size, const char* text);

} // namespace tv
