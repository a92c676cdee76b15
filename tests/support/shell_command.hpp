// Runs shell commands for the end-to-end tests: the program under tmux or with
// piped standard input.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// Single-quotes a text without single quotes for the shell.
inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The whole file, empty when missing.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace vorel::test
