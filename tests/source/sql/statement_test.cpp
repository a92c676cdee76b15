/*
 * Checks who owns a server result and when it is freed, using a fake driver whose answers come
 * from journal().script, a function from command text to Answer. The tests note c.frees before the
 * part they examine and compare it afterwards, while c.open tells whether a result is still held.
 * Statement objects come first, through moves, overlap, unsent commands and failures. The
 * connection's own Execute, Fetch and FreeStatement follow, down to a statement sent in between.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fake_driver.hpp"
#include "source/sql/connection.hpp"

namespace vorel::sql::test {
namespace {

class StatementTest : public SqlTest {
 protected:
  // Return code 0, one numeric column A and the rows 1 and 2. Scripts that need other rows replace
  // only rows, so the column description still fits.
  static Answer twoRows() {
    ColumnDescription a;
    a.name = "A";
    a.type = "N";
    a.length = 5;
    return Answer{0, {a}, {{Value(1)}, {Value(2)}}};
  }
};

TEST_F(StatementTest, ReadsItsRowsAndFreesTheResultOnceWhereverItIsMoved) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) { return twoRows(); };
  const int freesBefore = c.frees;
  {
    Statement st = c.ExecuteStatement("SELECT A FROM t");
    EXPECT_EQ(st.resultCode(), rc::Ok);
    std::vector<Value> seen;
    while (st.fetch() == rc::Ok) seen.push_back(st.fieldGet(1, c.aFields));
    EXPECT_EQ(seen, (std::vector<Value>{Value(1), Value(2)}));
    // Ownership passes from st to moved by construction and on to assigned by assignment. Only
    // assigned may free when the block ends; a free by an emptied object would push the count past
    // one.
    Statement moved = std::move(st);
    Statement assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.owns());
    EXPECT_FALSE(st.owns());
    EXPECT_EQ(st.fetch(), rc::NoResult);  // a moved-from statement reads nothing
    // Reading past the last row has not closed the result; that waits for its owner to go.
    EXPECT_TRUE(c.open);
  }
  EXPECT_FALSE(c.open);
  EXPECT_EQ(c.frees, freesBefore + 1);
}

// Two statements open on one connection: each reads its own rows and frees
// its own result, whichever goes first.
TEST_F(StatementTest, EachStatementReadsAndFreesOnlyItsOwnResult) {
  FakeConnection& c = connect();
  journal().script = [](const std::string& command) {
    Answer a = twoRows();
    // The leading space ties the match to the table name: "FROM u" gets 7, 8, 9 and "FROM t" keeps
    // 1, 2.
    if (command.find(" u") != std::string::npos) a.rows = {{Value(7)}, {Value(8)}, {Value(9)}};
    return a;
  };
  const Fields fields = twoRows().fields;
  // The optional lets reset() destroy this statement while the second, declared later, lives on.
  std::optional<Statement> first(c.ExecuteStatement("SELECT A FROM t"));
  Statement second = c.ExecuteStatement("SELECT A FROM u");
  const int frees = c.frees;
  ASSERT_EQ(first->fetch(), rc::Ok);
  ASSERT_EQ(second.fetch(), rc::Ok);
  // The fetches alternate on purpose: first stands on 1, second on 7, then first on 2. A shared
  // cursor would mix these values.
  ASSERT_EQ(first->fetch(), rc::Ok);
  EXPECT_EQ(first->fieldGet(1, fields), Value(2));
  EXPECT_EQ(second.fieldGet(1, fields), Value(7));
  first.reset();
  EXPECT_TRUE(c.open) << "the first statement freed the second one's result";
  EXPECT_EQ(c.frees, frees + 1);
  EXPECT_EQ(second.fetch(), rc::Ok);
  EXPECT_EQ(second.fieldGet(1, fields), Value(8));
  second.free();
  // A repeated free must do nothing: the total of two is one from reset() and one from the call
  // above.
  second.free();
  EXPECT_FALSE(c.open);
  EXPECT_EQ(c.frees, frees + 2);
}

TEST_F(StatementTest, WhatWasNotSentIsNotFreed) {
  FakeConnection& c = connect();
  const int frees = c.frees;
  {
    Statement empty = c.ExecuteStatement("");
    EXPECT_EQ(empty.resultCode(), rc::EmptyCommand);
    EXPECT_FALSE(empty.owns());
    // The flag is static, so it would outlast this connection. It is put back before the checks,
    // so a failing one cannot leave it set for later tests.
    SR_CONNECTION::lFreezed = true;
    Statement frozen = c.ExecuteStatement("DELETE FROM t");
    SR_CONNECTION::lFreezed = false;
    // A frozen command reports Ok although nothing was sent, so the code alone does not prove a
    // result exists; owns() does.
    EXPECT_EQ(frozen.resultCode(), rc::Ok);
    EXPECT_FALSE(frozen.owns());
  }
  EXPECT_EQ(c.frees, frees);
  EXPECT_TRUE(events().empty());
}

TEST_F(StatementTest, ARaisedFailureLeavesNoResultOpen) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) { return Answer{1146}; };
  EXPECT_THROW(c.ExecuteStatement("SELECT * FROM missing"), platform::Error);
  EXPECT_FALSE(c.open);
  journal().script = [](const std::string&) { return Answer{-1}; };
  // With lErrMsg off the failure is not thrown: the code comes back in the statement and also
  // stays in nRetCode.
  Statement unraised = c.ExecuteStatement("SELECT 1", {.lErrMsg = false});
  EXPECT_EQ(unraised.resultCode(), -1);
  EXPECT_EQ(c.nRetCode, -1);
}

// The older form: Execute leaves the result to the caller's Fetch and FreeStatement.
TEST_F(StatementTest, ExecuteLeavesTheResultToTheCaller) {
  FakeConnection& c = connect();
  journal().script = [](const std::string&) { return twoRows(); };
  EXPECT_EQ(c.Execute("SELECT A FROM t"), rc::Ok);
  EXPECT_TRUE(c.open);
  EXPECT_EQ(c.Fetch(), rc::Ok);
  c.FreeStatement();
  EXPECT_FALSE(c.open);
}

// What is sent while Execute's result is open (a lazy column read, a change
// log row, an Exec) reads its own rows, and Execute's rows are there after.
// Only a new Execute or FreeStatement ends them.
TEST_F(StatementTest, ExecutesRowsOutliveAStatementSentInBetween) {
  FakeConnection& c = connect();
  journal().script = [](const std::string& command) {
    Answer a = twoRows();
    if (command.find(" u") != std::string::npos) a.rows = {{Value(7)}};
    return a;
  };
  const Fields fields = twoRows().fields;
  ASSERT_EQ(c.Execute("SELECT A FROM t"), rc::Ok);
  ASSERT_EQ(c.Fetch(), rc::Ok);
  {
    Statement between = c.ExecuteStatement("SELECT A FROM u");
    ASSERT_EQ(between.fetch(), rc::Ok);
    EXPECT_EQ(c.FieldGet(1, fields, true), Value(7)) << "the newest statement is the current one";
    EXPECT_EQ(between.fetch(), rc::NoMoreRows);
  }
  // No fetch is needed: once between is gone, Execute's result is current again, still on its
  // first row.
  EXPECT_EQ(c.FieldGet(1, fields, true), Value(1));
  Value rows = Value::array();
  c.Exec("SELECT A FROM u", true, true, &rows);
  EXPECT_EQ(rows.len(), 1u);
  ASSERT_EQ(c.Fetch(), rc::Ok);
  EXPECT_EQ(c.FieldGet(1, fields, true), Value(2));
  EXPECT_EQ(c.Fetch(), rc::NoMoreRows);
  ASSERT_EQ(c.Execute("SELECT A FROM u"), rc::Ok);
  ASSERT_EQ(c.Fetch(), rc::Ok);
  EXPECT_EQ(c.FieldGet(1, fields, true), Value(7)) << "a new Execute replaces the old one's rows";
  c.FreeStatement();
  EXPECT_FALSE(c.open);
  EXPECT_EQ(c.Fetch(), rc::NoResult);
}

}  // namespace
}  // namespace vorel::sql::test
