#include "base/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/clock.h"

namespace tv {
namespace {
// FNV-1a: a stable short name for a folder path.
uint64_t HashText(const std::string& text)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool IsUsableDir(const char* dir)
{
    if (!dir || !*dir) return false;
    struct stat st;
    return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && access(dir, W_OK | X_OK) == 0;
}

std::string ReadLink(const std::string& path)
{
    char buf[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}
} // namespace

std::string CanonicalFolder(const std::string& path)
{
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
    return path;
}

std::string InstanceLockPath(const std::string& gameRoot)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = IsUsableDir(runtime) ? runtime : "/tmp";
    char name[96];
    std::snprintf(name, sizeof name, "/trelvane-%u-%016llx.lock", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(HashText(CanonicalFolder(gameRoot))));
    return dir + name;
}

cInstanceLock::~cInstanceLock() { Release(); }

cInstanceLock::eResult cInstanceLock::TryAcquire(const std::string& lockPath,
                                                 const std::string& gameRoot)
{
    if (m_nFd >= 0) return eResult::Acquired;
    // A holder removes the file as it lets go; the lock taken on a removed file
    // protects nothing, so try again on the one now at the path.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return eResult::Error;
        struct stat st;
        // A file in a shared folder that someone else owns is not ours to trust.
        if (fstat(fd, &st) != 0 || st.st_uid != getuid() || !S_ISREG(st.st_mode)) {
            close(fd);
            return eResult::Error;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            close(fd);
            return err == EWOULDBLOCK ? eResult::HeldElsewhere : eResult::Error;
        }
        struct stat now;
        if (lstat(lockPath.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
            close(fd);
            continue;
        }
        char text[PATH_MAX + 32];
        int len = std::snprintf(text, sizeof text, "%ld\n%s\n", static_cast<long>(getpid()),
                                CanonicalFolder(gameRoot).c_str());
        if (len < 0 || static_cast<size_t>(len) >= sizeof text) len = 0;
        if (ftruncate(fd, 0) != 0 || pwrite(fd, text, static_cast<size_t>(len), 0) != len) {
            // The lock still holds; only the record for a second copy is missing.
        }
        m_nFd = fd;
        m_strPath = lockPath;
        return eResult::Acquired;
    }
    return eResult::Error;
}

cInstanceLock::eResult cInstanceLock::AcquireWithin(const std::string& lockPath,
                                                    const std::string& gameRoot,
                                                    uint32_t timeoutMs,
                                                    const std::function<bool()>& stop)
{
    cSteadyClock clock;
    uint64_t end = clock.NowMs() + timeoutMs;
    for (;;) {
        eResult r = TryAcquire(lockPath, gameRoot);
        if (r != eResult::HeldElsewhere || clock.NowMs() >= end) return r;
        if (stop && stop()) return eResult::Stopped;
        RealSleepMs(10);
    }
}

void cInstanceLock::Release()
{
    if (m_nFd < 0) return;
    // Removed while still locked: whoever opened this file meanwhile sees it gone
    // once it gets the lock, and takes the new one.
    unlink(m_strPath.c_str());
    flock(m_nFd, LOCK_UN);
    close(m_nFd);
    m_nFd = -1;
    m_strPath.clear();
}

bool cInstanceLock::ReadHolder(const std::string& lockPath, pid_t& pid, std::string& gameRoot)
{
    int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char buf[PATH_MAX + 64];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    char* end = nullptr;
    long value = std::strtol(buf, &end, 10);
    if (end == buf || *end != '\n' || value <= 1 || value > INT_MAX) return false;
    std::string rest(end + 1);
    size_t nl = rest.find('\n');
    if (nl == std::string::npos) return false;
    pid = static_cast<pid_t>(value);
    gameRoot = rest.substr(0, nl);
    return true;
}

eAskCloseResult AskRunningCopyToClose(const std::string& lockPath, const std::string& gameRoot)
{
    pid_t pid = 0;
    std::string recordedRoot;
    if (!cInstanceLock::ReadHolder(lockPath, pid, recordedRoot)) return eAskCloseResult::NoHolder;
    if (pid == getpid()) return eAskCloseResult::NotThisProgram;
    // Held open across the checks, so the signal reaches the process that was checked
    // even if the id were reused meanwhile.
    int pidfd = -1;
#ifdef SYS_pidfd_open
    pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0 && errno == ESRCH) return eAskCloseResult::NoHolder;
#endif
    struct PidFdCloser {
        int fd;
        ~PidFdCloser() { if (fd >= 0) close(fd); }
    } closer{pidfd};
    std::string procDir = "/proc/" + std::to_string(pid);
    std::string theirExe = ReadLink(procDir + "/exe");
    if (theirExe.empty()) return eAskCloseResult::NoHolder;   // gone, or not ours to look at
    std::string ourExe = ReadLink("/proc/self/exe");
    if (ourExe.empty() || theirExe != ourExe) return eAskCloseResult::NotThisProgram;
    std::string root = CanonicalFolder(gameRoot);
    if (recordedRoot != root && CanonicalFolder(ReadLink(procDir + "/cwd")) != root)
        return eAskCloseResult::NotThisProgram;
    int rc = -1;
#ifdef SYS_pidfd_send_signal
    if (pidfd >= 0) rc = static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0));
    else
#endif
        rc = kill(pid, SIGTERM);
    if (rc != 0) return errno == ESRCH ? eAskCloseResult::NoHolder : eAskCloseResult::Failed;
    return eAskCloseResult::Asked;
}

} // namespace tv
