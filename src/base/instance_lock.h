#pragma once
// One running copy per user and game folder: a lock held on a file (flock), with the
// holder's process id and game folder written in it. The lock goes away with its
// holder, however that ends, so a stale file never blocks a start.
//
// The holder removes the file when it lets go; a copy that locked a file which was
// removed meanwhile tries again on the file now at the path.
//
// A second copy may ask the running one to close: only a process that is verifiably
// this program (its executable is ours) running the same game folder is asked, and
// it is asked (SIGTERM, which the program turns into its close path), never killed.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace tv {

// The lock file of a game folder for this user: in $XDG_RUNTIME_DIR when it is
// usable, else in the temporary folder, named by the user id and a hash of the
// folder's canonical path.
std::string InstanceLockPath(const std::string& gameRoot);

class cInstanceLock {
public:
    enum class eResult { Acquired, HeldElsewhere, Error, Stopped };

    cInstanceLock() = default;
    ~cInstanceLock();
    cInstanceLock(const cInstanceLock&) = delete;
    cInstanceLock& operator=(const cInstanceLock&) = delete;

    // Tries once, without waiting. On success our process id and gameRoot are
    // written into the file.
    eResult TryAcquire(const std::string& lockPath, const std::string& gameRoot);
    // Tries every 10 ms until acquired or timeoutMs passed; Stopped as soon as stop
    // (when given) answers true.
    eResult AcquireWithin(const std::string& lockPath, const std::string& gameRoot,
                          uint32_t timeoutMs, const std::function<bool()>& stop = {});
    // Lets go of the lock and removes its file.
    void Release();
    bool IsHeld() const { return m_nFd >= 0; }

    // The holder's record in a lock file: false when it cannot be read.
    static bool ReadHolder(const std::string& lockPath, pid_t& pid, std::string& gameRoot);

private:
    int m_nFd = -1;
    std::string m_strPath;
};

enum class eAskCloseResult {
    Asked,          // the running copy was sent its close request
    NoHolder,       // nobody holds the lock (any more)
    NotThisProgram, // the recorded process is not this program or not this game folder
    Failed,         // the signal could not be sent
};

// Asks the copy recorded in lockPath to close, after checking that it is this
// program (/proc/PID/exe equals ours) for the same game folder (the lock file's
// record or /proc/PID/cwd). Never signals anything else.
eAskCloseResult AskRunningCopyToClose(const std::string& lockPath, const std::string& gameRoot);

// The canonical form of a folder path (realpath), or the text itself when it has none.
std::string CanonicalFolder(const std::string& path);

} // namespace tv
