// Tables and indexes by file name on the real servers, with their catalogue rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error/error.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "tests/support/mgmt_db_fixture.hpp"

namespace vorel::sql::testing {
namespace {

// Gives each test a connection with the catalogue already set up, on the server named by the test
// parameter. The helpers build tables and indexes with direct SQL, so the functions under test do
// not prepare their own input.
class CatalogueOps : public MgmtDb {
 protected:
  void SetUp() override {
    MgmtDb::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be checked
    // here before connecting.
    if (IsSkipped() || HasFatalFailure()) return;
    c_ = &connect();
  }

  std::string q(const std::string& name) const { return SR_DBQUALIFY(name, c_->nSystemID); }
  // Makes a quoted text literal, where q() makes a quoted name; the two are not interchangeable.
  std::string lit(const std::string& text) const { return SR_SUBQUOTED("C", Value(text), c_->nSystemID); }

  // A table as table creation leaves it: the record-number column numbered
  // by the database (a sequence of its own on PostgreSQL) and its catalogue row.
  void makeTable(const std::string& name) {
    if (pg()) {
      // The sequence comes first because the column default refers to it. There its name is quoted
      // as an identifier and then wrapped as a literal, since nextval takes a text.
      c_->Exec("CREATE SEQUENCE " + q(name + "_sq") + " START 1", true);
      c_->Exec("CREATE TABLE " + q(name) + " ( " + q("a") + " CHAR (10), " + q("b") + " CHAR (10), " + q("sr_recno") +
                   " NUMERIC (15,0) default (nextval(" + lit(q(name + "_sq")) + ")) NOT NULL UNIQUE )",
               true);
    } else {
      c_->Exec("CREATE TABLE " + q(name) + " ( " + q("a") + " CHAR (10), " + q("b") + " CHAR (10), " + q("sr_recno") +
                   " BIGINT (15) NOT NULL UNIQUE AUTO_INCREMENT )",
               true);
    }
    // The catalogue row holds the name in capitals: m001_dbf is registered as M001_DBF.
    c_->Exec("INSERT INTO SR_MGMNTTABLES (TABLE_, SIGNATURE_, TYPE_) VALUES (" + lit(platform::upper(name)) +
                 ", 'MGMNT 1.72', 'TABLE')",
             true);
    c_->Commit();
  }

  // A registered index over column a, with a physical index in the database.
  void makeIndex(const std::string& table, const std::string& bag, const std::string& tag, const std::string& physical,
                 const std::string& idxcol = "") {
    // The index name goes out unquoted, so PostgreSQL folds it to lower case.
    c_->Exec("CREATE INDEX " + physical + " ON " + q(table) + " (" + q("a") + ")", true);
    // A non-empty idxcol links the row to a synthetic column: "001" belongs to indkey_001.
    c_->Exec("INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_, PHIS_NAME_, IDXKEY_, IDXCOL_, TAG_, TAGNUM_) VALUES (" +
                 lit(platform::upper(table)) + ", " + lit(bag) + ", " + lit(physical) + ", 'A', " + lit(idxcol) + ", " +
                 lit(tag) + ", '000001')",
             true);
    c_->Commit();
  }

  // Expects the name as the catalogue spells it, in capitals.
  std::size_t registered(const std::string& table) { return count(*c_, "SR_MGMNTINDEXES", "TABLE_ = " + lit(table)); }

  // Borrowed from connect(); stays null when SetUp returns early.
  SR_CONNECTION* c_ = nullptr;
};

TEST_P(CatalogueOps, ExistListRenameDropRoundTrip) {
  // The dot of a file name becomes an underscore, so M001.DBF asks for M001_DBF.
  EXPECT_FALSE(SR_EXISTTABLE(Value("M001.DBF")));
  makeTable("m001_dbf");
  makeIndex("m001_dbf", "M001", "01", "M001_01");
  makeIndex("m001_dbf", "M001", "02", "M001_02");
  EXPECT_TRUE(SR_EXISTTABLE(Value("M001.DBF")));
  EXPECT_TRUE(SR_EXISTTABLE(Value("m001.dbf"), Value(), Value(1)));
  EXPECT_TRUE(SR_FILE(Value("M001.DBF")));
  // Index files are found by their bag name: m001.ntx matches the bag M001, without extension and
  // in either case.
  EXPECT_TRUE(SR_EXISTINDEX(Value("m001.ntx")));
  EXPECT_TRUE(SR_FILE(Value("M001.NTX")));
  EXPECT_FALSE(SR_EXISTINDEX(Value("m009.ntx")));

  Value list = SR_LISTINDEX(Value("M001.DBF"));
  ASSERT_EQ(list.len(), 2u);
  // Positions in a Value array count from 1.
  EXPECT_EQ(list.at(1).at(1).asText(), "M001");
  EXPECT_EQ(list.at(1).len(), 7u);
  EXPECT_EQ(SR_LISTINDEX(Value("M777.DBF")).len(), 0u);
  auto created = SR_LISTCREATEDTABLES();
  std::sort(created.begin(), created.end());
  // The connection's set-up registers the change-log table as well, hence the second name. The
  // list is sorted first so that the server's order does not matter.
  EXPECT_EQ(created, (std::vector<std::string>{"M001_DBF", "SR_MGMNTLOGCHG"}));
  auto listed = SR_LISTTABLES();
  EXPECT_NE(std::find(listed.begin(), listed.end(), "M001_DBF"), listed.end());

  makeTable("m003_dbf");
  EXPECT_FALSE(SR_RENAMETABLE(Value("M001.DBF"), Value("M003.DBF"))) << "the new name is registered";
  EXPECT_FALSE(SR_RENAMETABLE(Value("M009.DBF"), Value("M008.DBF"))) << "the old name is not registered";
  ASSERT_TRUE(SR_RENAMETABLE(Value("M001.DBF"), Value("M002.DBF")));
  EXPECT_FALSE(SR_EXISTTABLE(Value("M001.DBF")));
  EXPECT_TRUE(SR_EXISTTABLE(Value("M002.DBF")));
  // Both index rows must follow the table to its new name.
  EXPECT_EQ(registered("M002_DBF"), 2u);
  EXPECT_EQ(count(*c_, "SR_MGMNTTABLES", "TABLE_ = 'M002_DBF'"), 1u);
  // The renamed table still numbers its records.
  c_->Exec("INSERT INTO " + q("m002_dbf") + " (" + q("a") + ") VALUES ('x')", true);
  c_->Commit();
  // The first record gets number 1, so the numbering still works after the rename.
  EXPECT_EQ(rows(*c_, "SELECT " + q("sr_recno") + " FROM " + q("m002_dbf"))[0][0], "1");

  EXPECT_TRUE(SR_DROPTABLE(Value("M002.DBF")));
  EXPECT_FALSE(SR_EXISTTABLE(Value("M002.DBF")));
  EXPECT_EQ(registered("M002_DBF"), 0u);
  EXPECT_EQ(count(*c_, "SR_MGMNTTABLES", "TABLE_ = 'M002_DBF'"), 0u);
  EXPECT_THROW(SR_DROPTABLE(Value("M002.DBF")), platform::Error) << "dropping a missing table raises";
}

TEST_P(CatalogueOps, DroppingByTagTouchesOneTableOnly) {
  makeTable("m001_dbf");
  makeTable("m002_dbf");
  makeIndex("m001_dbf", "M001", "01", "M001_01");
  makeIndex("m002_dbf", "M002", "01", "M002_01");
  makeIndex("m002_dbf", "M002", "02", "M002_02");

  // Both tables have a tag 01 and the test does not presume which one is hit. Of three
  // registrations two must remain: 0 + 2 if M001_DBF lost its index, 1 + 1 if M002_DBF did.
  ASSERT_TRUE(SR_DROPINDEX(Value("01")));
  const std::size_t left1 = registered("M001_DBF"), left2 = registered("M002_DBF");
  EXPECT_EQ(left1 + left2, 2u);
  const bool firstDropped = left1 == 0;
  const std::string keptTable = firstDropped ? "m002_dbf" : "m001_dbf";
  const std::string keptIndex = firstDropped ? "M002_01" : "M001_01";
  EXPECT_TRUE(indexes(*c_, keptTable).count(keptIndex)) << "the other table's index with the same tag stays";
  EXPECT_FALSE(indexes(*c_, firstDropped ? "m001_dbf" : "m002_dbf").count(firstDropped ? "M001_01" : "M002_01"));
  // With M001_DBF hit, the second index of the other table must be untouched too.
  if (firstDropped) {
    EXPECT_TRUE(indexes(*c_, "m002_dbf").count("M002_02"));
  }

  // An unknown index gives false, whereas dropping a missing table raises.
  EXPECT_FALSE(SR_DROPINDEX(Value("nothing")));
}

TEST_P(CatalogueOps, DroppingByNameDropsTheSyntheticColumn) {
  makeTable("m001_dbf");
  // Stands in for the column of a synthetic index; the "001" passed to makeIndex below ties the
  // two together.
  c_->Exec("ALTER TABLE " + q("m001_dbf") + " ADD " + q("indkey_001") + " CHAR (20)", true);
  c_->Commit();
  makeIndex("m001_dbf", "M001", "01", "M001_01", "001");
  ASSERT_TRUE(SR_DROPINDEX(Value("M001.NTX")));
  EXPECT_EQ(registered("M001_DBF"), 0u);
  EXPECT_FALSE(indexes(*c_, "m001_dbf").count("M001_01"));
  std::vector<std::string> names;
  // Each entry is the column name, a space and the type; only the name is kept.
  for (auto& col : columns(*c_, "m001_dbf")) names.push_back(col.substr(0, col.find(' ')));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "SR_RECNO"}));
}

// A file name is outside input: whatever it holds reaches the server only as
// a quoted name or a literal.
TEST_P(CatalogueOps, HostileFileNamesStayNames) {
  // The name contains the quote character of the server in use, which would end the quoted name
  // early if it were not doubled.
  const std::string hostile = pg() ? "x\"; drop table sentinel; --.dbf" : "x`; drop table sentinel; --.dbf";
  // Would be gone at the end if part of a file name ran as a statement.
  c_->Exec("CREATE TABLE sentinel (n INT)", true);
  c_->Commit();
  for (const char* name : {"o'brien; x.dbf", "a b.dbf"}) {
    EXPECT_FALSE(SR_EXISTTABLE(Value(name))) << name;
  }
  EXPECT_FALSE(SR_EXISTTABLE(Value(hostile)));
  EXPECT_EQ(SR_LISTINDEX(Value("o'brien; x.dbf")).len(), 0u);
  EXPECT_FALSE(SR_EXISTINDEX(Value("o'brien; x.ntx")));
  EXPECT_FALSE(SR_DROPINDEX(Value("o'brien; x")));

  // Only the dot is replaced; the apostrophe, semicolon and space stay part of the table name.
  makeTable("o'brien; x_dbf");
  EXPECT_TRUE(SR_EXISTTABLE(Value("o'brien; x.dbf")));
  EXPECT_TRUE(SR_DROPTABLE(Value("o'brien; x.dbf")));
  EXPECT_FALSE(SR_EXISTTABLE(Value("o'brien; x.dbf")));
  EXPECT_EQ(count(*c_, "SR_MGMNTTABLES", "TABLE_ = " + lit("O'BRIEN; X_DBF")), 0u);
  EXPECT_TRUE(tables(*c_).count("SENTINEL"));
}

INSTANTIATE_TEST_SUITE_P(Servers, CatalogueOps, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         paramName);

}  // namespace
}  // namespace vorel::sql::testing
