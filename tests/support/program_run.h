#pragma once
// The program itself, started in a child process as a player or a script starts it:
// what it wrote to stdout and stderr and the status it ended with.
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tv::test {

struct sProgramRun {
    int nCode = -1;        // the exit status; -1 when it did not exit by itself
    int nSignal = 0;       // the signal that ended it, 0 when none did
    bool bKilled = false;  // it did not end within the bound and was killed
    std::string strErr;    // what it wrote to stderr
    std::string strOut;    // what it wrote to stdout
};

struct sProgramStart {
    std::string strProgram;          // the program's path
    std::vector<std::string> args;
    std::vector<std::string> env;    // "NAME=value" to set, "NAME" to remove
    // The address space the program may take, in bytes (0: as the test's own).
    size_t nAddressSpace = 0;
};

// Starts the program; its stdout and stderr go to files in scratch.
pid_t StartProgram(const sProgramStart& start, const cTempDir& scratch);
// Waits for a program StartProgram started (killing it after boundMs, as one that did
// not exit by itself) and collects what it wrote.
sProgramRun WaitProgram(pid_t pid, const cTempDir& scratch, int boundMs = 120000);
sProgramRun RunProgram(const sProgramStart& start, const cTempDir& scratch);

std::string ReadWholeFile(const std::string& path);

} // namespace tv::test
