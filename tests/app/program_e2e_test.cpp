// The real program, started in an empty folder: in a terminal (tmux, 80 x 25)
// and unattended with keys piped to standard input.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell_command.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(VOREL_BINARY_DIR) + "/sqlvorel";

using vorel::test::Outcome;
using vorel::test::quoted;
using vorel::test::shell;
using vorel::test::slurp;

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream ss(s);
  for (std::string l; std::getline(ss, l);) v.push_back(l);
  return v;
}

struct EmptyFolder : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sqlvorel_e2e_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

bool haveTmux() { return shell("command -v tmux >/dev/null 2>&1").status == 0; }

}  // namespace

TEST_F(EmptyFolder, TerminalRunReportsNoConnectionAndLeavesABlankScreen) {
  if (!haveTmux()) {
    if (std::getenv("CI")) FAIL() << "tmux is missing";
    GTEST_SKIP() << "tmux is missing";
  }
  const std::string sock = "sqlvorel_e2e_" + std::to_string(::getpid());
  const std::string tmux = "tmux -L " + sock + " -f /dev/null ";
  const fs::path rc = dir / "rc";
  std::string cmd = tmux + "new-session -d -x 80 -y 25 -c " + quoted(dir.string()) + " " +
                    quoted("TERM=xterm-256color " + kProgram + " //INFO; echo $? > " + rc.string() + "; sleep 30");
  ASSERT_EQ(shell(cmd).status, 0);
  auto capture = [&] { return lines(shell(tmux + "capture-pane -p -t 0").out); };

  // Wait for the message on the status line (row 24).
  std::vector<std::string> screen;
  bool seen = false;
  for (int i = 0; i < 100 && !seen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen = capture();
    seen = screen.size() >= 25 && screen[24].find("Nao existe nenhuma conexao aberta") != std::string::npos;
  }
  ASSERT_TRUE(seen) << "status line never showed the message";
  EXPECT_EQ(screen[24].find("Nao existe nenhuma conexao aberta"), 23u);
  EXPECT_NE(screen[0].find("-=  SqlVorel 1.9835 -  Gerenciamento de Banco de Dados =-"), std::string::npos);
  EXPECT_EQ(screen[1].substr(0, 4), " \xE2\x95\x94");  // the double frame's corner, as Unicode
  // A key ends the wait at once; the program then ends.
  shell(tmux + "send-keys -t 0 x");
  for (int i = 0; i < 100 && !fs::exists(rc); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  screen = capture();
  shell(tmux + "kill-server");
  ASSERT_TRUE(fs::exists(rc));
  EXPECT_EQ(slurp(rc), "0\n");
  for (std::size_t r = 0; r < screen.size(); ++r)
    EXPECT_EQ(screen[r].find_first_not_of(' '), std::string::npos) << "row " << r << ": " << screen[r];
  EXPECT_FALSE(fs::exists(dir / "error.log"));
}

TEST_F(EmptyFolder, UnattendedRunWritesTheScreenAsTextAndTakesKeysFromStandardInput) {
  // The key answers the message's wait; then standard input ends.
  Outcome r = shell("cd " + quoted(dir.string()) + " && echo x | " + kProgram + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  auto out = lines(r.out);
  auto has = [&](const std::string& needle) {
    for (const auto& l : out)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("-=  SqlVorel 1.9835 -  Gerenciamento de Banco de Dados =-")) << r.out;
  ASSERT_TRUE(has("Nao existe nenhuma conexao aberta")) << r.out;
  EXPECT_EQ(std::string(23, ' ') + "Nao existe nenhuma conexao aberta", [&] {
    for (const auto& l : out)
      if (l.find("Nao existe") != std::string::npos) return l;
    return std::string();
  }());

  // The export run draws no start screen.
  Outcome e = shell("cd " + quoted(dir.string()) + " && echo x | " + kProgram + " exp 2>&1");
  EXPECT_EQ(e.status, 0) << e.out;
  EXPECT_EQ(e.out.find("SqlVorel 1."), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("Nao existe nenhuma conexao aberta"), std::string::npos) << e.out;
}
