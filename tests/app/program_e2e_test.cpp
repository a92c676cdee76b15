// The real program, started in an empty folder: in a terminal (tmux, 80 x 25)
// and unattended with keys piped to standard input.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell_command.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/terminal.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = vorel::test::programPath();

using vorel::test::Outcome;
using vorel::test::quoted;
using vorel::test::shell;

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream ss(s);
  for (std::string l; std::getline(ss, l);) v.push_back(l);
  return v;
}

struct EmptyFolder : ::testing::Test {
  vorel::test::TempFolder folder{"sqlvorel_e2e"};
  const fs::path dir = folder.path();
};

}  // namespace

TEST_F(EmptyFolder, TerminalRunReportsNoConnectionAndLeavesABlankScreen) {
  VOREL_REQUIRE_TMUX();
  vorel::test::Tmux tmux(dir.filename().string());
  const fs::path rc = dir / "rc";
  ASSERT_EQ(tmux.start(dir, vorel::test::programInTerminal(" //INFO", rc.string())), 0);

  // Wait for the message on the status line (row 24).
  const auto onStatusLine = vorel::test::statusLineShows("Nao existe nenhuma conexao aberta");
  std::vector<std::string> screen = tmux.waitUntil(onStatusLine);
  const bool seen = onStatusLine(screen);
  ASSERT_TRUE(seen) << "status line never showed the message";
  EXPECT_EQ(screen[24].find("Nao existe nenhuma conexao aberta"), 23u);
  EXPECT_NE(screen[0].find("-=  SqlVorel 1.9835 -  Gerenciamento de Banco de Dados =-"), std::string::npos);
  EXPECT_EQ(screen[1].substr(0, 4), " \xE2\x95\x94");  // the double frame's corner, as Unicode
  // A key ends the wait at once; the program then ends.
  tmux.keys("x");
  vorel::test::waitForFile(rc);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  screen = tmux.screen();
  tmux.kill();
  ASSERT_TRUE(fs::exists(rc));
  EXPECT_EQ(vorel::test::readBytes(rc), "0\n");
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

  // The export run draws no start screen. Without a vorel.ini it tries the
  // empty connection, which fails: it moved nothing, so it ends with 1.
  Outcome e = shell("cd " + quoted(dir.string()) + " && echo x | " + kProgram + " exp 2>&1");
  EXPECT_EQ(e.status, 1) << e.out;
  EXPECT_NE(e.out.find("Erro de Conexao , olhe o sql1.log"), std::string::npos) << e.out;
  EXPECT_EQ(e.out.find("SqlVorel 1."), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("Nao existe nenhuma conexao aberta"), std::string::npos) << e.out;
}
