/*
 * Checks how a result code becomes a success, a returned code or a raised error, and which
 * statements count as changes. The first tests call the classifying functions directly; the others
 * send commands through the fake connection, whose journal().script supplies the answer in place
 * of a server. Exec and Execute raise on failure unless their second argument is false. What was
 * really sent is read back from events(), so a test can tell a rollback or a suppressed command
 * from the return value alone.
 */
#include <gtest/gtest.h>

#include "fake_driver.hpp"
#include "source/sql/connection.hpp"

namespace vorel::sql::test {
namespace {

class ExecTest : public SqlTest {};

TEST_F(ExecTest, FailureRuleByResultCodeAndStatement) {
  struct Case {
    int code;
    const char* command;
    bool failure;
  };
  // Codes 0 and 1 pass for the SELECTs. Code 100, no row found, is excused only when the command
  // starts with DELETE or UPDATE, in either case of letters, and the remaining codes here are
  // failures.
  const Case cases[] = {
      {0, "SELECT 1", false},
      {1, "SELECT 1", false},
      {100, "DELETE FROM t WHERE a = 1", false},
      {100, "delete from t", false},  // upper-cased before the test
      {100, "UPDATE t SET a = 1", false},
      {100, " UPDATE t SET a = 1", true},  // the seven-character test sees " UPDATE"
      {100, "SELECT * FROM t", true},
      {100, "INSERT INTO t VALUES (1)", true},
      {-1, "UPDATE t SET a = 1", true},
      {1062, "INSERT INTO t VALUES (1)", true},  // a server error number
      {2, "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isFailure(c.code, c.command), c.failure) << c.code << " " << c.command;
}

TEST_F(ExecTest, StatementClassification) {
  EXPECT_FALSE(isNotQuery("  select * from t"));
  EXPECT_TRUE(isNotQuery("INSERT INTO t"));
  EXPECT_TRUE(isChangeStatement("  insert into t"));
  EXPECT_TRUE(isChangeStatement("DELETE FROM t"));
  EXPECT_FALSE(isChangeStatement("SELECT 1"));
  EXPECT_FALSE(isChangeStatement("CREATE TABLE t"));
}

TEST_F(ExecTest, AChangeStatementIsKnownByItsWholeFirstWord) {
  struct Case {
    const char* command;
    bool change;
  };
  // DATE and SERT are the tails of UPDATE and INSERT, and UPDATEX and DELETED begin with a change
  // word. Comparing less than the whole first word, or searching for one text within the other,
  // would take some of them for changes.
  const Case cases[] = {
      {"UPDATE t SET a = 1", true},
      {"  delete from t", true},
      {"Insert into t values (1)", true},
      {"", false},
      {"DATE", false},
      {"SERT x", false},
      {"UPDATEX t", false},
      {"DELETED", false},
      {"SELECT 1", false},
  };
  for (const Case& k : cases) EXPECT_EQ(isChangeStatement(k.command), k.change) << '"' << k.command << '"';
}

TEST_F(ExecTest, OnlyChangeStatementsCountTowardsTheAutomaticCommit) {
  FakeConnection& c = connect();
  c.nAutoCommit = 1;
  c.Exec("DATE", false);
  c.Exec("", false);
  EXPECT_EQ(c.nIteractions, 0);
  // Exec sends even an empty command, seen here as a bare "M: ". Execute with an empty command
  // sends nothing.
  EXPECT_EQ(events(), (std::vector<std::string>{"M: DATE", "M: "}));
  c.Exec("DELETE FROM t", false);
  // With a limit of 1 the first change statement is committed at once.
  EXPECT_EQ(events().back(), "M: COMMIT");
}

TEST_F(ExecTest, RaisedFailureRollsBackLogsAndRaises) {
  FakeConnection& c = connect();
  // Every command gets this code, a server error number, which isFailure does not excuse for a
  // SELECT.
  journal().script = [](const std::string&) { return Answer{1146}; };
  try {
    c.Exec("SELECT * FROM missing");
    FAIL() << "no error raised";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, 99);
    EXPECT_EQ(e.severity, 2);
    EXPECT_TRUE(e.canRetry);
    EXPECT_FALSE(e.canDefault);
    EXPECT_EQ(e.subSystem, "SR_FAKE");
    EXPECT_EQ(e.operation, "");
    std::string d = e.description;
    EXPECT_EQ(
        d.rfind("SQLExecDirect Error\r\n(1146) fake error\r\nCommand sent to database : \r\nSELECT * FROM missing", 0),
        0u)
        << d;
    EXPECT_NE(d.find("RetCode           :       1146\r\n"), std::string::npos) << d;
    EXPECT_TRUE(d.ends_with(" - RollBack executed."));
  }
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[1], "M: ROLLBACK");
  // Once raised, the error text lives in the exception and the log file, and the connection's own
  // copy is cleared.
  EXPECT_EQ(c.cSQLError, "");
  EXPECT_NE(readFile("sqlerror.log").find("SQLExecDirect Error"), std::string::npos);
}

TEST_F(ExecTest, UnraisedFailureOnlyReports) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) { return Answer{-1}; };
  // With raising off, the caller gets the code and finds the text in cSQLError. Nothing is rolled
  // back or written to the error log, so both are left to the caller.
  EXPECT_EQ(c.Exec("SELECT 1", false), -1);
  EXPECT_EQ(c.cSQLError, "(-1) fake error");
  EXPECT_EQ(events(), std::vector<std::string>{"M: SELECT 1"});
  EXPECT_FALSE(std::filesystem::exists("sqlerror.log"));
}

TEST_F(ExecTest, LongCommandIsCutInTheErrorText) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) { return Answer{-1}; };
  for (std::size_t n : {10000u, 10001u}) {
    // "SELECT " has 7 characters, so the whole command is n long. With 10000 it is still shown in
    // full, with 10001 it is cut and the notice appears.
    std::string cmd = "SELECT " + std::string(n - 7, 'x');
    try {
      c.Exec(cmd);
      FAIL();
    } catch (const platform::Error& e) {
      bool cut = e.description.find(" ... (command too long to display here)") != std::string::npos;
      EXPECT_EQ(cut, n > 10000) << n;
      EXPECT_EQ(e.description.find(cmd) != std::string::npos, n <= 10000) << n;
    }
  }
}

TEST_F(ExecTest, DeleteOrUpdateTouchingNoRowIsNoFailure) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) { return Answer{100}; };
  EXPECT_EQ(c.Exec("DELETE FROM t WHERE 1 = 0"), 100);
  EXPECT_EQ(c.Execute("UPDATE t SET a = 1"), 100);
  // The leading blank shifts the word out of the seven characters tested, so the same code 100 now
  // raises.
  EXPECT_THROW(c.Execute(" UPDATE t SET a = 1"), platform::Error);
}

TEST_F(ExecTest, ExecuteEmptyCommandAndFreeze) {
  FakeConnection& c = connect();
  // Execute returns 2 for an empty command without raising, although isFailure counts that code as
  // a failure, and keeps it in nRetCode.
  EXPECT_EQ(c.Execute(""), 2);
  EXPECT_EQ(c.nRetCode, 2);
  SR_CONNECTION::lFreezed = true;
  // While frozen, both calls report 0 and send nothing, which the empty event list confirms at the
  // end.
  EXPECT_EQ(c.Exec("DELETE FROM t"), 0);
  EXPECT_EQ(c.Execute("DELETE FROM t"), 0);
  SR_CONNECTION::lFreezed = false;
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace vorel::sql::test
