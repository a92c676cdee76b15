// The export's record writer on both servers: records settle in the order
// they went, never more of them in flight than the window holds, a refused
// one costs only itself, a failure that is not the record's own leaves no
// record after it in the table, and the session is left as the connection
// keeps it.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/value/text.hpp"
#include "source/sqlarea/driver/app_face.hpp"
#include "source/sqlarea/driver/record_writer.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

using Kind = RecordOutcome::Kind;

class RecordWriterDb : public dbtest::DriverAreaDb {
 protected:
  bool withCatalogue() const override { return true; }

  // A new empty table as the export makes one, open in a new area.
  void create() {
    platform::dbCreate("face", Value::array({dbtest::field("NAME", "C", 10, 0)}), "SQLAREA", true, "face", {},
                       conn_->nID, true);
  }

  // A writer of records whose one field goes into NAME; record n is
  // names[n - 1], read again from there.
  std::unique_ptr<RecordWriter> writer(const std::vector<std::string>& names, const sql::PipelineWindow& window = {}) {
    return std::make_unique<RecordWriter>(
        conn_->nID, *platform::currentArea(), std::vector<std::size_t>{0, 1}, std::vector<std::string>{"", "NAME"},
        "TEST", [names](long long n, std::vector<Value>& into) { into[1] = Value(names[n - 1]); }, nullptr, window);
  }
  static std::vector<Value> row(const std::string& name) { return {Value(), Value(name)}; }

  // Writes names[0], names[1], ... as records 1, 2, ... and settles them;
  // answers "n written", "n refused" or "n stopped" for each outcome, in the
  // order they came. No record is written after a stop, as the run ends.
  static std::vector<std::string> writeAll(RecordWriter& w, const std::vector<std::string>& names,
                                           std::vector<RecordOutcome>* kept = nullptr) {
    std::vector<std::string> out;
    bool stopped = false;
    const auto note = [&](const std::vector<RecordOutcome>& outcomes) {
      for (const RecordOutcome& o : outcomes) {
        out.push_back(std::to_string(o.record) + (o.kind == Kind::Written   ? " written"
                                                  : o.kind == Kind::Refused ? " refused"
                                                                            : " stopped"));
        stopped = stopped || o.kind == Kind::Stopped;
        if (kept) kept->push_back(o);
      }
    };
    for (std::size_t i = 0; i < names.size() && !stopped; ++i)
      note(w.write(static_cast<long long>(i + 1), row(names[i])));
    if (!stopped) note(w.finish());
    return out;
  }

  // The table's names in the order of their record numbers, as another
  // session sees them.
  std::vector<std::string> tableNames(sql::SR_CONNECTION& other) {
    Value rows = Value::array();
    other.Exec("SELECT " + q("name") + " FROM " + q("face") + " ORDER BY " + q("sr_recno"), true, true, &rows);
    other.Commit();
    std::vector<std::string> out;
    for (std::size_t i = 1; i <= rows.len(); ++i) out.push_back(platform::alltrim(rows.at(i).at(1).asText()));
    return out;
  }

  std::string insertOf(const std::string& name) const {
    return "INSERT INTO " + q("face") + " ( " + q("name") + ", " + q("sr_deleted") + " ) VALUES ( " +
           (pg() ? "E'" : "'") + name + "', ' ' )" + (pg() ? " RETURNING " + q("sr_recno") : std::string());
  }
};

// What goes out, and in which order: PostgreSQL sends each record as its
// own transaction at once (BEGIN, the INSERT asking for its number through
// the statement made for the table first, COMMIT, with no sync point
// between records); MariaDB in batches of half the
// window under automatic commit, the next batch sent as the first one's
// answers are read. Settling a written record sends nothing; no other
// statement comes between them; a record's outcome comes once at most the
// window's records were sent after it.
TEST_P(RecordWriterDb, RecordsSettleInTheOrderSentWithNoMoreInFlightThanTheWindow) {
  create();
  const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F", "G"};
  constexpr std::size_t kWindow = 4;
  const std::size_t from = mark();
  std::vector<long long> settled;
  std::vector<std::string> since;
  {
    const auto w = writer(names, {kWindow, std::size_t{1} << 20});
    ASSERT_TRUE(w->pipelined());
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (const RecordOutcome& o : w->write(static_cast<long long>(i + 1), row(names[i]))) {
        EXPECT_EQ(o.kind, Kind::Written) << o.record;
        settled.push_back(o.record);
      }
      EXPECT_LE(i + 1 - settled.size(), kWindow) << "records in flight after record " << i + 1;
    }
    for (const RecordOutcome& o : w->finish()) settled.push_back(o.record);
    since = sentSince(from);
  }
  EXPECT_EQ(settled, (std::vector<long long>{1, 2, 3, 4, 5, 6, 7}));

  std::vector<std::string> expected;
  if (pg()) {
    // The INSERT is made once for the table and sent with each record's
    // values; the traces show each record's own text.
    expected.push_back("PREPARE vorel_insert_1 AS INSERT INTO " + q("face") + " ( " + q("name") + ", " +
                       q("sr_deleted") + " ) VALUES ( $1, $2 ) RETURNING " + q("sr_recno"));
    for (const std::string& name : names) expected.insert(expected.end(), {"BEGIN", insertOf(name), "COMMIT"});
  } else {
    for (std::size_t i = 0; i < names.size(); i += kWindow / 2) {
      expected.push_back("SET autocommit=1");
      for (std::size_t k = i; k < std::min(names.size(), i + kWindow / 2); ++k) expected.push_back(insertOf(names[k]));
      expected.push_back("SET autocommit=0");
    }
  }
  const auto first = std::find(since.begin(), since.end(), expected.front());
  ASSERT_NE(first, since.end());
  EXPECT_EQ(std::vector<std::string>(first, since.end()), expected);
  EXPECT_EQ(tableNames(otherSession()), names);
}

// A record refused for its own values costs only itself: the records sent
// behind it are written all the same, once each and in their order (the
// server skipped them after the refusal; they went again), with the numbers
// the database gave them.
TEST_P(RecordWriterDb, ARefusedRecordCostsOnlyItselfAndTheRecordsBehindItKeepTheirOrder) {
  create();
  exec("CREATE UNIQUE INDEX face_name ON face (NAME)");
  sql::SR_CONNECTION& other = otherSession();
  const std::vector<std::string> names = {"A", "B", "A", "C", "D"};  // the third repeats the first
  std::vector<RecordOutcome> outcomes;
  {
    const auto w = writer(names);
    ASSERT_TRUE(w->pipelined());
    EXPECT_EQ(writeAll(*w, names, &outcomes),
              (std::vector<std::string>{"1 written", "2 written", "3 refused", "4 written", "5 written"}));
  }
  ASSERT_EQ(outcomes.size(), 5u);
  EXPECT_EQ(outcomes[2].refusal, RecordOutcome::Refusal::Duplicate);
  ASSERT_TRUE(outcomes[2].error);
  EXPECT_NE(outcomes[2].error->description.find("INSERT INTO"), std::string::npos) << "the refused statement is named";
  EXPECT_EQ(conn_->nTransacCount, 0);
  EXPECT_EQ(tableNames(other), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(liveRowCount(*platform::currentArea()), 4);
}

// A failure that is not the record's own (the server's disk full, here a
// trigger's error for one record) stops at its record, and no record sent
// after it stays in the table: whoever goes on from the record named writes
// each record once.
TEST_P(RecordWriterDb, AFailureThatIsNotTheRecordsOwnLeavesNoRecordAfterItInTheTable) {
  create();
  if (pg()) {
    exec(
        "CREATE FUNCTION refuse_f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.name = 'C' THEN RAISE "
        "EXCEPTION 'No space left on device' USING ERRCODE = 'disk_full'; END IF; RETURN NEW; END $$");
    exec("CREATE TRIGGER refuse_t BEFORE INSERT ON face FOR EACH ROW EXECUTE FUNCTION refuse_f()");
  } else {
    exec(
        "CREATE TRIGGER refuse_t BEFORE INSERT ON face FOR EACH ROW IF NEW.name = 'C' THEN SIGNAL SQLSTATE "
        "'HY000' SET MESSAGE_TEXT = 'The table is full', MYSQL_ERRNO = 1114; END IF");
  }
  sql::SR_CONNECTION& other = otherSession();
  const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F"};
  std::vector<RecordOutcome> outcomes;
  {
    const auto w = writer(names);
    ASSERT_TRUE(w->pipelined());
    EXPECT_EQ(writeAll(*w, names, &outcomes), (std::vector<std::string>{"1 written", "2 written", "3 stopped"}));
  }
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[2].stop, RecordOutcome::Stop::Server);
  EXPECT_EQ(tableNames(other), (std::vector<std::string>{"A", "B"}));
}

// Whatever the window met, the session is left as the connection keeps it:
// a record written alone after it waits for its commit and is rolled back
// without one. A refusal at either end of a batch is where a batch under
// automatic commit would stop short of setting the session's mode back.
TEST_P(RecordWriterDb, AWindowLeavesTheSessionsTransactionsAsTheyWere) {
  create();
  exec("CREATE UNIQUE INDEX face_name ON face (NAME)");
  platform::WorkArea& area = *platform::currentArea();
  sql::SR_CONNECTION& other = otherSession();
  const auto writeAlone = [&](RecordTransaction& record, const std::string& name) {
    area.append(true);
    area.putValue(1, Value(name));
    record.write(area);
    return static_cast<long long>(area.recno());
  };
  {
    RecordTransaction record(conn_->nID);
    writeAlone(record, "B");
    record.commit("TEST");
  }
  struct Case {
    const char* what;
    std::vector<std::string> names;  // "B" is in the table already
    std::vector<std::string> outcomes;
  };
  const Case cases[] = {
      {"all written", {"A", "C"}, {"1 written", "2 written"}},
      {"the last refused", {"D", "B"}, {"1 written", "2 refused"}},
      {"the first refused", {"B", "E"}, {"1 refused", "2 written"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const auto w = writer(c.names);
      ASSERT_TRUE(w->pipelined());
      EXPECT_EQ(writeAll(*w, c.names), c.outcomes);
    }
    long long left = 0;
    {
      RecordTransaction record(conn_->nID);
      left = writeAlone(record, "Z" + std::to_string(++n));
    }
    EXPECT_EQ(rowPresent(other, area, left), false) << "a record never committed stays out";
  }
  EXPECT_EQ(liveRowCount(area), 5);
}

#ifndef NDEBUG
// The window's records are the only statements on the connection until
// they are settled: another one sent among them would have to wait for
// every answer, and nothing would tell. The test build stops there.
TEST_P(RecordWriterDb, AStatementAmongTheRecordsOfAWindowStopsTheTestBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  create();
  if (pg()) {
    // The first record's answer is slow to come, so that it is still in
    // flight when the statement goes.
    exec(
        "CREATE FUNCTION slow_f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.3); RETURN NEW; "
        "END $$");
    exec("CREATE TRIGGER slow_t BEFORE INSERT ON face FOR EACH ROW EXECUTE FUNCTION slow_f()");
  }
  const std::vector<std::string> names = {"A", "B"};
  EXPECT_DEATH(
      {
        const auto w = writer(names);
        w->write(1, row("A"));
        conn_->Exec("SELECT 1", true);
        w->write(2, row("B"));
      },
      "no statement runs on the connection between units of a pipeline");
}
#endif

INSTANTIATE_TEST_SUITE_P(Servers, RecordWriterDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
