/*
 * Gives the program its process-wide services: standard streams, start switches, environment,
 * current folder, error level and child programs. startSwitch finds only what an earlier
 * recordStartSwitches stored. runProgram builds argument and environment lists that borrow from
 * its parameters, spawns the child and blocks until it ends. Failures of the system calls come
 * back as return values.
 */
#include "platform/os/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/os/file.hpp"

extern char** environ;

namespace vorel::platform {
namespace {
int gErrorLevel = 0;  // process state: the exit code the program will end with

std::vector<std::string>& startSwitches() {
  static std::vector<std::string> names;  // upper case, without "//" and value
  return names;
}

// Only a to z change, whatever the locale; other bytes stay as they are.
std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}
}  // namespace

bool openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // EBADF alone means closed. Going upwards matters, as open takes the lowest free number: with
    // 0 and 2 closed it returns 0 first and 2 later.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one: the numbers below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened == fd) continue;
    if (opened < 0) return false;
    const bool moved = ::dup2(opened, fd) == fd;
    ::close(opened);
    if (!moved) return false;
  }
  return true;
}

void recordStartSwitches(int argc, const char* const* argv) {
  std::vector<std::string>& names = startSwitches();
  names.clear();
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i] ? std::string_view(argv[i]) : std::string_view();
    if (a.substr(0, 2) != "//") continue;
    // "//F:50" has its colon at 3, so 3 - 2 = 1 byte is kept, "F". "//:50" leaves an empty name
    // and is dropped.
    const std::string_view name = a.substr(2, a.find(':') == std::string_view::npos ? a.npos : a.find(':') - 2);
    if (!name.empty()) names.push_back(upperAscii(name));
  }
}

bool startSwitch(std::string_view name) {
  const std::string wanted = upperAscii(name);
  for (const std::string& s : startSwitches())
    if (s == wanted) return true;
  return false;
}

std::string getEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

bool hasEnv(std::string_view name) { return std::getenv(std::string(name).c_str()) != nullptr; }

long processId() { return static_cast<long>(::getpid()); }

void sleepSeconds(double seconds) {
  // The negated comparison also returns for NaN, which a test for seconds <= 0 would let through.
  if (!(seconds > 0)) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string currentDir() {
  std::string buf(4096, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    // ERANGE means the buffer is too small, so it doubles from 4096 to 8192 and on; another
    // failure gives "".
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

bool changeDir(std::string_view path) {
  auto found = findFile(path);
  // chdir moves the whole process, so relative names given to findFile afterwards start from the
  // new folder.
  return found && ::chdir(found->c_str()) == 0;
}

int errorLevel() { return gErrorLevel; }

int setErrorLevel(int level) {
  int previous = gErrorLevel;
  gErrorLevel = level;
  return previous;
}

namespace {
// Owns the spawn file actions for the duration of one start.
struct FileActions {
  // The destructor releases the actions on each way out of runProgram; a copy would release them
  // twice.
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};
}  // namespace

namespace {
// The child's environment: this process's, with the extra entries replacing
// the variables of their names.
std::vector<char*> childEnvironment(const std::vector<std::string>& extra) {
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // The "=" is part of the comparison: an inherited "LANG=C" is looked for as "LANG=", so an
    // extra "LANGUAGE=en" does not replace it.
    for (const auto& x : extra) replaced = replaced || x.compare(0, name.size() + 1, std::string(name) + "=") == 0;
    if (!replaced) env.push_back(*e);
  }
  // The list borrows its pointers from environ and extra, so both must stay unchanged until the
  // spawn is done.
  for (const auto& x : extra) env.push_back(const_cast<char*>(x.c_str()));
  env.push_back(nullptr);
  return env;
}
}  // namespace

int runProgram(const std::vector<std::string>& argv, const RunRedirect& redirect,
               const std::vector<std::string>& environment) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::string input = redirect.input.empty() ? std::string() : erpPath(redirect.input);
  // Unlike the input, the output is not looked up with findFile: its letter case is used as given.
  std::string output = redirect.output.empty() ? std::string() : erpPath(redirect.output);
  if (!input.empty()) {
    auto found = findFile(input);
    if (!found) return -1;
    input = *found;
  }
  FileActions fa;
  if (!input.empty()) posix_spawn_file_actions_addopen(&fa.actions, 0, input.c_str(), O_RDONLY, 0);
  // A link planted under the output's name is not followed: the program
  // does not start, rather than write over whatever the link points to.
  if (!output.empty())
    posix_spawn_file_actions_addopen(&fa.actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  pid_t pid;
  std::vector<char*> env = childEnvironment(environment);
  if (posix_spawnp(&pid, args[0], &fa.actions, nullptr, args.data(), env.data()) != 0) return -1;
  int status = 0;
  // A handled signal can interrupt the wait; repeating it still collects the child and its status.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vorel::platform
