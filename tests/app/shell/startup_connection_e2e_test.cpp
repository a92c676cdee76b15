// The real program in a terminal (tmux, 80 x 25) started in a folder whose
// vorel.ini points at one of the test servers.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/shell/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/terminal.hpp"

namespace fs = std::filesystem;

namespace {

using vorel::test::readBytes;

// One program run in its own tmux server and folder.
struct Terminal : ::testing::Test {
  vorel::test::TempCwd cwd{"sqlvorel_e2e_startup"};  // the fixture writer puts vorel.ini in the current folder
  const fs::path dir = cwd.dir();
  vorel::test::Tmux tmux{dir.filename().string()};  // ended before the folder goes

  void SetUp() override { VOREL_REQUIRE_TMUX(); }
  // Starts the program in `folder` (default: dir) as the tmux session
  // `session` (default: the first, "0"); with `record`, everything it writes to the terminal
  // is also kept in the file "pane": the connection line is drawn under the
  // start screen only until the run's transfer window covers it. With
  // `gate`, the program waits until that file exists.
  void start(bool record = false, const fs::path& folder = {}, const fs::path& gate = {},
             const std::string& session = {}) {
    const fs::path in = folder.empty() ? dir : folder;
    const std::string pause = record ? "sleep 0.5; " : "";
    const std::string wait = gate.empty() ? "" : "while [ ! -e " + gate.string() + " ]; do sleep 0.01; done; ";
    ASSERT_EQ(tmux.start(in, pause + wait + vorel::test::programInTerminal("", "rc"), session), 0);
    if (record) {
      ASSERT_EQ(tmux.run("pipe-pane -o -t 0 'cat >> pane'").status, 0);
    }
  }
  std::vector<std::string> screen(const std::string& session = "0") { return tmux.screen(session); }
  // Waits up to 30 seconds (a loaded CI machine is slow) for `text` on some row; the row, or -1.
  int waitFor(const std::string& text, const std::string& session = "0") { return tmux.waitFor(text, session); }
  void keys(const std::string& k, const std::string& session = "0") { tmux.keys(k, session); }
  // The exit code once the program in `folder` (default: dir) has ended, or
  // -1 after 30 seconds.
  int exitCode(const fs::path& folder = {}) {
    const fs::path in = folder.empty() ? dir : folder;
    vorel::test::waitForFile(in / "rc");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string rc = readBytes(in / "rc");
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
    const std::string drawn = readBytes(dir / "pane");
    const std::string line = c.line + s.database + " = Usuario.: " + s.user + " <<<";
    EXPECT_NE(drawn.find(line), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("Erro de Conexao"), std::string::npos);
    EXPECT_EQ(drawn.find("Nao existe nenhuma conexao aberta"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "error.log")) << readBytes(dir / "error.log");
    tmux.kill();
  }
}

// Programs started together on a new database, each from its own folder,
// all connect and set the catalogue up once between them.
TEST_F(Terminal, ProgramsStartedTogetherOnANewDatabaseAllConnect) {
  VOREL_REQUIRE_OWN_PG(pg);
  VOREL_REQUIRE_OWN_MY(my);
  const struct {
    const char* type;
    vorel::test::DbKind kind;
    const vorel::test::DbServer* server;
  } cases[] = {{"P", vorel::test::DbKind::PostgreSQL, &pg}, {"M", vorel::test::DbKind::MariaDB, &my}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto& s = *c.server;
    const fs::path gate = dir / "go";
    std::vector<fs::path> folders;
    for (const char* name : {"a", "b", "c"}) {
      folders.push_back(dir / c.type / name);
      fs::create_directories(folders.back());
      fs::current_path(folders.back());
      vorel::test::writeVorelIni("-VOREL=" +
                                 vorel::test::iniRecordFor(c.type, s.host, s.port, s.user, s.password, s.database));
      start(false, folders.back(), gate, std::string("w") + name);
    }
    fs::current_path(dir);
    std::ofstream(gate).put('\n');
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const std::string session = "w" + folders[i].filename().string() + ":";
      ASSERT_EQ(waitFor("confirma os dados acima ? (S/N)", session), 24) << readBytes(folders[i] / "sqlerror.log");
      keys("N", session);
    }
    for (const fs::path& f : folders) {
      EXPECT_EQ(exitCode(f), 0) << f;
      EXPECT_EQ(readBytes(f / "sqlerror.log"), "") << f;
      EXPECT_FALSE(fs::exists(f / "error.log")) << readBytes(f / "error.log");
    }
    std::vector<std::string> versions;
    std::string why;
    ASSERT_TRUE(vorel::test::adminQuery(c.kind, s, "SELECT VERSION_ FROM SR_MGMNTVERSION", versions, why)) << why;
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].substr(0, 10), "MGMNT 1.72");
    tmux.kill();
    fs::remove(gate);
  }
}

TEST_F(Terminal, AWrongPasswordReportsTheFailureAndEndsWithOne) {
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
  EXPECT_EQ(exitCode(), 1);
  EXPECT_FALSE(fs::exists(dir / "error.log")) << readBytes(dir / "error.log");
  const std::string log = readBytes(dir / "sqlerror.log");
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find(wrong), std::string::npos) << log;
}

}  // namespace
