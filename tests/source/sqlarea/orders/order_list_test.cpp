// The order-list entries a registry row or a bare column list gives, without
// a server: ORDER BY texts per system, key texts per column type, and the
// registered column lists read as names.
#include "source/sqlarea/orders/order_list.hpp"

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "tests/source/sqlarea/area_builder.hpp"
#include "tests/source/sqlarea/offline_connection.hpp"

namespace vorel::sqlarea {
namespace {

// The two numbers are length and decimals, so "N", 12, 2 describes a number twelve wide with two
// decimals. Fields of the description not set here keep their defaults.
sql::ColumnDescription column(const char* name, const char* type, int len, int dec) {
  sql::ColumnDescription c;
  c.name = name;
  c.type = type;
  c.length = len;
  c.decimals = dec;
  return c;
}

// (CODIGO C10, DATA D8, PRECO N12.2, ATIVO L1, VISTO T8, SR_DELETED C1, SR_RECNO N15)
class OrderList : public ::testing::Test {
 protected:
  // Each call replaces both the connection and the work area held by the fixture, so a reference
  // from an earlier call is dead after the next one. A test that needs two systems must finish
  // with the first area before asking for the second; the entries built from it are values and can
  // be kept.
  SR_WORKAREA& area(int system, bool pg8 = false, sql::Fields extra = {}) {
    connection_ = std::make_unique<test::OfflineConnection>(system);
    connection_->lPostgresql8 = pg8;
    wa_ = std::make_unique<SR_WORKAREA>();
    // The order of this list fixes the column positions the tests expect: counted from 1, SR_RECNO
    // is 7.
    sql::Fields fields = {column("CODIGO", "C", 10, 0),  column("DATA", "D", 8, 0),  column("PRECO", "N", 12, 2),
                          column("ATIVO", "L", 1, 0),    column("VISTO", "T", 8, 0), column("SR_DELETED", "C", 1, 0),
                          column("SR_RECNO", "N", 15, 0)};
    // Extra columns go behind SR_RECNO, so the first one gets position 8 and the fixed columns
    // keep theirs.
    fields.insert(fields.end(), extra.begin(), extra.end());
    test::AreaBuilder(*connection_).table("m001").columns(fields).build(*wa_);
    return *wa_;
  }
  // The last letter of the signature carries the direction: the default ends in A for ascending,
  // and a test passes one ending in D for a descending order.
  static IndexRegistryRow registered(const std::string& key, const std::string& signature = "20260101 10:00:00 A") {
    IndexRegistryRow r;
    r.indexName = "BAG";
    r.key = key;
    r.signature = signature;
    r.tag = "01";
    return r;
  }
  std::unique_ptr<test::OfflineConnection> connection_;
  std::unique_ptr<SR_WORKAREA> wa_;
};

TEST_F(OrderList, OrderByTextsPerSystem) {
  const IndexRegistryRow row = registered("\"CODIGO\",\"SR_RECNO\"");
  OrderEntry my = buildOrderEntry(area(sql::sysid::MySql), row, "BAG");
  EXPECT_EQ(my.ascendingOrderBy, " ORDER BY  A.`codigo`, A.`sr_recno` ");
  EXPECT_EQ(my.descendingOrderBy, " ORDER BY  A.`codigo` DESC, A.`sr_recno` DESC ");
  OrderEntry pg = buildOrderEntry(area(sql::sysid::PostgreSql, true), row, "BAG");
  // NULLS FIRST turns into NULLS LAST when the direction flips, so the descending text gives the
  // exact reverse of the ascending one, with null keys still at the opposite end.
  EXPECT_EQ(pg.ascendingOrderBy, " ORDER BY  A.\"codigo\" NULLS FIRST, A.\"sr_recno\" NULLS FIRST ");
  EXPECT_EQ(pg.descendingOrderBy, " ORDER BY  A.\"codigo\" DESC NULLS LAST, A.\"sr_recno\" DESC NULLS LAST ");
  ASSERT_EQ(pg.keyColumns.size(), 2u);
  EXPECT_EQ(pg.keyColumns[1].position, 7);
  EXPECT_EQ(pg.tagName, "01");
  EXPECT_EQ(pg.registryName, "BAG");
  EXPECT_FALSE(pg.descending);
  EXPECT_TRUE(
      buildOrderEntry(area(sql::sysid::MySql), registered("\"CODIGO\"", "20260101 10:00:00 D"), "BAG").descending);
}

TEST_F(OrderList, KeyTextsByColumnType) {
  SR_WORKAREA& wa = area(sql::sysid::MySql);
  const OrderEntry e = buildOrderEntry(
      wa, registered("\"SR_DELETED\",\"CODIGO\",\"DATA\",\"PRECO\",\"ATIVO\",\"VISTO\",\"SR_RECNO\""), "BAG");
  // Each column is turned into text according to its type, and PRECO takes its 12 and 2 from the
  // column description. SR_RECNO closes the column list but adds nothing to the key text, which is
  // why a list of SR_RECNO alone gives an empty one.
  EXPECT_EQ(e.keyExpression, "Deleted() + CODIGO + DTOS(DATA) + STR(PRECO, 12, 2) + Sr_cdbvalue(ATIVO) + TTOS(VISTO)");
  EXPECT_EQ(e.syntheticColumn, 0);
  EXPECT_EQ(buildOrderEntry(wa, registered("\"SR_RECNO\""), "BAG").keyExpression, "");
}

TEST_F(OrderList, SyntheticRowsAndConditionColumns) {
  // INDKEY_003 follows the seven fixed columns, so both the synthetic column and the key source
  // must come out as 8.
  SR_WORKAREA& wa = area(sql::sysid::MySql, false, {column("INDKEY_003", "C", 40, 0)});
  IndexRegistryRow r = registered("UPPER(CODIGO)");
  r.column = "003";
  // The three digits after the # choose the condition column: "#002ATIVO" becomes a test of
  // INDFOR_002 for 'T', and the condition text ATIVO does not appear in it.
  r.forText = "#002ATIVO";
  const OrderEntry e = buildOrderEntry(wa, r, "BAG");
  EXPECT_EQ(e.keyExpression, "UPPER(CODIGO)");
  EXPECT_EQ(e.syntheticColumn, 8);
  EXPECT_EQ(e.keySource.numberOr(0), 8);
  EXPECT_EQ(e.condition, "INDFOR_002 = 'T'");
  // A synthetic order sorts by its stored column alone; the key expression stays out of the ORDER
  // BY.
  EXPECT_EQ(e.ascendingOrderBy, " ORDER BY  A.`indkey_003` ");
}

// CODIGO exists and XYZ does not: one unknown name is enough to raise an error naming the column
// and the table, rather than give an entry with a shorter key.
TEST_F(OrderList, AMissingColumnBuildsNothing) {
  SR_WORKAREA& wa = area(sql::sysid::MySql);
  try {
    buildOrderEntry(wa, registered("\"CODIGO\",\"XYZ\""), "BAG");
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_NE(e.description.find("Index Column not Found - XYZ Table : m001"), std::string::npos) << e.description;
  }
}

TEST(OrderListTexts, RegisteredAndBagColumnLists) {
  EXPECT_EQ(registeredColumns("\"CODIGO\",\"SR_RECNO\""), (std::vector<std::string>{"CODIGO", "SR_RECNO"}));
  EXPECT_EQ(registeredColumns(""), std::vector<std::string>{});
  // a registered text is never run: what is not a quoted name is dropped
  EXPECT_EQ(registeredColumns("\"A\",FILE(\"x\")"), (std::vector<std::string>{"A", "x"}));
  // Names are upper-cased and the blank after the plus sign is dropped.
  EXPECT_EQ(bagColumns("codigo+ nome"), (std::vector<std::string>{"CODIGO", "NOME"}));
  EXPECT_EQ(bagColumns("A|B;C-D/E*F"), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
  // Parentheses do not separate names as the operators above do; they are simply removed, so a
  // call runs together into the single name DTOSDATA.
  EXPECT_EQ(bagColumns("DTOS(DATA)"), (std::vector<std::string>{"DTOSDATA"}));
}

}  // namespace
}  // namespace vorel::sqlarea
