// The real program in a terminal (tmux, 80 x 25) through the whole fixed
// list against PostgreSQL: vorel.ini in the folder, "S" typed at the
// question, a key for each wait of an absent table, and the files checked
// with dbfread afterwards.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/shell/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/temp_database.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(VOREL_BINARY_DIR) + "/sqlvorel";
const std::string kScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/import_db.py";

std::string shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string q(const std::string& s) { return "'" + s + "'"; }

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream ss(s);
  for (std::string l; std::getline(ss, l);) v.push_back(l);
  return v;
}

TEST(ImportInATerminal, RunsTheWholeFixedListAndLeavesTheFilesAndABlankScreen) {
  // A database of its own, dropped however the test ends.
  VOREL_REQUIRE_OWN_PG(server);
  if (shell("command -v tmux >/dev/null && echo yes") != "yes") {
    if (vorel::test::ciMode()) FAIL() << "tmux is missing";
    GTEST_SKIP() << "tmux is missing";
  }
  auto python = [&](const std::string& cmd, const std::string& db, const std::string& rest) {
    return shell("/usr/bin/python3 " + kScript + " " + cmd + " pg " + server.host + " " + std::to_string(server.port) +
                 " " + q(server.user) + " " + q(server.password) + " " + q(db) + " " + rest);
  };
  const std::string db = server.database;
  ASSERT_EQ(python("setup", db, ""), "ok");

  const fs::path dir = fs::temp_directory_path() / db;
  fs::create_directories(dir);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  vorel::test::writeVorelIni(
      std::string(vorel::app::kVorelIniMarker) +
      vorel::test::iniRecord("P", server.user, "", db,
                             server.host + ";PRT=" + std::to_string(server.port) + ";PWD=" + server.password));
  fs::current_path(previous);

  const std::string tmux = "tmux -L " + db + " -f /dev/null ";
  const fs::path rc = dir / "rc";
  ASSERT_EQ(shell(tmux + "new-session -d -x 80 -y 25 -c " + q(dir.string()) + " " +
                  q("TERM=xterm-256color " + kProgram + "; echo $? > " + rc.string() + "; sleep 60")),
            "");
  auto capture = [&] { return lines(shell(tmux + "capture-pane -p -t 0")); };

  std::vector<std::string> screen;
  bool asked = false;
  for (int i = 0; i < 200 && !asked; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen = capture();
    asked = screen.size() >= 25 && screen[24].find("confirma os dados acima ? (S/N)") != std::string::npos;
  }
  ASSERT_TRUE(asked) << "the question never came:\n"
                     << [&] {
                          std::string all;
                          for (const auto& l : screen) all += l + "\n";
                          return all;
                        }();
  EXPECT_NE(screen[2].find("SqlVorel - Modulo de Importacao"), std::string::npos);
  shell(tmux + "send-keys -t 0 S");

  // Each absent table waits up to 15 seconds: a key ends the wait.
  bool sawMissing = false, sawCopy = false;
  for (int i = 0; i < 1200 && !fs::exists(rc); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    screen = capture();
    for (const std::string& l : screen) {
      sawMissing |= l.find("Nao Achou o arquivo no banco de dados") != std::string::npos;
      sawCopy |= l.find("Achou o arquivo no banco de dados m206_DBF") != std::string::npos;
    }
    shell(tmux + "send-keys -t 0 Space");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  screen = capture();
  shell(tmux + "kill-server");
  ASSERT_TRUE(fs::exists(rc)) << "the program did not end";
  std::ifstream in(rc);
  std::string status;
  std::getline(in, status);
  EXPECT_EQ(status, "0");
  EXPECT_TRUE(sawMissing);
  EXPECT_TRUE(sawCopy);
  for (std::size_t r = 0; r < screen.size(); ++r)
    EXPECT_EQ(screen[r].find_first_not_of(' '), std::string::npos) << "row " << r << ": " << screen[r];
  EXPECT_FALSE(fs::exists(dir / "error.log"));
  EXPECT_EQ(python("compare", db, q((dir / "ecf").string()) + " m206_dbf m223_dbf m216_dbf"), "ok");
  fs::remove_all(dir);
}

}  // namespace
