// EXEC_COMANDO_SQL on both servers: the rows it leaves in W_VETOR_RETORNO
// and for the caller's Fetch, a change sent once, and the statements that
// fail before anything is sent (counted by the connection's statement
// serial, which every statement sent moves on by one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/diagnostics.hpp"
#include "platform/memvar/memvar.hpp"
#include "source/sql/parser/sql_parse.hpp"
#include "tests/support/mgmt_db_fixture.hpp"

namespace vorel::app {
namespace {

using platform::Value;

// Runs each test against a real server with a small table of three rows, made anew on the
// connection that EXEC_COMANDO_SQL is expected to pick as the active one.
class ExecComandoSqlDb : public sql::testing::MgmtDb {
 protected:
  void SetUp() override {
    MgmtDb::SetUp();
    // A fatal failure or a skip in the base set-up returns here without ending this function, so
    // it has to stop by itself before it asks for a connection.
    if (HasFatalFailure() || IsSkipped()) return;
    platform::resetMemvars();
    c_ = &connect();
    for (const char* sql : {"CREATE TABLE dg_t (id INT, name VARCHAR(20), qty INT)",
                            "INSERT INTO dg_t VALUES (1, 'ana', 10), (2, 'bruno', 20), (3, 'carla', 30)"})
      c_->Exec(sql);
    // Committed so that a later statement that fails and ends its transaction cannot take the
    // table or its rows away.
    c_->Commit();
  }
  void TearDown() override {
    platform::resetMemvars();
    MgmtDb::TearDown();
  }

  // A row as "v|v|v", texts trimmed, numbers as integers.
  static std::string rowText(const Value& row) {
    std::string out;
    for (const Value& v : *row.asArray()) {
      if (!out.empty()) out += "|";
      // A value that is neither text nor number becomes "?", so an unexpected kind shows up in the
      // comparison.
      out += v.isText() ? platform::alltrim(v.asText()) : v.isNumber() ? std::to_string(v.asInt()) : "?";
    }
    return out;
  }

  sql::SR_CONNECTION* c_ = nullptr;
};

TEST_P(ExecComandoSqlDb, AQueryLeavesItsRowsInTheVariableAndOpenForFetch) {
  platform::declarePrivate("W_VETOR_RETORNO");
  // With 15 as the parameter, the quantities 10, 20 and 30 leave the rows 2 and 3.
  Value params = Value::array({Value(15)});
  sql::SR_CONNECTION* given = nullptr;
  const auto sent = c_->statementSerial();

  EXPECT_TRUE(EXEC_COMANDO_SQL(Value("select id, name from dg_t where qty > ? order by id"), params, given));
  EXPECT_EQ(given, c_) << "the active connection";
  EXPECT_EQ(c_->statementSerial(), sent + 2) << "Exec, then Execute for the caller";

  std::vector<std::string> stored;
  const Value rows = platform::memvarGet("W_VETOR_RETORNO");
  ASSERT_TRUE(rows.isArray());
  for (const Value& r : *rows.asArray()) stored.push_back(rowText(r));
  EXPECT_EQ(stored, (std::vector<std::string>{"2|bruno", "3|carla"}));

  std::vector<std::string> fetched;
  // Fetch fills the array behind this pointer, and each row is turned into text before the next
  // call. The same two rows must come out here as in the variable, which shows that storing them
  // did not use up the caller's result.
  auto line = std::make_shared<platform::ArrayData>();
  while (given->Fetch(&line) == sql::rc::Ok) fetched.push_back(rowText(Value(line)));
  EXPECT_EQ(fetched, stored);
  // The statement was left open for the caller, so it is the caller who ends it.
  given->FreeStatement();
}

TEST_P(ExecComandoSqlDb, AChangeIsSentOnce) {
  // Starts with an old value, so the length of 0 checked after the first change proves that the
  // variable was overwritten and not just left alone.
  platform::declarePrivate("W_VETOR_RETORNO", Value::array({Value("old")}));
  sql::SR_CONNECTION* given = nullptr;
  struct Case {
    const char* text;
    std::vector<Value> params;
    const char* left;  // the table afterwards
  };
  // The cases build on each other and must keep this order: row 4 is inserted, then updated, and
  // row 1 is deleted last.
  const Case cases[] = {
      {"insert into dg_t (id, name, qty) values (4, 'davi', 40)", {}, "1|2|3|4"},
      {"update dg_t set qty = qty + 1 where id = ?", {Value(4)}, "1|2|3|4"},
      {"delete from dg_t where id = ?", {Value(1)}, "2|3|4"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Value params = Value::array();
    for (const Value& p : k.params) params.push(p);
    const auto sent = c_->statementSerial();
    EXPECT_TRUE(EXEC_COMANDO_SQL(Value(k.text), params, given));
    // A query moves the serial on by two, a change by one: running it a second time for a Fetch
    // would apply it twice.
    EXPECT_EQ(c_->statementSerial(), sent + 1);
    EXPECT_EQ(platform::memvarGet("W_VETOR_RETORNO").len(), 0u);
    std::string ids;
    for (auto& r : rows(*c_, "SELECT id FROM dg_t ORDER BY id")) ids += (ids.empty() ? "" : "|") + r[0];
    EXPECT_EQ(ids, k.left);
  }
  // The list of ids cannot show a repeated update, but the quantity can: 40 becomes 41 when sent
  // once and would be 42 when sent twice.
  EXPECT_EQ(rows(*c_, "SELECT qty FROM dg_t WHERE id = 4")[0][0], "41") << "the update added 1, once";
}

// The join keywords come from the SQL driver's registration at start-up, as
// in the program: without them the generator writes the two tables side by
// side with an ON clause between, which no server takes.
TEST_P(ExecComandoSqlDb, AnOuterJoinReachesTheServerAsAJoin) {
  // Each table has a row without a partner: nobody in dg_u points to bruno (2), and the third note
  // points to an id 9 that dg_t does not have. They give "bruno|" in the left join and "orphan|"
  // in the right one.
  for (const char* sql : {"CREATE TABLE dg_u (id INT, t_id INT, note VARCHAR(20))",
                          "INSERT INTO dg_u VALUES (1, 1, 'first'), (2, 3, 'third'), (3, 9, 'orphan')"})
    c_->Exec(sql);
  c_->Commit();
  struct Case {
    const char* text;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      // A missing side reads as empty text.
      {"select a.name, b.note from dg_t a, dg_u b where a.id LEFT OUTER JOIN b.t_id order by a.id",
       {"ana|first", "bruno|", "carla|third"}},
      {"select b.note, a.name from dg_t a, dg_u b where a.id RIGHT OUTER JOIN b.t_id order by b.id",
       {"first|ana", "third|carla", "orphan|"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    platform::declarePrivate("W_VETOR_RETORNO");
    sql::SR_CONNECTION* given = nullptr;
    ASSERT_TRUE(EXEC_COMANDO_SQL(Value(k.text), Value::array(), given));
    // The open result is given up before the stored rows are read, so the comparison rests on the
    // variable alone.
    given->FreeStatement();
    std::vector<std::string> got;
    for (const Value& r : *platform::memvarGet("W_VETOR_RETORNO").asArray()) got.push_back(rowText(r));
    EXPECT_EQ(got, k.rows);
  }
}

TEST_P(ExecComandoSqlDb, WhatFailsBeforeTheServerSendsNothing) {
  platform::declarePrivate("W_VETOR_RETORNO");
  sql::SR_CONNECTION* given = nullptr;
  // Taken once for the three failures below and compared at the very end, so a statement sent by
  // any of them would show.
  const auto sent = c_->statementSerial();

  Value code, position;
  // Asks the parser directly for the code and position, so the error's arguments are compared with
  // its own answer and not with fixed numbers.
  sql::SR_SQLPARSE(Value("SELECT a FROM t;"), &code, &position);
  try {
    EXEC_COMANDO_SQL(Value("SELECT a FROM t;"), Value::array(), given);
    ADD_FAILURE() << "no error for a statement that does not parse";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, 20000);
    EXPECT_EQ(e.subSystem, "SQLCodGen");
    EXPECT_EQ(e.description, "SQLPARSER Error");
    EXPECT_EQ(e.operation, "EXEC_COMANDO_SQL");
    ASSERT_EQ(e.args.size(), 2u) << "the parser's code and position";
    EXPECT_GT(e.args[0].asInt(), 0);
    EXPECT_EQ(e.args[0].asInt(), code.asInt());
    EXPECT_EQ(e.args[1].asInt(), position.asInt());
  }

  try {
    // The right side of the join names no table, and the error has its own code: 20400 against the
    // 20000 of a text that does not parse.
    EXEC_COMANDO_SQL(Value("select a.x from dg_t a where a.id LEFT OUTER JOIN id"), Value::array(), given);
    ADD_FAILURE() << "no error from the generator";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, 20400);
  }

  // Drops the variable declared at the top. The query itself is valid, so the unchanged serial
  // shows that the variable is looked for before anything is sent.
  platform::resetMemvars();
  try {
    EXEC_COMANDO_SQL(Value("select id from dg_t"), Value::array(), given);
    ADD_FAILURE() << "no error without W_VETOR_RETORNO";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, platform::gen::NoVar);
    EXPECT_EQ(e.operation, "W_VETOR_RETORNO");
  }
  EXPECT_EQ(c_->statementSerial(), sent);
}

TEST_P(ExecComandoSqlDb, AStatementTheServerRefusesRaisesTheConnectionsError) {
  platform::declarePrivate("W_VETOR_RETORNO");
  sql::SR_CONNECTION* given = nullptr;
  try {
    EXEC_COMANDO_SQL(Value("select id from no_such_table_dg"), Value::array(), given);
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    // Both servers give the same general code; the subsystem is what tells which connection raised
    // the error.
    EXPECT_EQ(e.genCode, 99);
    EXPECT_EQ(e.subSystem, pg() ? "SR_PGS" : "SR_MYSQL");
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, ExecComandoSqlDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         test::paramName);

}  // namespace
}  // namespace vorel::app
