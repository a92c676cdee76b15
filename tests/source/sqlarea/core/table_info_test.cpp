// The table-info array read into its members: each slot where it belongs, a
// short array padded, and the two changes an area makes written through to
// the array that the table-info cache row keeps.
#include "source/sqlarea/core/table_info.hpp"

#include <gtest/gtest.h>

#include "source/sql/mgmt/naming_blocks.hpp"

namespace vorel::sqlarea {
namespace {

using platform::Value;
namespace ti = sql::tableinfo;

TEST(TableInfo, EverySlotGoesToItsMember) {
  Value array = Value::array({Value("m001"), Value::array({Value("A.x > 1"), Value(7)}), Value(" codigo "), Value(3),
                              Value("erp."), Value(), Value(""), Value(true), Value(false), Value(true), Value(true),
                              Value("r_e_c_n_o_"), Value("d_e_l_e_t_"), Value(2), Value("erp.m001"), Value(true)});
  const TableInfo info = TableInfo::read(array);
  EXPECT_EQ(info.tableName, "m001");
  EXPECT_EQ(info.filters, (std::vector<std::string>{"A.x > 1", ""}));
  EXPECT_EQ(info.keyColumn, "CODIGO");
  EXPECT_EQ(info.relationType, 3);
  EXPECT_EQ(info.owner, "erp.");
  EXPECT_FALSE(info.allInCache.has_value()) << "empty: the connection decides";
  EXPECT_EQ(info.customSql, "");
  EXPECT_TRUE(info.canInsert);
  EXPECT_FALSE(info.canUpdate);
  EXPECT_TRUE(info.canDelete);
  EXPECT_TRUE(info.historic);
  EXPECT_EQ(info.recnoName, "r_e_c_n_o_") << "each reader applies its own case rule";
  EXPECT_EQ(info.deletedName, "d_e_l_e_t_");
  EXPECT_EQ(info.connection, Value(2));
  EXPECT_TRUE(info.useTransact);
}

TEST(TableInfo, AShortAnswerIsPaddedAndTheChangesReachTheArray) {
  TableInfo info = TableInfo::read(Value::array({Value("m002")}));
  EXPECT_EQ(info.array().len(), ti::ReadSlots);
  EXPECT_TRUE(info.connection.isEmpty());
  EXPECT_FALSE(info.useTransact);

  info.defaultAllInCache(true);
  info.defaultAllInCache(false);  // once given, the slot stays
  info.setHistoric(true);
  EXPECT_EQ(info.allInCache, true);
  EXPECT_EQ(info.array().at(ti::AllInCache), Value(true));
  EXPECT_EQ(info.array().at(ti::Historic), Value(true));
  // A later open reads the kept array the same way.
  const TableInfo again = TableInfo::read(info.array());
  EXPECT_EQ(again.allInCache, true);
  EXPECT_TRUE(again.historic);
  EXPECT_EQ(again.tableName, "m002");
}

TEST(TableInfo, ASelectTextIsAReadOnlyQueryHeldWhole) {
  const TableInfo info = TableInfo::ofQuery("SELECT * FROM m001");
  EXPECT_EQ(info.customSql, "SELECT * FROM m001");
  EXPECT_EQ(info.allInCache, true);
  EXPECT_FALSE(info.canInsert || info.canUpdate || info.canDelete || info.historic);
}

}  // namespace
}  // namespace vorel::sqlarea
