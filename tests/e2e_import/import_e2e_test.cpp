// The real program in a terminal (tmux, 80 x 25) through the whole fixed
// list against PostgreSQL: vorel.ini in the folder, "S" typed at the
// question, a key for each wait of an absent table or of a message, and the
// files checked with dbfread afterwards.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/startup/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/temp_database.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(VOREL_BINARY_DIR) + "/sqlvorel";
const std::string kScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/import/db/import_db.py";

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

std::string joined(const std::vector<std::string>& screen) {
  std::string all;
  for (const auto& l : screen) all += l + "\n";
  return all;
}

// One run of the program in a tmux session of its own, in a folder with the
// tables' vorel.ini, through the fixed list.
class TerminalRun {
 public:
  TerminalRun(const vorel::test::DbServer& server, const std::string& db)
      : server_(server), db_(db), dir_(fs::temp_directory_path() / db), tmux_("tmux -L " + db + " -f /dev/null ") {
    fs::create_directories(dir_);
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    vorel::test::writeVorelIni(
        std::string(vorel::app::kVorelIniMarker) +
        vorel::test::iniRecord("P", server.user, "", db,
                               server.host + ";PRT=" + std::to_string(server.port) + ";PWD=" + server.password));
    fs::current_path(previous);
  }
  ~TerminalRun() {
    shell(tmux_ + "kill-server");
    fs::remove_all(dir_);
  }
  const fs::path& dir() const { return dir_; }
  std::string python(const std::string& cmd, const std::string& rest) {
    return shell("/usr/bin/python3 " + kScript + " " + cmd + " pg " + server_.host + " " +
                 std::to_string(server_.port) + " " + q(server_.user) + " " + q(server_.password) + " " + q(db_) + " " +
                 rest);
  }
  std::vector<std::string> capture() { return lines(shell(tmux_ + "capture-pane -p -t 0")); }

  // Starts the program and answers its question; false (with the screen) when
  // the question never came.
  ::testing::AssertionResult start() {
    const fs::path rc = dir_ / "rc";
    if (shell(tmux_ + "new-session -d -x 80 -y 25 -c " + q(dir_.string()) + " " +
              q("TERM=xterm-256color " + kProgram + "; echo $? > " + rc.string() + "; sleep 60")) != "")
      return ::testing::AssertionFailure() << "tmux did not start";
    bool asked = false;
    for (int i = 0; i < 200 && !asked; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      screen = capture();
      asked = screen.size() >= 25 && screen[24].find("confirma os dados acima ? (S/N)") != std::string::npos;
    }
    if (!asked) return ::testing::AssertionFailure() << "the question never came:\n" << joined(screen);
    firstScreen = screen;
    shell(tmux_ + "send-keys -t 0 S");
    return ::testing::AssertionSuccess();
  }
  // Ends each wait with a key until the program ends; every line shown on
  // the way is in `seen`. Answers the exit code, "" when it never ended.
  std::string finish() {
    const fs::path rc = dir_ / "rc";
    for (int i = 0; i < 1200 && !fs::exists(rc); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      screen = capture();
      for (const std::string& l : screen) seen.push_back(l);
      shell(tmux_ + "send-keys -t 0 Space");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    screen = capture();
    if (!fs::exists(rc)) return "";
    std::ifstream in(rc);
    std::string status;
    std::getline(in, status);
    return status;
  }
  bool wasShown(const std::string& text) const {
    for (const std::string& l : seen)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> screen, firstScreen, seen;

 private:
  vorel::test::DbServer server_;
  std::string db_;
  fs::path dir_;
  std::string tmux_;
};

bool haveTmux() { return shell("command -v tmux >/dev/null && echo yes") == "yes"; }

// Each test a database of its own, dropped however the test ends, with the
// tables of import_db.py, and a terminal run over it.
class ImportInATerminal : public ::testing::Test {
 protected:
  vorel::test::TempDatabase db_;
  std::unique_ptr<TerminalRun> run_;
  void SetUp() override {
    VOREL_REQUIRE_OWN_DB(db_, vorel::test::DbKind::PostgreSQL);
    if (!haveTmux()) {
      if (vorel::test::ciMode()) FAIL() << "tmux is missing";
      GTEST_SKIP() << "tmux is missing";
    }
    run_ = std::make_unique<TerminalRun>(db_.server(), db_.server().database);
    ASSERT_EQ(run_->python("setup", ""), "ok");
  }
};

TEST_F(ImportInATerminal, RunsTheWholeFixedListAndLeavesTheFilesAndABlankScreen) {
  TerminalRun& run = *run_;
  ASSERT_TRUE(run.start());
  EXPECT_NE(run.firstScreen[2].find("SqlVorel - Modulo de Importacao"), std::string::npos);

  // Each absent table waits up to 15 seconds: a key ends the wait.
  const std::string status = run.finish();
  ASSERT_NE(status, "") << "the program did not end";
  EXPECT_EQ(status, "0");
  EXPECT_TRUE(run.wasShown("Nao Achou o arquivo no banco de dados"));
  EXPECT_TRUE(run.wasShown("Achou o arquivo no banco de dados m206_DBF"));
  for (std::size_t r = 0; r < run.screen.size(); ++r)
    EXPECT_EQ(run.screen[r].find_first_not_of(' '), std::string::npos) << "row " << r << ": " << run.screen[r];
  EXPECT_FALSE(fs::exists(run.dir() / "error.log"));
  EXPECT_EQ(run.python("compare", q((run.dir() / "ecf").string()) + " m206_dbf m223_dbf m216_dbf"), "ok");
}

TEST_F(ImportInATerminal, ARefusedTableInTheMiddleOfTheListIsNamedTheRestCopiedAndTheExitCodeIsOne) {
  TerminalRun& run = *run_;
  // m216, fourth in the list, gets a column no DBF field can be named after.
  ASSERT_EQ(run.python("fault", "long_name m216_dbf"), "ok");
  ASSERT_TRUE(run.start());
  const std::string status = run.finish();
  ASSERT_NE(status, "") << "the program did not end";
  EXPECT_EQ(status, "1");
  EXPECT_TRUE(run.wasShown("Nao importada: m216_DBF -> ecf\\m216.dbf")) << joined(run.seen);
  EXPECT_TRUE(run.wasShown("nome de coluna com mais de 10 caracteres"));
  EXPECT_TRUE(run.wasShown("Tabela m216_DBF nao importada: coluna DESCRICAO_LONGA"));
  EXPECT_EQ(run.python("compare", q((run.dir() / "ecf").string()) + " m206_dbf m223_dbf"), "ok");
  EXPECT_FALSE(fs::exists(run.dir() / "ecf" / "m216.dbf"));
  std::ifstream log(run.dir() / "sqlerror.log");
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("IMPORTAR: table m216_DBF not imported into ecf\\m216.dbf\tcolumn: DESCRICAO_LONGA"),
            std::string::npos)
      << text;
  for (std::size_t r = 0; r < run.screen.size(); ++r)
    EXPECT_EQ(run.screen[r].find_first_not_of(' '), std::string::npos) << "row " << r << ": " << run.screen[r];
}

}  // namespace
