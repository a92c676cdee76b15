// A session lost, or the table dropped, at each kind of statement the export
// sends while records are on their way, with refusals among them: the stop
// line names the first record that is not in the table, every record before
// it is there or refused, none after it is there, and the counts add up
// with the table's rows.

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "tests/app/shell/export_db_fixture.hpp"
#include "tests/app/shell/session_loss.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;

// Where the session goes: which session the server ends, at the first
// statement of the main session the rule picks once 500 records went.
struct LossCase {
  const char* name;
  SessionLoss::Session session;
  SessionLoss::Rule rule;
};

// The counts line of M001.DBF in the log, which must add up; read -1 when
// there is none.
struct FileCountsLine {
  std::string text;
  long long read = -1, written = 0, refused = 0;
};
FileCountsLine countsLine(const std::string& log) {
  FileCountsLine c;
  const std::size_t from = log.find("m001.dbf: ");
  if (from == std::string::npos) return c;
  c.text = log.substr(from, log.find("\r\n", from) - from);
  EXPECT_EQ(c.text.find("NAO CONFERE"), std::string::npos) << c.text;
  if (std::sscanf(c.text.c_str(), "m001.dbf: %lld registros lidos = %lld gravados + %lld recusados", &c.read,
                  &c.written, &c.refused) != 3)
    c.read = -1;
  return c;
}

class ExportSessionLoss : public ExportWithErrorBox {
 protected:
  // One run of the big file with `loss` installed on the export's
  // connection.
  int exportWith(SessionLoss& loss) {
    vorel::app::shellServices().exportRun = [&loss](const Value& flag) {
      if (vorel::sql::SR_CONNECTION* c = vorel::sql::SR_GETCONNECTION(Value(1))) loss.install(*c);
      vorel::app::EXPORTAR(flag, vorel::app::ExportHooks{fixedClock});
    };
    return exportOnce();
  }
  void lostAt(const LossCase& c);
  void expectResumePoint(const std::string& log, const std::string& stop, long long least = 300);
  std::string stopLine(const std::string& log) const {
    const std::size_t at = log.find("Exportacao interrompida: ");
    return at == std::string::npos ? std::string() : log.substr(at, log.find("\r\n", at) - at);
  }
};

bool isCount(const std::string& s) { return s.find("/* Counting Records */") != std::string::npos; }

const LossCase kLossCases[] = {
    // The re-read of the work areas after a refused record's rollback, and
    // the append's count of the next record.
    {"count", SessionLoss::Session::Main, isCount},
    // A unit's own COMMIT in the pipeline, or the connection's.
    {"commit", SessionLoss::Session::Main, [](const std::string& s) { return s == "COMMIT" || s == "COMMIT;BEGIN"; }},
    // The rollback of a refused record.
    {"rollback", SessionLoss::Session::Main, [](const std::string& s) { return s == "ROLLBACK"; }},
    // An INSERT in the middle of the window.
    {"insert", SessionLoss::Session::Main, [](const std::string& s) { return s.rfind("INSERT INTO", 0) == 0; }},
    // The transaction session, which tells what became of a record at a
    // lost COMMIT, gone while the records go on.
    {"transaction", SessionLoss::Session::Transaction, isCount},
};

// The file: 3000 records whose every third repeats the key before it, so
// that refusals are on their way whenever the session goes.
constexpr long long kRecords = 3000;
bool refusedAsRepeated(long long recno) { return recno % 3 == 0; }
std::string keyOf(long long recno) {
  char key[16];
  std::snprintf(key, sizeof key, "%08lld", refusedAsRepeated(recno) ? recno - 1 : recno);
  return key;
}

// What a user resumes from: the record the stop line names is the first
// that is not in the table; every record before it is there or refused
// (and logged), none after it is there, and the counts line adds up with
// the table's rows.
void ExportSessionLoss::expectResumePoint(const std::string& log, const std::string& stop, long long least) {
  const std::string prefix = "Exportacao interrompida: arquivo m001.dbf, registro ";
  ASSERT_EQ(stop.rfind(prefix, 0), 0u) << stop;
  SCOPED_TRACE(stop);
  const long long at = std::stoll(stop.substr(prefix.size()));
  ASSERT_GE(at, least) << stop;
  EXPECT_EQ(stop.find("pode estar"), std::string::npos) << "the transaction session could tell: " << stop;
  EXPECT_EQ(stop.find("pipeline mode"), std::string::npos) << stop;
  const bool named = stop.find("o registro esta na tabela") != std::string::npos;
  std::vector<std::string> expected;
  for (long long r = 1; r < at + (named ? 1 : 0); ++r)
    if (!refusedAsRepeated(r)) expected.push_back(keyOf(r));
  std::vector<std::string> keys;
  std::istringstream column(py("column", "m001_dbf C001"));
  for (std::string k; std::getline(column, k);) keys.push_back(k);
  ASSERT_EQ(keys.size(), expected.size()) << stop;
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(keys[i], expected[i]) << "row " << i + 1 << "; " << stop;

  const FileCountsLine counts = countsLine(log);
  ASSERT_TRUE(counts.read >= 0) << log;
  EXPECT_EQ(counts.written, static_cast<long long>(keys.size())) << counts.text;
  EXPECT_EQ(counts.refused, (at - 1) / 3) << "every repeated key before the stop line refused: " << counts.text;
  // Each refusal named in the log's list, by its record.
  for (long long r = 3; r < at; r += 3)
    EXPECT_NE(log.find(" " + std::to_string(r) + " "), std::string::npos) << "record " << r << " not in the log";
}

void ExportSessionLoss::lostAt(const LossCase& c) {
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " bigdup . " + std::to_string(kRecords)), "ok");
  SessionLoss loss(GetParam(), server_, c.session, "'00000500'", c.rule);
  const int code = exportWith(loss);
  ASSERT_TRUE(loss.ended()) << c.name << ": " << loss.why();
  EXPECT_EQ(code, 1);
  const std::string log = readBytes(kLogFile);
  const std::size_t at = log.find("Exportacao interrompida: ");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string stop = log.substr(at, log.find("\r\n", at) - at);
  SCOPED_TRACE(std::string(c.name) + " at " + loss.statement());
  expectResumePoint(log, stop);
  EXPECT_NE(stop.find("sessao com o banco de dados perdida"), std::string::npos) << stop;
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
  // Every statement after the loss failed for the loss, none for a mode
  // the loss left the session in.
  EXPECT_EQ(readBytes("sqlerror.log").find("pipeline mode"), std::string::npos);
}

// Another session drops the table while records are on their way: the
// records the server wrote before are counted written, the first it could
// not write is the stop line's, and the counts add up.
TEST_P(ExportSessionLoss, ATableDroppedUnderTheRunStopsItAtTheFirstRecordNotWritten) {
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " bigdup . " + std::to_string(kRecords)), "ok");
  long long rowsAtDrop = -1;
  bool armed = false, dropped = false;
  vorel::app::shellServices().exportRun = [&](const Value& flag) {
    vorel::sql::SR_CONNECTION* c = vorel::sql::SR_GETCONNECTION(Value(1));
    c->beforeSend = [&](const std::string& text) {
      if (!armed) armed = text.find("'00000500'") != std::string::npos;
      // Between two units on PostgreSQL, before a batch on MariaDB: the
      // main session holds no lock on the table then.
      const bool between = pg() ? text == "BEGIN" : text == "SET autocommit=1";
      if (!armed || dropped || !between) return;
      dropped = true;
      std::string why;
      std::vector<std::string> n;
      if (vorel::test::adminQuery(GetParam(), server_, "SELECT COUNT(*) FROM m001_dbf", n, why) && !n.empty())
        rowsAtDrop = std::stoll(n[0]);
      const std::string lockWait = pg() ? "SET lock_timeout = '5s'" : "SET SESSION lock_wait_timeout = 5";
      std::vector<std::string> rows;
      EXPECT_TRUE(vorel::test::adminRows(GetParam(), server_, {lockWait, "DROP TABLE m001_dbf"}, rows, why)) << why;
    };
    vorel::app::EXPORTAR(flag, vorel::app::ExportHooks{fixedClock});
  };
  EXPECT_EQ(exportOnce(), 1);
  ASSERT_GE(rowsAtDrop, 0);
  const std::string log = readBytes(kLogFile);
  const std::string stop = stopLine(log);
  const std::string prefix = "Exportacao interrompida: arquivo m001.dbf, registro ";
  ASSERT_EQ(stop.rfind(prefix, 0), 0u) << stop;
  const long long at = std::stoll(stop.substr(prefix.size()));
  long long before = 0;
  for (long long r = 1; r < at; ++r) before += refusedAsRepeated(r) ? 0 : 1;
  // What the table held when it went is what the run counts written.
  EXPECT_EQ(before, rowsAtDrop) << stop;
  const FileCountsLine counts = countsLine(log);
  ASSERT_TRUE(counts.read >= 0) << log;
  EXPECT_EQ(counts.written, rowsAtDrop) << counts.text;
  EXPECT_EQ(counts.refused, (at - 1) / 3) << counts.text;
}

// The server ends the session that writes the records at a moment of its
// own, a few times over: whatever was on its way then, the stop line stays
// the resume point.
TEST_P(ExportSessionLoss, ARealKillAtARandomMomentKeepsTheResumePoint) {
  constexpr long long kBig = 12000;
  std::mt19937 random(std::random_device{}());
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " bigdup . " + std::to_string(kBig)), "ok");
    const long long from = std::uniform_int_distribution<long long>(300, 6000)(random);
    std::string killed;
    std::thread killer([&] {
      for (int i = 0; i < 3000 && killed.empty(); ++i) {
        const std::string n = py("count", "m001_dbf");
        if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) && std::stoll(n) >= from) {
          const vorel::sql::SR_CONNECTION* c = vorel::sql::SR_GETCONNECTION(Value(1));
          std::string why;
          const std::string id = std::to_string(c->uSid);
          if (vorel::test::adminStatement(GetParam(), server_,
                                          pg() ? "SELECT pg_terminate_backend(" + id + ")" : "KILL " + id, why))
            killed = id;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    const int code = exportOnce();
    killer.join();
    ASSERT_FALSE(killed.empty()) << "run " << run << ": the copy was never seen under way";
    EXPECT_EQ(code, 1);
    const std::string log = readBytes(kLogFile);
    SCOPED_TRACE("run " + std::to_string(run) + ", killed from " + std::to_string(from) + " rows");
    expectResumePoint(log, stopLine(log), 1);
    fs::remove(kLogFile);
    fs::remove(kDurationFile);
  }
}

TEST_P(ExportSessionLoss, AtTheCount) { lostAt(kLossCases[0]); }
TEST_P(ExportSessionLoss, AtACommit) { lostAt(kLossCases[1]); }
TEST_P(ExportSessionLoss, AtARollback) { lostAt(kLossCases[2]); }
TEST_P(ExportSessionLoss, AtAnInsert) { lostAt(kLossCases[3]); }
TEST_P(ExportSessionLoss, TheTransactionSessionAtTheCount) { lostAt(kLossCases[4]); }

INSTANTIATE_TEST_SUITE_P(BothServers, ExportSessionLoss, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
