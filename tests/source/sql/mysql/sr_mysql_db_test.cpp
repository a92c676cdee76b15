// SR_MYSQL through the connection object's entry points, on the real server.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "source/sql/mysql/sr_mysql.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

// An empty password leaves the PWD key out altogether instead of sending it with no value.
std::string connectString(const test::DbServer& s, const std::string& password) {
  return "HST=" + s.host + ";PRT=" + std::to_string(s.port) + ";DTB=" + s.database + ";UID=" + s.user +
         (password.empty() ? "" : ";PWD=" + password);
}

// Connect's outcome is not checked here: the caller has to judge the returned connection, as SetUp
// does through nSystemID.
std::shared_ptr<SR_MYSQL> open(const test::DbServer& s, const std::string& password) {
  auto c = std::make_shared<SR_MYSQL>();
  ConnectArgs a;
  a.cConnect = connectString(s, password);
  a.nTimeout = 5;
  c->Connect(a);
  return c;
}

// Gives the result as an array of rows, each an array of columns, both counted from 1, so
// at(1).at(1) is the first column of the first row. A failed statement is reported with its SQL,
// but the test goes on.
Value rows(SR_CONNECTION& c, const std::string& sql) {
  Value out = Value::array();
  EXPECT_EQ(c.Exec(sql, true, true, &out), 0) << sql;
  return out;
}

// cwd_ is declared before c_, so the connection is destroyed while the temporary folder is still
// the current one, and what the driver logs lands there.
class SrMysql : public ::testing::Test {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_DB(server_, test::DbKind::MariaDB);
    c_ = open(server_, server_.password);
    // A fatal failure in SetUp keeps the test body from running on a connection that did not come
    // up as expected.
    ASSERT_EQ(c_->nSystemID, 12);
    table_ = test::uniqueDbName("drv_c");
    // With false as the second argument a refused statement is answered by its code instead of an
    // exception, so a failed drop does not end the test.
    c_->Exec("DROP TABLE IF EXISTS " + table_, false);
  }
  void TearDown() override {
    // gtest runs TearDown even when SetUp skipped or failed, and then c_ may still be null.
    if (c_ && c_->connected()) {
      c_->Exec("DROP TABLE IF EXISTS " + table_, false);
      c_->End();
    }
  }
  test::TempCwd cwd_;
  test::DbServer server_;
  std::shared_ptr<SR_MYSQL> c_;
  std::string table_;
};

// The contract both drivers keep is in driver_contract_db_test.cpp; here is
// what only this driver does.

TEST_F(SrMysql, ConnectReportsTheServerVersionAsANumber) { EXPECT_GE(std::stol(c_->cSystemVers), 40105); }

// Follows one cursor through its whole life: Execute opens it, IniFields describes it into
// aFields, FetchRaw moves to a row, FieldGet and Getline convert that row, and FreeStatement
// closes it.
TEST_F(SrMysql, ExecuteFetchAndReadRows) {
  c_->Exec("CREATE TABLE " + table_ + " (id INT NOT NULL, name VARCHAR(10), memo TEXT, flag TINYINT)");
  c_->Exec("INSERT INTO " + table_ + " VALUES (1, 'um', 'x', 1), (2, NULL, NULL, 0)");
  EXPECT_EQ(c_->GetAffectedRows(), 2) << "the rows the INSERT added";

  ASSERT_EQ(c_->Execute("SELECT * FROM " + table_ + " ORDER BY id"), 0);
  EXPECT_TRUE(c_->lResultSet);
  EXPECT_EQ(c_->GetAffectedRows(), 2);
  IniFieldsArgs describe;
  // Execute has already opened the result, so IniFields is to describe that one and not select
  // again.
  describe.reselect = false;
  const auto fields = c_->IniFields(describe);
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 4u);
  EXPECT_EQ(c_->nFields, 4);
  ASSERT_EQ(c_->FetchRaw(true, c_->aFields), 0);
  // A VARCHAR(10) comes back padded to its length: "um" and eight spaces.
  EXPECT_EQ(c_->FieldGet(2, c_->aFields, true), Value("um        "));
  auto line = c_->Getline(c_->aFields, true, nullptr);
  ASSERT_EQ(line->size(), 4u);
  EXPECT_EQ((*line)[0].asNumber(), 1);
  // The TINYINT column reads as a logical, so its 1 is true.
  EXPECT_EQ((*line)[3], Value(true));
  // The same row again comes from the converted copy; a longer array keeps its tail.
  auto longer = std::make_shared<platform::ArrayData>(6, Value("keep"));
  // The row has 4 fields and the array 6 elements: the first four are overwritten, the last two
  // stay as they were.
  c_->Getline(c_->aFields, true, longer);
  EXPECT_EQ((*longer)[1], Value("um        "));
  EXPECT_EQ((*longer)[5], Value("keep"));
  ASSERT_EQ(c_->FetchRaw(true, c_->aFields), 0);
  // In the second row the NULLs read as empty values of their column's type: ten spaces for the
  // VARCHAR(10), an empty text for the TEXT. Field 9 does not exist among the four and gives Nil.
  EXPECT_EQ(c_->FieldGet(2, c_->aFields, true), Value(std::string(10, ' ')));
  EXPECT_EQ(c_->FieldGet(3, c_->aFields, true), Value(""));
  EXPECT_EQ(c_->FieldGet(9, c_->aFields, true), Value());
  // Both rows are used up, so the third fetch answers 100, the end of the result, and raises
  // nothing.
  EXPECT_EQ(c_->FetchRaw(true, c_->aFields), 100);
  c_->FreeStatement();

  // A fetch with no statement open is the driver's error.
  try {
    c_->FetchRaw(true, c_->aFields);
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.subSystem, "SR_MYSQL");
    EXPECT_EQ(e.genCode, 99);
    EXPECT_NE(e.description.find("MySQLFetch - Invalid cursor state"), std::string::npos);
  }
}

// No Execute comes first here: IniFields sends the select itself. The rows go in as 2, 1 and the
// first one fetched is "a", which shows that the select is ordered by the column given in
// recnoName.
TEST_F(SrMysql, ReselectForTheCacheKeepsTheResultOpen) {
  c_->Exec("CREATE TABLE " + table_ + " (sr_recno DECIMAL(15,0), c CHAR(3))");
  c_->Exec("INSERT INTO " + table_ + " VALUES (2, 'b'), (1, 'a')");
  IniFieldsArgs cache;
  cache.table = table_;
  cache.loadCache = true;
  cache.recnoName = "SR_RECNO";
  ASSERT_TRUE(c_->IniFields(cache));
  ASSERT_EQ(c_->FetchRaw(true, c_->aFields), 0) << "the result stays open for the cache";
  EXPECT_EQ(c_->FieldGet(2, c_->aFields, true), Value("a  "));
  c_->FreeStatement();
}

// Rows are read from the stored result by position: a large result read in
// order must come back whole and in order through the array mode of Exec.
TEST_F(SrMysql, LargeResultThroughExecArrayModeKeepsEveryRowInOrder) {
  constexpr int kRows = 20000;
  const std::string digit =
      "(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
      "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL "
      "SELECT 9)";
  // Five crossed digits give 1 to 100000, and the outer WHERE keeps the first 20000. For example
  // f.d = 1, e.d = 9, c.d = 9, b.d = 9 and a.d = 9 make 1 + 9 + 90 + 900 + 9000 + 10000 = 20000.
  const std::string numbers = "SELECT 1 + a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d AS n FROM " + digit +
                              " a, " + digit + " b, " + digit + " c, " + digit + " e, " + digit + " f";
  Value out = Value::array();
  ASSERT_EQ(c_->Exec("SELECT n, CONCAT('r', n) AS t, n * 0.5 AS h FROM (" + numbers +
                         ") x WHERE n <= " + std::to_string(kRows) + " ORDER BY n DESC",
                     true, true, &out),
            0);
  ASSERT_EQ(out.len(), static_cast<std::size_t>(kRows));
  int wrong = 0;
  // Stops after five wrong rows, so that a shifted result does not print thousands of failures.
  for (int i = 1; i <= kRows && wrong < 5; ++i) {
    // The order is descending: row 1 holds 20000 and row 20000 holds 1.
    const int n = kRows + 1 - i;
    const Value& row = out.at(i);
    const std::string want = "r" + std::to_string(n);
    // The text must start with the wanted one and go on with blanks only; without the second check
    // "r10" would pass for "r1". Halves are exact in a double, so the last column can be compared
    // with ==.
    const bool ok =
        row.len() == 3 && row.at(1).asNumber() == n && row.at(2).isText() && row.at(2).asText().rfind(want, 0) == 0 &&
        row.at(2).asText().find_first_not_of(' ', want.size()) == std::string::npos && row.at(3).asNumber() == n * 0.5;
    if (!ok) {
      ++wrong;
      ADD_FAILURE() << "row " << i << " should hold " << n;
    }
  }
  EXPECT_EQ(out.at(1).at(2).asText().size(), out.at(kRows).at(2).asText().size())
      << "a character column is padded to its length";
}

TEST_F(SrMysql, CommitRollbackAndTheRaisedError) {
  // The rollbacks below need a transactional engine, so the table does not rely on the server's
  // default one.
  c_->Exec("CREATE TABLE " + table_ + " (n INT) ENGINE=InnoDB");
  // With autocommit on, each INSERT would be permanent at once and RollBack would have nothing to
  // undo.
  c_->Exec("SET autocommit = 0");
  c_->Exec("INSERT INTO " + table_ + " VALUES (1)");
  EXPECT_EQ(c_->RollBack(), 0);
  EXPECT_EQ(rows(*c_, "SELECT COUNT(*) FROM " + table_).at(1).at(1).asInt(), 0);
  c_->Exec("INSERT INTO " + table_ + " VALUES (2)");
  EXPECT_EQ(c_->Commit(), 0);

  // A refused statement rolls back, logs and raises the driver's error.
  c_->Exec("INSERT INTO " + table_ + " VALUES (3)");
  try {
    c_->Exec("INSERT INTO no_such_table_vorel VALUES (1)");
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.subSystem, "SR_MYSQL");
    EXPECT_NE(e.description.find("(1146) "), std::string::npos) << e.description;
    EXPECT_NE(e.description.find(" - RollBack executed."), std::string::npos);
  }
  // The committed 2 stays and the pending 3 is gone; a sum of 5 would mean that the error left the
  // transaction open.
  EXPECT_EQ(rows(*c_, "SELECT SUM(n) FROM " + table_).at(1).at(1).asInt(), 2) << "the 3 was rolled back";
  EXPECT_NE(cwd_.read("sqlerror.log").find("SQLExecDirect Error"), std::string::npos);

  // The same statement with raising turned off: the server's code for an unknown table is
  // returned, and the message is left in cSQLError.
  EXPECT_EQ(c_->Exec("INSERT INTO no_such_table_vorel VALUES (1)", false), 1146);
  EXPECT_NE(c_->cSQLError.find("(1146) "), std::string::npos);
}

// A streamed result gives the rows a stored one gives, and whatever ends it
// half-read (its owner, a commit, a rollback, the error that refuses a
// statement sent before its end) leaves the session able to send: an unread
// stream would make it answer "commands out of sync" from then on.
TEST_F(SrMysql, AStreamedResultReadsLikeAStoredOneAndEndsCleanlyHalfRead) {
  c_->Exec("CREATE TABLE " + table_ + " (n INT, t CHAR(5), m TEXT) ENGINE=InnoDB");
  // seq_1_to_3000 is a virtual table of MariaDB's sequence engine. The memo's length runs from 0
  // to 699 and starts again, so row 700 has an empty one and row 701 one character.
  c_->Exec("INSERT INTO " + table_ + " SELECT seq, CONCAT('r', seq), REPEAT('x', seq % 700) FROM seq_1_to_3000");
  // Makes the rows permanent, so that the rollback among the enders cannot take them away.
  c_->Commit();
  const std::string select = "SELECT * FROM " + table_ + " ORDER BY n";
  // Reads the whole result into one string per row, the memo by its length only, so that the
  // stored and the streamed reading can be compared as vectors.
  auto lines = [&](bool streamed) {
    std::vector<std::string> out;
    Statement st = c_->ExecuteStatement(select, {.streamRows = streamed});
    while (st.fetch() == rc::Ok) {
      Value n = st.fieldGet(1, c_->aFields), t = st.fieldGet(2, c_->aFields), m = st.fieldGet(3, c_->aFields);
      out.push_back(std::to_string(n.asInt()) + "|" + t.asText() + "|" + std::to_string(m.asText().size()));
    }
    EXPECT_EQ(st.fetch(), rc::NoMoreRows) << "past the end stays at the end";
    return out;
  };
  // The lambda reads its fields through aFields but never describes its own result, so the table's
  // structure is loaded first.
  c_->GetStruct(table_);
  const std::vector<std::string> stored = lines(false);
  ASSERT_EQ(stored.size(), 3000u);
  EXPECT_EQ(lines(true), stored);

  // Each ender runs with the stream half-read. The Exec one must throw although its second
  // argument is false: a statement sent too early is not answered by a mere code.
  const std::vector<std::function<void()>> enders = {
      [] {},  // the statement's owner frees it
      [&] { EXPECT_THROW(c_->Exec("SELECT 1", false), platform::Error); },
      [&] { EXPECT_EQ(c_->Commit(), 0); },
      [&] { EXPECT_EQ(c_->RollBack(), 0); },
  };
  for (std::size_t i = 0; i < enders.size(); ++i) {
    {
      // Two of 3000 rows are fetched, so the stream is far from its end when the ender runs. The
      // inner block frees the statement before the count below is sent.
      Statement st = c_->ExecuteStatement(select, {.streamRows = true});
      ASSERT_EQ(st.fetch(), rc::Ok);
      ASSERT_EQ(st.fetch(), rc::Ok);
      enders[i]();
    }
    EXPECT_EQ(rows(*c_, "SELECT COUNT(*) FROM " + table_).at(1).at(1).asInt(), 3000) << "ender " << i;
  }
}

TEST_F(SrMysql, MultiStatementTextThenANormalStatement) {
  c_->Exec("CREATE TABLE " + table_ + " (n INT)");
  EXPECT_EQ(c_->Exec("INSERT INTO " + table_ + " VALUES (1); SELECT * FROM " + table_ + "; INSERT INTO " + table_ +
                     " VALUES (2)"),
            0);
  // A count of 2 shows that the INSERT behind the SELECT ran too, and that the unread result in
  // the middle does not block the next statement.
  EXPECT_EQ(rows(*c_, "SELECT COUNT(*) FROM " + table_).at(1).at(1).asInt(), 2);
}

}  // namespace
}  // namespace vorel::sql
