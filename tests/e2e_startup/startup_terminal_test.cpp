// The real program in a terminal (tmux, 80 x 25) started in a folder whose
// vorel.ini points at one of the test servers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/startup/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_database.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(VOREL_BINARY_DIR) + "/sqlvorel";

using vorel::test::Outcome;
using vorel::test::quoted;
using vorel::test::shell;
using vorel::test::slurp;

// One program run in its own tmux server and folder.
struct Terminal : ::testing::Test {
  fs::path dir, old;
  std::string tmux;

  void SetUp() override {
    if (shell("command -v tmux >/dev/null 2>&1").status != 0) {
      if (vorel::test::ciMode()) FAIL() << "tmux is missing";
      GTEST_SKIP() << "tmux is missing";
    }
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = fs::temp_directory_path() / ("sqlvorel_e2e_startup_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    old = fs::current_path();
    fs::current_path(dir);  // the fixture writer puts vorel.ini in the current folder
    tmux = "tmux -L sqlvorel_e2e_startup_" + std::to_string(::getpid()) + "_" + name + " -f /dev/null ";
  }
  void TearDown() override {
    if (tmux.empty()) return;
    shell(tmux + "kill-server 2>/dev/null");
    fs::current_path(old);
    fs::remove_all(dir);
  }
  // Starts the program; with `record`, everything it writes to the terminal
  // is also kept in the file "pane": the connection line is drawn under the
  // start screen only until the run's transfer window covers it.
  void start(bool record = false) {
    const std::string pause = record ? "sleep 0.5; " : "";
    const std::string cmd = tmux + "new-session -d -x 80 -y 25 -c " + quoted(dir.string()) + " " +
                            quoted(pause + "TERM=xterm-256color " + kProgram + "; echo $? > rc; sleep 60");
    // The previous case's tmux server may still be shutting down; a new
    // session started at that moment fails with "server exited unexpectedly".
    int status = shell(cmd).status;
    for (int i = 0; i < 20 && status != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      status = shell(cmd).status;
    }
    ASSERT_EQ(status, 0);
    if (record) {
      ASSERT_EQ(shell(tmux + "pipe-pane -o -t 0 'cat >> pane'").status, 0);
    }
  }
  std::vector<std::string> screen() {
    std::vector<std::string> v;
    std::stringstream ss(shell(tmux + "capture-pane -p -t 0").out);
    for (std::string l; std::getline(ss, l);) v.push_back(l);
    return v;
  }
  // Waits up to 30 seconds (a loaded CI machine is slow) for `text` on some row; the row, or -1.
  int waitFor(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      auto s = screen();
      for (std::size_t r = 0; r < s.size(); ++r)
        if (s[r].find(text) != std::string::npos) return static_cast<int>(r);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  void keys(const std::string& k) { shell(tmux + "send-keys -t 0 " + k); }
  // The exit code once the program has ended, or -1 after 30 seconds.
  int exitCode() {
    for (int i = 0; i < 600 && !fs::exists(dir / "rc"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string rc = slurp(dir / "rc");
    return rc.empty() ? -1 : std::stoi(rc);
  }
};

std::string hostText(const vorel::test::DbServer& s) { return s.host + ";PRT=" + std::to_string(s.port); }

// The program sets the database up as it connects: each test gives it a
// database of its own.
TEST_F(Terminal, AVorelIniOfEachTypeConnectsAndTheMainLoopShowsTheConnection) {
  VOREL_REQUIRE_OWN_PG(pg);
  VOREL_REQUIRE_OWN_MY(my);
  const struct {
    const char* type;
    const vorel::test::DbServer* server;
    const char* line;
  } cases[] = {{"P", &pg, ">>> PostgreSql = Conexao.: 1 = Dados.: "}, {"M", &my, ">>> MySql = Conexao.: 1 = Dados.: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto& s = *c.server;
    vorel::test::writeVorelIni("-VOREL=" +
                               vorel::test::iniRecordFor(c.type, s.host, s.port, s.user, s.password, s.database));
    fs::remove(dir / "rc");
    fs::remove(dir / "pane");
    start(true);
    // The connected run goes on to the fixed-list import, which first asks
    // for confirmation: declining ends the program.
    ASSERT_EQ(waitFor("confirma os dados acima ? (S/N)"), 24);
    keys("N");
    EXPECT_EQ(exitCode(), 0);
    const std::string drawn = slurp(dir / "pane");
    const std::string line = c.line + s.database + " = Usuario.: " + s.user + " <<<";
    EXPECT_NE(drawn.find(line), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("Erro de Conexao"), std::string::npos);
    EXPECT_EQ(drawn.find("Nao existe nenhuma conexao aberta"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "error.log")) << slurp(dir / "error.log");
    shell(tmux + "kill-server 2>/dev/null");
  }
}

TEST_F(Terminal, AWrongPasswordReportsTheFailureAndEndsWithZero) {
  VOREL_REQUIRE_OWN_PG(pg);
  const std::string wrong = "Wr0ngPassw0rd77";
  vorel::test::writeVorelIni("-VOREL=" + vorel::test::iniRecord("P", pg.user, wrong, pg.database, hostText(pg)));
  start();
  // The terminal copy drops the message's trailing blank.
  const int row = waitFor(" Erro de Conexao , olhe o sql1.log");
  ASSERT_EQ(row, 24) << "on the status line";
  EXPECT_EQ(screen()[24].find(" Erro de Conexao , olhe o sql1.log"), 22u);
  keys("x");  // ends the message's wait
  ASSERT_EQ(waitFor("Nao existe nenhuma conexao aberta"), 24);
  keys("x");
  EXPECT_EQ(exitCode(), 0);
  EXPECT_FALSE(fs::exists(dir / "error.log")) << slurp(dir / "error.log");
  const std::string log = slurp(dir / "sqlerror.log");
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find(wrong), std::string::npos) << log;
}

}  // namespace
