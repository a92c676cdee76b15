/*
 * Runs the table browser over a small DBF file with scripted keys and checks the cells it draws
 * and the modes it reports. Keys are queued before browse is called, since it returns only once
 * the browsing has ended; the recorder's notes and the screen are compared afterwards.
 */
#include "platform/console/browse.hpp"

#include <gtest/gtest.h>

#include "platform/console/console.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "tests/support/temp_folder.hpp"

using namespace vorel::platform;
using namespace vorel::platform::console;

namespace {

struct Browse : ::testing::Test {
  ConsoleScope scope;
  vorel::test::TempFolder dir{"vorel_browse"};
  std::vector<std::pair<int, int>> calls;  // mode, column
  std::vector<RecordNo> at;                // record at each call
  void SetUp() override {
    registerDbfntxDriver();
    resetSettings();
  }
  void TearDown() override { dbCloseAll(); }
  void table(int records) {
    std::string file = dir.file("t.dbf");
    dbCreate(file, Value::array({Value::array({"NAME", "C", 10, 0}), Value::array({"QTY", "N", 5, 1})}));
    ASSERT_TRUE(dbUseArea(true, "DBFNTX", file, "T"));
    for (int i = 1; i <= records; ++i) {
      dbAppend();
      FieldPutByName("NAME", Value("rec" + std::to_string(i)));
      FieldPutByName("QTY", Value(i * 1.5));
    }
    dbGoTop();
  }
  // Idle calls are answered but not noted, so their number cannot upset the counts. calls and at
  // grow together: at[i] is the record of calls[i].
  BrowseUserFunction recorder(int leaveOnMode) {
    return [this, leaveOnMode](int mode, int column) {
      if (mode == Idle) return static_cast<int>(GoOn);
      calls.emplace_back(mode, column);
      at.push_back(RecNo());
      return mode == leaveOnMode ? static_cast<int>(Leave) : static_cast<int>(GoOn);
    };
  }
  void keys(std::initializer_list<int> ks) { scope.backend().keys.insert(scope.backend().keys.end(), ks); }
};

}  // namespace

TEST_F(Browse, ShowsFieldsUnderTheirNamesAndHighlightsTheCurrentCell) {
  table(30);
  scope.console().setColour("w+/b,w+/3");
  // Two Downs reach record 3 and Right reaches column 2; x is no movement key, so it goes to the
  // recorder, which leaves.
  keys({key::Down, key::Down, key::Right, 'x', key::Esc});
  browse(5, 0, 20, 79, recorder(Except));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(static_cast<int>(Except), 2));
  EXPECT_EQ(at[0], 3);
  const Screen& s = scope.screen();
  EXPECT_EQ(s.rowText(5, 0, 17), "NAME         QTY  ");
  EXPECT_EQ(s.rowText(6, 0, 2), "\xCD\xCD\xCD");
  EXPECT_EQ(s.rowText(7, 0, 17), "rec1       \xB3   1.5");
  EXPECT_EQ(s.rowText(9, 13, 17), "  4.5");
  EXPECT_EQ(s.at(9, 13).colour, (Colour{15, 3}));
  EXPECT_EQ(s.at(9, 0).colour, (Colour{15, 1}));
  // Rows 7 to 20 hold 14 records, so the last one shows rec14, of which four columns are read.
  EXPECT_EQ(s.rowText(20, 0, 3), "rec1");
}

TEST_F(Browse, EndsOfTheTableGoToTheUserFunction) {
  table(30);
  // Only a move past an end is reported: CtrlPgDn to record 30 and the PgUp after it pass in
  // silence.
  keys({key::Up, key::CtrlPgDn, key::Down, key::PgUp, key::CtrlPgUp, key::PgUp, key::Enter});
  browse(5, 0, 20, 79, recorder(Except));
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].first, HitTop);
  EXPECT_EQ(calls[1].first, HitBottom);
  EXPECT_EQ(at[1], 30);
  EXPECT_EQ(calls[2].first, HitTop);
  EXPECT_EQ(calls[3].first, Except);
  EXPECT_EQ(at[3], 1);
}

TEST_F(Browse, EmptyTableAndNoUserFunction) {
  table(0);
  browse(5, 0, 20, 79, recorder(Empty));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, Empty);
  dbCloseAll();
  table(3);
  keys({'z', key::Enter});
  browse(5, 0, 20, 79);
  // Without a user function z is ignored and Enter ends the browse, both taken from the queue.
  EXPECT_TRUE(scope.backend().keys.empty());
  dbCloseAll();
  browse(5, 0, 20, 79);  // nothing open: nothing happens
}
