// Orders that keep their key or condition in columns of the table: the
// INDKEY_ and INDFOR_ columns a creation adds and fills over every row, their
// byte-order collation, the registry row, the walks they give, and the
// creations that are refused before or after the columns were added, which
// leave nothing of themselves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

using Texts = std::vector<std::string>;
using Recnos = std::vector<long long>;

// An integer right-aligned in a field, as STR() of a whole number gives it.
std::string rightAligned(long long n, std::size_t width) {
  const std::string digits = std::to_string(n);
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

class OrderColumnsDb : public dbtest::DriverAreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void SetUp() override {
    DriverAreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // NAME sorts the rows 4, 2, 5, 1, 3; QTY is the record number.
    const char* names[] = {"D", "B", "E", "A", "B"};
    for (int n = 1; n <= 5; ++n)
      exec("UPDATE stock SET NAME = '" + std::string(names[n - 1]) + "' WHERE SR_RECNO = " + std::to_string(n));
  }
  void TearDown() override {
    platform::setSetting(platform::Set::Deleted, Value(false));
    DriverAreaDb::TearDown();
  }

  // {IDXNAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_} per registry row of the table.
  std::vector<Texts> registry() {
    return rows(*conn_,
                "SELECT IDXNAME_, IDXKEY_, IDXFOR_, IDXCOL_, TAG_ FROM SR_MGMNTINDEXES WHERE TABLE_ = 'STOCK' "
                "ORDER BY TAGNUM_");
  }
  // "NAME type width collation" of the key columns of a table.
  Texts orderColumns(const std::string& table = "stock") {
    const std::string sql =
        pg() ? "SELECT upper(column_name), data_type, character_maximum_length, coalesce(collation_name, '') FROM "
               "information_schema.columns WHERE table_schema = 'public' AND table_name = '" +
                   table + "' AND column_name LIKE 'indkey%' ORDER BY column_name"
             : "SELECT UPPER(COLUMN_NAME), DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, COALESCE(COLLATION_NAME, '') FROM "
               "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '" +
                   table + "' AND COLUMN_NAME LIKE 'indkey%' ORDER BY COLUMN_NAME";
    Texts out;
    for (auto& r : rows(*conn_, sql)) out.push_back(r[0] + " " + r[1] + " " + r[2] + " " + r[3]);
    return out;
  }
  // The names of the key and condition columns of the table.
  Texts orderColumnNames() {
    Texts out;
    for (const std::string& c : columns(*conn_, "stock"))
      if (c.starts_with("INDKEY_") || c.starts_with("INDFOR_")) out.push_back(c.substr(0, 10));
    std::sort(out.begin(), out.end());
    return out;
  }
  Texts serverIndexes(const std::string& table = "stock") {
    Texts out;
    for (const std::string& name : indexes(*conn_, table)) out.push_back(platform::lower(name));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Record number -> stored text of a column, for every row of the table.
  std::map<long long, std::string> stored(const std::string& column) {
    std::map<long long, std::string> out;
    Value result = Value::array();
    conn_->Exec("SELECT SR_RECNO, " + column + " FROM stock ORDER BY SR_RECNO", true, true, &result);
    conn_->Commit();
    for (const Value& row : *result.asArray())
      out[row.at(1).asInt()] = row.at(2).isText() ? row.at(2).asText() : std::string("<null>");
    return out;
  }

  static void forNext(const std::string& text) {
    platform::OrderCondition c;
    c.forText = text;
    platform::OrdCondSet(c);
  }
};

TEST_P(OrderColumnsDb, ASyntheticKeyFillsEveryRowAndSortsByBytes) {
  // 1,000 rows in mixed case, every seventh deleted; deleted rows are hidden
  // while the order is created and must get their key all the same.
  exec(pg() ? "INSERT INTO stock (NAME, QTY, SR_RECNO, SR_DELETED) SELECT CASE WHEN g % 2 = 0 THEN 'n' ELSE 'N' END "
              "|| (g % 37), g % 11, g, CASE WHEN g % 7 = 0 THEN 'T' ELSE ' ' END FROM generate_series(6, 1000) g"
            : "INSERT INTO stock (NAME, QTY, SR_RECNO, SR_DELETED) SELECT CONCAT(IF(seq % 2 = 0, 'n', 'N'), seq % 37), "
              "seq % 11, seq, IF(seq % 7 = 0, 'T', ' ') FROM seq_6_to_1000");
  std::map<long long, std::string> expected;
  for (long long r = 1; r <= 1000; ++r) {
    const char* small[] = {"D", "B", "E", "A", "B"};
    const std::string name = r <= 5 ? small[r - 1] : "N" + std::to_string(r % 37);
    const long long qty = r <= 5 ? r : r % 11;
    expected[r] = name + std::string(10 - name.size(), ' ') + rightAligned(qty, 5) + rightAligned(r, 15);
  }

  use("T");
  platform::setSetting(platform::Set::Deleted, Value(true));
  platform::OrdCreate("sbag", "01", "UPPER(NAME)+STR(QTY,5)");

  EXPECT_EQ(stored("INDKEY_001"), expected);
  EXPECT_EQ(orderColumns(), (Texts{pg() ? "INDKEY_001 character 30 C" : "INDKEY_001 char 30 latin1_bin"}))
      << "the first row's key + 15, in byte order";
  EXPECT_EQ(indexColumns("sbag_01"), (Texts{"indkey_001"}));
  EXPECT_EQ(registry(), (std::vector<Texts>{{"SBAG", "UPPER(NAME)+STR(QTY,5)", "", "001", "01"}}));

  // The walks in the order of the stored keys (deleted rows shown).
  platform::setSetting(platform::Set::Deleted, Value(false));
  Recnos byKey(1000);
  std::iota(byKey.begin(), byKey.end(), 1);
  std::sort(byKey.begin(), byKey.end(), [&](long long a, long long b) { return expected[a] < expected[b]; });
  EXPECT_EQ(walk(), byKey);
  std::reverse(byKey.begin(), byKey.end());
  EXPECT_EQ(walk(false), byKey);

  // A write recomputes the key from the same block.
  ASSERT_TRUE(platform::dbGoto(10));
  platform::FieldPut(platform::FieldPos("NAME"), Value("zz"));
  platform::dbCommit();
  EXPECT_EQ(stored("INDKEY_001")[10], "ZZ        " + rightAligned(10 % 11, 5) + rightAligned(10, 15));
}

TEST_P(OrderColumnsDb, AnEmptyTableGetsTheBlankKeysWidthAndNoUpdate) {
  exec("DELETE FROM stock");
  use("T");
  const std::size_t from = mark();
  platform::OrdCreate("sbag", "01", "UPPER(NAME)+DTOS(BORN)");
  EXPECT_EQ(orderColumns(), (Texts{pg() ? "INDKEY_001 character varying 33 C" : "INDKEY_001 char 33 latin1_bin"}));
  for (const std::string& s : sentSince(from)) EXPECT_EQ(s.find("UPDATE"), std::string::npos) << s;
}

TEST_P(OrderColumnsDb, AForConditionIsKeptInAColumnOverEveryRow) {
  use("T");
  exec("UPDATE stock SET SR_DELETED = 'T' WHERE SR_RECNO = 4");
  platform::setSetting(platform::Set::Deleted, Value(true));
  // A call is no SQL the translator passes: the condition is kept in a column.
  forNext("QTY > 2 .AND. LEN(NAME) > 0");
  platform::OrdCreate("bag", "01", "NAME");
  EXPECT_EQ(stored("INDFOR_001"), (std::map<long long, std::string>{{1, "F"}, {2, "F"}, {3, "T"}, {4, "T"}, {5, "T"}}));
  EXPECT_EQ(registry(),
            (std::vector<Texts>{{"BAG", "\"NAME\",\"SR_RECNO\"", "#001QTY > 2 .AND. LEN(NAME) > 0", "", "01"}}));
  EXPECT_EQ(indexColumns("bag_01"), (Texts{"name", "sr_recno"}));
  platform::setSetting(platform::Set::Deleted, Value(false));
  EXPECT_EQ(walk(), (Recnos{4, 5, 3}));

  // A synthetic key with a condition: the next free condition column, and
  // the index over both columns.
  forNext("QTY < 3 .AND. LEN(NAME) > 0");
  platform::OrdCreate("sbag", "02", "UPPER(NAME)");
  EXPECT_EQ(stored("INDFOR_002"), (std::map<long long, std::string>{{1, "T"}, {2, "T"}, {3, "F"}, {4, "F"}, {5, "F"}}));
  EXPECT_EQ(indexColumns("sbag_02"), (Texts{"indkey_001", "indfor_002"}));
  platform::OrdSetFocus(Value("02"));
  EXPECT_EQ(walk(), (Recnos{2, 1})) << "B, D";

  // Re-created without a condition, the condition column goes with the old order.
  platform::OrdCreate("sbag", "02", "UPPER(NAME)");
  EXPECT_EQ(orderColumnNames(), (Texts{"INDFOR_001", "INDKEY_001"}));
}

TEST_P(OrderColumnsDb, ReCreatingReplacesTheColumnAndANewTagTakesTheNext) {
  use("T");
  platform::OrdCreate("sbag", "01", "UPPER(NAME)");
  platform::OrdCreate("sbag", "01", "UPPER(NAME)");
  platform::OrdCreate("sbag", "02", "DESCEND(NAME)");
  EXPECT_EQ(orderColumns(), (Texts{pg() ? "INDKEY_001 character 25 C" : "INDKEY_001 char 25 latin1_bin",
                                   pg() ? "INDKEY_002 character 25 C" : "INDKEY_002 char 25 latin1_bin"}));
  EXPECT_EQ(registry().size(), 2u);
  EXPECT_EQ(platform::OrdCount(), 2);
  EXPECT_EQ(walk(), (Recnos{4, 2, 5, 1, 3}));
  platform::OrdSetFocus(Value("02"));
  // Descended names, ties in record-number order.
  EXPECT_EQ(walk(), (Recnos{3, 1, 2, 5, 4}));
  platform::dbCloseAll();
  use("T");
  EXPECT_EQ(platform::OrdCount(), 2) << "both orders come back with the table";
  platform::OrdSetFocus(Value("02"));
  EXPECT_EQ(walk(false), (Recnos{4, 5, 2, 1, 3}));
}

TEST_P(OrderColumnsDb, RefusedKeysAndConditionsChangeNothing) {
  use("T");
  platform::OrdCreate("bag", "01", "NAME");
  const Texts indexesBefore = serverIndexes();
  struct Case {
    const char* key;
    const char* forText;
    const char* error;
  };
  const Case cases[] = {
      {"NAME+QTY", "", "Index key cannot be evaluated: NAME+QTY Table : "},
      {"UPPER(NAME", "", "Index key does not compile: UPPER(NAME"},
      {"REPLICATE('x',230)+NAME", "", "Index key longer than 239 characters"},
      {"NAME", "QTY >", "Index condition does not compile: QTY >"},
      {"UPPER(NAME)", "NAME", "Index condition cannot be evaluated: NAME"},
  };
  for (const Case& c : cases) {
    if (*c.forText) forNext(c.forText);
    const std::string error = raised([&] { platform::OrdCreate("bag", "01", c.key); });
    EXPECT_NE(error.find(c.error), std::string::npos) << c.key << ": " << error;
    EXPECT_EQ(serverIndexes(), indexesBefore) << c.key;
    EXPECT_EQ(orderColumnNames(), Texts{}) << c.key;
    EXPECT_EQ(registry(), (std::vector<Texts>{{"BAG", "\"NAME\",\"SR_RECNO\"", "", "", "01"}})) << c.key;
  }
  EXPECT_EQ(platform::OrdCount(), 1);
  EXPECT_EQ(walk(), (Recnos{4, 2, 5, 1, 3})) << "the old order still walks";
}

TEST_P(OrderColumnsDb, AKeyOutgrowingItsColumnTakesBackWhatWasAdded) {
  exec("UPDATE stock SET NAME = 'LONGER' WHERE SR_RECNO = 3");
  use("T");
  const Texts indexesBefore = serverIndexes();
  const std::string error = raised([] { platform::OrdCreate("tbag", "01", "TRIM(NAME)"); });
  EXPECT_NE(error.find("Index key longer than its column (16) in record 3"), std::string::npos) << error;
  EXPECT_EQ(orderColumnNames(), Texts{});
  EXPECT_EQ(serverIndexes(), indexesBefore);
  EXPECT_EQ(registry(), std::vector<Texts>{});
  EXPECT_EQ(platform::OrdCount(), 0);

  // The area works on with the columns it has.
  EXPECT_EQ(walk(), (Recnos{1, 2, 3, 4, 5}));
  ASSERT_TRUE(platform::dbGoto(2));
  platform::FieldPut(platform::FieldPos("NAME"), Value("c"));
  platform::dbCommit();
  platform::OrdCreate("tbag", "01", "UPPER(NAME)");
  EXPECT_EQ(stored("INDKEY_001")[2], "C" + std::string(9, ' ') + rightAligned(2, 15));
}

// Adding a key or condition column used to drop it first, which the server
// refuses for a column the table does not have: a cluster replays that DDL
// on every node, which log it as a replication error. Only what is there is
// dropped now, and nothing goes to the change log as a warning.
TEST_P(OrderColumnsDb, NoDropIsSentForWhatTheTableDoesNotHave) {
  use("T");
  const std::size_t from = mark();
  forNext("QTY > 2 .AND. LEN(NAME) > 0");
  platform::OrdCreate("sbag", "01", "UPPER(NAME)");
  forNext("QTY > 1 .AND. LEN(NAME) > 0");
  platform::OrdCreate("sbag", "01", "UPPER(NAME)");
  platform::OrdDestroy(Value("01"));
  Texts drops;
  for (const std::string& s : sentSince(from))
    if (s.find(" DROP ") != std::string::npos || s.rfind("DROP ", 0) == 0) drops.push_back(platform::lower(s));
  const std::string q = pg() ? "\"" : "`";
  const std::string table = "alter table " + q + "stock" + q + " drop column " + q;
  const std::string index = "drop index " + q + "sbag_01" + q + (pg() ? "" : " on " + q + "stock" + q);
  EXPECT_EQ(drops, (Texts{// the re-creation: the old order's index and columns
                          index, table + "indkey_001" + q, table + "indfor_001" + q,
                          // the destroy
                          index, table + "indkey_001" + q, table + "indfor_001" + q}));
  EXPECT_EQ(orderColumnNames(), Texts{});
  EXPECT_EQ(vorel::test::readBytes("changestruct.log"), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, OrderColumnsDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
