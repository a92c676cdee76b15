// The real program in a terminal (tmux, 80 x 25) exporting a folder into
// each server: `sqlvorel EXP` with vorel.ini, and `sqlvorel EXP P|M host
// database user password` with the password wiped from the process's
// arguments. The tables are read back with the servers' own clients.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/shell/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/terminal.hpp"

namespace fs = std::filesystem;

namespace {

using vorel::test::DbKind;

const std::string kScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/export_db.py";

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ExportInATerminal : public ::testing::TestWithParam<DbKind> {
 protected:
  vorel::test::TempDatabase db_;
  vorel::test::DbServer server_;
  std::optional<vorel::test::TempFolder> folder_;
  std::optional<vorel::test::Tmux> tmux_;

  bool pg() const { return GetParam() == DbKind::PostgreSQL; }
  const fs::path& dir() const { return folder_->path(); }

  void SetUp() override {
    VOREL_REQUIRE_OWN_DB(db_, GetParam());
    VOREL_REQUIRE_TMUX();
    server_ = db_.server();
    folder_.emplace(server_.database);
    tmux_.emplace(folder_->path().filename().string());
    ASSERT_EQ(vorel::test::output("cd " + vorel::test::quoted(dir().string()) + " && /usr/bin/python3 " + kScript +
                                  " make . m001 m226 && mkdir big && /usr/bin/python3 " + kScript + " big big 3000"),
              "ok\nok");
  }
  void TearDown() override {
    if (tmux_) tmux_->kill();
  }

  // The SQL client of the server, one value per line.
  std::string client(const std::string& query) {
    if (pg())
      return vorel::test::output("PGPASSWORD=" + vorel::test::quoted(server_.password) + " psql -At -h " +
                                 server_.host + " -p " + std::to_string(server_.port) + " -U " +
                                 vorel::test::quoted(server_.user) + " -d " + vorel::test::quoted(server_.database) +
                                 " -c " + vorel::test::quoted(query));
    return vorel::test::output("mariadb -N -B -h " + server_.host + " -P " + std::to_string(server_.port) + " -u " +
                               vorel::test::quoted(server_.user) + " -p" + vorel::test::quoted(server_.password) + " " +
                               vorel::test::quoted(server_.database) + " -e " + vorel::test::quoted(query));
  }

  // Runs the program in `folder` with `arguments`; the screen rows seen on
  // the way, and the exit code ("" when it never ended). While it runs,
  // the process's argument memory is read once the run is under way.
  std::string run(const fs::path& folder, const std::string& arguments, std::vector<std::string>& seen,
                  std::string& cmdline) {
    const fs::path rc = folder / "rc", pid = folder / "pid";
    const std::string command = "TERM=xterm-256color sh -c 'echo $$ > pid; exec \"$0\" \"$@\"' " +
                                vorel::test::programPath() + arguments + "; echo $? > rc; sleep 60";
    if (tmux_->start(folder, command) != 0) return "";
    for (int i = 0; i < 1200 && !fs::exists(rc); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const std::string& l : tmux_->screen()) {
        seen.push_back(l);
        if (cmdline.empty() && l.find("Exportando Arquivo") != std::string::npos && fs::exists(pid)) {
          std::string number = slurp(pid);
          while (!number.empty() && !std::isdigit(static_cast<unsigned char>(number.back()))) number.pop_back();
          cmdline = slurp("/proc/" + number + "/cmdline");
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const std::string& l : tmux_->screen()) seen.push_back(l);
    if (!fs::exists(rc)) return "";
    std::string status = slurp(rc);
    while (!status.empty() && status.back() == '\n') status.pop_back();
    return status;
  }

  // vorel.ini in the current folder, for the test's server.
  void writeIni() {
    vorel::test::writeVorelIni(
        std::string(vorel::app::kVorelIniMarker) +
        vorel::test::iniRecord(pg() ? "P" : "M", server_.user, "", server_.database,
                               server_.host + ";PRT=" + std::to_string(server_.port) + ";PWD=" + server_.password));
  }
  void expectBlankEnd(const std::vector<std::string>& screen) {
    ASSERT_GE(screen.size(), 25u);
    for (std::size_t r = screen.size() - 25; r < screen.size(); ++r)
      EXPECT_EQ(screen[r].find_first_not_of(' '), std::string::npos) << "row " << r << ": " << screen[r];
  }
  void expectNoPassword(const fs::path& folder, const std::vector<std::string>& seen) {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && e.path().filename() != "vorel.ini") {
        EXPECT_EQ(slurp(e.path()).find(server_.password), std::string::npos) << e.path();
      }
    for (const std::string& l : seen) ASSERT_EQ(l.find(server_.password), std::string::npos) << l;
  }
};

TEST_P(ExportInATerminal, WithVorelIniTheFolderGoesIntoTheDatabaseAndTheScreenIsLeftBlank) {
  const vorel::test::CurrentFolder in(dir());
  writeIni();
  std::vector<std::string> seen;
  std::string cmdline;
  const std::string status = run(dir(), " EXP", seen, cmdline);
  ASSERT_NE(status, "") << "the program did not end";
  EXPECT_EQ(status, "0");
  EXPECT_EQ(client("SELECT COUNT(*) FROM m001_dbf"), "3");
  EXPECT_EQ(client("SELECT COUNT(*) FROM m226_dbf"), "2");
  EXPECT_EQ(client("SELECT c001 FROM m001_dbf ORDER BY sr_recno"), "0001\n0004\n0006");
  bool log = false;
  for (const auto& e : fs::directory_iterator(dir())) log = log || e.path().filename().string().rfind("vorel2", 0) == 0;
  EXPECT_TRUE(log) << "the refused records' log";
  // The program entry installed the call stack: the refused INSERT's entry
  // names the chain of routines down from MAIN.
  const std::string errors = slurp(dir() / "sqlerror.log");
  EXPECT_TRUE(
      std::regex_search(errors, std::regex("\t\r\nSR_WORKAREA:WRITEBUFFER \\(record_writing\\.cpp\\)     Linha : [0-9]+"
                                           "\r\nEXPORTAR \\(export_run\\.cpp\\)     Linha : [0-9]+"
                                           "\r\nUPLOAD \\(main_loop\\.cpp\\)     Linha : [0-9]+"
                                           "\r\nMAIN \\(program_entry\\.cpp\\)     Linha : [0-9]+\t\r\n")))
      << errors;
  expectBlankEnd(tmux_->screen());
  expectNoPassword(dir(), seen);
  // The progress lines are for plain output: a terminal shows the screen.
  for (const std::string& l : seen) EXPECT_EQ(l.find(" registros ("), std::string::npos) << l;
}

// With standard output not a terminal (a scheduled run) the program writes
// the screen as text, and the copy's progress as lines of their own: the
// last one of each file at least, whatever the pace on this machine.
TEST_P(ExportInATerminal, WithPlainOutputEachFileEndsWithAProgressLine) {
  const vorel::test::CurrentFolder in(dir());
  writeIni();
  const vorel::test::Outcome r = vorel::test::shell("cd " + vorel::test::quoted(dir().string()) + " && " +
                                                    vorel::test::programPath() + " EXP </dev/null >out.txt 2>&1");
  EXPECT_EQ(r.status, 0);
  const std::string out = slurp(dir() / "out.txt");
  std::vector<std::string> progress;
  std::istringstream lines(out);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("Exportando m", 0) == 0 && l.find(" registros (") != std::string::npos) progress.push_back(l);
  ASSERT_GE(progress.size(), 2u) << out;
  const std::regex shape("Exportando (m001|m226)\\.dbf: [0-9]+ de [0-9]+ registros \\([0-9]+ %\\)");
  for (const std::string& l : progress) EXPECT_TRUE(std::regex_match(l, shape)) << l;
  // M001.DBF: 8 records, the 2 deleted passed over; M226.DBF: 3.
  const auto m226 = std::find(progress.begin(), progress.end(), "Exportando m226.dbf: 3 de 3 registros (100 %)");
  EXPECT_NE(m226, progress.end()) << out;
  EXPECT_EQ(m226, progress.end() - 1) << out;
  EXPECT_NE(std::find(progress.begin(), m226, "Exportando m001.dbf: 6 de 8 registros (75 %)"), m226) << out;
  EXPECT_EQ(client("SELECT COUNT(*) FROM m001_dbf"), "3");
}

TEST_P(ExportInATerminal, WithArgumentsThePasswordIsGoneFromTheProcessList) {
  std::vector<std::string> seen;
  std::string cmdline;
  const std::string arguments = std::string(" EXP ") + (pg() ? "P " : "M ") +
                                vorel::test::quoted(server_.host + ";PRT=" + std::to_string(server_.port)) + " " +
                                vorel::test::quoted(server_.database) + " " + vorel::test::quoted(server_.user) + " " +
                                vorel::test::quoted(server_.password);
  const std::string status = run(dir() / "big", arguments, seen, cmdline);
  ASSERT_NE(status, "") << "the program did not end";
  EXPECT_EQ(status, "0");
  EXPECT_EQ(client("SELECT COUNT(*) FROM m001_dbf"), "3000");
  ASSERT_FALSE(cmdline.empty()) << "the run was never seen under way";
  EXPECT_NE(cmdline.find(server_.user), std::string::npos);
  EXPECT_EQ(cmdline.find(server_.password), std::string::npos);
  expectBlankEnd(tmux_->screen());
  expectNoPassword(dir() / "big", seen);
}

INSTANTIATE_TEST_SUITE_P(BothServers, ExportInATerminal, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
