// The start-up runs that reach a server: import with a vorel.ini record of
// each type, export with the five arguments, export without them, and a
// refused login.
#include "app/shell/startup_connection.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/value/text.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/table_lock_wait.hpp"
#include "tests/app/shell/ini_fixture.hpp"
#include "tests/app/shell/shell_fixture.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app {
namespace {

using platform::memvarGet;
using platform::Value;

struct StartupDb : testing::ShellTest {
  test::TempCwd cwd;
  void SetUp() override {
    ShellTest::SetUp();
    platform::declarePublic("NCNN") = Value(0);
    recordWaits();
  }
  void TearDown() override {
    sql::SR_END();
    ShellTest::TearDown();
  }
  static std::string record(const std::string& type, const test::DbServer& s) {
    return "header text -VOREL=" + test::iniRecordFor(type, s.host, s.port, s.user, s.password, s.database);
  }
  // Checks the variables a successful start-up connection leaves behind.
  void expectConnected(const std::string& type, int systemFamily) {
    ASSERT_GT(memvarGet("NCNN").asNumber(), 0) << cwd.read("sqlerror.log");
    EXPECT_TRUE(waits.empty()) << "no message on success";
    sql::SR_CONNECTION* c = sql::SR_GETCONNECTION();
    ASSERT_NE(c, nullptr);
    if (systemFamily == sql::sysid::PostgreSql)
      EXPECT_EQ(c->nSystemID, sql::sysid::PostgreSql);
    else
      EXPECT_TRUE(sql::isMySqlFamily(c->nSystemID)) << c->nSystemID;
    EXPECT_EQ(c->cLockWait, " NOWAIT ");
    EXPECT_EQ(platform::alltrim(c->cMgmntVers), "MGMNT 1.72") << "the connection set the catalogue up";
    EXPECT_EQ(memvarGet("V_TIPO_BANCO_DADOS"), Value(type));
    EXPECT_EQ(memvarGet("V_MYSQL_POSTRGRES"), Value(type));
    EXPECT_EQ(memvarGet("V_IP_LOCALHOST"), memvarGet("WARQUI"));
    EXPECT_EQ(memvarGet("WBASED1"), memvarGet("WBASED"));
    EXPECT_EQ(memvarGet("V_USUARIO"), memvarGet("WUSUAR"));
    EXPECT_EQ(memvarGet("V_SENHA"), memvarGet("WSENHA"));
  }
};

// Adding a connection sets the database up, so each test connects to a
// database of its own.
TEST_F(StartupDb, ImportConnectsWithTheRecordOfEachType) {
  VOREL_REQUIRE_OWN_PG(pg);
  VOREL_REQUIRE_OWN_MY(my);
  // "P" and "PG" are PostgreSQL; any other letter, a lower-case "p" too, is MySQL.
  const struct {
    const char* type;
    const test::DbServer* server;
    int family;
  } cases[] = {{"P", &pg, sql::sysid::PostgreSql}, {"M", &my, sql::sysid::MySql}, {"p", &my, sql::sysid::MySql}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    test::writeVorelIni(record(c.type, *c.server));
    platform::memvarSet("NCNN", Value(0));
    CONECTAR_COM_VOREL_INI(Value(), Value(), Value(), Value(), Value(), Value());
    expectConnected(c.type, c.family);
    EXPECT_EQ(memvarGet("V_DATABASE"), Value(c.server->database));
    EXPECT_EQ(memvarGet("V_USUARIO"), Value(c.server->user));
    sql::SR_END();
  }
}

TEST_F(StartupDb, ExportWithTheFiveArgumentsDoesNotReadTheFile) {
  VOREL_REQUIRE_OWN_PG(pg);
  // A file that would send the connection elsewhere.
  test::writeVorelIni(record("M", test::DbServer{"127.0.0.1", 1, "nobody", "x", "none"}));
  CONECTAR_COM_VOREL_INI(Value("S"), Value("P"), Value(pg.host + ";PRT=" + std::to_string(pg.port)), Value(pg.database),
                         Value(pg.user), Value(pg.password));
  expectConnected("P", sql::sysid::PostgreSql);
  EXPECT_EQ(memvarGet("V_SENHA"), Value(pg.password));
}

TEST_F(StartupDb, ExportWithoutArgumentsTakesTheRecord) {
  VOREL_REQUIRE_OWN_MY(my);
  test::writeVorelIni(record("M", my));
  // The type alone is not enough: the password is missing as well.
  CONECTAR_COM_VOREL_INI(Value("S"), Value("P"), Value(), Value(), Value(), Value());
  expectConnected("M", sql::sysid::MySql);
}

TEST_F(StartupDb, ARefusedLoginIsLoggedWithoutThePassword) {
  VOREL_REQUIRE_OWN_PG(pg);
  VOREL_REQUIRE_OWN_MY(my);
  for (const auto* type : {"P", "M"}) {
    SCOPED_TRACE(type);
    const test::DbServer& s = type[0] == 'P' ? pg : my;
    const std::string wrong = "Wr0ngPassw0rd77";
    test::writeVorelIni("-VOREL=" +
                        test::iniRecord(type, s.user, wrong, s.database, s.host + ";PRT=" + std::to_string(s.port)));
    std::filesystem::remove(cwd.dir() / "sqlerror.log");
    waits.clear();
    platform::memvarSet("NCNN", Value(0));
    CONECTAR_COM_VOREL_INI(Value(), Value(), Value(), Value(), Value(), Value());
    EXPECT_EQ(memvarGet("NCNN"), Value(0));
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_NE(waits[0].rowText(24).find(" Erro de Conexao , olhe o sql1.log "), std::string::npos)
        << waits[0].rowText(24);
    EXPECT_EQ(memvarGet("V_TIPO_BANCO_DADOS"), Value(" ")) << "no active connection is recorded";
    const std::string log = cwd.read("sqlerror.log");
    EXPECT_FALSE(log.empty());
    EXPECT_NE(log.find(s.user), std::string::npos) << "the log names the failed login: " << log;
    EXPECT_EQ(log.find(wrong), std::string::npos) << log;
    EXPECT_EQ(sql::SR_GETACTIVECONNECTION(), 0);
  }
}

// The lines of a server's own log that name a refused login of `user`.
long refusalsLogged(test::DbKind kind, const std::string& user) {
  std::string why;
  const auto settings = test::loadDbSettings(test::dbSettingsPath(), why);
  if (!settings) return -1;
  const bool pg = kind == test::DbKind::PostgreSQL;
  const std::string log = test::readBytes(settings->dir + (pg ? "/pg.log" : "/my.log"));
  const std::string line =
      pg ? "password authentication failed for user \"" + user + "\"" : "Access denied for user '" + user + "'";
  long n = 0;
  for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

// The main and the transaction sessions shake hands at once, but a wrong
// password reaches the server once: a server that counts failed logins (or
// locks an account after a few) counts one per start.
TEST_F(StartupDb, ARefusedLoginIsTriedOnceOnEachServer) {
  for (const test::DbKind kind : {test::DbKind::PostgreSQL, test::DbKind::MariaDB}) {
    SCOPED_TRACE(test::kindName(kind));
    test::DbServer s;
    VOREL_REQUIRE_DB(s, kind);
    // A user of its own, so that no other test's refusals are counted.
    const std::string user = test::uniqueDbName("nologin").substr(0, 20);
    test::writeVorelIni("-VOREL=" + test::iniRecord(kind == test::DbKind::PostgreSQL ? "P" : "M", user,
                                                    "Wr0ngPassw0rd77", s.database,
                                                    s.host + ";PRT=" + std::to_string(s.port)));
    platform::memvarSet("NCNN", Value(0));
    CONECTAR_COM_VOREL_INI(Value(), Value(), Value(), Value(), Value(), Value());
    EXPECT_EQ(memvarGet("NCNN"), Value(0));
    EXPECT_EQ(refusalsLogged(kind, user), 1);
  }
}

// LOCKWAIT and CONNTIMEOUT count whole seconds from 1 to a day. Any other
// value is named once, before the connection, on the status line and in
// sqlerror.log, and the default stands in for it.
TEST_F(StartupDb, ASettingOfSecondsThatIsNoWholeNumberIsNamedOnceAndTheDefaultUsed) {
  VOREL_REQUIRE_OWN_PG(pg);
  const struct {
    const char* value;
    int used;
  } cases[] = {{"0", 30}, {"-5", 30}, {"abc", 30}, {"1e9", 30}, {"12345678901234567890", 30}, {"45", 45}};
  std::vector<std::string> statusLines;
  backend().onPresent = [&](const platform::console::Screen& screen) {
    const std::string row = trimmed(screen, 24);
    if (row.find("segundos") != std::string::npos && (statusLines.empty() || statusLines.back() != row))
      statusLines.push_back(row);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string host =
        pg.host + ";PRT=" + std::to_string(pg.port) + ";LOCKWAIT=" + c.value + ";PWD=" + pg.password;
    test::writeVorelIni("-VOREL=" + test::iniRecord("P", pg.user, "", pg.database, host));
    std::filesystem::remove(cwd.dir() / "sqlerror.log");
    statusLines.clear();
    platform::memvarSet("NCNN", Value(0));
    CONECTAR_COM_VOREL_INI(Value(), Value(), Value(), Value(), Value(), Value());
    ASSERT_GT(memvarGet("NCNN").asNumber(), 0) << cwd.read("sqlerror.log");
    EXPECT_EQ(sql::SR_GETCONNECTION()->nTableLockWait, c.used);
    EXPECT_EQ(sql::tableLockWaitSeconds(*sql::SR_GETCONNECTION()), c.used);
    const std::string value = std::string(c.value).substr(0, 20) + (std::string(c.value).size() > 20 ? "..." : "");
    const std::string line = "LOCKWAIT=" + value + ": usados 30 segundos";
    const std::string log = cwd.read("sqlerror.log");
    if (c.used == 30) {
      ASSERT_EQ(statusLines.size(), 1u);
      EXPECT_EQ(platform::alltrim(statusLines[0]).rfind(line, 0), 0u) << statusLines[0];
      const std::string logged = "Connection Warning: " + line;
      EXPECT_NE(log.find(logged), std::string::npos) << log;
      EXPECT_EQ(log.find(logged), log.rfind(logged)) << log;
    } else {
      EXPECT_TRUE(statusLines.empty());
      EXPECT_EQ(log, "");
    }
    sql::SR_END();
  }
  backend().onPresent = nullptr;
}

}  // namespace
}  // namespace vorel::app
