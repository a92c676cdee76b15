#pragma once
// Process-level services: environment, process id, sleep, current folder,
// the error level that becomes the exit code, and running a program.

#include <string>
#include <string_view>
#include <vector>

namespace vorel::platform {

// The variable's value; "" when it is not set.
std::string getEnv(std::string_view name);
bool hasEnv(std::string_view name);

long processId();

void sleepSeconds(double seconds);

std::string currentDir();
// Changes the current folder (found ignoring case); false when it fails.
bool changeDir(std::string_view path);

// The error level the program ends with (0 at start).
int errorLevel();
// Sets it and returns the previous level.
int setErrorLevel(int level);

// Runs a program with its arguments (argv[0] looked up along PATH) and waits
// for it; no command interpreter is involved, so arguments are passed as
// given. Returns its exit status, or -1 when it could not be started or
// ended by a signal.
int runProgram(const std::vector<std::string>& argv);

}  // namespace vorel::platform
