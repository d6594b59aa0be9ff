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
// the target. On any failure the previous file is left untouched and false is returned,
// errno saying why.
// Refuses a path that would leave the game folder. The temporary has a short name of
// its own (".tvtmp" + process id + "_" + a counter), so any name that fits the folder
// can be written.
bool WriteGameFileAtomic(const std::string& gamePath, const void* data, size_t size);

// Writes a new file that must not exist yet, flushed to disk. False, errno saying why,
// when a file of that name (in any case) is there already (EEXIST) or the write fails;
// a file left half written is removed. Refuses paths that would leave the game folder.
bool CreateGameFileExclusive(const std::string& gamePath, const void* data, size_t size);

// Removes one regular game file; false when there was none or it stays.
bool RemoveGameFile(const std::string& gamePath);

// Whether a file name on disk is a temporary of WriteGameFileAtomic: the short form,
// or the "<target>.tmp<pid>_<n>" form earlier builds wrote.
bool IsWriteTemporaryName(const std::string& hostName);

// Removes the temporaries that interrupted writes left in one game folder (only
// regular files named as IsWriteTemporaryName says). Call it while no write of this
// program can be under way there. Returns how many were removed.
int RemoveStaleWriteTemporaries(const std::string& gameFolder);

} // namespace tv
