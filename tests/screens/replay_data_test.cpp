/*
 * Exercises the writing, reading and naming of replay files, first by direct calls and then
 * through the private messages the window thread serves. A stage, recorded input and progress are
 * built by helpers, written into the test's game folder and read back into separate objects, so a
 * match must have come through the file. Failure tests put marks in the targets beforehand and
 * look for them afterwards. The clock, the progress rules and the global records are shared state,
 * which the fixtures set and put back around a test. The code under test gets names with
 * backslashes, while m_Dir gets the same files with forward slashes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/sjis.h"
#include "records/flow_test_helpers.h"
#include "records/load_repairs.h"
#include "records/record_test_util.h"
#include "records/stage_data.h"
#include "records/stage_test_util.h"
#include "screens/replay_data.h"
#include "shell/services.h"
#include "support/scripted_ui_services.h"
#include "screens/save_data.h"
#include "screens_test_util.h"
#include "base/window_messages.h"
#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "shell/wnd_proc.h"
#include "shell/wnd_proc_services.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

class ReplayFileTest : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        ResetProgressRulesForTest();
        ProgressRules().m_nChallengeStages = 2;
        // Default replay names contain the local time, so the clock is fixed; the names expected
        // below end in 2016__05_03__14_22 because of this line.
        SetLocalTimeSourceForTest([] { return FixedTime(2016, 5, 3, 14, 22); });
        // The placeholder makes the replay folder exist before the first save into it.
        m_Dir.WriteFile("user_data/rpl4/.keep", "");
        g_SaveData.Reset();
    }
    void TearDown() override
    {
        SetLocalTimeSourceForTest(nullptr);
        ResetProgressRulesForTest();
        g_SaveData.Reset();
        cLoggedGameRootFixture::TearDown();
    }

    static cReplayInput Input()
    {
        cReplayInput in;
        in.m_nSeed = 77;
        // The first value changes after seven calls (0 for i = 0 to 6, up to 4 for i = 28 and 29),
        // the second flips on each call, so the recording holds both long runs and runs of one.
        for (int i = 0; i < 30; ++i) in.Record(static_cast<uint16_t>(i / 7), static_cast<uint16_t>(i % 2));
        return in;
    }
    static cSaveData Progress()
    {
        cSaveData s;
        s.SetCurrentStage("forest.stg4_870", 0, 0, 0);
        s.m_nLives = 3;
        // The lives and this variable differ from a new record's zeros, so finding 3 and 55 later
        // shows that the snapshot was really carried.
        s.m_Vars[5] = 55;
        return s;
    }
};

TEST_F(ReplayFileTest, StageInputAndProgressRoundTrip)
{
    cStageData play = SampleStage();
    play.Normalise();
    cStageData loaded = play;   // the settings as the stage load leaves them
    cReplayInput in = Input();
    cSaveData snapshot = Progress();
    ASSERT_TRUE(SaveReplayFile("user_data\\rpl4\\a.rpl4_870", play, loaded, in, snapshot));
    // The bytes are kept because the second save below is compared with them.
    const std::string file = m_Dir.ReadFile("user_data/rpl4/a.rpl4_870");

    cStageData playBack, loadedBack;
    cReplayInput inBack;
    cSaveData progress;
    ASSERT_TRUE(LoadReplayFile("user_data\\rpl4\\a.rpl4_870", playBack, loadedBack, inBack, progress));
    EXPECT_EQ(1, playBack.FindHero());
    EXPECT_EQ(play.m_Charas.size(), playBack.m_Charas.size());
    EXPECT_EQ(77u, inBack.m_nSeed);
    EXPECT_EQ(in.m_Keys1, inBack.m_Keys1);
    EXPECT_EQ(in.m_Runs2, inBack.m_Runs2);
    EXPECT_EQ(55, progress.m_Vars[5]);
    // The progress holds the stage name with its extension cut off after the dot, so the name set
    // in Progress() comes back as "forest.".
    EXPECT_EQ("forest.", progress.m_sStageFile);

    // What was read writes the same file again.
    ASSERT_TRUE(SaveReplayFile("user_data\\rpl4\\b.rpl4_870", playBack, loadedBack, inBack, progress));
    // Comparing inside EXPECT_TRUE keeps the binary contents out of the message when the files
    // differ.
    EXPECT_TRUE(file == m_Dir.ReadFile("user_data/rpl4/b.rpl4_870"));

    // An absolute name inside the game folder is written; one outside it is refused.
    std::string absolute = "user_data\\rpl4\\c.rpl4_870";
    // The path is converted in place, so the same string then serves as the absolute name.
    ASSERT_TRUE(ToAbsolutePath(absolute));
    EXPECT_TRUE(SaveReplayFile(absolute, play, loaded, in, snapshot));
    EXPECT_TRUE(m_Dir.Exists("user_data/rpl4/c.rpl4_870"));
    EXPECT_FALSE(SaveReplayFile("..\\escape.rpl4_870", play, loaded, in, snapshot));
    // The parent of the game folder is searched, since that is where the ".." would have put the
    // file.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path().parent_path() / "escape.rpl4_870"));
}

// A replay of a stage whose character was drawn from a bitmap the database has since
// lost: the stage plays back repaired, and the report log says so once, under the
// replay's name, however often it is played.
TEST_F(ReplayFileTest, TheStageInsideAReplayIsRepairedWithOneReportLine)
{
    cStageData play = SampleStage();
    // Graphic kind 4 with index 5 means character bitmap 5, as the report line expected below
    // spells out. The position is set as well because that line quotes it.
    play.m_Charas[0].m_byGraphicKind = 4;
    play.m_Charas[0].m_wGraphicIndex = 5;
    play.m_Charas[0].m_wX = 3;
    play.m_Charas[0].m_wY = 4;
    cStageData loaded = play;
    cReplayInput in = Input();
    cSaveData snapshot = Progress();
    ASSERT_TRUE(SaveReplayFile("user_data\\rpl4\\a.rpl4_870", play, loaded, in, snapshot));
    // A repair is reported once, so earlier reports are forgotten before the loads that are
    // counted here.
    ForgetReportedRepairs();
    cFakeLimits limits;
    // With three character bitmaps the valid indexes are 0 to 2, so index 5 is past the end and
    // the report says the list ends at 2.
    limits.m_Counts = {{DbList::CharaBmp, 3}};
    // Fresh objects are used for both loads: each must come out repaired, though the second may
    // not add a line to the report.
    for (int i = 0; i < 2; ++i) {
        cStageData playBack, loadedBack;
        cReplayInput inBack;
        cSaveData progress;
        ASSERT_TRUE(LoadReplayFile("user_data\\rpl4\\a.rpl4_870", playBack, loadedBack, inBack, progress));
        EXPECT_EQ(1, playBack.m_Charas[0].m_wGraphicIndex);
    }
    const std::string line = "user_data\\rpl4\\a.rpl4_870: character placement 0 at (3, 4): its graphic names "
                             "character bitmap 5, which is missing (the list ends at 2); 1 is played\n";
    const std::string report = Report();
    const size_t at = report.find(line);
    EXPECT_NE(std::string::npos, at) << report;
    // The search for a second copy starts one past the first. Had the first not been found, npos +
    // 1 wraps to 0 and this check still passes, so just the check above reports the failure.
    EXPECT_EQ(std::string::npos, report.find(line, at + 1)) << report;
}

TEST_F(ReplayFileTest, OldFileWithoutSnapshotLeavesTheProgress)
{
    cStageData play = SampleStage();
    cReplayInput in = Input();
    // A version 172 file is put together by hand from the stage and the input alone, with no
    // progress snapshot behind them.
    cRecordWriter writer(172);
    play.SaveToOpenFile(writer, play);
    in.Save(writer);
    ASSERT_TRUE(writer.WriteToFile("user_data\\rpl4\\old.rpl4_172"));

    cStageData playBack, loadedBack;
    cReplayInput inBack;
    // The target already holds the sample progress. The file has none to give, so 55 and 3
    // afterwards mean that the load left the record as it was.
    cSaveData progress = Progress();
    ASSERT_TRUE(LoadReplayFile("user_data\\rpl4\\old.rpl4_172", playBack, loadedBack, inBack, progress));
    EXPECT_EQ(in.m_Keys1, inBack.m_Keys1);
    EXPECT_EQ(55, progress.m_Vars[5]);
    EXPECT_EQ(3, progress.m_nLives);
}

TEST_F(ReplayFileTest, DamagedFilesChangeNothing)
{
    cStageData play = SampleStage();
    cReplayInput in = Input();
    cSaveData snapshot = Progress();
    ASSERT_TRUE(SaveReplayFile("user_data\\rpl4\\a.rpl4_870", play, play, in, snapshot));
    const std::string good = m_Dir.ReadFile("user_data/rpl4/a.rpl4_870");

    cStageData playBack;
    // These marks (the text, seed 5 and 42 lives) must outlast each failed load below. A load that
    // filled its targets before it had checked the whole file would overwrite them.
    playBack.m_strStageText = "kept";
    cReplayInput inBack;
    inBack.m_nSeed = 5;
    cSaveData progress;
    progress.m_nLives = 42;
    // The step is a little more than a 23rd of the file, so at most 23 cuts are tried. They begin
    // with an empty file and stop short of the full length; the + 1 keeps the step from being 0
    // for a very short file.
    for (size_t cut = 0; cut < good.size(); cut += good.size() / 23 + 1) {
        m_Dir.WriteFile("user_data/rpl4/cut.rpl4_870", good.substr(0, cut));
        EXPECT_FALSE(LoadReplayFile("user_data\\rpl4\\cut.rpl4_870", playBack, playBack, inBack, progress)) << cut;
    }
    std::string newer = good;
    // The version is stored low byte first: 0x67 0x03 is 0x0367, or 871, one more than the 870
    // this code writes. The rest of the file is whole, so the version alone is the ground for
    // refusal.
    newer[0] = 0x67;
    newer[1] = 0x03;
    m_Dir.WriteFile("user_data/rpl4/new.rpl4_871", newer);
    EXPECT_FALSE(LoadReplayFile("user_data\\rpl4\\new.rpl4_871", playBack, playBack, inBack, progress));
    EXPECT_FALSE(LoadReplayFile("user_data\\rpl4\\none.rpl4_870", playBack, playBack, inBack, progress));
    EXPECT_EQ("kept", playBack.m_strStageText);
    EXPECT_EQ(5u, inBack.m_nSeed);
    EXPECT_EQ(42, progress.m_nLives);

    // A stage without a hero cannot be played back.
    cStageData noHero;
    // Saving does not look for a hero, so this save succeeds and the refusal comes from the load.
    ASSERT_TRUE(SaveReplayFile("user_data\\rpl4\\nohero.rpl4_870", noHero, noHero, in, snapshot));
    EXPECT_FALSE(LoadReplayFile("user_data\\rpl4\\nohero.rpl4_870", playBack, playBack, inBack, progress));
}

TEST_F(ReplayFileTest, FailedSaveKeepsTheOldFile)
{
    cStageData play = SampleStage();
    cReplayInput in = Input();
    cSaveData snapshot = Progress();
    ASSERT_TRUE(SaveReplayFile("user_data\\rpl4\\a.rpl4_870", play, play, in, snapshot));
    const std::string before = m_Dir.ReadFile("user_data/rpl4/a.rpl4_870");
    // One more recorded step makes the new contents differ from the old. Without it, a save that
    // went through would leave the same bytes and the comparison below could not tell.
    in.Record(9, 9);
    bool saved = true;
    {
        // The write limit lasts as long as this block. The result is carried out of it and checked
        // once writing works normally again.
        cWriteLimit limit;
        ASSERT_TRUE(limit.Ok());
        saved = SaveReplayFile("user_data\\rpl4\\a.rpl4_870", play, play, in, snapshot);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(before == m_Dir.ReadFile("user_data/rpl4/a.rpl4_870"));
}

TEST_F(ReplayFileTest, DefaultNames)
{
    // The clear condition goes into the name as _c, the variable in at least three digits and the
    // value, as in _c005_2. Folders are dropped at either kind of slash and the last dot goes, but
    // inner dots stay, so "data/stg4/a.b." gives "a.b". In the Shift-JIS rows the second byte of a
    // character equals a backslash and must not be taken for a separator. An empty want means that
    // no name can be made.
    struct Row {
        const char* stage;
        int flag, var, value;
        const char* want;
    } rows[] = {
        {"forest.", 0, 0, 0, "user_data\\rpl4\\forest__2016__05_03__14_22.rpl4_870"},
        {"forest.", 1, 5, 2, "user_data\\rpl4\\forest_c005_2__2016__05_03__14_22.rpl4_870"},
        {"data\\stg4\\forest.", 0, 0, 0, "user_data\\rpl4\\forest__2016__05_03__14_22.rpl4_870"},
        {"data/stg4/a.b.", 0, 0, 0, "user_data\\rpl4\\a.b__2016__05_03__14_22.rpl4_870"},
        {"表.", 0, 0, 0, "user_data\\rpl4\\表__2016__05_03__14_22.rpl4_870"},   // 0x5C as a trail byte
        {"ソ\\能.", 0, 0, 0, "user_data\\rpl4\\能__2016__05_03__14_22.rpl4_870"},
        {"noext", 0, 0, 0, "user_data\\rpl4\\noext__2016__05_03__14_22.rpl4_870"},
        {"", 0, 0, 0, ""},
        {".", 0, 0, 0, ""},
        {"..", 0, 0, 0, ""},
        {"stg\\..", 0, 0, 0, ""},
        {"stg\\", 0, 0, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stage);
        // The condition comes from the global progress record, whereas the stage name is an
        // argument.
        g_SaveData.m_nEntryVarFlag = row.flag;
        g_SaveData.m_nEntryVar = row.var;
        g_SaveData.m_nEntryValue = row.value;
        // The old text shows that a refused name empties the output instead of leaving it as it
        // was.
        std::string out = "stale";
        EXPECT_EQ(*row.want != 0, MakeReplayGameName(out, row.stage));
        EXPECT_EQ(row.want, out);
    }
    g_SaveData.m_nEntryVarFlag = 0;

    std::string absolute;
    // This variant returns the absolute form; made relative again, it must equal the name
    // MakeReplayGameName gives for the same stage and time.
    ASSERT_TRUE(MakeReplayFileName(absolute, "forest."));
    EXPECT_TRUE(IsAbsoluteGamePath(absolute));
    std::string relative = absolute;
    ASSERT_TRUE(ToRelativePath(relative));
    EXPECT_EQ("user_data\\rpl4\\forest__2016__05_03__14_22.rpl4_870", relative);

    // Without a stage the proposal is the game folder, absolute.
    std::string folder = "stale";
    // The result is true here, unlike MakeReplayGameName, which returns false for an empty stage
    // name.
    ASSERT_TRUE(MakeReplayFileName(folder, ""));
    std::string root;
    ToAbsolutePath(root);
    EXPECT_TRUE(IsAbsoluteGamePath(folder));
    EXPECT_EQ(root, folder);
}

TEST_F(ReplayFileTest, LongStageNamesAreCutAtACharacterBoundary)
{
    // The units differ in size between the encodings: "表" takes two bytes in Shift-JIS and three
    // in UTF-8, "a" takes one in both, and the half-width "ｱ" takes one and three. A limit counted
    // in Shift-JIS bytes would let the last one grow too long on disk.
    for (const char* unit : {"表", "a", "ｱ"}) {
        SCOPED_TRACE(unit);
        std::string stage;
        while (stage.size() < 400) stage += unit;
        stage += ".";
        std::string out;
        ASSERT_TRUE(MakeReplayGameName(out, stage));
        std::string part = out;
        // The limit applies to the file name, so the folder is taken off before measuring.
        StripDirectory(part);
        const auto host = SjisToUtf8(part);
        // Half of a two-byte character would not convert, so a value here proves that the cut fell
        // between characters.
        ASSERT_TRUE(host.has_value()) << "cut inside a character";
        // Room is kept for the longest numbered form.
        EXPECT_LE(host->size() + std::string(" (999)").size(), 255u);
        // The lower bound shows that no more is cut than needed. The time and extension take 29
        // bytes and " (999)" takes 6, which leaves 220 for the stage: 220 letters "a", or at most
        // 73 characters of three bytes (219).
        EXPECT_GT(host->size() + std::string(" (999)").size(), 250u);
        const std::string tail = "__2016__05_03__14_22.rpl4_870";
        // The stage part gives way; the time and the extension stay whole.
        EXPECT_EQ(tail, part.substr(part.size() - tail.size()));
    }
}

TEST_F(ReplayFileTest, TakenNamesAreNumbered)
{
    const std::string base = "user_data/rpl4/forest__2016__05_03__14_22";
    m_Dir.WriteFile(base + ".rpl4_870", "x");
    // The file was put there behind the game's own path lookup, so the cache is dropped or the
    // name could still look free. The same holds after the later writes.
    InvalidatePathCache();
    std::string out;
    ASSERT_TRUE(MakeReplayGameName(out, "forest."));
    EXPECT_EQ("user_data\\rpl4\\forest__2016__05_03__14_22 (2).rpl4_870", out);

    m_Dir.WriteFile(base + " (2).rpl4_870", "x");
    InvalidatePathCache();
    ASSERT_TRUE(MakeReplayGameName(out, "forest."));
    EXPECT_EQ("user_data\\rpl4\\forest__2016__05_03__14_22 (3).rpl4_870", out);

    // The plain name and (2) exist already, so this loop takes the last free numbers.
    for (int n = 3; n <= 999; ++n) m_Dir.WriteFile(base + " (" + std::to_string(n) + ").rpl4_870", "x");
    InvalidatePathCache();
    ASSERT_TRUE(MakeReplayGameName(out, "forest."));
    // Numbering ends at 999: with that name taken too, it is still the one proposed, and the call
    // succeeds.
    EXPECT_EQ("user_data\\rpl4\\forest__2016__05_03__14_22 (999).rpl4_870", out);
}

// The replay files behind the window thread's services, with the dialogs scripted; the
// stages and replays those services change are put back after each test.
class ReplayServicesTest : public ReplayFileTest {
protected:
    void SetUp() override
    {
        ReplayFileTest::SetUp();
        // Opening a replay replaces both global stages, so copies are kept for TearDown.
        m_SavedPlay = g_PlayStage;
        m_SavedLoaded = g_LoadedStage;
        // The reset comes before the install, because done afterwards it would remove the replay
        // services again.
        ResetUiServicesForTest();
        InstallReplayFileServices();
        test::ScriptedUi().Clear();
        test::ScriptedUi().ConnectDialogs();
    }
    void TearDown() override
    {
        ResetUiServicesForTest();
        g_ReplayInput.Clear();
        g_PrevReplayInput.Clear();
        g_PrevReplaySaveData.Reset();
        g_PlayStage = m_SavedPlay;
        g_LoadedStage = m_SavedLoaded;
        ReplayFileTest::TearDown();
    }
    cStageData m_SavedPlay;
    cStageData m_SavedLoaded;
};

// A replay chosen at the title that cannot be played is a damaged file of the player's,
// not an error of the game: the player is told which file and why, and chooses again
// (or cancels, back to the title). Nothing else changes: not the progress, not the
// stage, not the recorded input, not the file.
TEST_F(ReplayServicesTest, ReplayChosenAtTheTitleThatCannotBePlayedSaysWhyAndAsksAgain)
{
    cStageData play = SampleStage();
    cReplayInput in = Input();
    cSaveData snapshot = Progress();
    ASSERT_TRUE(SaveReplayFile("user_data\\rpl4\\good.rpl4_870", play, play, in, snapshot));
    const std::string good = m_Dir.ReadFile("user_data/rpl4/good.rpl4_870");
    // Half of a good file opens and has a valid version but ends early, which must give the "ends
    // midway" message rather than the "missing" one.
    const std::string cut = good.substr(0, good.size() / 2);
    m_Dir.WriteFile("user_data/rpl4/bad.rpl4_870", cut);

    struct sCase {
        const char* name;
        std::vector<std::string> choices;   // the dialog's choices in turn; then it is cancelled
        // 0 when the player cancelled in the end, 1 when a replay was opened.
        int result;                          // g_DialogResult
        // One message box is expected for each choice that could not be played.
        size_t boxes;
    } cases[] = {
        {"damaged, then cancelled", {"user_data\\rpl4\\bad.rpl4_870"}, 0, 1},
        {"missing, then damaged, then cancelled", {"user_data\\rpl4\\none.rpl4_870", "user_data\\rpl4\\bad.rpl4_870"}, 0, 2},
        {"damaged, then a good one", {"user_data\\rpl4\\bad.rpl4_870", "user_data\\rpl4\\good.rpl4_870"}, 1, 1},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCloseRequestsForTest();
        m_pBoxes->Clear();
        g_SaveData = cSaveData{};
        g_SaveData.m_nLives = 9;
        g_PlayStage = cStageData{};
        g_PlayStage.m_strStageText = "kept";
        g_ReplayInput.Clear();
        g_ReplayInput.m_nSeed = 5;
        size_t asked = 0;
        test::ScriptedUi().fnRunFileDialog = [&](int mode, std::string& path) {
            EXPECT_EQ(1, mode);
            // The comma expression counts the cancelled showing as well and then returns 0, the
            // dialog's answer for cancel.
            if (asked >= c.choices.size()) return ++asked, 0;
            path = c.choices[asked++];
            return 1;
        };
        g_DialogDone = 0;
        // 7 is neither of the expected results, so a 0 afterwards must have been written by the
        // service and is not left over.
        g_DialogResult = 7;
        ServePrivateMessage(WMU_OPENREPLAY, 0, 0);
        EXPECT_EQ(1, g_DialogDone.load());
        EXPECT_EQ(c.result, g_DialogResult.load());
        EXPECT_FALSE(IsCloseRequested());
        // Cancelling takes one more showing than there are choices. The first case has one choice
        // and asks twice; the last has two, ends with the good file and asks twice too.
        EXPECT_EQ(c.result ? c.choices.size() : c.choices.size() + 1, asked);
        const std::vector<std::string> boxes = m_pBoxes->Texts();
        ASSERT_EQ(c.boxes, boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Unplayable choices come first in the list, so box i belongs to choice i.
            const std::string& file = c.choices[i];
            // Finding the text at position 0 means that the box begins with it: the file and the
            // failure, then the file again with the reason after the colon.
            EXPECT_EQ(0u, boxes[i].find(file + " の読み込みに失敗！\n" + file + " : ")) << SjisToUtf8Lossy(boxes[i]);
            const char* why = file.find("none") != std::string::npos ? "ファイルがありません" : "ファイルが途中で終わっています";
            EXPECT_NE(std::string::npos, boxes[i].find(why)) << SjisToUtf8Lossy(boxes[i]);
        }
        if (c.result) {
            // Seed 77 and 3 lives come from Input() and Progress() through the file, in place of
            // the marks 5 and 9.
            EXPECT_EQ(77u, g_ReplayInput.m_nSeed);
            EXPECT_EQ(3, g_SaveData.m_nLives);
        } else {
            EXPECT_EQ(5u, g_ReplayInput.m_nSeed);
            EXPECT_EQ(9, g_SaveData.m_nLives);
            EXPECT_EQ("kept", g_PlayStage.m_strStageText);
        }
        // A refused file is left on disk byte for byte, so the player loses nothing by having
        // chosen it.
        EXPECT_EQ(cut, m_Dir.ReadFile("user_data/rpl4/bad.rpl4_870"));
        EXPECT_EQ(good, m_Dir.ReadFile("user_data/rpl4/good.rpl4_870"));
    }

}

TEST_F(ReplayServicesTest, WindowThreadSavesAndOpensThroughTheHooks)
{
    std::string proposed;
    test::ScriptedUi().fnRunFileDialog = [&](int mode, std::string& path) {
        // Mode 2 is the save dialog: its proposal is noted and accepted unchanged. In the other
        // mode a path is answered.
        if (mode == 2) proposed = path;
        else path = "user_data\\rpl4\\prev.rpl4_870";
        return 1;
    };
    g_PlayStage = SampleStage();
    g_LoadedStage = g_PlayStage;
    g_SaveData.SetCurrentStage("forest.stg4_870", 0, 0, 0);
    g_ReplayInput.Clear();
    g_ReplayInput.Record(1, 1);
    g_PrevReplayInput.Clear();
    // Seed 99 sets the previous attempt apart from the current one, so the last checks show which
    // of the two was written.
    g_PrevReplayInput.m_nSeed = 99;
    g_PrevReplayInput.Record(2, 2);
    g_PrevReplaySaveData = Progress();

    // The first parameter picks the attempt: 0 is the current one, and 1, used further down, the
    // previous one with its own progress snapshot.
    ServePrivateMessage(WMU_SAVEREPLAY, 0, 0);
    std::string relative = proposed;
    ASSERT_TRUE(ToRelativePath(relative));
    EXPECT_EQ("user_data\\rpl4\\forest__2016__05_03__14_22.rpl4_870", relative);
    EXPECT_TRUE(m_Dir.Exists("user_data/rpl4/forest__2016__05_03__14_22.rpl4_870"));
    EXPECT_EQ(1, g_DialogResult.load());

    // The previous attempt under a name of the dialog's choice, then opened again.
    test::ScriptedUi().fnRunFileDialog = [](int, std::string& path) {
        path = "user_data\\rpl4\\prev.rpl4_870";
        return 1;
    };
    ServePrivateMessage(WMU_SAVEREPLAY, 1, 0);
    // Both records are emptied so that the seed and the variable found after opening can come only
    // from the file.
    g_ReplayInput.Clear();
    g_SaveData.Reset();
    ServePrivateMessage(WMU_OPENREPLAY, 0, 0);
    EXPECT_EQ(99u, g_ReplayInput.m_nSeed);
    EXPECT_EQ(55, g_SaveData.m_Vars[5]);
    // The opened replay also becomes the current stage path, under its relative name.
    EXPECT_EQ("user_data\\rpl4\\prev.rpl4_870", g_StagePath);
}

} // namespace
} // namespace tv::test
