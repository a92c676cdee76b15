/*
 * Creates and drops throwaway databases on PostgreSQL and MySQL and runs administrative SQL for
 * the tests. TempDatabase::create() first sweeps, once per process and server kind, the databases
 * whose creating process has ended, then makes one under a new name that carries its own process
 * id. The sweep reads that id back out of the name, and dropOwnDatabase() refuses a name that does
 * not parse, so the functions that write and check names must agree. Failures come back as a
 * result value with a text in `why`.
 */
#include "tests/support/temp_database.hpp"

#include <libpq-fe.h>
#include <mysql.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

#include "tests/support/server_login.hpp"

namespace vorel::test {
namespace {

// The LIKE patterns in dropLeftoverDatabases() spell out their own 'vt%', so another prefix must
// be changed there too.
constexpr const char* kPrefix = "vt_";
// tempDbName() pads the salt to this width, and isTempDbName() asks for more characters than this
// after the separator.
constexpr std::size_t kSaltDigits = 4;

// Lower case only, since the names go unquoted to PostgreSQL, which folds them to lower case.
const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Puts the lowest digit down first and inserts the others before it: 1295 gives "zz", and 35 with
// width 4 gives "000z". The loop runs at least once, so 0 gives "0".
std::string base36(unsigned long n, std::size_t width = 0) {
  std::string s;
  do {
    s.insert(s.begin(), kDigits[n % 36]);
    n /= 36;
  } while (n != 0);
  while (s.size() < width) s.insert(s.begin(), '0');
  return s;
}

bool isBase36(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

PgConn pgLogin(const DbServer& s, std::string& why) {
  PgConn c = pgConnect(s);
  // libpq returns an object for a failed login too, so the status decides; callers then only test
  // for null.
  if (PQstatus(c.get()) != CONNECTION_OK) {
    why = PQerrorMessage(c.get());
    return nullptr;
  }
  // "does not exist, skipping" and the like are no news to a test log.
  PQsetNoticeProcessor(
      c.get(), [](void*, const char*) {}, nullptr);
  return c;
}

// The first column of every row of a query; false with the message in `why`.
bool pgColumn(PGconn* c, const std::string& sql, std::vector<std::string>& out, std::string& why) {
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  if (ok) {
    for (int i = 0; i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0));
  } else {
    why = PQerrorMessage(c);
  }
  PQclear(r);
  return ok;
}

// Appends to `out` as pgColumn() does, with nulls as empty text. Unlike myRows(), it returns false
// for a statement without a result set.
bool myColumn(MYSQL* m, const std::string& sql, std::vector<std::string>& out, std::string& why) {
  if (mysql_query(m, sql.c_str()) != 0) {
    why = mysql_error(m);
    return false;
  }
  MYSQL_RES* res = mysql_store_result(m);
  if (!res) {
    why = mysql_error(m);
    return false;
  }
  while (MYSQL_ROW row = mysql_fetch_row(res)) out.emplace_back(row[0] ? row[0] : "");
  mysql_free_result(res);
  return true;
}

// Joins the fields of a row with '|', so 1 and null read "1|<null>". `out` is replaced, not
// extended, and statements without rows succeed with it empty.
bool pgRows(PGconn* c, const std::string& sql, std::vector<std::string>& out, std::string& why) {
  PGresult* r = PQexec(c, sql.c_str());
  const ExecStatusType st = PQresultStatus(r);
  const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
  if (!ok) why = PQerrorMessage(c);
  out.clear();
  for (int i = 0; ok && i < PQntuples(r); ++i) {
    std::string row;
    for (int j = 0; j < PQnfields(r); ++j) {
      if (j) row += '|';
      row += PQgetisnull(r, i, j) ? "<null>" : PQgetvalue(r, i, j);
    }
    out.push_back(std::move(row));
  }
  PQclear(r);
  return ok;
}

bool myRows(MYSQL* m, const std::string& sql, std::vector<std::string>& out, std::string& why) {
  if (mysql_query(m, sql.c_str()) != 0) {
    why = mysql_error(m);
    return false;
  }
  out.clear();
  MYSQL_RES* res = mysql_store_result(m);
  if (!res) {
    if (mysql_field_count(m) == 0) return true;  // a statement without rows
    why = mysql_error(m);
    return false;
  }
  const unsigned n = mysql_num_fields(res);
  while (MYSQL_ROW row = mysql_fetch_row(res)) {
    // The lengths belong to the row just fetched, and keep fields with zero bytes whole.
    const unsigned long* lengths = mysql_fetch_lengths(res);
    std::string line;
    for (unsigned j = 0; j < n; ++j) {
      if (j) line += '|';
      line += row[j] ? std::string_view(row[j], lengths[j]) : std::string_view("<null>");
    }
    out.push_back(std::move(line));
  }
  mysql_free_result(res);
  return true;
}

bool pgCommand(PGconn* c, const std::string& sql, std::string& why) {
  std::vector<std::string> ignored;
  return pgRows(c, sql, ignored, why);
}

// A statement that returns rows must have them read before the next one.
bool myCommand(MYSQL* m, const std::string& sql, std::string& why) {
  std::vector<std::string> ignored;
  return myRows(m, sql, ignored, why);
}

// Drops a database of ours, ending the sessions still on it first: a killed
// program or an unclosed connection must not keep it alive. Only names of
// the form tempDbName() makes are accepted, so no other database can be hit
// and the name needs no quoting.
bool dropOwnDatabase(DbKind kind, const DbServer& admin, const std::string& name, std::string& why) {
  long pid = 0;
  if (!isTempDbName(name, pid)) {
    why = "not a test database name: " + name;
    return false;
  }
  if (kind == DbKind::PostgreSQL) {
    PgConn c = pgLogin(admin, why);
    // PostgreSQL refuses to drop a database in use; FORCE ends the other sessions. The admin login
    // must be on a different database, as the current one cannot be dropped.
    return c && pgCommand(c.get(), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", why);
  }
  MyConn m = myConnect(admin, why);
  if (!m) return false;
  std::string ignored;
  // A session that still holds a lock on one of its tables would make the
  // drop wait for it.
  myCommand(m.get(), "SET SESSION lock_wait_timeout = 60", ignored);
  std::vector<std::string> sessions;
  // Leaves out this connection, whose KILL would end it before the drop.
  myColumn(m.get(), "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '" + name + "' AND ID <> CONNECTION_ID()",
           sessions, ignored);
  // A session may have ended since the list was read, so a failed KILL is ignored and the drop
  // decides.
  for (const std::string& id : sessions) myCommand(m.get(), "KILL " + id, ignored);
  return myCommand(m.get(), "DROP DATABASE IF EXISTS " + name, why);
}

// Signal 0 only asks whether the process exists. Only ESRCH counts as ended: EPERM means it runs
// under another user. Zero is excluded because kill() would take it as the caller's process group.
bool processEnded(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Leftovers are looked for once per process and server.
void sweepOnce(DbKind kind, const DbServer& admin) {
  static std::mutex mutex;
  static bool swept[2] = {false, false};
  std::lock_guard<std::mutex> lock(mutex);
  bool& done = swept[kind == DbKind::PostgreSQL ? 0 : 1];
  if (done) return;
  // Set before the sweep, so a failed one is not repeated at each create().
  done = true;
  std::string why;
  dropLeftoverDatabases(kind, admin, why);
}

}  // namespace

// Each call has its own session, so a SET does not last into the next call; adminRows() runs
// several statements on one.
bool adminStatement(DbKind kind, const DbServer& server, const std::string& sql, std::string& why) {
  if (kind == DbKind::PostgreSQL) {
    PgConn c = pgLogin(server, why);
    return c && pgCommand(c.get(), sql, why);
  }
  MyConn m = myConnect(server, why);
  return m && myCommand(m.get(), sql, why);
}

bool adminQuery(DbKind kind, const DbServer& server, const std::string& sql, std::vector<std::string>& column,
                std::string& why) {
  if (kind == DbKind::PostgreSQL) {
    PgConn c = pgLogin(server, why);
    return c && pgColumn(c.get(), sql, column, why);
  }
  MyConn m = myConnect(server, why);
  return m && myColumn(m.get(), sql, column, why);
}

bool adminRows(DbKind kind, const DbServer& server, const std::vector<std::string>& statements,
               std::vector<std::string>& rows, std::string& why) {
  PgConn pg;
  MyConn my;
  if (kind == DbKind::PostgreSQL)
    pg = pgLogin(server, why);
  else
    my = myConnect(server, why);
  if (!pg && !my) return false;
  // Stops at the first failure, with the earlier statements already carried out. After success
  // `rows` holds the last statement's rows only.
  for (const std::string& sql : statements) {
    if (pg ? pgRows(pg.get(), sql, rows, why) : myRows(my.get(), sql, rows, why)) continue;
    why = sql + ": " + why;
    return false;
  }
  return true;
}

// Process id 1295, salt 35 and a counter at 2 give "vt_zz_000z2". The counter separates names
// within a process, the salt processes that get the same id.
std::string tempDbName() {
  static std::atomic<unsigned long> counter{0};
  static const unsigned long salt = std::random_device{}() % (36UL * 36 * 36 * 36);
  return kPrefix + base36(static_cast<unsigned long>(::getpid())) + "_" + base36(salt, kSaltDigits) +
         base36(counter.fetch_add(1));
}

bool isTempDbName(const std::string& name, long& pid) {
  const std::string prefix = kPrefix;
  if (name.size() > 30 || name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::size_t sep = name.find('_', prefix.size());
  if (sep == std::string::npos) return false;
  const std::string pidText = name.substr(prefix.size(), sep - prefix.size());
  const std::string rest = name.substr(sep + 1);
  // Six base-36 digits stay below 2176782336, which a 64-bit long holds. "vt_zz_000z" fails for
  // want of a counter digit; `pid` is written only on success.
  if (pidText.size() > 6 || !isBase36(pidText) || rest.size() <= kSaltDigits || !isBase36(rest)) return false;
  pid = std::stol(pidText, nullptr, 36);
  return true;
}

// Returns how many were dropped, or -1 when the names could not be read. A database that cannot be
// dropped is passed over.
int dropLeftoverDatabases(DbKind kind, const DbServer& server, std::string& why) {
  std::vector<std::string> names;
  // "_" is a wildcard of LIKE: the exact form is checked below.
  if (kind == DbKind::PostgreSQL) {
    PgConn c = pgLogin(server, why);
    if (!c || !pgColumn(c.get(), "SELECT datname FROM pg_database WHERE datname LIKE 'vt%'", names, why)) return -1;
  } else {
    MyConn m = myConnect(server, why);
    if (!m || !myColumn(m.get(), "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vt%'",
                        names, why))
      return -1;
  }
  int dropped = 0;
  for (const std::string& name : names) {
    long pid = 0;
    // Databases of running processes stay, this one's and those of test programs running
    // alongside.
    if (!isTempDbName(name, pid) || !processEnded(pid)) continue;
    std::string ignored;
    if (dropOwnDatabase(kind, server, name, ignored)) ++dropped;
  }
  return dropped;
}

TempDatabase& TempDatabase::operator=(TempDatabase&& other) noexcept {
  // Without this test, assigning an object to itself would drop its database.
  if (this != &other) {
    drop();
    kind_ = other.kind_;
    admin_ = std::move(other.admin_);
    server_ = std::move(other.server_);
    name_ = std::move(other.name_);
    // A moved-from string may keep its text, and a name left here would let `other` drop the
    // database too.
    other.name_.clear();
  }
  return *this;
}

// `options` follows the name directly, so it must begin with a blank when not empty.
bool TempDatabase::create(DbKind kind, const DbServer& admin, std::string& why, const std::string& options) {
  drop();
  sweepOnce(kind, admin);
  const std::string name = tempDbName();
  if (!adminStatement(kind, admin, "CREATE DATABASE " + name + options, why)) {
    why = "cannot create database " + name + ": " + why;
    return false;
  }
  // The fields change only after success, so drop() has no name to act on when creation failed.
  kind_ = kind;
  admin_ = admin;
  server_ = admin;
  server_.database = name;
  name_ = name;
  return true;
}

void TempDatabase::drop() {
  if (name_.empty()) return;
  std::string why;
  dropOwnDatabase(kind_, admin_, name_, why);
  // Forgotten even when the drop failed: a second call does nothing, and a later process's sweep
  // can still find the database by its name.
  name_.clear();
  server_.database.clear();
}

}  // namespace vorel::test
