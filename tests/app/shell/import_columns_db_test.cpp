// The import run's columns: the field each column becomes (MariaDB's
// integers by their type, never by the display width), and the columns no
// DBF field can carry, whose table is refused by the column's name before
// anything is written, the old file kept and the run going on. The files are
// read back with dbfread.

#include "platform/error/error_handler.hpp"
#include "platform/os/process.hpp"
#include "tests/app/shell/import_db_fixture.hpp"

namespace {

using namespace vorel::app::dbtesting;
using vorel::test::readBytes;
using vorel::test::writeBytes;

class ImportColumns : public ImportWatchingTheScreen {
 protected:
  // m206_dbf anew with `columns` (besides the driver's two) and `rows`
  // (their values as SQL, record numbers 1, 2...).
  void makeTable(const std::string& columns, const std::vector<std::string>& rows) {
    const bool pg = GetParam() == DbKind::PostgreSQL;
    std::string statements = shellQuoted("DROP TABLE IF EXISTS m206_dbf") + " " +
                             shellQuoted("CREATE TABLE m206_dbf (" + columns +
                                         (pg ? ", sr_recno NUMERIC(15,0), sr_deleted CHAR(1) NOT NULL DEFAULT ' ')"
                                             : ", sr_recno BIGINT(15), sr_deleted CHAR(1) NOT NULL DEFAULT ' ')"));
    for (std::size_t i = 0; i < rows.size(); ++i)
      statements +=
          " " + shellQuoted("INSERT INTO m206_dbf VALUES (" + rows[i] + ", " + std::to_string(i + 1) + ", ' ')");
    ASSERT_EQ(python("exec", statements), "ok");
  }
  // The file's fields ("NAME N 11,0") and then its records' field texts,
  // one line each, as dbfread reads them.
  static std::string dbfRead(const std::string& file) {
    return run("/usr/bin/python3 -c " +
               shellQuoted("import dbfread, sys\n"
                           "t = dbfread.DBF(sys.argv[1], encoding='latin1', raw=True)\n"
                           "print(' '.join('%s %s %d,%d' % (f.name, f.type, f.length, f.decimal_count) "
                           "for f in t.fields))\n"
                           "for r in t:\n"
                           "    print('|'.join(v.decode('latin1').strip() for v in r.values()))\n") +
               " " + file);
  }
};

// Display widths are MariaDB's.
class ImportMariaDbIntegers : public ImportColumns {};

TEST_P(ImportMariaDbIntegers, TakeTheWidthOfTheirTypesRangeNotTheDisplayWidth) {
  makeTable(
      "i3 INT(3), m3 MEDIUMINT(3), u2 INT(2) UNSIGNED, s2 SMALLINT(2), su SMALLINT UNSIGNED, "
      "mu MEDIUMINT(1) UNSIGNED, b5 BIGINT(5), bu BIGINT(3) UNSIGNED",
      {"2147483647, 8388607, 4294967295, 32767, 65535, 16777215, 9223372036854775807, 18446744073709551615",
       "-2147483648, -8388608, 0, -32768, 0, 0, -9223372036854775808, 0",
       "12345, 12345, 12345, 12345, 12345, 12345, 12345, 12345"});
  EXPECT_EQ(importOnce(), 0) << readBytes("sqlerror.log");
  EXPECT_EQ(dbfRead("ecf/m206.dbf"),
            "I3 N 11,0 M3 N 8,0 U2 N 10,0 S2 N 6,0 SU N 5,0 MU N 8,0 B5 N 20,0 BU N 20,0\n"
            "2147483647|8388607|4294967295|32767|65535|16777215|9223372036854775807|18446744073709551615\n"
            "-2147483648|-8388608|0|-32768|0|0|-9223372036854775808|0\n"
            "12345|12345|12345|12345|12345|12345|12345|12345");
}

TEST_P(ImportColumns, AColumnNameNoDbfFieldCarriesRefusesItsTableByNameAndTheRunGoesOn) {
  const bool pg = GetParam() == DbKind::PostgreSQL;
  const auto q = [pg](const std::string& name) { return pg ? "\"" + name + "\"" : "`" + name + "`"; };
  const struct {
    std::string column;  // as the server names it (UTF-8)
    std::string named;   // as the refusal names it, in the code page (ASCII alone in upper case)
  } cases[] = {
      {"dois nomes", "DOIS NOMES"},
      {"a-b", "A-B"},
      {"1a", "1A"},
      {"_a", "_A"},
      {"c\xc3\xa7\xc3\xa3o", "c\xe7\xe3o"},
      {"pre\xc3\xa7o", "pre\xe7o"},
      {"a.b", "A.B"},
      {"x\xe2\x82\xac", "x\x80"},
      // A letter the code page lacks has no byte to be named by.
      {"\xd0\x96", "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    makeTable("codigo CHAR(3), " + q(c.column) + " CHAR(2)" + (pg ? "" : " CHARACTER SET utf8mb4"), {"'abc', 'xy'"});
    writeBytes("ecf/m206.dbf", "the old file");
    fs::remove("ecf/m223.dbf");
    fs::remove("sqlerror.log");
    EXPECT_EQ(importOnce(), 1);
    EXPECT_EQ(readBytes("ecf/m206.dbf"), "the old file");
    EXPECT_TRUE(shown(11, "Nao importada: m206_DBF -> ecf\\m206.dbf"));
    EXPECT_TRUE(shown(12, "coluna " + c.named));
    EXPECT_TRUE(shown(13, "nome de coluna fora de A-Z, 0-9 e _ (letra primeiro)"));
    const std::string log = readBytes("sqlerror.log");
    EXPECT_NE(log.find("IMPORTAR: table m206_DBF not imported into ecf\\m206.dbf\tcolumn: " + c.named +
                       "\trecord: -\tnome de coluna fora de A-Z, 0-9 e _ (letra primeiro)"),
              std::string::npos)
        << log;
    // The tables after it are copied.
    EXPECT_EQ(python("compare", "ecf m223_dbf m216_dbf"), "ok");
  }
}

INSTANTIATE_TEST_SUITE_P(MariaDb, ImportMariaDbIntegers, ::testing::Values(DbKind::MariaDB), vorel::test::paramName);
INSTANTIATE_TEST_SUITE_P(BothServers, ImportColumns, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
