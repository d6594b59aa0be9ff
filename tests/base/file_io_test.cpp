#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "base/file_io.h"
#include "base/host_path.h"
#include "support/temp_dir.h"

namespace tv {

class FileIoTest : public test::cGameRootFixture {
protected:
    bool Write(const std::string& path, const std::string& bytes)
    {
        return WriteGameFileAtomic(path, bytes.data(), bytes.size());
    }
    // Only the names we expect: no temporary file left behind.
    size_t EntryCount(const std::string& rel = "") const
    {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(m_Dir.Path() / rel)) (void)e, ++n;
        return n;
    }
};

TEST_F(FileIoTest, WritesAndReadsWholeFiles)
{
    std::string bytes("a\0b\r\n\xFF", 6);
    ASSERT_TRUE(Write("Save.dat", bytes));
    std::vector<uint8_t> data;
    ASSERT_EQ(ReadResult::Ok, ReadGameFile("save.DAT", data));
    EXPECT_EQ(bytes, std::string(data.begin(), data.end()));

    // Rewriting through another spelling replaces the file instead of adding a twin.
    ASSERT_TRUE(Write("SAVE.DAT", "new"));
    EXPECT_EQ("new", m_Dir.ReadFile("Save.dat"));
    EXPECT_EQ(1u, EntryCount());

    ASSERT_TRUE(Write("empty.bin", ""));
    ASSERT_EQ(ReadResult::Ok, ReadGameFile("empty.bin", data));
    EXPECT_TRUE(data.empty());
}

TEST_F(FileIoTest, ReadReportsMissingAndUnreadable)
{
    std::vector<uint8_t> data{1, 2};
    EXPECT_EQ(ReadResult::NotFound, ReadGameFile("nothing.dat", data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(ReadResult::NotFound, ReadGameFile("no\\such\\folder.dat", data));
    std::filesystem::create_directories(m_Dir.Path() / "folder");
    EXPECT_EQ(ReadResult::Error, ReadGameFile("folder", data));
}

TEST_F(FileIoTest, FailedWritesLeaveNothingBehind)
{
    std::filesystem::create_directories(m_Dir.Path() / "target_is_dir");
    m_Dir.WriteFile("target_is_dir/keep", "k");
    EXPECT_FALSE(Write("target_is_dir", "data"));
    EXPECT_EQ("k", m_Dir.ReadFile("target_is_dir/keep"));
    EXPECT_FALSE(Write("missing\\parent.dat", "data"));
    EXPECT_FALSE(Write("..\\escape.dat", "data"));
    EXPECT_FALSE(Write("/tmp/abs.dat", "data"));
    EXPECT_EQ(1u, EntryCount());   // only target_is_dir
}

TEST_F(FileIoTest, FailureMidWriteKeepsThePreviousFileByteForByte)
{
    const std::string old("previous save\0\x01\x02", 16);
    ASSERT_TRUE(Write("user_data.dat", old));
    {
        // A file-size limit makes the write itself fail, also for root.
        struct sigaction ignore{}, saved{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &saved);
        rlimit limit{}, before{};
        getrlimit(RLIMIT_FSIZE, &before);
        limit = before;
        limit.rlim_cur = 8;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
        bool ok = Write("user_data.dat", std::string(4096, 'n'));
        setrlimit(RLIMIT_FSIZE, &before);
        sigaction(SIGXFSZ, &saved, nullptr);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(old, m_Dir.ReadFile("user_data.dat"));
    EXPECT_EQ(1u, EntryCount());
}

} // namespace tv
