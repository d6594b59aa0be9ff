/*
 * Reads, replaces, creates and removes game files with POSIX calls, once HostPath or
 * HostPathForWrite has turned the game path into a host path. A replacement goes whole into a
 * temporary in the target's folder, is flushed, and is then renamed over the target, so the old
 * content stays until the new is complete. Changes to the folder are followed by
 * InvalidatePathCache. Temporaries left behind are recognised by name and swept.
 */
#include "base/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/host_path.h"

namespace tv {
namespace {

// Shared by all threads: fetch_add hands each attempt its own number, and the process id in the
// name separates processes.
std::atomic<unsigned> s_TempCounter{0};

constexpr const char* kTempPrefix = ".tvtmp";
constexpr const char* kOldTempMark = ".tmp";
// A stale temporary of an earlier run with the same process id is stepped over.
constexpr int kTempNameTries = 64;

// digits '_' digits from `from` to the end.
bool IsCounterPair(const std::string& name, size_t from)
{
    // "12_3" passes; "_3" and "12_" lack a side, and "1_2_3" fails because its second bar is no
    // digit.
    const size_t bar = name.find('_', from);
    if (bar == std::string::npos || bar == from || bar + 1 == name.size()) return false;
    for (size_t i = from; i < name.size(); ++i)
        if (i != bar && (name[i] < '0' || name[i] > '9')) return false;
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    // write may take only part of the data, so the loop advances by what was taken. An interrupted
    // call is simply repeated.
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& hostPath)
{
    // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return hostPath.substr(0, slash);
}

// Writes all of data to the new file fd, flushes it to disk and closes it: 0, or the
// errno of the first step that failed (the descriptor is closed either way).
int WriteFlushClose(int fd, const void* data, size_t size)
{
    int error = 0;
    if (!WriteAll(fd, static_cast<const uint8_t*>(data), size) || fsync(fd) != 0) error = errno != 0 ? errno : EIO;
    // A failing close counts too, but does not replace an earlier error. EIO stands in for a zero
    // errno, so failure never returns 0.
    if (close(fd) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}

// Makes a name just made or changed in the folder durable.
void FlushFolder(const std::string& folder)
{
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // The result is ignored: the new name is already in place, and callers still report
        // success.
        fsync(dirFd);
        close(dirFd);
    }
}

} // namespace

ReadResult ReadGameFile(const std::string& gamePath, std::vector<uint8_t>& out)
{
    out.clear();
    auto host = HostPath(gamePath);
    if (!host) return ReadResult::NotFound;
    int fd = open(host->c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file or folder is NotFound; other failures, such as denied permission, are Error.
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::NotFound : ReadResult::Error;
    struct stat st;
    // Opening a folder read-only succeeds, so the type is checked on the descriptor.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadResult::Error;
    }
    // The size is only a hint for the allocation; the loop reads until read returns 0.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            out.clear();
            return ReadResult::Error;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return ReadResult::Ok;
}

bool WriteGameFileAtomic(const std::string& gamePath, const void* data, size_t size)
{
    auto host = HostPathForWrite(gamePath);
    if (!host) {
        errno = EACCES;
        return false;
    }
    const std::string folder = FolderOf(*host);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTempNameTries && fd < 0; ++attempt) {
        // The temporary shares the target's folder because rename cannot cross file systems. A
        // name looks like ".tvtmp1234_0".
        temp = folder + "/" + kTempPrefix + std::to_string(getpid()) + "_" +
               std::to_string(s_TempCounter.fetch_add(1));
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another number; other errors end the call with open's errno.
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) {
        errno = EEXIST;
        return false;
    }
    // Keep the permissions of the file being replaced.
    struct stat old;
    if (stat(host->c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
    int error = WriteFlushClose(fd, data, size);
    // The rename comes after the flush, so the target's name never points to data not yet flushed.
    if (error == 0 && rename(temp.c_str(), host->c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        // unlink may overwrite errno, so the first error is put back for the caller.
        errno = error;
        return false;
    }
    // Make the rename itself durable.
    FlushFolder(folder);
    InvalidatePathCache();
    return true;
}

bool CreateGameFileExclusive(const std::string& gamePath, const void* data, size_t size)
{
    auto host = HostPathForWrite(gamePath);
    if (!host) {
        errno = EACCES;
        return false;
    }
    // O_EXCL makes an existing file fail with EEXIST, untouched. The data is written under the
    // final name, without a temporary.
    const int fd = open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const int error = WriteFlushClose(fd, data, size);
    if (error != 0) {
        // This call created the file, so removing the partial one loses nothing older.
        unlink(host->c_str());
        InvalidatePathCache();
        errno = error;
        return false;
    }
    FlushFolder(FolderOf(*host));
    InvalidatePathCache();
    return true;
}

bool RemoveGameFile(const std::string& gamePath)
{
    auto host = HostPathForWrite(gamePath);
    struct stat st;
    if (!host || stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const bool removed = unlink(host->c_str()) == 0;
    InvalidatePathCache();
    return removed;
}

bool IsWriteTemporaryName(const std::string& hostName)
{
    const size_t prefix = std::char_traits<char>::length(kTempPrefix);
    if (hostName.compare(0, prefix, kTempPrefix) == 0 && IsCounterPair(hostName, prefix)) return true;
    // The older form has the mark after another name, as in "a.dat.tmp12_3"; a name starting with
    // the mark does not count.
    const size_t mark = hostName.rfind(kOldTempMark);
    return mark != std::string::npos && mark > 0 &&
           IsCounterPair(hostName, mark + std::char_traits<char>::length(kOldTempMark));
}

int RemoveStaleWriteTemporaries(const std::string& gameFolder)
{
    const auto host = HostPath(gameFolder);
    if (!host) return 0;
    const std::string& folder = *host;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsWriteTemporaryName(name)) continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link with a matching name is left alone.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlink(path.c_str()) == 0) ++removed;
    }
    closedir(dir);
    if (removed > 0) InvalidatePathCache();
    return removed;
}

} // namespace tv
