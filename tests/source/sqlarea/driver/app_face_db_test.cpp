// The face the transfer runs use: a record transaction that a second
// session sees only once committed, that rolls back what it was left with,
// and that runs a record again only while the server refuses it for a
// conflict; and the live-row count beside it.

#include <gtest/gtest.h>

#include "source/sqlarea/driver/app_face.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

class AppFaceDb : public dbtest::DriverAreaDb {
 protected:
  bool withCatalogue() const override { return true; }

  // A new empty table as the export makes one, open in a new area.
  void create() {
    platform::dbCreate("face", Value::array({dbtest::field("NAME", "C", 10, 0)}), "SQLAREA", true, "face", {},
                       conn_->nID, true);
  }

  // Appends a row named `name` to the current area in `record` and sends
  // it; answers its record number.
  static long long writeRow(RecordTransaction& record, const std::string& name) {
    platform::WorkArea& area = *platform::currentArea();
    area.append(true);
    area.putValue(1, Value(name));
    record.write(area);
    return static_cast<long long>(area.recno());
  }
};

TEST_P(AppFaceDb, ACommittedRecordCountsAndOneLeftUncommittedIsRolledBack) {
  create();
  platform::WorkArea& area = *platform::currentArea();
  sql::SR_CONNECTION& other = otherSession();
  EXPECT_EQ(liveRowCount(area), 0);

  long long kept = 0;
  {
    RecordTransaction record(conn_->nID);
    kept = writeRow(record, "KEPT");
    record.commit("TEST");
  }
  EXPECT_EQ(conn_->nTransacCount, 0);
  EXPECT_EQ(rowPresent(other, area, kept), true);
  EXPECT_EQ(liveRowCount(area), 1);

  long long left = 0;
  {
    RecordTransaction record(conn_->nID);
    left = writeRow(record, "LEFT");
    EXPECT_EQ(conn_->nTransacCount, 1) << "the record holds a transaction level";
    EXPECT_EQ(liveRowCount(area), 2) << "its own session sees the row";
  }
  EXPECT_EQ(conn_->nTransacCount, 0);
  EXPECT_EQ(liveRowCount(area), 1);
  EXPECT_EQ(rowPresent(other, area, left), false) << "a record left uncommitted is rolled back";
  EXPECT_EQ(rowPresent(other, area, 0), std::nullopt) << "no row has number 0";
}

TEST_P(AppFaceDb, ARecordRunsAgainInANewTransactionOnlyWhileRefusedForAConflict) {
  create();
  struct Case {
    int refusals;  // tries the server refuses in a row
    int tries;     // the tries the record gets
  };
  for (const Case& c : {Case{0, 1}, Case{2, 3}, Case{sql::kConflictTries, sql::kConflictTries}}) {
    int began = 0;
    const int tries = RecordTransaction::run(conn_->nID, [&](RecordTransaction& record, int attempt) {
      EXPECT_EQ(attempt, began + 1);
      EXPECT_EQ(conn_->nTransacCount, 1) << "each try has a transaction of its own";
      ++began;
      writeRow(record, "TRY" + std::to_string(attempt));
      const bool refused = attempt <= c.refusals;
      if (refused)
        record.rollBack();
      else
        record.commit("TEST");
      return refused;
    });
    EXPECT_EQ(tries, c.tries) << c.refusals << " refusals";
    EXPECT_EQ(began, c.tries);
    EXPECT_EQ(conn_->nTransacCount, 0);
  }
  // The first two cases land once each; the last is refused to its end.
  EXPECT_EQ(liveRowCount(*platform::currentArea()), 2);
}

INSTANTIATE_TEST_SUITE_P(Servers, AppFaceDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
