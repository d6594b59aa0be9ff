#pragma once
// Whole-file reads and atomic writes of game files. Paths are game paths
// (Shift-JIS, backslashes, relative to the game folder) and go through the resolver.
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

enum class ReadResult { Ok, NotFound, Error };

// Reads the whole file. NotFound when no file resolves; Error on a read failure.
ReadResult ReadGameFile(const std::string& gamePath, std::vector<uint8_t>& out);

// Writes a temporary file beside the target, flushes it to disk and renames it over
// the target. On any failure the previous file is left untouched and false is returned.
// Refuses a path that would leave the game folder.
bool WriteGameFileAtomic(const std::string& gamePath, const void* data, size_t size);

} // namespace tv
