// Structure changes on a 200-row table of both servers: every value read by
// plain SQL before and after, the columns from the servers' catalogues, the
// indexes of a changed column, the plan in "changestruct.log", and a change
// that fails half-way keeping its data in BACKUP_.

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/change_log_table.hpp"
#include "source/sql/registry.hpp"
#include "source/sqlarea/ddl/structure_changes.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

using platform::Value;
using Rows = std::vector<std::vector<std::string>>;

using dbtest::field;
using dbtest::nullableField;

class StructureChangesDb : public dbtest::AreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void TearDown() override {
    platform::dbCloseAll();
    AreaDb::TearDown();
  }

  // NAME C 10, QTY N 8 2, CODE C 6, NOTE M, OLD C 4: blanks, NULLs, quotes, edge
  // numbers and codes that are digits, blank or NULL.
  void makeFixture() {
    platform::dbCreate("stock",
                       Value::array({field("NAME", "C", 10, 0), nullableField("QTY", "N", 8, 2),
                                     field("CODE", "C", 6, 0), field("NOTE", "M", 10, 0), field("OLD", "C", 4, 0)}),
                       "SQLAREA");
    std::string insert = "INSERT INTO stock (name, qty, code, note, sr_deleted) VALUES ";
    const char* names[] = {"'alpha'", "NULL", "'          '", "'o''k'", "'Zz 9'"};
    const char* qtys[] = {"99999.99", "-99999.99", "0", "NULL", "0.01"};
    const char* codes[] = {"'   12'", "''", "NULL", "'7'", "'123456'"};
    for (int i = 0; i < 200; ++i) {
      insert += std::string(i ? "," : "") + "(" + names[i % 5] + "," + qtys[(i / 5) % 5] + "," + codes[(i / 25) % 5] +
                ",'note " + std::to_string(i) + "',' ')";
    }
    exec(insert);
    ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "stock", "", true));
  }
  static SR_WORKAREA& object() { return dbtest::currentObject(); }
  Rows values(const std::string& columns) {
    return rows(*conn_, "SELECT " + columns + " FROM stock ORDER BY sr_recno");
  }
  std::string text(const std::string& column) {
    return pg() ? "COALESCE(TRIM(" + column + "::text),'<null>')" : "COALESCE(TRIM(" + column + "),'<null>')";
  }
  std::string number(const std::string& column) {
    return "COALESCE(" +
           std::string(pg() ? "TRIM(CAST(" + column + " AS NUMERIC(15,3))::text)"
                            : "CAST(CAST(" + column + " AS DECIMAL(15,3)) AS CHAR)") +
           ",'<null>')";
  }
  static std::string log() { return vorel::test::readBytes("changestruct.log"); }
};

TEST_P(StructureChangesDb, ChangeStructWidensResizesAddsAndDropsKeepingEveryValue) {
  makeFixture();
  // An expression key that names OLD goes with OLD; one that names OLDX stays.
  exec("CREATE INDEX stock_01 ON stock (code, old)");
  exec("CREATE INDEX stock_02 ON stock (name)");
  exec(
      "INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_, PHIS_NAME_, IDXKEY_, IDXCOL_, TAG_, TAGNUM_) VALUES "
      "('STOCK', 'STOCK', 'STOCK_01', 'CODE+UPPER(old)', '', '01', '000001'), "
      "('STOCK', 'STOCK', 'STOCK_02', 'OLDX+NAME', '', '02', '000002')");
  const Rows before = values(text("name") + "," + number("qty") + "," + text("code"));
  platform::dbGoto(7);

  const Value wanted = Value::array({field("NAME", "C", 20, 0), field("QTY", "N", 12, 3),
                                     field("CODE", pg() ? "N" : "C", pg() ? 8 : 6, 0), field("EXTRA", "C", 5, 0)});
  ASSERT_TRUE(SR_CHANGESTRUCT("stock", wanted));

  EXPECT_EQ(count(*conn_, "stock"), 200u);
  const Rows after = values(text("name") + "," + number("qty") + "," + text("extra"));
  ASSERT_EQ(after.size(), 200u);
  for (std::size_t i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i][0], before[i][0]);
    EXPECT_EQ(after[i][1], before[i][1]);
    EXPECT_EQ(after[i][2], "<null>");
  }
  const auto cols = columns(*conn_, "stock");
  auto has = [&](const std::string& c) { return std::find(cols.begin(), cols.end(), c) != cols.end(); };
  EXPECT_TRUE(has(pg() ? "NAME character varying(20)" : "NAME char(20)"));
  EXPECT_TRUE(has(pg() ? "QTY numeric(12,3)" : "QTY double(12,3)"));
  EXPECT_FALSE(has(pg() ? "NOTE text" : "NOTE mediumblob")) << "a column left out is dropped";
  EXPECT_TRUE(has(pg() ? "EXTRA character(5)" : "EXTRA char(5)"));
  if (pg()) {
    // Digits become numbers, blank and NULL texts NULL.
    const Rows codes = values(text("code"));
    const std::string expected[] = {"12", "<null>", "<null>", "7", "123456"};
    for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(codes[i][0], expected[(i / 25) % 5]) << i;
    EXPECT_TRUE(has("CODE numeric(8,0)"));
    EXPECT_NE(log().find("Warning: Possible data loss changing field types:\tCODE\tfrom\tC\tto\tN"), std::string::npos);
  } else {
    // CODE keeps its size: a shrink that would cut its values fails (see
    // below), as on PostgreSQL.
    const Rows codes = values(text("code"));
    ASSERT_EQ(codes.size(), 200u);
    for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(codes[i][0], before[i][2]) << i;
  }
  EXPECT_NE(log().find("Will Change field size:\tNAME\tfrom\t10\tto\t20"), std::string::npos);
  EXPECT_NE(log().find("Will add column:\tEXTRA"), std::string::npos);
  EXPECT_NE(log().find("Will drop:\tNOTE"), std::string::npos);
  EXPECT_NE(log().find("Will drop:\tOLD"), std::string::npos);
  EXPECT_EQ(indexes(*conn_, "stock").count("STOCK_01"), 0u);
  EXPECT_EQ(indexes(*conn_, "stock").count("STOCK_02"), 1u);
  EXPECT_EQ(rows(*conn_, "SELECT PHIS_NAME_ FROM SR_MGMNTINDEXES"), (Rows{{"STOCK_02"}}));
  EXPECT_EQ(platform::RecNo(), 7u) << "the area is back on its record";
  EXPECT_EQ(platform::FieldName(platform::FCount()), "EXTRA");
}

TEST_P(StructureChangesDb, TextToMemoAndBackAndNullability) {
  makeFixture();
  const Rows before = values(text("name"));
  ASSERT_TRUE(SR_CHANGESTRUCT("", Value::array({field("NAME", "M", 10, 0), field("QTY", "N", 8, 2),
                                                field("CODE", "C", 6, 0), field("NOTE", "C", 40, 0)})));
  EXPECT_EQ(values(text("name")), before);
  EXPECT_NE(log().find("Will Change data type of field:\tNAME\tfrom\tC\tto\tM"), std::string::npos);
  EXPECT_NE(log().find("Warning: Possible data loss changing data type:\tNOTE\tfrom\tM\tto\tC"), std::string::npos);
  EXPECT_EQ(values(text("note"))[3][0], "note 3");

  Value notNull = field("QTY", "N", 8, 2);
  notNull.push(Value(false));
  ASSERT_TRUE(SR_CHANGESTRUCT(
      "", Value::array({field("NAME", "M", 10, 0), notNull, field("CODE", "C", 6, 0), field("NOTE", "C", 40, 0)})));
  EXPECT_NE(log().find("Changing to not null:\tQTY"), std::string::npos);
  EXPECT_EQ(count(*conn_, "stock", "qty IS NULL"), 0u);
  const auto cols = columns(*conn_, "stock");
  EXPECT_NE(std::find(cols.begin(), cols.end(), pg() ? "QTY numeric(8,2) not null" : "QTY double(8,2) not null"),
            cols.end());
  EXPECT_THROW(SR_CHANGESTRUCT("other", Value::array({field("A", "C", 1, 0)})), platform::Error);
}

// A drop asks the server first: a column or index that is not there is not
// sent to be refused (a cluster replays the refusal on every node), and the
// registry row of an index that is gone is forgotten all the same.
TEST_P(StructureChangesDb, WhatIsNotThereIsNotDroppedAndItsRegistryRowGoes) {
  makeFixture();
  exec("CREATE INDEX stock_01 ON stock (old)");
  exec(
      "INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_, PHIS_NAME_, IDXKEY_, IDXCOL_, TAG_, TAGNUM_) VALUES "
      "('STOCK', 'STOCK', 'STOCK_01', '\"OLD\",\"SR_RECNO\"', '', '01', '000001'), "
      "('STOCK', 'STOCK', 'STOCK_GONE', 'OLD+NAME', '', '02', '000002')");
  const std::size_t from = trace().size();
  EXPECT_TRUE(object().DropColumn("NOPE", false));
  EXPECT_TRUE(object().DropColumn("OLD", false));
  std::vector<std::string> drops;
  const std::string sent = trace().substr(from);
  for (std::size_t at = 0; (at = sent.find("DROP ", at)) != std::string::npos; ++at)
    drops.push_back(platform::lower(sent.substr(at, sent.find('\t', at) - at)));
  const std::string q = pg() ? "\"" : "`";
  EXPECT_EQ(drops,
            (std::vector<std::string>{"drop index " + q + "stock_01" + q + (pg() ? "" : " on " + q + "stock" + q) +
                                          " /* drop index before drop column */",
                                      "drop column " + q + "old" + q}));
  EXPECT_EQ(rows(*conn_, "SELECT PHIS_NAME_ FROM SR_MGMNTINDEXES"), Rows{});
  EXPECT_EQ(log().find("Warning"), std::string::npos) << log();
}

// A column re-created in the open area keeps its place among the others,
// which keep theirs; the copy of its data stays in the arrays as BACKUP_.
// (The table's own column order has changed: reads wait for a reopen.)
TEST_P(StructureChangesDb, AReCreatedColumnKeepsTheAreasOtherColumns) {
  makeFixture();
  SR_WORKAREA& a = object();
  const std::vector<std::string> before = a.shape.aNames();
  ASSERT_TRUE(a.AlterColumns(Value::array({field("NAME", "C", 20, 0)})));
  std::vector<std::string> expected = before;
  expected.push_back("BACKUP_");
  EXPECT_EQ(a.shape.aNames(), expected);
  ASSERT_EQ(a.shape.aFields().size(), expected.size());
  EXPECT_EQ(a.shape.aFields()[0].length, 20);
  EXPECT_EQ(a.shape.aFields()[1].name, "QTY");
  EXPECT_EQ(a.shape.aFields()[static_cast<std::size_t>(a.shape.hnRecno() - 1)].name, "SR_RECNO");
}

// MySQL cuts a value that no longer fits instead of refusing it.
// Neither server cuts a value to a shorter column (MariaDB's sessions are
// strict): the shrink fails, the data stays in BACKUP_.
TEST_P(StructureChangesDb, AFailedShrinkKeepsItsDataInBackup) {
  makeFixture();
  const Value shrink = Value::array({field("NAME", "C", 3, 0), field("QTY", "N", 8, 2), field("CODE", "C", 6, 0),
                                     field("NOTE", "M", 10, 0), field("OLD", "C", 4, 0)});
  EXPECT_THROW(SR_CHANGESTRUCT("stock", shrink), platform::Error);
  const Rows backup = values(text("backup_"));
  ASSERT_EQ(backup.size(), 200u);
  const char* names[] = {"alpha", "<null>", "", "o'k", "Zz 9"};
  for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(backup[i][0], names[i % 5]) << i;
  // A second change does not drop the only copy.
  platform::dbCloseAll();
  sql::SR_CLEANTABINFOCACHE();
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "stock", "", true));
  EXPECT_THROW(SR_CHANGESTRUCT("stock", shrink), platform::Error);
  EXPECT_EQ(values(text("backup_")), backup);
  EXPECT_NE(log().find("BACKUP_ holds the data"), std::string::npos);
}

TEST_P(StructureChangesDb, MySqlRefusesTextToNumberAndChangesNothing) {
  if (pg()) GTEST_SKIP() << "PostgreSQL converts";
  makeFixture();
  const auto ddl = columns(*conn_, "stock");
  const Rows before = values(text("code"));
  ASSERT_TRUE(SR_CHANGESTRUCT(
      "stock", Value::array({field("NAME", "C", 10, 0), field("QTY", "C", 8, 0), field("CODE", "N", 6, 0),
                             field("NOTE", "M", 10, 0), field("OLD", "C", 4, 0)})));
  EXPECT_EQ(columns(*conn_, "stock"), ddl);
  EXPECT_EQ(values(text("code")), before);
  EXPECT_NE(log().find("ERROR: Cannot convert data type of field:\tCODE\t"), std::string::npos) << log();
  EXPECT_NE(log().find("from\tC\tto\tN"), std::string::npos);
}

// A number column added later is NOT NULL as a created one is, the rows
// already there holding 0, unless it is asked nullable: an empty amount
// written through the area is then 0 and an order over the column puts the
// zeros between the negative and the positive amounts. A resize of it, in
// place or re-created, keeps the rule.
TEST_P(StructureChangesDb, AnAddedNumberHoldsItsZeroAsACreatedOneDoes) {
  platform::dbCreate("ledger", Value::array({field("CODE", "C", 4, 0)}), "SQLAREA");
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "ledger", "", true));
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(platform::dbAppend());
    platform::FieldPutByName("CODE", Value("r" + std::to_string(i)));
  }
  platform::dbCommit();
  ASSERT_TRUE(SR_CHANGESTRUCT(
      "ledger", Value::array({field("CODE", "C", 4, 0), field("AMT", "N", 8, 2), nullableField("OPT", "N", 8, 2)})));
  auto number = [&](int width) { return (pg() ? "numeric(" : "double(") + std::to_string(width) + ",2)"; };
  auto hasColumn = [&](const std::string& c) {
    const auto cols = columns(*conn_, "ledger");
    return std::find(cols.begin(), cols.end(), c) != cols.end();
  };
  EXPECT_TRUE(hasColumn("AMT " + number(8) + " not null"));
  EXPECT_TRUE(hasColumn("OPT " + number(8))) << "asked nullable";
  EXPECT_EQ(count(*conn_, "ledger", "amt = 0"), 5u) << "the rows there before";

  const double amounts[] = {-5, 7, 0, -1.5, 3};
  platform::dbGoTop();
  for (const double amount : amounts) {
    platform::FieldPutByName("AMT", Value(amount));
    platform::dbSkip(1);
  }
  ASSERT_TRUE(platform::dbAppend());
  platform::FieldPutByName("CODE", Value("new"));
  platform::dbCommit();
  EXPECT_EQ(count(*conn_, "ledger", "amt IS NULL"), 0u);
  EXPECT_EQ(count(*conn_, "ledger", "amt = 0"), 2u);
  EXPECT_EQ(count(*conn_, "ledger", "code = 'new' AND opt IS NULL"), 1u);

  const std::vector<double> ordered = {-5, -1.5, 0, 0, 3, 7};
  auto walk = [] {
    std::vector<double> seen;
    for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1))
      seen.push_back(platform::FieldGetByName("AMT").asNumber());
    return seen;
  };
  platform::OrdCreate("ledger", "AMT", "STR(AMT,8,2)");
  EXPECT_EQ(walk(), ordered);

  for (const int width : {10, 6}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(SR_CHANGESTRUCT("ledger", Value::array({field("CODE", "C", 4, 0), field("AMT", "N", width, 2),
                                                        nullableField("OPT", "N", 8, 2)})));
    EXPECT_TRUE(hasColumn("AMT " + number(width) + " not null")) << ::testing::PrintToString(columns(*conn_, "ledger"));
    EXPECT_EQ(count(*conn_, "ledger", "amt = 0"), 2u);
  }
  platform::OrdCreate("ledger", "AMT", "STR(AMT,6,2)");
  EXPECT_EQ(walk(), ordered);
}

// The change log's numbers are all nullable, as other writers of the log
// have found them: a number added to it is too.
TEST_P(StructureChangesDb, ANumberAddedToTheChangeLogStaysNullable) {
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "SR_MGMNTLOGCHG", "", true));
  Value wanted = sql::changeLogStructure();
  wanted.push(field("EXTRA_", "N", 5, 0));
  ASSERT_TRUE(SR_CHANGESTRUCT("", wanted));
  const auto cols = columns(*conn_, "SR_MGMNTLOGCHG");
  for (const char* c : {"COST_", "EXTRA_"}) {
    const auto at = std::find_if(cols.begin(), cols.end(), [&](const std::string& s) { return s.starts_with(c); });
    ASSERT_NE(at, cols.end()) << c;
    EXPECT_FALSE(at->ends_with("not null")) << *at;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, StructureChangesDb,
                         ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB), sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
