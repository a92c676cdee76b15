// A PostgreSQL database as the tool's own creation makes it (createdb with
// WIN1252), then both runs on it from the program entry: the export of a
// folder and the import of the fixed list, each checked value by value with
// the independent readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/shell/backup_tools.hpp"
#include "app/shell/export_run.hpp"
#include "app/shell/import_run.hpp"
#include "app/shell/main_loop.hpp"
#include "app/shell/shell_services.hpp"
#include "app/shell/startup_connection.hpp"
#include "platform/console/console.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/os/process.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/registry.hpp"
#include "tests/app/shell/import_db.hpp"
#include "tests/app/shell/ini_fixture.hpp"
#include "tests/app/shell/tool_server.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app {
namespace {

namespace fs = std::filesystem;
namespace con = platform::console;
using platform::Value;
using test::DbKind;

const std::string kExportScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/export_db.py";

class ToolMadeDatabase : public ::testing::Test {
 protected:
  test::TempCwd cwd_{"vorel_tool_made_db"};
  test::DbServer server_;  // the test user on the new database
  test::DbServer tool_;    // the tools' user, its owner
  std::string name_;
  std::unique_ptr<con::ConsoleScope> screen_;

  void SetUp() override {
    test::DbServer admin;
    VOREL_REQUIRE_DB(admin, DbKind::PostgreSQL);
    auto keys = test::settingsFileKeys();
    VOREL_REQUIRE_TOOL_KEYS(keys);
    tool_ = admin;
    tool_.user = keys["TOOL_USER"];
    tool_.password = keys["TOOL_PASSWORD"];
    tool_.database = "postgres";
    screen_ = std::make_unique<con::ConsoleScope>();
    platform::setExitHook([](int code) { throw code; });

    // The creation form's worker, as option A of the backup menu runs it.
    name_ = test::tempDbName();
    BackupJob job;
    job.origin = "M";
    job.database = name_;
    job.user = tool_.user;
    job.password = tool_.password;
    job.host = tool_.host + ";PRT=" + std::to_string(tool_.port);
    job.type = "P";
    job.folder = platform::alltrim(postgresProgramFolder());
    CRIA__DATABASE_BD(job);
    std::vector<std::string> encoding;
    std::string why;
    ASSERT_TRUE(test::adminQuery(
        DbKind::PostgreSQL, tool_,
        "SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = '" + name_ + "'", encoding, why))
        << why;
    ASSERT_EQ(encoding, std::vector<std::string>{"WIN1252"}) << "the creation did not make the database";
    // Its owner lets the test user make its tables there.
    test::DbServer owner = tool_;
    owner.database = name_;
    ASSERT_TRUE(test::adminStatement(DbKind::PostgreSQL, owner, "GRANT ALL ON SCHEMA public TO " + admin.user, why))
        << why;
    server_ = admin;
    server_.database = name_;

    test::writeVorelIni(std::string(kVorelIniMarker) +
                        test::iniRecordFor("P", server_.host, server_.port, server_.user, server_.password, name_));
    platform::registerDbfntxDriver();
    resetShellServices();
    installStartupConnection();
    installImportRun();
    shellServices().exportRun = [](const Value& flag) {
      EXPORTAR(flag, ExportHooks{[] {
                 return platform::Timestamp{platform::makeDate(2019, 2, 13).julian, (15 * 3600 + 7 * 60 + 44) * 1000};
               }});
    };
  }
  void TearDown() override {
    platform::setExitHook(nullptr);
    platform::dbCloseAll();
    sql::SR_END();
    screen_.reset();
    resetShellServices();
    if (!name_.empty()) {
      std::string why;
      test::adminStatement(DbKind::PostgreSQL, tool_, "DROP DATABASE IF EXISTS " + name_, why);
    }
  }

  // One run from the program entry; its error level.
  int run(const std::vector<Value>& arguments, const std::string& keys = {}) {
    auto& backend = screen_->backend();
    backend.type(keys);
    for (int i = 0; i < 40; ++i) backend.keys.push_back(con::MemoryBackend::kTimeOut);
    platform::setErrorLevel(0);
    try {
      // As the program's main: an error that leaves the run goes to the
      // default handler.
      try {
        MAIN(arguments);
      } catch (const platform::Error& e) {
        platform::handleFatalError(e);
      }
    } catch (int code) {
      platform::setErrorLevel(code);
    }
    platform::dbCloseAll();
    sql::SR_END();
    return platform::errorLevel();
  }
  std::string exportScript(const std::string& command, const std::string& rest) {
    return test::output("/usr/bin/python3 " + kExportScript + " " + command + " pg " + server_.host + " " +
                        std::to_string(server_.port) + " " + test::quoted(server_.user) + " " +
                        test::quoted(server_.password) + " " + test::quoted(name_) + " " + rest);
  }
};

TEST_F(ToolMadeDatabase, BothRunsWorkOnTheWin1252DatabaseTheToolCreates) {
  // Accented texts, memos and a repeated key.
  ASSERT_EQ(test::output("/usr/bin/python3 " + kExportScript + " make . m001 m216"), "ok");
  EXPECT_EQ(run({Value("EXP")}), 0) << cwd_.read("sqlerror.log");
  EXPECT_EQ(exportScript("compare", "M001.DBF m001_dbf 2,5,8"), "ok");
  EXPECT_EQ(exportScript("compare", "M216.DBF m216_dbf"), "ok");
  EXPECT_FALSE(fs::exists("error.log"));

  ASSERT_EQ(test::importScript("setup", DbKind::PostgreSQL, server_), "ok");
  EXPECT_EQ(run({}, "S"), 0) << cwd_.read("sqlerror.log");
  EXPECT_EQ(test::importScript("compare", DbKind::PostgreSQL, server_, "ecf m206_dbf m223_dbf m216_dbf"), "ok");
  EXPECT_FALSE(fs::exists("error.log"));
  // No session setting was refused.
  EXPECT_EQ(cwd_.read("sqlerror.log").find("refused"), std::string::npos) << cwd_.read("sqlerror.log");
}

}  // namespace
}  // namespace vorel::app
