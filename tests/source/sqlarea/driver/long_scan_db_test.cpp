// Long scans through the table engine while other things happen on the same
// session: a second area's walk, its writes and appends, a seek, a commit
// after another session's change, a lost session, a pause longer than the
// server waits for a reader. Every row comes in its place and as the table
// holds it when the page is read; a long scan reads its pages several to a
// statement, and what it takes from those rows must be what a page
// statement of its own would have read.

#include <chrono>
#include <regex>
#include <thread>

#include "platform/settings/settings.hpp"
#include "source/sql/sql_settings.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

using Recnos = std::vector<long long>;

constexpr int kRows = 3000;

// A row as a walk meets it: record number, NAME, QTY.
struct Seen {
  long long recno = 0;
  std::string name;
  double qty = 0;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& s) { return o << s.recno << " '" << s.name << "' " << s.qty; }

Seen here() {
  return {static_cast<long long>(platform::RecNo()), platform::FieldGetByName("NAME").asText(),
          platform::FieldGetByName("QTY").numberOr(0)};
}

class LongScanDb : public dbtest::DriverAreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void SetUp() override {
    DriverAreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fill(6, kRows);
  }
  void TearDown() override {
    platform::dbCloseAll();
    platform::resetSettings();
    sql::resetSqlSettings();
    DriverAreaDb::TearDown();
  }

  // Rows first..last after the fixture's five: names that tie, differ only
  // in letter case or trailing blanks, are empty or NULL; amounts with
  // NULLs, zeros and negatives; every ninth row deleted.
  void fill(int first, int last) {
    const std::string g = pg() ? "g" : "CAST(seq AS SIGNED)";
    const std::string from =
        pg() ? " FROM generate_series(" + std::to_string(first) + ", " + std::to_string(last) + ") g"
             : " FROM seq_" + std::to_string(first) + "_to_" + std::to_string(last);
    const std::string k = pg() ? "'K' || (g % 40)" : "CONCAT('K', seq % 40)";
    exec("INSERT INTO stock (NAME, QTY, SR_RECNO, SR_DELETED) SELECT CASE " + g + " % 8 WHEN 0 THEN NULL WHEN 1 " +
         "THEN 'abc' WHEN 2 THEN 'ABC' WHEN 3 THEN 'ab' WHEN 4 THEN '' WHEN 5 THEN 'ab c' ELSE " + k + " END, " +
         "CASE WHEN " + g + " % 11 = 0 THEN NULL ELSE " + g + " % 13 END - 6, " + g + ", CASE WHEN " + g +
         " % 9 = 0 THEN 'T' ELSE ' ' END" + from);
  }

  // The rows of a whole walk of the current area.
  static std::vector<Seen> walkRows(bool forward) {
    std::vector<Seen> out;
    if (forward)
      for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) out.push_back(here());
    else
      for (platform::dbGoBottom(); !platform::Bof(); platform::dbSkip(-1)) out.push_back(here());
    return out;
  }

  // Statements the session has sent (every trace line is one).
  std::size_t statementsSent() const { return conn_->statementSerial(); }

  // Moves to the row n steps after the top of the current order.
  static void skipFromTop(long long n) {
    platform::dbGoTop();
    for (long long i = 0; i < n; ++i) platform::dbSkip(1);
  }
};

// The rows a long walk takes from a statement's later pages are the rows
// page statements of their own give: with ties, case and blank variants,
// NULL and empty keys, deleted rows shown and hidden, in each direction.
// A statement sent between any two moves makes every page read its own.
TEST_P(LongScanDb, RowsReadAheadAreTheRowsOfThePagesOwnStatements) {
  use("T");
  platform::OrdCreate("stock_x", "01", "NAME");
  platform::OrdCreate("stock_x", "02", "QTY");
  platform::OrdSetFocus(Value(0));
  walkRows(true);  // the columns the walks read are in the select list from here on
  for (const bool hideDeleted : {false, true}) {
    platform::setSetting(platform::Set::Deleted, Value(hideDeleted));
    for (const int order : {0, 1, 2}) {
      platform::OrdSetFocus(Value(order));
      for (const bool forward : {true, false}) {
        SCOPED_TRACE("order " + std::to_string(order) + (forward ? " forward" : " backward") +
                     (hideDeleted ? ", deleted hidden" : ""));
        const std::size_t before = statementsSent();
        const std::vector<Seen> walked = walkRows(forward);
        const std::size_t sent = statementsSent() - before;

        std::vector<Seen> ownPages;
        platform::dbGoTop();  // leaves the ring: the walk below starts over
        if (forward)
          for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) {
            ownPages.push_back(here());
            conn_->Exec("SELECT 1", true);
          }
        else
          for (platform::dbGoBottom(); !platform::Bof(); platform::dbSkip(-1)) {
            ownPages.push_back(here());
            conn_->Exec("SELECT 1", true);
          }
        ASSERT_EQ(walked.size(), hideDeleted ? kRows - kRows / 9 : kRows);
        EXPECT_EQ(walked, ownPages);
        // A go-top or go-bottom and pages of 100, 430 and 500; the rest is
        // asked for in one statement of several pages.
        EXPECT_LE(sent, 5u);
      }
    }
  }
}

// Two areas walk the same table on one session, a row at a time in turn,
// one in natural order forward, the other by NAME backward: each page
// statement of one takes the other's rows waiting away.
TEST_P(LongScanDb, TwoAreasOnOneSessionWalkInTurn) {
  use("A");
  const std::vector<Seen> natural = walkRows(true);
  use("B");
  platform::OrdCreate("stock_x", "01", "NAME");
  const std::vector<Seen> byName = walkRows(false);
  ASSERT_EQ(natural.size(), static_cast<std::size_t>(kRows));

  std::vector<Seen> a, b;
  platform::dbSelectArea("A");
  platform::dbGoTop();
  platform::dbSelectArea("B");
  platform::dbGoBottom();
  for (bool aDone = false, bDone = false; !(aDone && bDone);) {
    platform::dbSelectArea("A");
    if (!(aDone = platform::Eof())) {
      a.push_back(here());
      platform::dbSkip(1);
    }
    platform::dbSelectArea("B");
    if (!(bDone = platform::Bof())) {
      b.push_back(here());
      platform::dbSkip(-1);
    }
  }
  EXPECT_EQ(a, natural);
  EXPECT_EQ(b, byName);
}

// Writes on the session reach a walk past rows it had already asked for:
// another area's change of a row ahead, its append, and a seek of the
// walking area itself.
TEST_P(LongScanDb, WritesAndSeeksOnTheSessionReachAWalkPastItsReadAhead) {
  // Appends number their rows as in a table the program creates.
  if (pg()) {
    exec("CREATE SEQUENCE stock_sq START " + std::to_string(kRows + 1));
    exec("ALTER TABLE stock ALTER COLUMN SR_RECNO SET DEFAULT nextval('stock_sq')");
  } else {
    exec("ALTER TABLE stock MODIFY SR_RECNO BIGINT NOT NULL AUTO_INCREMENT");
  }
  use("A");
  skipFromTop(1200);
  ASSERT_EQ(platform::RecNo(), 1201);

  use("B");
  platform::dbGoto(2500);
  platform::FieldPutByName("NAME", Value("CHANGED"));
  platform::dbCommit();
  ASSERT_TRUE(platform::dbAppend());
  platform::FieldPutByName("NAME", Value("APPENDED"));
  platform::dbCommit();
  const long long appended = static_cast<long long>(platform::RecNo());
  ASSERT_EQ(appended, kRows + 1);

  platform::dbSelectArea("A");
  std::vector<long long> rest;
  std::string at2500, last;
  for (; !platform::Eof(); platform::dbSkip(1)) {
    rest.push_back(static_cast<long long>(platform::RecNo()));
    if (platform::RecNo() == 2500) at2500 = platform::FieldGetByName("NAME").asText();
    last = platform::FieldGetByName("NAME").asText();
  }
  Recnos expected;
  for (long long i = 1201; i <= appended; ++i) expected.push_back(i);
  EXPECT_EQ(rest, expected);
  EXPECT_EQ(platform::trim(at2500), "CHANGED");
  EXPECT_EQ(platform::trim(last), "APPENDED");

  // A seek half-way through an ordered walk goes on from the key sought.
  platform::OrdCreate("stock_x", "01", "NAME");
  const std::vector<Seen> byName = walkRows(true);
  skipFromTop(1100);
  ASSERT_TRUE(platform::dbSeek(Value("K22")));
  const auto from =
      std::find_if(byName.begin(), byName.end(), [](const Seen& s) { return platform::trim(s.name) == "K22"; });
  ASSERT_NE(from, byName.end());
  std::vector<Seen> afterSeek;
  for (; !platform::Eof(); platform::dbSkip(1)) afterSeek.push_back(here());
  EXPECT_EQ(afterSeek, std::vector<Seen>(from, byName.end()));
}

// A row another session changed and committed between two pages: once this
// session commits, the walk reads it as it is now, not as a statement sent
// before the commit saw it.
TEST_P(LongScanDb, ACommitBetweenPagesLetsTheWalkSeeAnotherSessionsChange) {
  sql::SR_CONNECTION& other = otherSession();
  use("A");
  skipFromTop(1200);
  ASSERT_EQ(platform::RecNo(), 1201);
  other.Exec("UPDATE stock SET NAME = 'OTHER' WHERE SR_RECNO = 2500", true);
  other.Commit();
  conn_->Commit();
  std::string at2500;
  Recnos seen;
  for (; !platform::Eof(); platform::dbSkip(1)) {
    seen.push_back(static_cast<long long>(platform::RecNo()));
    if (platform::RecNo() == 2500) at2500 = platform::FieldGetByName("NAME").asText();
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRows - 1200));
  EXPECT_EQ(platform::trim(at2500), "OTHER");
}

// The session is killed while the walk holds rows it asked for ahead: the
// rows it still gives are the table's, in order, and the first statement
// after them fails with the connection's error, as a page read would.
TEST_P(LongScanDb, ASessionLostMidWalkGivesRightRowsThenTheConnectionsError) {
  fill(kRows + 1, 6000);
  use("A");
  skipFromTop(1200);
  sql::SR_CONNECTION& killer = otherSession();
  if (pg()) {
    killer.Exec("select pg_terminate_backend(" + std::to_string(conn_->uSid) + ")", true);
  } else {
    ASSERT_EQ(killer.KillConnectionID(conn_->uSid), 0);
  }
  killer.End();
  Recnos seen;
  const std::string error = raised([&] {
    for (; !platform::Eof(); platform::dbSkip(1)) seen.push_back(static_cast<long long>(platform::RecNo()));
  });
  EXPECT_FALSE(error.empty()) << "the walk went on to the end on a killed session";
  Recnos expected;
  for (std::size_t i = 0; i < seen.size(); ++i) expected.push_back(1201 + static_cast<long long>(i));
  EXPECT_EQ(seen, expected);
  EXPECT_NE(trace().size(), 0u);
}

// Rows asked for ahead of their need must not hold the server at the
// session: a walk that stops for longer than the server waits for a slow
// reader (here one second) goes on afterwards. MariaDB ends a session whose
// reader is slower than its write time-out; PostgreSQL's statement time-out
// ends a statement still sending its rows when the reader comes back.
TEST_P(LongScanDb, AWalkThatPausesLongerThanTheServersWriteTimeoutGoesOn) {
  conn_->Exec(pg() ? "SET statement_timeout = 1000" : "SET SESSION net_write_timeout = 1", true);
  use("A");
  skipFromTop(1200);
  ASSERT_EQ(platform::RecNo(), 1201);
  // A page asks for 502 rows; a statement reading ahead for more.
  std::smatch limit;
  const std::string sent = trace();
  bool askedAhead = false;
  for (auto at = sent.cbegin(); std::regex_search(at, sent.cend(), limit, std::regex("LIMIT +([0-9]+)"));
       at = limit.suffix().first)
    askedAhead = askedAhead || std::stol(limit[1].str()) > 502;
  ASSERT_TRUE(askedAhead) << "no rows were asked for ahead";
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  Recnos seen;
  const std::string error = raised([&] {
    for (; !platform::Eof(); platform::dbSkip(1)) seen.push_back(static_cast<long long>(platform::RecNo()));
  });
  EXPECT_EQ(error, "");
  Recnos expected;
  for (long long i = 1201; i <= kRows; ++i) expected.push_back(i);
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Servers, LongScanDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         test::paramName);

}  // namespace
}  // namespace vorel::sqlarea
