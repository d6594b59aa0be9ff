/*
 * Exercises CreateDefaultData, which succeeds at once if the game root has a data folder and
 * otherwise offers to copy the default folder there. The scripted message box is given the user's
 * answer beforehand and records the question, so a test can check whether one was asked and what
 * it said. Afterwards the folder contents are compared with the expected state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <sys/stat.h>

#include "support/scripted_message_box.h"
#include "base/host_path.h"
#include "base/message_box.h"
#include "records/default_data.h"
#include "support/logged_fixture.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

namespace fs = std::filesystem;

class DefaultDataTest : public test::cLoggedGameRootFixture {
protected:
    void MakeDefault()
    {
        m_Dir.WriteFile("default/System.dat", "sys");
        // The length is passed because construction from a plain C string would stop at the
        // embedded zero and keep one byte.
        m_Dir.WriteFile("default/database/Anime.dat", std::string("a\0b", 3));
        // An empty folder, which a copy that walks files alone would miss.
        fs::create_directories(m_Dir.Path() / "default/stg4/old_ver");
        // The folders were made directly through std::filesystem, so the game's path lookup must
        // drop what it cached before CreateDefaultData asks it.
        InvalidatePathCache();
    }
    // The root's own entries but the fixture's log: a failed copy must leave nothing beside them.
    std::set<std::string> RootEntries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Dir.Path())) {
            if (entry.path().filename() != "Report_Game.txt") names.insert(entry.path().filename());
        }
        return names;
    }
};

TEST_F(DefaultDataTest, ExistingDataFolderNeedsNoQuestion)
{
    fs::create_directories(m_Dir.Path() / "DATA");   // found whatever its case
    InvalidatePathCache();
    EXPECT_TRUE(CreateDefaultData());
    EXPECT_EQ(0u, m_pBoxes->Count());
}

TEST_F(DefaultDataTest, NeitherFolderFailsWithoutQuestion)
{
    EXPECT_FALSE(CreateDefaultData());
    EXPECT_EQ(0u, m_pBoxes->Count());
}

TEST_F(DefaultDataTest, YesCopiesTheDefaultFolder)
{
    MakeDefault();
    m_pBoxes->PushAnswer(IDYES);
    EXPECT_TRUE(CreateDefaultData());
    ASSERT_EQ(1u, m_pBoxes->Count());
    EXPECT_EQ("データが存在しません！デフォルトデータを作成しますか？\n", m_pBoxes->Boxes()[0].m_strText);
    EXPECT_EQ("デフォルトデータ作成の確認", m_pBoxes->Boxes()[0].m_strCaption);
    // The low four bits of the type hold the button set; icon and other flags are masked off.
    EXPECT_EQ(MB_YESNO, m_pBoxes->Boxes()[0].m_nType & 0xF);

    EXPECT_EQ("sys", m_Dir.ReadFile("data/System.dat"));
    EXPECT_EQ(std::string("a\0b", 3), m_Dir.ReadFile("data/database/Anime.dat"));
    EXPECT_TRUE(fs::is_directory(m_Dir.Path() / "data/stg4/old_ver"));
    // Asked with no InvalidatePathCache in between, so the lookup must see the new folder as soon
    // as CreateDefaultData returns.
    EXPECT_TRUE(GameDirectoryExists("data"));
    EXPECT_EQ((std::set<std::string>{"data", "default"}), RootEntries());
}

TEST_F(DefaultDataTest, NoMakesNothing)
{
    MakeDefault();
    m_pBoxes->PushAnswer(IDNO);
    EXPECT_FALSE(CreateDefaultData());
    EXPECT_EQ(1u, m_pBoxes->Count());
    EXPECT_EQ((std::set<std::string>{"default"}), RootEntries());
}

TEST_F(DefaultDataTest, CopyFailingHalfWayLeavesNoDataFolder)
{
    MakeDefault();
    // A named pipe cannot be copied, so the copy stops after the other entries.
    ASSERT_EQ(0, mkfifo((m_Dir.Path() / "default/database/zz_pipe").c_str(), 0600));
    m_pBoxes->PushAnswer(IDYES);
    EXPECT_FALSE(CreateDefaultData());
    EXPECT_FALSE(GameDirectoryExists("data"));
    EXPECT_EQ((std::set<std::string>{"default"}), RootEntries());
}

} // namespace
} // namespace tv::test
