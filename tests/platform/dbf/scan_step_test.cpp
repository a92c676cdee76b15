// The plain forward step of a scan against the moves that must still take
// the general path: deleted records hidden, a filter, a changed record,
// appends, an order.

#include "dbf_fixture.hpp"

using namespace dbftest;

namespace {

struct ScanTest : DbfTest {
  static constexpr int kRecords = 700;  // several read-ahead windows

  void SetUp() override {
    DbfTest::SetUp();
    Value s = Value::array({row("N", "N", 6, 0)});
    dbCreate(path("scan.dbf"), s);
    dbUseArea(true, "", path("scan.dbf"), "scan");
    for (int i = 1; i <= kRecords; ++i) {
      dbAppend();
      FieldPut(1, Value(i));
      if (i % 7 == 0) dbDelete();
    }
    dbCloseAll();
    dbUseArea(true, "", path("scan.dbf"), "scan");
  }

  // The record numbers and values a scan from the top meets.
  static std::vector<int> scan() {
    std::vector<int> seen;
    for (dbGoTop(); !Eof(); dbSkip()) {
      EXPECT_FALSE(Bof());
      EXPECT_EQ(FieldGet(1).asInt(), RecNo());
      seen.push_back(static_cast<int>(RecNo()));
    }
    EXPECT_EQ(RecNo(), RecCount() + 1);
    return seen;
  }
  static std::vector<int> numbers(int from, int to, int skipEvery = 0) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
      if (skipEvery == 0 || i % skipEvery != 0) v.push_back(i);
    return v;
  }
};

}  // namespace

TEST_F(ScanTest, ForwardStepsMeetWhatEachModeShows) {
  EXPECT_EQ(scan(), numbers(1, kRecords));
  setSetting(Set::Deleted, true);
  EXPECT_EQ(scan(), numbers(1, kRecords, 7));
  setSetting(Set::Deleted, false);
  dbSetFilter(Value::block([](std::span<const Value>) { return Value(FieldGet(1).asInt() % 3 != 0); }));
  EXPECT_EQ(scan(), numbers(1, kRecords, 3));
  dbClearFilter();
  // A step off a changed record writes it first.
  dbGoto(100);
  FieldPut(1, Value(-100));
  dbSkip();
  EXPECT_EQ(RecNo(), 101);
  EXPECT_EQ(FieldGet(1).asInt(), 101);
  dbSkip(-1);
  EXPECT_EQ(FieldGet(1).asInt(), -100);
  dbGoto(101);
  EXPECT_EQ(FieldGet(1).asInt(), 101);
  dbGoto(100);
  FieldPut(1, Value(100));
  // Steps into records appended during the scan.
  dbGoBottom();
  for (int i = 1; i <= 3; ++i) {
    dbAppend();
    FieldPut(1, Value(kRecords + i));
  }
  EXPECT_EQ(scan(), numbers(1, kRecords + 3));
  // In an order the step follows its keys, not the file.
  OrdCreate(path("desc.ntx"), "", "-N");
  EXPECT_EQ(scan().front(), kRecords + 3);
}

TEST_F(ScanTest, AChildFollowsItsParentsSteps) {
  dbCloseAll();
  fs::copy_file(path("scan.dbf"), path("child.dbf"));
  dbUseArea(true, "", path("scan.dbf"), "scan");
  dbUseArea(true, "", path("child.dbf"), "child");
  dbSelectArea("scan");
  // The child is on the parent's record number halved.
  dbSetRelation("child", Value::block([](std::span<const Value>) { return Value(FieldGet(1).asInt() / 2); }), "N/2");
  dbGoto(9);
  for (int want : {10, 11, 12}) {
    dbSkip();
    ASSERT_EQ(RecNo(), want);
    dbSelectArea("child");
    EXPECT_EQ(RecNo(), want / 2);
    dbSelectArea("scan");
  }
  dbSkip(-2);
  dbSelectArea("child");
  EXPECT_EQ(RecNo(), 5);
}

// A filter that hides every record leaves an empty range: go-top and
// go-bottom end on the phantom record at both ends, in the file's order and
// in an index's, so a DO WHILE !EOF() loop reads nothing and a step back
// finds no row either.
TEST_F(ScanTest, AFilterThatHidesEveryRecordStandsAtBothEnds) {
  OrdCreate(path("n.ntx"), "", "N");
  for (int order : {1, 0}) {
    OrdSetFocus(Value(order));
    dbSetFilter(Value::block([](std::span<const Value>) { return Value(false); }));
    for (bool top : {true, false}) {
      SCOPED_TRACE(std::string(top ? "go-top" : "go-bottom") + (order ? " in the index" : " in the file"));
      top ? dbGoTop() : dbGoBottom();
      EXPECT_TRUE(Eof());
      EXPECT_TRUE(Bof());
      EXPECT_EQ(RecNo(), RecCount() + 1);
      dbSkip(-1);
      EXPECT_TRUE(Eof());
      EXPECT_TRUE(Bof());
    }
    dbClearFilter();
  }
}
