/*
 * Checks the statement lists that prepare a session and create or upgrade the catalogue tables,
 * without a server. The functions under test turn a system number, a table qualifier and a stored
 * version into ordered steps, each an action with its SQL and, for guarded statements, the object
 * it concerns. The tests compare exact texts, count statements by prefix and look at positions,
 * because later steps depend on earlier ones. The last test passes the same steps through
 * clusterText, which rewords them so that several nodes can run them.
 */
#include "source/sql/mgmt/catalogue_ddl.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorel::sql {
namespace {

// Leaves out steps without SQL, such as commits, and drops the actions, so a comparison through it
// covers only the wording and order of what is sent.
std::vector<std::string> texts(const SetupSteps& steps) {
  std::vector<std::string> out;
  for (const auto& s : steps)
    if (!s.sql.empty()) out.push_back(s.sql);
  return out;
}

// Compares the whole text and ignores action and position; where those matter, the tests look at
// the step itself.
bool sends(const SetupSteps& steps, const std::string& sql) {
  return std::any_of(steps.begin(), steps.end(), [&](const SetupStep& s) { return s.sql == sql; });
}

// Callers end a table name with a space, so that a longer name with the same beginning is not
// counted.
std::size_t countPrefix(const SetupSteps& steps, std::string_view prefix) {
  return std::count_if(steps.begin(), steps.end(),
                       [&](const SetupStep& s) { return s.sql.compare(0, prefix.size(), prefix) == 0; });
}

TEST(CatalogueDdl, SessionStatementsPerSystem) {
  for (int mysql : {12, 19}) {
    SetupSteps s = sessionSteps(mysql, "");
    // An ASSERT, because the indexing below needs all four steps to be there.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], (SetupStep{SetupAction::SendRaising, "set session autocommit=0;"}));
    EXPECT_EQ(s[1], (SetupStep{SetupAction::SendRaising, "set session sql_mode = 'PIPES_AS_CONCAT'"}));
    // Appends to the mode set by the step before. In the other order the plain assignment would
    // wipe STRICT_ALL_TABLES out again.
    EXPECT_EQ(s[2], (SetupStep{SetupAction::SendRaising,
                               "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES')"}));
    EXPECT_EQ(s[3], (SetupStep{SetupAction::SendRaising, "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"}));
  }
  // The qualifier carries its own dot and is put straight before the table name.
  SetupSteps pg = sessionSteps(13, "erp.");
  ASSERT_EQ(pg.size(), 5u);
  EXPECT_EQ(pg[0], (SetupStep{SetupAction::Send, "SET CLIENT_ENCODING to 'LATIN1'"}));
  EXPECT_EQ(pg[1], (SetupStep{SetupAction::Send, "SET xmloption to 'DOCUMENT'"}));
  // The settings are committed before the DELETE, which fails on a new
  // database and would take them back with its transaction.
  EXPECT_EQ(pg[2].action, SetupAction::Commit);
  // Clears lock rows whose backend is gone. Rows under the session's own process id go too: a
  // session just starting has taken no lock yet, so they stem from an earlier one that had the
  // same id.
  EXPECT_EQ(pg[3].sql,
            "DELETE FROM erp.SR_MGMNTLOCKS WHERE SPID_ = (select pg_backend_pid()) OR SPID_ NOT IN "
            "(select pg_stat_get_backend_pid(pg_stat_get_backend_idset()))");
  EXPECT_EQ(pg[4].action, SetupAction::Commit);
  EXPECT_TRUE(sessionSteps(14, "").empty());
  // The client encoding follows the database's: WIN1252 and UTF8 as they
  // are, any other as LATIN1.
  EXPECT_EQ(sessionSteps(13, "", "WIN1252")[0], (SetupStep{SetupAction::Send, "SET CLIENT_ENCODING to 'WIN1252'"}));
  // The server's name is matched without regard to case and returned in capitals.
  for (const char* server : {"WIN1252", "win1252"}) EXPECT_EQ(pgClientEncoding(server), "WIN1252") << server;
  EXPECT_EQ(pgClientEncoding("UTF8"), "UTF8");
  for (const char* server : {"LATIN1", "SQL_ASCII", ""}) EXPECT_EQ(pgClientEncoding(server), "LATIN1") << server;

  // The minimal set-up leaves out both sql_mode statements and keeps autocommit and isolation.
  EXPECT_EQ(texts(minimalSessionSteps(12)),
            (std::vector<std::string>{"set session autocommit=0;",
                                      "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"}));
  EXPECT_EQ(texts(minimalSessionSteps(13)), (std::vector<std::string>{"SET CLIENT_ENCODING to 'SQL_ASCII'"}));
}

TEST(CatalogueDdl, NewDatabaseCreatesEveryTableOnce) {
  // An empty stored version stands for a new database; the last argument becomes the signature in
  // the version row.
  SetupSteps s = upgradeSteps("", 13, "", "20260101 10:11:12");
  EXPECT_EQ(versionQuery(""), "SELECT VERSION_, SIGNATURE_ FROM SR_MGMNTVERSION");
  EXPECT_TRUE(sends(s, "CREATE TABLE SR_MGMNTVERSION (VERSION_ CHAR(20), SIGNATURE_ CHAR(20))"));
  // Written out instead of using sends(), because the action matters as well: a failed insert of
  // the version row has to raise.
  EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](const SetupStep& st) {
    return st.action == SetupAction::SendRaising &&
           st.sql == "INSERT INTO SR_MGMNTVERSION (VERSION_, SIGNATURE_) VALUES ('MGMNT 1.72', '20260101 10:11:12')";
  }));
  EXPECT_TRUE(sends(s,
                    "CREATE TABLE SR_MGMNTINDEXES (TABLE_ CHAR(50), SIGNATURE_ CHAR(20), IDXNAME_ CHAR(64), "
                    "PHIS_NAME_ CHAR(64), IDXKEY_ VARCHAR(254), IDXFOR_ VARCHAR(254), IDXCOL_ CHAR(3), TAG_ CHAR(30), "
                    "TAGNUM_ CHAR(6) )"));
  // The wide gap after CREATE belongs to the expected text, since the match is exact.
  EXPECT_TRUE(sends(s, "CREATE   INDEX SR_MGMNTINDEX01 ON SR_MGMNTINDEXES ( TABLE_ )"));
  EXPECT_TRUE(sends(s, "CREATE INDEX SR_MGMNTINDEX02 ON SR_MGMNTINDEXES ( IDXNAME_ )"));
  EXPECT_TRUE(sends(s,
                    "CREATE TABLE SR_MGMNTLOCKS (LOCK_ CHAR(250) NOT NULL UNIQUE, WSID_ CHAR(250) NOT NULL, "
                    "SPID_ NUMERIC(10), LOGIN_TIME_ TIMESTAMP )"));
  EXPECT_TRUE(sends(s,
                    "CREATE TABLE SR_MGMNTLANG ( TABLE_ CHAR(50), COLUMN_ CHAR(50), TYPE_ CHAR(1), LEN_ CHAR(8), "
                    "DEC_ CHAR(8) )"));
  EXPECT_TRUE(sends(s, "CREATE   INDEX SR_MGMNTLANG01 ON SR_MGMNTLANG ( TABLE_, COLUMN_ )"));
  EXPECT_TRUE(sends(s,
                    "CREATE TABLE SR_MGMNTCONSTRSRCCOLS ( SOURCETABLE_ CHAR(50), CONSTRNAME_ CHAR(50), "
                    "ORDER_ CHAR(02), SOURCECOLUMN_ CHAR(50) )"));
  // The first step and the one to MGMNT 1.60 both ask for the constraint
  // tables (the second create is refused by the server); the tables table
  // is asked for once.
  EXPECT_EQ(countPrefix(s, "CREATE TABLE SR_MGMNTCONSTRAINTS "), 2u);
  EXPECT_EQ(countPrefix(s, "CREATE TABLE SR_MGMNTTABLES "), 1u);
  // Each of these updates writes the final version, not an intermediate one.
  EXPECT_EQ(countPrefix(s, "UPDATE SR_MGMNTVERSION SET VERSION_ = 'MGMNT 1.72'"), 4u);
  EXPECT_EQ(
      std::count_if(s.begin(), s.end(), [](const SetupStep& st) { return st.action == SetupAction::CreateChangeLog; }),
      1);
  // The new version row comes first, before any table that could refuse.
  EXPECT_EQ(s[1].sql, "DROP TABLE SR_MGMNTVERSION");
}

TEST(CatalogueDdl, UpgradesRunOnlyTheStepsBelowTheStoredVersion) {
  // The stored version and how many statements of each kind its upgrade must hold.
  struct Case {
    const char* found;
    std::size_t lockCreates, langCreates, constraintCreates, changeLogs, tableCreates;
  };
  // Reading down a column shows where a step stops applying. From 1.60 the lock table is still
  // re-created (1) but the language and constraint tables are not (0, 0); from 1.65 only the
  // change log is left.
  const Case cases[] = {
      {"MGMNT 1.02", 1, 1, 1, 1, 1},  // 1.03 re-creates the tables table
      {"MGMNT 1.03", 1, 1, 1, 1, 0}, {"MGMNT 1.50", 1, 0, 1, 1, 0}, {"MGMNT 1.60", 1, 0, 0, 1, 0},
      {"MGMNT 1.65", 0, 0, 0, 1, 0}, {"MGMNT 1.67", 0, 0, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SetupSteps s = upgradeSteps(c.found, 12, "", "x");
    EXPECT_EQ(countPrefix(s, "CREATE TABLE SR_MGMNTLOCKS "), c.lockCreates) << c.found;
    EXPECT_EQ(countPrefix(s, "CREATE TABLE SR_MGMNTLANG "), c.langCreates) << c.found;
    EXPECT_EQ(countPrefix(s, "CREATE TABLE SR_MGMNTCONSTRAINTS "), c.constraintCreates) << c.found;
    EXPECT_EQ(countPrefix(s, "CREATE TABLE SR_MGMNTTABLES "), c.tableCreates) << c.found;
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(
                  s.begin(), s.end(), [](const SetupStep& st) { return st.action == SetupAction::CreateChangeLog; })),
              c.changeLogs)
        << c.found;
    // An upgrade updates the version row that is there, so the signature "x" is never inserted.
    EXPECT_EQ(countPrefix(s, "INSERT INTO"), 0u) << c.found;
    // The index table holds the registrations, which an upgrade must keep.
    EXPECT_EQ(countPrefix(s, "DROP TABLE SR_MGMNTINDEXES"), 0u) << c.found;
    ASSERT_FALSE(s.empty());
    // The version is written last but one, after the table work, with a single step behind it.
    EXPECT_EQ(s[s.size() - 2],
              (SetupStep{SetupAction::SendRaising, "UPDATE SR_MGMNTVERSION SET VERSION_ = 'MGMNT 1.72'"}))
        << c.found;
    EXPECT_TRUE(needsUpgrade(c.found));
  }
  // A current version yields no steps at all, in agreement with needsUpgrade.
  EXPECT_TRUE(upgradeSteps("MGMNT 1.72", 13, "", "x").empty());
  EXPECT_FALSE(needsUpgrade("MGMNT 1.72"));

  SetupSteps older = upgradeSteps("MGMNT 1.02", 12, "", "x");
  EXPECT_TRUE(sends(older, "CREATE INDEX SR_MGMNTTABLES01 ON SR_MGMNTTABLES ( TABLE_ )"));
  SetupSteps locks = upgradeSteps("MGMNT 1.60", 12, "app.", "x");
  EXPECT_TRUE(sends(locks, "DROP TABLE app.SR_MGMNTLTABLES"));
  // System 12 declares SPID_ as DECIMAL(8), where system 13 above has NUMERIC(10).
  EXPECT_TRUE(sends(locks,
                    "CREATE TABLE app.SR_MGMNTLOCKS (LOCK_ CHAR(250) NOT NULL UNIQUE, WSID_ CHAR(250) NOT NULL, "
                    "SPID_ DECIMAL(8), LOGIN_TIME_ TIMESTAMP )"));
  // Only the table takes the qualifier; the index name stays bare.
  EXPECT_TRUE(sends(locks, "CREATE   INDEX SR_MGMNTLOCKS01 ON app.SR_MGMNTLOCKS ( LOCK_, WSID_ )"));
  EXPECT_TRUE(sends(locks, "CREATE INDEX SR_MGMNTLOCKS03 ON app.SR_MGMNTLOCKS ( SPID_ )"));
}

}  // namespace
}  // namespace vorel::sql

namespace vorel::sql {
namespace {

// Every DDL statement of a set-up names what it makes or drops, so that it
// is sent only when the server's catalogue says there is something to do.
TEST(CatalogueDdl, EveryCatalogueStatementNamesItsObject) {
  const auto& names = catalogueTables();
  // A new database, an early layout and a later one, so that both the creating and the upgrading
  // steps pass through the switch.
  for (const char* found : {"", "MGMNT 1.02", "MGMNT 1.60"}) {
    for (const SetupStep& s : upgradeSteps(found, 12, "app.", "x")) {
      switch (s.action) {
        case SetupAction::DropTable:
          // The dropped name is not looked up in catalogueTables(), unlike those of the created
          // tables and indexes.
          EXPECT_EQ(s.sql, "DROP TABLE app." + s.table);
          break;
        case SetupAction::CreateTable:
          // rfind with position 0 can match only at the start, which makes this a prefix test.
          EXPECT_EQ(s.sql.rfind("CREATE TABLE app." + s.table + " (", 0), 0u) << s.sql;
          EXPECT_NE(std::find(names.begin(), names.end(), s.table), names.end()) << s.sql;
          break;
        case SetupAction::CreateIndex:
          // Searching from " INDEX " accepts both spacings after CREATE.
          EXPECT_NE(s.sql.find(" INDEX " + s.index + " ON app." + s.table + " ("), std::string::npos) << s.sql;
          EXPECT_NE(std::find(names.begin(), names.end(), s.table), names.end()) << s.sql;
          break;
        // A plain Send names no object to ask the catalogue about, so none may appear among these
        // steps.
        case SetupAction::Send:
          ADD_FAILURE() << "unguarded: " << s.sql;
          break;
        default:
          break;
      }
    }
  }
  SetupSteps fresh = upgradeSteps("", 12, "", "x");
  EXPECT_EQ(std::count_if(fresh.begin(), fresh.end(), [](const SetupStep& s) { return s.versionRow; }), 1);
  // The clean-up of lock rows is tied to its table, so it can be left out while a new database has
  // no SR_MGMNTLOCKS.
  EXPECT_EQ(sessionSteps(13, "")[3].action, SetupAction::SendIfTable);
  EXPECT_EQ(sessionSteps(13, "")[3].table, "SR_MGMNTLOCKS");
}

TEST(CatalogueDdl, OnAClusterNodeTheStatementsHoldWhenAnotherNodeRunsThemToo) {
  const SetupSteps fresh = upgradeSteps("", 19, "app.", "20260101 10:11:12");
  // Returns a copy of the first matching step. Without a match it records a failure and returns a
  // step with empty SQL, so the remaining cases still run.
  auto find = [&](SetupAction action, const std::string& table, const std::string& index = "") {
    for (const SetupStep& s : fresh)
      if (s.action == action && s.table == table && s.index == index) return s;
    ADD_FAILURE() << table << " " << index;
    return SetupStep{action, ""};
  };
  const struct {
    SetupStep step;
    const char* text;
  } cases[] = {
      {find(SetupAction::DropTable, "SR_MGMNTINDEXES"), "DROP TABLE IF EXISTS app.SR_MGMNTINDEXES"},
      {find(SetupAction::CreateTable, "SR_MGMNTVERSION"),
       "CREATE TABLE IF NOT EXISTS app.SR_MGMNTVERSION (VERSION_ CHAR(20), SIGNATURE_ CHAR(20), UNIQUE KEY "
       "SR_MGMNTVERSION01 (VERSION_))"},
      {find(SetupAction::CreateTable, "SR_MGMNTTABLES"),
       "CREATE TABLE IF NOT EXISTS app.SR_MGMNTTABLES (TABLE_ CHAR(50), SIGNATURE_ CHAR(20), CREATED_ CHAR(20), "
       "TYPE_ CHAR(30), REGINFO_ CHAR(15))"},
      {find(SetupAction::CreateIndex, "SR_MGMNTINDEXES", "SR_MGMNTINDEX01"),
       "CREATE   INDEX IF NOT EXISTS SR_MGMNTINDEX01 ON app.SR_MGMNTINDEXES ( TABLE_ )"},
      {find(SetupAction::CreateIndex, "SR_MGMNTLOCKS", "SR_MGMNTLOCKS03"),
       "CREATE INDEX IF NOT EXISTS SR_MGMNTLOCKS03 ON app.SR_MGMNTLOCKS ( SPID_ )"},
      {SetupStep{SetupAction::SendRaising, "UPDATE app.SR_MGMNTVERSION SET VERSION_ = 'MGMNT 1.72'"},
       "UPDATE app.SR_MGMNTVERSION SET VERSION_ = 'MGMNT 1.72'"},
  };
  // DROP and CREATE gain their IF clauses, the version table also gains a unique key, and the
  // UPDATE passes unchanged because repeating it does no harm.
  for (const auto& c : cases) EXPECT_EQ(clusterText(c.step, 19, "app."), c.text);
  for (const SetupStep& s : fresh) {
    if (s.versionRow) {
      // Two guards work together. NOT EXISTS skips the insert once a row is there; if two nodes
      // both saw an empty table, the second row breaks the unique key on VERSION_ and IGNORE drops
      // it without an error.
      EXPECT_EQ(clusterText(s, 19, "app."),
                "INSERT IGNORE INTO app.SR_MGMNTVERSION (VERSION_, SIGNATURE_) SELECT 'MGMNT 1.72', "
                "'20260101 10:11:12' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM app.SR_MGMNTVERSION)");
    }
  }
}

}  // namespace
}  // namespace vorel::sql
