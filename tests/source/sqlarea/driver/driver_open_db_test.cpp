// A SQL table opened through the table engine: the first interaction goes
// to the top, and a new record counts while it is pending.

#include <gtest/gtest.h>

#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/text.hpp"
#include "source/sqlarea/driver/area_functions.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

class DriverOpenDb : public dbtest::AreaDb {
 protected:
  void TearDown() override {
    platform::dbCloseAll();
    AreaDb::TearDown();
  }
  SR_WORKAREA& object() {
    auto* record = dynamic_cast<SqlWorkAreaRecord*>(platform::currentArea());
    if (!record || !record->object()) throw std::runtime_error("no SQL area");
    return *record->object();
  }
};

TEST_P(DriverOpenDb, FirstInteractionGoesToTheTopAndAPendingAppendCounts) {
  makeTable("goods");
  exec(
      "INSERT INTO goods (NAME, QTY, SR_RECNO, SR_DELETED) VALUES ('B', 2, 5, ' '), ('A', 1, 3, ' '), "
      "('C', 3, 9, ' ')");
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "goods", "", true));
  // The open left the area on the phantom record; the first question moves.
  EXPECT_EQ(platform::RecNo(), 3);
  EXPECT_FALSE(platform::Eof());
  EXPECT_EQ(platform::alltrim(platform::FieldGet(1).asText()), "A");
  EXPECT_EQ(platform::RecCount(), 9) << "the highest record number, not the row count";

  // A new record pending (appended, not yet written) is a record and counts
  // one above the highest. The append itself needs the next record number,
  // which comes with record writing; here the area is put in the state the
  // append leaves.
  SR_WORKAREA& a = object();
  a.position.toPhantom(a.aInfo.INFO_LAST_RECNO + 1);
  a.aInfo.INFO_APPENDING = true;
  a.aInfo.INFO_HOT = true;
  EXPECT_FALSE(platform::Eof());
  EXPECT_EQ(platform::RecCount(), 10);
  // Appending but not changed yet, or changed but not new: the plain answers.
  a.aInfo.INFO_HOT = false;
  EXPECT_TRUE(platform::Eof());
  EXPECT_EQ(platform::RecCount(), 9);
  a.aInfo.INFO_APPENDING = false;
  a.aInfo.INFO_HOT = true;
  EXPECT_EQ(platform::RecCount(), 9);
  a.aInfo.INFO_HOT = false;
  EXPECT_EQ(platform::RecCount(), 9);
}

TEST_P(DriverOpenDb, AnEmptyTableStandsAtBothEnds) {
  makeTable("empty");
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "empty", "", true));
  EXPECT_EQ(platform::RecNo(), 1);
  EXPECT_TRUE(platform::Eof());
  EXPECT_TRUE(platform::Bof());
  EXPECT_EQ(platform::RecCount(), 0);
}

TEST_P(DriverOpenDb, InfoAnswersTheFileNameTheOpenReceived) {
  makeTable("m001");
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001", "", true));
  Value name;
  ASSERT_TRUE(platform::currentArea()->info(10, name));
  EXPECT_EQ(name.asText(), "m001");
  EXPECT_EQ(object().cFileName, "M001");
}

TEST_P(DriverOpenDb, SetCurrentFoundReachesTheEngineAndTheArea) {
  makeTable("m002");
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m002", "", true));
  ASSERT_FALSE(platform::Found());
  SR_SETCURRENTFOUND(Value(true));
  EXPECT_TRUE(object().position.INFO_FOUND());
  EXPECT_TRUE(platform::Found());
  SR_SETCURRENTFOUND(Value(0));  // not a logical: nothing changes
  EXPECT_TRUE(platform::Found());
  SR_SETCURRENTFOUND(Value(false));
  EXPECT_FALSE(platform::Found());
}

INSTANTIATE_TEST_SUITE_P(Servers, DriverOpenDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
