// Field names in both runs, on both servers and on PostgreSQL databases of
// each encoding the tool takes: a name of any byte the code page has becomes
// a column of the same bytes and the records arrive; a name no database can
// hold stops the export before any table is touched; read back by the
// import, a name no DBF field can carry refuses its table by that very name,
// the old file kept.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/import_run.hpp"
#include "platform/value/text.hpp"
#include "tests/app/shell/export_db_fixture.hpp"
#include "tests/support/quit_presenter.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;
using vorel::test::writeBytes;

struct Field {
  std::string name;  // its bytes, at most 10
  char type;
  int length;
};

// A dBase III file without memos, written byte by byte: the records' field
// texts padded with blanks (numbers on the left).
std::string dbfBytes(const std::vector<Field>& fields, const std::vector<std::vector<std::string>>& records) {
  std::string out(32, '\0');
  const auto put16 = [&out](std::size_t at, unsigned v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
  };
  int recordLength = 1;
  for (const Field& f : fields) recordLength += f.length;
  out[0] = 0x03;
  out[1] = 124;
  out[2] = 1;
  out[3] = 1;
  const std::uint32_t count = static_cast<std::uint32_t>(records.size());
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  put16(8, static_cast<unsigned>(32 + 32 * fields.size() + 1));
  put16(10, static_cast<unsigned>(recordLength));
  for (const Field& f : fields) {
    std::string d(32, '\0');
    d.replace(0, f.name.size(), f.name);
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    out += d;
  }
  out += '\x0d';
  for (const auto& r : records) {
    out += ' ';
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string& v = r[i];
      const std::string pad(static_cast<std::size_t>(fields[i].length) - v.size(), ' ');
      out += fields[i].type == 'N' ? pad + v : v + pad;
    }
  }
  out += '\x1a';
  return out;
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

class ExportNames : public ExportWithErrorBox {
 protected:
  // A new database for the runs, made with `options` (its encoding).
  void remakeDatabase(const std::string& options) {
    vorel::sql::SR_END();
    const vorel::test::DbServer admin = db_.admin();
    std::string why;
    ASSERT_TRUE(db_.create(GetParam(), admin, why, options)) << why;
    server_ = db_.server();
    const std::string host = server_.host + ";PRT=" + std::to_string(server_.port) + ";PWD=" + server_.password;
    vorel::test::writeVorelIni(std::string(vorel::app::kVorelIniMarker) +
                               vorel::test::iniRecord("P", server_.user, "", server_.database, host));
  }

  // The bytes of the table's column names, one hex text per column, as the
  // tables' code page has them (PostgreSQL's UTF8 keeps each byte as the
  // code point of its number, MariaDB's latin1 is the code page).
  std::vector<std::string> columnNames(const std::string& table, bool utf8Database) {
    const std::string sql =
        pg() ? "SELECT encode(convert_to(attname::text, " +
                   std::string(utf8Database ? "'LATIN1'" : "current_setting('server_encoding')") +
                   "), 'hex') FROM pg_attribute WHERE attrelid = '" + table +
                   "'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum"
             : "SELECT LOWER(HEX(CONVERT(COLUMN_NAME USING latin1))) FROM information_schema.COLUMNS WHERE "
               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '" +
                   table + "' ORDER BY ORDINAL_POSITION";
    std::vector<std::string> names;
    std::string why;
    EXPECT_TRUE(vorel::test::adminQuery(GetParam(), server_, sql, names, why)) << why;
    return names;
  }

  // One import run of the fixed list from the program entry: its exit code.
  int importRun() {
    vorel::app::installImportRun();
    waits_.clear();
    auto& b = screen_->backend();
    b.type("S");
    for (int i = 0; i < 40; ++i) b.keys.push_back(con::MemoryBackend::kTimeOut);
    return importOnce([] { vorel::app::MAIN({}); });
  }
};

TEST_P(ExportNames, EveryByteOfANameIsTheColumnsOwnAndTheImportRefusesTheTableByThatName) {
  std::vector<Field> fields;
  // MariaDB takes the small letters with caron and the small oe for their
  // capitals (0x8A, 0x8C, 0x8E): as names of one table they are refused
  // there (the next test).
  for (int b = 0x80; b <= 0x9F; ++b)
    if (pg() || (b != 0x9A && b != 0x9C && b != 0x9E))
      fields.push_back({std::string("F") + static_cast<char>(b) + "Z", 'N', 3});
  // UTF-8 to the letter (two bytes of the code page each on a single-byte
  // database), Cyrillic in cp1251, the code page's own accents.
  for (const char* n : {"\xc3\xa7\xc3\xa3O", "\xd0\x96X", "\xe2\x82\xac", "\xc8\xcc\xdf", "\xd6\xc5\xcd\xc0",
                        "\xa8\xb8", "\xc7\xc3O_\xff"})
    fields.push_back({n, 'N', 3});
  fields.push_back({"PLAIN", 'C', 4});
  std::vector<std::vector<std::string>> records(2);
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    records[0].push_back(std::to_string(i + 1));
    records[1].push_back(std::to_string(100 + i));
  }
  records[0].push_back("one");
  records[1].push_back("two");

  struct Database {
    const char* encoding;  // PostgreSQL's; empty: the server's own database
    bool utf8;
  };
  std::vector<Database> databases = {{"", true}};
  if (pg()) databases.insert(databases.end(), {{"WIN1252", false}, {"LATIN1", false}});
  for (const Database& d : databases) {
    SCOPED_TRACE(*d.encoding ? d.encoding : "UTF8 / latin1");
    if (*d.encoding) {
      remakeDatabase(std::string(" TEMPLATE template0 ENCODING '") + d.encoding + "' LC_COLLATE 'C' LC_CTYPE 'C'");
      ASSERT_EQ(exportOnce(), 0);  // the driver's catalogue tables
    }
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().extension() != ".ini") fs::remove_all(e.path());
    writeBytes("M206.DBF", dbfBytes(fields, records));

    box_.shown = 0;
    ASSERT_EQ(exportOnce(), 0) << box_.description << readBytes(kLogFile) << readBytes("sqlerror.log");
    EXPECT_EQ(rows("m206_dbf"), 2);
    const std::vector<std::string> names = columnNames("m206_dbf", d.utf8);
    ASSERT_GE(names.size(), fields.size());
    // Every identifier of ASCII is the tool's in lower case; a name with a
    // byte beyond ASCII keeps its letters as the file has them too.
    for (std::size_t i = 0; i < fields.size(); ++i)
      EXPECT_EQ(names[i], hex(platform::asciiOnly(fields[i].name) ? platform::lower(fields[i].name) : fields[i].name))
          << "field " << i + 1;

    // The import reads the names back as those bytes, and a DBF field
    // name is ASCII: the table is refused by its first such column, the
    // file it would have replaced is kept, and the run goes on.
    writeBytes("ecf/m206.dbf", "the old file");
    fs::remove("sqlerror.log");
    EXPECT_EQ(importRun(), 1);
    EXPECT_EQ(readBytes("ecf/m206.dbf"), "the old file");
    const std::string log = readBytes("sqlerror.log");
    EXPECT_NE(log.find("IMPORTAR: table m206_DBF not imported into ecf\\m206.dbf\tcolumn: F\x80Z\trecord: -\t"
                       "nome de coluna fora de A-Z, 0-9 e _ (letra primeiro)"),
              std::string::npos)
        << log;
    // The next table of the list was looked for.
    bool nextLooked = false;
    for (const con::Screen& s : waits_)
      nextLooked =
          nextLooked || s.rowText(16).find("Nao Achou o arquivo no banco de dados m246_DBF") != std::string::npos;
    EXPECT_TRUE(nextLooked);
  }
}

// Names that the database cannot hold, or that it takes for one, stop the
// run at the structure check: neither that file's table nor any other is
// touched. PostgreSQL tells every byte apart; MariaDB folds the letter case
// of its Unicode names (but keeps accents apart).
TEST_P(ExportNames, ANameTheDatabaseCannotHoldStopsTheRunBeforeAnyTableIsTouched) {
  const std::vector<std::vector<std::string>> one = {{"1", "2"}};
  const std::string sameName = " tem um so nome para o banco de dados, que nao distingue maiusculas de minusculas";
  const struct {
    const char* what;
    std::vector<Field> fields;
    std::string reason;  // empty: the file is exported
    bool onMariaDb;      // the reason is MariaDB's only
  } cases[] = {
      {"caron", {{"F\x8aZ", 'N', 3}, {"F\x9aZ", 'N', 3}}, "campos \"F\x8aZ\" e \"F\x9aZ\"" + sameName, true},
      {"accents",
       {{"\xc7\xc3O", 'N', 3}, {"\xe7\xe3O", 'N', 3}},
       "campos \"\xc7\xc3O\" e \"\xe7\xe3O\"" + sameName,
       true},
      {"an accent apart", {{"FE", 'N', 3}, {"F\xc9", 'N', 3}}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool refused = !c.reason.empty() && (!c.onMariaDb || !pg());
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().extension() != ".ini") fs::remove_all(e.path());
    // The table of the file's name holds a row that must stay; a sound file
    // listed before it is not exported either.
    writeBytes("M201.DBF", dbfBytes({{"A", 'N', 3}}, {{"7"}}));
    writeBytes("M206.DBF", dbfBytes({{"A", 'N', 3}}, {{"9"}}));
    ASSERT_EQ(exportOnce(), 0);
    writeBytes("M206.DBF", dbfBytes(c.fields, one));
    fs::remove("M201.DBF");
    writeBytes("M201.DBF", dbfBytes({{"A", 'N', 3}}, {{"7"}, {"8"}}));
    const std::string before = snapshot();
    fs::remove(kDurationFile);
    box_.shown = 0;
    if (!refused) {
      EXPECT_EQ(exportOnce(), 0) << box_.description;
      EXPECT_EQ(rows("m206_dbf"), 1);
      EXPECT_EQ(rows("m201_dbf"), 2);
      continue;
    }
    EXPECT_EQ(exportOnce(), 1);
    EXPECT_EQ(snapshot(), before);
    const std::string log = readBytes(kLogFile);
    const std::size_t at = log.find("Exportacao interrompida: ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string stop = log.substr(at, log.find("\r\n", at) - at);
    EXPECT_EQ(stop, "Exportacao interrompida: arquivo M206.DBF: " + c.reason);
    EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
    EXPECT_EQ(box_.shown, 1);
    EXPECT_NE(box_.description.find(c.reason), std::string::npos) << box_.description;
  }
}

INSTANTIATE_TEST_SUITE_P(BothServers, ExportNames, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
