// The export run on both servers over DBF files that other programs wrote,
// made byte by byte by export_formats.py: dBase IV memos reach the table as
// the file holds them (checked as bytes against dbfread); a file of a format
// the engine does not read, or whose memo file is missing, stops the run at
// the structure check, named, before any table is touched.

#include "app/shell/import_run.hpp"
#include "platform/memvar/memvar.hpp"
#include "tests/app/shell/export_db_fixture.hpp"
#include "tests/support/quit_presenter.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;

const std::string kFormatsScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/export_formats.py";

class ExportFormats : public ExportWithErrorBox {
 protected:
  static std::string makeFormats(const std::string& cases) {
    return vorel::test::output("/usr/bin/python3 " + kFormatsScript + " make . " + cases);
  }
  std::string compareBytes(const std::string& file, const std::string& table) {
    return vorel::test::output("/usr/bin/python3 " + kFormatsScript + " compare " + (pg() ? "pg" : "my") + " " +
                               server_.host + " " + std::to_string(server_.port) + " " +
                               vorel::test::quoted(server_.user) + " " + vorel::test::quoted(server_.password) + " " +
                               vorel::test::quoted(server_.database) + " " + file + " " + table);
  }
  // The memos dbfread reads of a file, one "field record hex" line each.
  static std::string memosOf(const std::string& file) {
    return vorel::test::output("/usr/bin/python3 " + kFormatsScript + " memos " + file);
  }
  // The line of the run's log that says where it stopped.
  static std::string stopLine() {
    const std::string log = readBytes(kLogFile);
    const std::size_t at = log.find("Exportacao interrompida: ");
    return at == std::string::npos ? std::string() : log.substr(at, log.find("\r\n", at) - at);
  }
  // The folder emptied but for vorel.ini, and tables of the sound file
  // listed first and of the refused one holding a row that must stay.
  void freshFolder() {
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().extension() != ".ini") fs::remove_all(e.path());
    std::string statements;
    for (const char* table : {"m001_dbf", "m226_dbf"})
      statements += vorel::test::quoted(std::string("DROP TABLE IF EXISTS ") + table) + " " +
                    vorel::test::quoted(std::string("CREATE TABLE ") + table + " (c001 char(4))") + " " +
                    vorel::test::quoted(std::string("INSERT INTO ") + table + " VALUES ('keep')") + " ";
    ASSERT_EQ(py("exec", statements), "ok");
  }
};

TEST_P(ExportFormats, DbaseIvMemosOfOneTwoAndMoreBlocksReachTheTableAsTheFileHoldsThem) {
  ASSERT_EQ(makeFormats("db4memo"), "ok");
  EXPECT_EQ(exportRun(), 0);
  EXPECT_EQ(box_.shown, 0);
  EXPECT_EQ(rows("m226_dbf"), 6);
  // Every memo as the writer meant it: the first one 12 bytes, without its
  // head, the filler or the memos after it.
  EXPECT_EQ(compareBytes("M226.DBF", "m226_dbf"), "ok");
  EXPECT_FALSE(fs::exists(kLogFile));

  // Imported back, the table becomes a file of the engine's own layout
  // (dBase III, its memos ended by 0x1A) whose memos dbfread reads as the
  // dBase IV file's.
  fs::create_directory("orig");
  for (const char* f : {"M226.DBF", "M226.DBT"}) fs::rename(f, fs::path("orig") / f);
  screen_->backend().type("S");
  platform::setErrorLevel(0);
  // The variables the program's start declares for the import; the
  // export's connection is still the active one.
  const platform::PrivateFrame frame;
  platform::declarePrivate("W_IMP_ECF") = Value("N");
  platform::declarePrivate("VBARRALINUX") = Value("/");
  platform::declarePrivate("NCNN") = Value(vorel::sql::SR_GETACTIVECONNECTION());
  try {
    vorel::app::IMPORTAR(Value("T"));
  } catch (const ExitCalled& e) {
    ADD_FAILURE() << "the import ended the program with " << e.code << ": " << box_.description;
  }
  EXPECT_EQ(platform::errorLevel(), 0);
  platform::dbCloseAll();
  vorel::sql::SR_END();
  const std::string copy = readBytes("m226.dbf");
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(static_cast<unsigned char>(copy[0]), 0x83);
  const std::string memos = memosOf("orig/M226.DBF");
  EXPECT_NE(memos.find("4669727374206d656d6f0d0a"), std::string::npos) << memos;  // "First memo" CR LF
  EXPECT_EQ(memosOf("m226.dbf"), memos);
}

// Each refusal names the file and what it is; nothing is dropped, not even
// the table of the sound file listed before it.
TEST_P(ExportFormats, FilesOfFormatsTheEngineDoesNotReadAreRefusedByNameBeforeAnyTableIsTouched) {
  const struct {
    const char* fixture;
    const char* reason;
  } cases[] = {
      {"foxpro", "arquivo M226.DBF: formato FoxPro (byte de versao 0xF5) com o memo M226.FPT, que o programa nao le"},
      {"foxdbt", "arquivo M226.DBF: formato FoxPro (byte de versao 0xF5) com o memo M226.DBT, que o programa nao le"},
      {"vfp", "arquivo M226.DBF: formato Visual FoxPro (byte de versao 0x30), que o programa nao le"},
      {"nodbt", "arquivo M247.DBF: Open error: memo file M247.DBT: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    freshFolder();
    ASSERT_EQ(make("m001"), "ok");
    ASSERT_EQ(makeFormats(c.fixture), "ok");
    const std::string before = snapshot();
    box_.shown = 0;
    EXPECT_EQ(exportOnce(), 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(rows("m001_dbf"), 1);
    const std::string stop = "Exportacao interrompida: " + std::string(c.reason);
    EXPECT_EQ(stopLine(), stop);
    EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
    EXPECT_NE(readBytes("sqlerror.log").find("EXPORTAR: " + stop), std::string::npos) << readBytes("sqlerror.log");
    EXPECT_EQ(box_.shown, 1);
    EXPECT_NE(box_.description.find(c.reason), std::string::npos) << box_.description;
    EXPECT_TRUE(fs::exists("error.log"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothServers, ExportFormats, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
