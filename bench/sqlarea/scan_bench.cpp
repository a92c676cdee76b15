// A forward scan of a 200,000-row table through the work area on each server,
// against one SELECT of the same rows in record-number order read through
// the same connection class (same client library, same row conversion).
// Prints rows per second (median of five runs), the statements the scan
// sent, and the ratio. Needs the servers of scripts/dbservers.
//
//   bench_sqlarea_scan [rows]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "source/sql/mysql/sr_mysql.hpp"
#include "source/sql/pgsql/sr_pgs.hpp"
#include "source/sqlarea/cache_walk.hpp"
#include "tests/source/sqlarea_cache_db/manual_open.hpp"
#include "tests/support/db_settings.hpp"

namespace {

using namespace vorel;
using Clock = std::chrono::steady_clock;

template <class Base>
class Counting : public Base {
 public:
  long statements = 0;
  int ExecuteRaw(const std::string& command) override {
    ++statements;
    return Base::ExecuteRaw(command);
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class Connection>
void run(test::DbKind kind, const char* name, long rows) {
  std::string why;
  auto server = test::reachableDbServer(kind, why);
  if (!server) {
    std::printf("%-10s skipped: %s\n", name, why.c_str());
    return;
  }
  auto conn = std::make_shared<Counting<Connection>>();
  sql::ConnectArgs args;
  args.cConnect = "HST=" + server->host + ";PRT=" + std::to_string(server->port) + ";DTB=" + server->database +
                  ";UID=" + server->user + ";PWD=" + server->password;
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
  conn->Exec("INSERT INTO " + table + " (codigo, nome, valor, data, sr_recno) SELECT " +
             (pg ? "'K' || (g % 5000), 'customer name ' || g, g % 977, DATE '2020-01-01' + (g % 900), g FROM "
                   "generate_series(1, " + n + ") g"
                 : "CONCAT('K', seq % 5000), CONCAT('customer name ', seq), seq % 977, "
                   "DATE '2020-01-01' + INTERVAL (seq % 900) DAY, seq FROM seq_1_to_" + n));
  conn->Commit();

  std::vector<double> areaRate, plainRate;
  long statements = 0, seen = 0;
  for (int round = 0; round < 5; ++round) {
    {
      sqlarea::SR_WORKAREA wa;
      sqlarea::test::openPlainTable(wa, *conn, table, rows);
      conn->statements = 0;
      const auto start = Clock::now();
      wa.sqlGoTop();
      sqlarea::EnginePosition pos;
      seen = 0;
      while (!wa.aInfo.INFO_EOF) {
        ++seen;
        sqlarea::skipRaw(wa, 1, pos, false);
      }
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      areaRate.push_back(static_cast<double>(seen) / s);
      statements = conn->statements;
    }
    {
      sql::Fields fields = *conn->GetStruct(sql::SR_DBQUALIFY(table, conn->nSystemID));
      const auto start = Clock::now();
      conn->Execute("SELECT A.* FROM " + sql::SR_DBQUALIFY(table, conn->nSystemID) + " A ORDER BY A.sr_recno");
      long count = 0;
      auto line = std::make_shared<platform::ArrayData>();
      while (conn->Fetch() == sql::rc::Ok) {
        line = conn->Getline(fields, true, line);
        ++count;
      }
      conn->FreeStatement();
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      plainRate.push_back(static_cast<double>(count) / s);
    }
  }
  const double a = median(areaRate), p = median(plainRate);
  std::printf("%-10s rows %ld  work area %.0f rows/s, %ld statements  |  one SELECT %.0f rows/s  |  ratio %.2f\n",
              name, seen, a, statements, p, a / p);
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
