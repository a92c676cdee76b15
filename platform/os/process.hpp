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

// Opens each of standard input, output and error that the program was
// started without (closed by a daemon or a scheduler, `sqlvorel <&-`) on
// /dev/null: reading then finds the input at its end, writing throws the
// output away. Without it the first file or socket the program opens takes
// the closed number, and the console would read a database socket as its
// keyboard or write the screen into it. Call first thing, before anything
// opens a file; false when one could not be opened (the program had better
// not go on).
bool openClosedStandardStreams();

// The platform's own switches on the command line, the arguments that begin
// with "//" ("//NOALERT"): kept once at program start, before the program's
// entry gets the other arguments.
void recordStartSwitches(int argc, const char* const* argv);
// Whether the program was started with the switch: the name in any letter
// case, with or without a value after ":" ("//F:50" is the switch F).
bool startSwitch(std::string_view name);

// The error level the program ends with (0 at start).
int errorLevel();
// Sets it and returns the previous level.
int setErrorLevel(int level);

// Runs a program with its arguments (argv[0] looked up along PATH) and waits
// for it. No command interpreter is involved: host, user and database names
// typed into a form reach the tool as single arguments and can never become
// commands of their own. Redirections are named files instead of "<" / ">"
// (empty: inherited; the output file is created or truncated). Returns the
// exit status, or -1 when the program could not be started (a missing input
// file included) or ended by a signal. `environment` holds "NAME=value"
// entries given to the child only, each replacing an inherited variable of
// that name: a secret a tool reads from its environment never becomes an
// argument that anyone may list.
struct RunRedirect {
  std::string input;
  std::string output;
};
int runProgram(const std::vector<std::string>& argv, const RunRedirect& redirect = {},
               const std::vector<std::string>& environment = {});

}  // namespace vorel::platform
