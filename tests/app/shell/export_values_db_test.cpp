// The export run's values on both servers: numbers of every digit a DBF N
// field holds, memos with their trailing blanks, and the bytes that are no
// clean value or that PostgreSQL cannot hold, each named in sqlerror.log and
// counted in the log's counts part. The rows are read back with the servers'
// own clients, the numbers as their digits, the texts byte for byte.

#include <fstream>
#include <set>

#include "app/shell/import_run.hpp"
#include "platform/value/text.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "tests/app/shell/export_db_fixture.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;

const std::string kValues = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/transfer_values.py";

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// One field of M226.DBF (CG, a table without key) and what record 1 holds in
// it: the field's bytes, or a memo's text.
struct ValueCase {
  const char* field;
  const char* type;
  int length, decimals;
  std::string bytes;
  const char* how;           // "number", "null" or "bytes" (then the hex of the text)
  std::string want, wantPg;  // wantPg: where PostgreSQL differs
  std::string named = {};    // the end of its line in sqlerror.log, when named
  bool namedPg = false;      // named on PostgreSQL only
};

class ExportValues : public ExportOnServer {
 protected:
  std::string values(const std::string& command, const std::string& rest) {
    return vorel::test::output("/usr/bin/python3 " + kValues + " " + command + " " + (pg() ? "pg" : "my") + " " +
                               server_.host + " " + std::to_string(server_.port) + " " +
                               vorel::test::quoted(server_.user) + " " + vorel::test::quoted(server_.password) + " " +
                               vorel::test::quoted(server_.database) + " " + rest);
  }
  static std::string make(const std::string& cases) {
    { std::ofstream("cases.txt") << cases; }
    return vorel::test::output("/usr/bin/python3 " + kValues + " export_make . cases.txt");
  }
  std::string check(const std::string& expected) {
    { std::ofstream("expected.txt") << expected; }
    return values("export_check", "m226_dbf expected.txt");
  }
  std::string countsLine() const {
    const std::string log = readBytes(kLogFile);
    const std::size_t at = log.find("m226.dbf: ");
    return at == std::string::npos ? "no counts line in: " + log : log.substr(at, log.find("\r\n", at) - at);
  }
};

TEST_P(ExportValues, EveryValueArrivesToTheLastDigitOrIsNamedWithTheBytesFound) {
  const ValueCase cases[] = {
      // Numbers a double cannot hold, on both sides of 2^53 and up to 20
      // digits (MariaDB: exact decimal columns).
      {"N19", "N", 19, 0, "1234567890123456789", "number", "1234567890123456789", ""},
      {"N16", "N", 16, 0, "2000000000000002", "number", "2000000000000002", ""},
      {"N20", "N", 20, 0, "-9223372036854775808", "number", "-9223372036854775808", ""},
      {"N20P", "N", 20, 0, "99999999999999999999", "number", "99999999999999999999", ""},
      {"N194", "N", 19, 4, "12345678901234.5678", "number", "12345678901234.5678", ""},
      {"N202", "N", 20, 2, "12345678901234567.89", "number", "12345678901234567.89", ""},
      {"NCLEAN", "N", 10, 2, "     12.50", "number", "12.5", ""},
      // Bytes that are no clean number: written as the DBF driver reads
      // them, and named.
      {"NCOMMA", "N", 10, 2, "     12,50", "number", "12", "", "gravado 12.00, os bytes \"     12,50\""},
      {"NDOTS", "N", 10, 2, "     1.2.3", "number", "1.2", "", "gravado 1.20, os bytes \"     1.2.3\""},
      // Written as the zero they read as: number columns are NOT NULL.
      {"NPLUS", "N", 10, 2, "        +5", "number", "0", "", "gravado 0.00, os bytes \"        +5\""},
      {"NNUL", "N", 10, 2, std::string(9, '\0') + "5", "number", "0", "",
       "gravado 0.00, os bytes \"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x005\""},
      {"NMORE", "N", 6, 2, " 1.234", "number", "1.23", "", "gravado 1.23, os bytes \" 1.234\""},
      {"DMONTH", "D", 8, 0, "20241340", "null", "", "", "gravado NULL, os bytes \"20241340\" nao sao uma data"},
      {"DTEXT", "D", 8, 0, "abcdefgh", "null", "", "", "gravado NULL, os bytes \"abcdefgh\" nao sao uma data"},
      // Memos byte for byte, their trailing blanks too.
      {"MBLANKS", "M", 10, 0, "abc   ", "bytes", hex("abc   "), ""},
      {"MONLY", "M", 10, 0, "  \r\n", "bytes", hex("  \r\n"), ""},
      {"MEURO", "M", 10, 0, "\x80 \x93", "bytes", hex("\x80 \x93"), ""},
      // A NUL byte PostgreSQL cannot hold: left out there, and named.
      {"CNUL", "C", 6, 0, std::string("ab\0cd ", 6), "bytes", hex(std::string("ab\0cd", 5)), hex("abcd  "),
       "o PostgreSQL nao guarda o byte NUL", true},
      {"MNUL", "M", 10, 0, std::string("x\0y", 3), "bytes", hex(std::string("x\0y", 3)), hex("xy"),
       "o PostgreSQL nao guarda o byte NUL", true},
  };
  // Integers of 19 digits around what a double tells apart, in records 2 on.
  const std::vector<std::string> sweep = {
      "9007199254740993",    "9007199254740995",    "-9007199254740993",   "1000000000000000001", "999999999999999999",
      "9223372036854775807", "-999999999999999999", "1152921504606846977", "1234567890123456789", "9999999999999999999",
      "2305843009213693951", "4611686018427387903", "18014398509481985",   "36028797018963969",   "72057594037927937",
      "144115188075855873",  "288230376151711745",  "576460752303423489",  "8888888888888888888", "1000000000000000003",
      "7777777777777777777", "-123456789012345678", "5000000000000000001", "3333333333333333333", "9007199254740999",
      "1111111111111111111", "6666666666666666667"};

  std::string fields, records, expected;
  int namedHere = 0;
  for (const ValueCase& c : cases) {
    fields += std::string("F ") + c.field + " " + c.type + " " + std::to_string(c.length) + " " +
              std::to_string(c.decimals) + "\n";
    const std::string bytes = std::string(c.type) == "M" ? c.bytes : vorel::platform::padl(c.bytes, c.length);
    records += std::string("R 1 ") + c.field + " " + hex(bytes) + "\n";
    const std::string& want = pg() && !c.wantPg.empty() ? c.wantPg : c.want;
    expected += std::string("1 ") + c.field + " " + c.how + " " + want + "\n";
    if (!c.named.empty() && (!c.namedPg || pg())) ++namedHere;
  }
  for (std::size_t i = 0; i < sweep.size(); ++i) {
    const std::string n = std::to_string(i + 2);
    records += "R " + n + " N19 " + hex(vorel::platform::padl(sweep[i], 19)) + "\n";
    expected += n + " N19 number " + sweep[i] + "\n";
  }
  // And one deleted record after them, which the run passes over.
  const std::size_t last = sweep.size() + 2;
  records += "R " + std::to_string(last) + " N19 " + hex(vorel::platform::padl("1", 19)) + "\nD " +
             std::to_string(last) + "\n";
  ASSERT_EQ(make(fields + records), "ok");
  EXPECT_EQ(exportOnce(), 0);
  EXPECT_EQ(check(expected), "ok");

  const std::string errors = readBytes("sqlerror.log");
  for (const ValueCase& c : cases) {
    const std::string line =
        std::string("EXPORTAR: valor nomeado, arquivo m226.dbf, registro 1, campo ") + c.field + ": ";
    const bool named = !c.named.empty() && (!c.namedPg || pg());
    const std::size_t at = errors.find(line);
    EXPECT_EQ(at != std::string::npos, named) << c.field << "\n" << errors;
    if (named && at != std::string::npos) {
      EXPECT_NE(errors.substr(at, errors.find('\n', at) - at).find(c.named), std::string::npos) << c.field;
    }
  }
  EXPECT_EQ(countsLine(), "m226.dbf: " + std::to_string(last) + " registros lidos = " + std::to_string(last - 1) +
                              " gravados + 0 recusados + 1 apagado passado; " + std::to_string(namedHere) +
                              " valores nomeados (sqlerror.log)");
}

TEST_P(ExportValues, AHeaderThatCountsFewerRecordsThanTheFileHoldsIsNamed) {
  ASSERT_EQ(make("F N10 N 10 0\nR 1 N10 " + hex(vorel::platform::padl("1", 10)) + "\nR 2 N10 " +
                 hex(vorel::platform::padl("2", 10)) + "\nR 3 N10 " + hex(vorel::platform::padl("3", 10)) + "\n"),
            "ok");
  // The header says 2: the third record is past what it counts.
  {
    std::fstream f("M226.DBF", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4);
    const char two[4] = {2, 0, 0, 0};
    f.write(two, 4);
  }
  EXPECT_EQ(exportOnce(), 0);
  EXPECT_EQ(check("1 N10 number 1\n2 N10 number 2\n"), "ok");
  EXPECT_EQ(rows("m226_dbf"), 2);
  EXPECT_NE(readBytes(kLogFile).find("m226.dbf: o cabecalho conta 2 registros e o arquivo tem 3; 1 registro depois "
                                     "do 2 nao exportado(s)\r\n"),
            std::string::npos)
      << readBytes(kLogFile);
  EXPECT_EQ(countsLine(),
            "m226.dbf: 2 registros lidos = 2 gravados + 0 recusados + 0 apagados passados; 0 valores "
            "nomeados (sqlerror.log)");
  EXPECT_NE(
      readBytes("sqlerror.log").find("EXPORTAR: arquivo m226.dbf: o cabecalho conta 2 registros e o arquivo tem 3"),
      std::string::npos);
}

// Numbers at the limits of their fields, of many decimals or narrow and
// negative as other programs write them, each in a record of its own:
// exported to the last digit (the rows read as text) and imported back into
// a DBF that dbfread reads as the same decimals.
TEST_P(ExportValues, NumbersAtTheirFieldsLimitsGoBothWaysToTheLastDigit) {
  const struct {
    const char* field;
    int length, decimals;
    const char* bytes;
    const char* want;
  } cases[] = {
      // Few significant digits in a wide field are no less exact than many.
      {"N2018", 20, 18, "0.100000000000000000", "0.1"},
      {"N2018", 20, 18, "1.234567890123460000", "1.23456789012346"},
      {"N2018", 20, 18, "9.999999999999999999", "9.999999999999999999"},
      {"N2018", 20, 18, "-.100000000000000000", "-0.1"},
      {"N2018", 20, 18, "0.000000000000000001", "0.000000000000000001"},
      {"N190", 19, 0, "9999999999999999999", "9999999999999999999"},
      {"N190", 19, 0, "-999999999999999999", "-999999999999999999"},
      {"N200", 20, 0, "99999999999999999999", "99999999999999999999"},
      {"N200", 20, 0, "-9999999999999999999", "-9999999999999999999"},
      {"N1816", 18, 16, "-.1234567890123456", "-0.1234567890123456"},
      {"N1816", 18, 16, "1.0000000000000001", "1.0000000000000001"},
      {"N1816", 18, 16, "0.1000000000000000", "0.1"},
      {"N212", 21, 2, "999999999999999999.99", "999999999999999999.99"},
      {"N212", 21, 2, "-99999999999999999.99", "-99999999999999999.99"},
      {"N212", 21, 2, "0.10", "0.1"},
      // Negatives in the width their field has: the column takes them.
      {"N42", 4, 2, "-.25", "-0.25"},
      {"N42", 4, 2, "-.01", "-0.01"},
      {"N31", 3, 1, "-.5", "-0.5"},
      {"N52", 5, 2, "-99.9", "-99.9"},
      {"N52", 5, 2, "-.99", "-0.99"},
      {"N20", 2, 0, "-9", "-9"},
      // A lone sign reads as 0: written so, and named.
      {"N10", 1, 0, "-", "0"},
  };
  std::string fields, records, expected;
  std::set<std::string> made;
  int record = 0;
  for (const auto& c : cases) {
    if (made.insert(c.field).second)
      fields +=
          std::string("F ") + c.field + " N " + std::to_string(c.length) + " " + std::to_string(c.decimals) + "\n";
    const std::string n = std::to_string(++record);
    records += "R " + n + " " + c.field + " " + hex(vorel::platform::padl(c.bytes, c.length)) + "\n";
    expected += n + " " + c.field + " number " + c.want + "\n";
  }
  ASSERT_EQ(make(fields + records), "ok");
  EXPECT_EQ(exportOnce(), 0);
  EXPECT_EQ(check(expected), "ok");
  EXPECT_NE(readBytes("sqlerror.log")
                .find("EXPORTAR: valor nomeado, arquivo m226.dbf, registro " + std::to_string(record) +
                      ", campo N10: gravado 0, os bytes \"-\" nao sao um numero do campo"),
            std::string::npos)
      << readBytes("sqlerror.log");
  EXPECT_EQ(countsLine(), "m226.dbf: " + std::to_string(record) + " registros lidos = " + std::to_string(record) +
                              " gravados + 0 recusados + 0 apagados passados; 1 valor nomeado (sqlerror.log)");

  // And back: the table as one of the import's list, into ecf/m206.dbf.
  ASSERT_EQ(values("rename", "m226_dbf m206_dbf"), "ok");
  vorel::app::installImportRun();
  screen_->backend().type("S");
  for (int i = 0; i < 40; ++i) screen_->backend().keys.push_back(con::MemoryBackend::kTimeOut);
  platform::setErrorLevel(0);
  vorel::app::MAIN({});
  vorel::sql::SR_END();
  EXPECT_EQ(platform::errorLevel(), 0) << readBytes("sqlerror.log");
  { std::ofstream("expected.txt") << expected; }
  EXPECT_EQ(vorel::test::output("/usr/bin/python3 " + kValues + " dbf_check ecf/m206.dbf expected.txt"), "ok");
}

// A number its column cannot hold is the record's own refusal, never stored
// as another: 12 digits before the point in an N 18,6 fit PostgreSQL's
// NUMERIC (18,6), not MariaDB's DECIMAL (17,6), whose precision the field's
// width overstates by the sign's place.
TEST_P(ExportValues, ANumberItsColumnCannotHoldIsRefusedNeverClamped) {
  ASSERT_EQ(
      make("F N186 N 18 6\nR 1 N186 " + hex("123456789012.12345") + "\nR 2 N186 " + hex("99999999999.999999") + "\n"),
      "ok");
  EXPECT_EQ(exportOnce(), 0);
  if (pg()) {
    EXPECT_EQ(check("1 N186 number 123456789012.12345\n2 N186 number 99999999999.999999\n"), "ok");
    EXPECT_FALSE(fs::exists(kLogFile)) << "every record went in as it was";
    return;
  }
  EXPECT_EQ(check("1 N186 number 99999999999.999999\n"), "ok");
  EXPECT_EQ(rows("m226_dbf"), 1);
  EXPECT_EQ(countsLine(),
            "m226.dbf: 2 registros lidos = 1 gravado + 1 recusado (Valor Invalido para a Coluna: 1) + 0 apagados "
            "passados; 0 valores nomeados (sqlerror.log)");
  EXPECT_NE(readBytes("sqlerror.log").find("EXPORTAR: recusado, arquivo m226.dbf, registro 1"), std::string::npos)
      << readBytes("sqlerror.log");
}

// What only the server can tell, it refuses rather than clamps, cuts or
// zeroes: a memo longer than a TINYBLOB column goes no further than its
// record.
TEST_P(ExportValues, OnMariaDbATextLongerThanItsColumnIsRefusedNeverCut) {
  if (pg()) GTEST_SKIP() << "PostgreSQL's memo column (TEXT) has no length to pass";
  vorel::sqlarea::SR_SETMYSQLMEMODATATYPE(Value("TINYBLOB"));
  ASSERT_EQ(make("F C1 C 3 0\nF M1 M 10 0\nR 1 C1 " + hex("one") + "\nR 1 M1 " + hex(std::string(300, 'x')) +
                 "\nR 2 C1 " + hex("two") + "\nR 2 M1 " + hex(std::string(255, 'y')) + "\n"),
            "ok");
  const int code = exportOnce();
  vorel::sqlarea::resetAreaSettings();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(check("1 C1 bytes " + hex("two") + "\n1 M1 bytes " + hex(std::string(255, 'y')) + "\n"), "ok");
  EXPECT_EQ(rows("m226_dbf"), 1);
  EXPECT_EQ(countsLine(),
            "m226.dbf: 2 registros lidos = 1 gravado + 1 recusado (Valor Invalido para a Coluna: 1) + 0 apagados "
            "passados; 0 valores nomeados (sqlerror.log)");
  EXPECT_NE(readBytes("sqlerror.log").find("Data too long"), std::string::npos) << readBytes("sqlerror.log");
}

INSTANTIATE_TEST_SUITE_P(BothServers, ExportValues, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
