/*
 * Checks how a connection turns what a server reports into the layer's own terms: a system number
 * from name and version, column types and lengths from SQL type codes, and a table list from the
 * catalogue. The detection tests overwrite cSystemName and cSystemVers and call DetectTargetDb
 * again, so one fake connection plays many systems. opts.lQueryOnly changes both detection and
 * type mapping, so tests set it before the calls it affects.
 */
#include <gtest/gtest.h>

#include "fake_driver.hpp"

namespace vorel::sql::test {
namespace {

class SystemIdTest : public SqlTest {};

TEST_F(SystemIdTest, DetectTargetDb) {
  struct Case {
    const char* name;
    const char* version;
    int id;
  };
  // The version matters as well as the name: Microsoft SQL Server gives 2 for "6.50", 3 for "15.0"
  // and 18 for "10.25". An id of 0 means no supported system was found, as for MySQL "4.0.27".
  const Case cases[] = {
      {"Oracle", "19c", 1},
      {"Microsoft SQL Server", "10.25", 18},
      {"Microsoft SQL Server", "6.50", 2},
      {"Microsoft SQL Server", "15.0", 3},
      {"Microsoft Server SQL", "9.00", 3},
      {"Adaptive Server Anywhere", "9", 4},
      {"Sybase", "12", 5},
      {"Access", "4", 6},
      {"Ingres", "2", 7},
      {"SQLBase", "8", 8},
      {"Informix", "11", 10},
      {"Adabas D", "13", 9},
      {"PostgreSQL", "16.1", 13},
      {"DB2", "11", 11},
      {"MySQL", "5.7.30", 12},
      {"MySQL", "8.0.36", 12},
      {"MySQL", "4.1.22", 12},
      {"MySQL", "4.0.27", 0},
      {"MySQL", "10.11.6", 0},  // "10." is below "4.1" as text
      {"MariaDB", "10.11.6", 19},
      {"Firebird", "3", 14},
      {"InterSystems Cache", "1", 15},
      {"Pervasive.SQL", "1", 17},
  };
  SR_CONNECTION& c = connect();
  c.opts.lQueryOnly = true;  // an unknown system must not raise here
  for (const auto& k : cases) {
    c.cSystemName = k.name;
    c.cSystemVers = k.version;
    c.DetectTargetDb();
    EXPECT_EQ(c.nSystemID, k.id) << k.name << " " << k.version;
  }
  c.cSystemName = "Microsoft SQL Server";
  c.cSystemVers = "10.50";
  c.DetectTargetDb();
  EXPECT_TRUE(c.lClustered);
  EXPECT_TRUE(c.lSqlServer2008);
  EXPECT_EQ(c.cTargetDB, "MICROSOFT SQL SERVER");
}

TEST_F(SystemIdTest, UnknownSystemRaisesOnAFullConnection) {
  SR_CONNECTION& c = connect();
  c.cSystemName = "Nothing";
  c.cSystemVers = "1.0";
  try {
    c.DetectTargetDb();
    // Reached only when nothing was thrown.
    FAIL();
  } catch (const platform::Error& e) {
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the text after the line break free.
    EXPECT_EQ(e.description.rfind("Unsupported database : Nothing 1.0\r\n", 0), 0u) << e.description;
  }
  c.opts.lQueryOnly = true;
  // Switched on first so that the check below can see detection switch it off.
  c.opts.lComments = true;
  c.DetectTargetDb();
  EXPECT_EQ(c.nSystemID, 0);
  EXPECT_FALSE(c.opts.lComments);
}

TEST_F(SystemIdTest, TypeMapping) {
  SR_CONNECTION& c = connect();
  struct Case {
    int code, length;
    const char* type;
  };
  // Length can decide as well as code: 12 gives "C" at length 30 but "U" at 4000. The unknown code
  // 999 also ends as "U", and is logged besides.
  const Case cases[] = {{1, 10, "C"}, {12, 30, "C"}, {-9, 5, "C"},  {5, 0, "L"},     {-7, 1, "L"},
                        {2, 10, "N"}, {8, 0, "N"},   {91, 8, "D"},  {10, 8, "T"},    {-1, 0, "M"},
                        {-3, 0, "M"}, {93, 8, "T"},  {-40, 8, "T"}, {12, 4000, "U"}, {999, 1, "U"}};
  for (const auto& k : cases) EXPECT_EQ(c.SQLType(k.code, Value(), k.length), k.type) << k.code;
  EXPECT_NE(readFile("sqlerror.log").find("Undefined SQL datatype: 999"), std::string::npos);
  c.opts.lQueryOnly = true;
  // Query-only mode turns code 5 from a logical of length 1 into a number of length 10.
  EXPECT_EQ(c.SQLType(5), "N");
  EXPECT_EQ(c.SQLLen(5, 0), 10);
  c.opts.lQueryOnly = false;

  EXPECT_EQ(c.SQLLen(2, 38, 0), 38);
  // A numeric length is not simply passed on: 25 with 2 decimals becomes 20, and 0 becomes 1,
  // while 38 without decimals stays.
  EXPECT_EQ(c.SQLLen(2, 25, 2), 20);
  EXPECT_EQ(c.SQLLen(2, 0, 0), 1);
  EXPECT_EQ(c.SQLLen(12, 30), 30);
  EXPECT_EQ(c.SQLLen(93, 30), 8);
  EXPECT_EQ(c.SQLLen(-1, 0), 10);
  EXPECT_EQ(c.SQLLen(-11, 0), 36);
  EXPECT_EQ(c.SQLLen(5, 0), 1);
}

TEST_F(SystemIdTest, ListCatTables) {
  SR_CONNECTION& c = connect(sysid::PostgreSql);
  journal().script = [](const std::string&) {
    Answer a;
    ColumnDescription col;
    col.name = "TABLENAME";
    col.type = "C";
    col.length = 20;
    a.fields = {col};
    // Lower case and trailing blanks are deliberate: the list must come back trimmed and in upper
    // case.
    a.rows = {{Value("m001_dbf  ")}, {Value("sr_mgmnttables")}};
    return a;
  };
  // The owner is given with its trailing dot, which must not reach the schema literal.
  EXPECT_EQ(c.ListCatTables(std::string("sales.")), (std::vector<std::string>{"M001_DBF", "SR_MGMNTTABLES"}));
  EXPECT_EQ(events().back(), "M: select tablename from pg_tables where schemaname = 'sales' order by tablename");
  c.ListCatTables();
  EXPECT_EQ(events().back(), "M: select tablename from pg_tables where schemaname = 'public' order by tablename");
  // The quote in the owner has to be doubled, or it would end the SQL literal early.
  c.ListCatTables(std::string("o'x"));
  EXPECT_EQ(events().back(), "M: select tablename from pg_tables where schemaname = 'o''x' order by tablename");

  SR_CONNECTION& m = connect(sysid::MySql);
  m.ListCatTables();
  EXPECT_EQ(events().back(), "M: show tables");
}

}  // namespace
}  // namespace vorel::sql::test
