// The import run against both servers, in-process from the program entry:
// vorel.ini in the folder, the start-up connection, the run, and every DBF
// and DBT it wrote read back with dbfread and compared with the live rows.

#include "tests/app/shell/import_db_fixture.hpp"

namespace {

using namespace vorel::app::dbtesting;

TEST_P(ImportOnServer, TheFixedListCopiesTheLiveRowsValueByValueAndReplacesOldFiles) {
  fs::create_directory("ecf");
  vorel::platform::dbCreate("ecf/m206.dbf", Value::array({Value::array({Value("X"), Value("C"), Value(3), Value(0)})}),
                            "DBFNTX");
  keys("S", 20);
  vorel::app::MAIN({});
  EXPECT_EQ(vorel::platform::errorLevel(), 0);
  EXPECT_FALSE(fs::exists("error.log"));
  EXPECT_EQ(compare("ecf"), "ok");
  EXPECT_TRUE(fs::exists("ecf/m206.dbt"));
  EXPECT_FALSE(fs::exists("ecf/m246.dbf"));
  EXPECT_FALSE(fs::exists("m206.dbf"));
}

TEST_P(ImportOnServer, NoWritesNothing) {
  keys("N", 0);
  vorel::app::MAIN({});
  EXPECT_FALSE(fs::exists("ecf"));
  for (const auto& e : fs::directory_iterator(".")) EXPECT_NE(e.path().extension(), ".dbf") << e.path();
}

TEST_P(ImportOnServer, AllTablesCopiesEveryTableButTheDriversOwn) {
  vorel::app::shellServices().importRun = [](const Value&) { vorel::app::IMPORTAR(Value("T")); };
  keys("S", 0);
  vorel::app::MAIN({});
  EXPECT_EQ(compare("."), "ok");
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    EXPECT_NE(name.substr(0, 2), "sr") << name;
    EXPECT_NE(name.substr(0, 2), "SR") << name;
  }
}

// Rows numbered 1, 4, 7, ... (a cluster node's numbering) are copied in
// their order into records 1 to n, the deleted ones left out.
TEST_P(ImportOnServer, RecordNumbersWithGapsBecomeRecordsOneToN) {
  ASSERT_EQ(python("setup", "3"), "ok");
  fs::create_directory("ecf");
  keys("S", 20);
  vorel::app::MAIN({});
  EXPECT_EQ(vorel::platform::errorLevel(), 0);
  EXPECT_EQ(compare("ecf"), "ok");
}

INSTANTIATE_TEST_SUITE_P(BothServers, ImportOnServer, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
