/*
 * Checks folder browsing and name choosing with no window or keys involved. Each test lays files
 * in a temporary game folder, builds a cFileBrowser from FileDialogConfig (first argument 0 for
 * opening a stage, 1 for opening a replay, 2 for saving one) and picks by list index or by typed
 * name. A pick ends as EnteredFolder, Chosen, Refused or ConfirmOverwrite; paths are relative to
 * the game folder, with backslashes, and a refusal explains itself in the message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/host_path.h"
#include "shell/file_browser.h"
#include "shell/file_dialog.h"
#include "kernel/helpers.h"
#include "support/temp_dir.h"
#include "support/u8.h"

namespace tv::test {
namespace {

// Keeps the browser's own order, so comparing the result also checks sorting and that folders come
// first.
std::vector<std::string> Names(const cFileBrowser& b)
{
    std::vector<std::string> names;
    for (const sFileEntry& e : b.Entries()) names.push_back(e.strName);
    return names;
}

std::string Cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

class FileBrowserTest : public cGameRootFixture {
protected:
    void SetUp() override
    {
        cGameRootFixture::SetUp();
        m_strCwd = Cwd();
        // Mixed case, foreign extensions and a second version suffix give each filter something to
        // keep and something to drop: stage mode must hide x.rpl4_870 and note.txt, and only the
        // save list drops other.rpl4_123.
        for (const char* f : {"data/stg4/a.stg4_870", "data/stg4/B.STG4_870", "data/stg4/x.rpl4_870",
                              "data/stg4/note.txt", "data/stg4/sub/c.stg4_870", "user_data/rpl4/old.rpl4_870",
                              "user_data/rpl4/other.rpl4_123"})
            m_Dir.WriteFile(f, "x");
        // On disk the folder's name is UTF-8, while the browser reports it in Shift-JIS as 0x95
        // 0x5C, whose second byte equals a backslash.
        m_Dir.WriteFile(U8(u8"data/stg4/表/d.stg4_870"), "x");
        // Files were written directly, so lookups must not answer from what was cached before.
        InvalidatePathCache();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_strCwd, Cwd());   // the browser never changes the working folder
        cGameRootFixture::TearDown();
    }
    std::string m_strCwd;
};

// Matching ignores case and must cover the whole name: "a.rpl4_8700" fails on its extra 0, and
// "stg4_870" has no dot for "*.stg4_*". A "?" takes one character, not one byte, so it matches the
// two-byte 表.
TEST(FilePattern, MatchTable)
{
    struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.stg4_870", "*.stg4_*", true},    {"A.STG4_870", "*.stg4_*", true}, {"a.rpl4_870", "*.stg4_*", false},
        {"stg4_870", "*.stg4_*", false},     {"a.rpl4_870", "*.rpl4_870", true}, {"a.rpl4_8700", "*.rpl4_870", false},
        {"表.stg4_1", "*.stg4_?", true},     {"ab", "a?", true},               {"表", "?", true},
        {"", "*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.match, MatchesFilePattern(c.name, c.pattern)) << c.name << " " << c.pattern;
}

TEST_F(FileBrowserTest, StageModeListsFoldersThenMatchingFilesAndNavigatesThroughTrailBytes)
{
    cFileBrowser b(FileDialogConfig(0, "", false));
    EXPECT_EQ("data\\stg4", b.Folder());
    EXPECT_EQ((std::vector<std::string>{"..", "sub", "表", "a.stg4_870", "B.STG4_870"}), Names(b));

    std::string path, message;
    // Index 2 counts the ".." row: "..", "sub", then "表".
    ASSERT_EQ(eFileChoice::EnteredFolder, b.ChooseEntry(2, path, message));
    EXPECT_EQ(std::string("data\\stg4\\\x95\x5c"), b.Folder());
    EXPECT_EQ((std::vector<std::string>{"..", "d.stg4_870"}), Names(b));
    ASSERT_EQ(eFileChoice::Chosen, b.ChooseEntry(1, path, message));
    // The separator is added although the folder already ends in a 0x5C byte; a join that looked
    // at the last byte alone would leave it out.
    EXPECT_EQ(std::string("data\\stg4\\\x95\x5c\\d.stg4_870"), path);
    EXPECT_TRUE(GameFileExists(path));

    // Up from a folder whose name ends in a 0x5C trail byte goes one level, not into "表" cut in half.
    ASSERT_TRUE(b.Up());
    EXPECT_EQ("data\\stg4", b.Folder());
    ASSERT_TRUE(b.Up());
    ASSERT_TRUE(b.Up());
    EXPECT_EQ("", b.Folder());
    EXPECT_FALSE(b.Up());   // never above the game folder
    // At the game folder itself the list has no ".." row.
    EXPECT_EQ((std::vector<std::string>{"data", "user_data"}), Names(b));
}

TEST_F(FileBrowserTest, OpenNeedsAnExistingFileFoundCaseInsensitively)
{
    cFileBrowser b(FileDialogConfig(1, "", false));
    EXPECT_EQ("user_data\\rpl4", b.Folder());
    EXPECT_EQ((std::vector<std::string>{"..", "old.rpl4_870", "other.rpl4_123"}), Names(b));
    std::string path, message;
    EXPECT_EQ(eFileChoice::Refused, b.Choose("missing.rpl4_870", path, message));
    EXPECT_NE(std::string::npos, message.find("ファイルが見つかりません"));
    EXPECT_EQ("", path);
    EXPECT_EQ(eFileChoice::Chosen, b.Choose("OLD.rpl4_870", path, message));
    // The path keeps the typed capitals; the file on disk is old.rpl4_870.
    EXPECT_EQ("user_data\\rpl4\\OLD.rpl4_870", path);
    EXPECT_EQ(eFileChoice::Refused, b.Choose("..\\..\\etc", path, message));
    EXPECT_FALSE(message.empty());
}

TEST_F(FileBrowserTest, SaveTakesNewNamesAppendsTheExtensionAndAsksBeforeReplacing)
{
    std::string proposed = "user_data\\rpl4\\p__2016.rpl4_870";
    ASSERT_TRUE(ToAbsolutePath(proposed));
    // The absolute proposal is split back into a folder inside the game folder and a bare name.
    cFileBrowser b(FileDialogConfig(2, proposed, true));
    EXPECT_EQ("user_data\\rpl4", b.Folder());
    EXPECT_EQ("p__2016.rpl4_870", b.InitialName());
    EXPECT_EQ((std::vector<std::string>{"..", "old.rpl4_870"}), Names(b));   // only this version's replays

    std::string path, message;
    EXPECT_EQ(eFileChoice::Chosen, b.Choose("new", path, message));
    EXPECT_EQ("user_data\\rpl4\\new.rpl4_870", path);
    EXPECT_EQ(eFileChoice::Chosen, b.Choose("表", path, message));
    EXPECT_EQ(std::string("user_data\\rpl4\\\x95\x5c.rpl4_870"), path);
    // A name with an extension of its own gets no second one.
    EXPECT_EQ(eFileChoice::Chosen, b.Choose("keep.txt", path, message));
    EXPECT_EQ("user_data\\rpl4\\keep.txt", path);
    // The path is filled in even though the choice isn't final, because the question needs the
    // name.
    EXPECT_EQ(eFileChoice::ConfirmOverwrite, b.Choose("old", path, message));
    EXPECT_EQ("user_data\\rpl4\\old.rpl4_870", path);
    EXPECT_EQ("old.rpl4_870 already exists.\nDo you want to replace it?", b.OverwriteQuestion(path));
    EXPECT_EQ(eFileChoice::Refused, b.Choose("a/b", path, message));
    EXPECT_EQ(eFileChoice::Refused, b.Choose("a:b", path, message));
}

TEST_F(FileBrowserTest, NamesWithoutShiftJisAreShownButCannotBeChosen)
{
    m_Dir.WriteFile(U8(u8"user_data/rpl4/\U0001F600.rpl4_870"), "x");
    m_Dir.WriteFile(std::string("user_data/rpl4/\x95\x5c.rpl4_870"), "x");   // a Shift-JIS name on disk
    InvalidatePathCache();
    cFileBrowser b(FileDialogConfig(1, "", false));
    // "..", the two replays from SetUp and the two files added here.
    ASSERT_EQ(5u, b.Entries().size());
    // Zero can mean "not found" because row 0 is "..", so the ASSERT_NE checks below also prove
    // that both rows were seen.
    size_t bad = 0;
    size_t raw = 0;
    for (size_t i = 0; i < b.Entries().size(); ++i) {
        if (!b.Entries()[i].bUsable) bad = i;
        if (b.Entries()[i].strName == std::string("\x95\x5c.rpl4_870")) raw = i;
    }
    ASSERT_NE(0u, bad);
    std::string path, message;
    EXPECT_EQ(eFileChoice::Refused, b.ChooseEntry(bad, path, message));
    EXPECT_FALSE(message.empty());
    ASSERT_NE(0u, raw);
    EXPECT_EQ(eFileChoice::Chosen, b.ChooseEntry(raw, path, message));
    EXPECT_TRUE(GameFileExists(path));
}

TEST_F(FileBrowserTest, MissingStartFolderFallsBackUpwards)
{
    std::filesystem::remove_all(m_Dir.Path() / "user_data");
    InvalidatePathCache();
    // Neither the proposal's folder nor user_data exists, so browsing starts in the game folder,
    // yet the proposed file name survives. Paths chosen there carry no folder prefix.
    cFileBrowser b(FileDialogConfig(2, "/elsewhere/x.rpl4_870", false));
    EXPECT_EQ("", b.Folder());
    EXPECT_EQ("x.rpl4_870", b.InitialName());
    std::string path, message;
    EXPECT_EQ(eFileChoice::Chosen, b.Choose("y", path, message));
    EXPECT_EQ("y.rpl4_870", path);
}

} // namespace
} // namespace tv::test
