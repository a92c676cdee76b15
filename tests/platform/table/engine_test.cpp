// The engine's base operations on a minimal in-memory driver: the rules the
// SQL driver inherits (skip through skipRaw + skipFilter, the client filter,
// the deleted filter, locate, relations with a pending relation, areas and
// aliases, the driver registry).

#include <gtest/gtest.h>

#include "platform/expr/expr.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/driver.hpp"
#include "platform/table/work_areas.hpp"

using namespace vorel::platform;

namespace {

// Rows of one numeric field N and a deleted mark, in natural order.
struct MemTable {
  // Record numbers count from 1: record n is rows[n - 1].
  std::vector<std::pair<double, bool>> rows;
};

// The table the next MemArea::open attaches to. A test sets it before opening; the area keeps the
// pointer, not a copy of the rows.
MemTable* gNextTable = nullptr;

// Supplies only raw moves and reads; filters, relations and counted skips come from WorkArea.
// Valid positions are 1 to reccount(), and reccount() + 1 is the phantom record that stands for
// EOF.
class MemArea : public WorkArea {
 public:
  explicit MemArea(Driver& d) : WorkArea(d) {}
  MemTable* t = nullptr;
  RecordNo pos = 0;
  // Counts skipRaw calls, as positionings counts go calls, so a test can tell how much work a move
  // cost.
  int rawMoves = 0;
  int positionings = 0;

  bool open(const OpenInfo& info) override {
    WorkArea::open(info);
    t = gNextTable;
    addField(FieldInfo{"N", 'N', 5, 0, 0});
    return goTop();
  }
  RecordNo reccount() override { return static_cast<RecordNo>(t->rows.size()); }
  RecordNo recno() override {
    // A pending relation means the parent has moved and this area has not followed yet, so the
    // position is settled before it is reported.
    if (pendingRel_) forceRel();
    return pos;
  }
  bool go(RecordNo n) override {
    ++positionings;
    // An explicit move replaces whatever the parent had asked for. Clearing the mark first also
    // keeps recno() from starting the relation again.
    pendingRel_ = nullptr;
    if (n < 1 || n > reccount()) {
      pos = reccount() + 1;
      // Any number outside the table lands on the phantom record; with no rows at all, BOF is set
      // as well.
      eof_ = true;
      bof_ = reccount() == 0;
    } else {
      pos = n;
      bof_ = eof_ = false;
    }
    // Children are told last, once position and flags describe the new record.
    syncChildren();
    return true;
  }
  bool goTop() override {
    go(1);
    if (eof_) bof_ = true;
    // Record 1 may be hidden, so the filter moves on to the first visible row.
    skipFilter(1);
    return true;
  }
  bool goBottom() override {
    // In an empty table this is go(0), which ends on the phantom record like any other bad number.
    go(reccount());
    if (eof_) bof_ = true;
    skipFilter(-1);
    return true;
  }
  bool skipRaw(long long n) override {
    ++rawMoves;
    if (n > 0) {
      // With 6 rows, skipping 2 from record 5 gives 7, past the end, so the area stops on phantom
      // record 7 with EOF set.
      if (pos + n > reccount()) {
        pos = reccount() + 1;
        eof_ = true;
      } else {
        pos += n;
      }
    } else if (n < 0) {
      // Skipping -3 from record 2 would give -1, so the area stays on record 1 with BOF set. From
      // phantom record 7, skipping -1 gives 6 and clears EOF.
      if (pos + n < 1) {
        pos = 1;
        bof_ = true;
      } else {
        pos += n;
        eof_ = false;
      }
    }
    return true;
  }
  // The range test keeps the phantom record from indexing past the rows.
  bool deleted() override { return pos >= 1 && pos <= reccount() && t->rows[pos - 1].second; }
  Value getValue(std::size_t) override {
    if (pendingRel_) forceRel();
    // The phantom record reads as an empty field: 0 with the field's width of 5.
    if (pos < 1 || pos > reccount()) return Value::number(0, 5, 0);
    return Value::number(t->rows[pos - 1].first, 5, 0);
  }
};

class MemDriver : public Driver {
 public:
  std::string name() const override { return "MEMTEST"; }
  std::unique_ptr<WorkArea> newWorkArea() override { return std::make_unique<MemArea>(*this); }
};

struct Engine : ::testing::Test {
  MemTable table;
  void SetUp() override {
    // Settings are shared by the whole process, so each test starts from the defaults.
    resetSettings();
    registerDriver(std::make_unique<MemDriver>());
    // Record n holds 10 * n; the expected record numbers below rest on this.
    for (int i = 1; i <= 6; ++i) table.rows.push_back({i * 10.0, false});
    gNextTable = &table;
  }
  // Areas are closed while the fixture's table still exists, because they point into it.
  void TearDown() override { dbCloseAll(); }
  MemArea& open(const char* alias) {
    EXPECT_TRUE(dbUseArea(true, "memtest", alias, alias));
    // The cast holds because the driver registered as MEMTEST creates nothing but MemArea; the
    // lower-case name finds it too.
    return static_cast<MemArea&>(*currentArea());
  }
};

Value keep(std::function<bool(double)> pred) {
  // FieldGet reads the current area when the block runs, so the predicate sees the row being
  // tested.
  return Value::block([pred](std::span<const Value>) { return Value(pred(FieldGet(1).asNumber())); });
}

}  // namespace

TEST_F(Engine, SkipHonoursFilterAndDeletedSetting) {
  table.rows[0].second = true;  // record 1 deleted
  open("t");
  setSetting(Set::Deleted, true);
  dbGoTop();
  EXPECT_EQ(RecNo(), 2);
  // Only multiples of 20 pass: 2, 4, 6.
  dbSetFilter(keep([](double v) { return static_cast<int>(v) % 20 == 0; }), "N % 20 == 0");
  dbGoTop();
  EXPECT_EQ(RecNo(), 2);
  EXPECT_EQ(dbFilter(), "N % 20 == 0");
  // The count is in visible rows: from 2 over 4 to 6, with 3 and 5 passed over.
  dbSkip(2);
  EXPECT_EQ(RecNo(), 6);
  dbSkip(1);
  EXPECT_TRUE(Eof());
  EXPECT_FALSE(Bof());
  // Back from the phantom record lands on the last visible row.
  dbSkip(-1);
  EXPECT_EQ(RecNo(), 6);
  EXPECT_FALSE(Eof());
}

TEST_F(Engine, SkipBackFromFirstAcceptedRowEndsThereWithBof) {
  open("t");
  dbSetFilter(keep([](double v) { return v >= 30; }));
  dbGoTop();
  EXPECT_EQ(RecNo(), 3);
  // Records 2 and 1 hold 20 and 10 and are rejected, so the move runs into the top and comes back
  // to record 3 with BOF set.
  dbSkip(-1);
  EXPECT_TRUE(Bof());
  EXPECT_FALSE(Eof());
  EXPECT_EQ(RecNo(), 3);
}

TEST_F(Engine, FilterThatRejectsEverythingLeavesBofAndEof) {
  open("t");
  dbSetFilter(keep([](double) { return false; }));
  dbGoTop();
  EXPECT_TRUE(Eof());
  dbGoBottom();
  EXPECT_TRUE(Eof());
  EXPECT_TRUE(Bof());
}

TEST_F(Engine, SkipFilterDoesNothingWithoutFilterOrDeletedSetting) {
  table.rows[1].second = true;
  MemArea& a = open("t");
  // Opening the area also moves it, so the count restarts here.
  a.rawMoves = 0;
  dbSkip(1);
  EXPECT_EQ(RecNo(), 2);  // deleted but visible: the setting is off
  EXPECT_EQ(a.rawMoves, 1);
}

TEST_F(Engine, LocateAndContinue) {
  open("t");
  ScopeInfo s;
  s.forBlock = keep([](double v) { return v > 25; });
  EXPECT_TRUE(dbLocate(s));
  EXPECT_EQ(RecNo(), 3);
  // Carries on after record 3 with the same FOR condition; 40 is also above 25.
  EXPECT_TRUE(dbContinue());
  EXPECT_EQ(RecNo(), 4);
  s.forBlock = keep([](double v) { return v > 100; });
  EXPECT_FALSE(dbLocate(s));
  EXPECT_TRUE(Eof());
  // A WHILE scope stops where the condition first fails.
  dbGoTop();
  ScopeInfo w;
  // Starts at the current row instead of the top. Record 3 holds 30 and fails the WHILE test, so
  // the search ends before reaching the 50 on record 5.
  w.rest = true;
  w.whileBlock = keep([](double v) { return v < 30; });
  w.forBlock = keep([](double v) { return v == 50; });
  EXPECT_FALSE(dbLocate(w));
  EXPECT_EQ(RecNo(), 3);
}

TEST_F(Engine, RelationIsPendingUntilTheChildIsAsked) {
  MemTable childRows;
  for (int i = 1; i <= 6; ++i) childRows.rows.push_back({i * 100.0, false});
  MemArea& parent = open("parent");
  gNextTable = &childRows;
  MemArea& child = open("child");
  dbSelectArea("parent");
  // The child follows the parent's N / 10 as a record number.
  dbSetRelation("child", Value::block([](std::span<const Value>) { return Value(FieldGet(1).asNumber() / 10); }),
                "N/10");
  // Taken after the relation is set, so positioning done by that call is not counted.
  const int before = child.positionings;
  dbSkip(1);
  dbSkip(1);
  dbSkip(1);
  EXPECT_EQ(child.positionings, before) << "moving the parent must not move the child yet";
  EXPECT_NE(child.pendingRelation(), nullptr);
  dbSelectArea("child");
  EXPECT_EQ(RecNo(), 4);
  // Three parent moves cost the child one positioning: the parent's N is 40, 40 / 10 is 4, and
  // child record 4 holds 400.
  EXPECT_EQ(child.positionings, before + 1);
  EXPECT_EQ(FieldGet(1).asNumber(), 400);
  // The parent at EOF puts the child on its phantom record.
  dbSelectArea("parent");
  dbGoBottom();
  dbSkip(1);
  EXPECT_TRUE(parent.eof());
  EXPECT_TRUE(child.eof());
  // Closing the child drops the parent's relation.
  dbSelectArea("child");
  dbCloseArea();
  EXPECT_TRUE(parent.relations().empty());
}

TEST_F(Engine, AreasAliasesAndSelection) {
  open("first");
  const int a1 = Select();
  open("second");
  EXPECT_EQ(Select("FIRST"), a1);
  EXPECT_TRUE(dbSelectArea("first"));
  EXPECT_EQ(Alias(), "first");
  EXPECT_FALSE(dbSelectArea("nosuch"));
  EXPECT_EQ(Alias(), "first");
  EXPECT_THROW(dbUseArea(true, "memtest", "x", "Second"), Error);  // alias in use, any case
  // Area 0 asks for a free area, so no table is open in the one selected.
  dbSelectArea(0);
  EXPECT_FALSE(Used());
  EXPECT_EQ(Select(), nextFreeArea());
  try {
    dbGoTop();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.genCode, 35);
    EXPECT_EQ(e.subCode, 2001);
  }
  EXPECT_FALSE(Eof());  // queries on an empty area answer empty
  EXPECT_EQ(RecNo(), 0);
  dbCloseAll();
  EXPECT_EQ(Select("first"), 0);
}

TEST_F(Engine, DriverRegistry) {
  // SetUp has already registered this name; registering it again still returns 1.
  EXPECT_EQ(registerDriver(std::make_unique<MemDriver>()), 1);
  EXPECT_NE(lookupDriver("memtest"), nullptr);
  EXPECT_EQ(lookupDriver("nosuch"), nullptr);
  EXPECT_THROW(findDriver("nosuch"), Error);
  // Returns the default in force before the call. An unknown name changes nothing, so the next
  // call still sees DBFNTX, and the last one puts it back for later tests.
  EXPECT_EQ(rddSetDefault("nosuch"), "DBFNTX");
  EXPECT_EQ(rddSetDefault("memtest"), "DBFNTX");
  EXPECT_EQ(rddSetDefault("DBFNTX"), "MEMTEST");
  // Blanks and directories go, with either slash, then only the last extension, and the rest is
  // upper-cased.
  EXPECT_EQ(aliasFromFileName("  ecf\\M206.dbf "), "M206");
  EXPECT_EQ(aliasFromFileName("/a/b/some.name.dbf"), "SOME.NAME");
}

TEST_F(Engine, ExpressionsReadFieldsOfTheCurrentAndAliasedArea) {
  open("t");
  dbGoto(3);
  EXPECT_EQ(compileExpr("N + 1").eval().asNumber(), 31);
  MemTable other;
  other.rows.push_back({7, false});
  gNextTable = &other;
  open("o");
  // Area t stays on record 3 while o is current: 30 * 2 + 7 = 67.
  EXPECT_EQ(compileExpr("t->N * 2 + N").eval().asNumber(), 67);
}
