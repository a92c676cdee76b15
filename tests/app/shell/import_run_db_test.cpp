// The import run against both servers, in-process from the program entry:
// vorel.ini in the folder, the start-up connection, the run, and every DBF
// and DBT it wrote read back with dbfread and compared with the live rows.

#include <map>

#include "tests/app/shell/import_db_fixture.hpp"
#include "tests/app/shell/progress_pace.hpp"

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

// The progress of the copy as lines for plain output, at a pace the test
// sets: each count the status line shows moves the clock by half the
// interval, so every second count gets its line, and each file a last one
// unless its last line said it already.
TEST_P(ImportOnServer, TheProgressOfEachFileIsWrittenAsLinesAtTheirPaceAndALastOne) {
  ASSERT_EQ(python("big", "8"), "ok");
  fs::create_directory("ecf");
  screen_->backend().onPresent = vorel::test::halfIntervalPerCount(screen_->backend(), 24, "gravando");

  keys("S", 20);
  vorel::app::MAIN({});
  EXPECT_EQ(vorel::platform::errorLevel(), 0);
  // The lines of each file, in order; the folder as the run names it.
  std::map<std::string, std::vector<std::string>> byFile;
  for (const std::string& line : screen_->backend().textLines) {
    ASSERT_EQ(line.rfind("Importando ecf", 0), 0u) << line;
    const std::size_t name = line.find("m2");
    ASSERT_NE(name, std::string::npos) << line;
    byFile[line.substr(name, 8)].push_back(line.substr(name));
  }
  using Lines = std::vector<std::string>;
  EXPECT_EQ(byFile["m206.dbf"], (Lines{"m206.dbf: 3 de 8 registros (38 %)", "m206.dbf: 5 de 8 registros (63 %)",
                                       "m206.dbf: 7 de 8 registros (88 %)", "m206.dbf: 8 de 8 registros (100 %)"}));
  // Two live rows each: the last line alone, once for each copy (m223
  // stands twice in the list). The total is the screen's, m216's deleted
  // row counted in it, as the rows written do not.
  EXPECT_EQ(byFile["m223.dbf"], (Lines{"m223.dbf: 2 de 2 registros (100 %)", "m223.dbf: 2 de 2 registros (100 %)"}));
  EXPECT_EQ(byFile["m216.dbf"], (Lines{"m216.dbf: 2 de 3 registros (67 %)"}));
}

INSTANTIATE_TEST_SUITE_P(BothServers, ImportOnServer, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
