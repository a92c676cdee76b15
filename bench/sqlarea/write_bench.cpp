// Record writing through the table engine on each server, against the
// client library doing the same work one statement and one commit each.
//   - appends: a shared area, each record in the export run's bracket
//     (begin, append, every field, commit of all areas, commit, end);
//     the client: INSERT, COMMIT;
//   - updates of held rows: after one unlock, a walk from the top that
//     reaches each row through the ring (skip), changes one field of the
//     current record and commits it; the client: UPDATE, COMMIT;
//   - updates of random rows: a go-to of a record anywhere in the table,
//     one field changed, committed; the client: the SELECT of the row,
//     UPDATE, COMMIT.
// Prints rows per second (median of the runs, five unless told), the statements sent per
// record (the connection's own commits included, counted on a traced pass
// of its own so the trace does not slow the timed runs) and the ratios.
// Needs the servers of scripts/dbservers.
//
//   bench_sqlarea_write [rows] [runs]
#include <libpq-fe.h>
#include <mysql.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/sqlarea/bench_support.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mysql/mys_session.hpp"
#include "source/sql/pgsql/pgs_session.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/transactions.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/table_drivers.hpp"

namespace {

using namespace vorel;
using bench::Clock;
using bench::median;
using bench::seconds;
using platform::Value;

// The row values of record n, the same for the engine and the client.
std::string code(long n) { return "K" + std::to_string(n % 5000); }
std::string name(long n) { return "customer name " + std::to_string(n); }
double amount(long n) { return static_cast<double>(n % 977) + 0.25; }
platform::Date day(long n) { return platform::makeDate(2020, 1, 1 + static_cast<int>(n % 28)); }
std::string dayText(long n) {
  const std::string d = std::to_string(1 + n % 28);
  return "2020-01-" + std::string(d.size() < 2 ? "0" : "") + d;
}

struct Rates {
  double appends = 0;
  double held = 0;
  double random = 0;
};

// The records the random walk goes to, the same for the engine and the
// client: a fixed sequence spread over the whole table.
std::vector<long> randomRecords(long rows) {
  std::vector<long> out;
  unsigned long x = 12345;
  for (long n = 1; n <= rows; ++n) {
    x = x * 6364136223846793005UL + 1442695040888963407UL;
    out.push_back(1 + static_cast<long>((x >> 33) % static_cast<unsigned long>(rows)));
  }
  return out;
}

// The value the random walk's n-th step writes: never the one the row holds.
double randomValue(long n) { return 2000 + static_cast<double>(n) * 0.25; }

// What the table must hold after the three phases.
double expectedSum(long rows) {
  std::vector<double> valor(static_cast<std::size_t>(rows) + 1);
  for (long n = 1; n <= rows; ++n) valor[static_cast<std::size_t>(n)] = amount(n) + 1;
  const std::vector<long> walk = randomRecords(rows);
  for (long n = 1; n <= rows; ++n)
    valor[static_cast<std::size_t>(walk[static_cast<std::size_t>(n - 1)])] = randomValue(n);
  double sum = 0;
  for (long n = 1; n <= rows; ++n) sum += valor[static_cast<std::size_t>(n)];
  return sum;
}

// The table as creation lays it out: the database numbers the rows.
void makeTable(sql::SR_CONNECTION& c, bool pg, const std::string& table) {
  const std::string columns =
      "codigo CHAR(10) NULL, nome CHAR(40) NULL, valor NUMERIC(12,2) NULL, data DATE NULL, sr_deleted CHAR(1) NOT "
      "NULL DEFAULT ' '";
  c.Exec("DROP TABLE IF EXISTS " + table, false);
  if (pg) {
    c.Exec("DROP SEQUENCE IF EXISTS " + table + "_sq", false);
    c.Exec("CREATE SEQUENCE " + table + "_sq START 1", true);
    c.Exec("CREATE TABLE " + table + " (" + columns + ", sr_recno NUMERIC(15,0) DEFAULT (nextval('" + table +
               "_sq')) NOT NULL UNIQUE)",
           true);
  } else {
    c.Exec("CREATE TABLE " + table + " (" + columns + ", sr_recno BIGINT NOT NULL UNIQUE AUTO_INCREMENT)", true);
  }
  c.Commit();
}

// One record in the export run's bracket.
void appendOne(long n) {
  sql::SR_BEGINTRANSACTION();
  platform::dbAppend();
  platform::FieldPut(1, Value(code(n)));
  platform::FieldPut(2, Value(name(n)));
  platform::FieldPut(3, Value(amount(n)));
  platform::FieldPut(4, Value(day(n)));
  platform::dbCommitAll();
  sql::SR_COMMITTRANSACTION();
  sql::SR_ENDTRANSACTION();
}

// One field of the current record (record n of the walk) changed and
// written, then on to the next row.
void updateHeld(long n) {
  platform::FieldPut(3, Value(amount(n) + 1));
  platform::dbCommit();
  platform::dbSkip(1);
}

// The n-th step of the random walk: record `record` changed and written.
void updateRandom(long n, long record) {
  platform::dbGoto(record);
  platform::FieldPut(3, Value(randomValue(n)));
  platform::dbCommit();
}

// Every record written and changed, none lost.
void checkTable(sql::SR_CONNECTION& c, const std::string& table, long rows, const char* who) {
  Value counted = Value::array();
  c.Exec("SELECT COUNT(*), SUM(valor) FROM " + table, true, true, &counted);
  c.Commit();
  const Value& row = counted.at(1);
  if (row.at(1).numberOr(0) != static_cast<double>(rows) || std::abs(row.at(2).numberOr(0) - expectedSum(rows)) > 0.5)
    std::printf("  %s: the table does not hold what was written: %.0f rows\n", who, row.at(1).numberOr(0));
}

// The engine's appends and updates of `rows` records on a fresh table.
Rates engineRun(sql::SR_CONNECTION& c, bool pg, const std::string& table, long rows) {
  makeTable(c, pg, table);
  Rates r;
  if (!platform::dbUseArea(true, "SQLAREA", table, "W", true)) return r;
  auto start = Clock::now();
  for (long n = 1; n <= rows; ++n) appendOne(n);
  r.appends = static_cast<double>(rows) / seconds(start);
  platform::dbUnlock();
  start = Clock::now();
  platform::dbGoTop();
  for (long n = 1; n <= rows; ++n) updateHeld(n);
  r.held = static_cast<double>(rows) / seconds(start);
  const std::vector<long> walk = randomRecords(rows);
  start = Clock::now();
  for (long n = 1; n <= rows; ++n) updateRandom(n, walk[static_cast<std::size_t>(n - 1)]);
  r.random = static_cast<double>(rows) / seconds(start);
  platform::dbCloseArea();
  checkTable(c, table, rows, "work area");
  return r;
}

// Statements per record of each phase, from a traced pass.
struct PerRecord {
  double appends = 0;
  double held = 0;
  double random = 0;
  std::vector<std::string> oneAppend;  // what the second record sent
  std::vector<std::string> oneHeld;
  std::vector<std::string> oneRandom;
};

// The statements of the trace, one a line. Every commit is traced as
// "COMMIT" before the driver sends its own; PostgreSQL's is a statement
// of its own ("COMMIT;BEGIN") traced again, so that pair counts once.
std::vector<std::string> traced(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (line.empty()) continue;
    if (line == "COMMIT;BEGIN" && !out.empty() && out.back() == "COMMIT") out.pop_back();
    out.push_back(line);
  }
  return out;
}

long traceLines(const std::string& file) { return static_cast<long>(traced(file).size()); }

// The lines [from, to) of the trace, each cut to a readable width.
std::vector<std::string> slice(const std::string& file, long from, long to) {
  const std::vector<std::string> all = traced(file);
  std::vector<std::string> out;
  for (long i = from; i < to && i < static_cast<long>(all.size()); ++i)
    out.push_back(all[static_cast<std::size_t>(i)].substr(0, 110));
  return out;
}

PerRecord countedRun(sql::SR_CONNECTION& c, bool pg, const std::string& table, long rows) {
  makeTable(c, pg, table);
  const std::string file = (std::filesystem::temp_directory_path() / (table + ".trace")).string();
  std::filesystem::remove(file);
  std::vector<sql::SR_CONNECTION*> connections{&c};
  if (c.oSqlTransact) connections.push_back(c.oSqlTransact.get());
  for (sql::SR_CONNECTION* s : connections) {
    s->cLowLevLogFile = file;
    s->opts.lLogDateTime = false;
    s->opts.lComments = false;
  }
  PerRecord out;
  if (!platform::dbUseArea(true, "SQLAREA", table, "W", true)) return out;
  for (sql::SR_CONNECTION* s : connections) s->opts.lLowLevSqlDbg = true;
  long marks[3] = {0, 0, 0};
  for (long n = 1; n <= rows; ++n) {
    if (n <= 3) marks[n - 1] = traceLines(file);
    appendOne(n);
  }
  out.oneAppend = slice(file, marks[1], marks[2]);
  const long appended = traceLines(file);
  platform::dbUnlock();
  const long unlocked = traceLines(file);
  platform::dbGoTop();
  for (long n = 1; n <= rows; ++n) {
    if (n <= 3) marks[n - 1] = traceLines(file);
    updateHeld(n);
  }
  out.oneHeld = slice(file, marks[1], marks[2]);
  const long held = traceLines(file);
  const std::vector<long> walk = randomRecords(rows);
  for (long n = 1; n <= rows; ++n) {
    if (n <= 3) marks[n - 1] = traceLines(file);
    updateRandom(n, walk[static_cast<std::size_t>(n - 1)]);
  }
  out.oneRandom = slice(file, marks[1], marks[2]);
  const long random = traceLines(file);
  for (sql::SR_CONNECTION* s : connections) s->opts.lLowLevSqlDbg = false;
  platform::dbCloseArea();
  std::filesystem::remove(file);
  out.appends = static_cast<double>(appended) / static_cast<double>(rows);
  out.held = static_cast<double>(held - unlocked) / static_cast<double>(rows);
  out.random = static_cast<double>(random - held) / static_cast<double>(rows);
  return out;
}

std::string insertText(const std::string& table, long n) {
  return "INSERT INTO " + table + " (codigo, nome, valor, data, sr_deleted) VALUES ('" + code(n) + "', '" + name(n) +
         "', " + std::to_string(amount(n)) + ", '" + dayText(n) + "', ' ')";
}
std::string updateText(const std::string& table, long record, double value) {
  return "UPDATE " + table + " SET valor = " + std::to_string(value) + " WHERE sr_recno = " + std::to_string(record);
}
std::string selectText(const std::string& table, long record) {
  return "SELECT * FROM " + table + " WHERE sr_recno = " + std::to_string(record);
}

// The client library alone: each row one INSERT (then one UPDATE, then the
// SELECT of a random row and its UPDATE) and one commit, in a session that
// is always inside a transaction as the connection's is. The rows a SELECT
// answers are read value by value.
Rates directRun(sql::SR_CONNECTION& c, bool pg, const test::DbServer& server, const std::string& table, long rows) {
  makeTable(c, pg, table);
  Rates r;
  const auto timed = [rows](const std::function<void(long)>& each) {
    const auto start = Clock::now();
    for (long n = 1; n <= rows; ++n) each(n);
    return static_cast<double>(rows) / seconds(start);
  };
  const std::vector<long> walk = randomRecords(rows);
  const auto record = [&walk](long n) { return walk[static_cast<std::size_t>(n - 1)]; };
  std::size_t bytesRead = 0;  // keeps the reads of the values from being dropped
  if (pg) {
    sql::PgsSessionPtr s = bench::directPgSession(server);
    PGconn* p = s->connection.get();
    const auto run = [p](const std::string& text) { PQclear(PQexec(p, text.c_str())); };
    run("BEGIN");
    const auto twice = [&](const std::string& text) {
      run(text);
      run("COMMIT;BEGIN");
    };
    const auto read = [&](const std::string& text) {
      PGresult* res = PQexec(p, text.c_str());
      for (int row = 0; row < PQntuples(res); ++row)
        for (int col = 0; col < PQnfields(res); ++col) bytesRead += std::strlen(PQgetvalue(res, row, col));
      PQclear(res);
    };
    r.appends = timed([&](long n) { twice(insertText(table, n)); });
    r.held = timed([&](long n) { twice(updateText(table, n, amount(n) + 1)); });
    r.random = timed([&](long n) {
      read(selectText(table, record(n)));
      twice(updateText(table, record(n), randomValue(n)));
    });
    run("COMMIT");
    sql::PGSFINISH(s);
  } else {
    sql::MysSessionPtr s = sql::MYSCONNECT(server.host, server.user, server.password, server.database,
                                           Value(server.port), Value(), Value(5), Value(false));
    MYSQL* m = s->client.get();
    const auto run = [m](const std::string& text) {
      mysql_real_query(m, text.data(), text.size());
      if (MYSQL_RES* res = mysql_store_result(m)) mysql_free_result(res);
    };
    const auto read = [&](const std::string& text) {
      mysql_real_query(m, text.data(), text.size());
      MYSQL_RES* res = mysql_store_result(m);
      if (!res) return;
      const unsigned columns = mysql_num_fields(res);
      while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lengths = mysql_fetch_lengths(res);
        for (unsigned col = 0; col < columns; ++col) bytesRead += row[col] ? lengths[col] : 0;
      }
      mysql_free_result(res);
    };
    mysql_autocommit(m, 0);
    const auto twice = [&](const std::string& text) {
      run(text);
      mysql_commit(m);
    };
    r.appends = timed([&](long n) { twice(insertText(table, n)); });
    r.held = timed([&](long n) { twice(updateText(table, n, amount(n) + 1)); });
    r.random = timed([&](long n) {
      read(selectText(table, record(n)));
      twice(updateText(table, record(n), randomValue(n)));
    });
    sql::MYSFINISH(s);
  }
  if (bytesRead == 0) std::printf("  client: the SELECTs answered nothing\n");
  checkTable(c, table, rows, "client");
  return r;
}

void run(test::DbKind kind, const char* label, long rows, int rounds) {
  const auto server = bench::benchServer(kind, label);
  if (!server) return;
  const bool pg = kind == test::DbKind::PostgreSQL;
  sql::SR_CONNECTION* connection = bench::benchConnection(kind, label, *server, false);
  if (!connection) return;
  sql::SR_CONNECTION& c = *connection;
  c.opts.lComments = false;
  const std::string table = test::uniqueDbName("writebench");

  const PerRecord per = countedRun(c, pg, table, std::min(rows, 1000L));
  std::vector<Rates> engine, direct;
  for (int round = 0; round < rounds; ++round) {
    engine.push_back(engineRun(c, pg, table, rows));
    direct.push_back(directRun(c, pg, *server, table, rows));
  }
  const auto med = [](const std::vector<Rates>& runs, double Rates::*rate) {
    std::vector<double> v;
    for (const Rates& r : runs) v.push_back(r.*rate);
    return median(v);
  };
  std::printf("%-10s rows %ld, median of %d runs\n", label, rows, rounds);
  const struct {
    const char* name;
    double Rates::*rate;
    double statements;
    int clientStatements;
  } lines[] = {{"appends          ", &Rates::appends, per.appends, 2},
               {"updates held rows", &Rates::held, per.held, 2},
               {"updates random   ", &Rates::random, per.random, 3}};
  for (const auto& l : lines) {
    const double e = med(engine, l.rate), d = med(direct, l.rate);
    std::printf(
        "  %s  work area %8.0f rows/s, %.2f statements/record  |  client %8.0f rows/s, %d statements  |  "
        "ratio %.2f\n",
        l.name, e, l.statements, d, l.clientStatements, d > 0 ? e / d : 0.0);
  }
  for (const auto& [what, sent] : {std::pair{"append", &per.oneAppend}, std::pair{"update of a held row", &per.oneHeld},
                                   std::pair{"update of a random row", &per.oneRandom}}) {
    std::printf("  one %s sends:\n", what);
    for (const std::string& l : *sent) std::printf("    %s\n", l.c_str());
  }
  c.Exec("DROP TABLE IF EXISTS " + table, false);
  if (pg) c.Exec("DROP SEQUENCE IF EXISTS " + table + "_sq", false);
  c.Commit();
  sql::SR_END();
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 50000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  test::registerTableDrivers();
  run(test::DbKind::PostgreSQL, "PostgreSQL", rows, rounds);
  run(test::DbKind::MariaDB, "MariaDB", rows, rounds);
  return 0;
}
