/*
 * Plays scripted keys through the file and name dialogs drawn in the game window. Keys are queued
 * on m_Host first, because RunFileDialog and ServePrivateMessage return only when the dialog is
 * over. RunFileDialog gives 1 for a choice and 0 for a cancel, and its path argument carries the
 * proposal in and the choice out. The later tests enter through window messages instead, where the
 * outcome lands in g_DialogDone and g_DialogResult and the chosen path goes to the file service.
 */
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "base/host_path.h"
#include "base/message_box.h"
#include "base/window_messages.h"
#include "shell/dialog_services.h"
#include "shell/file_dialog.h"
#include "kernel/helpers.h"
#include "shell/wnd_proc.h"
#include "records/replay_ops.h"
#include "screens/save_data.h"
#include "shell/services.h"
#include "support/temp_dir.h"
#include "support/u8.h"

#include <filesystem>
#include <set>

namespace tv::test {
namespace {

class FileDialogTest : public cDialogFixture {
protected:
    void SetUp() override
    {
        cDialogFixture::SetUp();
        SetGameRoot(m_Dir.Path().string());
        m_Dir.WriteFile("data/stg4/a.stg4_870", "x");
        m_Dir.WriteFile("user_data/rpl4/old.rpl4_870", "x");
        InvalidatePathCache();
    }
    void TearDown() override
    {
        SetGameRoot("");
        cDialogFixture::TearDown();
    }
    cTempDir m_Dir;
};

TEST_F(FileDialogTest, OpenTakesTheNameTypedOrTheListsChoice)
{
    m_Host.Key(kVkEscape);   // does nothing
    m_Host.Key(kVkTab);      // from the list to the name field
    // Typed in capitals to show that the file is found regardless of case and that the path keeps
    // what was typed, unlike the list's choice below.
    m_Host.Type("A.STG4_870");
    m_Host.Key(kVkReturn);
    std::string path = "left over";
    EXPECT_EQ(1, RunFileDialog(0, path, false));
    EXPECT_EQ("data\\stg4\\A.STG4_870", path);

    // In the list: ".." then the file; Down selects it, Enter opens it.
    m_Host.Key(kVkDown);
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, RunFileDialog(0, path, false));
    EXPECT_EQ("data\\stg4\\a.stg4_870", path);
}

// An open clears the caller's path on cancel, so an old value can't be taken for a choice; a save
// leaves the proposal as it was. The two halves also cover two ways out: the Cancel button and
// closing the window.
TEST_F(FileDialogTest, CancelEmptiesAnOpenAndKeepsTheProposedSaveName)
{
    m_Host.Key(kVkTab);
    m_Host.Key(kVkTab);
    m_Host.Key(kVkTab);   // Cancel
    m_Host.Key(kVkReturn);
    std::string path = "x";
    EXPECT_EQ(0, RunFileDialog(1, path, false));
    EXPECT_EQ("", path);

    m_Host.Close();
    path = "user_data\\rpl4\\proposed.rpl4_870";
    EXPECT_EQ(0, RunFileDialog(2, path, false));
    EXPECT_EQ("user_data\\rpl4\\proposed.rpl4_870", path);
}

TEST_F(FileDialogTest, SavingOverAFileAsksFirst)
{
    std::string path = "user_data\\rpl4\\proposed.rpl4_870";
    // The proposal goes in absolute, yet the chosen path comes back relative to the game folder.
    ASSERT_TRUE(ToAbsolutePath(path));
    // The proposed name is selected: typing replaces it. The question answers No first.
    m_Host.Type("old");
    // Enter on "old" completes it to old.rpl4_870, which exists, so the question opens with Yes in
    // focus. Answering No returns to the dialog with the name still there, and the next Enter asks
    // once more.
    m_Host.Key(kVkReturn);
    m_Host.Key(kVkTab);       // the question's No
    m_Host.Key(kVkReturn);
    m_Host.Key(kVkReturn);    // asked again
    m_Host.Key(kVkReturn);    // Yes
    EXPECT_EQ(1, RunFileDialog(2, path, false));
    EXPECT_EQ("user_data\\rpl4\\old.rpl4_870", path);
    // A dialog that closed without asking would leave more of the queued keys behind.
    EXPECT_EQ(1u, m_Host.Pending());   // only the last key's release is left
}

TEST_F(FileDialogTest, AMissingFileIsReportedAndTheDialogStaysOpen)
{
    m_Host.Key(kVkTab);
    m_Host.Type("none.stg4_870");
    m_Host.Key(kVkReturn);
    m_Host.Key(kVkReturn);   // the message's OK
    // Selects the refused name, so that the next text replaces it and isn't added to it.
    m_Host.Key('A', false, true);
    m_Host.Type("a.stg4_870");
    m_Host.Key(kVkReturn);
    std::string path;
    EXPECT_EQ(1, RunFileDialog(0, path, true));
    EXPECT_EQ("data\\stg4\\a.stg4_870", path);
}

// Records what the window services pass on and reports success for each load and save. Both kinds
// of load share m_strLoaded, so a test has to check it before the next load.
class cFilesSpy final : public cPlayFileService {
public:
    bool LoadStageForFreePlay(const std::string& path, bool) override { m_strLoaded = path; return true; }
    std::string DefaultReplayName() override
    {
        std::string name = "user_data\\rpl4\\stage__2016.rpl4_870";
        // Proposed as an absolute path, while SaveReplay is expected to receive a relative one.
        ToAbsolutePath(name);
        return name;
    }
    bool LoadReplay(const std::string& path, std::string&) override { m_strLoaded = path; return true; }
    bool SaveReplay(int which, const std::string& path) override
    {
        m_nWhich = which;
        m_strSaved = path;
        return true;
    }
    std::string m_strLoaded, m_strSaved;
    // Differs from the 1 sent with the message, so a save that never came can't pass.
    int m_nWhich = -1;
};

class cNameTarget final : public cNameEntryTarget {
public:
    // Hands out the target's own string: the name dialog edits it in place, so the target must
    // outlive the dialog.
    std::string* NameToEdit() override { return &m_strName; }
    std::string m_strName = "aaa";
};

TEST_F(FileDialogTest, TheWindowServicesOpenTheDialogs)
{
    cFilesSpy files;
    cNameTarget target;
    UiServices().pDialogs = &InWindowDialogs();
    UiServices().pFiles = &files;
    UiServices().pNameTarget = &target;

    m_Host.Key(kVkReturn);   // the proposed name as it is
    // The message's first parameter, 1, reaches SaveReplay as its first argument.
    ServePrivateMessage(WMU_SAVEREPLAY, 1, 0);
    EXPECT_EQ(1, g_DialogDone.load());
    EXPECT_EQ(1, g_DialogResult.load());
    EXPECT_EQ(1, files.m_nWhich);
    EXPECT_EQ("user_data\\rpl4\\stage__2016.rpl4_870", files.m_strSaved);

    m_Host.Key(kVkDown);
    m_Host.Key(kVkReturn);
    ServePrivateMessage(WMU_OPENREPLAY, 0, 0);
    EXPECT_EQ("user_data\\rpl4\\old.rpl4_870", files.m_strLoaded);
    // A chosen replay is also left in g_StagePath.
    EXPECT_EQ("user_data\\rpl4\\old.rpl4_870", g_StagePath);

    ServePrivateMessage(WMU_OPENSTAGE, 0, 0);   // nobody answers: cancelled
    EXPECT_EQ(0, g_DialogResult.load());

    // Typing replaces the whole of "aaa"; the name entry reports through its own flag,
    // g_NameDialogDone.
    m_Host.Type("zed");
    m_Host.Key(kVkReturn);
    ServePrivateMessage(WMU_NAMEENTRY, 0, 0);
    EXPECT_EQ(1, g_NameDialogDone.load());
    EXPECT_EQ("zed", target.m_strName);
}

// The names a replay can get at their longest: the one proposed for a stage of a very
// long title, and the longest the name box takes. Each replay is written under it (its
// name fitted to what a file name on disk can hold) and the game goes on.
TEST_F(FileDialogTest, ReplaysUnderTheLongestNamesAreWrittenAndPlayGoesOn)
{
    UiServices().pDialogs = &InWindowDialogs();
    InstallReplayFileServices();
    g_ReplayInput.Clear();
    g_ReplayInput.Record(1, 0);
    std::string title;
    // 200 characters of three UTF-8 bytes make 600 bytes, far beyond the 255 that common file
    // systems allow for one name.
    for (int i = 0; i < 200; ++i) title += "森";
    g_SaveData.m_sStageFile = title + ".";
    std::string typed;
    for (int i = 0; i < 200; ++i) typed += U8(u8"あ");

    struct sCase {
        const char* name;
        std::function<void()> script;
        const char* start;   // how the file's name on disk begins (UTF-8)
    };
    const sCase cases[] = {
        {"proposed", [&] { m_Host.Key(kVkReturn); }, reinterpret_cast<const char*>(u8"森森森")},
        {"typed",
         [&] {
             m_Host.Type(typed);
             m_Host.Key(kVkReturn);
         },
         reinterpret_cast<const char*>(u8"あああ")},
    };
    const std::filesystem::path folder = m_Dir.Path() / "user_data" / "rpl4";
    // Names already in the folder, so that old.rpl4_870 isn't counted as a new replay.
    std::set<std::string> seen;
    for (const auto& e : std::filesystem::directory_iterator(folder)) seen.insert(e.path().filename().string());
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only queues the keys; the dialog runs inside the message below.
        c.script();
        ServePrivateMessage(WMU_SAVEREPLAY, 0, 0);
        EXPECT_EQ(1, g_DialogDone.load());
        EXPECT_EQ(1, g_DialogResult.load());
        EXPECT_FALSE(IsCloseRequested());
        EXPECT_TRUE(m_pBoxes->Texts().empty());
        std::vector<std::string> added;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            // insert reports true just for a name not met before and remembers it, so the second
            // case doesn't count the first one's file.
            if (seen.insert(name).second) added.push_back(name);
        }
        ASSERT_EQ(1u, added.size()) << "exactly the replay, no temporary left";
        const std::string& name = added[0];
        // With position 0, rfind can match at the very start only, which makes this a prefix test.
        EXPECT_EQ(0u, name.rfind(c.start, 0)) << name;
        EXPECT_NE(std::string::npos, name.find(".rpl4_870")) << name;
        EXPECT_LE(name.size(), 255u);
        // The extension takes nine bytes, so 255 leaves room for at most 82 whole characters of
        // the 200.
        EXPECT_GE(name.size(), 240u) << "the name is cut only as far as it must be";
        const std::string bytes = m_Dir.ReadFile("user_data/rpl4/" + name);
        ASSERT_GE(bytes.size(), 4u);
        // The explicit length keeps the zero bytes, which would otherwise end the literal. Read
        // low byte first, 0x0366 is 870.
        EXPECT_EQ(std::string("\x66\x03\x00\x00", 4), bytes.substr(0, 4));   // version 870
    }
    // Both are globals and would carry the long title and the recorded input into later tests.
    g_SaveData.Reset();
    g_ReplayInput.Clear();
}

} // namespace
} // namespace tv::test
