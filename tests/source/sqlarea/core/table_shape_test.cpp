// The reserved columns of a row read through the table's shape: rows of
// other widths (a query area's added column, a lazily filled row) and the
// two deleted marks.
#include "source/sqlarea/core/table_shape.hpp"

#include <gtest/gtest.h>

namespace vorel::sqlarea {
namespace {

// Columns {A, SR_DELETED, SR_RECNO} with the given deleted-flag column.
TableShape threeColumns(int deletedColumn) {
  sql::Fields columns(3);
  columns[0].name = "A";
  columns[1].name = "SR_DELETED";
  columns[2].name = "SR_RECNO";
  return TableShape(columns, {"A", "SR_DELETED", "SR_RECNO"}, {Value(" "), Value(" "), Value(0)}, {},
                    {.hnRecno = 3, .hnDeleted = deletedColumn});
}

TEST(TableShape, RecordNumberAndDeletedMarkOfARow) {
  TableShape shape = threeColumns(2);
  const struct {
    Row row;
    RecNo recno;
    bool deleted;
    const char* what;
  } cases[] = {
      {{Value("a"), Value("T"), Value(7)}, 7, true, "deleted"},
      {{Value("a"), Value("*"), Value(8)}, 8, true, "deleted in the compatibility layout"},
      {{Value("a"), Value(" "), Value(9)}, 9, false, "live"},
      {{Value("a"), Value(), Value(9)}, 9, false, "the mark not read"},
      {{Value("a"), Value("t"), Value(9)}, 9, false, "only the upper-case mark counts"},
      {{Value("a"), Value("T")}, 0, true, "a row too short for the record number"},
      {{}, 0, false, "an empty slot"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape.recnoOf(c.row), c.recno) << c.what;
    EXPECT_EQ(shape.deletedIn(c.row), c.deleted) << c.what;
  }
  shape = threeColumns(0);
  EXPECT_FALSE(shape.deletedIn({Value("a"), Value("T"), Value(7)})) << "a table without the column";
}

// The two look-ups: a structure change names a column loosely, the order
// and filter code exactly as the describe gave it.
TEST(TableShape, ColumnLookUps) {
  const TableShape shape = threeColumns(2);
  EXPECT_EQ(shape.columnIndexOf(" sr_recno "), 2);
  EXPECT_EQ(shape.columnIndexOf("a"), 0);
  EXPECT_EQ(shape.columnIndexOf("B"), -1);
  EXPECT_EQ(shape.namePosition("SR_RECNO"), 3);
  EXPECT_EQ(shape.namePosition("sr_recno"), 0);
}

// A column removed takes its entries out of every array; the roles and the
// engine's fields after it move up, a role on it goes.
TEST(TableShape, RemovingAColumnKeepsTheOthersInStep) {
  sql::Fields columns(5);
  const std::vector<std::string> names{"A", "INDKEY_001", "B", "SR_DELETED", "SR_RECNO"};
  for (std::size_t i = 0; i < names.size(); ++i) columns[i].name = names[i];
  TableShape shape(columns, names, {Value("a"), Value("k"), Value("b"), Value(" "), Value(0)},
                   {{"A", "C", 1, 0, 1}, {"B", "C", 1, 0, 3}}, {.hnRecno = 5, .hnDeleted = 4, .nPosColPK = 2});
  shape.removeColumn(1);
  EXPECT_EQ(shape.aNames(), (std::vector<std::string>{"A", "B", "SR_DELETED", "SR_RECNO"}));
  EXPECT_EQ(shape.aFields().size(), 4u);
  EXPECT_EQ(shape.aNamesLower().size(), 4u);
  EXPECT_EQ(shape.aEmptyBuffer()[1], Value("b"));
  EXPECT_EQ(shape.hnRecno(), 4);
  EXPECT_EQ(shape.hnDeleted(), 3);
  EXPECT_EQ(shape.nPosColPK(), 0) << "the key column is gone";
  ASSERT_EQ(shape.aIniFields().size(), 2u);
  EXPECT_EQ(shape.aIniFields()[1].position, 2);
  EXPECT_EQ(shape.recnoOf({Value("a"), Value("b"), Value(" "), Value(9)}), 9);
  shape.removeColumn(0);
  EXPECT_EQ(shape.aIniFields().size(), 1u) << "the field of the column goes with it";
  EXPECT_EQ(shape.aIniFields()[0].position, 1);
#ifndef NDEBUG
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(TableShape(columns, {"A"}, {}, {}, {}), "keepsItsRules") << "names out of step with the columns";
  EXPECT_DEATH(TableShape(columns, names, Row(5), {}, {.hnRecno = 6}), "keepsItsRules") << "a role past the columns";
#endif
}

}  // namespace
}  // namespace vorel::sqlarea
