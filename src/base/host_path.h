#pragma once
// Game paths are Windows-style: Shift-JIS bytes, '\' separators, relative to the game
// folder (the working directory). This resolver turns them into host paths: it splits
// on '\' and '/' only at single-byte positions, converts to UTF-8, matches each
// component case-insensitively against the folder's entries (cached), and falls back
// to raw Shift-JIS names found on disk.
#include <optional>
#include <string>
#include <vector>

namespace tv {

// The host folder all game paths are relative to (default: the working directory).
void SetGameRoot(const std::string& hostDir);
const std::string& GameRoot();

// Host path of an existing file or folder, or of where it would be (the resolved
// parents plus the last component converted). nullopt when the text is not valid
// Shift-JIS.
std::optional<std::string> HostPath(const std::string& gamePath);

// As HostPath, but refuses (nullopt) a path that would leave the game folder:
// absolute paths, drive letters, ".." components. An existing case variant of a
// component is reused, so "User_Data" never gains a twin "user_data".
std::optional<std::string> HostPathForWrite(const std::string& gamePath);

bool GameFileExists(const std::string& gamePath);     // a regular file
bool GameDirectoryExists(const std::string& gamePath);
bool CreateGameDirectory(const std::string& gamePath); // true when it exists afterwards

// Our own writes call this so cached folder listings stay true.
void InvalidatePathCache();

// A host path (UTF-8) turned into a game path relative to the game root, with '\'
// separators and no ".\" prefix; nullopt when it has no Shift-JIS form.
std::optional<std::string> GamePathFromHost(const std::string& hostPath);

// The names (Shift-JIS) in a game folder, in sorted order; names on disk that have no
// Shift-JIS form and the temporaries of file writes are left out. Empty when the
// folder does not exist.
std::vector<std::string> ListGameDirectory(const std::string& gameDir);

// Whether two Shift-JIS names are the same name to the resolver (case-insensitive on
// the decoded characters).
bool GameNamesEqual(const std::string& a, const std::string& b);

// True for "\x", "/x" and "C:..." forms: paths that do not start at the game folder.
bool IsAbsoluteGamePath(const std::string& gamePath);

// The game root as an absolute, normalised host path (UTF-8); nullopt when the
// working directory cannot be read.
std::optional<std::string> AbsoluteGameRoot();

} // namespace tv
