// The driver's drop and existence answers on tables and registered indexes.

#include <gtest/gtest.h>

#include "platform/table/driver.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/registry.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

class DropExistsDb : public dbtest::AreaDb {
 protected:
  bool withCatalogue() const override { return true; }

  // The file M001.DBF is the table m001_dbf; its index bag M001 (m001.ntx)
  // is registered with one physical index.
  void makeTableWithIndex() {
    makeTable("m001_dbf");
    exec("CREATE INDEX M001_01 ON m001_dbf (NAME)");
    exec(
        "INSERT INTO SR_MGMNTINDEXES (TABLE_, IDXNAME_, PHIS_NAME_, IDXKEY_, IDXCOL_, TAG_, TAGNUM_) VALUES "
        "('M001_DBF', 'M001', 'M001_01', 'NAME', '', '01', '000001')");
  }
  std::size_t registered() { return count(*conn_, "SR_MGMNTINDEXES", "TABLE_ = 'M001_DBF'"); }

  platform::Driver& driver() { return *platform::lookupDriver("SQLAREA"); }
};

TEST_P(DropExistsDb, TellsTablesAndIndexesByTheirFileNames) {
  makeTableWithIndex();
  const struct {
    const char* name;
    bool exists;
  } cases[] = {
      {"M001.DBF", true},  {"m001.dbf", true},  {"m001.ntx", true}, {"M001", true},  // the bag, as either
      {"M009.DBF", false}, {"m009.ntx", false}, {"M001.CDX", true}, {"o'x; y.dbf", false},
  };
  SR_WORKAREA area;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(area.sqlExists(c.name), c.exists);
    EXPECT_EQ(driver().exists(c.name, "", 0), c.exists);
  }
  // Without a table name the index name is asked; with neither, nothing.
  EXPECT_TRUE(driver().exists("", "m001.ntx", 0));
  EXPECT_FALSE(driver().exists("", "", 0));
}

TEST_P(DropExistsDb, DropsAnIndexThenTheTableAndForgetsItsDescription) {
  makeTableWithIndex();
  auto first = open("M001.DBF");
  ASSERT_TRUE(first->lOpened);
  first->sqlClose();
  ASSERT_EQ(conn_->aTableInfo->size(), 1u);

  SR_WORKAREA area;
  EXPECT_FALSE(area.sqlDrop("M009")) << "neither a table nor a registered index";
  EXPECT_FALSE(driver().drop("M009.DBF", "", 0));

  // An index name drops the registered index and its physical index only.
  EXPECT_TRUE(driver().drop("m001.ntx", "", 0));
  EXPECT_EQ(registered(), 0u);
  EXPECT_FALSE(indexes(*conn_, "m001_dbf").count("M001_01"));
  EXPECT_TRUE(area.sqlExists("M001.DBF"));

  auto second = open("M001.DBF");
  second->sqlClose();
  EXPECT_TRUE(area.sqlDrop("M001.DBF"));
  EXPECT_FALSE(area.sqlExists("M001.DBF"));
  EXPECT_EQ(conn_->aTableInfo->size(), 0u);

  // A new table under the dropped name is described afresh.
  exec(std::string("CREATE TABLE m001_dbf (CODE CHAR(4), SR_RECNO ") + (pg() ? "NUMERIC" : "DECIMAL") +
       "(15,0) NOT NULL)");
  auto third = open("M001.DBF");
  ASSERT_TRUE(third->lOpened);
  ASSERT_EQ(third->shape.aIniFields().size(), 1u);
  EXPECT_EQ(third->shape.aIniFields()[0].name, "CODE");
  EXPECT_EQ(third->shape.hnDeleted(), 0);
  third->sqlClose();
}

INSTANTIATE_TEST_SUITE_P(Servers, DropExistsDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
