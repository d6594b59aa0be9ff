/*
 * Checks whole-file reads, atomic writes and the clean-up of leftover temporaries, all through
 * game paths inside a temporary game root. Most write tests count the folder's entries afterwards,
 * since a stray temporary or a second spelling of a name would show up there. The failure tests
 * also check that the old contents survive.
 */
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
    // The explicit length keeps the embedded zero; the CR LF pair and the 0xFF byte show that
    // nothing is translated as text.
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
    // Filled beforehand, to show that a failed read empties the caller's buffer.
    std::vector<uint8_t> data{1, 2};
    EXPECT_EQ(ReadResult::NotFound, ReadGameFile("nothing.dat", data));
    EXPECT_TRUE(data.empty());
    // A missing parent folder also counts as NotFound, while a folder in the place of a file is an
    // Error.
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
    // Writing does not create parent folders, and neither a parent step nor an absolute path may
    // leave the game root.
    EXPECT_FALSE(Write("missing\\parent.dat", "data"));
    EXPECT_FALSE(Write("..\\escape.dat", "data"));
    EXPECT_FALSE(Write("/tmp/abs.dat", "data"));
    EXPECT_EQ(1u, EntryCount());   // only target_is_dir
}

TEST_F(FileIoTest, FailureMidWriteKeepsThePreviousFileByteForByte)
{
    // 13 letters and spaces plus 3 control bytes make 16, so the comparison below covers the zero
    // byte too.
    const std::string old("previous save\0\x01\x02", 16);
    ASSERT_TRUE(Write("user_data.dat", old));
    {
        // A file-size limit makes the write itself fail, also for root.
        struct sigaction ignore{}, saved{};
        ignore.sa_handler = SIG_IGN;
        // Going over the limit raises SIGXFSZ, which by default ends the process; ignored, it lets
        // the write fail with an error instead.
        sigaction(SIGXFSZ, &ignore, &saved);
        rlimit limit{}, before{};
        getrlimit(RLIMIT_FSIZE, &before);
        limit = before;
        // Only the soft limit is lowered, so the process can raise it again. Eight bytes is far
        // below the 4096 to be written.
        limit.rlim_cur = 8;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
        bool ok = Write("user_data.dat", std::string(4096, 'n'));
        // The limit and the signal handler are restored before the result is checked, so a failure
        // message written to a file is not cut short.
        setrlimit(RLIMIT_FSIZE, &before);
        sigaction(SIGXFSZ, &saved, nullptr);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(old, m_Dir.ReadFile("user_data.dat"));
    EXPECT_EQ(1u, EntryCount());
}

// The temporary of a write has a short name of its own, so a target whose name
// takes all the host allows (255 bytes) is written like any other.
TEST_F(FileIoTest, NamesAsLongAsTheHostTakesAreWritten)
{
    const std::string longest(255, 'n');
    ASSERT_TRUE(Write(longest, "new"));
    EXPECT_EQ("new", m_Dir.ReadFile(longest));
    ASSERT_TRUE(Write(longest, "newer"));
    EXPECT_EQ("newer", m_Dir.ReadFile(longest));
    EXPECT_EQ(1u, EntryCount());
    // One byte more than the host allows is refused and leaves no entry behind.
    EXPECT_FALSE(Write(std::string(256, 'n'), "x"));
    EXPECT_EQ(1u, EntryCount());
}

// Two forms count: a name that starts with .tvtmp, and a nonempty name followed by .tmp. Both must
// end in digits, an underscore and digits. So x.tvtmp1_2 fails because .tvtmp is not at the start,
// .tmp1_2 because nothing stands before .tmp, and .tvtmp1_2x because of the trailing letter.
TEST(WriteTemporaryName, OwnFormsOnly)
{
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {".tvtmp123_0", true},       {".tvtmp1_99999", true},        {"Window.dat.tmp4242_0", true},
        {"a.rpl4_870.tmp7_12", true}, {".tvtmp", false},             {".tvtmp12", false},
        {".tvtmp12_", false},        {".tvtmp_3", false},            {".tvtmp1_2x", false},
        {"x.tvtmp1_2", false},       {".tmp1_2", false},             {"notes.tmp", false},
        {"a.tmpx_1", false},         {"a.tmp1_", false},             {"Story01.dat", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.temporary, IsWriteTemporaryName(c.name)) << c.name;
}

TEST_F(FileIoTest, StaleTemporariesAreRemovedFromTheFolderGiven)
{
    for (const char* f : {"user/.tvtmp9_1", "user/Option.dat.tmp9_0", "user/keep.dat", "user/keep.tmp",
                          "other/.tvtmp9_2"})
        m_Dir.WriteFile(f, "x");
    std::filesystem::create_directories(m_Dir.Path() / "user" / ".tvtmp9_3");   // not a file of ours
    std::filesystem::create_symlink("keep.dat", m_Dir.Path() / "user" / ".tvtmp9_4");
    // The files were made directly on disk, so any cached listing has to be dropped before the
    // lookup.
    InvalidatePathCache();
    // Two of the six entries in user go: .tvtmp9_1 and Option.dat.tmp9_0. The folder and the
    // symbolic link stay although their names match, as do the two keep files, which leaves 4. The
    // folder name is matched without regard to case.
    EXPECT_EQ(2, RemoveStaleWriteTemporaries("USER"));
    EXPECT_EQ(4u, EntryCount("user"));
    EXPECT_TRUE(m_Dir.Exists("user/keep.dat"));
    EXPECT_TRUE(m_Dir.Exists("user/keep.tmp"));
    EXPECT_TRUE(m_Dir.Exists("other/.tvtmp9_2"));
    EXPECT_EQ(0, RemoveStaleWriteTemporaries("missing"));
}

} // namespace tv
