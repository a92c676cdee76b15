// Moves of a query area over its whole result: by index, through the
// client-side filter block, and re-sorted into an order.
#include <gtest/gtest.h>

#include "source/sqlarea/core/cache_walk.hpp"
#include "tests/source/sqlarea/area_builder.hpp"
#include "tests/source/sqlarea/offline_connection.hpp"

namespace vorel::sqlarea {
namespace {

// Result rows {code, recno}: recno 1..5 with the codes E D C B A.
class QueryArea : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Row> rows;
    const char* codes = "EDCBA";
    for (int i = 0; i < 5; ++i) rows.push_back({Value(std::string(1, codes[i])), Value(i + 1)});
    test::AreaBuilder(connection_)
        .columns({test::column("CODE", "C", 1), test::column("SR_RECNO", "N", 15)})
        .result(rows)
        .build(wa_);
  }
  void skip(long long n) { skipRaw(wa_, n, false); }
  RecNo recno() const { return wa_.position.INFO_RECNO(); }

  test::OfflineConnection connection_{sql::sysid::PostgreSql};
  SR_WORKAREA wa_;
  // The engine reads the area's own flags.
  const AreaPosition& pos_ = wa_.position;
};

TEST_F(QueryArea, MovesByIndexToThePhantomAndBack) {
  skip(1);
  EXPECT_EQ(recno(), 2);
  skip(3);
  EXPECT_EQ(recno(), 5);
  skip(1);
  EXPECT_TRUE(pos_.INFO_EOF());
  EXPECT_EQ(recno(), 6);
  EXPECT_EQ(wa_.ring.INFO_CACHE_POS(), 6);
  skip(-1);
  EXPECT_EQ(recno(), 5);
  skip(-9);
  EXPECT_TRUE(pos_.INFO_BOF());
  EXPECT_EQ(recno(), 1);
}

TEST_F(QueryArea, FilterBlockSkipsRejectedRows) {
  // Only odd record numbers pass.
  wa_.bFilter = Value::block([](std::span<const Value> a) {
    return Value(static_cast<long long>(a[0].asArray()->at(1).asNumber()) % 2 == 1);
  });
  skip(1);
  EXPECT_EQ(recno(), 3);
  skip(1);
  EXPECT_EQ(recno(), 5);
  skip(-1);
  EXPECT_EQ(recno(), 3);
  skip(-1);
  EXPECT_EQ(recno(), 1);
}

TEST_F(QueryArea, StabilizeSortsIntoTheOrderAndKeepsTheRow) {
  OrderEntry order;
  order.keyColumns = {{"CODE", 1}, {"SR_RECNO", 2}};
  wa_.aIndex.push_back(order);
  wa_.aInfo.INFO_ORDER = 1;
  wa_.lStable = false;
  skip(1);  // from record 1 (code E), which sorts last
  EXPECT_TRUE(wa_.lStable);
  EXPECT_TRUE(pos_.INFO_EOF()) << "E was the last row in code order";
  wa_.sqlGoTop();
  EXPECT_EQ(recno(), 5) << "code A";
  skip(1);
  EXPECT_EQ(recno(), 4);
  wa_.sqlGoBottom();
  EXPECT_EQ(recno(), 1);
}

}  // namespace
}  // namespace vorel::sqlarea
