// Seeks and an ordered scan through the table engine on each server, on a
// 200,000-row table with an order over CODIGO created through the engine, as
// a user creates it (so the index is the one the program makes: NULLS FIRST
// on PostgreSQL, which the area's ORDER BY needs to be served by it):
//   - seeks: 100,000 random existing keys (fixed seed) with dbSeek on the
//     order over CODIGO, against the same lookups sent through the client
//     library as one "SELECT * ... WHERE codigo = '...' ORDER BY codigo,
//     sr_recno LIMIT 1" each, every column of the row converted as the
//     connection classes convert it;
//   - scan: dbGoTop and dbSkip(1) to the end in the same order, against one
//     SELECT of the rows in that order, streamed row by row. Both client
//     statements order as the area does (NULLS FIRST on PostgreSQL), so that
//     both sides can read the same index. MariaDB serves that SELECT with a
//     table scan and a sort, which pages cannot use; on MariaDB the same
//     SELECT held to the order's index (FORCE INDEX) is printed beside it.
// Prints rows per second (median of five runs, unless told), the statements
// a seek and the scan sent (counted on a traced pass of their own, so the
// trace does not slow the timed runs), the ratios, and how much of the
// scan's time this process spent on the CPU (the rest is the server's work
// and the wait for it). Needs the servers of scripts/dbservers.
//
//   bench_sqlarea_seek [rows] [seeks] [runs]
#include <libpq-fe.h>
#include <mysql.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/sqlarea/bench_support.hpp"
#include "platform/table/db_functions.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mysql/mys_session.hpp"
#include "source/sql/pgsql/pgs_session.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/row_converter.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/table_drivers.hpp"

namespace {

using namespace vorel;
using bench::Clock;
using bench::median;
using bench::seconds;
using platform::Value;

// Record n's code: every key names one row.
std::string code(long n) {
  char text[16];
  std::snprintf(text, sizeof text, "K%07ld", n);
  return text;
}

void makeTable(sql::SR_CONNECTION& c, bool pg, const std::string& table, long rows) {
  const std::string n = std::to_string(rows);
  c.Exec("DROP TABLE IF EXISTS " + table, false);
  c.Exec("CREATE TABLE " + table +
         " (codigo char(8), nome char(40), valor numeric(12,2), data date,"
         " sr_deleted char(1) NOT NULL DEFAULT ' ', sr_recno numeric(15,0) NOT NULL UNIQUE)");
  c.Exec("INSERT INTO " + table + " (codigo, nome, valor, data, sr_recno) SELECT " +
         (pg ? "'K' || lpad(g::text, 7, '0'), 'customer name ' || g, g % 977, DATE '2020-01-01' + (g % 900), g "
               "FROM generate_series(1, " +
                   n + ") g"
             : "CONCAT('K', LPAD(seq, 7, '0')), CONCAT('customer name ', seq), seq % 977, "
               "DATE '2020-01-01' + INTERVAL (seq % 900) DAY, seq FROM seq_1_to_" +
                   n));
  c.Commit();
}

// The order over CODIGO as a user creates it; its index is the program's.
bool createOrder(sql::SR_CONNECTION& c, bool pg, const std::string& table) {
  if (!platform::dbUseArea(true, "SQLAREA", table, "W", false)) return false;
  platform::OrdCreate(table, "CODIGO", "CODIGO");
  platform::dbCloseArea();
  if (pg) c.Exec("ANALYZE " + table);
  c.Commit();
  return true;
}

// The area and its order, as every pass opens them.
bool openOrdered(const std::string& table) {
  if (!platform::dbUseArea(true, "SQLAREA", table, "W", true)) return false;
  return platform::OrdListAdd(table, Value("CODIGO"));
}

std::string orderBy(bool pg) {
  return pg ? " ORDER BY codigo NULLS FIRST, sr_recno NULLS FIRST" : " ORDER BY codigo, sr_recno";
}

std::vector<long> randomKeys(long rows, long seeks) {
  std::mt19937_64 random(20240601);
  std::uniform_int_distribution<long> pick(1, rows);
  std::vector<long> out(static_cast<std::size_t>(seeks));
  for (long& k : out) k = pick(random);
  return out;
}

std::string lookupText(bool pg, const std::string& table, long n) {
  return "SELECT * FROM " + table + " WHERE codigo = '" + code(n) + "'" + orderBy(pg) + " LIMIT 1";
}

// The engine's seeks; false when a key was not found.
bool engineSeeks(const std::vector<long>& keys) {
  bool all = true;
  for (long k : keys) all = platform::dbSeek(Value(code(k))) && all;
  return all;
}

long engineScan() {
  long seen = 0;
  for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) ++seen;
  return seen;
}

struct Direct {
  double seeks = 0;
  double scan = 0;
  // MariaDB plans the whole ordered SELECT as a table scan and a sort; the
  // area's pages walk the order's index. The same SELECT held to that index
  // shows what the walk itself costs the server.
  double scanThroughIndex = 0;
};

// The name of the index whose first column is codigo, or "" when none.
std::string orderIndexName(MYSQL* c, const std::string& table) {
  const std::string q =
      "SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '" +
      table + "' AND COLUMN_NAME = 'codigo' AND SEQ_IN_INDEX = 1 LIMIT 1";
  std::string name;
  if (mysql_real_query(c, q.data(), q.size()) != 0) return name;
  MYSQL_RES* res = mysql_store_result(c);
  if (MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr)
    if (row[0]) name = row[0];
  if (res) mysql_free_result(res);
  return name;
}

// The same lookups and the same ordered read through the client library.
Direct directRun(test::DbKind kind, const test::DbServer& server, const std::string& table, const sql::Fields& fields,
                 const std::vector<long>& keys) {
  Direct d;
  platform::ArrayData line(fields.size());
  const bool pg = kind == test::DbKind::PostgreSQL;
  const std::string scan = "SELECT * FROM " + table + orderBy(pg);
  long found = 0, seen = 0;
  if (pg) {
    sql::PgsSessionPtr s = bench::directPgSession(server);
    PGconn* c = s->connection.get();
    auto convert = [&](PGresult* r) {
      for (std::size_t i = 0; i < fields.size(); ++i)
        line[i] =
            sql::convertColumnText(fields[i], PQgetvalue(r, 0, static_cast<int>(i)), true, sql::RowDialect::PostgreSql);
    };
    auto start = Clock::now();
    for (long k : keys) {
      PGresult* r = PQexec(c, lookupText(true, table, k).c_str());
      if (PQntuples(r) == 1) {
        convert(r);
        ++found;
      }
      PQclear(r);
    }
    d.seeks = static_cast<double>(keys.size()) / seconds(start);
    start = Clock::now();
    PQsendQuery(c, scan.c_str());
    PQsetSingleRowMode(c);
    while (PGresult* r = PQgetResult(c)) {
      if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
        convert(r);
        ++seen;
      }
      PQclear(r);
    }
    d.scan = static_cast<double>(seen) / seconds(start);
    sql::PGSFINISH(s);
  } else {
    sql::MysSessionPtr s = sql::MYSCONNECT(server.host, server.user, server.password, server.database,
                                           Value(server.port), Value(), Value(5), Value(false));
    MYSQL* c = s->client.get();
    auto convert = [&](MYSQL_RES* res, MYSQL_ROW row) {
      const unsigned long* lengths = mysql_fetch_lengths(res);
      for (std::size_t i = 0; i < fields.size(); ++i)
        line[i] = sql::convertColumnText(fields[i], std::string_view(row[i] ? row[i] : "", row[i] ? lengths[i] : 0),
                                         true, sql::RowDialect::MySql);
    };
    auto start = Clock::now();
    for (long k : keys) {
      const std::string text = lookupText(false, table, k);
      mysql_real_query(c, text.data(), text.size());
      MYSQL_RES* res = mysql_store_result(c);
      if (MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr) {
        convert(res, row);
        ++found;
      }
      if (res) mysql_free_result(res);
    }
    d.seeks = static_cast<double>(keys.size()) / seconds(start);
    auto streamed = [&](const std::string& text) {
      seen = 0;
      start = Clock::now();
      mysql_real_query(c, text.data(), text.size());
      MYSQL_RES* res = mysql_use_result(c);
      while (MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr) {
        convert(res, row);
        ++seen;
      }
      if (res) mysql_free_result(res);
      return static_cast<double>(seen) / seconds(start);
    };
    d.scan = streamed(scan);
    const std::string index = orderIndexName(c, table);
    if (!index.empty())
      d.scanThroughIndex = streamed("SELECT * FROM " + table + " FORCE INDEX (`" + index + "`)" + orderBy(false));
    sql::MYSFINISH(s);
  }
  if (found != static_cast<long>(keys.size())) std::printf("  the client found %ld of the keys\n", found);
  return d;
}

// User and system time of this process so far.
double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return secs(u.ru_utime) + secs(u.ru_stime);
}

// The statements of the trace: each ends with a tab and a line break, and a
// UNION spreads one statement over several lines.
std::vector<std::string> tracedStatements(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\t\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string statement = text.substr(at, end - at);
    if (statement.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(std::move(statement));
    at = end + 3;
  }
  return out;
}

long statementCount(const std::string& file) { return static_cast<long>(tracedStatements(file).size()); }

std::string statementAt(const std::string& file, long at) {
  const std::vector<std::string> all = tracedStatements(file);
  return at < static_cast<long>(all.size()) ? all[static_cast<std::size_t>(at)].substr(0, 160) : std::string();
}

void run(test::DbKind kind, const char* label, long rows, long seeks, int rounds) {
  const auto server = bench::benchServer(kind, label);
  if (!server) return;
  const bool pg = kind == test::DbKind::PostgreSQL;
  // The connection's full set-up, as the program makes it: the order
  // registry is among its tables.
  sql::SR_CONNECTION* connection = bench::benchConnection(kind, label, *server, true);
  if (!connection) return;
  sql::SR_CONNECTION& c = *connection;
  c.opts.lComments = false;
  const std::string table = test::uniqueDbName("seekbench");
  makeTable(c, pg, table, rows);
  if (!createOrder(c, pg, table)) return;
  const std::vector<long> keys = randomKeys(rows, seeks);
  const sql::Fields fields = *c.GetStruct(sql::SR_DBQUALIFY(table, c.nSystemID));

  // The statements of 1,000 seeks and of the whole scan, traced.
  const std::string trace = (std::filesystem::temp_directory_path() / (table + ".trace")).string();
  std::filesystem::remove(trace);
  c.cLowLevLogFile = trace;
  c.opts.lLogDateTime = false;
  if (!openOrdered(table)) return;
  c.opts.lLowLevSqlDbg = true;
  const long before = statementCount(trace);
  const std::vector<long> sample(keys.begin(), keys.begin() + std::min<long>(1000, seeks));
  const bool sampleFound = engineSeeks(sample);
  const long seekStatements = statementCount(trace) - before;
  const std::string oneSeek = statementAt(trace, before);
  const long scanned = engineScan();
  const long scanStatements = statementCount(trace) - before - seekStatements;
  c.opts.lLowLevSqlDbg = false;
  platform::dbCloseArea();
  std::filesystem::remove(trace);

  std::vector<double> engineSeek, engineScanRate, directSeek, directScan, directIndexScan, scanCpu;
  bool allFound = sampleFound;
  long seen = 0;
  for (int round = 0; round < rounds; ++round) {
    if (!openOrdered(table)) return;
    auto start = Clock::now();
    allFound = engineSeeks(keys) && allFound;
    engineSeek.push_back(static_cast<double>(keys.size()) / seconds(start));
    start = Clock::now();
    const double cpuBefore = processCpuSeconds();
    seen = engineScan();
    const double wall = seconds(start);
    engineScanRate.push_back(static_cast<double>(seen) / wall);
    scanCpu.push_back((processCpuSeconds() - cpuBefore) / wall);
    platform::dbCloseArea();
    const Direct d = directRun(kind, *server, table, fields, keys);
    directSeek.push_back(d.seeks);
    directScan.push_back(d.scan);
    directIndexScan.push_back(d.scanThroughIndex);
  }
  const double es = median(engineSeek), ds = median(directSeek);
  const double en = median(engineScanRate), dn = median(directScan);
  std::printf("%-10s rows %ld, seeks %ld, median of %d runs%s\n", label, rows, seeks, rounds,
              allFound ? "" : "  (a key was not found)");
  std::printf(
      "  seek  work area %8.0f keys/s, %.3f statements/seek  |  client %8.0f keys/s, 1 statement  |  "
      "ratio %.2f\n",
      es, static_cast<double>(seekStatements) / static_cast<double>(sample.size()), ds, ds > 0 ? es / ds : 0);
  std::printf("  scan  work area %8.0f rows/s, %ld statements (%ld rows)  |  one SELECT %8.0f rows/s  |  ratio %.2f\n",
              en, scanStatements, scanned, dn, dn > 0 ? en / dn : 0);
  if (const double di = median(directIndexScan); di > 0)
    std::printf("  scan  one SELECT held to the order's index (FORCE INDEX) %8.0f rows/s  |  ratio %.2f\n", di,
                en / di);
  std::printf("  scan  this process's CPU time is %.0f%% of the scan's time; the rest waits for the server\n",
              100 * median(scanCpu));
  std::printf("  one seek sends: %s\n", oneSeek.c_str());
  c.Exec("DROP TABLE IF EXISTS " + table, false);
  c.Commit();
  sql::SR_END();
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 200000;
  const long seeks = argc > 2 ? std::atol(argv[2]) : 100000;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  test::registerTableDrivers();
  run(test::DbKind::PostgreSQL, "PostgreSQL", rows, seeks, rounds);
  run(test::DbKind::MariaDB, "MariaDB", rows, seeks, rounds);
  return 0;
}
