// The column a row read left out, read by itself, on both servers.

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "source/sql/sql_settings.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

class SelectListDb : public dbtest::AreaDb {};

// A column read whose value cannot be converted (a memo that is no JSON
// while memos are read as JSON) raises and leaves no result behind: the
// connection has no current row that a later read could take for its own,
// and the area reads the column again once the value can be read.
TEST_P(SelectListDb, AColumnReadThatFailsLeavesNoResultBehind) {
  exec(std::string("CREATE TABLE notes (NAME CHAR(10), OBS TEXT, SR_RECNO ") + (pg() ? "NUMERIC" : "DECIMAL") +
       "(15,0) NOT NULL, SR_DELETED CHAR(1))");
  exec("INSERT INTO notes VALUES ('A', '{bad', 1, ' ')");
  auto a = open("notes");
  ASSERT_TRUE(a->lOpened);
  a->sqlGoTop();
  ASSERT_FALSE(a->aInfo.INFO_EOF);
  constexpr int kObs = 2;
  ASSERT_EQ(a->shape.aFields[kObs - 1].name, "OBS");
  sql::SR_SETSERIALIZEARRAYASJSON(Value(true));
  EXPECT_THROW(a->sqlGetValue(kObs), platform::Error);
  sql::SR_SETSERIALIZEARRAYASJSON(Value(false));
  sql::Fields single{a->shape.aFields[kObs - 1]};
  single[0].position = 1;
  EXPECT_TRUE(conn_->FieldGet(1, single, true).isNil()) << "the failed read's row is still the connection's";
  EXPECT_EQ(a->sqlGetValue(kObs), Value("{bad"));
}

INSTANTIATE_TEST_SUITE_P(Servers, SelectListDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         test::paramName);

}  // namespace
}  // namespace vorel::sqlarea
