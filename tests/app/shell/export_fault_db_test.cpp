// What stops an export run half-way on both servers: a DBF that cannot be
// read in the middle, and a session killed under the run. Neither is a
// refused record; each keeps what was committed, writes both files saying
// where the run stopped, and ends the program with 1.

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>

#include "app/shell/export_log.hpp"
#include "platform/dbf/table_file.hpp"
#include "tests/app/shell/export_db_fixture.hpp"
#include "tests/app/shell/tool_server.hpp"
#include "tests/support/quit_presenter.hpp"
#include "tests/support/server_login.hpp"

namespace {

using namespace vorel::app::exporttesting;
using vorel::test::readBytes;

class ExportFaults : public ExportWithErrorBox {
 public:
  // Statements that make the server refuse every INSERT into m001_dbf for
  // which `condition` (SQL over NEW, in both servers' words) holds, with the
  // error a failure of that kind gives: PostgreSQL's SQLSTATE by its
  // condition name, MariaDB's error number.
  std::vector<std::string> refusingTrigger(const std::string& condition, const std::string& pgCondition, int mySqlError,
                                           const std::string& message) const {
    if (pg())
      return {"CREATE FUNCTION refuse_f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + condition +
                  " THEN RAISE EXCEPTION '" + message + "' USING ERRCODE = '" + pgCondition +
                  "'; END IF; RETURN NEW; END $$",
              "CREATE TRIGGER refuse_t BEFORE INSERT ON m001_dbf FOR EACH ROW EXECUTE FUNCTION refuse_f()"};
    return {"CREATE TRIGGER refuse_t BEFORE INSERT ON m001_dbf FOR EACH ROW IF " + condition +
            " THEN SIGNAL SQLSTATE 'HY000' SET MESSAGE_TEXT = '" + message +
            "', MYSQL_ERRNO = " + std::to_string(mySqlError) + "; END IF"};
  }
  // One run, during which `statements` are sent from another session once
  // M001.DBF's table has `from` rows; its exit code, -1 when the copy was
  // never seen under way.
  int exportMeeting(long long from, const std::vector<std::string>& statements);
  std::string count(const std::string& table) { return py("count", table); }
  std::string exec(const std::string& quotedStatements) { return py("exec", quotedStatements); }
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

// Statements that another session sends once the copy of M001.DBF is under
// way (its table has `from` rows), so that they meet the records after it.
struct UnderWay {
  std::thread thread;
  std::string done;  // the statements' answer; empty when the copy was never seen
  UnderWay(ExportFaults& t, long long from, std::vector<std::string> statements) {
    thread = std::thread([&t, from, statements = std::move(statements), this] {
      for (int i = 0; i < 6000; ++i) {
        const std::string n = t.count("m001_dbf");
        if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) && std::stoll(n) >= from) {
          std::string args;
          for (const std::string& sql : statements) args += " " + vorel::test::quoted(sql);
          done = t.exec(args);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~UnderWay() {
    if (thread.joinable()) thread.join();
  }
};

int ExportFaults::exportMeeting(long long from, const std::vector<std::string>& statements) {
  UnderWay sent(*this, from, statements);
  const int code = exportOnce();
  sent.thread.join();
  EXPECT_EQ(sent.done, "ok") << "the copy was never seen under way";
  return sent.done == "ok" ? code : -1;
}

// The record number a stop line names, after the file.
long long stoppedAt(const std::string& stop) {
  const std::string prefix = "Exportacao interrompida: arquivo m001.dbf, registro ";
  if (stop.rfind(prefix, 0) != 0) return 0;
  return std::stoll(stop.substr(prefix.size()));
}

// A failure that is not the record's own stops the run at its record: the
// same statement with other values would fail the same way. A server's full
// disk or table stands for every such failure; a trigger gives the server's
// own error for it at a chosen moment.
TEST_P(ExportFaults, AServerFailureThatIsNotTheRecordsStopsTheRunAtItsRecord) {
  // Enough records that the copy is still under way when the trigger lands.
  constexpr int kRecords = 30000;
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
  const int code = exportMeeting(200, refusingTrigger("TRUE", "disk_full", 1114, "No space left on device"));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(box_.shown, 1);
  const std::string stop = stopLine();
  const long long at = stoppedAt(stop);
  ASSERT_GE(at, 200) << stop;
  EXPECT_NE(stop.find(": falha do banco de dados: "), std::string::npos) << stop;
  EXPECT_NE(stop.find("No space left on device"), std::string::npos) << stop;
  EXPECT_NE(box_.description.find(stop.substr(std::strlen("Exportacao interrompida: "))), std::string::npos)
      << box_.description;
  // Every record before the one named is in, none after it, none refused.
  EXPECT_EQ(rows("m001_dbf"), at - 1);
  EXPECT_EQ(readBytes(kLogFile).find("Linha"), std::string::npos) << readBytes(kLogFile);
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
  EXPECT_TRUE(fs::exists("error.log"));
}

// The counts line of M001.DBF in the log: read = written + refused + deleted
// passed + interrupted.
struct CountsLine {
  long long read = 0, written = 0, refused = 0, passed = 0, interrupted = 0;
  bool found = false;
};
CountsLine countsOf(const std::string& log) {
  CountsLine c;
  const std::size_t from = log.find("m001.dbf: ");
  if (from == std::string::npos) return c;
  const std::string line = log.substr(from, log.find("\r\n", from) - from);
  c.found = std::sscanf(line.c_str(),
                        "m001.dbf: %lld registros lidos = %lld gravados + %lld recusados + %lld apagados passados + "
                        "%lld interrompido",
                        &c.read, &c.written, &c.refused, &c.passed, &c.interrupted) >= 4 &&
            line.find("NAO CONFERE") == std::string::npos;
  return c;
}

// The same failure met by one record in the middle of the copy, with a
// window of records sent after it: none of them stays in the table, so
// that whoever goes on from the record named writes each record once. The
// stop line names the first record not in the table, "gravados" is the
// table's rows, and the counts add up, the window's records as interrupted.
TEST_P(ExportFaults, AServerFailureOfOneRecordInAWindowLeavesNoRecordAfterItsStopLine) {
  constexpr int kRecords = 20000;
  constexpr long long kFailing = 10000;
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
  const int code =
      exportMeeting(200, refusingTrigger("NEW.c001 = '00010000'", "disk_full", 1114, "No space left on device"));
  EXPECT_EQ(code, 1);
  const std::string stop = stopLine();
  EXPECT_EQ(stoppedAt(stop), kFailing) << stop;
  EXPECT_NE(stop.find(": falha do banco de dados: "), std::string::npos) << stop;
  std::vector<std::string> keys;
  std::istringstream column(py("column", "m001_dbf C001"));
  for (std::string k; std::getline(column, k);) keys.push_back(k);
  EXPECT_EQ(static_cast<long long>(keys.size()), kFailing - 1);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%08zu", i + 1);
    ASSERT_EQ(keys[i], expected) << "rows in record order, none missing, none after the stop";
  }
  const CountsLine counts = countsOf(readBytes(kLogFile));
  ASSERT_TRUE(counts.found) << readBytes(kLogFile);
  EXPECT_EQ(counts.written, static_cast<long long>(keys.size()));
  EXPECT_EQ(counts.refused + counts.passed, 0);
  EXPECT_EQ(counts.read, counts.written + counts.interrupted);
  EXPECT_GE(counts.interrupted, 1);
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
}

// A value the server refuses for its column is the record's own refusal: the
// record is logged under that reason, not as a duplicate, and the run goes
// on. Records in = rows out + records refused.
TEST_P(ExportFaults, AValueTheServerRefusesIsLoggedUnderItsOwnHeadingAndTheRunGoesOn) {
  constexpr int kRecords = 30000;
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
  const int code = exportMeeting(
      200, refusingTrigger("RIGHT(NEW.c001, 1) = '7'", "string_data_right_truncation", 1406, "Data too long"));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(box_.shown, 0);
  const std::string log = readBytes(kLogFile);
  const std::string header = vorel::app::refusalHeader(vorel::app::refusal::InvalidValue);
  ASSERT_NE(log.find("\r\n" + header + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Conteudo Duplicado"), std::string::npos) << log;
  // Every line of the group a record whose key ends in 7, one per record.
  std::istringstream lines(log.substr(log.find(header) + header.size() + 2));
  long long refused = 0;
  for (std::string l; std::getline(lines, l) && l.rfind(std::string(10, '-'), 0) != 0;) {
    ASSERT_GE(l.size(), 22u) << l;
    EXPECT_EQ(l.substr(13, 8).back(), '7') << l;
    ++refused;
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(rows("m001_dbf") + refused, kRecords);
}

// A stop at a record whose statement carries 300 KB of memo: the logs, the
// duration file, the box and error.log get the server's reason and the
// statement's first characters with its length, not the whole of it.
TEST_P(ExportFaults, AStopAtARecordWithAHugeMemoCutsTheStatementInEveryText) {
  constexpr int kRecords = 30000;
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " bigmemo . " + std::to_string(kRecords)), "ok");
  const int code =
      exportMeeting(200, refusingTrigger("LENGTH(NEW.c099) > 100000", "disk_full", 1114, "No space left on device"));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(rows("m001_dbf"), kRecords);
  const std::string stop = stopLine();
  EXPECT_EQ(stop.rfind("Exportacao interrompida: arquivo m001.dbf, registro " + std::to_string(kRecords + 1) +
                           ": falha do banco de dados: ",
                       0),
            0u)
      << stop.substr(0, 300);
  EXPECT_NE(stop.find("No space left on device"), std::string::npos) << stop;
  EXPECT_LT(stop.size(), 700u);
  EXPECT_NE(stop.find(" caracteres)"), std::string::npos) << stop;
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
  EXPECT_LT(readBytes(kLogFile).size(), 1000u);
  EXPECT_LT(box_.description.size(), 700u);
  EXPECT_LT(readBytes("error.log").size(), 20000u);
  EXPECT_EQ(readBytes("error.log").find("linha de memo 000000\r\nlinha de memo 000000\r\nlinha de memo"),
            std::string::npos);
}

// A COMMIT whose answer the session never gave may have landed or not; the
// run says which when the transaction session can tell. The server ends the
// session at the commit itself: a deferred trigger of the table (PostgreSQL
// has them) runs then, and ends its own backend, so the record is not in.
TEST_P(ExportFaults, ASessionLostAtTheCommitSaysWhetherTheRecordIsInTheTable) {
  if (!pg()) GTEST_SKIP() << "no trigger runs at a MariaDB commit";
  constexpr int kRecords = 3000;
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
  const int code = exportMeeting(
      200, {"CREATE FUNCTION die_f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
            "pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); RETURN NULL; END $$",
            "CREATE CONSTRAINT TRIGGER die_t AFTER INSERT ON m001_dbf DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
            "EXECUTE FUNCTION die_f()"});
  EXPECT_EQ(code, 1);
  const std::string stop = stopLine();
  const long long at = stoppedAt(stop);
  ASSERT_GE(at, 200) << stop;
  EXPECT_NE(stop.find("registro " + std::to_string(at) +
                      ": sessao com o banco de dados perdida: no COMMIT; o registro nao esta na tabela: "),
            std::string::npos)
      << stop;
  EXPECT_EQ(rows("m001_dbf"), at - 1);
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
}

// The run's record loop meets a transaction session the server ended: it
// stops at the record where it sees it, not at the next table.
TEST_P(ExportFaults, AKilledTransactionSessionStopsTheRunAtTheNextRecord) {
  constexpr int kRecords = 6000;
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
  std::string killed;
  std::thread killer([&] {
    for (int i = 0; i < 6000; ++i) {
      const std::string n = count("m001_dbf");
      if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) && std::stoll(n) >= 200) {
        const vorel::sql::SR_CONNECTION* c = vorel::sql::SR_GETCONNECTION(Value(1));
        if (!c || !c->oSqlTransact) return;
        const std::string id = std::to_string(c->oSqlTransact->uSid);
        std::string why;
        if (vorel::test::adminStatement(GetParam(), server_,
                                        pg() ? "SELECT pg_terminate_backend(" + id + ")" : "KILL " + id, why))
          killed = id;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const int code = exportOnce();
  killer.join();
  ASSERT_FALSE(killed.empty()) << "the copy was never seen under way";
  EXPECT_EQ(code, 1);
  EXPECT_EQ(box_.shown, 1);
  const std::string stop = stopLine();
  const long long at = stoppedAt(stop);
  ASSERT_GE(at, 200) << stop;
  ASSERT_LT(at, kRecords) << stop;
  EXPECT_EQ(stop.substr(stop.find(": ", std::strlen("Exportacao interrompida: ")) + 2),
            "sessao com o banco de dados perdida: a sessao de transacoes")
      << stop;
  EXPECT_EQ(rows("m001_dbf"), at - 1);
  EXPECT_EQ(readBytes(kLogFile).find("Linha"), std::string::npos);
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
}

// Only the session that writes the records is ended, from another session,
// while a window of them is on its way; the transaction session lives on and
// can tell what became of the record at the stop line. Whatever the window
// held at that moment: every record before the stop line is in the table,
// none after it, the stop line says truly whether its own record is, and
// the counts line adds up, the window's unsettled records as interrupted.
TEST_P(ExportFaults, ARecordSessionEndedMidWindowKeepsTheTableTheStopLineAndTheCountsInStep) {
  constexpr int kRecords = 20000;
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
  std::string killed;
  std::thread killer([&] {
    for (int i = 0; i < 6000; ++i) {
      const std::string n = count("m001_dbf");
      if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) && std::stoll(n) >= 1000) {
        const vorel::sql::SR_CONNECTION* c = vorel::sql::SR_GETCONNECTION(Value(1));
        if (!c) return;
        const std::string id = std::to_string(c->uSid);
        std::string why;
        if (vorel::test::adminStatement(GetParam(), server_,
                                        pg() ? "SELECT pg_terminate_backend(" + id + ")" : "KILL " + id, why))
          killed = id;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const int code = exportOnce();
  killer.join();
  ASSERT_FALSE(killed.empty()) << "the copy was never seen under way";
  EXPECT_EQ(code, 1);

  const std::string stop = stopLine();
  const long long at = stoppedAt(stop);
  ASSERT_GE(at, 1000) << stop;
  ASSERT_LT(at, kRecords) << stop;
  EXPECT_NE(stop.find(": sessao com o banco de dados perdida: "), std::string::npos) << stop;
  std::vector<std::string> keys;
  std::istringstream column(py("column", "m001_dbf C001"));
  for (std::string k; std::getline(column, k);) keys.push_back(k);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%08zu", i + 1);
    ASSERT_EQ(keys[i], expected) << "rows in record order, none missing";
  }
  const long long held = static_cast<long long>(keys.size());
  if (stop.find("o registro esta na tabela") != std::string::npos) {
    EXPECT_EQ(held, at) << stop;
  } else if (stop.find("o registro pode estar na tabela") != std::string::npos) {
    EXPECT_TRUE(held == at || held == at - 1) << held << " rows; " << stop;
  } else {
    EXPECT_EQ(held, at - 1) << stop;
  }

  const std::string log = readBytes(kLogFile);
  const std::size_t from = log.find("m001.dbf: ");
  ASSERT_NE(from, std::string::npos) << log;
  const std::string counts = log.substr(from, log.find("\r\n", from) - from);
  long long read = 0, written = 0, refused = 0, passed = 0, interrupted = 0;
  ASSERT_GE(std::sscanf(counts.c_str(),
                        "m001.dbf: %lld registros lidos = %lld gravados + %lld recusados + %lld apagados passados + "
                        "%lld interrompido",
                        &read, &written, &refused, &passed, &interrupted),
            4)
      << counts;
  EXPECT_EQ(counts.find("NAO CONFERE"), std::string::npos) << counts;
  EXPECT_EQ(read, written + refused + passed + interrupted) << counts;
  EXPECT_EQ(refused + passed, 0) << counts;
  EXPECT_GE(read, at) << counts;
  EXPECT_GE(interrupted, 1) << "the record at the stop line was never settled as written: " << counts;
  // What the run counts written is in the table; the stop line's own record
  // may be there beside them.
  EXPECT_EQ(written, at - 1) << counts;
}

// The program started apart, its screen into screen.txt; its process id.
pid_t startExport() {
  const std::string program = std::string(VOREL_BINARY_DIR) + "/sqlvorel";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(program.c_str(), program.c_str(), "EXP", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The program itself, told to stop by a signal in the middle of the copy:
// the record in flight ends, the stop line names the next one in every log,
// and the program ends by that signal.
TEST_P(ExportFaults, ASignalInTheMiddleEndsTheRunAtARecordBoundaryWithItsStopLine) {
  constexpr int kRecords = 20000;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
    SCOPED_TRACE(name);
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().extension() != ".ini") fs::remove_all(e.path());
    ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
    // The last run's rows must not pass for this run's.
    if (sig != SIGTERM) {
      ASSERT_EQ(exec(vorel::test::quoted("DELETE FROM m001_dbf")), "ok");
    }
    const pid_t pid = startExport();
    ASSERT_GT(pid, 0);
    bool underWay = false;
    for (int i = 0; i < 6000 && !underWay; ++i) {
      const std::string n = count("m001_dbf");
      underWay = !n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) && std::stoll(n) >= 500;
      if (!underWay) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(underWay);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n"
                                     << readBytes("screen.txt").substr(0, 2000);
    EXPECT_EQ(WTERMSIG(status), sig);

    std::string duration, log;
    for (const auto& e : fs::directory_iterator(".")) {
      const std::string f = e.path().filename().string();
      if (f.rfind("duracao_", 0) == 0) duration = readBytes(f);
      if (f.rfind("vorel2", 0) == 0) log = readBytes(f);
    }
    const std::size_t at = duration.find("Exportacao interrompida: ");
    ASSERT_NE(at, std::string::npos) << duration;
    const std::string stop = duration.substr(at, duration.find("\r\n", at) - at);
    const long long next = stoppedAt(stop);
    ASSERT_GT(next, 500) << stop;
    EXPECT_EQ(stop, "Exportacao interrompida: arquivo m001.dbf, registro " + std::to_string(next) + ": sinal " + name +
                        " recebido");
    EXPECT_NE(log.find(stop + "\r\n"), std::string::npos) << log;
    EXPECT_NE(readBytes("sqlerror.log").find("EXPORTAR: " + stop), std::string::npos);
    // Every record before the one named is in; that one and the rest are not.
    EXPECT_EQ(rows("m001_dbf"), next - 1);
  }
}

// A DBF that cannot be read in the middle of the unattended run: the memo
// of record 3 points past the end of the DBT, or the file is cut short
// under the run (another program truncates it once the copy has begun; a
// file whose header claims more records than it holds is refused at its
// open, below). Neither is a refused record.
// A time limit or a service manager sends its termination to the program
// and to its group at once: two signals close together are one stop, with
// its duration file and stop line, wherever they land. One that comes later
// still ends the program at once, and leaves the duration file.
TEST_P(ExportFaults, TwoSignalsAtOnceAreOneStopAndALaterOneStillEndsTheProgramWithItsDurationFile) {
  constexpr int kRecords = 50000;
  std::mt19937 random(std::random_device{}());
  for (int run = 0; run < 4; ++run) {
    const bool late = run == 3;
    SCOPED_TRACE(late ? "a second signal 2.5 s later" : "two signals 50 ms apart, run " + std::to_string(run));
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().extension() != ".ini") fs::remove_all(e.path());
    ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
    if (run > 0) {
      ASSERT_EQ(exec(vorel::test::quoted("DELETE FROM m001_dbf")), "ok");
    }
    const long long from = std::uniform_int_distribution<long long>(200, 3000)(random);
    const pid_t pid = startExport();
    ASSERT_GT(pid, 0);
    bool underWay = false;
    for (int i = 0; i < 6000 && !underWay; ++i) {
      const std::string n = count("m001_dbf");
      underWay = !n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) && std::stoll(n) >= from;
      if (!underWay) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::thread locker;
    if (late) {
      // The stop is held up: the records in flight wait for a lock another
      // session holds on the table for a few seconds.
      locker = std::thread([this] {
        std::vector<std::string> rows;
        std::string why;
        vorel::test::adminRows(GetParam(), server_,
                               pg() ? std::vector<std::string>{"BEGIN", "LOCK TABLE m001_dbf IN ACCESS EXCLUSIVE MODE",
                                                               "SELECT pg_sleep(6)"}
                                    : std::vector<std::string>{"LOCK TABLES m001_dbf WRITE", "SELECT SLEEP(6)"},
                               rows, why);
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ::kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(late ? 2500 : 50));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (locker.joinable()) locker.join();
    ASSERT_TRUE(underWay);
    ASSERT_TRUE(WIFSIGNALED(status)) << readBytes("screen.txt").substr(0, 2000);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    std::string duration;
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename().string().rfind("duracao_", 0) == 0) duration = readBytes(e.path().string());
    ASSERT_NE(duration.find("Hora Inicial.: "), std::string::npos) << "no duration file";
    const std::size_t at = duration.find("Exportacao interrompida: ");
    ASSERT_NE(at, std::string::npos) << duration;
    const std::string stop = duration.substr(at, duration.find("\r\n", at) - at);
    const long long next = stoppedAt(stop);
    if (late) {
      // Ended at once: the line says so, and names where it stood.
      EXPECT_NE(stop.find(": sinal SIGTERM recebido outra vez: "), std::string::npos) << stop;
      EXPECT_GT(next, 0) << stop;
      continue;
    }
    EXPECT_EQ(stop, "Exportacao interrompida: arquivo m001.dbf, registro " + std::to_string(next) +
                        ": sinal SIGTERM recebido");
    EXPECT_EQ(rows("m001_dbf"), next - 1);
  }
}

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
  // The duration file names the damaged file.
  const std::string stop = stopLine();
  EXPECT_EQ(stop.rfind("Exportacao interrompida: arquivo M001.DBF: ", 0), 0u) << stop;
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
  EXPECT_TRUE(fs::exists("error.log"));
}

// Files whose table the run could not make right are refused when the
// structures are checked, before any table is dropped: a header whose length
// puts the records off by 5 bytes (the file has the bytes, so it reads, but
// shifted), and a field type the table creation has no column for.
TEST_P(ExportFaults, AFileNoTableCanBeMadeFromStopsTheRunBeforeAnyTableIsDropped) {
  const struct {
    const char* fixture;
    const char* file;
    const char* reason;
  } cases[] = {
      {"liar", "M001.DBF", "tamanho do cabecalho (134) nao confere com os 3 campos (129)"},
      {"ffield", "M223.DBF", "campo ALIQ do tipo F, que o banco de dados nao cria"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().extension() != ".ini") fs::remove_all(e.path());
    // Tables of both names hold rows that must stay.
    ASSERT_EQ(exec(vorel::test::quoted("CREATE TABLE IF NOT EXISTS m001_dbf (c001 char(4))") + " " +
                   vorel::test::quoted("CREATE TABLE IF NOT EXISTS m223_dbf (uf char(2))") + " " +
                   vorel::test::quoted("INSERT INTO m001_dbf VALUES ('keep')") + " " +
                   vorel::test::quoted("INSERT INTO m223_dbf VALUES ('SP')")),
              "ok");
    // A sound file before it: nothing of it is touched either.
    ASSERT_EQ(make(std::string("m216 ") + c.fixture), "ok");
    const std::string before = snapshot();
    box_.shown = 0;
    EXPECT_EQ(exportOnce(), 1);
    EXPECT_EQ(snapshot(), before);
    const std::string stop = stopLine();
    EXPECT_EQ(stop, std::string("Exportacao interrompida: arquivo ") + c.file + ": " + c.reason);
    EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
    EXPECT_EQ(box_.shown, 1);
    EXPECT_NE(box_.description.find(c.reason), std::string::npos) << box_.description;
    EXPECT_TRUE(fs::exists("error.log"));
  }
}

// A DBF another program holds alone (the DBF driver's exclusive open, a
// write lock on the byte at 999,999,999), taken before the run or once the
// run is past its checks: the run stops at that file before its table is
// dropped, with the stop line in both files and sqlerror.log; the files
// before it are exported whole.
TEST_P(ExportFaults, ADbfHeldByAnotherProgramStopsTheRunAtItWithItsOldTableKept) {
  constexpr int kRecords = 30000;
  const auto holdAlone = [](vorel::platform::dbf::TableFile& f, const std::string& file) {
    return f.open(file, false) && f.lockRange(vorel::platform::dbf::kOpenLockOffset, 1, true);
  };
  for (const bool beforeTheRun : {true, false}) {
    SCOPED_TRACE(beforeTheRun ? "held before the run" : "held once the run is past its checks");
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().extension() != ".ini") fs::remove_all(e.path());
    ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
    ASSERT_EQ(make("m216"), "ok");
    ASSERT_EQ(exec(vorel::test::quoted("DROP TABLE IF EXISTS m001_dbf") + " " +
                   vorel::test::quoted("DROP TABLE IF EXISTS m216_dbf") + " " +
                   vorel::test::quoted("CREATE TABLE m216_dbf (nome char(4))") + " " +
                   vorel::test::quoted("INSERT INTO m216_dbf VALUES ('keep')")),
              "ok");
    box_.shown = 0;
    const std::string before = snapshot();
    vorel::platform::dbf::TableFile station;
    std::thread holder;
    std::atomic<bool> held{false};
    if (beforeTheRun) {
      ASSERT_TRUE(holdAlone(station, "M216.DBF"));
      held = true;
    } else {
      // M001.DBF goes first; M216.DBF is taken while its records go in.
      holder = std::thread([&] {
        for (int i = 0; i < 3000 && !held; ++i) {
          const std::string n = count("m001_dbf");
          if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) && std::stoll(n) >= 200)
            held = holdAlone(station, "M216.DBF");
          else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
    }
    const int code = exportOnce();
    if (holder.joinable()) holder.join();
    ASSERT_TRUE(held.load()) << "the file was never taken";
    station.close();
    EXPECT_EQ(code, 1);
    const std::string stop = stopLine();
    EXPECT_EQ(stop, std::string("Exportacao interrompida: arquivo ") + (beforeTheRun ? "M216.DBF" : "m216.dbf") +
                        ": em uso por outro programa");
    EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
    EXPECT_NE(readBytes("sqlerror.log").find("EXPORTAR: " + stop), std::string::npos) << readBytes("sqlerror.log");
    EXPECT_EQ(box_.shown, 1);
    EXPECT_NE(box_.description.find("em uso por outro programa"), std::string::npos) << box_.description;
    EXPECT_TRUE(fs::exists("error.log"));
    // The old table of the held file stays; the file before it is whole
    // (before the run: untouched, its table never made).
    if (beforeTheRun) {
      EXPECT_EQ(snapshot(), before);
    } else {
      EXPECT_EQ(count("m216_dbf"), "1");
      EXPECT_EQ(rows("m001_dbf"), kRecords);
    }
  }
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

// The database's own files on a small disk of their own: a tmpfs mounted
// over the server's folder of the test's database (which needs root), so
// that the export's table fills it. Its files are copied in first: a new
// PostgreSQL database holds its template's, a MariaDB one its db.opt.
class ExportOnFullDisk : public ExportFaults {
 protected:
  fs::path folder_;  // the database's folder on the server, the tmpfs over it
  bool mounted_ = false;

  void beforeFirstConnection() override {
    if (::geteuid() != 0) GTEST_SKIP() << "a small disk needs a tmpfs mount (root)";
    const std::string dir = vorel::test::settingsFileKeys()["DB_DIR"];
    ASSERT_FALSE(dir.empty());
    std::string why;
    if (pg()) {
      // Made by copying its template's files, complete on the disk when the
      // statement returns: none is written behind the copy below.
      const vorel::test::DbServer admin = db_.admin();
      ASSERT_TRUE(db_.create(GetParam(), admin, why, " STRATEGY = FILE_COPY")) << why;
      std::vector<std::string> oid;
      ASSERT_TRUE(vorel::test::adminQuery(GetParam(), admin,
                                          "SELECT oid FROM pg_database WHERE datname = '" + db_.name() + "'", oid, why))
          << why;
      ASSERT_EQ(oid.size(), 1u);
      folder_ = fs::path(dir) / "pg" / "base" / oid[0];
    } else {
      folder_ = fs::path(dir) / "my" / db_.name();
    }
    struct stat owner {};
    ASSERT_EQ(::stat(folder_.c_str(), &owner), 0) << folder_;
    std::uintmax_t used = 0;
    for (const auto& e : fs::directory_iterator(folder_)) used += fs::file_size(e.path());
    // Room for the catalogue tables and a few thousand records.
    const std::uintmax_t size = used + 3 * 1024 * 1024;
    const fs::path staging = fs::path(folder_.string() + ".small");
    fs::create_directory(staging);
    const std::string options = "size=" + std::to_string(size) + ",mode=0700,uid=" + std::to_string(owner.st_uid) +
                                ",gid=" + std::to_string(owner.st_gid);
    if (::mount("tmpfs", staging.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      fs::remove(staging);
      if (vorel::test::ciMode()) FAIL() << "tmpfs mount refused: " << std::strerror(errno);
      GTEST_SKIP() << "tmpfs mount refused: " << std::strerror(errno);
    }
    for (const auto& e : fs::directory_iterator(folder_)) {
      const fs::path to = staging / e.path().filename();
      fs::copy_file(e.path(), to);
      struct stat st {};
      ::stat(e.path().c_str(), &st);
      ASSERT_EQ(::chown(to.c_str(), st.st_uid, st.st_gid), 0);
      ASSERT_EQ(::chmod(to.c_str(), st.st_mode & 07777), 0);
    }
    ASSERT_EQ(::mount(staging.c_str(), folder_.c_str(), nullptr, MS_MOVE, nullptr), 0) << std::strerror(errno);
    fs::remove(staging);
    mounted_ = true;
  }
  void TearDown() override {
    platform::setErrorPresenter(previous_);
    platform::dbCloseAll();
    vorel::sql::SR_END();
    if (mounted_) {
      // The drop empties the small disk; the folder under it goes after it.
      std::string why;
      vorel::test::adminStatement(GetParam(), db_.admin(),
                                  "DROP DATABASE IF EXISTS " + db_.name() + (pg() ? " WITH (FORCE)" : ""), why);
      ::umount2(folder_.c_str(), MNT_DETACH);
      if (pg()) fs::remove_all(folder_);
    }
    ExportOnServer::TearDown();
  }
};

// A database whose disk is full refuses every record after the last that
// fitted, for a reason that is not theirs: the run stops there, naming the
// reason, and nothing is logged as refused.
TEST_P(ExportOnFullDisk, AFullDiskStopsTheRunAtTheFirstRecordThatDidNotFit) {
  constexpr int kRecords = 60000;
  ASSERT_EQ(vorel::test::output("/usr/bin/python3 " + kExportScript + " big . " + std::to_string(kRecords)), "ok");
  // A new session cannot start on a full disk (it writes a cache file
  // first): the rows are counted on one that started before.
  vorel::test::PgConn counter = vorel::test::pgConnect(server_);
  ASSERT_EQ(PQstatus(counter.get()), CONNECTION_OK) << PQerrorMessage(counter.get());
  EXPECT_EQ(exportOnce(), 1);
  EXPECT_EQ(box_.shown, 1);
  const std::string stop = stopLine();
  const long long at = stoppedAt(stop);
  ASSERT_GT(at, 1) << stop;
  ASSERT_LT(at, kRecords) << stop;
  EXPECT_NE(stop.find(": falha do banco de dados: "), std::string::npos) << stop;
  EXPECT_NE(stop.find("could not extend file"), std::string::npos) << stop;
  const std::unique_ptr<PGresult, void (*)(PGresult*)> counted(PQexec(counter.get(), "SELECT COUNT(*) FROM m001_dbf"),
                                                               PQclear);
  ASSERT_EQ(PQresultStatus(counted.get()), PGRES_TUPLES_OK) << PQerrorMessage(counter.get());
  EXPECT_EQ(std::string(PQgetvalue(counted.get(), 0, 0)), std::to_string(at - 1));
  EXPECT_EQ(readBytes(kLogFile).find("Linha"), std::string::npos) << readBytes(kLogFile);
  EXPECT_EQ(readBytes(kDurationFile), kDurationLine + stop + "\r\n");
}

// Not on MariaDB: a MariaDB server whose disk fills up while it rolls the
// refused INSERT back ends itself ("[FATAL] InnoDB: Error (Out of disk space)
// in rollback"), and with it the sessions of every other test. The run then
// stops on a lost session, which the tests above cover; the server's "table
// is full" refusal is the trigger's in the test of a server failure.
INSTANTIATE_TEST_SUITE_P(PostgreSQL, ExportOnFullDisk, ::testing::Values(DbKind::PostgreSQL), vorel::test::paramName);

INSTANTIATE_TEST_SUITE_P(BothServers, ExportFaults, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
