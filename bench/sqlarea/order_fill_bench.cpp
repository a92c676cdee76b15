// Creating a synthetic order on each server, against the client library
// sending the same UPDATEs. The work area adds the INDKEY_ column, walks every
// row evaluating the key, sends one UPDATE per row and commits once, then
// indexes the column and registers the order; the client sends the UPDATEs
// that creation sent (read back from the filled column) in one transaction,
// to the table as the creation's UPDATEs found it (the column, no index).
// Prints rows per second (median of the runs, three unless told), the
// statements of one creation (counted on a traced pass of its own) and the
// ratio. Needs the servers of scripts/dbservers.
//
//   bench_sqlarea_order_fill [rows] [runs]
#include <libpq-fe.h>
#include <mysql.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/sqlarea/bench_support.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/mysql/mys_session.hpp"
#include "source/sql/pgsql/pgs_session.hpp"
#include "source/sql/registry.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/table_drivers.hpp"

namespace {

using namespace vorel;
using bench::Clock;
using bench::median;
using bench::seconds;
using platform::Value;

constexpr const char* kKey = "UPPER(NOME)+STR(VALOR,12,2)+DTOS(DATA)";

// The table as creation lays it out, filled by the server itself.
void makeTable(sql::SR_CONNECTION& c, bool pg, const std::string& table, long rows) {
  const std::string columns =
      "codigo CHAR(10) NULL, nome CHAR(40) NULL, valor NUMERIC(12,2) NULL, data DATE NULL, sr_deleted CHAR(1) NOT "
      "NULL DEFAULT ' '";
  c.Exec("DROP TABLE IF EXISTS " + table, false);
  c.Exec("DELETE FROM SR_MGMNTINDEXES WHERE TABLE_ = '" + platform::upper(table) + "'", false);
  const std::string n = std::to_string(rows);
  if (pg) {
    c.Exec("CREATE TABLE " + table + " (" + columns + ", sr_recno NUMERIC(15,0) NOT NULL UNIQUE)", true);
    c.Exec("INSERT INTO " + table +
               " (codigo, nome, valor, data, sr_recno) SELECT 'K' || (g % 5000), 'customer name ' || g, "
               "(g % 977) + 0.25, DATE '2020-01-01' + (g % 28), g FROM generate_series(1, " +
               n + ") g",
           true);
  } else {
    c.Exec("CREATE TABLE " + table + " (" + columns + ", sr_recno BIGINT NOT NULL UNIQUE AUTO_INCREMENT)", true);
    c.Exec("INSERT INTO " + table +
               " (codigo, nome, valor, data, sr_recno) SELECT CONCAT('K', seq % 5000), CONCAT('customer name ', "
               "seq), (seq % 977) + 0.25, DATE_ADD('2020-01-01', INTERVAL seq % 28 DAY), seq FROM seq_1_to_" +
               n,
           true);
  }
  c.Commit();
  // The table is new under the old name: the open must not take the shape it had.
  sql::SR_CLEANTABINFOCACHE();
}

// One creation through the table engine: its seconds.
double engineRun(sql::SR_CONNECTION& c, bool pg, const std::string& table, long rows) {
  makeTable(c, pg, table, rows);
  if (!platform::dbUseArea(true, "SQLAREA", table, "W", true)) return 0;
  const auto start = Clock::now();
  platform::OrdCreate("fillbench", "01", kKey);
  const double took = seconds(start);
  platform::dbCloseArea();
  return took;
}

// The UPDATEs the creation sent, rebuilt from what it stored.
std::vector<std::string> updatesOf(sql::SR_CONNECTION& c, bool pg, const std::string& table, std::size_t& width) {
  Value stored = Value::array();
  c.Exec("SELECT sr_recno, indkey_001 FROM " + table + " ORDER BY sr_recno", true, true, &stored);
  c.Commit();
  std::vector<std::string> out;
  const int sys = pg ? 13 : 12;
  for (const Value& row : *stored.asArray()) {
    const std::string key = row.at(2).textOr("");
    width = std::max(width, key.size());
    out.push_back("UPDATE " + table + " SET indkey_001 = " + (pg ? "E'" : "'") + sql::SR_ESCAPESTRING(key, sys) +
                  "' WHERE sr_recno = " + std::to_string(row.at(1).asInt()));
  }
  return out;
}

// The table as the creation's UPDATEs found it: the rows, and the key column
// without its index (the index comes after the fill).
void tableBeforeTheFill(sql::SR_CONNECTION& c, bool pg, const std::string& table, long rows, std::size_t width) {
  makeTable(c, pg, table, rows);
  const std::string w = std::to_string(width);
  c.Exec(pg ? "ALTER TABLE " + table + " ADD COLUMN indkey_001 " + (width > 30 ? "VARCHAR (" : "CHAR (") + w +
                  ") COLLATE \"C\""
            : "ALTER TABLE " + table + " ADD indkey_001 CHAR (" + w + ") CHARACTER SET latin1 COLLATE latin1_bin",
         true);
  c.Commit();
}

// The same UPDATEs through the client library, one transaction: its seconds.
double directRun(bool pg, const test::DbServer& server, const std::vector<std::string>& updates) {
  const auto timed = [&](const auto& send, const auto& commit) {
    const auto start = Clock::now();
    for (const std::string& u : updates) send(u);
    commit();
    return seconds(start);
  };
  if (pg) {
    sql::PgsSessionPtr s = bench::directPgSession(server);
    PGconn* p = s->connection.get();
    const auto run = [p](const std::string& text) { PQclear(PQexec(p, text.c_str())); };
    run("SET CLIENT_ENCODING TO 'LATIN1'");
    run("BEGIN");
    const double took = timed(run, [&] { run("COMMIT"); });
    sql::PGSFINISH(s);
    return took;
  }
  sql::MysSessionPtr s = sql::MYSCONNECT(server.host, server.user, server.password, server.database, Value(server.port),
                                         Value(), Value(5), Value(false));
  MYSQL* m = s->client.get();
  const auto run = [m](const std::string& text) {
    mysql_real_query(m, text.data(), text.size());
    if (MYSQL_RES* res = mysql_store_result(m)) mysql_free_result(res);
  };
  mysql_autocommit(m, 0);
  const double took = timed(run, [m] { mysql_commit(m); });
  sql::MYSFINISH(s);
  return took;
}

// The statements of one creation, from a traced pass; PostgreSQL's
// "COMMIT;BEGIN" after a traced "COMMIT" counts once.
long statementsOfOneCreation(sql::SR_CONNECTION& c, bool pg, const std::string& table, long rows) {
  makeTable(c, pg, table, rows);
  const std::string file = (std::filesystem::temp_directory_path() / (table + ".trace")).string();
  std::filesystem::remove(file);
  std::vector<sql::SR_CONNECTION*> connections{&c};
  if (c.oSqlTransact) connections.push_back(c.oSqlTransact.get());
  for (sql::SR_CONNECTION* s : connections) {
    s->cLowLevLogFile = file;
    s->opts.lLogDateTime = false;
  }
  if (!platform::dbUseArea(true, "SQLAREA", table, "W", true)) return 0;
  for (sql::SR_CONNECTION* s : connections) s->opts.lLowLevSqlDbg = true;
  platform::OrdCreate("fillbench", "01", kKey);
  for (sql::SR_CONNECTION* s : connections) s->opts.lLowLevSqlDbg = false;
  platform::dbCloseArea();
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (line.empty()) continue;
    if (line == "COMMIT;BEGIN" && !lines.empty() && lines.back() == "COMMIT") continue;
    lines.push_back(line);
  }
  std::filesystem::remove(file);
  return static_cast<long>(lines.size());
}

void run(test::DbKind kind, const char* label, long rows, int rounds) {
  const auto server = bench::benchServer(kind, label);
  if (!server) return;
  const bool pg = kind == test::DbKind::PostgreSQL;
  sql::SR_CONNECTION* connection = bench::benchConnection(kind, label, *server, false);
  if (!connection) return;
  sql::SR_CONNECTION& c = *connection;
  sql::mgmt::SR_SETENVSQLAREA(c);
  c.opts.lComments = false;
  const std::string table = test::uniqueDbName("fillbench");

  const long small = std::min(rows, 1000L);
  const long statements = statementsOfOneCreation(c, pg, table, small);
  std::vector<double> engine, direct;
  for (int round = 0; round < rounds; ++round) {
    engine.push_back(static_cast<double>(rows) / engineRun(c, pg, table, rows));
    std::size_t width = 0;
    const std::vector<std::string> updates = updatesOf(c, pg, table, width);
    tableBeforeTheFill(c, pg, table, rows, width);
    direct.push_back(static_cast<double>(rows) / directRun(pg, *server, updates));
  }
  const double e = median(engine), d = median(direct);
  std::printf("%-10s rows %ld, median of %d runs, key %s\n", label, rows, rounds, kKey);
  std::printf("  creation %8.0f rows/s  |  client UPDATEs %8.0f rows/s  |  ratio %.2f\n", e, d, d > 0 ? e / d : 0.0);
  std::printf("  statements of one creation on %ld rows: %ld (rows + %ld)\n", small, statements, statements - small);
  c.Exec("DROP TABLE IF EXISTS " + table, false);
  c.Exec("DELETE FROM SR_MGMNTINDEXES WHERE TABLE_ = '" + platform::upper(table) + "'", false);
  c.Commit();
  sql::SR_END();
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 50000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  test::registerTableDrivers();
  run(test::DbKind::PostgreSQL, "PostgreSQL", rows, rounds);
  run(test::DbKind::MariaDB, "MariaDB", rows, rounds);
  return 0;
}
