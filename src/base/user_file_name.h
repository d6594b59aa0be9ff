#pragma once
// Names of files the game writes from data it was given (a stage's title) or from
// another file's name (a kept copy): the name part must be one plain component inside
// its folder, and the whole name must fit the host's 255-byte component limit once
// converted to UTF-8.
#include <cstddef>
#include <string>

namespace tv {

inline constexpr size_t kHostComponentLimit = 255;

// False for "", ".", ".." and texts holding a single-byte '\' or '/' or a 0 byte.
bool IsPlainFileComponent(const std::string& name);

// UTF-8 byte length of a Shift-JIS text on disk (bytes that do not convert count as
// the three bytes of a replacement character).
size_t HostNameBytes(const std::string& sjis);

// Shortens stem at a character boundary until stem + tail takes at most
// kHostComponentLimit bytes on disk and at most maxSjisBytes bytes in Shift-JIS.
void FitFileComponent(std::string& stem, const std::string& tail, size_t maxSjisBytes);

} // namespace tv
