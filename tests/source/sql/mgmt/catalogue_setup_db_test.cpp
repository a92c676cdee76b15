// The catalogue set-up of a connection on the real servers: a new database,
// a current one, upgrades, and version tables that cannot be read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "platform/error/error.hpp"
#include "source/sql/mgmt/catalogue_ddl.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "tests/support/mgmt_db_fixture.hpp"
#include "tests/support/shell_command.hpp"

namespace vorel::sql::testing {
namespace {

class CatalogueSetup : public MgmtDb {
 protected:
  // The layout of each catalogue table as the server reports it.
  std::map<std::string, std::vector<std::string>> expectedLayout() const {
    auto ch = [&](int n) { return (pg() ? "character(" : "char(") + std::to_string(n) + ")"; };
    auto vc = [&](int n) { return (pg() ? "character varying(" : "varchar(") + std::to_string(n) + ")"; };
    return {
        {"SR_MGMNTVERSION", {"VERSION_ " + ch(20), "SIGNATURE_ " + ch(20)}},
        {"SR_MGMNTINDEXES",
         {"TABLE_ " + ch(50), "SIGNATURE_ " + ch(20), "IDXNAME_ " + ch(64), "PHIS_NAME_ " + ch(64),
          "IDXKEY_ " + vc(254), "IDXFOR_ " + vc(254), "IDXCOL_ " + ch(3), "TAG_ " + ch(30), "TAGNUM_ " + ch(6)}},
        {"SR_MGMNTTABLES",
         {"TABLE_ " + ch(50), "SIGNATURE_ " + ch(20), "CREATED_ " + ch(20), "TYPE_ " + ch(30), "REGINFO_ " + ch(15)}},
        {"SR_MGMNTCONSTRAINTS",
         {"SOURCETABLE_ " + ch(50), "TARGETTABLE_ " + ch(50), "CONSTRNAME_ " + ch(50), "CONSTRTYPE_ " + ch(2)}},
        {"SR_MGMNTCONSTRSRCCOLS",
         {"SOURCETABLE_ " + ch(50), "CONSTRNAME_ " + ch(50), "ORDER_ " + ch(2), "SOURCECOLUMN_ " + ch(50)}},
        {"SR_MGMNTCONSTRTGTCOLS",
         {"SOURCETABLE_ " + ch(50), "CONSTRNAME_ " + ch(50), "ORDER_ " + ch(2), "TARGETCOLUMN_ " + ch(50)}},
        {"SR_MGMNTLOCKS",
         {"LOCK_ " + ch(250) + " not null", "WSID_ " + ch(250) + " not null",
          std::string("SPID_ ") + (pg() ? "numeric(10,0)" : "decimal(8,0)"),
          std::string("LOGIN_TIME_ ") + (pg() ? "timestamp without time zone" : "timestamp")}},
        {"SR_MGMNTLANG", {"TABLE_ " + ch(50), "COLUMN_ " + ch(50), "TYPE_ " + ch(1), "LEN_ " + ch(8), "DEC_ " + ch(8)}},
    };
  }

  std::vector<std::string> columnsWithoutNullability(SR_CONNECTION& c, const std::string& table) {
    std::vector<std::string> out = columns(c, table);
    if (!pg() && table == "SR_MGMNTLOCKS") {
      // The server's timestamp defaults decide whether LOGIN_TIME_ is nullable.
      for (auto& col : out)
        if (col.rfind("LOGIN_TIME_", 0) == 0) col = "LOGIN_TIME_ timestamp";
    }
    return out;
  }
};

TEST_P(CatalogueSetup, FirstConnectionCreatesEveryCatalogueTable) {
  std::string version;
  SR_CONNECTION& c = connect(&version);
  EXPECT_EQ(version, "MGMNT 1.72");
  EXPECT_EQ(c.cMgmntVers, "MGMNT 1.72");

  for (const auto& [table, layout] : expectedLayout()) EXPECT_EQ(columnsWithoutNullability(c, table), layout) << table;
  EXPECT_TRUE(tables(c).count("SR_MGMNTLOGCHG"));

  auto version_rows = rows(c, "SELECT VERSION_, SIGNATURE_ FROM SR_MGMNTVERSION");
  ASSERT_EQ(version_rows.size(), 1u);
  EXPECT_EQ(version_rows[0][0], "MGMNT 1.72");
  EXPECT_TRUE(std::regex_match(version_rows[0][1], std::regex(R"(\d{8} \d\d:\d\d:\d\d)"))) << version_rows[0][1];

  const std::map<std::string, std::set<std::string>> indexNames = {
      {"SR_MGMNTINDEXES", {"SR_MGMNTINDEX01", "SR_MGMNTINDEX02"}},
      {"SR_MGMNTTABLES", {"SR_MGMNTTABLES01"}},
      {"SR_MGMNTCONSTRAINTS", {"SR_MGMNTCONSTRAINTS01"}},
      {"SR_MGMNTCONSTRSRCCOLS", {"SR_MGMNTCONSTRSRCCOLS01"}},
      {"SR_MGMNTCONSTRTGTCOLS", {"SR_MGMNTCONSTRTGTCOLS01"}},
      {"SR_MGMNTLANG", {"SR_MGMNTLANG01"}},
  };
  for (const auto& [table, names] : indexNames) EXPECT_EQ(indexes(c, table), names) << table;
  std::set<std::string> lockIndexes = indexes(c, "SR_MGMNTLOCKS");
  for (const char* name : {"SR_MGMNTLOCKS01", "SR_MGMNTLOCKS02", "SR_MGMNTLOCKS03"})
    EXPECT_TRUE(lockIndexes.count(name)) << name;
  EXPECT_EQ(SR_USEDELETEDS().asLogical(), true) << "the deleted-flag switch is restored";
}

// The change-log table is made as the work area makes its tables: the
// record-number column after the structure's columns, no deleted flag, and
// its row in SR_MGMNTTABLES. This holds for the table engine's "SQLAREA"
// path as for the direct one.
TEST_P(CatalogueSetup, ChangeLogTableHasTheWorkAreaLayout) {
  SR_CONNECTION& c = connect();
  std::vector<std::string> names;
  for (const std::string& col : columns(c, "SR_MGMNTLOGCHG")) names.push_back(col.substr(0, col.find(' ')));
  EXPECT_EQ(names, (std::vector<std::string>{"SPID_", "WPID_", "TYPE_", "APPUSER_", "TIME_", "QUERY_", "CALLSTACK_",
                                             "SITE_", "CONTROL_", "COST_", "SR_RECNO"}));
  EXPECT_EQ(count(c, "SR_MGMNTTABLES", "TABLE_ = 'SR_MGMNTLOGCHG'"), 1u);
  // The change log writes into it through the layer's own quoting.
  c.Exec("INSERT INTO " + SR_DBQUALIFY("SR_MGMNTLOGCHG", c.nSystemID) +
             " ( SPID_, WPID_, TYPE_, APPUSER_, TIME_, QUERY_, CALLSTACK_, SITE_, CONTROL_, COST_ ) VALUES "
             "( 1, 2, '01', 'u', 't', 'SELECT 1', NULL, 's', NULL, 0 )",
         true);
  c.Commit();
  auto recno = rows(c, "SELECT SR_RECNO FROM " + SR_DBQUALIFY("SR_MGMNTLOGCHG", c.nSystemID));
  ASSERT_EQ(recno.size(), 1u);
  EXPECT_EQ(recno[0][0], "1");
}

// The driver makes it, so the work area's column-type settings reach it.
TEST_P(CatalogueSetup, ChangeLogNumbersFollowTheWorkAreaNumericType) {
  sqlarea::SR_SETMYSQLNUMERICDATATYPE(Value("DECIMAL"));
  SR_CONNECTION& c = connect();
  sqlarea::resetAreaSettings();
  const auto cols = columns(c, "SR_MGMNTLOGCHG");
  ASSERT_EQ(cols.size(), 11u);
  EXPECT_EQ(cols[0], pg() ? "SPID_ numeric(12,0)" : "SPID_ decimal(12,0)");
  EXPECT_EQ(cols[10], pg() ? "SR_RECNO numeric(15,0) not null" : "SR_RECNO bigint(15) not null");
}

// A program without the table driver cannot make the change-log table, and
// learns so before the catalogue claims the new layout.
TEST_P(CatalogueSetup, WithoutTheDriverTheSetUpStopsBeforeAnyCatalogueTable) {
  const std::string command =
      std::string(MGMT_SETUP_WITHOUT_DRIVER) + " " + (pg() ? "4" : "3") + " '" + connectText() + "' 2>/dev/null";
  const test::Outcome run = test::shell(command);
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.out.find("The table driver SQLAREA is not registered"), std::string::npos) << run.out;
  SR_CONNECTION& c = connectBare();
  EXPECT_EQ(tables(c), std::set<std::string>{});
}

TEST_P(CatalogueSetup, SecondConnectionChangesNothing) {
  SR_CONNECTION& first = connect();
  first.Exec("INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_) VALUES ('M001_DBF', 'M001')", true);
  first.Commit();
  const auto stamp = rows(first, "SELECT SIGNATURE_ FROM SR_MGMNTVERSION");

  std::string version;
  SR_CONNECTION& second = connect(&version);
  EXPECT_EQ(platform::alltrim(version), "MGMNT 1.72");
  EXPECT_EQ(second.cMgmntVers, version);
  EXPECT_EQ(rows(second, "SELECT SIGNATURE_ FROM SR_MGMNTVERSION"), stamp);
  EXPECT_EQ(count(second, "SR_MGMNTINDEXES"), 1u);
}

// The registry runs the full set-up itself when a connection is added; a
// later connection finds the catalogue made and leaves it as it is.
TEST_P(CatalogueSetup, AddingAConnectionSetsTheCatalogueUpOnce) {
  AddConnectionArgs a;
  a.nType = pg() ? 4 : 3;
  a.cConnect = connectText();
  ASSERT_EQ(SR_ADDCONNECTION(a), 1) << cwd_.read("sqlerror.log");
  SR_CONNECTION& first = *SR_GETCONNECTION(Value(1));
  EXPECT_EQ(first.cMgmntVers, "MGMNT 1.72");
  const auto names = tables(first);
  for (const auto& [table, layout] : expectedLayout()) EXPECT_TRUE(names.count(table)) << table;
  EXPECT_TRUE(names.count("SR_MGMNTLOGCHG"));
  if (pg()) {
    // The session keeps its encoding also when the set-up made the
    // catalogue, on both of its sessions: UTF8 in this UTF-8 database, whose
    // texts the driver turns into the tables' code page itself.
    EXPECT_EQ(rows(first, "SELECT current_setting('client_encoding')"),
              (std::vector<std::vector<std::string>>{{"UTF8"}}));
    EXPECT_EQ(rows(*first.oSqlTransact, "SELECT current_setting('client_encoding')"),
              (std::vector<std::vector<std::string>>{{"UTF8"}}));
  }
  first.Exec("INSERT INTO SR_MGMNTTABLES (TABLE_, TYPE_) VALUES ('M001_DBF', 'MARK')", true);
  first.Commit();
  const auto stamp = rows(first, "SELECT VERSION_, SIGNATURE_ FROM SR_MGMNTVERSION");
  ASSERT_EQ(stamp.size(), 1u);

  ASSERT_EQ(SR_ADDCONNECTION(a), 2) << cwd_.read("sqlerror.log");
  SR_CONNECTION& second = *SR_GETCONNECTION(Value(2));
  EXPECT_EQ(platform::alltrim(second.cMgmntVers), "MGMNT 1.72");
  EXPECT_EQ(rows(second, "SELECT VERSION_, SIGNATURE_ FROM SR_MGMNTVERSION"), stamp);
  EXPECT_EQ(count(second, "SR_MGMNTTABLES", "TYPE_ = 'MARK'"), 1u);
  EXPECT_EQ(tables(second), names);
  EXPECT_EQ(SR_GETACTIVECONNECTION(), 1);
  EXPECT_EQ(cwd_.read("sqlerror.log"), "");
}

// Programs started together on a new database each add their connection at
// the same moment: every one must succeed, and the catalogue must come out
// whole and made once (one version row, one registration of the change-log
// table), not re-created by each over the others' tables.
TEST_P(CatalogueSetup, ConnectionsAddedAtOnceToANewDatabaseAllSucceed) {
  constexpr int kPrograms = 6;
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kPrograms; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(gate[1]);
      char go;
      // Returns when the parent closes its end: all start together.
      [[maybe_unused]] const auto ignored = ::read(gate[0], &go, 1);
      int code = 3;
      try {
        AddConnectionArgs a;
        a.nType = pg() ? 4 : 3;
        a.cConnect = connectText();
        const int n = SR_ADDCONNECTION(a);
        SR_CONNECTION* c = n > 0 ? SR_GETCONNECTION(Value(n)) : nullptr;
        code = c && platform::alltrim(c->cMgmntVers) == "MGMNT 1.72" ? 0 : 1;
        SR_END();
      } catch (...) {
        code = 2;
      }
      ::_exit(code);
    }
    children.push_back(child);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << cwd_.read("sqlerror.log");
  }

  SR_CONNECTION& c = connectBare();
  const auto names = tables(c);
  for (const auto& [table, layout] : expectedLayout()) {
    ASSERT_TRUE(names.count(table)) << table;
    EXPECT_EQ(columnsWithoutNullability(c, table), layout) << table;
  }
  EXPECT_TRUE(names.count("SR_MGMNTLOGCHG"));
  EXPECT_EQ(count(c, "SR_MGMNTVERSION"), 1u);
  EXPECT_EQ(count(c, "SR_MGMNTTABLES", "TABLE_ = 'SR_MGMNTLOGCHG'"), 1u);
  EXPECT_EQ(indexes(c, "SR_MGMNTTABLES"), std::set<std::string>{"SR_MGMNTTABLES01"});
  EXPECT_EQ(cwd_.read("sqlerror.log"), "");
}

// Set-ups of a new and of a current database ask the server's catalogue
// what is there instead of sending statements to be refused: PostgreSQL
// logs every refusal, and a cluster replays a refused DDL statement on
// every node. (The cluster suite checks the same on MariaDB nodes.)
TEST_P(CatalogueSetup, SetUpsSendNoStatementTheServerRefuses) {
  if (!pg()) GTEST_SKIP() << "a MariaDB server logs no refused statement";
  std::string why;
  const auto settings = test::loadDbSettings(test::dbSettingsPath(), why);
  ASSERT_TRUE(settings) << why;
  // Only what the server logs from here on: a long-lived server's log holds
  // the lines of ended sessions whose process ids the system hands out again.
  std::streamoff from = 0;
  if (std::ifstream before(settings->dir + "/pg.log", std::ios::ate); before) from = before.tellg();
  AddConnectionArgs a;
  a.nType = 4;
  a.cConnect = connectText();
  std::vector<std::string> pids;
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(SR_ADDCONNECTION(a), n) << cwd_.read("sqlerror.log");
    SR_CONNECTION& c = *SR_GETCONNECTION(Value(n));
    EXPECT_EQ(platform::alltrim(c.cMgmntVers), "MGMNT 1.72");
    for (SR_CONNECTION* session : {&c, c.oSqlTransact.get()})
      pids.push_back(rows(*session, "SELECT pg_backend_pid()")[0][0]);
  }
  std::ifstream in(settings->dir + "/pg.log");
  ASSERT_TRUE(in) << settings->dir;
  in.seekg(from);
  for (std::string line; std::getline(in, line);)
    for (const std::string& pid : pids) EXPECT_EQ(line.find("[" + pid + "] ERROR"), std::string::npos) << line;
  EXPECT_EQ(cwd_.read("sqlerror.log"), "");
}

// Each session reads the database's texts in the ERP's code page: a WIN1252
// database (the tool's own creation makes one) as WIN1252, the others as
// LATIN1. A setting the server refuses is logged, and the set-up goes on
// without an aborted transaction.
TEST_P(CatalogueSetup, SessionsTakeTheClientEncodingOfTheDatabasesEncoding) {
  if (!pg()) GTEST_SKIP() << "the client encoding is PostgreSQL's";
  const struct {
    const char* database;
    const char* client;
    bool refused;
  } cases[] = {
      {"WIN1252", "WIN1252", false},
      {"LATIN1", "LATIN1", false},
      // A UTF8 database is read in UTF-8: the driver makes the tables' code
      // page of it and names a character the code page lacks.
      {"UTF8", "UTF8", false},
      // The server converts to LATIN1 from no Central European encoding:
      // the session keeps the encoding it began with.
      {"WIN1250", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.database);
    resetRegistry();
    test::TempDatabase other;
    std::string why;
    ASSERT_TRUE(
        other.create(test::DbKind::PostgreSQL, db_.admin(), why,
                     std::string(" ENCODING '") + c.database + "' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"))
        << why;
    dbName_ = other.name();
    std::filesystem::remove("sqlerror.log");
    std::string version;
    SR_CONNECTION& session = connect(&version);
    EXPECT_EQ(version, "MGMNT 1.72");
    EXPECT_EQ(tables(session).count("SR_MGMNTLOGCHG"), 1u);
    for (SR_CONNECTION* s : {&session, session.oSqlTransact.get()}) {
      const std::string client = rows(*s, "SELECT current_setting('client_encoding')")[0][0];
      if (c.client)
        EXPECT_EQ(client, c.client);
      else
        EXPECT_NE(client, "LATIN1");
    }
    const std::string log = cwd_.read("sqlerror.log");
    EXPECT_EQ(log.find("Session setting refused\tSET CLIENT_ENCODING to 'LATIN1'\t") != std::string::npos, c.refused)
        << log;
    if (c.refused) {
      EXPECT_NE(log.find("Conversion between LATIN1 and WIN1250 is not supported"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("current transaction is aborted"), std::string::npos) << log;
    resetRegistry();
  }
}

TEST_P(CatalogueSetup, UpgradeFromLayout160) {
  SR_CONNECTION& c = connect();
  c.Exec("UPDATE SR_MGMNTVERSION SET VERSION_ = 'MGMNT 1.60'", true);
  c.Exec("INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_) VALUES ('M001_DBF', 'M001')", true);
  c.Exec("INSERT INTO SR_MGMNTLOCKS (LOCK_, WSID_, SPID_) VALUES ('OLD', 'W', 1)", true);
  c.Exec("INSERT INTO SR_MGMNTLANG (TABLE_, COLUMN_) VALUES ('M001_DBF', 'OBS')", true);
  c.Commit();
  c.Exec("DROP TABLE " + SR_DBQUALIFY("SR_MGMNTLOGCHG", c.nSystemID), true);
  c.Commit();

  std::string version;
  SR_CONNECTION& again = connect(&version);
  EXPECT_EQ(version, "MGMNT 1.72");
  EXPECT_EQ(rows(again, "SELECT VERSION_ FROM SR_MGMNTVERSION"),
            (std::vector<std::vector<std::string>>{{"MGMNT 1.72"}}));
  EXPECT_TRUE(tables(again).count("SR_MGMNTLOGCHG"));
  EXPECT_EQ(count(again, "SR_MGMNTLOCKS"), 0u) << "the lock table is re-created";
  EXPECT_EQ(count(again, "SR_MGMNTINDEXES"), 1u);
  EXPECT_EQ(count(again, "SR_MGMNTLANG"), 1u);
}

TEST_P(CatalogueSetup, VersionTableWithoutRowIsANewDatabase) {
  SR_CONNECTION& c = connect();
  c.Exec("DELETE FROM SR_MGMNTVERSION", true);
  c.Exec("INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_) VALUES ('M001_DBF', 'M001')", true);
  c.Exec("INSERT INTO SR_MGMNTLANG (TABLE_, COLUMN_) VALUES ('M001_DBF', 'OBS')", true);
  c.Exec("INSERT INTO SR_MGMNTCONSTRAINTS (SOURCETABLE_, CONSTRNAME_) VALUES ('M001_DBF', 'PK')", true);
  c.Commit();

  std::string version;
  SR_CONNECTION& again = connect(&version);
  EXPECT_EQ(version, "MGMNT 1.72");
  EXPECT_EQ(count(again, "SR_MGMNTVERSION"), 1u);
  EXPECT_EQ(count(again, "SR_MGMNTINDEXES"), 0u);
  EXPECT_EQ(count(again, "SR_MGMNTLANG"), 1u);
  EXPECT_EQ(count(again, "SR_MGMNTCONSTRAINTS"), 1u);
}

// A set-up that ended half-way (its program killed after the version row)
// left a current version over missing tables: the next connection makes
// what is missing, keeps the version row and every registration, and the
// one after it finds nothing to do.
TEST_P(CatalogueSetup, ACatalogueLeftHalfMadeIsCompletedByTheNextConnection) {
  SR_CONNECTION& c = connect();
  c.Exec("INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_) VALUES ('M001_DBF', 'M001')", true);
  for (const char* table : {"SR_MGMNTTABLES", "SR_MGMNTCONSTRAINTS", "SR_MGMNTCONSTRSRCCOLS", "SR_MGMNTCONSTRTGTCOLS",
                            "SR_MGMNTLOCKS", "SR_MGMNTLANG"})
    c.Exec(std::string("DROP TABLE ") + table, true);
  c.Exec("DROP TABLE " + SR_DBQUALIFY("SR_MGMNTLOGCHG", c.nSystemID), true);
  c.Commit();
  const auto stamp = rows(c, "SELECT VERSION_, SIGNATURE_ FROM SR_MGMNTVERSION");

  std::string version;
  SR_CONNECTION& again = connect(&version);
  EXPECT_EQ(platform::alltrim(version), "MGMNT 1.72");
  for (const auto& [table, layout] : expectedLayout())
    EXPECT_EQ(columnsWithoutNullability(again, table), layout) << table;
  EXPECT_TRUE(tables(again).count("SR_MGMNTLOGCHG"));
  EXPECT_EQ(indexes(again, "SR_MGMNTTABLES"), std::set<std::string>{"SR_MGMNTTABLES01"});
  EXPECT_EQ(indexes(again, "SR_MGMNTLANG"), std::set<std::string>{"SR_MGMNTLANG01"});
  EXPECT_EQ(rows(again, "SELECT VERSION_, SIGNATURE_ FROM SR_MGMNTVERSION"), stamp);
  EXPECT_EQ(count(again, "SR_MGMNTINDEXES"), 1u);
  EXPECT_EQ(count(again, "SR_MGMNTTABLES", "TABLE_ = 'SR_MGMNTLOGCHG'"), 1u);

  SR_CONNECTION& third = connect();
  EXPECT_EQ(count(third, "SR_MGMNTTABLES", "TABLE_ = 'SR_MGMNTLOGCHG'"), 1u);
  EXPECT_EQ(rows(third, "SELECT VERSION_, SIGNATURE_ FROM SR_MGMNTVERSION"), stamp);
}

// A version table that is there but cannot be read must not be taken for a
// new database: re-creating the catalogue would lose every registered index.
TEST_P(CatalogueSetup, UnreadableVersionTableIsAFailure) {
  SR_CONNECTION& c = connect();
  c.Exec("INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_) VALUES ('M001_DBF', 'M001')", true);
  c.Exec("DROP TABLE SR_MGMNTVERSION", true);
  c.Exec("CREATE TABLE SR_MGMNTVERSION (VERSION_ CHAR(20))", true);
  c.Exec("INSERT INTO SR_MGMNTVERSION (VERSION_) VALUES ('MGMNT 1.72')", true);
  c.Commit();

  SR_CONNECTION& again = connectBare();
  try {
    mgmt::SR_SETENVSQLAREA(again);
    ADD_FAILURE() << "the set-up went on over an unreadable version table";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, 99);
    EXPECT_NE(e.description.find("SR_MGMNTVERSION"), std::string::npos) << e.description;
  }
  EXPECT_EQ(count(again, "SR_MGMNTINDEXES"), 1u);
  EXPECT_NE(cwd_.read("sqlerror.log").find("catalogue version"), std::string::npos);
}

TEST_P(CatalogueSetup, MinimalSetUpLeavesTheDatabaseAlone) {
  SR_CONNECTION& c = connectBare();
  EXPECT_EQ(mgmt::SR_SETENVMINIMAL(c), "0");
  EXPECT_TRUE(tables(c).empty());
}

TEST_P(CatalogueSetup, FieldModifiersFromTopField) {
  SR_CONNECTION& c = connect();
  mgmt::SR_RELOADFIELDMODIFIERS(c);
  EXPECT_EQ(c.nTCCompat, 0) << "no TOP_FIELD table";
  c.Exec(
      "CREATE TABLE TOP_FIELD (FIELD_TABLE CHAR(40), FIELD_NAME CHAR(10), FIELD_TYPE CHAR(1), "
      "FIELD_PREC NUMERIC(4), FIELD_DEC NUMERIC(4))",
      true);
  c.Exec("INSERT INTO TOP_FIELD VALUES ('dbo.sa1010', 'A1_COD', 'C', 6, 0)", true);
  c.Exec("INSERT INTO TOP_FIELD VALUES ('dbo.sa1010', 'A1_VAL', 'N', 12, 2)", true);
  c.Exec("INSERT INTO TOP_FIELD VALUES ('SB1', 'B1_X', 'X', 1, 0)", true);
  c.Commit();
  mgmt::SR_RELOADFIELDMODIFIERS(c);
  EXPECT_EQ(c.nTCCompat, 2);
  ASSERT_EQ(c.aFieldModifier->size(), 1u);
  const Value* group = c.aFieldModifier->find(Value("SA1010"));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->len(), 2u);
  EXPECT_EQ(platform::alltrim(group->at(2).at(1).asText()), "A1_VAL");
}

TEST_P(CatalogueSetup, MultiLanguageColumnTable) {
  SR_CONNECTION& c = connect();
  c.Exec("INSERT INTO SR_MGMNTLANG (TABLE_, COLUMN_, TYPE_, LEN_, DEC_) VALUES ('M001_DBF', 'OBS', 'M', '10', '0')",
         true);
  c.Commit();
  SR_RELOADMLHASH(c);
  Value row = GETMLHASH(Value("m001_dbf"), Value("obs"));
  ASSERT_TRUE(row.isArray());
  EXPECT_EQ(platform::alltrim(row.at(3).asText()), "M");
  EXPECT_TRUE(GETMLHASH(Value("m001_dbf"), Value("other")).isNil());
  ADDTOMLHASH(Value::array({Value("M002_DBF"), Value("TXT"), Value("C"), Value("20"), Value("0")}));
  EXPECT_TRUE(GETMLHASH(Value("M002_DBF"), Value("txt")).isArray());
}

INSTANTIATE_TEST_SUITE_P(Servers, CatalogueSetup, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         paramName);

}  // namespace
}  // namespace vorel::sql::testing
