// The export run on both servers over DBF files that other programs wrote,
// made byte by byte by export_formats.py and export_writers.py: dBase IV
// memos reach the table as the file holds them (checked as bytes against
// dbfread), and so do a spreadsheet's short texts with a decimals byte,
// Clipper's long texts, descriptors ended by 0x00 and a big5 field name
// (imported back, the files read as the originals in dbfread); a file of a
// format the engine does not read, whose memo file is missing, whose name
// holds no regular file or whose catalogue keys read a field it lacks stops
// the run at the structure check, named, before any table is touched.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/import_run.hpp"
#include "platform/memvar/memvar.hpp"
#include "tests/app/shell/export_db_fixture.hpp"
#include "tests/support/quit_presenter.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;

const std::string kFormatsScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/export_formats.py";
const std::string kWritersScript = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/export_writers.py";

// Watches FIFOs for a reader while it lives, from a few seconds on (a run
// over a small folder is over by then; an open that only looks at the file
// is gone long before): a reader still there, an open waiting for a writer,
// is given one that goes at once, so the run goes on to fail instead of
// hanging, and waitedOn() says so.
class FifoWatch {
 public:
  explicit FifoWatch(std::vector<std::string> names)
      : thread_([this, names = std::move(names)] {
          const auto from = std::chrono::steady_clock::now() + std::chrono::seconds(3);
          while (!stop_ && std::chrono::steady_clock::now() < from)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          while (!stop_) {
            for (const std::string& name : names) {
              const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) {
                waited_ = true;
                ::close(fd);
              }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~FifoWatch() {
    stop_ = true;
    thread_.join();
  }
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;
  bool waitedOn() const { return waited_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> waited_{false};
  std::thread thread_;
};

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
  static std::string makeWriters(const std::string& cases) {
    return vorel::test::output("/usr/bin/python3 " + kWritersScript + " make . " + cases);
  }
  // A table against the records of export_writers.py's case, each field
  // under the column of its own bytes.
  std::string tableOfCase(const std::string& name, const std::string& table) {
    return vorel::test::output("/usr/bin/python3 " + kWritersScript + " table " + (pg() ? "pg" : "my") + " " +
                               server_.host + " " + std::to_string(server_.port) + " " +
                               vorel::test::quoted(server_.user) + " " + vorel::test::quoted(server_.password) + " " +
                               vorel::test::quoted(server_.database) + " " + name + " " + table);
  }
  // The import's copy of a table, read by dbfread, against the case.
  static std::string readBack(const std::string& name, const std::string& file) {
    return vorel::test::output("/usr/bin/python3 " + kWritersScript + " readback " + name + " " + file);
  }
  // Every table of the database imported into the folder, the originals
  // moved to orig/ first: the import's exit code.
  int importAllTables(const std::vector<std::string>& originals) {
    fs::create_directory("orig");
    for (const std::string& f : originals) fs::rename(f, fs::path("orig") / f);
    screen_->backend().type("S");
    // The variables the program's start declares for the import; the
    // export's connection is still the active one.
    const platform::PrivateFrame frame;
    platform::declarePrivate("W_IMP_ECF") = Value("N");
    platform::declarePrivate("VBARRALINUX") = Value("/");
    platform::declarePrivate("NCNN") = Value(vorel::sql::SR_GETACTIVECONNECTION());
    return importOnce([] { vorel::app::IMPORTAR(Value("T")); });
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
    for (const char* table : {"m001_dbf", "m002_dbf", "m003_dbf", "m226_dbf", "m378_dbf"})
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
  EXPECT_EQ(importAllTables({"M226.DBF", "M226.DBT"}), 0) << box_.description;
  const std::string copy = readBytes("m226.dbf");
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(static_cast<unsigned char>(copy[0]), 0x83);
  const std::string memos = memosOf("orig/M226.DBF");
  EXPECT_NE(memos.find("4669727374206d656d6f0d0a"), std::string::npos) << memos;  // "First memo" CR LF
  EXPECT_EQ(memosOf("m226.dbf"), memos);
}

// Each refusal names the file and what it is; nothing is dropped, not even
// the table of the sound file listed before it, nor the old table of the
// file refused.
TEST_P(ExportFormats, FilesTheRunCannotTakeAreRefusedByNameBeforeAnyTableIsTouched) {
  const auto formats = [](const char* fixture) { return [fixture] { ASSERT_EQ(makeFormats(fixture), "ok"); }; };
  const auto writers = [](const char* fixture) { return [fixture] { ASSERT_EQ(makeWriters(fixture), "ok"); }; };
  const struct {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"FoxPro", formats("foxpro"),
       "arquivo M226.DBF: formato FoxPro (byte de versao 0xF5) com o memo M226.FPT, que o programa nao le"},
      {"FoxPro with a DBT", formats("foxdbt"),
       "arquivo M226.DBF: formato FoxPro (byte de versao 0xF5) com o memo M226.DBT, que o programa nao le"},
      {"Visual FoxPro", formats("vfp"),
       "arquivo M226.DBF: formato Visual FoxPro (byte de versao 0x30), que o programa nao le"},
      {"dBase 7", writers("dbase7"),
       "arquivo M226.DBF: formato dBase 7 com memo (byte de versao 0x8C) com o memo M226.DBT, que o programa nao le"},
      {"no DBT", formats("nodbt"), "arquivo M247.DBF: Open error: memo file M247.DBT: No such file or directory"},
      // A file of another program under an ERP table's name: the index the
      // run would make after dropping the old table reads fields it lacks.
      {"an index's field missing", writers("nokey"),
       "arquivo m378.dbf: o indice m378a (c130+c230+strzero(c231,12,2)) usa o campo C130, que o arquivo nao tem"},
      {"the primary key's field missing", writers("nopk"),
       "arquivo M002.DBF: a chave primaria (C005) usa o campo C005, que o arquivo nao tem"},
      // A FIFO's open for reading would wait for a writer for ever.
      {"a FIFO as the DBF", [] { ASSERT_EQ(::mkfifo("M003.DBF", 0644), 0); },
       "arquivo M003.DBF: nao e um arquivo comum"},
      {"a FIFO as the DBT",
       [] {
         ASSERT_EQ(makeWriters("memo"), "ok");
         ASSERT_EQ(::mkfifo("M003.DBT", 0644), 0);
       },
       "arquivo M003.DBF: M003.DBT nao e um arquivo comum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshFolder();
    ASSERT_EQ(make("m001"), "ok");
    c.make();
    if (HasFatalFailure()) return;
    const std::string before = snapshot();
    box_.shown = 0;
    int code = -1;
    {
      const FifoWatch watch({"M003.DBF", "M003.DBT"});
      code = exportOnce();
      EXPECT_FALSE(watch.waitedOn()) << "an open waited for a writer";
    }
    EXPECT_EQ(code, 1);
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

// Each table holds the file's own values (the columns named by the fields'
// bytes); imported back, each file has the original's fields and values as
// dbfread reads them, which it could not read of the originals (it takes
// byte 17 of every C field for the high byte, and stops the descriptors at
// 0x0D only).
TEST_P(ExportFormats, TextLengthsAndATerminatorOfOtherWritersAreReadAsTheirWritersMeantThem) {
  ASSERT_EQ(makeWriters("excel clipper zeroterm"), "ok");
  EXPECT_EQ(exportRun(), 0) << box_.description;
  EXPECT_EQ(box_.shown, 0);
  EXPECT_FALSE(fs::exists(kLogFile));
  const std::pair<const char*, const char*> tables[] = {{"excel", "m003"}, {"clipper", "m004"}, {"zeroterm", "m005"}};
  for (const auto& [name, table] : tables) EXPECT_EQ(tableOfCase(name, std::string(table) + "_dbf"), "ok") << name;
  EXPECT_EQ(importAllTables({"M003.DBF", "M004.DBF", "M005.DBF"}), 0) << box_.description;
  for (const auto& [name, table] : tables) EXPECT_EQ(readBack(name, std::string(table) + ".dbf"), "ok") << name;
}

// The column is named by every byte of the field's name on both servers and
// reads back as it; the import refuses the table by that name, as a DBF
// field name is ASCII, and writes no file for it.
TEST_P(ExportFormats, AFieldNameInBig5KeepsEveryByteAndTheImportRefusesTheTableByIt) {
  ASSERT_EQ(makeWriters("big5"), "ok");
  EXPECT_EQ(exportRun(), 0) << box_.description;
  EXPECT_EQ(box_.shown, 0);
  EXPECT_EQ(tableOfCase("big5", "m006_dbf"), "ok");
  fs::remove("sqlerror.log");
  EXPECT_EQ(importAllTables({"M006.DBF"}), 1);
  EXPECT_FALSE(fs::exists("m006.dbf"));
  const std::string log = readBytes("sqlerror.log");
  EXPECT_NE(log.find("\tcolumn: \xAF"
                     "b\xA5"
                     "D\xA9m\xA6W\trecord: -\tnome de coluna fora de A-Z, 0-9 e _ (letra primeiro)"),
            std::string::npos)
      << log;
}

INSTANTIATE_TEST_SUITE_P(BothServers, ExportFormats, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
