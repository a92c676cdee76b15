// Tables created through the driver on both servers, read back from the
// servers' own catalogues: column types and nullability, the driver's
// columns, the key, the catalogue rows, re-creation over an old table, and
// names that are not plain identifiers.

#include <gtest/gtest.h>

#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

using platform::Value;

using dbtest::field;
// A key field: element 10 its position in the key.
Value keyField(const std::string& name, const std::string& type, int len, int dec, int position) {
  Value row = field(name, type, len, dec);
  // Elements 5 to 10 are filled with NIL first, because the key position has to land in element
  // 10. Arrays of `Value` count from 1, so `at(10)` is the last element pushed here.
  for (int i = 5; i <= 10; ++i) row.push(Value());
  row.at(10) = Value(position);
  return row;
}
// A false in element 5 asks for a column that refuses NULL. It takes effect for texts: with it
// NAME becomes NOT NULL below, while the date SINCE stays nullable.
Value notNullField(const std::string& name, const std::string& type, int len, int dec) {
  Value row = field(name, type, len, dec);
  row.push(Value(false));
  return row;
}

// Tables are made through the driver but checked with plain catalogue queries on `conn_`, so the
// expected values come from the server and not from the driver's own description of the table.
// `pg()` tells the two servers apart wherever their spelling or catalogue differs.
class TableCreateDb : public dbtest::AreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  // Areas are closed before the base class takes down its part. The deleted-flag setting outlives
  // a test, and one test turns it off, so it is put back here: GoogleTest runs this even after a
  // fatal assertion has ended the test body.
  void TearDown() override {
    platform::dbCloseAll();
    sql::SR_USEDELETEDS(Value(true));
    AreaDb::TearDown();
  }

  // With `keepOpen` left false the test works on the server's table alone. Pass true when the test
  // goes on to use `object()` or the current area.
  void create(const std::string& file, const Value& structure, bool keepOpen = false) {
    platform::dbCreate(file, structure, "SQLAREA", keepOpen);
  }
  // Needs a SQL area to be current, so call it after a `create` with `keepOpen` or after opening
  // the table.
  static SR_WORKAREA& object() { return dbtest::currentObject(); }

  // column_default of a column, as the server's catalogue spells it.
  std::string columnDefault(const std::string& table, const std::string& column) {
    // COALESCE turns a missing default into the text NULL, which leaves "?" for an answer without
    // rows, that is, a column the catalogue doesn't know. Names are compared as text, so they must
    // be passed in the case the server stores, such as "price" on PostgreSQL.
    const std::string sql =
        pg() ? "SELECT coalesce(column_default, 'NULL') FROM information_schema.columns WHERE table_name = " +
                   sql::SR_SUBQUOTED("C", Value(table), 13) +
                   " AND column_name = " + sql::SR_SUBQUOTED("C", Value(column), 13)
             : "SELECT COALESCE(COLUMN_DEFAULT, 'NULL') FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
               "DATABASE() AND TABLE_NAME = " +
                   sql::SR_SUBQUOTED("C", Value(table), 12) +
                   " AND COLUMN_NAME = " + sql::SR_SUBQUOTED("C", Value(column), 12);
    auto r = rows(*conn_, sql);
    return r.empty() ? "?" : r[0][0];
  }
  // The primary key's columns in key order.
  std::vector<std::string> primaryKey(const std::string& table) {
    // Both queries answer upper-case names sorted by place in the key, not by place in the table.
    // On PostgreSQL the name is quoted twice: first as an identifier, then as a text literal,
    // because the cast to regclass parses its text like an identifier and would fold or split an
    // unquoted name.
    const std::string sql =
        pg() ? "SELECT upper(a.attname) FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = "
               "ANY(i.indkey) WHERE i.indisprimary AND i.indrelid = " +
                   sql::SR_SUBQUOTED("C", Value(sql::SR_DBQUALIFY(table, 13)), 13) +
                   "::regclass ORDER BY array_position(i.indkey, a.attnum)"
             : "SELECT UPPER(COLUMN_NAME) FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
               "AND TABLE_NAME = " +
                   sql::SR_SUBQUOTED("C", Value(platform::lower(table)), 12) +
                   " AND CONSTRAINT_NAME = 'PRIMARY' ORDER BY ORDINAL_POSITION";
    std::vector<std::string> out;
    for (auto& r : rows(*conn_, sql)) out.push_back(r[0]);
    return out;
  }
  // The catalogue holds table names in upper case, so callers pass "AGAIN" and not "again". A
  // result of 1 also shows that creating a table twice leaves no second entry.
  std::size_t registeredTables(const std::string& table) {
    return count(*conn_, "SR_MGMNTTABLES", "TABLE_ = " + sql::SR_SUBQUOTED("C", Value(table), conn_->nSystemID));
  }
};

TEST_P(TableCreateDb, EveryTypeGetsItsColumnAndTheDriverItsOwn) {
  // The lengths sit on the edge between fixed and varying text: 30 and 31 on PostgreSQL, 255 and
  // 256 on MariaDB. Length also decides for M and T: M of 4 is xml on PostgreSQL where M of 10 is
  // text, and T of 8 holds date and time where T of 4 holds a time. CODE precedes DAY here but has
  // key position 2, so the key must come out as DAY, CODE.
  const Value structure = Value::array({
      field("SHORT", "C", pg() ? 30 : 255, 0),
      field("LONG", "C", pg() ? 31 : 256, 0),
      field("PRICE", "N", 12, 2),
      field("COUNT", "N", 15, 0),
      field("BORN", "D", 8, 0),
      field("OK", "L", 1, 0),
      field("NOTES", "M", 10, 0),
      field("DOC", "M", 4, 0),
      field("STAMP", "T", 8, 0),
      field("CLOCK", "T", 4, 0),
      keyField("CODE", "C", 6, 0, 2),
      keyField("DAY", "D", 8, 0, 1),
      notNullField("NAME", "C", 20, 0),
      notNullField("SINCE", "D", 8, 0),
  });
  create("goods", structure);

  // Order matters in this comparison: the structure's columns come first, as given, and the
  // driver's SR_RECNO and SR_DELETED follow them.
  const std::vector<std::string> expected = pg() ? std::vector<std::string>{"SHORT character(30)",
                                                                            "LONG character varying(31)",
                                                                            "PRICE numeric(12,2) not null",
                                                                            "COUNT numeric(15,0) not null",
                                                                            "BORN date",
                                                                            "OK boolean",
                                                                            "NOTES text",
                                                                            "DOC xml",
                                                                            "STAMP timestamp without time zone",
                                                                            "CLOCK time without time zone",
                                                                            "CODE character(6) not null",
                                                                            "DAY date not null",
                                                                            "NAME character(20) not null",
                                                                            "SINCE date",
                                                                            "SR_RECNO numeric(15,0) not null",
                                                                            "SR_DELETED character(1) not null"}
                                                 : std::vector<std::string>{"SHORT char(255)",
                                                                            "LONG varchar(256)",
                                                                            "PRICE double(12,2) not null",
                                                                            "COUNT double(15,0) not null",
                                                                            "BORN date",
                                                                            "OK tinyint(4)",
                                                                            "NOTES mediumblob",
                                                                            "DOC mediumblob",
                                                                            "STAMP datetime",
                                                                            "CLOCK time",
                                                                            "CODE char(6) not null",
                                                                            "DAY date not null",
                                                                            "NAME char(20) not null",
                                                                            "SINCE date",
                                                                            "SR_RECNO bigint(15) not null",
                                                                            "SR_DELETED char(1) not null"};
  EXPECT_EQ(columns(*conn_, "goods"), expected);
  // Only texts and numbers carry NOT NULL; a number is NOT NULL unless asked
  // otherwise; a date key is mandatory through the key.
  EXPECT_EQ(primaryKey("goods"), (std::vector<std::string>{"DAY", "CODE"}));
  if (pg()) {
    // With a default of 0 an INSERT that leaves the NOT NULL price out still succeeds.
    EXPECT_EQ(columnDefault("goods", "price"), "0");
    EXPECT_EQ(columnDefault("goods", "sr_deleted"), "' '::bpchar");
    // Record numbers are drawn from a sequence named after the table, so an INSERT that doesn't
    // mention sr_recno is numbered by the server.
    EXPECT_EQ(columnDefault("goods", "sr_recno"), "nextval('goods_sq'::regclass)");
    // An untouched sequence stands at last_value 1 with is_called false, and its first nextval
    // therefore gives 1. Creating the table must not use up a number.
    EXPECT_EQ(rows(*conn_, "SELECT last_value, is_called FROM goods_sq"),
              (std::vector<std::vector<std::string>>{{"1", "?"}}));
    // The record number is unique by its column and indexed by a plain index.
    auto idx = rows(*conn_,
                    "SELECT upper(indexname), indexdef LIKE 'CREATE UNIQUE%' FROM pg_indexes WHERE tablename = 'goods' "
                    "ORDER BY 1");
    // Fatal, because the lines below index into the result. Sorting by name fixes the places:
    // GOODS_PK, GOODS_SR, then GOODS_SR_RECNO_KEY, the name PostgreSQL itself gives to the index
    // behind a UNIQUE column.
    ASSERT_EQ(idx.size(), 3u);
    EXPECT_EQ(idx[0][0], "GOODS_PK");
    EXPECT_EQ(idx[1][0], "GOODS_SR");
    EXPECT_EQ(idx[1][1], "?") << "the _SR index is not unique";
    EXPECT_EQ(idx[2][0], "GOODS_SR_RECNO_KEY");
  } else {
    // MariaDB accepts AUTO_INCREMENT only on an indexed column. The primary key here is DAY, CODE,
    // so sr_recno needs a unique key of its own, which the catalogue reports as UNI.
    auto extra = rows(*conn_,
                      "SELECT EXTRA, COLUMN_KEY FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                      "TABLE_NAME = 'goods' AND COLUMN_NAME = 'sr_recno'");
    EXPECT_EQ(extra, (std::vector<std::vector<std::string>>{{"auto_increment", "UNI"}}));
    // InnoDB is checked because it supports transactions; in an engine without them a rollback
    // would leave the written rows in place.
    EXPECT_EQ(rows(*conn_,
                   "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                   "'goods'"),
              (std::vector<std::vector<std::string>>{{"InnoDB"}}));
  }
  auto reg = rows(*conn_, "SELECT TABLE_, SIGNATURE_, TYPE_, CREATED_ FROM SR_MGMNTTABLES WHERE TABLE_ = 'GOODS'");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0][0], "GOODS");
  EXPECT_EQ(reg[0][1], "MGMNT 1.72");
  EXPECT_EQ(reg[0][2], "TABLE");
  // The creation stamp is compared by length alone, which keeps the test independent of the moment
  // it runs.
  EXPECT_EQ(reg[0][3].size(), 16u);
}

TEST_P(TableCreateDb, LeavesTheNewTableOpenLikeAnOpenDoes) {
  create("shelf", Value::array({field("NAME", "C", 10, 0), field("QTY", "N", 5, 0)}), true);
  SR_WORKAREA& a = object();
  EXPECT_TRUE(a.lOpened);
  EXPECT_TRUE(a.lCreating);
  EXPECT_TRUE(a.lQuickAppend);
  EXPECT_EQ(a.cLastMove, "OPEN");
  // A table without rows stands at both ends at once, so BOF and EOF are both true.
  EXPECT_TRUE(platform::Eof());
  EXPECT_TRUE(platform::Bof());
  EXPECT_EQ(platform::RecCount(), 0);
  EXPECT_EQ(platform::FCount(), 2);
  EXPECT_EQ(platform::FieldName(1), "NAME");
  // There is no row to read, and a numeric field then answers 0 instead of NIL.
  EXPECT_EQ(platform::FieldGet(2).asNumber(), 0);
  EXPECT_EQ(platform::Alias(), "SHELF");
  ASSERT_EQ(conn_->aTableInfo->size(), 1u) << "the description is kept for the next open";
  platform::dbCloseArea();
  // Opening by name after the close must give the same two fields; SR_RECNO and SR_DELETED exist
  // on the server but aren't counted.
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "shelf", "", true));
  EXPECT_EQ(platform::FCount(), 2);
}

TEST_P(TableCreateDb, TheStructureCanLeaveOutDeletedFlagsAndNameTheRecordNumber) {
  // Must come before the creation, which is where the setting decides whether SR_DELETED is added.
  // `TearDown` turns it on again.
  sql::SR_USEDELETEDS(Value(false));
  // SR_RECNO is given first and with length 10, yet ends up last with length 15: the name in the
  // structure doesn't make an ordinary field, and the driver's own definition wins.
  create("plain", Value::array({field("SR_RECNO", "N", 10, 0), field("A", "C", 3, 0)}));
  EXPECT_EQ(columns(*conn_, "plain"),
            (std::vector<std::string>{pg() ? "A character(3)" : "A char(3)",
                                      pg() ? "SR_RECNO numeric(15,0) not null" : "SR_RECNO bigint(15) not null"}));
}

TEST_P(TableCreateDb, AnUnknownTypeOrADuplicateNameKeepsTheOldTable) {
  makeTable("kept");
  exec("INSERT INTO kept (NAME, SR_RECNO, SR_DELETED) VALUES ('x', 1, ' ')");
  // The three refusals are an unknown type V, two names that differ only in case, and a field that
  // takes the name of the driver's deleted flag.
  const Value cases[] = {
      Value::array({field("A", "C", 3, 0), field("V1", "V", 10, 0)}),
      Value::array({field("A", "C", 3, 0), field("a", "N", 3, 0)}),
      Value::array({field("A", "C", 3, 0), field("SR_DELETED", "C", 1, 0)}),
  };
  for (const Value& structure : cases) {
    EXPECT_THROW(create("kept", structure), platform::Error);
    // The single row inserted above has to survive each refusal, which it can only do if the
    // structure is checked before the old table is dropped.
    EXPECT_EQ(count(*conn_, "kept"), 1u);
  }
  EXPECT_NE(vorel::test::readBytes("sqlerror.log").find("Unsupported data type in : V1 (V)"), std::string::npos);
}

TEST_P(TableCreateDb, ReCreatingClearsRowsRegistryAndSequence) {
  create("again", Value::array({field("A", "C", 3, 0)}));
  // These two rows take record numbers 1 and 2, so a numbering that carried on would give 3 to the
  // next row.
  exec("INSERT INTO again (a, sr_deleted) VALUES ('x', ' '), ('y', ' ')");
  // The index is registered by hand and then built on the server, so that re-creation has both a
  // catalogue row and a physical index to clear.
  exec(
      "INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_, PHIS_NAME_, IDXKEY_, IDXCOL_, TAG_, TAGNUM_) VALUES "
      "('AGAIN', 'AGAIN', 'AGAIN_01', 'A', '', '01', '000001')");
  exec("CREATE INDEX again_01 ON again (a)");
  create("again", Value::array({field("B", "N", 4, 0)}));
  EXPECT_EQ(count(*conn_, "again"), 0u);
  EXPECT_EQ(count(*conn_, "SR_MGMNTINDEXES"), 0u);
  EXPECT_EQ(registeredTables("AGAIN"), 1u);
  EXPECT_EQ(indexes(*conn_, "again").count("AGAIN_01"), 0u);
  // Leaves sr_recno out so that the server numbers the row; the answer must be 1, not 3.
  exec("INSERT INTO again (b, sr_deleted) VALUES (7, ' ')");
  EXPECT_EQ(rows(*conn_, "SELECT sr_recno FROM again"), (std::vector<std::vector<std::string>>{{"1"}}))
      << "numbering starts again";
}

TEST_P(TableCreateDb, AliasLessCreationsNumberTheirAliasesAndWrap) {
  // Starting at 996 brings the wrap within three creations: the aliases end in 997, 998 and then
  // 002.
  SR_WORKAREA::nCnt = 996;
  const Value structure = Value::array({field("A", "C", 3, 0)});
  std::vector<std::string> aliases;
  for (int i = 0; i < 3; ++i) {
    SR_WORKAREA a;
    a.sqlCreate(structure, "wrap", "", 0);
    aliases.push_back(a.cAlias);
  }
  EXPECT_EQ(aliases, (std::vector<std::string>{"SQLAREA_SYS_WA_997", "SQLAREA_SYS_WA_998", "SQLAREA_SYS_WA_002"}));
  // The counter is static and shared by later tests in the process, so it doesn't stay near its
  // wrap.
  SR_WORKAREA::nCnt = 0;
}

TEST_P(TableCreateDb, HostileNamesReachTheServerQuoted) {
  // ORDER and KEY are SQL keywords, and the other names contain PostgreSQL's identifier quote,
  // MariaDB's identifier quote and a blank. Each statement that names a column has to quote it and
  // double the quote inside it.
  const Value structure = Value::array({keyField("ORDER", "C", 4, 0, 1), field("KEY", "N", 3, 0),
                                        field("A\"B", "C", 2, 0), field("A`B", "C", 2, 0), field("A B", "D", 8, 0)});
  create("o'brien; x.dbf", structure, true);
  // The driver makes the table name out of the file name, so the test reads the result from the
  // object instead of assuming it.
  const std::string table = object().cFileName;
  ASSERT_TRUE(object().lOpened);
  const auto cols = columns(*conn_, table);
  // Five fields of the structure plus the driver's two columns.
  ASSERT_EQ(cols.size(), 7u);
  // The blank after the name belongs to the comparison: it proves that the name ends there and
  // wasn't stored with extra characters.
  EXPECT_EQ(cols[0].substr(0, 6), "ORDER ");
  EXPECT_EQ(cols[2].substr(0, 4), "A\"B ");
  EXPECT_EQ(cols[3].substr(0, 4), "A`B ");
  EXPECT_EQ(primaryKey(table), (std::vector<std::string>{"ORDER"}));
  EXPECT_EQ(registeredTables(platform::upper(table)), 1u);
  platform::dbCloseArea();
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "o'brien; x.dbf", "", true));
  EXPECT_EQ(platform::FCount(), 5);
  ASSERT_TRUE(platform::dbAppend());
  platform::FieldPut(1, Value("K1"));
  platform::FieldPut(2, Value(7));
  platform::dbCommit();
  // This local hides the fixture's `rows()` helper for the rest of the test.
  Value rows = Value::array();
  conn_->Exec(
      "SELECT " + sql::SR_DBQUALIFY("KEY", conn_->nSystemID) + " FROM " + sql::SR_DBQUALIFY(table, conn_->nSystemID),
      true, true, &rows);
  ASSERT_EQ(rows.len(), 1u);
  EXPECT_EQ(rows.at(1).at(1).numberOr(0), 7);
  platform::dbCloseArea();
  ASSERT_TRUE(platform::lookupDriver("SQLAREA")->drop("o'brien; x.dbf", "", 0));
  EXPECT_EQ(tables(*conn_).count(platform::upper(table)), 0u);
}

// Each test above runs once per server, and `paramName` puts the server into the test's name.
INSTANTIATE_TEST_SUITE_P(Servers, TableCreateDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
