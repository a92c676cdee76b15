// The PostgreSQL pipeline's INSERTs go as the values of a statement made
// once for the table: what lands is what the INSERT's text would have put
// there, the traces still show each INSERT's text, and a statement the
// server will not make, or one skipped behind a failure, costs no record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "source/sql/pgsql/pgs_pipeline.hpp"
#include "source/sql/pgsql/pgs_session.hpp"
#include "source/sql/system_ids.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/wrapper_statements.hpp"

namespace vorel::sql {
namespace {

using Kind = StatementValue::Kind;

// A value as the writer gives it: its literal and what the literal stands for.
struct V {
  std::string literal;
  StatementValue value;
};
V text(std::string literal, std::string bytes) { return {std::move(literal), {Kind::Text, std::move(bytes)}}; }
V date(std::string literal, std::string form) { return {std::move(literal), {Kind::Date, std::move(form)}}; }
V number(const std::string& n) { return {n, {Kind::Number, n}}; }
V logical(bool b) { return {b ? "true" : "false", logicalValue(b)}; }
V null() { return {"NULL", {Kind::Null, {}}}; }
using Row = std::vector<V>;

PgsCursor exec(PgsSession& s, std::string_view sql) { return PGSEXEC(s, sql); }
int status(PgsSession&, const PgsCursor& r) { return PGSRESULTSTATUS(r); }
void run(PgsSession& s, const std::string& sql) { test::runStatement<exec, status, PGSERRMSG, PGSCLEAR>(s, sql); }
std::string scalar(PgsSession& s, const std::string& sql) {
  return test::scalarText<exec, status, PGSERRMSG, PGSFETCH, PGSQUERYATTR, PGSLINEPROCESSED, PGSCLEAR,
                          sysid::PostgreSql>(s, sql);
}

class PgsPipelineDb : public ::testing::Test {
 protected:
  static constexpr const char* kColumns = "t, n, i, b, d, x";

  void SetUp() override {
    VOREL_REQUIRE_DB(settings_, test::DbKind::PostgreSQL);
    s_ = PGSCONNECT({{"host", settings_.host},
                     {"user", settings_.user},
                     {"password", settings_.password},
                     {"dbname", settings_.database},
                     {"port", std::to_string(settings_.port)}});
    ASSERT_EQ(PGSSTATUS(s_.get()), 0) << PGSERRMSG(*s_);
    table_ = test::uniqueDbName("pipe_t");
    for (const std::string& t : {table_, table_ + "_r"})
      run(*s_, "CREATE TABLE " + t +
                   " (k serial PRIMARY KEY, t varchar(12), n numeric(10,2), i integer, b boolean, d date, x text)");
  }
  void TearDown() override {
    if (!s_ || PGSSTATUS(s_.get()) != 0) return;
    PgsCursor r = PGSEXEC(*s_, "ROLLBACK");
    r = PGSEXEC(*s_, "DROP TABLE IF EXISTS " + table_ + ", " + table_ + "_r");
    PGSCLEAR(r);
  }

  // An INSERT as the layer writes one, asking for the row's number.
  static PipelinedInsert insert(const std::string& table, const Row& row, const std::string& columns = kColumns) {
    PipelinedInsert in;
    in.head = "INSERT INTO " + table + " ( " + columns + " ) VALUES ";
    for (const V& v : row) {
      in.values.push_back(v.literal);
      in.bound.push_back(v.value);
    }
    const std::vector<std::string>& values = in.values;
    in.tail = "RETURNING k";
    in.text = in.head;
    for (std::size_t k = 0; k < values.size(); ++k) in.text += (k == 0 ? "( " : ", ") + values[k];
    in.text += " ) " + in.tail;
    return in;
  }

  // Sends the rows through one pipeline and takes every outcome; the
  // statements sent are kept in sent_.
  std::vector<UnitOutcome> pipe(const std::vector<Row>& rows, const std::string& columns = kColumns) {
    std::vector<UnitOutcome> out;
    auto p = PGSPIPELINE(*s_, [this](const std::string& text) { sent_.push_back(text); }, {});
    EXPECT_TRUE(p);
    if (!p) return out;
    for (const auto& row : rows) p->send(std::make_shared<const PipelinedInsert>(insert(table_, row, columns)));
    for (std::size_t k = 0; k < rows.size(); ++k) out.push_back(p->take());
    return out;
  }

  std::string rowsOf(const std::string& table) {
    return scalar(
        *s_, "SELECT string_agg(concat_ws('|', k, t, n, i, b, d, x, octet_length(t)), ';' ORDER BY k) FROM " + table);
  }
  std::string madeStatements() {
    return scalar(*s_,
                  "SELECT string_agg(name || ':' || (generic_plans + custom_plans), ',' ORDER BY name) FROM "
                  "pg_prepared_statements");
  }

  test::DbServer settings_;
  PgsSessionPtr s_;
  std::string table_;
  std::vector<std::string> sent_;
};

// Every literal form the layer writes lands as the INSERT's own text puts
// it (compared with the same texts run one by one into a twin table),
// through one statement for each arrangement of value kinds, each made once
// and run for each of its records; the traces show each record's text.
TEST_F(PgsPipelineDb, EveryLiteralFormLandsAsTheInsertsTextWouldPutIt) {
  run(*s_, "SET client_encoding TO 'UTF8'");
  const std::vector<Row> rows = {
      {text("E'a\\\\b'", "a\\b"), number("12.5"), number("7"), logical(true), date("'2024-02-29'", "2024-02-29"),
       text("'it''s'", "it's")},
      // Latin-1 bytes, sent as UTF-8
      {text("'\xe7\xe3o'", "\xe7\xe3o"), number("-.25"), null(), logical(false), null(), text("''", "")},
      {text("'x  '", "x  "), number("3"), number("2147483647"), null(), date("'1999-12-31'", "1999-12-31"),
       text("E'\\\\\\\\'", "\\\\")},
      {null(), null(), null(), null(), null(), null()},
      // a number into a text column
      {text("'y'", "y"), number("0"), number("-4"), logical(true), date("'2000-01-01'", "2000-01-01"), number("42")},
  };
  const std::vector<UnitOutcome> outcomes = pipe(rows);
  ASSERT_EQ(outcomes.size(), rows.size());
  for (std::size_t k = 0; k < outcomes.size(); ++k) {
    EXPECT_EQ(outcomes[k].failed, UnitOutcome::Failed::No) << outcomes[k].lastError;
    EXPECT_EQ(outcomes[k].number, static_cast<long long>(k + 1));
  }
  for (const auto& row : rows) run(*s_, insert(table_ + "_r", row).text);
  EXPECT_EQ(rowsOf(table_), rowsOf(table_ + "_r"));
  EXPECT_EQ(scalar(*s_, "SELECT octet_length(t) || ' ' || n FROM " + table_ + " WHERE k = 2"), "5 -0.25");

  const std::string made = "PREPARE vorel_insert_1 AS INSERT INTO " + table_ + " ( " + kColumns +
                           " ) VALUES ( $1, $2, $3, $4, $5, $6 ) RETURNING k";
  std::vector<std::string> expected = {made};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // The last row's number in the text column needs a statement of its own.
    if (k + 1 == rows.size())
      expected.push_back("PREPARE vorel_insert_2 AS INSERT INTO " + table_ + " ( " + kColumns +
                         " ) VALUES ( $1, $2, $3, $4, $5, $6 ) RETURNING k");
    expected.insert(expected.end(), {"BEGIN", insert(table_, rows[k]).text, "COMMIT"});
  }
  expected.push_back("BEGIN");  // the session back in a block, as the driver keeps it
  EXPECT_EQ(sent_, expected);
  EXPECT_EQ(madeStatements(), "vorel_insert_1:4,vorel_insert_2:1");
}

// A statement the server will not make (a bare number into an oid column
// takes a cast that only an untyped literal gets) costs no record: the
// units sent through it are skipped and go again as their texts.
TEST_F(PgsPipelineDb, AStatementTheServerWillNotMakeLeavesItsRecordsToGoAsTheirTexts) {
  run(*s_, "ALTER TABLE " + table_ + " ADD COLUMN o oid");
  const std::vector<UnitOutcome> outcomes =
      pipe({{text("'a'", "a"), number("5")}, {text("'b'", "b"), number("6")}, {text("'c'", "c"), number("7")}}, "t, o");
  ASSERT_EQ(outcomes.size(), 3u);
  for (std::size_t k = 0; k < outcomes.size(); ++k) {
    EXPECT_EQ(outcomes[k].failed, UnitOutcome::Failed::No) << outcomes[k].lastError;
    EXPECT_EQ(outcomes[k].number, static_cast<long long>(k + 1));
  }
  EXPECT_EQ(scalar(*s_, "SELECT string_agg(t || o, ',' ORDER BY k) FROM " + table_), "a5,b6,c7");
  EXPECT_EQ(madeStatements(), "");
  ASSERT_GE(sent_.size(), 10u);
  EXPECT_EQ(sent_.front().rfind("PREPARE vorel_insert_1 AS ", 0), 0u);
  const std::vector<std::string> last(sent_.end() - 10, sent_.end() - 1);
  std::vector<std::string> expected;
  for (const char* v : {"( 'a', 5 )", "( 'b', 6 )", "( 'c', 7 )"})
    expected.insert(expected.end(),
                    {"BEGIN", "INSERT INTO " + table_ + " ( t, o ) VALUES " + v + " RETURNING k", "COMMIT"});
  EXPECT_EQ(last, expected);
}

// A record refused for its own value stops the server short of making the
// statement queued behind it: the record that needs it makes it again and
// is written, the refused one costs only itself.
TEST_F(PgsPipelineDb, AStatementSkippedBehindARefusedRecordIsMadeAgainByTheRecordThatNeedsIt) {
  run(*s_, "CREATE UNIQUE INDEX ON " + table_ + " (t)");
  // The third record's number needs another statement than the NULLs of the
  // first two.
  const std::vector<UnitOutcome> outcomes =
      pipe({{text("'A'", "A"), null()}, {text("'A'", "A"), null()}, {text("'B'", "B"), number("5")}}, "t, i");
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].failed, UnitOutcome::Failed::No) << outcomes[0].lastError;
  EXPECT_EQ(outcomes[1].failed, UnitOutcome::Failed::AtInsert);
  EXPECT_TRUE(outcomes[1].conflict || outcomes[1].kind != FailureKind::None);
  EXPECT_EQ(outcomes[2].failed, UnitOutcome::Failed::No) << outcomes[2].lastError;
  EXPECT_EQ(scalar(*s_, "SELECT string_agg(t || coalesce(i::text, '-'), ',' ORDER BY k) FROM " + table_), "A-,B5");
  EXPECT_EQ(madeStatements(), "vorel_insert_1:2,vorel_insert_2:1");
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(),
                       "PREPARE vorel_insert_2 AS INSERT INTO " + table_ + " ( t, i ) VALUES ( $1, $2 ) RETURNING k"),
            2);
}

// The statements of a pipeline stay with the session until the next
// pipeline on it closes them before its first record.
TEST_F(PgsPipelineDb, TheNextPipelineClosesTheStatementsOfTheLast) {
  ASSERT_EQ(pipe({{text("'a'", "a"), number("1")}}, "t, i").size(), 1u);
  EXPECT_EQ(madeStatements(), "vorel_insert_1:1");
  sent_.clear();
  ASSERT_EQ(pipe({{text("'b'", "b"), number("2")}}, "t, i").size(), 1u);
  EXPECT_EQ(madeStatements(), "vorel_insert_2:1");
  ASSERT_GE(sent_.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(sent_.begin(), sent_.begin() + 3),
            (std::vector<std::string>{
                "COMMIT", "DEALLOCATE vorel_insert_1",
                "PREPARE vorel_insert_2 AS INSERT INTO " + table_ + " ( t, i ) VALUES ( $1, $2 ) RETURNING k"}));
  EXPECT_EQ(scalar(*s_, "SELECT string_agg(t || i, ',' ORDER BY k) FROM " + table_), "a1,b2");
}

// A value the writer cannot give surer than its literal, or an INSERT that
// comes without its values, goes as its text, through no statement.
TEST_F(PgsPipelineDb, AnInsertWithoutItsValuesGoesAsItsText) {
  const std::vector<UnitOutcome> outcomes =
      pipe({{text("'a'", "a"), V{"current_date", {}}}, {text("'b'", "b"), date("'2001-02-03'", "2001-02-03")}}, "t, d");
  ASSERT_EQ(outcomes.size(), 2u);
  for (const UnitOutcome& o : outcomes) EXPECT_EQ(o.failed, UnitOutcome::Failed::No) << o.lastError;
  PipelinedInsert bare = insert(table_, {text("'c'", "c"), number("3")}, "t, i");
  bare.bound.clear();
  auto p = PGSPIPELINE(*s_, [this](const std::string& t) { sent_.push_back(t); }, {});
  ASSERT_TRUE(p);
  p->send(std::make_shared<const PipelinedInsert>(bare));
  EXPECT_EQ(p->take().failed, UnitOutcome::Failed::No);
  p.reset();
  EXPECT_EQ(scalar(*s_,
                   "SELECT string_agg(t || coalesce(i::text, '') || coalesce((d = current_date)::text, '-'), ',' "
                   "ORDER BY k) FROM " +
                       table_ + " WHERE k <> 2"),
            "atrue,c3-");
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(), insert(table_, {text("'c'", "c"), number("3")}, "t, i").text), 1);
  EXPECT_EQ(std::count_if(sent_.begin(), sent_.end(), [](const std::string& t) { return t.starts_with("PREPARE"); }),
            1);  // the second record's statement only
}

}  // namespace
}  // namespace vorel::sql
