// Statements that own their results, on both servers: a result read while
// other statements come and go on its connection (the change log among
// them), a statement sent while a streamed result still has rows on the
// wire, and a result ended half-read, which leaves the session and its open
// work as they were.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mysql/sr_mysql.hpp"
#include "source/sql/pgsql/sr_pgs.hpp"
#include "source/sql/sql_settings.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

class StatementDb : public ::testing::TestWithParam<test::DbKind> {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_OWN_DB(db_, GetParam());
    c_ = pg() ? std::shared_ptr<SR_CONNECTION>(std::make_shared<SR_PGS>())
              : std::shared_ptr<SR_CONNECTION>(std::make_shared<SR_MYSQL>());
    const test::DbServer& s = db_.server();
    ConnectArgs a;
    a.cConnect = "HST=" + s.host + ";PRT=" + std::to_string(s.port) + ";DTB=" + s.database + ";UID=" + s.user +
                 ";PWD=" + s.password;
    a.nTimeout = 5;
    c_->Connect(a);
    ASSERT_NE(c_->nSystemID, 0) << cwd_.read("sqlerror.log");
    // Work stays open until the commit, as in a registered connection.
    if (!pg()) c_->Exec("SET autocommit = 0");
    // 3000 rows, so that a streamed read has rows still on the wire; each
    // memo is JSON but row 3's.
    c_->Exec("CREATE TABLE st_t (n INT NOT NULL, m TEXT)");
    c_->Exec(pg() ? "INSERT INTO st_t SELECT g, CASE WHEN g = 3 THEN '{bad' ELSE '[' || g || ']' END "
                    "FROM generate_series(1, 3000) g"
                  : "INSERT INTO st_t SELECT seq, CASE WHEN seq = 3 THEN '{bad' ELSE CONCAT('[', seq, ']') END "
                    "FROM seq_1_to_3000");
    c_->Commit();
  }
  void TearDown() override {
    SR_SETSERIALIZEARRAYASJSON(Value(false));
    if (c_ && c_->nSystemID != 0) c_->End();
  }
  bool pg() const { return GetParam() == test::DbKind::PostgreSQL; }

  // The columns of the connection's current statement.
  Fields describe() {
    IniFieldsArgs a;
    a.reselect = false;
    return c_->IniFields(a).value_or(Fields{});
  }
  long long count() {
    Value out = Value::array();
    c_->Exec("SELECT COUNT(*) FROM st_t", true, true, &out);
    return out.at(1).at(1).asInt();
  }
  // The numbers a result gives from its current row on.
  static std::vector<long long> numbers(Statement& st, const Fields& fields, int limit = 1 << 30) {
    std::vector<long long> out;
    while (static_cast<int>(out.size()) < limit && st.fetch() == rc::Ok) out.push_back(st.fieldGet(1, fields).asInt());
    return out;
  }
  static std::vector<long long> range(long long from, long long to) {
    std::vector<long long> out;
    for (long long n = from; n <= to; ++n) out.push_back(n);
    return out;
  }

  test::TempCwd cwd_;
  test::TempDatabase db_;
  std::shared_ptr<SR_CONNECTION> c_;
  const std::string select_ = "SELECT n, m FROM st_t ORDER BY n";
};

TEST_P(StatementDb, AResultIsReadWhileOtherStatementsComeAndGoOnItsConnection) {
  Statement outer = c_->ExecuteStatement(select_);
  const Fields fields = describe();
  EXPECT_EQ(numbers(outer, fields, 1), range(1, 1));
  {
    Statement inner = c_->ExecuteStatement("SELECT n FROM st_t WHERE n > 2990 ORDER BY n DESC");
    const Fields innerFields = describe();
    EXPECT_EQ(numbers(inner, innerFields, 1), range(3000, 3000));
    c_->Exec("INSERT INTO st_t VALUES (3001, '[]')");
    EXPECT_EQ(count(), 3001);
    EXPECT_EQ(numbers(inner, innerFields, 2), (std::vector<long long>{2999, 2998}));
  }
  EXPECT_EQ(numbers(outer, fields), range(2, 3000)) << "the rows as the SELECT found them";
  EXPECT_EQ(outer.fetch(), rc::NoMoreRows);
}

// With the change log written after each statement through the connection
// itself, its INSERT comes between a statement and the reading of its rows.
TEST_P(StatementDb, TheChangeLogWrittenThroughTheSameConnectionLeavesTheRows) {
  c_->Exec("CREATE TABLE " + SR_DBQUALIFY("SR_MGMNTLOGCHG", c_->nSystemID) +
           " (SPID_ NUMERIC(12), WPID_ NUMERIC(12), TYPE_ CHAR(2), APPUSER_ CHAR(50), TIME_ CHAR(25), QUERY_ TEXT,"
           " CALLSTACK_ VARCHAR(1000), SITE_ CHAR(20), CONTROL_ CHAR(50), COST_ NUMERIC(12))");
  c_->Commit();
  c_->nLogMode = 110;  // after each statement, through the connection itself
  const std::string locking = "SELECT n FROM st_t WHERE n <= 5 ORDER BY n";
  // A row-lock SELECT ("03") is logged like a change.
  ASSERT_EQ(c_->Execute(locking, true, std::nullopt, "03"), rc::Ok);
  const Fields fields = describe();
  std::vector<long long> seen;
  while (c_->Fetch() == rc::Ok) seen.push_back(c_->FieldGet(1, fields, true).asInt());
  c_->FreeStatement();
  EXPECT_EQ(seen, range(1, 5));

  Statement st = c_->ExecuteStatement(locking, {.cType = "03"});
  EXPECT_EQ(numbers(st, fields), range(1, 5));
  st.free();
  c_->nLogMode = 0;
  Value logged = Value::array();
  c_->Exec("SELECT QUERY_ FROM " + SR_DBQUALIFY("SR_MGMNTLOGCHG", c_->nSystemID), true, true, &logged);
  EXPECT_EQ(logged.len(), 2u);
}

// Both servers hand a streamed result's rows over as they arrive. On MariaDB,
// until the last one has come the session can send nothing else, and a
// statement sent then is refused (the runtime error's rollback ends the
// stream and the open work). PostgreSQL first reads the rest of the rows
// into the result, so there it is sent and the result reads on.
TEST_P(StatementDb, AStatementSentWhileAStreamedResultHasRowsOnTheWire) {
  c_->Exec("INSERT INTO st_t VALUES (3001, '[]')");
  Statement st = c_->ExecuteStatement(select_, {.streamRows = true});
  const Fields fields = describe();
  EXPECT_EQ(numbers(st, fields, 2), range(1, 2));
  if (pg()) {
    EXPECT_EQ(count(), 3001);
    EXPECT_EQ(numbers(st, fields, 1), range(3, 3));
  } else {
    try {
      count();
      FAIL() << "sent while rows were on the wire";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.genCode, 99);
      EXPECT_NE(e.description.find("still coming from the server"), std::string::npos) << e.description;
      EXPECT_NE(e.description.find("Command : SELECT COUNT(*) FROM st_t"), std::string::npos) << e.description;
      EXPECT_NE(e.description.find("Streaming : " + select_), std::string::npos) << e.description;
    }
    EXPECT_NE(cwd_.read("sqlerror.log").find("still coming from the server"), std::string::npos);
    EXPECT_EQ(st.fetch(), rc::NoResult) << "the stream ended with the rollback";
    EXPECT_EQ(count(), 3000) << "the open work was rolled back";
  }
  // Read to its end, a streamed result holds nothing up, though its owner
  // still has it.
  Statement whole = c_->ExecuteStatement("SELECT n FROM st_t WHERE n <= 10 ORDER BY n", {.streamRows = true});
  EXPECT_EQ(numbers(whole, fields), range(1, 10));
  EXPECT_EQ(count(), pg() ? 3001 : 3000);
}

// However a result half read ends (its owner, an error of the caller, a row
// that cannot be converted), it is freed there and then, stored or
// streamed: no result is left current, the session sends again, and the work
// it had open is still open.
TEST_P(StatementDb, AResultEndedHalfReadLeavesTheSessionAndItsOpenWork) {
  struct Ender {
    const char* what;
    std::function<void(Statement&, const Fields&)> end;
  };
  const Ender enders[] = {
      {"its owner", [](Statement& st, const Fields&) { st.free(); }},
      {"an error of the caller",
       [](Statement&, const Fields&) { throw platform::Error(99, 0, "TEST", "between the read and the free"); }},
      {"a row that cannot be converted",
       [](Statement& st, const Fields& fields) {
         SR_SETSERIALIZEARRAYASJSON(Value(true));  // row 3's memo is no JSON
         ASSERT_EQ(st.fetch(), rc::Ok);
         st.getline(fields);
         ADD_FAILURE() << "row 3 read";
       }},
  };
  long long added = 0;
  for (const bool streamed : {false, true}) {
    for (const Ender& ender : enders) {
      SCOPED_TRACE(std::string(streamed ? "streamed, " : "stored, ") + ender.what);
      c_->Exec("INSERT INTO st_t VALUES (" + std::to_string(4000 + ++added) + ", '[]')");
      Fields fields;
      try {
        Statement st = c_->ExecuteStatement(select_, {.streamRows = streamed});
        fields = describe();
        ASSERT_EQ(numbers(st, fields, 2), range(1, 2));
        ender.end(st, fields);
      } catch (const platform::Error&) {
        // The statement was freed on the way out.
      }
      SR_SETSERIALIZEARRAYASJSON(Value(false));
      EXPECT_TRUE(c_->FieldGet(1, fields, true).isNil()) << "a row is still current";
      EXPECT_EQ(count(), 3000 + added);
    }
  }
  c_->RollBack();
  EXPECT_EQ(count(), 3000) << "the rows added were open work, not committed by any ending";
}

// A NULL reads as the empty value of its column; the statement still tells
// it from '' and 0, on a stored and on a streamed result, whichever read of
// the row comes first (a row read whole before its marks, as a page read
// does it, or not read at all, after a row that was).
TEST_P(StatementDb, NullsOfTheCurrentRowAreToldFromEmptyValues) {
  c_->Exec("CREATE TABLE st_n (k INT NOT NULL, c CHAR(4), q NUMERIC(6,2))");
  c_->Exec("INSERT INTO st_n VALUES (1, NULL, 0), (2, '', NULL), (3, 'x', 1), (4, 'y', NULL)");
  c_->Commit();
  for (const bool streamed : {false, true})
    for (const bool readEvenRows : {false, true}) {
      SCOPED_TRACE(std::string(streamed ? "streamed" : "stored") + (readEvenRows ? ", even rows read first" : ""));
      Statement st = c_->ExecuteStatement("SELECT k, c, q FROM st_n ORDER BY k", {.streamRows = streamed});
      Fields fields = describe();
      ASSERT_EQ(fields.size(), 3u);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i].position = static_cast<int>(i + 1);
        fields[i].nullable = i > 0;
      }
      std::vector<NullFlags> marks;
      platform::ArrayData line;
      for (int row = 0; st.fetch() == rc::Ok; ++row) {
        if (row == 1) {
          EXPECT_EQ(st.fieldGet(2, fields).asText().find_first_not_of(' '), std::string::npos) << "read as blank";
        }
        if (readEvenRows && row % 2 == 0) st.getlineInto(fields, true, line);
        NullFlags m;
        st.nullsInto(fields, m);
        marks.push_back(m);
        EXPECT_EQ(st.isNull(3), static_cast<bool>(m[2]));
      }
      EXPECT_EQ(marks, (std::vector<NullFlags>{
                           {false, true, false}, {false, false, true}, {false, false, false}, {false, false, true}}));
      EXPECT_FALSE(st.isNull(2)) << "past the last row";
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, StatementDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         test::paramName);

}  // namespace
}  // namespace vorel::sql
