// Orders on SQL tables through the table engine: the index and the registry
// row a creation leaves on the server, the order walks, the order list and
// its answers, destroy, and the refusals that change nothing.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"
#include "source/sql/messages.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

using Texts = std::vector<std::string>;
using Recnos = std::vector<long long>;

class OrdersDb : public dbtest::DriverAreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void SetUp() override {
    DriverAreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // NAME sorts the rows 4, 2, 5, 1, 3; ties of R2 broken by the record number.
    exec("UPDATE stock SET NAME = 'D' WHERE SR_RECNO = 1");
    exec("UPDATE stock SET NAME = 'B' WHERE SR_RECNO = 2");
    exec("UPDATE stock SET NAME = 'E' WHERE SR_RECNO = 3");
    exec("UPDATE stock SET NAME = 'A' WHERE SR_RECNO = 4");
    exec("UPDATE stock SET NAME = 'B' WHERE SR_RECNO = 5");
    for (int n = 1; n <= 5; ++n)
      exec("UPDATE stock SET BORN = '2024-01-0" + std::to_string(n) + "' WHERE SR_RECNO = " + std::to_string(n));
  }

  // The registry rows of a table: {IDXNAME_, PHIS_NAME_, IDXKEY_, TAG_, TAGNUM_, SIGNATURE_}.
  std::vector<std::vector<std::string>> registry(const std::string& table = "STOCK") {
    return rows(*conn_,
                "SELECT IDXNAME_, PHIS_NAME_, IDXKEY_, TAG_, TAGNUM_, SIGNATURE_ FROM SR_MGMNTINDEXES "
                "WHERE TABLE_ = '" +
                    table + "' ORDER BY TAGNUM_");
  }
  // The server's own index names of a table (lower case).
  Texts serverIndexes(const std::string& table = "stock") {
    Texts out;
    const std::string sql =
        pg() ? "SELECT indexname FROM pg_indexes WHERE tablename = '" + table + "' ORDER BY indexname"
             : "SELECT DISTINCT INDEX_NAME FROM information_schema.statistics WHERE table_schema = DATABASE() AND "
               "table_name = '" +
                   table + "' ORDER BY INDEX_NAME";
    for (auto& r : rows(*conn_, sql)) out.push_back(platform::lower(platform::trim(r[0])));
    return out;
  }
  static void descendingNext() {
    platform::OrderCondition c;
    c.descending = true;
    platform::OrdCondSet(c);
  }
};

TEST_P(OrdersDb, AColumnKeyBecomesAnIndexWithItsRegistryRow) {
  use("T");
  platform::OrdCreate("m001_dbf_x", "01", "NAME");
  EXPECT_EQ(serverIndexes(), (Texts{"m001_dbf_x_01", "stock_sr"}));
  EXPECT_EQ(indexColumns("m001_dbf_x_01"), (Texts{"name", "sr_recno"}));
  auto reg = registry();
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(platform::trim(reg[0][0]), "M001_DBF_X");
  EXPECT_EQ(platform::trim(reg[0][1]), "M001_DBF_X_01");
  EXPECT_EQ(reg[0][2], "\"NAME\",\"SR_RECNO\"");
  EXPECT_EQ(platform::trim(reg[0][3]), "01");
  EXPECT_EQ(reg[0][4], "000001");
  const std::string signature = platform::trim(reg[0][5]);
  EXPECT_EQ(signature.size(), 19u);
  EXPECT_EQ(signature.substr(17), " A");

  EXPECT_EQ(platform::OrdNumber(), 1);
  EXPECT_EQ(walk(), (Recnos{4, 2, 5, 1, 3}));
  EXPECT_EQ(walk(false), (Recnos{3, 1, 5, 2, 4}));

  // Again: one row, one index, one entry in the list.
  platform::OrdCreate("m001_dbf_x", "01", "NAME");
  EXPECT_EQ(registry().size(), 1u);
  EXPECT_EQ(serverIndexes(), (Texts{"m001_dbf_x_01", "stock_sr"}));
  EXPECT_EQ(platform::OrdCount(), 1);
}

TEST_P(OrdersDb, PhysicalNamesWithoutTagAndOfLongBags) {
  use("T");
  platform::OrdCreate("m001_dbf_y", "", "NAME");
  platform::OrdCreate("abcdefghijklmnopqrstuvwxyz01", "", "BORN");  // 28 characters
  auto reg = registry();
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_EQ(platform::trim(reg[0][1]), "M001_DBF_Y_000001");
  EXPECT_EQ(platform::trim(reg[0][3]), "M001_DBF_Y") << "the tag becomes the bag name";
  EXPECT_EQ(platform::trim(reg[1][1]), "ABCDEFGHIJKLMNOPQRSTUVW_000002");
  EXPECT_EQ(reg[1][4], "000002");
  EXPECT_EQ(indexColumns("abcdefghijklmnopqrstuvw_000002"), (Texts{"born", "sr_recno"}));
}

TEST_P(OrdersDb, TheOrderListAddsFocusesAndAnswers) {
  use("T");
  platform::OrdCreate("bag", "01", "NAME+DTOS(BORN)");
  descendingNext();
  platform::OrdCreate("bag", "02", "STR(QTY,8,2)");
  EXPECT_EQ(platform::OrdCount(), 2);
  EXPECT_EQ(platform::OrdNumber(), 1) << "the first order stays current";
  EXPECT_EQ(platform::OrdKey(1), "NAME + DTOS(BORN)");
  // The width is the column's as the table engine sees it.
  const Value qty = platform::dbStruct().at(platform::FieldPos("QTY"));
  EXPECT_EQ(platform::OrdKey(2), "STR(QTY, " + std::to_string(qty.at(3).asInt()) + ", 2)");
  EXPECT_TRUE(platform::OrdInfo(platform::dboi::IsCond, Value(1)).logicalOr(false));
  EXPECT_FALSE(platform::OrdDescend(1));
  EXPECT_TRUE(platform::OrdDescend(2));
  EXPECT_EQ(platform::OrdName(2), "02");
  EXPECT_EQ(platform::OrdBagName(2), "BAG");

  EXPECT_EQ(platform::OrdSetFocus(Value(2)), "01") << "answers the order that was current";
  EXPECT_EQ(walk(), (Recnos{5, 4, 3, 2, 1})) << "QTY descending";

  const std::string error = raised([] { platform::OrdSetFocus(Value(5)); });
  EXPECT_NE(error.find("5, T"), std::string::npos) << error;
  EXPECT_EQ(platform::OrdNumber(), 0);

  platform::OrdListClear();
  EXPECT_EQ(platform::OrdCount(), 0);
  EXPECT_EQ(registry().size(), 2u) << "the registry stays";
  ASSERT_TRUE(platform::OrdListAdd("bag"));
  EXPECT_EQ(platform::OrdCount(), 2);
  EXPECT_EQ(platform::OrdNumber(), 1);
  platform::OrdListClear();
  ASSERT_TRUE(platform::OrdListAdd("bag", Value("02")));
  EXPECT_EQ(platform::OrdCount(), 1);
  EXPECT_EQ(platform::OrdName(), "02");

  // A column list that no registry row names: a "Direct" order.
  platform::OrdListClear();
  ASSERT_TRUE(platform::OrdListAdd("NAME+BORN"));
  EXPECT_EQ(platform::OrdKey(), "NAME + DTOS(BORN)");
  EXPECT_EQ(walk(), (Recnos{4, 2, 5, 1, 3}));
}

TEST_P(OrdersDb, AReopenRestoresTheRegisteredOrders) {
  use("T");
  platform::OrdCreate("bag", "01", "NAME");
  descendingNext();
  platform::OrdCreate("bag", "02", "QTY");
  platform::dbCloseAll();
  use("T");
  EXPECT_EQ(platform::OrdCount(), 2);
  EXPECT_EQ(platform::OrdNumber(), 1);
  EXPECT_FALSE(platform::OrdDescend(1));
  EXPECT_TRUE(platform::OrdDescend(2));
  EXPECT_EQ(walk(), (Recnos{4, 2, 5, 1, 3}));
}

TEST_P(OrdersDb, RefusedKeysChangeNothing) {
  use("T");
  platform::OrdCreate("bag", "01", "NAME");
  const Texts before = serverIndexes();
  for (const char* key : {"XYZ", "NAME+XYZ"}) {
    const std::string error = raised([&] { platform::OrdCreate("bag", "01", key); });
    EXPECT_NE(error.find("Index Column not Found - XYZ"), std::string::npos) << key << ": " << error;
    EXPECT_EQ(serverIndexes(), before) << key;
    EXPECT_EQ(registry().size(), 1u) << key;
  }
  EXPECT_EQ(platform::OrdCount(), 1);
}

TEST_P(OrdersDb, DestroyTakesOnlyThisTablesOrder) {
  exec("CREATE TABLE other AS SELECT * FROM stock");
  platform::dbUseArea(true, "SQLAREA", "other", "O", true, false, "", conn_->nID);
  platform::OrdCreate("obag", "01", "NAME");
  use("T");
  platform::OrdCreate("bag", "01", "NAME");
  platform::OrdCreate("bag", "02", "QTY");
  platform::OrdSetFocus(Value(2));
  ASSERT_TRUE(platform::OrdDestroy(Value("01")));
  EXPECT_EQ(platform::OrdCount(), 1);
  EXPECT_EQ(platform::OrdNumber(), 1) << "the current order moved up";
  EXPECT_EQ(platform::OrdName(), "02");
  ASSERT_EQ(registry().size(), 1u);
  EXPECT_EQ(platform::trim(registry()[0][3]), "02");
  EXPECT_EQ(registry("OTHER").size(), 1u) << "the other table's tag 01 stays";
  EXPECT_NE(std::find(serverIndexes("other").begin(), serverIndexes("other").end(), "obag_01"),
            serverIndexes("other").end());

  ASSERT_TRUE(platform::OrdDestroy(Value("02")));
  EXPECT_EQ(platform::OrdNumber(), 0);
}

TEST_P(OrdersDb, ABagNameReachesTheServerQuoted) {
  use("T");
  platform::OrdCreate("it's;x", "01", "NAME");
  auto reg = registry();
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(platform::trim(reg[0][0]), "IT'S;X");
  EXPECT_EQ(walk(), (Recnos{4, 2, 5, 1, 3}));
}

// Three orders: a number past the list and an unknown tag leave the area in
// natural order with message 19; every order answers "has a condition"; a
// new descending flag answers the old one and turns the walk round.
TEST_P(OrdersDb, FocusBeyondTheListAndANewDescendingFlag) {
  use("T");
  platform::OrdCreate("bag", "01", "NAME");
  platform::OrdCreate("bag", "02", "QTY");
  platform::OrdCreate("bag", "03", "NAME+DTOS(BORN)");
  ASSERT_EQ(platform::OrdCount(), 3);
  for (const Value& order : {Value(5), Value("XX")}) {
    platform::OrdSetFocus(Value(2));
    const std::string error = raised([&] { platform::OrdSetFocus(order); });
    const std::string named = order.isText() ? "XX" : "5, T";
    EXPECT_NE(error.find(sql::SR_MSG(19) + named), std::string::npos) << error;
    EXPECT_EQ(platform::OrdNumber(), 0) << named;
    EXPECT_EQ(walk(), (Recnos{1, 2, 3, 4, 5})) << named;
  }
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(platform::OrdInfo(platform::dboi::IsCond, Value(n)).logicalOr(false)) << n;

  platform::OrdSetFocus(Value(1));
  EXPECT_FALSE(platform::OrdDescend(Value(1), Value(true))) << "answers the flag before";
  EXPECT_TRUE(platform::OrdDescend(Value(1)));
  EXPECT_EQ(walk(), (Recnos{3, 1, 5, 2, 4}));
  EXPECT_FALSE(platform::OrdDescend(Value(3))) << "the other orders keep theirs";
}

// A synthetic registry row: the order answers its registered key, and a
// write stores the key that the registered text gives, followed by the
// record number.
TEST_P(OrdersDb, ASyntheticRegistryRowKeepsItsKeyColumn) {
  exec("ALTER TABLE stock ADD INDKEY_001 VARCHAR(40)");
  exec(
      "INSERT INTO SR_MGMNTINDEXES (TABLE_, SIGNATURE_, IDXNAME_, PHIS_NAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_, "
      "TAGNUM_) VALUES ('STOCK', '20260101 10:00:00 A', 'BAG', 'BAG_01', 'UPPER(NAME)', '', '001', '01', '000001')");
  use("T");
  ASSERT_EQ(platform::OrdCount(), 1);
  EXPECT_EQ(platform::OrdKey(), "UPPER(NAME)");
  platform::dbGoto(2);
  platform::FieldPutByName("NAME", Value("b"));
  platform::dbCommit();
  EXPECT_EQ(rows(*conn_, "SELECT INDKEY_001 FROM stock WHERE SR_RECNO = 2")[0][0],
            "B" + std::string(9, ' ') + std::string(14, ' ') + "2");
}

// The orders an open takes from the server's own catalogue: each index no
// registry row names, its key ended by the record-number column; none of
// the indexes that the area cannot walk as an order.
TEST_P(OrdersDb, TheDatabasesOwnIndexesBecomeOrdersWhenAsked) {
  exec("CREATE TABLE other AS SELECT * FROM stock");
  exec("CREATE INDEX other_name ON other (NAME)");
  platform::dbUseArea(true, "SQLAREA", "other", "O", true, false, "", conn_->nID);
  EXPECT_EQ(platform::OrdCount(), 0) << "the catalogue is read only when asked";
  platform::dbCloseAll();

  exec("CREATE INDEX by_name ON stock (NAME)");
  exec("CREATE INDEX by_qty_name ON stock (QTY, NAME, SR_RECNO)");
  exec("CREATE INDEX recno_first ON stock (SR_RECNO, NAME)");
  if (pg()) {
    exec("CREATE INDEX by_lower ON stock (lower(NAME))");
    exec("CREATE INDEX stock_unq ON stock (BORN)");
  }
  const Value before = SR_SETLUSEDBCATALOGS(Value(true));
  use("T");
  platform::OrdCreate("bag", "01", "BORN");
  SR_SETLUSEDBCATALOGS(before);
  Texts orders;
  for (int n = 1; n <= platform::OrdCount(); ++n)
    orders.push_back(platform::lower(platform::OrdName(n)) + ": " + platform::OrdKey(n));
  std::sort(orders.begin(), orders.end());
  const Value qty = platform::dbStruct().at(platform::FieldPos("QTY"));
  const std::string qtyKey = "STR(QTY, " + std::to_string(qty.at(3).asInt()) + ", 2)";
  EXPECT_EQ(orders, (Texts{"01: DTOS(BORN)", "by_name: NAME", "by_qty_name: " + qtyKey + " + NAME"}))
      << "the index of the registered order is not offered twice";

  platform::OrdSetFocus(Value("BY_NAME"));
  EXPECT_EQ(walk(), (Recnos{4, 2, 5, 1, 3})) << "ties broken by the record number";
  EXPECT_EQ(walk(false), (Recnos{3, 1, 5, 2, 4}));
}

// A registered key or FOR text that does not compile: the table opens, the
// order walks by its stored column, and each use of the text raises an
// error naming the table and the tag.
TEST_P(OrdersDb, ABadRegisteredTextFailsOnlyTheUsesOfItsOrder) {
  exec("ALTER TABLE stock ADD INDKEY_001 VARCHAR(40)");
  exec("ALTER TABLE stock ADD INDFOR_002 CHAR(1)");
  const std::string insert =
      "INSERT INTO SR_MGMNTINDEXES (TABLE_, SIGNATURE_, IDXNAME_, PHIS_NAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_, "
      "TAGNUM_) VALUES ('STOCK', '20260101 10:00:00 A', 'BAG', ";
  exec(insert + "'BAG_01', 'UPPER(NAME', '', '001', '01', '000001')");
  exec(insert + "'BAG_02', '\"NAME\",\"SR_RECNO\"', '#002NAME = ', NULL, '02', '000002')");
  exec("UPDATE stock SET INDFOR_002 = 'T'");
  use("T");
  ASSERT_EQ(platform::OrdCount(), 2);
  EXPECT_EQ(walk().size(), 5u);
  const std::string key = raised([] { platform::OrdKeyVal(); });
  EXPECT_NE(key.find("Index key does not compile - UPPER(NAME Table : STOCK Tag : 01"), std::string::npos) << key;
  platform::OrdSetFocus(Value(2));
  platform::dbGoTop();
  EXPECT_EQ(platform::trim(platform::OrdKeyVal().textOr("")), "A") << "the other order is usable";

  const std::string condition = raised([] { object().aIndexMgmnt[1].forBlock.call(); });
  EXPECT_NE(condition.find("Index condition does not compile - NAME = Table : STOCK Tag : 02"), std::string::npos)
      << condition;
  // A write recomputes every registered key: it is refused before anything is sent.
  platform::dbGoto(1);
  platform::FieldPutByName("NAME", Value("X"));
  const std::size_t from = mark();
  const std::string write = raised([] { platform::dbCommit(); });
  EXPECT_NE(write.find("Tag : 01"), std::string::npos) << write;
  object().Refresh(false);  // drops the refused change
  for (const std::string& sent : sentSince(from)) EXPECT_EQ(sent.find("UPDATE"), std::string::npos) << sent;
  EXPECT_EQ(platform::trim(rows(*conn_, "SELECT NAME FROM stock WHERE SR_RECNO = 1")[0][0]), "D");
}

INSTANTIATE_TEST_SUITE_P(Servers, OrdersDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
