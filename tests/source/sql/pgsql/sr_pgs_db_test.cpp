// SR_PGS through the connection object's entry points, on the real server.
#include <gtest/gtest.h>

#include <functional>

#include "platform/error/error.hpp"
#include "source/sql/pgsql/sr_pgs.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

std::shared_ptr<SR_PGS> open(const test::DbServer& s, const std::string& password) {
  auto c = std::make_shared<SR_PGS>();
  ConnectArgs a;
  a.cConnect =
      "HST=" + s.host + ";PRT=" + std::to_string(s.port) + ";DTB=" + s.database + ";UID=" + s.user + ";PWD=" + password;
  c->Connect(a);
  return c;
}

Value first(SR_CONNECTION& c, const std::string& sql) {
  Value out = Value::array();
  EXPECT_EQ(c.Exec(sql, true, true, &out), 0) << sql;
  return out.len() > 0 ? out.at(1).at(1) : Value();
}

class SrPgs : public ::testing::Test {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_DB(server_, test::DbKind::PostgreSQL);
    c_ = open(server_, server_.password);
    ASSERT_EQ(c_->nSystemID, 13);
    table_ = test::uniqueDbName("drv_c");
  }
  void TearDown() override {
    if (c_ && c_->nSystemID == 13) {
      c_->Exec("DROP TABLE IF EXISTS " + table_ + "; DROP SCHEMA IF EXISTS " + table_ + "_s CASCADE", false);
      c_->End();
    }
  }
  test::TempCwd cwd_;
  test::DbServer server_;
  std::shared_ptr<SR_PGS> c_;
  std::string table_;
};

// The contract both drivers keep is in driver_contract_db_test.cpp; here is
// what only this driver does.

TEST_F(SrPgs, ConnectReadsTheVersionAndShowsNoPassword) {
  EXPECT_EQ(c_->cSystemVers.rfind("PostgreSQL ", 0), 0u);
  EXPECT_TRUE(c_->lPostgresql8);
  EXPECT_FALSE(c_->lPostgresql83);
  char port[8];
  std::snprintf(port, sizeof port, "%6d", server_.port);
  EXPECT_EQ(c_->connectText(),
            "host=" + server_.host + " user=" + server_.user + " dbname=" + server_.database + " port=" + port)
      << "the shown connect text carries no password";
}

TEST_F(SrPgs, CommitAndRollbackLeaveATransactionBlockOpen) {
  c_->Exec("CREATE TABLE " + table_ + " (n integer)");
  EXPECT_EQ(c_->Commit(), 0);
  // SAVEPOINT is refused outside a transaction block.
  EXPECT_EQ(c_->Exec("SAVEPOINT probe", false), 0) << c_->cSQLError;
  c_->Exec("INSERT INTO " + table_ + " VALUES (1)");
  EXPECT_EQ(c_->RollBack(), 0);
  EXPECT_EQ(c_->Exec("SAVEPOINT probe", false), 0);
  EXPECT_EQ(first(*c_, "SELECT count(*) FROM " + table_).asInt(), 0);
  c_->Exec("INSERT INTO " + table_ + " VALUES (2)");
  c_->Commit();
  auto other = open(server_, server_.password);
  EXPECT_EQ(first(*other, "SELECT sum(n) FROM " + table_).asInt(), 2);
  other->End();

  // A refused statement rolls the block back and raises the driver's error;
  // the next statement runs in a fresh block.
  c_->Exec("INSERT INTO " + table_ + " VALUES (3)");
  try {
    c_->Exec("INSERT INTO no_such_table_vorel VALUES (1)");
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.subSystem, "SR_PGS");
    EXPECT_EQ(e.genCode, 99);
    EXPECT_NE(e.description.find("PGRES_FATAL_ERROR - "), std::string::npos) << e.description;
  }
  EXPECT_EQ(first(*c_, "SELECT sum(n) FROM " + table_).asInt(), 2);
}

TEST_F(SrPgs, DescribesResultsAndTablesBySchema) {
  const std::string schema = table_ + "_s";
  c_->Exec("CREATE SCHEMA " + schema);
  c_->Exec("CREATE TABLE " + schema + ".mixedcase (a varchar(30) NOT NULL, b numeric, c time)");
  c_->Exec("CREATE TABLE " + table_ + " (x char(2))");
  c_->Commit();

  const auto bySchema = c_->GetStruct(schema + ".MixedCase");
  ASSERT_TRUE(bySchema);
  ASSERT_EQ(bySchema->size(), 3u);
  EXPECT_EQ((*bySchema)[0].type, "C");
  EXPECT_EQ((*bySchema)[0].length, 30);
  EXPECT_FALSE((*bySchema)[0].nullable);
  EXPECT_EQ((*bySchema)[1].length, 18);
  EXPECT_EQ((*bySchema)[1].decimals, 6);
  EXPECT_EQ((*bySchema)[2].sqlType, sqltype::Time);

  const auto quoted = c_->GetStruct("\"" + table_ + "\"");
  ASSERT_TRUE(quoted);
  ASSERT_EQ(quoted->size(), 1u);
  EXPECT_EQ((*quoted)[0].name, "X");

  IniFieldsArgs query;
  query.command = "SELECT 1 AS one, 'ab'::varchar(5) AS two";
  const auto fromQuery = c_->IniFields(query);
  ASSERT_TRUE(fromQuery);
  EXPECT_EQ((*fromQuery)[1].length, 5);
  EXPECT_EQ(c_->cLastComm, query.command + " /* Open Workarea with custom SQL command */");
}

// Reading rows: each fetch moves to the next row, and Getline fits the
// caller's line to the columns exactly (a longer line is cut).
TEST_F(SrPgs, RowsAreReadPerFetchAndTheLineFitsTheColumns) {
  ASSERT_EQ(c_->Execute("SELECT n, 'r' || n AS t FROM generate_series(1, 3) n ORDER BY n"), 0);
  IniFieldsArgs describe;
  describe.reselect = false;
  ASSERT_TRUE(c_->IniFields(describe));
  ASSERT_EQ(c_->FetchRaw(true, c_->aFields), 0);
  auto longer = std::make_shared<platform::ArrayData>(5, Value("keep"));
  c_->Getline(c_->aFields, true, longer);
  ASSERT_EQ(longer->size(), 2u);
  EXPECT_EQ((*longer)[0].asNumber(), 1);
  EXPECT_EQ((*longer)[1], Value("r1"));
  ASSERT_EQ(c_->FetchRaw(true, c_->aFields), 0);
  EXPECT_EQ(c_->FieldGet(2, c_->aFields, true), Value("r2"));
  auto shorter = std::make_shared<platform::ArrayData>(1);
  c_->Getline(c_->aFields, true, shorter);
  ASSERT_EQ(shorter->size(), 2u);
  EXPECT_EQ((*shorter)[0].asNumber(), 2);
  ASSERT_EQ(c_->FetchRaw(true, c_->aFields), 0);
  EXPECT_EQ((*c_->Getline(c_->aFields, true, nullptr))[1], Value("r3"));
  EXPECT_EQ(c_->FetchRaw(true, c_->aFields), 100);
  c_->FreeStatement();

  // Without a result the session only answers "nothing to read" (without a
  // session it is the driver's error, as for every driver).
  EXPECT_EQ(c_->FetchRaw(true, c_->aFields), -2);
}

TEST_F(SrPgs, Latin1AccentsRoundTripAndNoticesStayQuiet) {
  c_->Exec("SET CLIENT_ENCODING to 'LATIN1'");
  c_->Exec("CREATE TABLE " + table_ + " (a char(10), m text)");
  const std::string accents = "a\xe7\xe3o \xe9\xfc";
  c_->Exec("INSERT INTO " + table_ + " VALUES ('" + accents + "', '" + accents + "')");
  Value out = Value::array();
  c_->Exec("SELECT a, m FROM " + table_, true, true, &out);
  EXPECT_EQ(out.at(1).at(1), Value(accents + "   "));
  EXPECT_EQ(out.at(1).at(2), Value(accents));
  testing::internal::CaptureStderr();
  c_->Exec("DO $$ BEGIN RAISE NOTICE 'n'; RAISE WARNING 'w'; END $$");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A streamed result (libpq's single-row mode) gives the rows a stored one
// gives. Whatever needs the session before its last row has come (a
// statement, a commit, a rollback, the look at an idle session) reads the
// rest into the result, which goes on from the row it stood on; freed half
// read, its rows are read off the wire. Either way the session sends again,
// and the rows are never lost to libpq's quiet discarding of an unread
// result.
TEST_F(SrPgs, AStreamedResultReadsLikeAStoredOneAndWhatNeedsTheSessionFinishesIt) {
  c_->Exec("CREATE TABLE " + table_ + " (n integer, t char(5), m text)");
  c_->Exec("INSERT INTO " + table_ +
           " SELECT g, CASE WHEN g % 7 = 0 THEN NULL ELSE 'r' || g END, repeat('x', g % 700)"
           " FROM generate_series(1, 3000) g");
  c_->Commit();
  const std::string select = "SELECT * FROM " + table_ + " ORDER BY n";
  const Fields fields = *c_->GetStruct(table_);
  const auto line = [&](Statement& st) {
    return std::to_string(st.fieldGet(1, fields).asInt()) + "|" + st.fieldGet(2, fields).asText() + "|" +
           std::to_string(st.fieldGet(3, fields).asText().size());
  };
  const auto lines = [&](bool streamed) {
    std::vector<std::string> out;
    Statement st = c_->ExecuteStatement(select, {.streamRows = streamed});
    while (st.fetch() == rc::Ok) out.push_back(line(st));
    EXPECT_EQ(st.fetch(), rc::NoMoreRows) << "past the end stays at the end";
    return out;
  };
  const std::vector<std::string> stored = lines(false);
  ASSERT_EQ(stored.size(), 3000u);
  EXPECT_EQ(lines(true), stored);

  struct Ender {
    const char* what;
    std::function<void()> use;
  };
  const Ender enders[] = {
      {"a statement", [&] { EXPECT_EQ(first(*c_, "SELECT 41 + 1").asInt(), 42); }},
      {"a commit", [&] { EXPECT_EQ(c_->Commit(), 0); }},
      {"a rollback", [&] { EXPECT_EQ(c_->RollBack(), 0); }},
      {"the look at an idle session", [&] { EXPECT_FALSE(c_->lostWhileIdle()); }},
  };
  for (const Ender& ender : enders) {
    SCOPED_TRACE(ender.what);
    Statement st = c_->ExecuteStatement(select, {.streamRows = true});
    std::vector<std::string> read;
    for (int i = 0; i < 2 && st.fetch() == rc::Ok; ++i) read.push_back(line(st));
    ender.use();
    EXPECT_EQ(line(st), stored[1]) << "the row it stood on";
    while (st.fetch() == rc::Ok) read.push_back(line(st));
    EXPECT_EQ(read, stored);
    EXPECT_EQ(first(*c_, "SELECT count(*) FROM " + table_).asInt(), 3000);
  }
  {
    Statement st = c_->ExecuteStatement(select, {.streamRows = true});
    ASSERT_EQ(st.fetch(), rc::Ok);
  }
  EXPECT_EQ(first(*c_, "SELECT count(*) FROM " + table_).asInt(), 3000) << "freed half read";
}

// A stream the server broke off half-way (its backend terminated while it
// still had rows to send) ends in a failure, never in the end of the rows.
TEST_F(SrPgs, AStreamBrokenOffEndsInAFailureNotInTheEndOfTheRows) {
  constexpr long kRows = 200000;  // far more than the sockets hold
  Statement st = c_->ExecuteStatement(
      "SELECT g, repeat('x', 200) FROM generate_series(1, " + std::to_string(kRows) + ") g", {.streamRows = true});
  ASSERT_EQ(st.fetch(), rc::Ok);
  auto killer = open(server_, server_.password);
  EXPECT_TRUE(first(*killer, "SELECT pg_terminate_backend(" + std::to_string(c_->uSid) + ")").asLogical());
  killer->End();
  long rows = 1;
  int code = rc::Ok;
  while ((code = st.fetch()) == rc::Ok) ++rows;
  EXPECT_EQ(code, rc::NoResult);
  EXPECT_LT(rows, kRows);
  EXPECT_EQ(st.fetch(), rc::NoResult) << "and stays so";
  EXPECT_NE(c_->LastError().find("PGRES_FATAL_ERROR"), std::string::npos) << c_->LastError();
  EXPECT_TRUE(c_->sessionLost());
}

}  // namespace
}  // namespace vorel::sql
