/*
 * Checks the lock that admits one running copy per game folder, and the request that asks the copy
 * holding it to close. The tests share one lock path in a temporary folder; the file there records
 * the holder's process id and its game folder, one to a line. Some tests set two lock objects
 * against each other inside one process, others fork a child so that the holder is a separate
 * process that can be signalled. A test that starts a child ends by reaping it with waitpid.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/temp_dir.h"
#include "base/clock.h"
#include "base/instance_lock.h"

namespace tv {
namespace {

class InstanceLock : public ::testing::Test {
protected:
    std::string LockPath() const { return m_Dir / "game.lock"; }
    std::string Root() const { return CanonicalFolder(m_Dir.Path().string()); }

    // A copy of this program (a forked child) that holds the lock for root until
    // it is signalled.
    pid_t StartHolder(const std::string& root)
    {
        pid_t pid = fork();
        if (pid == 0) {
            cInstanceLock lock;
            // The child leaves only through _exit or a signal, so it never returns into the test
            // runner it was forked from. Codes 3 and 4 are normal exits, which a test can tell
            // apart from death by a signal.
            if (lock.TryAcquire(LockPath(), root) != cInstanceLock::eResult::Acquired) _exit(3);
            for (int i = 0; i < 10000; ++i) usleep(1000);   // bounded: ten seconds
            _exit(4);
        }
        // Held, and its record written (the holder writes it just after locking).
        for (int i = 0; i < 5000; ++i) {
            // This root hides the parameter and only receives the recorded folder; the match is
            // made on the process id alone.
            pid_t recorded = 0;
            std::string root;
            if (cInstanceLock::ReadHolder(LockPath(), recorded, root) && recorded == pid) break;
            RealSleepMs(1);
        }
        // Reached after about five seconds even if no record appeared. A failed fork comes back as
        // -1, hence the callers' check for a value above 0.
        return pid;
    }

    test::cTempDir m_Dir;
};

TEST_F(InstanceLock, SecondHolderIsRefusedUntilTheFirstReleases)
{
    cInstanceLock first;
    cInstanceLock second;
    ASSERT_EQ(cInstanceLock::eResult::Acquired, first.TryAcquire(LockPath(), Root()));
    // Refused although both objects live in one process: the lock belongs to the object, not to
    // the process.
    EXPECT_EQ(cInstanceLock::eResult::HeldElsewhere, second.TryAcquire(LockPath(), Root()));
    pid_t pid = 0;
    std::string root;
    ASSERT_TRUE(cInstanceLock::ReadHolder(LockPath(), pid, root));
    EXPECT_EQ(getpid(), pid);
    EXPECT_EQ(Root(), root);
    first.Release();
    EXPECT_EQ(cInstanceLock::eResult::Acquired, second.TryAcquire(LockPath(), Root()));
}

TEST_F(InstanceLock, ReleaseRemovesTheFileAndALaterHolderMakesItAgain)
{
    {
        // The inner scope ends without a call to Release, so it is the destructor that has to
        // remove the file.
        cInstanceLock lock;
        ASSERT_EQ(cInstanceLock::eResult::Acquired, lock.TryAcquire(LockPath(), Root()));
        EXPECT_TRUE(std::filesystem::exists(LockPath()));
    }
    EXPECT_FALSE(std::filesystem::exists(LockPath()));
    cInstanceLock again;
    EXPECT_EQ(cInstanceLock::eResult::Acquired, again.TryAcquire(LockPath(), Root()));
    again.Release();
    EXPECT_FALSE(std::filesystem::exists(LockPath()));
}

TEST_F(InstanceLock, WaitEndsOnStopAndTimesOutOtherwise)
{
    cInstanceLock first;
    ASSERT_EQ(cInstanceLock::eResult::Acquired, first.TryAcquire(LockPath(), Root()));
    cInstanceLock second;
    int asked = 0;
    // The limit is a minute, so Stopped can only come from the callback, which first answers true
    // on its third call.
    EXPECT_EQ(cInstanceLock::eResult::Stopped,
              second.AcquireWithin(LockPath(), Root(), 60000, [&] { return ++asked == 3; }));
    EXPECT_EQ(3, asked);
    EXPECT_EQ(cInstanceLock::eResult::HeldElsewhere, second.AcquireWithin(LockPath(), Root(), 0));
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(std::filesystem::exists(LockPath()));   // a refused copy leaves the file be
}

TEST_F(InstanceLock, PathIsPerGameFolder)
{
    test::cTempDir other;
    EXPECT_NE(InstanceLockPath(m_Dir.Path().string()), InstanceLockPath(other.Path().string()));
    // The added "/." names the same folder in another spelling, and both spellings must lead to
    // one lock.
    EXPECT_EQ(InstanceLockPath(m_Dir.Path().string()), InstanceLockPath(m_Dir.Path().string() + "/."));
}

TEST_F(InstanceLock, RunningCopyIsAskedToCloseAndItsLockComesFree)
{
    pid_t holder = StartHolder(Root());
    ASSERT_GT(holder, 0);
    EXPECT_EQ(eAskCloseResult::Asked, AskRunningCopyToClose(LockPath(), Root()));
    cInstanceLock lock;
    // The child is killed by the signal and runs no destructor, so the lock has to come free with
    // the process itself.
    EXPECT_EQ(cInstanceLock::eResult::Acquired, lock.AcquireWithin(LockPath(), Root(), 5000));
    int status = 0;
    ASSERT_EQ(holder, waitpid(holder, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST_F(InstanceLock, CopyOfAnotherGameFolderIsNotAsked)
{
    // Same program and same lock file, but another recorded folder: that difference alone must
    // prevent the signal.
    pid_t holder = StartHolder("/somewhere/else");
    ASSERT_GT(holder, 0);
    EXPECT_EQ(eAskCloseResult::NotThisProgram, AskRunningCopyToClose(LockPath(), Root()));
    EXPECT_EQ(0, kill(holder, 0));   // still running
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

TEST_F(InstanceLock, ProcessThatIsNotThisProgramIsNeverSignalled)
{
    pid_t other = fork();
    if (other == 0) {
        execl("/bin/sleep", "sleep", "10", static_cast<char*>(nullptr));
        _exit(5);
    }
    ASSERT_GT(other, 0);
    // Until it has become sleep (bounded: five seconds).
    std::string ourExe = std::filesystem::read_symlink("/proc/self/exe");
    std::string procExe = "/proc/" + std::to_string(other) + "/exe";
    // Between fork and exec the child still shows this program as its executable, so an earlier
    // request could take it for a running copy.
    for (int i = 0; i < 5000; ++i) {
        std::error_code ec;
        std::string exe = std::filesystem::read_symlink(procExe, ec);
        if (!ec && exe != ourExe) break;
        RealSleepMs(1);
    }
    // The temporary stream closes at the end of the statement, so the record is on disk before it
    // is read. Its folder is the right one, which leaves the executable as the only mismatch.
    std::ofstream(LockPath()) << other << "\n" << Root() << "\n";
    EXPECT_EQ(eAskCloseResult::NotThisProgram, AskRunningCopyToClose(LockPath(), Root()));
    EXPECT_EQ(0, kill(other, 0));
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

TEST_F(InstanceLock, UnreadableRecordsMeanNoHolder)
{
    // In turn: empty, not a number, zero, negative, too large for a 32-bit process id, and no
    // folder line. Zero and negative ids matter because kill would take them as process groups.
    for (const char* text : {"", "abc\n/x\n", "0\n/x\n", "-5\n/x\n", "99999999999\n/x\n", "123"}) {
        std::ofstream(LockPath(), std::ios::trunc) << text;
        EXPECT_EQ(eAskCloseResult::NoHolder, AskRunningCopyToClose(LockPath(), Root())) << text;
    }
}

} // namespace
} // namespace tv
