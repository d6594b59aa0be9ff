/*
 * Runs a program in a child process and gathers its output and its way of ending. StartProgram
 * prepares arguments and environment, forks and redirects the child's streams to two files in
 * scratch; WaitProgram polls for the end, kills on timeout and reads those files back. Both calls
 * must get the same scratch folder, and programs running at the same time need separate ones,
 * since the file names are fixed.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tv::test {

// A file that can't be opened reads as an empty string.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const cTempDir& scratch)
{
    const std::string errPath = scratch / "stderr.txt";
    const std::string outPath = scratch / "stdout.txt";
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // argv points into the strings of argStore, so argStore must be complete first; growing it
    // later would leave dangling pointers. The same holds for envp and envStore.
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Compares names without values: both "A=1" and "A" drop an inherited A, and the loop
        // below adds back just the form with a value.
        for (const std::string& change : env) replaced |= change.substr(0, change.find('=')) == name;
        if (!replaced) envStore.push_back(entry);
    }
    for (const std::string& change : env)
        if (change.find('=') != std::string::npos) envStore.push_back(change);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Only system calls in the child: the test process has threads.
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_RDWR);
        // Setup failure ends the child with 126 and a failed execve with 127, which the parent
        // sees as ordinary exit codes.
        if (fd < 0 || out < 0 || null < 0) _exit(126);
        dup2(null, 0);
        dup2(out, 1);
        dup2(fd, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

sProgramRun WaitProgram(pid_t pid, const cTempDir& scratch, int boundMs)
{
    sProgramRun run;
    int status = 0;
    pid_t ended = 0;
    // WNOHANG returns 0 while the child runs, so each round sleeps a millisecond. A pid of -1 from
    // a failed fork skips the wait and leaves the result at its defaults.
    for (int waited = 0; pid > 0 && waited < boundMs && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++waited)
        usleep(1000);
    if (pid > 0 && ended == 0) {
        kill(pid, SIGKILL);
        // Reaps the killed child so no zombie remains; its status is not decoded, so bKilled alone
        // marks this outcome.
        waitpid(pid, &status, 0);
        run.bKilled = true;
    } else if (ended == pid && WIFEXITED(status)) {
        run.nCode = WEXITSTATUS(status);
    } else if (ended == pid && WIFSIGNALED(status)) {
        run.nSignal = WTERMSIG(status);
    }
    run.strErr = ReadWholeFile(scratch / "stderr.txt");
    run.strOut = ReadWholeFile(scratch / "stdout.txt");
    return run;
}

sProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const cTempDir& scratch)
{
    return WaitProgram(StartProgram(program, args, env, scratch), scratch);
}

} // namespace tv::test
