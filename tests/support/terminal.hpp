#pragma once
// The real program in a terminal: a tmux server of the test's own with
// sessions of 80 x 25, the screen read back as rows, keys sent to it.

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/db_settings.hpp"
#include "tests/support/shell_command.hpp"

namespace vorel::test {

// The program as this build made it.
inline std::string programPath() { return std::string(VOREL_BINARY_DIR) + "/sqlvorel"; }

// The command a session runs: the program with `arguments` in a terminal
// that draws the frames as Unicode, its exit code written to `rcFile` once it
// ends, and the pane kept open to be read after that.
inline std::string programInTerminal(const std::string& arguments, const std::string& rcFile) {
  return "TERM=xterm-256color " + programPath() + arguments + "; echo $? > " + rcFile + "; sleep 60";
}

// Waits up to `seconds` (a loaded CI machine is slow) for `file` to appear.
inline bool waitForFile(const std::filesystem::path& file, int seconds = 30) {
  for (int i = 0; i < seconds * 20 && !std::filesystem::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return std::filesystem::exists(file);
}

// For Tmux::waitUntil: the status line (row 24) shows `text`.
inline auto statusLineShows(std::string text) {
  return [text = std::move(text)](const std::vector<std::string>& rows) {
    return rows.size() >= 25 && rows[24].find(text) != std::string::npos;
  };
}

// One tmux server, ended with the object.
class Tmux {
 public:
  explicit Tmux(const std::string& socket) : prefix_("tmux -L " + socket + " -f /dev/null ") {}
  ~Tmux() { kill(); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  static bool available() { return shell("command -v tmux >/dev/null 2>&1").status == 0; }

  // Starts `command` in a new detached session in `folder`, named `session`
  // (default: tmux's first, "0"); answers tmux's exit status.
  int start(const std::filesystem::path& folder, const std::string& command, const std::string& session = {}) const {
    const std::string line = "new-session -d -x 80 -y 25 " + (session.empty() ? "" : "-s " + session + " ") + "-c " +
                             quoted(folder.string()) + " " + quoted(command);
    // The server of the previous case on the same socket may still be
    // shutting down; a session started at that moment fails with "server
    // exited unexpectedly".
    int status = run(line).status;
    for (int i = 0; i < 20 && status != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      status = run(line).status;
    }
    return status;
  }
  // The rows of the pane `target` as they stand.
  std::vector<std::string> screen(const std::string& target = "0") const {
    std::vector<std::string> rows;
    std::stringstream ss(run("capture-pane -p -t " + target).out);
    for (std::string l; std::getline(ss, l);) rows.push_back(l);
    return rows;
  }
  // Reads the screen every 50 ms until `done(rows)` holds or `seconds`
  // pass; answers the rows last read.
  template <class Done>
  std::vector<std::string> waitUntil(Done done, const std::string& target = "0", int seconds = 30) const {
    std::vector<std::string> rows;
    for (int i = 0; i < seconds * 20; ++i) {
      rows = screen(target);
      if (done(rows)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return rows;
  }
  // The first row that shows `text` within `seconds`, or -1.
  int waitFor(const std::string& text, const std::string& target = "0", int seconds = 30) const {
    auto row = [&](const std::vector<std::string>& rows) {
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].find(text) != std::string::npos) return static_cast<int>(r);
      return -1;
    };
    return row(waitUntil([&](const std::vector<std::string>& rows) { return row(rows) >= 0; }, target, seconds));
  }
  void keys(const std::string& keys, const std::string& target = "0") const {
    run("send-keys -t " + target + " " + keys);
  }
  // Any other tmux command on this server.
  Outcome run(const std::string& arguments) const { return shell(prefix_ + arguments); }
  void kill() const { run("kill-server 2>/dev/null"); }

 private:
  std::string prefix_;
};

}  // namespace vorel::test

// Fails under CI, else skips, when tmux is not installed.
#define VOREL_REQUIRE_TMUX()                                    \
  do {                                                          \
    if (!::vorel::test::Tmux::available()) {                    \
      if (::vorel::test::ciMode()) FAIL() << "tmux is missing"; \
      GTEST_SKIP() << "tmux is missing";                        \
    }                                                           \
  } while (false)
