#pragma once
// The import run against a real server, in-process from the program entry:
// a database of the test's own with the tables of import_db.py, vorel.ini in
// a scratch folder, the start-up connection and the run on the in-memory
// screen. The tables' files are read back with dbfread.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/import_run.hpp"
#include "app/shell/main_loop.hpp"
#include "app/shell/shell_services.hpp"
#include "app/shell/startup_connection.hpp"
#include "platform/console/console.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/process.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "source/sql/registry.hpp"
#include "tests/app/shell/import_db.hpp"
#include "tests/app/shell/ini_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app::dbtesting {

namespace fs = std::filesystem;
namespace con = vorel::platform::console;
using vorel::platform::Value;
using vorel::test::DbKind;

inline const std::string kScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/import_db.py";

// The command's standard output and error, without the last line end.
inline std::string run(const std::string& command) { return vorel::test::output(command); }

inline std::string shellQuoted(const std::string& s) { return vorel::test::quoted(s); }

class ImportOnServer : public ::testing::TestWithParam<DbKind> {
 protected:
  vorel::test::TempDatabase db_;
  vorel::test::DbServer server_;             // its `database` is db_'s
  std::optional<vorel::test::TempCwd> cwd_;  // the run reads vorel.ini and writes its files in the current folder
  std::unique_ptr<con::ConsoleScope> screen_;

  std::string python(const std::string& cmd, const std::string& rest = {}) {
    return vorel::test::importScript(cmd, GetParam(), server_, rest);
  }

  void SetUp() override {
    // Each test its own database, as the tables carry the ERP's fixed names
    // and the connection sets the catalogue up.
    VOREL_REQUIRE_OWN_DB(db_, GetParam());
    server_ = db_.server();
    ASSERT_EQ(python("setup"), "ok");

    cwd_.emplace("vorel_import_db");
    // vorel.ini keeps 20 columns for the password; the throwaway servers'
    // passwords are longer, so the host carries it as a further key.
    const std::string host = server_.host + ";PRT=" + std::to_string(server_.port) + ";PWD=" + server_.password;
    vorel::test::writeVorelIni(
        std::string(vorel::app::kVorelIniMarker) +
        vorel::test::iniRecord(GetParam() == DbKind::PostgreSQL ? "P" : "M", server_.user, "", server_.database, host));
    vorel::platform::registerDbfntxDriver();
    vorel::app::installStartupConnection();
    vorel::app::installImportRun();
    screen_ = std::make_unique<con::ConsoleScope>();
  }
  void TearDown() override {
    vorel::platform::dbCloseAll();
    // The sessions hold the tables they read until they end: a database
    // cannot be dropped under them.
    vorel::sql::SR_END();
    screen_.reset();
    cwd_.reset();
    db_.drop();
  }

  void keys(const std::string& answer, int waits) {
    auto& b = screen_->backend();
    b.type(answer);
    for (int i = 0; i < waits; ++i) b.keys.push_back(con::MemoryBackend::kTimeOut);
  }
  std::string compare(const std::string& folder) { return python("compare", folder + " m206_dbf m223_dbf m216_dbf"); }
};

// An import run whose every screen at a wait for a key is kept, so a test
// can ask what a row showed during the run.
class ImportWatchingTheScreen : public ImportOnServer {
 protected:
  std::vector<con::Screen> waits_;
  void SetUp() override {
    ImportOnServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    screen_->backend().onWait = [this](const con::Screen& s) { waits_.push_back(s); };
  }
  bool shown(int row, const std::string& text) const {
    for (const con::Screen& s : waits_)
      if (s.rowText(row).find(text) != std::string::npos) return true;
    return false;
  }
  // One run answered "S", its error level.
  int importOnce() {
    waits_.clear();
    vorel::platform::setErrorLevel(0);
    keys("S", 40);
    vorel::app::MAIN({});
    vorel::sql::SR_END();
    return vorel::platform::errorLevel();
  }
};

}  // namespace vorel::app::dbtesting
