// The servers' own tools for real: a database with the driver's tables and
// the catalogue is backed up, dropped, created again by the creation worker
// and restored, and must read back the same; the connection dialog on the
// same servers. Everything logs in as the second test user, whose password
// holds a blank, "#", "\" and both quotes.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/shell/backup_menu.hpp"
#include "app/shell/backup_tools.hpp"
#include "app/shell/connection_dialog.hpp"
#include "app/shell/connection_entries.hpp"
#include "platform/os/process.hpp"
#include "platform/value/text.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/registry.hpp"
#include "tests/app/shell/dialog_fixture.hpp"
#include "tests/app/shell/import_db.hpp"
#include "tests/app/shell/tool_server.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app {
namespace {

namespace fs = std::filesystem;
namespace con = platform::console;
using platform::memvarGet;
namespace key = platform::console::key;
using test::DbKind;
// Queued among the keys, it ends a wait as if its time had run out.
constexpr int kTimeOut = platform::console::MemoryBackend::kTimeOut;

// Runs the backup, creation and restore workers and the dialogs once per server kind. SetUp logs
// nothing in by itself: it prepares the second user's login in tool, the client option file and
// the recording of waits. The tests then judge a run by the messages in waits and by asking the
// server directly.
struct ToolsOnServer : testing::DialogTest, ::testing::WithParamInterface<DbKind> {
  test::TempCwd cwd{"vorel_tools_db"};
  test::DbServer tool;  // the second user; `database` is where it logs in first
  std::string homeBefore;
  bool hadHome = false;
  std::vector<std::string> made;  // databases the workers made, dropped at the end

  bool postgres() const { return GetParam() == DbKind::PostgreSQL; }
  std::string type() const { return postgres() ? "P" : "M"; }
  // The port travels inside the host entry, for example "localhost;PRT=5432".
  std::string hostEntry() const { return tool.host + ";PRT=" + std::to_string(tool.port); }

  void SetUp() override {
    DialogTest::SetUp();
    test::DbServer admin;
    VOREL_REQUIRE_DB(admin, GetParam());
    auto s = test::settingsFileKeys();
    VOREL_REQUIRE_TOOL_KEYS(s);
    tool = admin;
    tool.user = s["TOOL_USER"];
    tool.password = s["TOOL_PASSWORD"];
    // A PostgreSQL login always names an existing database, and this one exists before the test's
    // own is created and after it is dropped.
    if (postgres()) tool.database = "postgres";
    // The MariaDB tools work on the local server: this one's socket, from the
    // client option file of the home folder.
    hadHome = platform::hasEnv("HOME");
    homeBefore = platform::getEnv("HOME");
    cwd.write("home/.my.cnf", "[client]\nsocket=" + s["MY_SOCKET"] + "\n");
    // The tools are child processes and inherit the environment, so HOME has to change before the
    // first of them starts.
    setenv("HOME", cwd.file("home").c_str(), 1);
    installConnectionDialog();
    recordWaits();
  }
  void TearDown() override {
    // Sessions end before the drops below, because PostgreSQL refuses to drop a database that
    // someone is still connected to.
    sql::SR_END();
    for (const auto& name : made) {
      std::string why;
      test::adminStatement(GetParam(), tool, "DROP DATABASE IF EXISTS " + name, why);
    }
    if (hadHome)
      setenv("HOME", homeBefore.c_str(), 1);
    else
      unsetenv("HOME");
    DialogTest::TearDown();
  }

  // One job serves the backup, the creation and the restore, so all three agree on database, login
  // and file. The file lies in the test's temporary folder.
  BackupJob job(const std::string& database, const std::string& file) const {
    BackupJob j;
    j.origin = "M";
    j.database = database;
    j.user = tool.user;
    j.password = tool.password;
    j.host = hostEntry();
    j.file = cwd.file(file);
    j.type = type();
    j.folder = platform::alltrim(postgresProgramFolder());
    return j;
  }
  // The workers report failure on the status line, so their errors are collected from the recorded
  // screens. The list covers every wait since waits was last cleared; a test with several runs has
  // to clear it between them.
  std::vector<std::string> errors() const {
    std::vector<std::string> m;
    for (const auto& w : waits)
      if (w.rowText(24).find("Erro") != std::string::npos) m.push_back(platform::alltrim(w.rowText(24)));
    return m;
  }
  std::string snapshot(const test::DbServer& s) const { return test::importScript("snapshot", GetParam(), s); }
  // Counts the server's sessions on one database, or gives -1 if no row came back. On PostgreSQL
  // the query logs in to "postgres", so it does not count itself.
  int sessionsOn(const std::string& database) const {
    std::vector<std::string> rows;
    std::string why;
    const std::string sql = postgres()
                                ? "SELECT count(*) FROM pg_stat_activity WHERE datname = '" + database + "'"
                                : "SELECT count(*) FROM information_schema.processlist WHERE db = '" + database + "'";
    EXPECT_TRUE(test::adminQuery(GetParam(), tool, sql, rows, why)) << why;
    return rows.empty() ? -1 : std::stoi(rows[0]);
  }
};

TEST_P(ToolsOnServer, BackUpDropCreateAndRestoreGiveTheSameDatabase) {
  test::TempDatabase source;
  std::string why;
  ASSERT_TRUE(source.create(GetParam(), tool, why)) << why;
  const std::string name = source.name();
  ASSERT_EQ(test::importScript("setup", GetParam(), source.server()), "ok");
  // The catalogue tables, as a connection of the program leaves them.
  ASSERT_GT(connectWithEntries(postgres() ? 4 : 3, hostEntry(), name, tool.user, tool.password), 0)
      << cwd.read("sqlerror.log");
  // The program's session has to be gone before the source database is dropped further down.
  sql::SR_END();
  // Taken after the catalogue tables exist, since the restored copy has to contain them as well.
  const std::string before = snapshot(source.server());
  // These two checks keep the final comparison meaningful: two snapshots that both lack the tables
  // would also be equal. Upper case makes the first independent of how the server spells table
  // names.
  ASSERT_NE(platform::upper(before).find("SR_MGMNTVERSION 1 "), std::string::npos) << before;
  ASSERT_NE(before.find("m206_dbf 4 "), std::string::npos) << before;

  // The blank in the file name shows that the path reaches the tools as one argument.
  const BackupJob j = job(name, "bkp vorel.backup");
  EXPECT_TRUE(IMP_DATABASE_BD(j).isNil());
  ASSERT_TRUE(errors().empty()) << errors()[0];
  ASSERT_GT(fs::file_size(j.file), 0u);

  source.drop();
  // Listed before the worker creates it, so TearDown drops the database even if a later assertion
  // ends the test early.
  made.push_back(name);
  CRIA__DATABASE_BD(j);
  ASSERT_TRUE(errors().empty()) << errors()[0];
  if (postgres()) {
    std::vector<std::string> encoding;
    ASSERT_TRUE(test::adminQuery(GetParam(), tool,
                                 "SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = '" + name + "'",
                                 encoding, why))
        << why;
    EXPECT_EQ(encoding, std::vector<std::string>{"WIN1252"});
  }
  VOLTA_DATABASE_BD(j);
  ASSERT_TRUE(errors().empty()) << errors()[0];

  // The login in tool goes to another database first; the snapshot has to read the restored one.
  test::DbServer restored = tool;
  restored.database = name;
  EXPECT_EQ(snapshot(restored), before);
  EXPECT_EQ(sql::connectionCount(), 0u);
  // Neither the tools nor the workers may leave a session, which would block the next drop.
  EXPECT_EQ(sessionsOn(name), 0);
  EXPECT_EQ(platform::currentDir(), cwd.dir().string());
}

TEST_P(ToolsOnServer, RefusedRunsSayWhyAndKeepTheLastBackup) {
  test::TempDatabase source;
  std::string why;
  ASSERT_TRUE(source.create(GetParam(), tool, why)) << why;
  // An earlier backup stands under the target name; each failed run below must leave its content
  // as it was.
  cwd.write("keep.backup", "the last good backup");
  const std::string tool0 = postgres() ? "pg_dump" : "mariadb-dump";
  BackupJob wrongPassword = job(source.name(), "keep.backup");
  wrongPassword.password = tool.password + "x";
  BackupJob unknownDatabase = job(source.name() + "_none", "keep.backup");
  for (const BackupJob* j : {&wrongPassword, &unknownDatabase}) {
    waits.clear();
    IMP_DATABASE_BD(*j);
    ASSERT_EQ(errors().size(), 1u) << j->database;
    // rfind with position 0 matches only at the start, so this tests the prefix. The code after it
    // depends on the tool and is only required not to be 0.
    EXPECT_EQ(errors()[0].rfind("Erro ao executar " + tool0 + ", codigo ", 0), 0u) << errors()[0];
    EXPECT_NE(errors()[0], "Erro ao executar " + tool0 + ", codigo 0");
    EXPECT_EQ(cwd.read("keep.backup"), "the last good backup");
  }
  // A restore from a file that is not there.
  waits.clear();
  // A missing file is reported in the same form as a failed tool, with the code -1.
  VOLTA_DATABASE_BD(job(source.name(), "missing.backup"));
  EXPECT_EQ(errors(), std::vector<std::string>{std::string("Erro ao executar ") +
                                               (postgres() ? "pg_restore" : "mariadb") + ", codigo -1"});
  if (!postgres()) return;

  // A byte the dump's code page cannot hold: pg_dump ends with 1.
  ASSERT_TRUE(test::adminStatement(GetParam(), source.server(),
                                   "CREATE TABLE odd (c text); INSERT INTO odd VALUES (chr(135))", why))
      << why;
  waits.clear();
  IMP_DATABASE_BD(job(source.name(), "keep.backup"));
  EXPECT_EQ(errors(), std::vector<std::string>{"Erro ao executar pg_dump, codigo 1"});
  EXPECT_EQ(cwd.read("keep.backup"), "the last good backup");
  std::size_t files = 0;
  // Only regular files directly in the folder count. The option file sits inside the home folder
  // and is not visited, so keep.backup is the one expected.
  for (const auto& e : fs::directory_iterator(cwd.dir())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u) << "no partial dump beside it";
}

TEST_P(ToolsOnServer, TheConnectionDialogConnectsAndASecondConnectionIsNotActive) {
  test::TempDatabase db;
  std::string why;
  ASSERT_TRUE(db.create(GetParam(), tool, why)) << why;
  // Queues one whole pass through the dialog: "a" opens it, the letter picks the server kind, and
  // the four values follow in the order of the form's fields. Ctrl+Y empties a field first, so
  // that text already there does not mix with the typed value. The closing time-out ends the wait
  // on the result message.
  auto fill = [&](const std::string& password) {
    keys({'a', type()[0] == 'P' ? 'p' : 'm'});
    for (const std::string& value : {hostEntry(), db.name(), tool.user, password}) {
      keys({key::CtrlY});
      backend().type(value);
      keys({key::Enter});
    }
    keys({kTimeOut});
  };
  fill("wrong");
  // The refused login returns to the form, so an Esc is needed to leave it before the next pass
  // starts from the menu.
  keys({key::Esc});
  fill(tool.password);
  fill(tool.password);
  keys({key::Esc});
  run();
  // The pointer refers to an element of waits; the search below finds its index by comparing
  // addresses, so waits must not change in between.
  const con::Screen* refused = waitWithStatus(" Erro de Conexao , olhe o sql1.log ");
  ASSERT_NE(refused, nullptr) << cwd.read("sqlerror.log");
  EXPECT_NE(waitWithStatus("Conexao OK, Numero da Conexao 1"), nullptr) << cwd.read("sqlerror.log");
  EXPECT_NE(waitWithStatus("Conexao OK, Numero da Conexao 2"), nullptr);
  // After the refusal the form shows the entries as typed.
  std::size_t at = 0;
  while (at < waits.size() && &waits[at] != refused) ++at;
  ASSERT_LT(at + 1, waits.size());
  // Both column bounds are inclusive: a name of 10 characters fills columns 22 to 31.
  EXPECT_EQ(waits[at + 1].rowText(8, 22, 21 + static_cast<int>(db.name().size())), db.name());
  EXPECT_EQ(sql::connectionCount(), 2u);
  // The second login raises the count and sets NCNN to 2, but the active connection stays the
  // first.
  EXPECT_EQ(sql::SR_GETACTIVECONNECTION(), 1);
  EXPECT_EQ(memvarGet("NCNN"), Value(2));
  EXPECT_EQ(sql::SR_GETCONNECTION(Value(1))->cLockWait, " NOWAIT ");
  EXPECT_EQ(postgres(), sql::SR_GETCONNECTION(Value(2))->nSystemID == sql::sysid::PostgreSql);
  expectNeverShown(tool.password);
  // Needed here although TearDown does it too: db is destroyed at the end of this body, before
  // TearDown, and its database should have no open session by then.
  sql::SR_END();
}

TEST_P(ToolsOnServer, TheRestoreFormChecksTheEntriesWithoutTouchingTheTarget) {
  test::TempDatabase target;
  std::string why;
  ASSERT_TRUE(target.create(GetParam(), tool, why)) << why;
  installBackupMenu();
  // The form takes its entries from these variables, so no field has to be typed.
  platform::memvarSet("V_MYSQL_POSTRGRES", Value(type()));
  platform::memvarSet("V_IP_LOCALHOST", Value(platform::padr(hostEntry(), 40)));
  platform::memvarSet("V_DATABASE", Value(platform::padr(target.name(), 40)));
  platform::memvarSet("V_USUARIO", Value(platform::padr(tool.user, 40)));
  platform::memvarSet("V_SENHA", Value(platform::padr(tool.password, 40)));
  // The restore form as filled in; the file of the default name is not there.
  keys({'f', 'c', key::PgDn, 's', kTimeOut, key::Esc, key::Esc});
  // The keys open the backup menu and the restore form, accept it with Page Down, answer "s", let
  // the error message time out and leave with Esc.
  run();
  EXPECT_NE(waitWithStatus("Confirma Voltar o Backup ? (S/N)"), nullptr) << cwd.read("sqlerror.log");
  // The single error comes from the missing file, which shows that the entry check before it had
  // passed.
  EXPECT_EQ(errors(), std::vector<std::string>{std::string("Erro ao executar ") +
                                               (postgres() ? "pg_restore" : "mariadb") + ", codigo -1"});
  // The check made no catalogue tables in the target and left no session.
  std::vector<std::string> tables;
  // In PostgreSQL the tables lie in the schema "public" of the connected database; in MariaDB the
  // schema is the database itself.
  const std::string schema = postgres() ? "'public'" : "'" + target.name() + "'";
  ASSERT_TRUE(test::adminQuery(GetParam(), target.server(),
                               "SELECT count(*) FROM information_schema.tables WHERE table_schema = " + schema, tables,
                               why))
      << why;
  EXPECT_EQ(tables, std::vector<std::string>{"0"});
  EXPECT_EQ(sql::connectionCount(), 0u);
  EXPECT_EQ(sessionsOn(target.name()), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, ToolsOnServer, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         test::paramName);

}  // namespace
}  // namespace vorel::app
