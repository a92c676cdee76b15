/*
 * Checks what a connection writes to its change log, its automatic commit and its trace file,
 * without a server. The fake driver records each command it is sent in events(), prefixed M: for
 * the main connection and T: for the transaction connection, so a test can compare both content
 * and order across the two. nLogMode is read as six decimal digits with leading zeros, each
 * switching one behaviour: 000010 logs after the statement, 000001 before it, and 000011 does
 * both. Tests clear the events, or filter them with matching, when earlier commands would blur the
 * count.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_driver.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/utilities.hpp"

namespace vorel::sql::test {
namespace {

class ChangeLogTest : public SqlTest {
 protected:
  // Finds the part anywhere in the event, so "COMMIT" matches both connections while "M: COMMIT"
  // picks the main one. The order of sending is kept.
  static std::vector<std::string> matching(const std::string& part) {
    std::vector<std::string> out;
    for (const auto& e : events())
      if (e.find(part) != std::string::npos) out.push_back(e);
    return out;
  }
};

TEST_F(ChangeLogTest, LoggedThroughTheTransactionConnectionAndCommittedThere) {
  FakeConnection& c = connect();
  SR_SETAPPUSER(Value(), Value("ana"));
  SR_SETAPPSITE(Value(), Value("HQ"));
  EXPECT_EQ(SR_SETCONNECTIONLOGCHANGES(Value(), Value(11)), Value(0));
  c.Exec("UPDATE t SET a = 'x'");
  // Mode 11 gives a log row and its commit before the statement and the same pair after it. The
  // rows are committed on the other connection, so they do not depend on how the main transaction
  // ends.
  ASSERT_EQ(events().size(), 5u);
  // The compared text stops at the opening quote of TIME_, whose value changes from run to run.
  EXPECT_EQ(events()[0].rfind("T: INSERT INTO `sr_mgmntlogchg` ( SPID_, WPID_, TYPE_, APPUSER_, TIME_, QUERY_, "
                              "CALLSTACK_, SITE_, CONTROL_, COST_ ) VALUES ( 101, " +
                                  std::to_string(SR_GETCURRINSTANCEID()) + ", '01', 'ana', '",
                              0),
            0u)
      << events()[0];
  EXPECT_NE(events()[0].find(", 'UPDATE t SET a = \\'x\\'', NULL, 'HQ', NULL, 0 )"), std::string::npos) << events()[0];
  EXPECT_EQ(events()[1], "T: COMMIT");
  EXPECT_EQ(events()[2], "M: UPDATE t SET a = 'x'");
  EXPECT_EQ(events()[3].substr(0, 14), "T: INSERT INTO");
  EXPECT_EQ(events()[4], "T: COMMIT");
}

TEST_F(ChangeLogTest, WithoutTransactionConnectionTheMainOneLogsAndCommits) {
  journal().systemId = sysid::PostgreSql;
  int n = SR_ADDCONNECTION(54, "HST=h;UID=u");
  ASSERT_GT(n, 0);
  SR_CONNECTION& c = *SR_GETCONNECTION(n);
  EXPECT_FALSE(c.oSqlTransact);
  events().clear();
  c.nLogMode = 10;  // after the statement only
  c.Exec("INSERT INTO t VALUES (1)");
  ASSERT_EQ(events().size(), 3u);
  EXPECT_EQ(events()[0], "M: INSERT INTO t VALUES (1)");
  EXPECT_EQ(events()[1].substr(0, 35), "M: INSERT INTO \"sr_mgmntlogchg\" ( S");
  // Here the log shares the main connection, so its COMMIT also commits the INSERT that was
  // logged.
  EXPECT_EQ(events()[2], "M: COMMIT");
}

TEST_F(ChangeLogTest, Digit4WritesThroughTheConnectionWithoutCommit) {
  FakeConnection& c = connect();
  // As six digits this is 000110: the fifth digit logs after the statement, the fourth keeps the
  // row on the main connection. With no commit, the row stands or falls with the logged change.
  c.nLogMode = 110;
  c.Exec("DELETE FROM t");
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[0], "M: DELETE FROM t");
  EXPECT_EQ(events()[1].substr(0, 14), "M: INSERT INTO");
}

TEST_F(ChangeLogTest, QueriesTransactionControlAndOwnWritesAreNotLogged) {
  FakeConnection& c = connect();
  c.nLogMode = 11;
  c.Exec("SELECT 1");
  c.Exec("COMMIT");
  c.Exec("  begin");
  // This INSERT would be logged but for the last argument, which marks it as a write of the
  // connection's own.
  c.Execute("INSERT INTO t VALUES (1)", true, std::nullopt, "01", true);
  EXPECT_TRUE(matching("sr_mgmntlogchg").empty());
  ExecOptions o;
  o.cType = "03";  // row-lock SELECTs are logged
  c.Exec("SELECT * FROM t FOR UPDATE", o);
  // Mode 11 logs before and after, hence two rows for one statement.
  EXPECT_EQ(matching("sr_mgmntlogchg").size(), 2u);
  EXPECT_NE(matching("sr_mgmntlogchg")[0].find(", '03', "), std::string::npos);
}

TEST_F(ChangeLogTest, ValuesAreCutToTheirColumns) {
  FakeConnection& c = connect();
  c.nLogMode = 100010;  // with the call stack
  // The second routine name alone is longer than the column, so the stack text has to be cut.
  setCallStackProvider([] { return std::vector<CallLevel>{{"ROUTINE", 12}, {std::string(2000, 'R'), 1}}; });
  c.cAppUser = std::string(80, 'u');
  c.cSite = std::string(30, 's');
  c.Exec("INSERT INTO t VALUES (1)");
  setCallStackProvider(nullptr);
  auto logged = matching("sr_mgmntlogchg");
  ASSERT_EQ(logged.size(), 1u);
  const std::string& sql = logged[0];
  // Each pair of checks fixes a limit from both sides: 50 characters between the quotes are found
  // and 51 in a row are not. The site is held to 20 in the same way.
  EXPECT_NE(sql.find("'" + std::string(50, 'u') + "'"), std::string::npos);
  EXPECT_EQ(sql.find(std::string(51, 'u')), std::string::npos);
  EXPECT_NE(sql.find("'" + std::string(20, 's') + "'"), std::string::npos);
  EXPECT_EQ(sql.find(std::string(21, 's')), std::string::npos);
  std::size_t stack = sql.find("'\\r\\nROUTINE     Linha : 12\\r\\n");
  ASSERT_NE(stack, std::string::npos) << sql;
  // Neither the routine names nor the line texts contain a quote, so the next one closes the
  // literal.
  std::size_t end = sql.find('\'', stack + 1);
  std::string literal = sql.substr(stack + 1, end - stack - 1);
  EXPECT_LE(literal.size(), 1000u + 4u);  // the two escaped line breaks count double
}

TEST_F(ChangeLogTest, CommitCleansTheSessionRowsUnlessAskedNotTo) {
  FakeConnection& c = connect(sysid::PostgreSql);
  // The digit set here, 010000, logs nothing. It removes the rows of this session, known by SPID_
  // 101, through the transaction connection before the main one commits.
  c.nLogMode = 10000;
  c.Commit();
  ASSERT_EQ(events().size(), 3u);
  EXPECT_EQ(events()[0], "T: DELETE FROM \"sr_mgmntlogchg\" WHERE SPID_ = 101");
  EXPECT_EQ(events()[1], "T: COMMIT");
  EXPECT_EQ(events()[2], "M: COMMIT");
  events().clear();
  c.Commit(true);
  EXPECT_EQ(events(), std::vector<std::string>{"M: COMMIT"});
  events().clear();
  c.RollBack();
  // A rollback cleans the rows just as a commit does.
  EXPECT_EQ(events().size(), 3u);
  EXPECT_EQ(events()[2], "M: ROLLBACK");
}

TEST_F(ChangeLogTest, AutomaticCommit) {
  FakeConnection& c = connect();
  EXPECT_EQ(SR_AUTOCOMMIT(2), Value(0));
  c.Exec("INSERT INTO t VALUES (1)");
  c.Exec("SELECT 1");
  EXPECT_TRUE(matching("COMMIT").empty());
  // Second change statement, so the limit of 2 is reached, one COMMIT goes out and the counter
  // returns to 0. The SELECT in between did not count.
  c.Exec("  update t set a = 1");
  EXPECT_EQ(matching("M: COMMIT").size(), 1u);
  EXPECT_EQ(c.nIteractions, 0);

  // Unraised failures: Execute counts them, Exec does not.
  journal().script = [](const std::string&) { return Answer{-1}; };
  c.Exec("INSERT INTO t VALUES (2)", false);
  EXPECT_EQ(c.nIteractions, 0);
  c.Execute("INSERT INTO t VALUES (2)", false);
  EXPECT_EQ(c.nIteractions, 1);

  // Inside a transaction nothing commits.
  journal().script = nullptr;
  // The counter still stands at 1, so these two INSERTs would pass the limit. The one COMMIT found
  // is the earlier one.
  c.nTransacCount = 1;
  c.Exec("INSERT INTO t VALUES (3)");
  c.Exec("INSERT INTO t VALUES (4)");
  EXPECT_EQ(matching("M: COMMIT").size(), 1u);
}

TEST_F(ChangeLogTest, LowLevelTraceFromTheEnvironment) {
  ::setenv("QUERYDEBUG", "y", 1);
  ::setenv("QUERYDEBUGCOUNTER", "no", 1);
  FakeConnection& c = connect();
  ::unsetenv("QUERYDEBUG");
  ::unsetenv("QUERYDEBUGCOUNTER");
  // The variables are read while connecting, so they can be unset straight afterwards. The
  // transaction connection is left untraced, which keeps its commands out of the file.
  EXPECT_TRUE(c.opts.lLowLevSqlDbg);
  EXPECT_FALSE(c.oSqlTransact->opts.lLowLevSqlDbg);
  // Entries are appended, so a file left behind would break the comparison of the whole content.
  std::remove("sqltrace.log");
  c.Exec("  SELECT 1");
  // The flag is static and holds for all connections, so it has to be switched back.
  SR_CONNECTION::lFreezed = true;
  c.Execute("DELETE FROM t");  // traced, not sent
  SR_CONNECTION::lFreezed = false;
  c.Commit();
  EXPECT_EQ(readFile("sqltrace.log"), "SELECT 1\t\r\nDELETE FROM t\t\r\nCOMMIT\t\r\n");
  EXPECT_EQ(SR_SETTRACELOG("other.log"), Value("sqltrace.log"));
  c.RollBack();
  EXPECT_EQ(readFile("other.log"), "ROLLBACK\t\r\n");
}

}  // namespace
}  // namespace vorel::sql::test
