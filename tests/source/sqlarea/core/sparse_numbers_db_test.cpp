// Record numbers with gaps, as a cluster of three nodes gives them (its
// auto-increment steps by three) and as rolled-back inserts leave them: the
// server numbers the rows 1, 4, 7, ... and the area's appends, moves over
// page boundaries, go-to and counts follow the numbers the server gave.

#include <gtest/gtest.h>

#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/text.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

using platform::FieldPut;
using platform::RecNo;
using platform::RecordNo;

constexpr int kStep = 3;

class SparseNumbers : public dbtest::AreaDb {
 protected:
  void SetUp() override {
    AreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    conn_->opts.lComments = false;
    // MariaDB numbers by the session's step, as each node of a cluster does;
    // PostgreSQL by the sequence's own.
    if (!pg()) conn_->Exec("SET SESSION auto_increment_increment = " + std::to_string(kStep), true);
    const std::string columns = "codigo CHAR(10) NULL, nome CHAR(30) NULL, sr_deleted CHAR(1) NOT NULL DEFAULT ' '";
    if (pg()) {
      exec("CREATE SEQUENCE m001_dbf_SQ START 1 INCREMENT " + std::to_string(kStep));
      exec("CREATE TABLE m001_dbf (" + columns +
           ", sr_recno NUMERIC(15,0) DEFAULT (nextval('m001_dbf_SQ')) NOT NULL UNIQUE)");
    } else {
      exec("CREATE TABLE m001_dbf (" + columns + ", sr_recno BIGINT NOT NULL UNIQUE AUTO_INCREMENT)");
    }
  }
  void TearDown() override {
    platform::dbCloseAll();
    platform::resetSettings();
    sql::resetSqlSettings();
    AreaDb::TearDown();
  }
  // n rows numbered by the server, code "K<number>"; every fifth marked deleted.
  void fill(int n) {
    for (int i = 0; i < n; ++i) {
      const long long number = 1 + static_cast<long long>(i) * kStep;
      exec("INSERT INTO m001_dbf (codigo, nome, sr_deleted) VALUES ('K" + std::to_string(number) + "', 'n', '" +
           (i % 5 == 4 ? "T" : " ") + "')");
    }
  }
  long long stored(const std::string& code) {
    Value out = Value::array();
    conn_->Exec("SELECT sr_recno FROM m001_dbf WHERE codigo = '" + code + "'", true, true, &out);
    return out.len() == 1 ? static_cast<long long>(out.at(1).at(1).asNumber()) : -1;
  }
  std::string code() { return platform::alltrim(platform::FieldGet(1).asText()); }
};

// A shared area reads the new number back; one in exclusive use (quick
// append) takes MySQL's insert id, which comes with the INSERT. Either way
// the area stands on the number the server gave, and a change made after
// the INSERT reaches that row. On PostgreSQL an exclusive area still counts
// on the table's own sequence stepping by one, as table creation makes it:
// reading the number back there would take a RETURNING clause on every
// INSERT.
TEST_P(SparseNumbers, AnAppendedRecordStandsOnTheNumberTheServerGaveIt) {
  fill(2);
  for (const bool shared : {true, false}) {
    if (!shared && pg()) continue;
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001_dbf", "", shared));
    for (const std::string c : {"A", "B"}) {
      const std::string mine = c + (shared ? "s" : "x");
      platform::dbAppend();
      FieldPut(1, Value(mine));
      platform::dbCommit();
      EXPECT_EQ(static_cast<long long>(RecNo()), stored(mine));
      FieldPut(2, Value("changed"));
      platform::dbCommit();
      Value out = Value::array();
      conn_->Exec("SELECT nome FROM m001_dbf WHERE codigo = '" + mine + "'", true, true, &out);
      ASSERT_EQ(out.len(), 1u);
      EXPECT_EQ(platform::alltrim(out.at(1).at(1).asText()), "changed");
      EXPECT_EQ(static_cast<long long>(platform::LastRec()), stored(mine)) << "the highest number";
    }
    platform::dbCloseArea();
  }
}

// Pages of five rows over numbers 1, 4, ..., 58 with every fifth deleted:
// the moves and counts go by the numbers there are, never by number + 1.
TEST_P(SparseNumbers, MovesAndCountsFollowTheNumbersThereAre) {
  constexpr int kRows = 20;
  fill(kRows);
  sql::SR_FETCHSIZE(Value(5));
  platform::setSetting(platform::Set::Deleted, Value(true));
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001_dbf", "", true));
  const long long last = 1 + (kRows - 1) * kStep;  // 58, deleted
  std::vector<long long> live;
  for (int i = 0; i < kRows; ++i)
    if (i % 5 != 4) live.push_back(1 + static_cast<long long>(i) * kStep);

  EXPECT_EQ(static_cast<long long>(platform::LastRec()), last);
  EXPECT_EQ(static_cast<long long>(platform::RecCount()), last);

  platform::dbGoTop();
  std::vector<long long> forward;
  while (!platform::Eof()) {
    forward.push_back(static_cast<long long>(RecNo()));
    EXPECT_EQ(code(), "K" + std::to_string(forward.back()));
    platform::dbSkip(1);
  }
  EXPECT_EQ(forward, live);
  EXPECT_EQ(static_cast<long long>(RecNo()), last + 1) << "the phantom record is past the highest number";

  platform::dbGoBottom();
  std::vector<long long> backward;
  while (!platform::Bof()) {
    backward.insert(backward.begin(), static_cast<long long>(RecNo()));
    platform::dbSkip(-1);
  }
  EXPECT_EQ(backward, live);

  // Long skips both ways, across several pages.
  platform::dbGoTop();
  platform::dbSkip(9);
  EXPECT_EQ(static_cast<long long>(RecNo()), live[9]);
  platform::dbSkip(-7);
  EXPECT_EQ(static_cast<long long>(RecNo()), live[2]);
  platform::dbSkip(100);
  EXPECT_TRUE(platform::Eof());

  // Go-to: a number there is, one in a gap, one past the end, a deleted one.
  struct Case {
    long long number;
    bool there;
  };
  for (const Case c : {Case{31, true}, Case{32, false}, Case{last + kStep, false}, Case{13, true}}) {
    SCOPED_TRACE(c.number);
    platform::dbGoto(static_cast<RecordNo>(c.number));
    EXPECT_EQ(platform::Eof(), !c.there);
    EXPECT_EQ(static_cast<long long>(RecNo()), c.there ? c.number : last + 1);
    if (c.there) {
      EXPECT_EQ(code(), "K" + std::to_string(c.number));
    }
  }
  platform::dbGoto(13);
  EXPECT_TRUE(platform::Deleted()) << "go-to reaches a deleted record; skips pass it";
  platform::dbSkip(1);
  EXPECT_EQ(static_cast<long long>(RecNo()), 16);
}

INSTANTIATE_TEST_SUITE_P(Servers, SparseNumbers,
                         ::testing::Values(vorel::test::DbKind::PostgreSQL, vorel::test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
