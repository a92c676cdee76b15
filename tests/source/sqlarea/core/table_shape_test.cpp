// The reserved columns of a row read through the table's shape: rows of
// other widths (a query area's added column, a lazily filled row) and the
// two deleted marks.
#include "source/sqlarea/core/table_shape.hpp"

#include <gtest/gtest.h>

namespace vorel::sqlarea {
namespace {

TEST(TableShape, RecordNumberAndDeletedMarkOfARow) {
  TableShape shape;
  shape.hnRecno = 3;
  shape.hnDeleted = 2;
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
  shape.hnDeleted = 0;
  EXPECT_FALSE(shape.deletedIn({Value("a"), Value("T"), Value(7)})) << "a table without the column";
}

}  // namespace
}  // namespace vorel::sqlarea
