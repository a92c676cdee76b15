#pragma once
// The export run against a real server, in-process from the program entry:
// a database of the test's own, a scratch folder with vorel.ini and DBF files
// made by export_db.py (python3-dbf), the start-up connection and the run on
// the in-memory screen with a fixed clock. What the run wrote is read back
// by export_db.py (dbfread for the files, the server's own client for the
// tables).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/export_run.hpp"
#include "app/shell/main_loop.hpp"
#include "app/shell/shell_services.hpp"
#include "app/shell/startup_connection.hpp"
#include "platform/console/console.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/os/process.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "source/sql/registry.hpp"
#include "tests/app/shell/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/quit_presenter.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app::exporttesting {

namespace fs = std::filesystem;
namespace con = vorel::platform::console;
namespace platform = vorel::platform;
using vorel::platform::Value;
using vorel::test::DbKind;

inline const std::string kExportScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/export_db.py";
// The fixed clock of every run: 13 February 2019, 15:07:44.
inline const std::string kLogFile = "vorel20190213_1507.log";
inline const std::string kDurationFile = "duracao_20190213_1507.txt";
inline const std::string kDurationLine = "Hora Inicial.: 15:07:44     Hora Final...: 15:07:44\r\n";

inline platform::Timestamp fixedClock() {
  return {platform::makeDate(2019, 2, 13).julian, (15 * 3600 + 7 * 60 + 44) * 1000};
}

struct ExitCalled {
  int code;
};

class ExportOnServer : public ::testing::TestWithParam<DbKind> {
 protected:
  vorel::test::TempDatabase db_;
  vorel::test::DbServer server_;
  std::optional<vorel::test::TempCwd> cwd_;
  std::unique_ptr<con::ConsoleScope> screen_;
  std::vector<con::Screen> waits_;  // the screen at every wait for a key
  bool interactive_ = false;        // EXP starts EXPORTAR with "N"

  bool pg() const { return GetParam() == DbKind::PostgreSQL; }

  // Between the new database and the first connection to it.
  virtual void beforeFirstConnection() {}

  void SetUp() override {
    VOREL_REQUIRE_OWN_DB(db_, GetParam());
    beforeFirstConnection();
    if (HasFatalFailure() || IsSkipped()) return;
    server_ = db_.server();
    cwd_.emplace("vorel_export_db");
    const std::string host = server_.host + ";PRT=" + std::to_string(server_.port) + ";PWD=" + server_.password;
    vorel::test::writeVorelIni(std::string(vorel::app::kVorelIniMarker) +
                               vorel::test::iniRecord(pg() ? "P" : "M", server_.user, "", server_.database, host));
    platform::registerDbfntxDriver();
    resetShellServices();
    installStartupConnection();
    shellServices().exportRun = [this](const Value& flag) {
      EXPORTAR(interactive_ ? Value("N") : flag, ExportHooks{fixedClock});
    };
    screen_ = std::make_unique<con::ConsoleScope>();
    screen_->backend().onWait = [this](const con::Screen& s) { waits_.push_back(s); };
    platform::setExitHook([](int code) { throw ExitCalled{code}; });
    // The first connection makes the driver's catalogue tables: a run over
    // the empty folder, so that what a test's run touches stands apart.
    ASSERT_EQ(exportOnce(), 0);
    fs::remove(kDurationFile);
    fs::remove("sqlerror.log");
  }
  void TearDown() override {
    platform::setExitHook(nullptr);
    platform::dbCloseAll();
    vorel::sql::SR_END();
    screen_.reset();
    resetShellServices();
    cwd_.reset();
    db_.drop();
  }

  // A command of export_db.py on the test's server.
  std::string py(const std::string& command, const std::string& rest = {}) {
    return vorel::test::output("/usr/bin/python3 " + kExportScript + " " + command + " " + (pg() ? "pg" : "my") + " " +
                               server_.host + " " + std::to_string(server_.port) + " " +
                               vorel::test::quoted(server_.user) + " " + vorel::test::quoted(server_.password) + " " +
                               vorel::test::quoted(server_.database) + (rest.empty() ? "" : " " + rest));
  }
  static std::string make(const std::string& cases) {
    return vorel::test::output("/usr/bin/python3 " + kExportScript + " make . " + cases);
  }
  static std::string live(const std::string& file) {
    return vorel::test::output("/usr/bin/python3 " + kExportScript + " live " + vorel::test::quoted(file));
  }
  std::string compare(const std::string& file, const std::string& table, const std::string& refused = {}) {
    return py("compare", vorel::test::quoted(file) + " " + table + (refused.empty() ? "" : " " + refused));
  }
  long long rows(const std::string& table) { return std::stoll(py("count", vorel::test::quoted(table))); }
  // The tables of the database with their rows' digests.
  std::string snapshot() { return py("snapshot"); }

  // One unattended run from the program entry; its exit code (the error
  // level, or the code the run ended the program with). Keys scripted for
  // the waits come first.
  int exportRun(const std::string& keys = {}) {
    waits_.clear();
    screen_->backend().type(keys);
    platform::setErrorLevel(0);
    try {
      // As the program's main: an error that leaves the run goes to the
      // default handler.
      try {
        vorel::app::MAIN({Value("EXP")});
      } catch (const platform::Error& e) {
        platform::handleFatalError(e);
      }
    } catch (const ExitCalled& e) {
      return e.code;
    }
    return platform::errorLevel();
  }
  // A run's sessions end with it: the next run (or the check) starts anew.
  int exportOnce(const std::string& keys = {}) {
    const int code = exportRun(keys);
    platform::dbCloseAll();
    vorel::sql::SR_END();
    return code;
  }

  // An import in the test's process, `start` calling it: its exit code (the
  // error level, or the code it ended the program with). Its sessions end
  // with it.
  static int importOnce(const std::function<void()>& start) {
    platform::setErrorLevel(0);
    int code = -1;
    try {
      start();
      code = platform::errorLevel();
    } catch (const ExitCalled& e) {
      code = e.code;
    }
    platform::dbCloseAll();
    vorel::sql::SR_END();
    return code;
  }

  bool shownAtAWait(int row, const std::string& text) const {
    for (const con::Screen& s : waits_)
      if (s.rowText(row).find(text) != std::string::npos) return true;
    return false;
  }
};

// An export whose error box is answered "quit" and counted, for the runs
// that end at the default handler.
class ExportWithErrorBox : public ExportOnServer {
 protected:
  platform::ErrorPresenter* previous_ = nullptr;
  vorel::test::QuitPresenter box_;
  void SetUp() override {
    ExportOnServer::SetUp();
    previous_ = platform::setErrorPresenter(&box_);
  }
  void TearDown() override {
    platform::setErrorPresenter(previous_);
    ExportOnServer::TearDown();
  }
};

}  // namespace vorel::app::exporttesting
