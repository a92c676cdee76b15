// The real program in a terminal (tmux, 80 x 25) through the whole fixed
// list against PostgreSQL: vorel.ini in the folder, "S" typed at the
// question, a key for each wait of an absent table or of a message, and the
// files checked with dbfread afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/shell/import_db.hpp"
#include "tests/app/shell/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/terminal.hpp"

namespace fs = std::filesystem;

namespace {

using vorel::test::quoted;

std::string joined(const std::vector<std::string>& screen) {
  std::string all;
  for (const auto& l : screen) all += l + "\n";
  return all;
}

// One run of the program in a tmux session of its own, in a folder with the
// tables' vorel.ini, through the fixed list.
class TerminalRun {
 public:
  explicit TerminalRun(const vorel::test::DbServer& server)
      : server_(server), folder_(server.database), tmux_(folder_.path().filename().string()) {
    const vorel::test::CurrentFolder in(folder_.path());
    vorel::test::writeVorelIni(
        std::string(vorel::app::kVorelIniMarker) +
        vorel::test::iniRecord("P", server.user, "", server.database,
                               server.host + ";PRT=" + std::to_string(server.port) + ";PWD=" + server.password));
  }
  ~TerminalRun() { tmux_.kill(); }

  const fs::path& dir() const { return folder_.path(); }
  std::string python(const std::string& cmd, const std::string& rest) {
    return vorel::test::importScript(cmd, vorel::test::DbKind::PostgreSQL, server_, rest);
  }

  // Starts the program and answers its question; a failure (with the
  // screen) when the question never came.
  ::testing::AssertionResult start() {
    if (tmux_.start(dir(), vorel::test::programInTerminal("", rcFile().string())) != 0)
      return ::testing::AssertionFailure() << "tmux did not start";
    const auto asked = vorel::test::statusLineShows("confirma os dados acima ? (S/N)");
    screen = tmux_.waitUntil(asked);
    if (!asked(screen)) return ::testing::AssertionFailure() << "the question never came:\n" << joined(screen);
    firstScreen = screen;
    tmux_.keys("S");
    return ::testing::AssertionSuccess();
  }
  // Ends each wait with a key until the program ends; every line shown on
  // the way is in `seen`. Answers the exit code, "" when it never ended.
  std::string finish() {
    for (int i = 0; i < 1200 && !fs::exists(rcFile()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      screen = tmux_.screen();
      for (const std::string& l : screen) seen.push_back(l);
      tmux_.keys("Space");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    screen = tmux_.screen();
    if (!fs::exists(rcFile())) return "";
    std::ifstream in(rcFile());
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
  fs::path rcFile() const { return dir() / "rc"; }

  vorel::test::DbServer server_;
  vorel::test::TempFolder folder_;
  vorel::test::Tmux tmux_;
};

// Each test a database of its own, dropped however the test ends, with the
// tables of import_db.py, and a terminal run over it.
class ImportInATerminal : public ::testing::Test {
 protected:
  vorel::test::TempDatabase db_;
  std::unique_ptr<TerminalRun> run_;
  void SetUp() override {
    VOREL_REQUIRE_OWN_DB(db_, vorel::test::DbKind::PostgreSQL);
    VOREL_REQUIRE_TMUX();
    run_ = std::make_unique<TerminalRun>(db_.server());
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
  EXPECT_EQ(run.python("compare", quoted((run.dir() / "ecf").string()) + " m206_dbf m223_dbf m216_dbf"), "ok");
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
  EXPECT_EQ(run.python("compare", quoted((run.dir() / "ecf").string()) + " m206_dbf m223_dbf"), "ok");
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
