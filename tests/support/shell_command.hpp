// Runs shell commands for the tests: the program under tmux or with piped
// standard input, and the independent readers in python.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vorel::test {

struct Outcome {
  int status = -1;  // the exit code, -1 when the command did not exit normally
  std::string out;
};

// Runs `command` with /bin/sh and collects its standard output.
inline Outcome shell(const std::string& command) {
  Outcome r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// What `command` writes to standard output and standard error, without the
// final line ends: the scripts answer one word such as "ok".
inline std::string output(const std::string& command) {
  std::string out = shell(command + " 2>&1").out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Single-quotes a text for the shell (a single quote inside ends the quotes,
// is escaped and opens them again).
inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace vorel::test
