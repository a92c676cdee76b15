// What stops an export run half-way on both servers: a DBF that cannot be
// read in the middle, and a session killed under the run. Neither is a
// refused record; each keeps what was committed, writes both files saying
// where the run stopped, and ends the program with 1.

#include <atomic>
#include <chrono>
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
  // Through the main menu's run with the index flag "N": M216's index list
  // holds a key the SQL work area cannot index yet.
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

INSTANTIATE_TEST_SUITE_P(BothServers, ExportFaults, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
