/*
 * Checks the mapping between game paths, which are Shift-JIS with either separator and any letter
 * case, and host paths on a case-sensitive disk. Files are created directly on disk under a
 * temporary root, then looked up through HostPath or HostPathForWrite and compared with a path
 * joined by hand. Further tests cover folder creation, the listing cache, the way back from host
 * to game path, and name comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

#include "base/host_path.h"
#include "support/temp_dir.h"
#include "support/u8.h"

namespace tv {
using test::U8;

class HostPathTest : public test::cGameRootFixture {
protected:
    std::string Root() const { return m_Dir.Path().string(); }
    // Joins text only, without the resolver, so the expected paths do not depend on the code under
    // test.
    std::string Host(const std::string& rel) const { return Root() + "/" + rel; }
};

TEST_F(HostPathTest, ResolvesCaseInsensitivelyAndAcrossTrailBytes)
{
    m_Dir.WriteFile("Data/Stage.DAT", "x");
    m_Dir.WriteFile(U8(u8"表/ソフト.txt"), "x");
    m_Dir.WriteFile(U8(u8"ア.txt"), "x");
    struct Case { std::string game; std::string host; };
    const Case cases[] = {
        {"Data\\Stage.DAT", "Data/Stage.DAT"},            // exact
        {"data\\stage.dat", "Data/Stage.DAT"},            // case folded
        {"DATA/STAGE.dat", "Data/Stage.DAT"},             // either separator
        {".\\data\\.\\stage.dat", "Data/Stage.DAT"},      // "." ignored
        {"data\\\\stage.dat", "Data/Stage.DAT"},          // empty component ignored
        {"表\\ソフト.txt", U8(u8"表/ソフト.txt")},       // 0x5C trail bytes are no separators
        {"ヂ.txt", U8(u8"ヂ.txt")},                       // 83 61 must not fold onto ア (83 41)
        {"data\\missing\\x.bin", "Data/missing/x.bin"},   // resolved parents, the rest converted
    };
    for (const Case& c : cases) {
        auto host = HostPath(c.game);
        ASSERT_TRUE(host.has_value()) << c.host;
        EXPECT_EQ(Host(c.host), *host);
    }
    // The two existence checks tell files from folders: data is a folder, so it is no file.
    EXPECT_TRUE(GameFileExists("DATA\\stage.dat"));
    EXPECT_FALSE(GameFileExists("data"));
    EXPECT_TRUE(GameDirectoryExists("data"));
    // 0x81 is the first byte of a two-byte character whose second byte is absent.
    EXPECT_FALSE(HostPath("a\x81").has_value());   // not Shift-JIS
    EXPECT_FALSE(HostPath(std::string("a\0b", 3)).has_value());
}

TEST_F(HostPathTest, FindsRawShiftJisNamesOnDisk)
{
    // Names copied from an archive made on the original system keep their CP932 bytes.
    m_Dir.WriteFile("\x95\x5C.txt", "raw");        // 表.txt
    m_Dir.WriteFile("\x82\x60\x82\x61.bin", "raw"); // ＡＢ.bin
    EXPECT_EQ(Host("\x95\x5C.txt"), HostPath("表.txt").value());
    // The full-width letters differ in case from those on disk, so the match needs folding by
    // character; the extension folds as ASCII.
    EXPECT_EQ(Host("\x82\x60\x82\x61.bin"), HostPath("ａｂ.BIN").value());   // folded as characters
    EXPECT_TRUE(GameFileExists("表.TXT"));
    EXPECT_EQ(std::vector<std::string>({"ＡＢ.bin", "表.txt"}), ListGameDirectory(""));
}

TEST_F(HostPathTest, SeveralMatchesPreferExactThenSortedOrder)
{
    m_Dir.WriteFile("a.txt", "lower");
    m_Dir.WriteFile("A.TXT", "upper");
    EXPECT_EQ(Host("a.txt"), HostPath("a.txt").value());
    EXPECT_EQ(Host("A.TXT"), HostPath("A.TXT").value());
    EXPECT_EQ(Host("A.TXT"), HostPath("A.txt").value());   // "A.TXT" sorts before "a.txt"
}

TEST_F(HostPathTest, WritePathsStayInsideTheGameFolder)
{
    // The empty path and the dots name the root itself. Any parent step is refused, even in
    // a\..\b, which would end up inside the root, and so are rooted and drive paths.
    const char* refused[] = {"", ".", ".\\", "..\\x", "a\\..\\b", "a/../../b", "\\x", "/etc/passwd", "C:\\x", "c:x", ".."};
    for (const char* path : refused) EXPECT_FALSE(HostPathForWrite(path).has_value()) << path;
    EXPECT_EQ(Host("a/b"), HostPathForWrite("a\\.\\b").value());
    std::filesystem::create_directories(m_Dir.Path() / "User_Data");
    // The existing folder's spelling is taken over, while the file, which does not exist yet,
    // keeps the spelling given.
    EXPECT_EQ(Host("User_Data/Save.dat"), HostPathForWrite("user_data\\Save.dat").value());
    // Reading may name absolute paths (the report log's own path, a stage from the command line).
    EXPECT_EQ("/etc/passwd", HostPath("/etc/passwd").value());
}

TEST_F(HostPathTest, CreateGameDirectoryMakesMissingParents)
{
    EXPECT_TRUE(CreateGameDirectory("user_data\\replay"));
    EXPECT_TRUE(GameDirectoryExists("USER_DATA\\Replay"));
    EXPECT_TRUE(CreateGameDirectory("User_Data"));          // existing variant reused
    // The disk has user_data, so this spelling would exist only if the call above had made a
    // second folder.
    EXPECT_FALSE(m_Dir.Exists("User_Data"));
    EXPECT_FALSE(CreateGameDirectory("..\\outside"));
}

TEST_F(HostPathTest, ListingsFollowChangesOnDisk)
{
    m_Dir.WriteFile("old/A.txt", "x");
    const std::string dir = Host("old");
    // A stamp far in the past makes the rename below change the folder's time visibly, however
    // coarse the disk's clock is.
    utimbuf past{1000000000, 1000000000};
    ASSERT_EQ(0, utime(dir.c_str(), &past));
    EXPECT_EQ(Host("old/A.txt"), HostPath("old\\a.txt").value());   // listing now cached

    // A change the folder's time stamp shows is seen without help.
    std::filesystem::rename(Host("old/A.txt"), Host("old/B.txt"));
    EXPECT_EQ(Host("old/B.txt"), HostPath("old\\b.txt").value());

    // One it does not show (same stamp) needs the explicit invalidation.
    ASSERT_EQ(0, utime(dir.c_str(), &past));
    // This lookup is needed: it caches the listing under the old stamp, so that setting the same
    // stamp again after C.txt is added hides the change.
    EXPECT_EQ(Host("old/B.txt"), HostPath("old\\b.txt").value());
    m_Dir.WriteFile("old/C.txt", "x");
    ASSERT_EQ(0, utime(dir.c_str(), &past));
    // The cached listing lacks C.txt, so the name comes back as typed, with a small c; after the
    // invalidation the disk's spelling is found.
    EXPECT_EQ(Host("old/c.txt"), HostPath("old\\c.txt").value());
    InvalidatePathCache();
    EXPECT_EQ(Host("old/C.txt"), HostPath("old\\c.txt").value());
}

TEST_F(HostPathTest, GamePathFromHost)
{
    m_Dir.WriteFile("\x95\x5C/a.txt", "raw");
    EXPECT_EQ("Data\\x.txt", GamePathFromHost(Host("Data/x.txt")).value());
    EXPECT_EQ("表\\ソ.txt", GamePathFromHost(Host(U8(u8"表/ソ.txt"))).value());
    // A folder name stored as raw Shift-JIS bytes gives the same game path as a UTF-8 one.
    EXPECT_EQ("表\\a.txt", GamePathFromHost(Host("\x95\x5C/a.txt")).value());
    EXPECT_EQ("", GamePathFromHost(Root()).value());
    // The parent step is kept in the result, not resolved or refused.
    EXPECT_EQ("..\\x", GamePathFromHost(Root() + "/../x").value());
    // This character has no Shift-JIS form, so no game path exists for it.
    EXPECT_FALSE(GamePathFromHost(Host(U8(u8"\U0001F600"))).has_value());
}

TEST(GameNames, EqualAsTheResolverSeesThem)
{
    EXPECT_TRUE(GameNamesEqual("Stage.STG4", "stage.stg4"));
    // Case folding also covers full-width Latin, Greek and Cyrillic letters.
    EXPECT_TRUE(GameNamesEqual("ＡΩЖ", "ａωж"));
    EXPECT_FALSE(GameNamesEqual("ア", "ヂ"));
    EXPECT_FALSE(GameNamesEqual("a", "b"));
    EXPECT_TRUE(IsAbsoluteGamePath("\\x"));
    // A drive letter is enough to make a path absolute, even with no separator after it.
    EXPECT_TRUE(IsAbsoluteGamePath("D:x"));
    // The second byte of ソ is 0x5C, the backslash code, and must not be taken for a leading
    // separator.
    EXPECT_FALSE(IsAbsoluteGamePath("ソ\\x"));
}

} // namespace tv
