// The face the transfer runs use: a record transaction that a second
// session sees only once committed, that rolls back what it was left with,
// and that runs a record again only while the server refuses it for a
// conflict; and the live-row count beside it.

#include <gtest/gtest.h>

#include <algorithm>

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

// Records sent without waiting settle in the order sent, each as a record
// written alone: the written ones committed with the numbers the database
// gave them, the refused one raising its own refusal, and the ones sent
// after it in the same window written all the same.
TEST_P(AppFaceDb, PipelinedRecordsSettleInOrderAndARefusedOneCostsOnlyItself) {
  create();
  exec("CREATE UNIQUE INDEX face_name ON face (NAME)");
  platform::WorkArea& area = *platform::currentArea();
  sql::SR_CONNECTION& other = otherSession();
  RecordPipeline pipeline(conn_->nID, area);
  ASSERT_TRUE(pipeline.open());
  const std::vector<std::string> names = {"A", "B", "A", "C", "D"};  // the third repeats the first
  const std::size_t from = mark();
  for (std::size_t i = 0; i < names.size(); ++i) {
    area.append(true);
    area.putValue(1, Value(names[i]));
    pipeline.send(static_cast<long long>(i + 1));
  }
  std::vector<std::string> outcomes;
  std::vector<long long> numbers;
  while (!pipeline.empty()) {
    const std::string tag = std::to_string(pipeline.oldest());
    RecordTransaction::run(conn_->nID, [&](RecordTransaction& record, int) {
      RecordPipeline::Sent sent;
      try {
        pipeline.settle(record, "TEST", sent);
        outcomes.push_back(tag + " written");
        numbers.push_back(sent.number);
      } catch (const platform::Error& e) {
        outcomes.push_back(tag + " refused");
        EXPECT_EQ(record.connection()->lastFailure(), sql::FailureKind::DuplicateKey) << e.description;
        EXPECT_NE(e.description.find("INSERT INTO"), std::string::npos) << "the refused statement is named";
        EXPECT_FALSE(record.sessionLost());
        record.rollBack();
      }
      return false;
    });
  }
  EXPECT_EQ(outcomes, (std::vector<std::string>{"1 written", "2 written", "3 refused", "4 written", "5 written"}));
  EXPECT_EQ(conn_->nTransacCount, 0);
  ASSERT_EQ(numbers.size(), 4u);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(rowPresent(other, area, numbers[i]), true) << numbers[i];
    if (i > 0) {
      EXPECT_GT(numbers[i], numbers[i - 1]);
    }
  }
  EXPECT_EQ(liveRowCount(area), 4);

  // What went out before any answer was read: PostgreSQL's INSERTs one after
  // another, each asking for its number (its commit is the sync point after
  // it); MariaDB's as one batch under automatic commit, so that each INSERT
  // commits itself, the session's own mode set again at its end.
  std::vector<std::string> sent;
  const std::vector<std::string> since = sentSince(from);
  auto first =
      std::find_if(since.begin(), since.end(), [](const std::string& l) { return l.starts_with("INSERT INTO"); });
  ASSERT_NE(first, since.end());
  if (!pg()) {
    ASSERT_NE(first, since.begin());
    --first;
  }
  const std::size_t batch = pg() ? names.size() : names.size() + 2;
  for (auto it = first; it != since.end() && sent.size() < batch; ++it) sent.push_back(*it);
  ASSERT_EQ(sent.size(), batch);
  std::vector<std::string> expected;
  if (!pg()) expected.push_back("SET autocommit=1");
  for (const std::string& name : names)
    expected.push_back("INSERT INTO " + q("face") + " ( " + q("name") + ", " + q("sr_deleted") + " ) VALUES ( " +
                       (pg() ? "E'" : "'") + name + "', ' ' )" +
                       (pg() ? " RETURNING " + q("sr_recno") : std::string()));
  if (!pg()) expected.push_back("SET autocommit=0");
  EXPECT_EQ(sent, expected);
}

// Whatever the window met, the session is left as the connection keeps it:
// a record written alone after it waits for its commit and is rolled back
// without one. A refusal at either end of a batch is where a batch under
// automatic commit would stop short of setting the session's mode back.
TEST_P(AppFaceDb, APipelineLeavesTheSessionsTransactionsAsTheyWere) {
  create();
  exec("CREATE UNIQUE INDEX face_name ON face (NAME)");
  platform::WorkArea& area = *platform::currentArea();
  sql::SR_CONNECTION& other = otherSession();
  {
    RecordTransaction record(conn_->nID);
    writeRow(record, "B");
    record.commit("TEST");
  }
  struct Case {
    const char* what;
    std::vector<std::string> names;  // "B" is in the table already
    std::vector<bool> written;
  };
  const Case cases[] = {
      {"all written", {"A", "C"}, {true, true}},
      {"the last refused", {"D", "B"}, {true, false}},
      {"the first refused", {"B", "E"}, {false, true}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> written;
    {
      RecordPipeline pipeline(conn_->nID, area);
      ASSERT_TRUE(pipeline.open());
      for (std::size_t i = 0; i < c.names.size(); ++i) {
        area.append(true);
        area.putValue(1, Value(c.names[i]));
        pipeline.send(static_cast<long long>(i + 1));
      }
      while (!pipeline.empty()) {
        RecordTransaction::run(conn_->nID, [&](RecordTransaction& record, int) {
          RecordPipeline::Sent sent;
          try {
            pipeline.settle(record, "TEST", sent);
            written.push_back(true);
          } catch (const platform::Error&) {
            written.push_back(false);
            EXPECT_FALSE(record.sessionLost());
            record.rollBack();
          }
          return false;
        });
      }
    }
    EXPECT_EQ(written, c.written);
    long long left = 0;
    {
      RecordTransaction record(conn_->nID);
      left = writeRow(record, "Z" + std::to_string(++n));
    }
    EXPECT_EQ(rowPresent(other, area, left), false) << "a record never committed stays out";
  }
  EXPECT_EQ(liveRowCount(area), 5);
}

INSTANTIATE_TEST_SUITE_P(Servers, AppFaceDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
