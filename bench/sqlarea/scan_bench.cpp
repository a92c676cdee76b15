// A forward scan of a 200,000-row table through the work area on each server,
// against one SELECT of the same rows in record-number order read through
// the same client library, streamed row by row, with the same conversion of
// each column.
// Prints rows per second (median of five runs), the statements the scan
// sent, and the ratio. Needs the servers of scripts/dbservers.
//
//   bench_sqlarea_scan [rows]
#include <libpq-fe.h>
#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/sqlarea/bench_support.hpp"
#include "source/sql/mysql/sr_mysql.hpp"
#include "source/sql/pgsql/sr_pgs.hpp"
#include "source/sql/row_converter.hpp"
#include "source/sqlarea/core/cache_walk.hpp"
#include "tests/source/sqlarea/manual_open.hpp"
#include "tests/support/db_settings.hpp"

namespace {

using namespace vorel;
using bench::Clock;
using bench::median;
using bench::seconds;

// Sits on top of a driver's connection class and overrides its ExecuteRaw, so a command that
// reaches this call is counted and then handed to Base unchanged. Being a template, it gives both
// servers the same counter.
template <class Base>
class Counting : public Base {
 public:
  // Running total since it was last set to zero; run clears it after opening the area, so the
  // figure leaves out what the open sent.
  long statements = 0;
  int ExecuteRaw(const std::string& command, std::unique_ptr<sql::ResultCursor>& result) override {
    ++statements;
    return Base::ExecuteRaw(command, result);
  }
};

// One SELECT read row by row as the server sends it (libpq single-row mode,
// mysql_use_result), each column converted as the connection classes do.
double streamedRate(test::DbKind kind, const test::DbServer& server, const std::string& table,
                    const sql::Fields& fields) {
  const std::string select = "SELECT * FROM " + table + " ORDER BY sr_recno";
  // One row buffer, overwritten by each row. Column i of the SELECT * is converted by fields[i],
  // so fields must describe this table in its column order.
  platform::ArrayData line(fields.size());
  long count = 0;
  Clock::time_point start;
  if (kind == test::DbKind::PostgreSQL) {
    sql::PgsSessionPtr s = bench::directPgSession(server);
    PGconn* c = s->connection.get();
    start = Clock::now();
    PQsendQuery(c, select.c_str());
    // Has to come right after PQsendQuery and before the first PQgetResult; otherwise libpq would
    // gather the whole result in memory before handing it over.
    PQsetSingleRowMode(c);
    while (PGresult* r = PQgetResult(c)) {
      // In single-row mode each row is a result of its own, and a final result without rows closes
      // the set. That one is cleared but not counted.
      if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
        for (std::size_t i = 0; i < fields.size(); ++i)
          line[i] = sql::convertColumnText(fields[i], PQgetvalue(r, 0, static_cast<int>(i)), true,
                                           sql::RowDialect::PostgreSql);
        ++count;
      }
      PQclear(r);
    }
    // Taken before the session is closed, so neither connecting nor disconnecting enters the rate.
    const double secs = seconds(start);
    sql::PGSFINISH(s);
    return static_cast<double>(count) / secs;
  }
  sql::MysSessionPtr s =
      sql::MYSCONNECT(server.host, server.user, server.password, server.database, platform::Value(server.port),
                      platform::Value(), platform::Value(5), platform::Value(false));
  MYSQL* c = s->client.get();
  start = Clock::now();
  mysql_real_query(c, select.data(), select.size());
  MYSQL_RES* res = mysql_use_result(c);
  while (MYSQL_ROW row = mysql_fetch_row(res)) {
    const unsigned long* lengths = mysql_fetch_lengths(res);
    // A NULL column comes as a null pointer and is converted as empty text of length 0. The
    // lengths belong to the row just fetched, so they are asked for again on each pass.
    for (std::size_t i = 0; i < fields.size(); ++i)
      line[i] = sql::convertColumnText(fields[i], std::string_view(row[i] ? row[i] : "", row[i] ? lengths[i] : 0), true,
                                       sql::RowDialect::MySql);
    ++count;
  }
  mysql_free_result(res);
  const double secs = seconds(start);
  sql::MYSFINISH(s);
  return static_cast<double>(count) / secs;
}

template <class Connection>
void run(test::DbKind kind, const char* name, long rows) {
  const auto server = bench::benchServer(kind, name);
  if (!server) return;
  auto conn = std::make_shared<Counting<Connection>>();
  sql::ConnectArgs args;
  args.cConnect = bench::connectText(*server);
  conn->Connect(args);
  if (conn->nSystemID == 0) {
    std::printf("%-10s skipped: no connection\n", name);
    return;
  }
  const bool pg = kind == test::DbKind::PostgreSQL;
  const std::string table = test::uniqueDbName("scanbench");
  const std::string n = std::to_string(rows);
  conn->Exec("CREATE TABLE " + table +
             " (codigo char(10), nome char(40), valor numeric(12,2), data date,"
             " sr_deleted char(1) NOT NULL DEFAULT ' ', sr_recno numeric(15,0) NOT NULL UNIQUE)");
  // Row 5001, for example, gets codigo 'K1' (5001 % 5000), valor 116 (5001 % 977) and a date 501
  // days after 2020-01-01. Record numbers run from 1 to rows without gaps.
  conn->Exec("INSERT INTO " + table + " (codigo, nome, valor, data, sr_recno) SELECT " +
             (pg ? "'K' || (g % 5000), 'customer name ' || g, g % 977, DATE '2020-01-01' + (g % 900), g FROM "
                   "generate_series(1, " +
                       n + ") g"
                 : "CONCAT('K', seq % 5000), CONCAT('customer name ', seq), seq % 977, "
                   "DATE '2020-01-01' + INTERVAL (seq % 900) DAY, seq FROM seq_1_to_" +
                       n));
  // streamedRate reads through a session of its own, which sees the rows only once they are
  // committed.
  conn->Commit();

  const sql::Fields fields = *conn->GetStruct(sql::SR_DBQUALIFY(table, conn->nSystemID));
  std::vector<double> areaRate, plainRate;
  long statements = 0, seen = 0;
  // Each round opens a new work area, and the inner block destroys it before the plain SELECT is
  // timed.
  for (int round = 0; round < 5; ++round) {
    {
      sqlarea::SR_WORKAREA wa;
      sqlarea::test::openPlainTable(wa, *conn, table, rows);
      conn->statements = 0;
      const auto start = Clock::now();
      wa.sqlGoTop();
      seen = 0;
      while (!wa.position.INFO_EOF()) {
        ++seen;
        sqlarea::skipRaw(wa, 1, false);
      }
      const double s = seconds(start);
      areaRate.push_back(static_cast<double>(seen) / s);
      // Overwritten each round, so the report shows the last round's count, while the rates are
      // medians.
      statements = conn->statements;
    }
    plainRate.push_back(streamedRate(kind, *server, table, fields));
  }
  // A ratio of 0.50 means the work area reads at half the speed of the plain SELECT.
  const double a = median(areaRate), p = median(plainRate);
  std::printf("%-10s rows %ld  work area %.0f rows/s, %ld statements  |  one SELECT %.0f rows/s  |  ratio %.2f\n", name,
              seen, a, statements, p, a / p);
  conn->Exec("DROP TABLE " + table, false);
  conn->Commit();
  conn->End();
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 200000;
  run<sql::SR_PGS>(test::DbKind::PostgreSQL, "PostgreSQL", rows);
  run<sql::SR_MYSQL>(test::DbKind::MariaDB, "MariaDB", rows);
  return 0;
}
