#pragma once
// The program itself started as a player or a script starts it, in a child process:
// what it wrote and how it ended.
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

// Starts program with args; env holds "NAME=value" to set and "NAME" to remove. Its
// stdout and stderr go to files in scratch.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const cTempDir& scratch);

// Waits for the program started by StartProgram (killing it after boundMs, as one that
// did not exit by itself) and collects what it wrote.
sProgramRun WaitProgram(pid_t pid, const cTempDir& scratch, int boundMs = 120000);

sProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const cTempDir& scratch);

std::string ReadWholeFile(const std::string& path);

} // namespace tv::test
