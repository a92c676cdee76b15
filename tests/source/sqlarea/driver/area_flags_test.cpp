// BOF, EOF and FOUND have one owner, the work-area object: the driver's
// record links the engine's flags to it, so the engine's base skip and the
// driver's answers read and write the same flags. An offline query area
// (its whole result in the cache) lets the driver move without a server.
#include <gtest/gtest.h>

#include <memory>

#include "platform/settings/settings.hpp"
#include "platform/table/driver.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_builder.hpp"
#include "tests/source/sqlarea/offline_connection.hpp"

namespace vorel::sqlarea {
namespace {

// A driver record standing on a query area over rows {code, deleted mark,
// record number}.
class AreaFlags : public ::testing::Test {
 protected:
  void open(const std::vector<std::pair<const char*, bool>>& rows) {
    record_.object_ = std::make_shared<SR_WORKAREA>();
    record_.linkFlags();
    std::vector<Row> result;
    for (std::size_t i = 0; i < rows.size(); ++i)
      result.push_back({Value(rows[i].first), Value(rows[i].second ? "T" : " "), Value(static_cast<long long>(i + 1))});
    test::AreaBuilder(connection_)
        .columns({test::column("CODE", "C", 1), test::column("SR_DELETED", "C", 1), test::column("SR_RECNO", "N", 15)})
        .result(result)
        .build(object());
  }
  void TearDown() override { platform::resetSettings(); }
  SR_WORKAREA& object() { return *record_.object_; }

  test::OfflineConnection connection_{sql::sysid::PostgreSql};
  SqlAreaDriver driver_;
  SqlWorkAreaRecord record_{driver_};
};

TEST_F(AreaFlags, TheEnginesSkipMovesTheObjectsFlags) {
  open({{"A", false}, {"B", false}, {"C", false}});
  ASSERT_TRUE(record_.goTop());
  EXPECT_FALSE(record_.bof());
  ASSERT_TRUE(record_.skip(5));  // the engine's base skip, row by row
  EXPECT_TRUE(object().position.INFO_EOF()) << "the engine's EOF is the object's";
  EXPECT_TRUE(record_.eof());
  EXPECT_EQ(record_.recno(), 4);
  ASSERT_TRUE(record_.skip(-9));
  EXPECT_TRUE(object().position.INFO_BOF());
  EXPECT_FALSE(object().position.INFO_EOF());
  EXPECT_EQ(record_.recno(), 1);

  // FOUND set through the driver is the object's; the object's own clear
  // (a query area's skip) is what the driver answers next.
  record_.setFound(true);
  EXPECT_TRUE(object().position.INFO_FOUND());
  EXPECT_TRUE(record_.found());
  ASSERT_TRUE(record_.skip(1));
  EXPECT_FALSE(record_.found());
}

// The filter walk of the driver stops at the ends without turning the
// object's flags: an empty result stands at both ends after a go-top and
// after a go-bottom also while deleted rows are hidden.
TEST_F(AreaFlags, DeletedRowsHiddenAtTheEnds) {
  platform::setSetting(platform::Set::Deleted, Value(true));
  open({});
  ASSERT_TRUE(record_.goTop());
  EXPECT_TRUE(record_.eof());
  EXPECT_TRUE(record_.bof());
  ASSERT_TRUE(record_.goBottom());
  EXPECT_TRUE(record_.eof());
  EXPECT_TRUE(record_.bof());

  // Every row deleted: the walk runs off the end of the result.
  open({{"A", true}, {"B", true}});
  ASSERT_TRUE(record_.goTop());
  EXPECT_TRUE(record_.eof());
  ASSERT_TRUE(record_.goBottom());
  EXPECT_TRUE(record_.eof());
  EXPECT_TRUE(record_.bof());

  open({{"A", true}, {"B", false}, {"C", true}});
  ASSERT_TRUE(record_.goBottom());
  EXPECT_EQ(record_.recno(), 2) << "the last shown row";
  EXPECT_FALSE(record_.eof());
  ASSERT_TRUE(record_.skip(-1));
  EXPECT_TRUE(record_.bof()) << "nothing shown before it";
  EXPECT_FALSE(record_.eof());
  EXPECT_EQ(record_.recno(), 2);
}

}  // namespace
}  // namespace vorel::sqlarea
