// A record whose transaction the server refuses for a conflict (a real
// InnoDB deadlock, made by other sessions inserting the record's key at the
// same moment) is written again: it lands on a later try and is not logged,
// or, when every try is refused, it is logged with that reason and never as
// a duplicate key. The counts add up either way.

#include <future>
#include <sstream>

#include "app/shell/export_log.hpp"
#include "source/sql/transactions.hpp"
#include "tests/app/shell/export_db_fixture.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;

constexpr int kRecords = 5000;
constexpr long long kConflictRecord = 4000;
const std::string kConflictKey = "00004000";

class ExportConflicts : public ExportOnServer {
 protected:
  // The export of the big M001.DBF while export_db.py deadlocks the INSERT of
  // kConflictKey `rounds` times; the run's exit code.
  int exportUnderConflicts(int rounds) {
    EXPECT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
    std::future<std::string> other = std::async(std::launch::async, [this, rounds] {
      return py("conflict", "m001_dbf " + kConflictKey + " " + std::to_string(rounds));
    });
    const int code = exportOnce();
    EXPECT_EQ(other.get(), "ok") << "the deadlocks were not made as planned";
    return code;
  }
  long long rowsWithKey(const std::string& key) {
    std::istringstream column(py("column", "m001_dbf C001"));
    long long n = 0;
    for (std::string k; std::getline(column, k);) n += k == key;
    return n;
  }
  // The lines sqlerror.log has that begin with `prefix`.
  static int logLines(const std::string& prefix) {
    std::istringstream log(fs::exists("sqlerror.log") ? readBytes("sqlerror.log") : std::string());
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.find(prefix) != std::string::npos;
    return n;
  }
};

TEST_P(ExportConflicts, ARecordThatLosesADeadlockLandsOnItsNextTry) {
  EXPECT_EQ(exportUnderConflicts(1), 0);
  EXPECT_EQ(rows("m001_dbf"), kRecords);
  EXPECT_EQ(rowsWithKey(kConflictKey), 1);
  EXPECT_FALSE(fs::exists(kLogFile)) << readBytes(kLogFile);
  // The refused try is in sqlerror.log with the server's reason, and so is
  // the second try; no refusal of the record.
  EXPECT_GE(logLines("(1213) Deadlock found"), 1);
  EXPECT_EQ(logLines("EXPORTAR: conflito, tentativa 2, arquivo m001.dbf, registro 4000"), 1);
  EXPECT_EQ(logLines("EXPORTAR: recusado"), 0) << readBytes("sqlerror.log");
}

TEST_P(ExportConflicts, ARecordRefusedOnEveryTryIsLoggedWithTheConflictNotAsADuplicate) {
  EXPECT_EQ(exportUnderConflicts(vorel::sql::kConflictTries), 0);
  EXPECT_EQ(rows("m001_dbf"), kRecords - 1);  // records in = rows out + refused
  EXPECT_EQ(rowsWithKey(kConflictKey), 0);
  EXPECT_EQ(compare("M001.DBF", "m001_dbf", std::to_string(kConflictRecord)), "ok");

  const std::string reason = "conflito com outra transacao (deadlock/certificacao), 5 tentativas";
  const std::string log = readBytes(kLogFile);
  EXPECT_NE(log.find("\r\n" + vorel::app::refusedLine(kConflictRecord, kConflictKey, "C001", reason) + "\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Duplicate"), std::string::npos) << log;
  EXPECT_EQ(logLines("EXPORTAR: conflito, tentativa "), vorel::sql::kConflictTries - 1);
  EXPECT_EQ(logLines("EXPORTAR: recusado, arquivo m001.dbf, registro 4000 (" + reason + ")"), 1);
  EXPECT_EQ(logLines("EXPORTAR: recusado"), 1);
}

// PostgreSQL lets the second INSERT of a key wait for the first and then
// fail on the key: the three-session deadlock is InnoDB's own.
INSTANTIATE_TEST_SUITE_P(MariaDB, ExportConflicts, ::testing::Values(DbKind::MariaDB), vorel::test::paramName);

}  // namespace
