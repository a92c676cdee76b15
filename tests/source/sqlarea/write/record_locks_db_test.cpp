// Record and file locks through the table engine, between two sessions of
// the database: what is sent, what the area remembers, and what the other
// session can still take.

#include <gtest/gtest.h>

#include "source/sql/mgmt/named_locks.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/transactions.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

using Texts = std::vector<std::string>;

class RecordLocksDb : public dbtest::DriverAreaDb {
 protected:
  bool withCatalogue() const override { return true; }

  void SetUp() override {
    DriverAreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    other_ = &otherSession();
    other_->cLockWait = " NOWAIT ";
    use("MINE");
    mine_ = platform::Select();
    use("THEIRS", true, other_->nID);
    theirs_ = platform::Select();
  }

  std::string lockText(int recno) const {
    return "SELECT * FROM " + q("stock") + " WHERE " + q("sr_recno") + " = " + std::to_string(recno) + " FOR UPDATE";
  }
  // The other session's try at a record (never waiting).
  bool theyLock(int recno) {
    platform::dbSelectArea(theirs_);
    const bool ok = platform::dbRLock(Value(recno));
    platform::dbUnlock();
    platform::dbSelectArea(mine_);
    return ok;
  }
  std::vector<RecNo> held() { return object().aLocked; }

  sql::SR_CONNECTION* other_ = nullptr;
  int mine_ = 0;
  int theirs_ = 0;
};

TEST_P(RecordLocksDb, LockReadsTheRowForUpdateOnceAndKeepsItFromTheOtherSession) {
  platform::dbSelectArea(mine_);
  platform::dbGoto(2);
  std::size_t from = mark();
  EXPECT_TRUE(platform::RLock());
  EXPECT_EQ(sentSince(from), Texts{lockText(2)});
  EXPECT_EQ(savepointsSince(from), guard(false));
  EXPECT_EQ(held(), std::vector<RecNo>{2});

  from = mark();
  EXPECT_TRUE(platform::RLock()) << "already held";
  EXPECT_TRUE(platform::dbRLock(Value(2)));
  EXPECT_TRUE(sentSince(from, true).empty());

  EXPECT_FALSE(theyLock(2)) << "NOWAIT refuses at once";
  EXPECT_TRUE(theyLock(3));

  platform::dbUnlock();
  EXPECT_TRUE(held().empty());
  EXPECT_TRUE(theyLock(2)) << "the unlock committed";
}

TEST_P(RecordLocksDb, MethodOneGivesUpTheOthersMethodTwoAddsToThem) {
  platform::dbSelectArea(mine_);
  platform::dbGoto(1);
  EXPECT_TRUE(platform::dbRLock(Value(3)));
  EXPECT_TRUE(platform::dbRLock(Value(5)));
  EXPECT_EQ(held(), (std::vector<RecNo>{3, 5}));
  EXPECT_FALSE(theyLock(3));
  EXPECT_FALSE(theyLock(5));

  platform::dbGoto(4);
  const std::size_t from = mark();
  EXPECT_TRUE(platform::RLock());
  EXPECT_EQ(held(), std::vector<RecNo>{4});
  const Texts sent = sentSince(from);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), lockText(4));
  EXPECT_NE(std::find(sent.begin(), sent.end(), "COMMIT"), sent.end()) << "3 and 5 were let go with a commit";
  EXPECT_TRUE(theyLock(3));
  EXPECT_TRUE(theyLock(5));
  EXPECT_FALSE(theyLock(4));
}

TEST_P(RecordLocksDb, NoLockIsSentWhereNoOtherSessionCouldTakeTheRecord) {
  platform::dbSelectArea(mine_);
  // At the end of the table.
  platform::dbGoBottom();
  platform::dbSkip(1);
  ASSERT_TRUE(platform::Eof());
  std::size_t from = mark();
  EXPECT_TRUE(platform::RLock());
  EXPECT_TRUE(platform::FLock());
  EXPECT_TRUE(sentSince(from, true).empty());
  EXPECT_TRUE(held().empty());

  // On a new record not inserted yet.
  platform::dbGoto(2);
  object().aInfo.INFO_APPENDING = true;
  from = mark();
  EXPECT_TRUE(platform::RLock());
  EXPECT_TRUE(sentSince(from, true).empty());
  object().aInfo.INFO_APPENDING = false;

  // In an area opened without the shared flag (it still counts as shared
  // with fast open, but the engine asked for the table alone).
  use("ALONE", false);
  platform::dbGoto(2);
  from = mark();
  EXPECT_TRUE(platform::RLock());
  EXPECT_TRUE(platform::dbRLock(Value(3)));
  EXPECT_TRUE(sentSince(from, true).empty());
  EXPECT_TRUE(theyLock(2));
}

TEST_P(RecordLocksDb, TheLockReadRefreshesTheCurrentRow) {
  platform::dbSelectArea(mine_);
  platform::dbGoto(2);
  EXPECT_EQ(platform::FieldGetByName("NAME").asText(), "R2        ");
  other_->Exec("UPDATE stock SET NAME = 'CHANGED' WHERE SR_RECNO = 2", true);
  other_->Commit();
  EXPECT_EQ(platform::FieldGetByName("NAME").asText(), "R2        ") << "read before";
  EXPECT_TRUE(platform::RLock());
  EXPECT_EQ(platform::FieldGetByName("NAME").asText(), "CHANGED   ");
}

TEST_P(RecordLocksDb, ARecordThatIsGoneIsNotLocked) {
  platform::dbSelectArea(mine_);
  platform::dbGoto(2);
  EXPECT_FALSE(platform::dbRLock(Value(9)));
  EXPECT_TRUE(held().empty());
}

TEST_P(RecordLocksDb, InsideATransactionTheUnlockLeavesTheCommitToTheTransaction) {
  platform::dbSelectArea(mine_);
  platform::dbGoto(2);
  sql::SR_BEGINTRANSACTION(*conn_);
  EXPECT_TRUE(platform::RLock());
  platform::dbUnlock();
  EXPECT_TRUE(held().empty());
  EXPECT_FALSE(theyLock(2)) << "no commit while the transaction is open";
  sql::SR_COMMITTRANSACTION(*conn_);
  EXPECT_TRUE(theyLock(2));
}

// A refused lock read must not cost the refused session its pending work:
// on PostgreSQL the failed SELECT would abort the transaction, and its next
// commit would roll everything back.
TEST_P(RecordLocksDb, ARefusedLockKeepsTheSessionsPendingWrite) {
  platform::dbSelectArea(mine_);
  platform::dbGoto(2);
  ASSERT_TRUE(platform::RLock());

  other_->Exec("INSERT INTO stock (NAME, SR_RECNO, SR_DELETED) VALUES ('PENDING', 10, ' ')", true);
  platform::dbSelectArea(theirs_);
  platform::dbGoto(3);
  const std::size_t from = mark();
  EXPECT_FALSE(platform::dbRLock(Value(2)));
  EXPECT_EQ(sentSince(from), Texts{lockText(2) + " NOWAIT"}) << "(the trace drops the final blank)";
  EXPECT_TRUE(object().aLocked.empty());
  EXPECT_EQ(savepointsSince(from), guard(true));
  // The session goes on working: a lock it can have is granted.
  EXPECT_TRUE(platform::dbRLock(Value(3)));
  platform::dbUnlock();

  platform::dbSelectArea(mine_);
  platform::dbUnlock();
  EXPECT_EQ(recnos("NAME = 'PENDING'"), Texts{"10"});
}

// The change log takes the lock reads as statements of their own kind.
TEST_P(RecordLocksDb, TheChangeLogKeepsTheLockReadAsType03) {
  platform::dbSelectArea(mine_);
  platform::dbGoto(2);
  object().nLogMode = 10;  // logged after it ran
  ASSERT_TRUE(platform::RLock());
  platform::dbUnlock();
  EXPECT_EQ(rows(*conn_, "SELECT TYPE_, QUERY_ FROM sr_mgmntlogchg"),
            (std::vector<std::vector<std::string>>{{"03", lockText(2)}}));
}

TEST_P(RecordLocksDb, FileLockHoldsTheTableUntilTheUnlock) {
  platform::dbSelectArea(mine_);
  platform::dbGoto(2);
  ASSERT_TRUE(platform::RLock());
  EXPECT_TRUE(platform::FLock());
  EXPECT_TRUE(object().lTableLocked);
  EXPECT_TRUE(held().empty()) << "the file lock gives up the record locks";
  EXPECT_TRUE(theyLock(2));
  ASSERT_EQ(SR_WORKAREA::aExclusive.size(), 1u);
  const Value names = sql::SR_LISTLOCKS(Value(conn_->nID));
  EXPECT_EQ(names.len(), pg() ? 1u : 0u) << "only PostgreSQL has named locks";

  platform::dbUnlock();
  EXPECT_FALSE(object().lTableLocked);
  EXPECT_TRUE(SR_WORKAREA::aExclusive.empty());
  EXPECT_EQ(sql::SR_LISTLOCKS(Value(conn_->nID)).len(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Servers, RecordLocksDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
