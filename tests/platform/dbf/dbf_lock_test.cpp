// Opens and locks between two processes: the second process is a fork that
// opens the table on its own (so the locks are really another station's).

#include <sys/wait.h>

#include <algorithm>
#include <functional>

#include "dbf_fixture.hpp"
#include "tests/support/forked_station.hpp"

using namespace dbftest;

namespace {

using vorel::test::Station;

// Runs two processes against one table to check that locks, open modes, appends and index updates
// hold between them. SetUp leaves a closed table whose three records have N from 1 to 3 and WHO
// blank. In each test the forked station opens that table itself, and single bytes passed both
// ways fix the order of the steps without sleeps. The child reports a failed step through its exit
// code, so the test expects wait() to give 0.
struct LockTest : DbfTest {
  void SetUp() override {
    DbfTest::SetUp();
    dbCreate(path("s.dbf"), Value::array({row("N", "N", 6, 0), row("WHO", "C", 1, 0)}));
    ASSERT_TRUE(dbUseArea(true, "", path("s.dbf")));
    for (int i = 1; i <= 3; ++i) {
      dbAppend();
      FieldPut(1, Value(i));
    }
    dbCloseAll();
  }
};

}  // namespace

TEST_F(LockTest, RecordAndFileLocksAreHonouredByAnotherProcess) {
  Station other([&](Station& s) {
    // _exit ends the child at once, without running the exit handlers it inherited from the test
    // process.
    if (!dbUseArea(true, "", path("s.dbf"), "", true)) ::_exit(1);
    dbGoto(2);
    if (!RLock()) ::_exit(2);
    s.tell('L');
    s.await();
    FieldPut(1, Value(222));
    dbUnlock();  // writes the change, then lets go
    s.tell('U');
    s.await();
  });
  ASSERT_EQ(other.receive(), 'L');
  ASSERT_TRUE(dbUseArea(true, "", path("s.dbf"), "", true));
  dbGoto(2);
  EXPECT_FALSE(RLock());
  EXPECT_FALSE(FLock());
  EXPECT_THROW(FieldPut(1, Value(5)), Error) << "writing without a lock in a shared open";
  // Only record 2 is locked over there, so record 3 is still free, though FLock above had to fail.
  EXPECT_TRUE(dbRLock(Value(3)));
  other.send('g');
  ASSERT_EQ(other.receive(), 'U');
  // The current record is still 2: locking record 3 by number did not move to it.
  EXPECT_TRUE(RLock());
  EXPECT_EQ(FieldGet(1).asNumber(), 222) << "the lock re-reads what the other station wrote";
  EXPECT_TRUE(FLock());
  dbUnlock();
  other.send('x');
  EXPECT_EQ(other.wait(), 0);
}

TEST_F(LockTest, BlockedOpensSetTheErrorFlagInsteadOfRaising) {
  Station other([&](Station& s) {
    if (!dbUseArea(true, "", path("s.dbf"), "", false)) ::_exit(1);  // exclusive
    s.tell('E');
    s.await();
  });
  ASSERT_EQ(other.receive(), 'E');
  EXPECT_FALSE(dbUseArea(true, "", path("s.dbf"), "", true));
  EXPECT_TRUE(NetErr());
  // A refused open leaves no table in use here.
  EXPECT_FALSE(Used());
  EXPECT_FALSE(dbUseArea(true, "", path("s.dbf"), "", false));
  EXPECT_TRUE(NetErr());
  other.send('x');
  EXPECT_EQ(other.wait(), 0);
  // The child has exited by now, and its exclusive open ended with it.
  EXPECT_TRUE(dbUseArea(true, "", path("s.dbf"), "", true));
  EXPECT_FALSE(NetErr());
  // A shared open keeps an exclusive open out, in this process too.
  EXPECT_FALSE(dbUseArea(true, "", path("s.dbf"), "again", false));
  EXPECT_TRUE(NetErr());
}

TEST_F(LockTest, TwoStationsAppendingNeverShareARecord) {
  const int perStation = 200;
  auto appendAll = [&](const char* who) {
    for (int i = 0; i < perStation; ++i) {
      if (!dbAppend()) return false;
      FieldPut(1, Value(i));
      FieldPut(2, Value(who));
      dbCommit();
    }
    return true;
  };
  Station other([&](Station& s) {
    if (!dbUseArea(true, "", path("s.dbf"), "", true)) ::_exit(1);
    // Waiting here lets both stations append at the same time.
    s.await();
    if (!appendAll("B")) ::_exit(2);
    dbCloseAll();
  });
  ASSERT_TRUE(dbUseArea(true, "", path("s.dbf"), "", true));
  other.send('g');
  ASSERT_TRUE(appendAll("A"));
  ASSERT_EQ(other.wait(), 0);
  dbCloseAll();
  std::string out = python(R"(
import dbfread
rows = list(dbfread.DBF(')" +
                           path("s.dbf") + R"('))
print(len(rows), sum(1 for r in rows if r['WHO'] == 'A'), sum(1 for r in rows if r['WHO'] == 'B'))
)");
  // 3 + 200 + 200 records. The first three have a blank WHO and count for neither station; two
  // appends sharing a record would lower the total.
  EXPECT_EQ(out, "403 200 200\n");
}

TEST_F(LockTest, TwoStationsKeepASharedIndexInStep) {
  ASSERT_TRUE(dbUseArea(true, "", path("s.dbf")));
  OrdCreate(path("s.ntx"), "", "N");
  dbCloseAll();
  const int perStation = 150;
  auto appendAll = [&](int base, const char* who) {
    if (!OrdListAdd(path("s.ntx"))) return false;
    for (int i = 0; i < perStation; ++i) {
      if (!dbAppend()) return false;
      // 37 and 150 share no factor, so each offset from 0 to 149 comes up once, out of order: 0,
      // 37, 74, 111, 148, 35. New keys thus land between existing ones, and the two bases keep the
      // stations' keys apart.
      FieldPut(1, Value(base + (i * 37) % perStation));
      FieldPut(2, Value(who));
      dbCommit();
      dbUnlock();
    }
    return true;
  };
  Station other([&](Station& s) {
    if (!dbUseArea(true, "", path("s.dbf"), "", true)) ::_exit(1);
    s.await();
    if (!appendAll(1000, "B")) ::_exit(2);
    dbCloseAll();
  });
  ASSERT_TRUE(dbUseArea(true, "", path("s.dbf"), "", true));
  other.send('g');
  ASSERT_TRUE(appendAll(2000, "A"));
  ASSERT_EQ(other.wait(), 0);
  // Every record once, in key order, as this station now sees the index.
  std::vector<double> keys;
  for (dbGoTop(); !Eof(); dbSkip()) keys.push_back(FieldGet(1).asNumber());
  ASSERT_EQ(keys.size(), 3u + 2 * perStation);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.front(), 1);
  EXPECT_EQ(keys.back(), 2000 + perStation - 1);
  // Key 1017 was added by the other process, at i = 41 (41 * 37 = 1517, which leaves 17).
  EXPECT_TRUE(dbSeek(Value(1000 + 17)));
  EXPECT_EQ(FieldGet(2).asText(), "B");
}
