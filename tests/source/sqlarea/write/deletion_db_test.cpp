// Deletion, recall, pack and zap through the table engine: the statements
// sent, the row as the area and the table see it afterwards, and the moves
// that follow.

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"
#include "source/sql/sql_settings.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

using Texts = std::vector<std::string>;

class DeletionDb : public dbtest::DriverAreaDb {
 protected:
  void TearDown() override {
    sql::SR_USEDELETEDS(Value(true));
    platform::setSetting(platform::Set::Deleted, Value(false));
    DriverAreaDb::TearDown();
  }

  // The records the engine visits from the top.
  static std::vector<long long> walk() {
    std::vector<long long> out;
    for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) out.push_back(platform::RecNo());
    return out;
  }
  static void hideDeleted(bool on) { platform::setSetting(platform::Set::Deleted, Value(on)); }
  std::string errorLog() const { return vorel::test::readBytes("sqlerror.log"); }
};

TEST_P(DeletionDb, DeleteMarksTheRowOnceAndRecallClearsIt) {
  use("T");
  platform::dbGoto(2);
  std::size_t from = mark();
  platform::dbDelete();
  EXPECT_EQ(sentSince(from),
            Texts{"UPDATE " + q("stock") + " SET " + q("sr_deleted") + " = 'T'  WHERE " + q("sr_recno") + " = 2"});
  EXPECT_TRUE(platform::Deleted());
  EXPECT_EQ(platform::RecNo(), 2) << "the area stays on the deleted record";

  from = mark();
  platform::dbDelete();
  EXPECT_TRUE(sentSince(from, true).empty()) << "a deleted record is not deleted again";

  // Shown while deleted rows are shown, hidden while they are not.
  EXPECT_EQ(walk(), (std::vector<long long>{1, 2, 3, 4, 5}));
  hideDeleted(true);
  EXPECT_EQ(walk(), (std::vector<long long>{1, 3, 4, 5}));
  hideDeleted(false);

  platform::dbGoto(2);
  EXPECT_TRUE(platform::Deleted());
  from = mark();
  platform::dbRecall();
  EXPECT_EQ(sentSince(from),
            Texts{"UPDATE " + q("stock") + " SET " + q("sr_deleted") + " = ' '  WHERE " + q("sr_recno") + " = 2"});
  EXPECT_FALSE(platform::Deleted());
  EXPECT_EQ(recnos("SR_DELETED = 'T'"), Texts{});
}

// Another area on the table read the row before; it reads it again.
TEST_P(DeletionDb, AnotherAreaSeesTheMarkAtItsNextMove) {
  use("A");
  const int first = platform::Select();
  platform::dbGoto(3);
  use("B");
  EXPECT_EQ(walk().size(), 5u);
  platform::dbGoto(2);
  platform::dbSelectArea(first);
  platform::dbDelete();
  platform::dbSelectArea("B");
  platform::dbSkip(1);
  EXPECT_EQ(platform::RecNo(), 3);
  EXPECT_TRUE(platform::Deleted());
}

// After another area's write the area has no current cache slot: the
// recall reaches the table and the row all the same.
TEST_P(DeletionDb, ARecallWithoutACacheSlotUpdatesTheTableAndTheRow) {
  use("A");
  const int first = platform::Select();
  platform::dbGoto(3);
  use("B");
  platform::dbGoto(3);
  platform::dbSelectArea(first);
  platform::dbDelete();
  platform::dbSelectArea("B");
  ASSERT_EQ(object().ring.INFO_CACHE_POS(), 0);
  platform::dbRecall();
  EXPECT_FALSE(platform::Deleted());
  const auto at = static_cast<std::size_t>(object().shape.hnDeleted() - 1);
  EXPECT_EQ(object().aLocalBuffer[at], Value(" "));
  EXPECT_EQ(recnos("SR_DELETED = 'T'"), Texts{});
}

// The compatibility layout marks "*"; from level 4 the deleted row also
// keeps its number in R_E_C_D_E_L_, and a recall sets it back to 0.
TEST_P(DeletionDb, TheCompatibilityLayoutMarksWithAStar) {
  exec("ALTER TABLE stock ADD R_E_C_N_O_ INT");
  exec("ALTER TABLE stock ADD R_E_C_D_E_L_ INT");
  exec("UPDATE stock SET R_E_C_N_O_ = SR_RECNO, R_E_C_D_E_L_ = 0");
  const std::string update = "UPDATE " + q("stock") + " SET " + q("sr_deleted");
  const std::string where = "  WHERE " + q("sr_recno") + " = ";
  struct Case {
    int level;
    int recno;
    std::string deleteText;
    std::string recallText;
    std::string keptRecno;
  };
  const Case cases[] = {
      {2, 2, update + " = '*'" + where + "2", update + " = ' '" + where + "2", "0"},
      {4, 3, update + " = '*', R_E_C_D_E_L_ = R_E_C_N_O_" + where + "3",
       update + " = ' ', R_E_C_D_E_L_ = 0" + where + "3", "3"},
  };
  use("T");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    object().nTCCompat = c.level;
    platform::dbGoto(c.recno);
    std::size_t from = mark();
    platform::dbDelete();
    EXPECT_EQ(sentSince(from), Texts{c.deleteText});
    const std::string row = "SR_RECNO = " + std::to_string(c.recno);
    EXPECT_EQ(rows(*conn_, "SELECT SR_DELETED, R_E_C_D_E_L_ FROM stock WHERE " + row),
              (std::vector<std::vector<std::string>>{{"*", c.keptRecno}}));
    from = mark();
    platform::dbRecall();
    EXPECT_EQ(sentSince(from), Texts{c.recallText});
    EXPECT_EQ(rows(*conn_, "SELECT SR_DELETED, R_E_C_D_E_L_ FROM stock WHERE " + row),
              (std::vector<std::vector<std::string>>{{"", "0"}}));
  }
}

TEST_P(DeletionDb, WithoutTheDeletedFlagTheRowIsRemovedAndNeverShownAgain) {
  sql::SR_USEDELETEDS(Value(false));
  use("T");
  EXPECT_EQ(walk(), (std::vector<long long>{1, 2, 3, 4, 5}));  // the first and last rows are known now
  platform::dbGoTop();
  std::size_t from = mark();
  platform::dbDelete();
  EXPECT_EQ(sentSince(from), Texts{"DELETE FROM " + q("stock") + "  WHERE " + q("sr_recno") + " = 1"});
  EXPECT_TRUE(platform::Deleted());

  from = mark();
  platform::dbGoTop();
  EXPECT_EQ(platform::RecNo(), 2);
  for (const std::string& s : sentSince(from)) EXPECT_EQ(s.find(q("sr_recno") + " = 1 "), std::string::npos) << s;
  EXPECT_EQ(walk(), (std::vector<long long>{2, 3, 4, 5}));

  platform::dbGoBottom();
  platform::dbDelete();
  platform::dbGoBottom();
  EXPECT_EQ(platform::RecNo(), 4);
  for (platform::dbGoBottom(); !platform::Bof(); platform::dbSkip(-1)) EXPECT_NE(platform::RecNo(), 5);
  EXPECT_EQ(recnos(), (Texts{"2", "3", "4"}));

  // Nothing to recall: the refusal is logged, nothing is sent.
  platform::dbGoto(3);
  from = mark();
  platform::dbRecall();
  EXPECT_TRUE(sentSince(from, true).empty());
  EXPECT_NE(errorLog().find("Delete not allowed in table : STOCK"), std::string::npos) << errorLog();
}

// The phantom's number is the highest as the open counted it, plus one:
// another session may have appended that row since. Neither form of the
// delete, nor a recall, may reach it.
TEST_P(DeletionDb, ThePhantomRecordIsNeitherDeletedNorRecalled) {
  for (const bool keepRows : {true, false}) {
    SCOPED_TRACE(keepRows ? "deleted flags" : "rows removed");
    sql::SR_USEDELETEDS(Value(keepRows));
    use("T");
    exec("INSERT INTO stock (NAME, QTY, SR_RECNO, SR_DELETED) VALUES ('R6', 6, 6, ' ')");
    platform::dbGoBottom();
    platform::dbSkip(1);
    ASSERT_TRUE(platform::Eof());
    ASSERT_EQ(platform::RecNo(), 6);
    const std::size_t from = mark();
    platform::dbDelete();
    EXPECT_FALSE(platform::Deleted());
    platform::dbRecall();
    EXPECT_TRUE(sentSince(from, true).empty());
    EXPECT_EQ(recnos("SR_DELETED = ' '"), (Texts{"1", "2", "3", "4", "5", "6"}));
    platform::dbCloseArea();
    exec("DELETE FROM stock WHERE SR_RECNO = 6");
  }
}

TEST_P(DeletionDb, AnAreaWithoutTheDeleteRightSendsNothingAndLogs) {
  use("T", true, 0, true);  // read-only
  platform::dbGoto(2);
  const std::size_t from = mark();
  platform::dbDelete();
  platform::dbRecall();
  platform::dbPack();
  platform::dbZap();
  for (const std::string& s : sentSince(from)) {
    EXPECT_EQ(s.find("DELETE"), std::string::npos) << s;
    EXPECT_EQ(s.find("UPDATE"), std::string::npos) << s;
  }
  EXPECT_FALSE(platform::Deleted());
  EXPECT_EQ(occurrences(errorLog(), "Delete not allowed in table : STOCK"), 4u);
  EXPECT_EQ(recnos(), (Texts{"1", "2", "3", "4", "5"}));
}

TEST_P(DeletionDb, PackRemovesTheMarkedRowsAndGoesToTheTop) {
  exec("UPDATE stock SET SR_DELETED = 'T' WHERE SR_RECNO IN (1, 4)");
  use("T");
  platform::dbGoto(3);
  const std::size_t from = mark();
  platform::dbPack();
  const Texts sent = sentSince(from);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "DELETE FROM " + q("stock") + "  WHERE " + q("sr_deleted") + " = 'T'");
  EXPECT_EQ(platform::RecNo(), 2);
  EXPECT_EQ(walk(), (std::vector<long long>{2, 3, 5}));
  EXPECT_EQ(recnos(), (Texts{"2", "3", "5"}));
}

TEST_P(DeletionDb, PackOfATableWithoutDeletedFlagSendsNothing) {
  exec("CREATE TABLE plain (NAME CHAR(10), SR_RECNO " + std::string(pg() ? "NUMERIC" : "DECIMAL") + "(15,0) NOT NULL)");
  exec("INSERT INTO plain (NAME, SR_RECNO) VALUES ('A', 1)");
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "plain", "P", true, false, "", conn_->nID));
  platform::dbGoto(1);
  const std::size_t from = mark();
  object().sqlPack();
  EXPECT_TRUE(sentSince(from, true).empty());
}

// The zap's table has its own record-number sequence on PostgreSQL, as a
// created table has.
class ZapDb : public DeletionDb {
 protected:
  void SetUp() override {
    AreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    noComments(*conn_);
    if (pg()) {
      exec("CREATE SEQUENCE stock_sq START 1");
      exec(
          "CREATE TABLE stock (NAME CHAR(10), QTY NUMERIC(8,2), BORN DATE, SR_RECNO NUMERIC(15,0) DEFAULT "
          "(nextval('stock_sq')) NOT NULL UNIQUE, SR_DELETED CHAR(1))");
    } else {
      exec(
          "CREATE TABLE stock (NAME CHAR(10), QTY NUMERIC(8,2), BORN DATE, SR_RECNO BIGINT (15) NOT NULL UNIQUE "
          "AUTO_INCREMENT , SR_DELETED CHAR(1))");
    }
    for (int n = 1; n <= 3; ++n)
      exec("INSERT INTO stock (NAME, SR_DELETED) VALUES ('R" + std::to_string(n) + "', ' ')");
  }
};

TEST_P(ZapDb, ZapEmptiesTheTableAndTheAreaAndRestartsTheSequence) {
  use("T");
  platform::dbGoto(2);
  ASSERT_EQ(platform::RecCount(), 3);
  const std::size_t from = mark();
  platform::dbZap();
  const Texts sent = sentSince(from);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "DELETE FROM " + q("stock")) << "(the trace drops the final blank)";
  const std::string reset = "select setval('stock_sq'  , 1)";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), reset), pg() ? 1 : 0) << ::testing::PrintToString(sent);
  EXPECT_TRUE(platform::Eof());
  EXPECT_TRUE(platform::Bof());
  EXPECT_EQ(platform::RecCount(), 0);
  EXPECT_TRUE(object().lNumberUnsure);
  EXPECT_TRUE(walk().empty());

  // The next number the database gives: 2 after PostgreSQL's reset; MySQL
  // and MariaDB go on counting.
  conn_->Commit();
  exec("INSERT INTO stock (NAME, SR_DELETED) VALUES ('NEW', ' ')");
  EXPECT_EQ(recnos(), Texts{pg() ? "2" : "4"});
}

// The first append after a zap is numbered by the database: 2 after
// PostgreSQL's reset of the sequence, the next unused number on MariaDB. A
// quick-append area cannot predict it from the emptied table, so it reads
// it back too; the UPDATE that follows must reach that row.
TEST_P(ZapDb, AnAppendAfterTheZapTakesTheDatabasesNextNumber) {
  RecNo mariaNext = 4;
  for (const bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "quick append" : "plain");
    use("T");
    object().SetQuickAppend(quick);
    platform::dbZap();
    platform::dbAppend();
    platform::FieldPut(1, Value("NEW"));
    platform::dbCommit();
    const RecNo expected = pg() ? 2 : mariaNext++;
    EXPECT_EQ(platform::RecNo(), expected);
    EXPECT_EQ(recnos(), Texts{std::to_string(expected)});

    platform::FieldPut(1, Value("CHANGED"));
    platform::dbCommit();
    EXPECT_EQ(recnos("NAME = 'CHANGED'"), Texts{std::to_string(expected)});
    platform::dbCloseArea();
  }
}

// A zap the database refuses leaves the area, and the session's pending
// work, as they were.
TEST_P(ZapDb, ARefusedZapChangesNothing) {
  exec("CREATE TABLE child (REF " + std::string(pg() ? "NUMERIC(15,0)" : "BIGINT (15)") +
       ", FOREIGN KEY (REF) REFERENCES stock (SR_RECNO))");
  exec("INSERT INTO child (REF) VALUES (2)");
  use("T");
  platform::dbGoto(2);
  conn_->Exec("INSERT INTO child (REF) VALUES (3)", true);  // pending
  const std::size_t from = mark();
  EXPECT_FALSE(object().sqlZap());
  EXPECT_EQ(savepointsSince(from), guard(true));
  EXPECT_FALSE(platform::Eof());
  EXPECT_EQ(platform::RecNo(), 2);
  EXPECT_EQ(platform::RecCount(), 3);
  EXPECT_FALSE(object().lNumberUnsure);
  conn_->Commit();
  EXPECT_EQ(count(*conn_, "child"), 2u);
  EXPECT_EQ(recnos(), (Texts{"1", "2", "3"}));
}

// A delete the database refuses is the connection's error (rolled back);
// the area still stands on the live record.
TEST_P(ZapDb, ARefusedDeleteRaisesAndLeavesTheRecord) {
  sql::SR_USEDELETEDS(Value(false));
  exec("CREATE TABLE child (REF " + std::string(pg() ? "NUMERIC(15,0)" : "BIGINT (15)") +
       ", FOREIGN KEY (REF) REFERENCES stock (SR_RECNO))");
  exec("INSERT INTO child (REF) VALUES (2)");
  use("T");
  platform::dbGoto(2);
  try {
    platform::dbDelete();
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, 99);
    EXPECT_NE(e.description.find("RollBack executed"), std::string::npos) << e.description;
  }
  EXPECT_FALSE(platform::Deleted());
  EXPECT_EQ(platform::RecNo(), 2);
  EXPECT_EQ(recnos(), (Texts{"1", "2", "3"}));
}

INSTANTIATE_TEST_SUITE_P(Servers, DeletionDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);
INSTANTIATE_TEST_SUITE_P(Servers, ZapDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
