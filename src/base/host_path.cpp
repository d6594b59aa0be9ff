/*
 * Turns Shift-JIS game paths into host paths and back. A lookup splits the path into components
 * and walks down from the root, trying the exact UTF-8 name first and searching the folder's
 * listing only when that fails. Listings sit in a cache shared by all threads and checked against
 * the folder's stat data on each use, while the root has a lock of its own. Names found on disk
 * take the reverse conversion when a folder is listed or a host path is mapped back. Changing the
 * root or creating a folder through this code empties the cache.
 */
#include "base/host_path.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <time.h>
#include <unordered_map>

#include "base/file_io.h"
#include "base/sjis.h"

namespace tv {
namespace {

std::mutex s_RootMutex;
std::string s_strRoot;   // empty: the working directory

struct cDirEntry {
    // Kept unconverted because FindEntry hands it back for building the host path, which must
    // match the disk byte for byte.
    std::string m_strName;                  // bytes as on disk
    std::optional<std::u32string> m_Key;    // folded characters, when the name decodes
};

// Device and inode are kept beside the time stamp so that another folder put at the same path is
// noticed even if its stamp is equal.
struct cListing {
    timespec m_Mtime{};
    ino_t m_Ino = 0;
    dev_t m_Dev = 0;
    std::vector<cDirEntry> m_Entries;       // sorted by name bytes
};

// Listings are only kept when the folder was last changed well before they were read:
// the kernel stamps folders with a coarse clock, so a change in the same tick as the
// read would otherwise leave the stamp equal and the listing stale.
constexpr long kStableSeconds = 2;

std::mutex s_CacheMutex;
// Keyed by the folder's path text as the lookup built it, so a relative key is only meaningful for
// the current working directory.
std::unordered_map<std::string, cListing> s_Cache;

// Takes an optional so that a failed decode passes straight through as "no key".
std::optional<std::u32string> FoldedKey(std::optional<std::u32string> chars)
{
    if (!chars) return std::nullopt;
    for (char32_t& c : *chars) c = FoldCase(c);
    return chars;
}

// Characters of a name found on disk: UTF-8, else raw Shift-JIS bytes.
std::optional<std::u32string> DiskNameKey(const std::string& name)
{
    // UTF-8 has to be tried first: the bytes of many UTF-8 names would also pass as Shift-JIS and
    // give a key of wrong characters.
    if (auto chars = DecodeUtf8(name)) return FoldedKey(std::move(chars));
    if (auto utf8 = SjisToUtf8(name)) return FoldedKey(DecodeUtf8(*utf8));
    return std::nullopt;
}

std::optional<std::u32string> SjisNameKey(const std::string& sjis)
{
    auto utf8 = SjisToUtf8(sjis);
    if (!utf8) return std::nullopt;
    return FoldedKey(DecodeUtf8(*utf8));
}

std::string ListingDir(const std::string& hostDir) { return hostDir.empty() ? "." : hostDir; }

bool ReadListing(const std::string& dir, cListing& listing)
{
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    listing.m_Entries.clear();
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        cDirEntry entry;
        entry.m_Key = DiskNameKey(name);
        entry.m_strName = std::move(name);
        listing.m_Entries.push_back(std::move(entry));
    }
    closedir(d);
    // readdir promises no order. Sorting makes the choice between case twins repeatable: with
    // "A.txt" and "a.txt" on disk, a request for "a.TXT" gets "A.txt", since 0x41 sorts before
    // 0x61.
    std::sort(listing.m_Entries.begin(), listing.m_Entries.end(),
              [](const cDirEntry& a, const cDirEntry& b) { return a.m_strName < b.m_strName; });
    return true;
}

// Runs fn on the (cached) listing of a host folder under the cache lock. False when the
// folder cannot be read.
template <class Fn>
bool WithListing(const std::string& hostDir, Fn fn)
{
    std::string dir = ListingDir(hostDir);
    struct stat st;
    // The stamp is taken before the folder is read. A change between the two leaves the older
    // stamp on the listing, so the next lookup sees a mismatch and reads again.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Held while fn runs, and not recursive: fn must not resolve paths or call
    // InvalidatePathCache, or it would deadlock.
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    auto it = s_Cache.find(dir);
    if (it != s_Cache.end() && it->second.m_Ino == st.st_ino && it->second.m_Dev == st.st_dev &&
        it->second.m_Mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.m_Mtime.tv_nsec == st.st_mtim.tv_nsec) {
        fn(it->second);
        return true;
    }
    cListing listing;
    if (!ReadListing(dir, listing)) return false;
    listing.m_Mtime = st.st_mtim;
    listing.m_Ino = st.st_ino;
    listing.m_Dev = st.st_dev;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    fn(listing);
    // A folder stamped at second 100 and read at 101 is used once and not kept; read at 102 it is
    // cached. In the first case an older listing of that folder is dropped as well.
    if (now.tv_sec - st.st_mtim.tv_sec >= kStableSeconds)
        s_Cache[dir] = std::move(listing);
    else if (it != s_Cache.end())
        s_Cache.erase(it);
    return true;
}

// The entry of hostDir that names the Shift-JIS component sjis: its raw bytes first,
// else the first (in sorted order) whose folded characters match.
std::optional<std::string> FindEntry(const std::string& hostDir, const std::string& sjis)
{
    auto key = SjisNameKey(sjis);
    std::optional<std::string> found;
    // An unreadable folder leaves found empty, the same answer as no match. The raw-byte pass
    // covers the whole listing before any folded match is considered, so an exact name wins
    // wherever it sorts.
    WithListing(hostDir, [&](const cListing& listing) {
        for (const cDirEntry& e : listing.m_Entries)
            if (e.m_strName == sjis) {
                found = e.m_strName;
                return;
            }
        if (!key) return;
        for (const cDirEntry& e : listing.m_Entries)
            if (e.m_Key && *e.m_Key == *key) {
                found = e.m_strName;
                return;
            }
    });
    return found;
}

std::string JoinHost(const std::string& base, const std::string& name)
{
    // An empty base stands for the working directory; adding a slash to it would make the path
    // absolute.
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

struct cSplitPath {
    bool m_bRooted = false;                 // starts with a separator
    std::vector<std::string> m_Parts;       // non-empty components, in order
};

cSplitPath SplitGamePath(const std::string& path)
{
    cSplitPath split;
    std::string part;
    size_t pos = 0;
    while (pos < path.size()) {
        // A two-byte character may have 0x5C, the backslash, as its second byte, as in 0x95 0x5C.
        // It comes with length 2 and so stays inside the component.
        size_t len = SjisCharLength(path, pos);
        char c = path[pos];
        if (len == 1 && (c == '\\' || c == '/')) {
            if (pos == 0) split.m_bRooted = true;
            if (!part.empty()) split.m_Parts.push_back(std::move(part));
            // A moved-from string has unspecified content, so it is cleared before the next
            // component is gathered. Empty components vanish: "\a\\b" gives rooted, "a", "b".
            part.clear();
        } else {
            part.append(path, pos, len);
        }
        pos += len;
    }
    if (!part.empty()) split.m_Parts.push_back(std::move(part));
    return split;
}

bool IsDriveLetter(const std::string& part)
{
    // Looks at the first two bytes only, so "C:" and "C:save.dat" both match.
    return part.size() >= 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

std::string RootCopy()
{
    // Returns a copy so that no caller holds the root lock during disk access.
    std::lock_guard<std::mutex> lock(s_RootMutex);
    return s_strRoot;
}

std::optional<std::string> Resolve(const std::string& gamePath, bool forWrite)
{
    // The system calls take C strings and would stop at the zero byte, acting on a shorter path
    // than the one checked here.
    if (gamePath.find('\0') != std::string::npos) return std::nullopt;
    cSplitPath split = SplitGamePath(gamePath);
    if (forWrite) {
        if (split.m_bRooted) return std::nullopt;
        if (!split.m_Parts.empty() && IsDriveLetter(split.m_Parts[0])) return std::nullopt;
        bool named = false;   // a write needs a name, not the game folder itself
        for (const std::string& part : split.m_Parts) {
            if (part == "..") return std::nullopt;
            if (part != ".") named = true;
        }
        if (!named) return std::nullopt;
    }
    // For reads, a rooted path starts at the host's "/" and not at the game folder.
    std::string cur = split.m_bRooted ? "/" : RootCopy();
    bool missing = false;   // once a component is missing, nothing below it exists
    for (const std::string& part : split.m_Parts) {
        if (part == ".") continue;
        if (part == "..") {
            cur = JoinHost(cur, "..");
            continue;
        }
        auto utf8 = SjisToUtf8(part);
        if (!utf8) return std::nullopt;
        std::string candidate = JoinHost(cur, *utf8);
        if (!missing) {
            struct stat st;
            // lstat makes a link count as present even when its target is gone. A hit here also
            // spares reading the folder.
            if (lstat(candidate.c_str(), &st) == 0) {
                cur = std::move(candidate);
                continue;
            }
            // With "User_Data" on disk, "user_data\new.dat" continues in "User_Data", and if no
            // entry matches the last part, ends as "User_Data/new.dat".
            if (auto entry = FindEntry(cur, part)) {
                cur = JoinHost(cur, *entry);
                continue;
            }
            missing = true;
        }
        cur = std::move(candidate);
    }
    // Happens when the root is empty and no component added anything, as for "" or ".\".
    if (cur.empty()) cur = ".";
    return cur;
}

// Shift-JIS form of a name found on disk: converted from UTF-8, else its own bytes when
// they are valid Shift-JIS.
std::optional<std::string> DiskNameToSjis(const std::string& name)
{
    // A UTF-8 name without a Shift-JIS form is dropped, not reread as raw bytes: C3 A9 is one
    // letter in UTF-8 but two half-width katakana in Shift-JIS.
    if (DecodeUtf8(name)) {
        if (auto sjis = Utf8ToSjis(name)) return sjis;
        return std::nullopt;
    }
    if (SjisToUtf8(name)) return name;
    return std::nullopt;
}

} // namespace

void SetGameRoot(const std::string& hostDir)
{
    {
        std::lock_guard<std::mutex> lock(s_RootMutex);
        s_strRoot = hostDir;
    }
    // Called after the root lock is released, so the two locks are never held together.
    InvalidatePathCache();
}

const std::string& GameRoot()
{
    std::lock_guard<std::mutex> lock(s_RootMutex);
    return s_strRoot;
}

std::optional<std::string> HostPath(const std::string& gamePath) { return Resolve(gamePath, false); }

std::optional<std::string> HostPathForWrite(const std::string& gamePath)
{
    return Resolve(gamePath, true);
}

bool GameFileExists(const std::string& gamePath)
{
    auto host = HostPath(gamePath);
    struct stat st;
    // HostPath also answers for files that do not exist, so the stat decides. It follows links:
    // one to a regular file counts, a dangling one does not.
    return host && stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool GameDirectoryExists(const std::string& gamePath)
{
    auto host = HostPath(gamePath);
    struct stat st;
    return host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateGameDirectory(const std::string& gamePath)
{
    auto host = HostPathForWrite(gamePath);
    if (!host) return false;
    std::error_code ec;
    std::filesystem::create_directories(*host, ec);
    InvalidatePathCache();
    // The outcome is judged by what is on disk, so a folder that was already there counts as
    // success.
    return std::filesystem::is_directory(*host, ec);
}

void InvalidatePathCache()
{
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    s_Cache.clear();
}

std::optional<std::string> AbsoluteGameRoot()
{
    std::error_code ec;
    std::string root = RootCopy();
    auto abs = std::filesystem::absolute(root.empty() ? std::string(".") : root, ec);
    if (ec) return std::nullopt;
    // Normalising keeps a final slash: "/g/data/." becomes "/g/data/" and is cut to "/g/data". The
    // length test below leaves "/" itself whole.
    std::string text = abs.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::optional<std::string> GamePathFromHost(const std::string& hostPath)
{
    auto root = AbsoluteGameRoot();
    if (!root) return std::nullopt;
    std::error_code ec;
    auto abs = std::filesystem::absolute(hostPath, ec);
    if (ec) return std::nullopt;
    // Purely textual, so the file need not exist. With root "/g", "/g/data/a.txt" gives
    // "data\a.txt", "/g" gives an empty string, and "/h/x" gives "..\h\x", which HostPathForWrite
    // refuses.
    auto rel = abs.lexically_normal().lexically_relative(*root);
    if (rel.empty()) return std::nullopt;
    std::string out;
    for (const auto& part : rel) {
        std::string name = part.string();
        if (name.empty() || name == ".") continue;
        auto sjis = DiskNameToSjis(name);
        if (!sjis) return std::nullopt;
        if (!out.empty()) out += '\\';
        out += *sjis;
    }
    return out;
}

std::vector<std::string> ListGameDirectory(const std::string& gameDir)
{
    std::vector<std::string> names;
    auto host = HostPath(gameDir);
    if (!host) return names;
    WithListing(*host, [&](const cListing& listing) {
        for (const cDirEntry& e : listing.m_Entries) {
            if (IsWriteTemporaryName(e.m_strName)) continue;   // a write under way or interrupted
            if (auto sjis = DiskNameToSjis(e.m_strName)) names.push_back(std::move(*sjis));
        }
    });
    // Sorted again because the listing is ordered by bytes on disk, and UTF-8 order differs from
    // Shift-JIS order.
    std::sort(names.begin(), names.end());
    return names;
}

bool GameNamesEqual(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    auto ka = SjisNameKey(a);
    auto kb = SjisNameKey(b);
    // Names that do not decode have no key, so they are equal only when their bytes are.
    return ka && kb && *ka == *kb;
}

bool IsAbsoluteGamePath(const std::string& gamePath)
{
    if (gamePath.empty()) return false;
    if (gamePath[0] == '\\' || gamePath[0] == '/') return true;
    return IsDriveLetter(gamePath);
}

} // namespace tv
