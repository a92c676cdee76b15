// Table locks of opens with fast open off, between two sessions of the
// database, and the release at close. On PostgreSQL the locks are named
// locks that any other session sees; on MariaDB they stay in the process.

#include <gtest/gtest.h>

#include <set>

#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "source/sql/mgmt/named_locks.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

const std::string kShared = "SQL_SHARED_TABLE_$_STOCK";
const std::string kExclusive = "SQL_EXCLUSIVE_TABLE_$_STOCK";
const std::string kFlock = "SQL_FLOCK_TABLE_$_STOCK";

class TableLocksDb : public dbtest::AreaDb {
 protected:
  bool withCatalogue() const override { return true; }

  void SetUp() override {
    AreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    makeTable("stock");
    exec("INSERT INTO stock (NAME, SR_RECNO, SR_DELETED) VALUES ('A', 1, ' ')");
  }
  void TearDown() override {
    platform::dbCloseAll();
    AreaDb::TearDown();
  }

  // A second session of the database, as another program would have it.
  int otherSession() {
    sql::SR_CONNECTION& other = connectBare();
    sql::SR_SETACTIVECONNECTION(Value(conn_->nID));
    return other.nID;
  }

  // Whether the connection lists an area open on the table.
  static bool listed(sql::SR_CONNECTION& c) {
    const auto* areas = c.oHashActiveWAs.Find("STOCK");
    return areas && !areas->empty();
  }

  // The named locks held in the database, by anyone.
  std::set<std::string> locks() {
    std::set<std::string> out;
    const Value rows = sql::SR_LISTLOCKS(Value(conn_->nID));
    for (const Value& row : *rows.asArray()) out.insert(platform::alltrim(row.at(1).textOr("")));
    return out;
  }
};

TEST_P(TableLocksDb, FastOpenLocksNothingAndOpensShared) {
  auto a = open("stock", false);
  ASSERT_TRUE(a->lOpened);
  EXPECT_TRUE(a->aInfo.INFO_SHARED);
  EXPECT_TRUE(a->lQuickAppend);  // asked for exclusive use
  EXPECT_FALSE(a->lTableLocked);
  EXPECT_FALSE(a->lSharedLock);
  EXPECT_TRUE(SR_WORKAREA::aExclusive.empty());
  EXPECT_EQ(occurrences(trace(), "SR_MGMNTLOCKS ( LOCK_"), 0u);
  a->sqlClose();
}

TEST_P(TableLocksDb, ExclusiveOpenIsRefusedWhileAnotherSessionUsesTheTable) {
  sql::SR_SETFASTOPEN(Value(false));
  const int other = otherSession();

  auto reader = open("stock", true, 1, conn_->nID);
  ASSERT_TRUE(reader->lOpened);
  EXPECT_FALSE(reader->lTableLocked);
  // Only PostgreSQL has named locks; elsewhere the shared lock is not held.
  EXPECT_EQ(reader->lSharedLock, pg());
  EXPECT_EQ(locks(), pg() ? std::set<std::string>{kShared} : std::set<std::string>{});

  // The other session asks for exclusive use through the table engine.
  const bool opened = platform::dbUseArea(true, "SQLAREA", "stock", "EXCL", false, false, "", other);
  sql::SR_CONNECTION* otherConn = sql::SR_GETCONNECTION(Value(other));
  if (pg()) {
    EXPECT_FALSE(opened);
    EXPECT_TRUE(platform::NetErr());
    EXPECT_FALSE(platform::Used());
    EXPECT_FALSE(listed(*otherConn));
    EXPECT_TRUE(SR_WORKAREA::aExclusive.empty());
    EXPECT_EQ(locks(), std::set<std::string>{kShared}) << "a refused open takes none of the three locks";
  } else {
    // No lock crosses the process boundary: both sessions use the table.
    EXPECT_TRUE(opened);
    EXPECT_FALSE(platform::NetErr());
    platform::dbCloseArea();
  }

  reader->sqlClose();
  EXPECT_FALSE(reader->lSharedLock);
  EXPECT_TRUE(locks().empty());
  EXPECT_FALSE(listed(*conn_));

  // Once the reader is gone the exclusive open goes through and holds all
  // three locks until its close, which an unforced unlock cannot end.
  auto owner = open("stock", false, 2, other);
  ASSERT_TRUE(owner->lOpened);
  EXPECT_TRUE(owner->lTableLocked);
  EXPECT_FALSE(owner->aInfo.INFO_SHARED);
  ASSERT_EQ(SR_WORKAREA::aExclusive.size(), 1u);
  EXPECT_EQ(SR_WORKAREA::aExclusive[0].area, 2);
  EXPECT_EQ(SR_WORKAREA::aExclusive[0].table, "STOCK");
  const std::set<std::string> all{kShared, kExclusive, kFlock};
  EXPECT_EQ(locks(), pg() ? all : std::set<std::string>{});
  EXPECT_FALSE(owner->UnlockTable());
  EXPECT_TRUE(owner->lTableLocked);
  EXPECT_EQ(SR_WORKAREA::aExclusive.size(), 1u);

  // Inside this process a table held exclusively lets every further area in.
  const std::size_t inserts = occurrences(trace(), "SR_MGMNTLOCKS ( LOCK_");
  auto again = open("stock", false, 3, conn_->nID);
  EXPECT_TRUE(again->lOpened);
  EXPECT_FALSE(again->lTableLocked);
  EXPECT_EQ(occurrences(trace(), "SR_MGMNTLOCKS ( LOCK_"), inserts);

  owner->sqlClose();
  EXPECT_FALSE(owner->lTableLocked);
  EXPECT_TRUE(SR_WORKAREA::aExclusive.empty());
  EXPECT_TRUE(locks().empty());
  again->sqlClose();
}

// MariaDB sessions hold no named locks: only PostgreSQL sees another
// session's exclusive use.
class TableLocksPg : public TableLocksDb {};

TEST_P(TableLocksPg, SharedOpenIsRefusedWhileAnotherSessionHoldsTheTableExclusively) {
  sql::SR_SETFASTOPEN(Value(false));
  const int other = otherSession();
  ASSERT_TRUE(sql::SR_SETLOCKS(Value(kExclusive), Value(other)));

  EXPECT_FALSE(platform::dbUseArea(true, "SQLAREA", "stock", "", true, false, "", conn_->nID));
  EXPECT_TRUE(platform::NetErr());
  EXPECT_FALSE(listed(*conn_));
  EXPECT_EQ(locks(), std::set<std::string>{kExclusive});

  sql::SR_RELEASELOCKS(Value(kExclusive), Value(other));
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "stock", "", true, false, "", conn_->nID));
  EXPECT_FALSE(platform::NetErr());
  // The probe gave the exclusive name back at once; the shared one stays
  // until the close.
  EXPECT_EQ(locks(), std::set<std::string>{kShared});
  platform::dbCloseArea();
  EXPECT_TRUE(locks().empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, TableLocksDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);
INSTANTIATE_TEST_SUITE_P(Servers, TableLocksPg, ::testing::Values(test::DbKind::PostgreSQL), sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
