// What stops an export run half-way on both servers: a DBF that cannot be
// read in the middle, and a session killed under the run. Neither is a
// refused record; each keeps what was committed, writes both files saying
// where the run stopped, and ends the program with 1.

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/app/shell/export_db_fixture.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;

class ExportFaults : public ExportOnServer {
 protected:
  platform::ErrorPresenter* previous_ = nullptr;
  struct Box : platform::ErrorPresenter {
    int shown = 0;
    std::string description;
    platform::ErrorChoice choose(const platform::Error& e) override {
      ++shown;
      description = e.description;
      return platform::ErrorChoice::Quit;
    }
  } box_;
  void SetUp() override {
    ExportOnServer::SetUp();
    previous_ = platform::setErrorPresenter(&box_);
  }
  void TearDown() override {
    platform::setErrorPresenter(previous_);
    ExportOnServer::TearDown();
  }
  std::string stopLine() {
    const std::string log = readBytes(kLogFile);
    const std::size_t at = log.find("Exportacao interrompida: ");
    return at == std::string::npos ? std::string() : log.substr(at, log.find("\r\n", at) - at);
  }
};

TEST_P(ExportFaults, AMemoPastTheEndOfItsFileStopsTheRunWithoutARefusal) {
  ASSERT_EQ(make("damaged"), "ok");
  // Through the main menu's run with the index flag "N".
  interactive_ = true;
  EXPECT_EQ(exportOnce(std::string("\rN") + "SS"), 1);
  EXPECT_EQ(box_.shown, 1);
  EXPECT_NE(box_.description.find("arquivo m216.dbf, registro 3: "), std::string::npos) << box_.description;
  EXPECT_EQ(rows("m216_dbf"), 2);  // the records before it were committed
  const std::string stop = stopLine();
  EXPECT_EQ(stop.rfind("Exportacao interrompida: arquivo m216.dbf, registro 3: ", 0), 0u) << stop;
  const std::string log = readBytes(kLogFile);
  EXPECT_EQ(log.find("Linha"), std::string::npos) << log;  // no block: nothing was refused
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
  EXPECT_TRUE(fs::exists("error.log"));
}

TEST_P(ExportFaults, AKilledSessionStopsTheRunAtTheRecordItLost) {
  constexpr int kRecords = 20000;
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
  std::atomic<bool> killed{false};
  std::string killedHow;
  std::thread killer([&] {
    for (int i = 0; i < 6000; ++i) {
      const std::string n = py("count", "m001_dbf");
      if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) && std::stoll(n) >= 1000) {
        killedHow = n + " rows, kill: " + py("kill");
        killed = killedHow.substr(killedHow.size() - 2) != " 0";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const int code = exportOnce();
  killer.join();
  ASSERT_TRUE(killed) << "the copy was never seen under way: " << killedHow;
  EXPECT_EQ(code, 1);
  EXPECT_EQ(box_.shown, 1);

  const std::string stop = stopLine();
  const std::string prefix = "Exportacao interrompida: arquivo m001.dbf, registro ";
  EXPECT_NE(stop.find(": sessao com o banco de dados perdida: "), std::string::npos) << stop;
  ASSERT_EQ(stop.rfind(prefix, 0), 0u) << stop;
  const long long at = std::stoll(stop.substr(prefix.size()));
  ASSERT_GE(at, 1000);
  ASSERT_LT(at, kRecords);
  // Every record before the one named is there, none after it; the named
  // one may have been committed as the session went.
  std::vector<std::string> keys;
  std::istringstream column(py("column", "m001_dbf C001"));
  for (std::string k; std::getline(column, k);) keys.push_back(k);
  ASSERT_TRUE(static_cast<long long>(keys.size()) == at - 1 || static_cast<long long>(keys.size()) == at)
      << keys.size() << " rows, stopped at " << at;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%08zu", i + 1);
    ASSERT_EQ(keys[i], expected);
  }
  EXPECT_EQ(readBytes(kLogFile).find("Linha"), std::string::npos) << "a lost session refuses nothing";
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
}

// A DBF that cannot be read in the middle of the unattended run: the memo
// of record 3 points past the end of the DBT, or the file is cut short
// under the run (another program truncates it once the copy has begun; a
// file whose header claims more records than it holds is refused at its
// open, below). Neither is a refused record.
TEST_P(ExportFaults, ADbfThatFailsInTheMiddleOfTheCopyStopsTheUnattendedRunAtItsRecord) {
  struct Case {
    const char* name;
    const char* fixture;
    const char* table;
    long long cutAfter;  // records left when the file is cut under the run; 0: not cut
    long long committed;
    const char* stop;  // the stop line up to the reason
    const char* reason;
  };
  const Case cases[] = {
      {"memo past the DBT's end", "damaged", "m216_dbf", 0, 2,
       "Exportacao interrompida: arquivo m216.dbf, registro 3: ", "Corrupt"},
      {"record past the DBF's end", "big . 300", "m001_dbf", 100, 100,
       "Exportacao interrompida: arquivo m001.dbf, registro 101: ", "Corrupt file: record 101 beyond the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"M216.DBF", "M216.DBT", "M001.DBF", kLogFile.c_str(), kDurationFile.c_str(), "error.log"})
      fs::remove(f);
    const std::string fixture = c.fixture;
    if (fixture.rfind("big ", 0) == 0)
      ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " " + fixture), "ok");
    else
      ASSERT_EQ(make(fixture), "ok");
    bool cut = false;
    screen_->backend().onPresent = [&](const con::Screen& s) {
      if (c.cutAfter == 0 || cut || s.rowText(12).find("Registros do arquivo..: 1 de") == std::string::npos) return;
      // The first record has been read: keep the header and cutAfter
      // records, and half of the next one.
      const std::string bytes = readBytes("M001.DBF");
      const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
      };
      fs::resize_file("M001.DBF", u16(8) + c.cutAfter * u16(10) + u16(10) / 2);
      cut = true;
    };
    box_.shown = 0;
    EXPECT_EQ(exportOnce(), 1);
    screen_->backend().onPresent = nullptr;
    EXPECT_EQ(cut, c.cutAfter != 0);
    EXPECT_EQ(box_.shown, 1);
    EXPECT_NE(box_.description.find(c.stop + std::strlen("Exportacao interrompida: ")), std::string::npos)
        << box_.description;
    EXPECT_EQ(rows(c.table), c.committed);  // the records before it were committed
    const std::string stop = stopLine();
    EXPECT_EQ(stop.rfind(c.stop, 0), 0u) << stop;
    EXPECT_NE(stop.find(c.reason, std::strlen(c.stop)), std::string::npos) << stop;
    EXPECT_EQ(readBytes(kLogFile).find("Linha"), std::string::npos) << "nothing was refused";
    EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
    EXPECT_TRUE(fs::exists("error.log"));
  }
}

// A header that claims more records than the file holds is refused when the
// structures are checked, before any table is touched.
TEST_P(ExportFaults, AFileCutShortBeforeTheRunIsRefusedAtItsOpen) {
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . 300"), "ok");
  fs::resize_file("M001.DBF", fs::file_size("M001.DBF") - 100);
  const std::string before = snapshot();
  EXPECT_EQ(exportOnce(), 1);
  EXPECT_EQ(box_.shown, 1);
  EXPECT_NE(box_.description.find("record count beyond the end of the file"), std::string::npos) << box_.description;
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(fs::exists(kDurationFile));  // the run had not begun
  EXPECT_TRUE(fs::exists("error.log"));
}

// The run's own two files: a name taken by a folder cannot be written. The
// run has done its work all the same; the failure is shown and the exit
// code says it.
TEST_P(ExportFaults, ALogOrDurationFileThatCannotBeWrittenIsShownWithErrorLevel1) {
  ASSERT_EQ(make("m001"), "ok");
  for (const std::string& taken : {kLogFile, kDurationFile}) {
    SCOPED_TRACE(taken);
    const std::string other = taken == kLogFile ? kDurationFile : kLogFile;
    fs::remove(taken);
    fs::remove(other);
    fs::create_directories(taken + "/inside");
    box_.shown = 0;
    EXPECT_EQ(exportOnce(), 1);
    EXPECT_EQ(box_.shown, 0);
    EXPECT_TRUE(shownAtAWait(24, "Nao foi possivel gravar " + taken)) << taken;
    EXPECT_TRUE(fs::is_directory(taken));
    EXPECT_TRUE(fs::is_regular_file(other));
    EXPECT_EQ(compare("M001.DBF", "m001_dbf", "2,5,8"), "ok");
    fs::remove_all(taken);
  }
}

INSTANTIATE_TEST_SUITE_P(BothServers, ExportFaults, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
