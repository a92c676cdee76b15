// The import run's values on both servers: a column type and a value at its
// edge in the second of three rows of m206_dbf, the field the run wrote read
// back from the DBF with an independent reader, byte for byte; or the
// table refused with its column, its record and the value.

#include "platform/error/error_handler.hpp"
#include "platform/os/process.hpp"
#include "platform/value/text.hpp"
#include "tests/app/shell/import_db_fixture.hpp"

namespace {

using namespace vorel::app::dbtesting;
using vorel::test::readBytes;

const std::string kValues = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/transfer_values.py";

std::string unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

enum class On { Both, Pg, My };

struct ImportCase {
  On on;
  const char* type;
  const char* literal;
  const char* field;    // the DBF field's text, without its blanks
  const char* refusal;  // or the part of the reason the report shows
  // A floating column's value rounded to its field: the value as read and
  // its field, as sqlerror.log names them.
  const char* rounded = nullptr;
};

class ImportValues : public ImportWatchingTheScreen {
 protected:
  std::string values(const std::string& command, const std::string& rest) {
    return vorel::test::output(
        "/usr/bin/python3 " + kValues + " " + command + " " + (GetParam() == DbKind::PostgreSQL ? "pg" : "my") + " " +
        server_.host + " " + std::to_string(server_.port) + " " + vorel::test::quoted(server_.user) + " " +
        vorel::test::quoted(server_.password) + " " + vorel::test::quoted(server_.database) + " " + rest);
  }
};

TEST_P(ImportValues, EachValueArrivesAsItIsOrTheTableIsRefusedNamingColumnRecordAndValue) {
  const bool pg = GetParam() == DbKind::PostgreSQL;
  const ImportCase cases[] = {
      // Integers of up to 20 digits, exactly: no trip through a double.
      {On::Both, "BIGINT", "9007199254740993", "9007199254740993", nullptr},
      {On::Both, "BIGINT", "9223372036854775807", "9223372036854775807", nullptr},
      {On::Both, "BIGINT", "-9223372036854775808", "-9223372036854775808", nullptr},
      {On::My, "BIGINT UNSIGNED", "18446744073709551615", "18446744073709551615", nullptr},
      {On::Both, "NUMERIC(19,0)", "1234567890123456789", "1234567890123456789", nullptr},
      {On::Both, "NUMERIC(19,4)", "12345678901234.1234", "12345678901234.1234", nullptr},
      // A NUMERIC without precision keeps the digits its field (N 18,6)
      // holds, and a value it cannot hold exactly is named, never rounded.
      {On::Pg, "NUMERIC", "12345678901.123456", "12345678901.123456", nullptr},
      {On::Pg, "NUMERIC", "0.1234567891", nullptr, "o valor 0.1234567891 tem mais decimais que o campo N 18,6"},
      {On::Pg, "NUMERIC(20,18)", "0.1", "0.100000000000000000", nullptr},
      {On::Pg, "NUMERIC(20,18)", "-0.1", "-.100000000000000000", nullptr},
      {On::My, "DECIMAL(19,18)", "0.1", "0.100000000000000000", nullptr},
      // A negative in the width of its field, without the 0 before the point.
      {On::Pg, "NUMERIC(4,2)", "-0.25", "-.25", nullptr},
      {On::My, "DOUBLE(4,2)", "-0.25", "-.25", nullptr},
      // A floating column's value (float4 N 18,2, float8 N 18,6) has no
      // exact decimals past its precision: rounded to its field's, and named.
      {On::Both, "DOUBLE PRECISION", "0.1", "0.100000", nullptr},
      {On::Both, "DOUBLE PRECISION", "-2.5e-3", "-0.002500", nullptr},
      {On::Both, "DOUBLE PRECISION", "1e-7", "0.000000", nullptr, "0.0000001 gravado 0.000000"},
      {On::Pg, "DOUBLE PRECISION", "0.1::float8 + 0.2::float8", "0.300000", nullptr,
       "0.30000000000000004 gravado 0.300000"},
      {On::Pg, "DOUBLE PRECISION", "1::float8 / 3", "0.333333", nullptr, "0.3333333333333333 gravado 0.333333"},
      {On::My, "DOUBLE PRECISION", "0.1e0 + 0.2e0", "0.300000", nullptr, "0.30000000000000004 gravado 0.300000"},
      {On::My, "DOUBLE PRECISION", "1e0 / 3", "0.333333", nullptr, "0.3333333333333333 gravado 0.333333"},
      {On::Pg, "REAL", "3.14159", "3.14", nullptr, "3.14159 gravado 3.14"},
      {On::My, "FLOAT", "3.14159", "3.14", nullptr, "3.14159 gravado 3.14"},
      {On::Both, "NUMERIC(12,2)", "-1234567.80", "-1234567.80", nullptr},
      // MariaDB's logical is a TINYINT: true for any number but zero.
      {On::My, "TINYINT", "100", "T", nullptr},
      {On::My, "TINYINT", "2", "T", nullptr},
      {On::My, "TINYINT", "-1", "T", nullptr},
      {On::My, "TINYINT", "0", "F", nullptr},
      {On::Pg, "BOOLEAN", "true", "T", nullptr},
      // Texts in the tables' code page, the euro sign as 0x80; a character
      // the code page lacks names its column and record.
      {On::Both, "VARCHAR(10)", "'\xe2\x82\xac 10'", "\x80 10", nullptr},
      {On::Both, "VARCHAR(10)", "'\xe2\x80\x9cx\xe2\x80\x9d \xc5\xa0'", "\x93x\x94 \x8a", nullptr},
      {On::Both, "VARCHAR(10)", "'a\xc4\x81'", nullptr, "Column VALOR holds U+0101, a character"},
      // What an earlier session in ISO Latin-1 wrote of cp1252's 0x80..0x9F.
      {On::Pg, "VARCHAR(10)", "'x' || chr(128) || chr(147)", "x\x80\x93", nullptr},
      // The calendar a DBF date holds, to its edges; a date beyond it is
      // named, never an empty date or another year.
      {On::Both, "DATE", "'0001-01-01'", "00010101", nullptr},
      {On::Both, "DATE", "'9999-12-31'", "99991231", nullptr},
      {On::Pg, "DATE", "'infinity'", nullptr, "Column VALOR holds infinity, a date no DBF date field holds"},
      {On::Pg, "DATE", "'-infinity'", nullptr, "Column VALOR holds -infinity, a date no DBF date field holds"},
      {On::Pg, "DATE", "'0044-03-15 BC'", nullptr, "Column VALOR holds 0044-03-15 BC, a date no DBF date"},
      {On::Pg, "DATE", "'10000-01-01'", nullptr, "Column VALOR holds 10000-01-01, a date no DBF date"},
      {On::Pg, "TIMESTAMP", "'infinity'", nullptr, "Column VALOR holds infinity, a date no DBF date field holds"},
      {On::Pg, "TIMESTAMP", "'-infinity'", nullptr, "Column VALOR holds -infinity, a date no DBF date field"},
      {On::Pg, "TIMESTAMP", "'0044-03-15 10:00:00 BC'", nullptr, "Column VALOR holds 0044-03-15 10:00:00 BC"},
      {On::Pg, "TIMESTAMPTZ", "'-infinity'", nullptr, "Column VALOR holds -infinity, a date no DBF date field"},
      // MariaDB's zero date is its empty date; a year 0 or a zero day is no
      // date at all.
      {On::My, "DATE", "'0000-00-00'", "", nullptr},
      {On::My, "DATE", "'0000-03-15'", nullptr, "Column VALOR holds 0000-03-15, a date no DBF date field"},
      {On::My, "DATE", "'2024-05-00'", nullptr, "Column VALOR holds 2024-05-00, a date no DBF date field"},
      {On::My, "DATETIME", "'2024-00-10 10:00:00'", nullptr, "Column VALOR holds 2024-00-10 10:00:00, a date"},
  };
  for (const ImportCase& c : cases) {
    if (c.on == (pg ? On::My : On::Pg)) continue;
    std::string type = c.type;
    if (!pg && type == "DOUBLE PRECISION") type = "DOUBLE";
    if (!pg && std::string(c.literal).find("||") != std::string::npos) continue;
    if (!pg && type.rfind("VARCHAR", 0) == 0) type += " CHARACTER SET utf8mb4";
    const std::string name = type + " " + c.literal;
    SCOPED_TRACE(name);
    ASSERT_EQ(values("import_make", vorel::test::quoted(type) + " " + vorel::test::quoted(c.literal)), "ok");
    fs::remove("sqlerror.log");
    importOnce();
    if (c.refusal) {
      EXPECT_EQ(vorel::platform::errorLevel(), 1);
      EXPECT_TRUE(shown(11, "Nao importada: m206_DBF -> ecf\\m206.dbf"));
      EXPECT_TRUE(shown(12, "coluna VALOR, registro 2"));
      EXPECT_TRUE(shown(13, c.refusal));
      EXPECT_NE(readBytes("sqlerror.log").find("\tcolumn: VALOR\trecord: 2\t"), std::string::npos)
          << readBytes("sqlerror.log");
      EXPECT_FALSE(fs::exists("ecf/m206.dbf"));
      continue;
    }
    EXPECT_EQ(vorel::platform::errorLevel(), 0) << readBytes("sqlerror.log");
    const std::string errors = fs::exists("sqlerror.log") ? readBytes("sqlerror.log") : std::string();
    if (c.rounded) {
      EXPECT_NE(errors.find("IMPORTAR: tabela m206_DBF -> ecf\\m206.dbf: coluna VALOR (ponto flutuante, campo N 18,"),
                std::string::npos)
          << errors;
      EXPECT_NE(errors.find(": 1 valor arredondado as decimais do campo; o primeiro no registro 2: " +
                            std::string(c.rounded) + "\t"),
                std::string::npos)
          << errors;
    } else {
      EXPECT_EQ(errors.find("arredondado"), std::string::npos) << errors;
    }
    // Rows in, records out: the three rows, the edge value in the second.
    EXPECT_EQ(run("/usr/bin/python3 " + kScript + " records ecf/m206.dbf"), "3");
    const std::string field = unhex(vorel::test::output("/usr/bin/python3 " + kValues + " field ecf/m206.dbf 2 VALOR"));
    EXPECT_EQ(vorel::platform::alltrim(field), c.field);
    fs::remove("ecf/m206.dbf");
  }
}

// Every rounded value of a floating column is counted, per column of the
// table, the first named with its record; the table imports, its values
// rounded half away from zero as the decimal the server sent.
TEST_P(ImportValues, RoundedValuesOfAFloatingColumnAreCountedPerColumn) {
  const bool pg = GetParam() == DbKind::PostgreSQL;
  const std::string third = pg ? "2::float8 / 3" : "2e0 / 3";
  ASSERT_EQ(values("import_make", vorel::test::quoted(pg ? "DOUBLE PRECISION" : "DOUBLE") + " 0.5 " +
                                      vorel::test::quoted(third) + " 0.125 " + vorel::test::quoted("-" + third)),
            "ok");
  fs::remove("sqlerror.log");
  importOnce();
  EXPECT_EQ(vorel::platform::errorLevel(), 0) << readBytes("sqlerror.log");
  // Records 1 and 6 are the NULL rows around them.
  const char* want[] = {"", "0.500000", "0.666667", "0.125000", "-0.666667"};
  for (int record = 2; record <= 5; ++record) {
    const std::string field = unhex(vorel::test::output("/usr/bin/python3 " + kValues + " field ecf/m206.dbf " +
                                                        std::to_string(record) + " VALOR"));
    EXPECT_EQ(vorel::platform::alltrim(field), want[record - 1]) << record;
  }
  EXPECT_NE(readBytes("sqlerror.log")
                .find("IMPORTAR: tabela m206_DBF -> ecf\\m206.dbf: coluna VALOR (ponto flutuante, campo N 18,6): 2 "
                      "valores arredondados as decimais do campo; o primeiro no registro 3: 0.6666666666666666 gravado "
                      "0.666667"),
            std::string::npos)
      << readBytes("sqlerror.log");
}

INSTANTIATE_TEST_SUITE_P(BothServers, ImportValues, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
