// A SQL area's fields read into existing values (one field, or the whole
// row at once) read what a plain field read answers, on both servers: from
// the first read after the open, which moves the area to its first row,
// over slots that held other kinds before, to the last row.

#include <gtest/gtest.h>

#include <vector>

#include "platform/error/error.hpp"
#include "platform/value/date.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

class FieldReadsDb : public dbtest::DriverAreaDb {};

TEST_P(FieldReadsDb, TheRowAndEachFieldReadIntoSlotsAsAPlainReadAnswers) {
  exec("UPDATE stock SET BORN = '2021-03-04' WHERE SR_RECNO = 2");
  use("S");
  platform::WorkArea& area = *platform::currentArea();
  const std::size_t n = area.fieldCount();
  ASSERT_EQ(n, 3u);
  // Slots of other kinds to begin with: each must take its field's.
  std::vector<Value> row = {Value(true), Value("text"), Value(1.5)};
  std::vector<Value> single = row;
  area.getValues(row);  // the open's first read: the area goes to its first row here
  int rows = 0;
  for (; !area.eof(); area.skip(1)) {
    if (rows > 0) area.getValues(row);
    ASSERT_EQ(row.size(), n);
    for (std::size_t i = 1; i <= n; ++i) {
      area.getValueInto(i, single[i - 1]);
      const Value want = area.getValue(i);
      EXPECT_TRUE(row[i - 1] == want) << "record " << area.recno() << " field " << i;
      EXPECT_TRUE(single[i - 1] == want) << "record " << area.recno() << " field " << i;
      EXPECT_EQ(row[i - 1].type(), want.type());
      EXPECT_EQ(single[i - 1].type(), want.type());
    }
    ++rows;
  }
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(row[0].asText(), "R5        ");
  area.goTop();
  area.skip(1);
  area.getValues(row);
  EXPECT_EQ(row[2], Value(platform::makeDate(2021, 3, 4)));
  Value slot("kept");
  EXPECT_THROW(area.getValueInto(n + 1, slot), platform::Error);
  EXPECT_THROW(area.getValueInto(0, slot), platform::Error);
}

INSTANTIATE_TEST_SUITE_P(Servers, FieldReadsDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         test::paramName);

}  // namespace
}  // namespace vorel::sqlarea
