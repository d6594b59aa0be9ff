// The program itself, started as a player or a script starts it: what it prints and
// the status it ends with when it cannot run, and a run that can.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/host_path.h"
#include "base/sjis.h"
#include "records/record_stream.h"
#include "screens/system_data.h"
#include "support/game_folder.h"
#include "support/rle_bmp.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace tv {
namespace {

using test::sProgramRun;
using test::WaitProgram;

// Starts this build's program with args; env holds "NAME=value" to set and "NAME" to
// remove.
pid_t StartProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const test::cTempDir& scratch)
{
    return test::StartProgram({TV_PROGRAM_PATH, args, env}, scratch);
}

sProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const test::cTempDir& scratch)
{
    return WaitProgram(StartProgram(args, env, scratch), scratch);
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(ProgramRun, FailuresEndWithAnErrorStatusAndSayWhy)
{
    test::cTempDir scratch;
    test::cTempDir empty;   // no System.ini, no data
    test::cTempDir readOnly;
    // Nothing can be written here, not even by the superuser.
    const std::string unwritable = geteuid() == 0 ? std::string("/proc") : readOnly.Path().string();
    if (geteuid() != 0) chmod(unwritable.c_str(), 0555);
    const std::string missing = (scratch.Path() / "no such folder").string();
    struct sCase {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::vector<const char*> said;   // texts stderr holds
    } cases[] = {
        {"folder without System.ini or data",
         {"--headless", "--game-dir", empty.Path().string()},
         {},
         {"No game data in this folder", empty.Path().c_str()}},
        {"missing game folder", {"--headless", "--game-dir", missing}, {}, {"cannot enter the game folder", missing.c_str()}},
        {"game folder that cannot be written",
         {"--headless", "--game-dir", unwritable},
         {},
         {"cannot write the report log", "Report_Game.txt", "must be writable"}},
        {"no display",
         {"--game-dir", empty.Path().string()},
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         {"no display: ", "--headless runs without one"}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sProgramRun run = RunProgram(c.args, c.env, scratch);
        EXPECT_EQ(1, run.nCode) << run.strErr;
        for (const char* text : c.said) EXPECT_NE(std::string::npos, run.strErr.find(text)) << run.strErr;
    }
    if (geteuid() != 0) chmod(unwritable.c_str(), 0755);
}

// Writes bytes to a game path of the folder (a "\\" path).
void WriteGameBytes(const std::filesystem::path& root, std::string gamePath, const std::vector<uint8_t>& bytes)
{
    for (char& c : gamePath)
        if (c == '\\') c = '/';
    std::filesystem::create_directories((root / gamePath).parent_path());
    std::ofstream out(root / gamePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The ends of a run that nobody chose, through the program itself: each says why in a
// box (headless, the box service answers it and writes it to stderr as "[caption]
// text") naming the file, or the list and the entry, keeps it in the report log and
// ends with status 1. (A damaged replay chosen at the title is no end: see
// ReplayServicesTest in tests/screens/replay_data_test.cpp.)
TEST(ProgramRun, EveryEndNobodyChoseSaysWhyInABoxAndOnStderr)
{
    test::cTempDir scratch;
    // An RLE8 picture that claims the largest size the reader takes, and ends at once.
    const std::vector<uint8_t> huge = test::RleBmpFile(8192, 8192, 8, {0xFF000000u, 0xFFFFFFFFu}, {0x00, 0x01});
    struct sCase {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        std::vector<std::string> said;   // texts the box (on stderr) and the report log hold
    } cases[] = {
        {"checked access: a screen's music entry the system data does not have",
         [](const std::filesystem::path& root) {
             cSystemData system;
             system.m_strTitle = "テストゲーム";
             system.m_BgmFlag.clear();
             cRecordWriter writer;
             system.Save(writer);
             WriteGameBytes(root, "data\\System.dat", writer.Bytes());
         },
         {"存在しない項目を参照したため終了します：screen music 0",
          "The game refers to screen music 0, which does not exist."}},
        {"truncated palette picture",
         [](const std::filesystem::path& root) {
             std::vector<uint8_t> bytes;
             ASSERT_EQ(ReadResult::Ok, ReadGameFile("bmp\\plt\\Palette.bmp", bytes));
             bytes.resize(bytes.size() / 2);
             WriteGameBytes(root, "bmp\\plt\\Palette.bmp", bytes);
         },
         {"bmp\\plt\\Palette.bmp の読み込みに失敗！", "The picture bmp\\plt\\Palette.bmp could not be read."}},
        {"missing System.dat",
         [](const std::filesystem::path& root) { std::filesystem::remove(root / "data" / "System.dat"); },
         {"data\\System.dat の読み込みに失敗…"}},
        {"pictures past the pictures' budget",
         [&huge](const std::filesystem::path& root) {
             // Four would fill the budget exactly, but the small pictures loaded with them
             // hold their share too: the fourth, the title's accessories, is refused.
             for (const char* file : {"bmp\\Symbol.bmp", "bmp\\Title.bmp", "bmp\\GameMode.bmp", "bmp\\Accessory.bmp"})
                 WriteGameBytes(root, file, huge);
         },
         {"メモリが不足しています！\nbmp\\Accessory.bmp", "8192 x 8192"}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::cTempDir game;
        test::WriteGameFolder(game.Path());
        c.damage(game.Path());
        const sProgramRun run = RunProgram({"--headless", "--frames", "120", "--game-dir", game.Path().string()}, {},
                                           scratch);
        EXPECT_EQ(1, run.nCode) << run.strErr;
        const std::string report = game.ReadFile("Report_Game.txt");
        // The box's text begins with the first of them.
        const std::string box = SjisToUtf8Lossy("[エラー] " + c.said.front());
        EXPECT_NE(std::string::npos, run.strErr.find(box)) << box << "\n" << run.strErr;
        for (const std::string& sjis : c.said) {
            const std::string text = SjisToUtf8Lossy(sjis);
            EXPECT_NE(std::string::npos, run.strErr.find(text)) << text << "\n" << run.strErr;
            EXPECT_NE(std::string::npos, report.find(text)) << text << "\n" << report;
        }
        // One box says why: no second box, and no box that only says an error happened.
        EXPECT_EQ(1u, CountOf(run.strErr, SjisToUtf8Lossy("[エラー]"))) << run.strErr;
    }
}

// Help is read with a pager or searched: it goes to stdout and says how to play, where
// the files go and how to build and test.
TEST(ProgramRun, HelpGoesToStdoutAndSaysHowToPlay)
{
    test::cTempDir scratch;
    const sProgramRun run = RunProgram({"--help"}, {}, scratch);
    EXPECT_EQ(0, run.nCode);
    EXPECT_EQ("", run.strErr);
    for (const char* text : {"--game-dir", "arrow keys", "move", "Z ", "jump", "X ", "shoot", "Escape",
                             "user_data\\", "Report_Game.txt", "bash scripts/run.sh [game-folder]",
                             "bash scripts/test.sh"})
        EXPECT_NE(std::string::npos, run.strOut.find(text)) << text << "\n" << run.strOut;
}

// --help and --version answer anywhere: without a display, with other options and a
// game folder that does not exist, on stdout, and end with status 0.
TEST(ProgramRun, HelpAndVersionNeedNoDisplay)
{
    test::cTempDir scratch;
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const struct {
        std::vector<std::string> args;
        const char* out;   // a regular expression stdout matches
    } cases[] = {
        {{"--help"}, "^usage: trelvane [\\s\\S]*--version[\\s\\S]*exit status:"},
        {{"--game-dir", "/no/such/folder", "--frames", "x", "--help"}, "^usage: trelvane "},
        {{"--version"}, "^trelvane [0-9]+\n$"},
        {{"--game-dir", "/no/such/folder", "--bogus", "--version"}, "^trelvane [0-9]+\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back() + " after " + std::to_string(c.args.size() - 1) + " other arguments");
        const sProgramRun run = RunProgram(c.args, noDisplay, scratch);
        EXPECT_EQ(0, run.nCode) << run.strErr;
        EXPECT_EQ("", run.strErr);
        EXPECT_TRUE(std::regex_search(run.strOut, std::regex(c.out, std::regex::ECMAScript))) << run.strOut;
    }
}

// A start-up error's box in the window, and then a termination signal (Ctrl+C, or a
// session that ends): the box is cancelled, no later box waits for anyone, and the
// program ends at once with the failure status.
TEST(ProgramRun, TerminationSignalEndsAStartUpErrorBox)
{
    test::cTempDir scratch;
    test::cTempDir game;
    std::filesystem::create_directories(game.Path() / "data");   // and nothing in it
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove(game.Path() / "Report_Game.txt");
        const pid_t pid = StartProgram({"--game-dir", game.Path().string()},
                                       {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, scratch);
        ASSERT_GT(pid, 0);
        // The error's line is written before its box opens.
        for (int i = 0; i < 20000 && game.ReadFile("Report_Game.txt").find("AnimeSet.dat") == std::string::npos; ++i)
            usleep(1000);
        usleep(300 * 1000);
        kill(pid, signal);
        const sProgramRun run = test::WaitProgram(pid, scratch, 1000);
        EXPECT_EQ(1, run.nCode) << run.strErr;
        EXPECT_NE(std::string::npos, run.strErr.find("AnimeSet.dat")) << run.strErr;
    }
}

TEST(ProgramRun, SixteenBitWindowedGameRunsUnderTheDummyVideoDriver)
{
    test::cTempDir scratch;
    test::cTempDir game;
    test::sGameFolder folder;
    folder.strSystemIni = "Direct3D=0\nWindowMode=1\nBpp=16\nExit\n";
    test::WriteGameFolder(game.Path(), folder);
    const sProgramRun run = RunProgram({"--frames", "20", "--game-dir", game.Path().string()},
                                       {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, scratch);
    EXPECT_EQ(0, run.nCode) << run.strErr;
    std::ifstream in(game.Path() / "Report_Game.txt");
    std::ostringstream report;
    report << in.rdbuf();
    EXPECT_NE(std::string::npos, report.str().find("window, 16 bit")) << report.str();
}


// The README's section that starts with heading (up to the next section).
std::string ReadmeSection(const std::string& heading)
{
    const std::string readme = test::ReadWholeFile(TV_README_PATH);
    const size_t at = readme.find("\n## " + heading + "\n");
    if (at == std::string::npos) return {};
    const size_t end = readme.find("\n## ", at + 1);
    return readme.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool NamesWord(const std::string& text, const std::string& word)
{
    return std::regex_search(text, std::regex("(^|[^A-Za-z0-9+])" + std::regex_replace(word, std::regex("[+]"), "\\+") +
                                              "($|[^A-Za-z0-9+])"));
}

// Whoever reads --help learns the keys the README teaches.
TEST(ProgramRun, HelpNamesEveryKeyTheReadmeNames)
{
    test::cTempDir scratch;
    const sProgramRun run = RunProgram({"--help"}, {}, scratch);
    ASSERT_EQ(0, run.nCode);
    const std::string playing = ReadmeSection("Playing");
    ASSERT_FALSE(playing.empty());
    for (const char* key : {"arrow keys", "Z X C V A S D F", "Space", "F1", "F2", "F3", "Escape", "Enter", "Tab",
                            "Ctrl+C", "Ctrl+X", "Ctrl+V", "Shift", "Home", "End", "Page Up", "Page Down"}) {
        if (!NamesWord(playing, key)) continue;   // a key the README does not name
        EXPECT_TRUE(NamesWord(run.strOut, key)) << key << "\n" << run.strOut;
    }
}

struct sStatusCase {
    const char* name;
    std::vector<std::string> args;
    int code;                  // the exit status
    const char* said;          // a text stderr holds (or null)
    bool signalWhenSaid;       // a run that goes on: SIGINT once stderr holds it
    bool firstCopyRuns;        // another copy plays the game folder meanwhile
};

// The exit statuses that "How errors reach you" lists are the program's, each for the
// command lines it names.
TEST(ProgramRun, ExitStatusesAreTheOnesTheReadmeLists)
{
    test::cTempDir scratch;
    test::cTempDir firstScratch;
    test::cTempDir game;
    test::WriteGameFolder(game.Path());
    test::cTempDir empty;
    const std::string dir = game.Path().string();
    const std::string missing = (scratch.Path() / "no such folder").string();
    const sStatusCase cases[] = {
        {"help", {"--help"}, 0, nullptr, false, false},
        {"frames", {"--headless", "--frames", "5", "--game-dir", dir}, 0, nullptr, false, false},
        {"stage not found", {"--headless", "--frames", "5", "--game-dir", dir, "data\\stg4\\nowhere.stg4"}, 0,
         "nowhere", false, false},
        {"headless until Ctrl+C", {"--headless", "--game-dir", dir}, 0, "until Ctrl+C", true, false},
        {"second start, nobody to say Yes", {"--headless", "--frames", "5", "--game-dir", dir}, 0, nullptr, false, true},
        {"no game data", {"--headless", "--game-dir", empty.Path().string()}, 1, "No game data", false, false},
        {"folder that cannot be entered", {"--headless", "--game-dir", missing}, 1, "cannot enter", false, false},
        {"unknown option", {"--bogus"}, 2, "unknown option --bogus", false, false},
        {"option without its value", {"--frames"}, 2, "needs a value", false, false},
        {"bad frame count", {"--frames", "x"}, 2, "--frames takes a count", false, false},
        {"frame count 0", {"--headless", "--frames", "0", "--game-dir", dir}, 2, "--frames takes a count", false, false},
        {"version", {"--version"}, 0, nullptr, false, false},
        {"bad screenshot", {"--screenshot", "12"}, 2, "FRAME:FILE", false, false},
        {"screenshot without a window", {"--headless", "--screenshot", "1:a.bmp"}, 2, "needs one", false, false},
    };
    const std::string howErrors = ReadmeSection("How errors reach you");
    for (const sStatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(std::string::npos, howErrors.find("status " + std::to_string(c.code))) << howErrors;
        pid_t first = -1;
        if (c.firstCopyRuns) {
            // The earlier cases' log says "StartUp" already: only the first copy's own
            // line shows that it holds the game folder.
            std::filesystem::remove(game.Path() / "Report_Game.txt");
            first = StartProgram({"--headless", "--game-dir", dir}, {}, firstScratch);
            ASSERT_GT(first, 0);
            for (int i = 0; i < 20000 && game.ReadFile("Report_Game.txt").find("StartUp") == std::string::npos; ++i)
                usleep(1000);
        }
        const pid_t pid = StartProgram(c.args, {}, scratch);
        ASSERT_GT(pid, 0);
        if (c.signalWhenSaid) {
            for (int i = 0; i < 20000 && test::ReadWholeFile(scratch / "stderr.txt").find(c.said) == std::string::npos; ++i)
                usleep(1000);
            kill(pid, SIGINT);
        }
        const sProgramRun run = WaitProgram(pid, scratch, 60000);
        EXPECT_EQ(c.code, run.nCode) << run.strErr;
        if (c.said) {
            EXPECT_NE(std::string::npos, run.strErr.find(c.said)) << run.strErr;
        }
        if (first > 0) {
            // It was left alone, and ends as asked.
            EXPECT_EQ(0, waitpid(first, nullptr, WNOHANG));
            kill(first, SIGTERM);
            EXPECT_EQ(0, WaitProgram(first, firstScratch, 10000).nCode);
        }
    }
}

} // namespace
} // namespace tv
