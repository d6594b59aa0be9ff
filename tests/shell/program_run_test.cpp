// The program itself, started as a player or a script starts it: what it prints and
// the status it ends with when it cannot run, and a run that can.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace tv {
namespace {

using test::sProgramRun;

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
        const sProgramRun run = test::RunProgram(TV_PROGRAM_PATH, c.args, c.env, scratch);
        EXPECT_EQ(1, run.nCode) << run.strErr;
        for (const char* text : c.said) EXPECT_NE(std::string::npos, run.strErr.find(text)) << run.strErr;
    }
    if (geteuid() != 0) chmod(unwritable.c_str(), 0755);
}

// Help is read with a pager or searched: it goes to stdout and says how to play, where
// the files go and how to build and test.
TEST(ProgramRun, HelpGoesToStdoutAndSaysHowToPlay)
{
    test::cTempDir scratch;
    const sProgramRun run = test::RunProgram(TV_PROGRAM_PATH, {"--help"}, {}, scratch);
    EXPECT_EQ(0, run.nCode);
    EXPECT_EQ("", run.strErr);
    for (const char* text : {"--game-dir", "arrow keys", "move", "Z ", "jump", "X ", "shoot", "Escape",
                             "user_data\\", "Report_Game.txt", "bash scripts/run.sh [game-folder]",
                             "bash scripts/test.sh"})
        EXPECT_NE(std::string::npos, run.strOut.find(text)) << text << "\n" << run.strOut;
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
        const pid_t pid = test::StartProgram(TV_PROGRAM_PATH, {"--game-dir", game.Path().string()},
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
    const sProgramRun run = test::RunProgram(TV_PROGRAM_PATH, {"--frames", "20", "--game-dir", game.Path().string()},
                                       {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, scratch);
    EXPECT_EQ(0, run.nCode) << run.strErr;
    std::ifstream in(game.Path() / "Report_Game.txt");
    std::ostringstream report;
    report << in.rdbuf();
    EXPECT_NE(std::string::npos, report.str().find("window, 16 bit")) << report.str();
}

} // namespace
} // namespace tv
