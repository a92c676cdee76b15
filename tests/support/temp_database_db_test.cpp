// Databases of their own for the tests: created, reachable, dropped also
// while sessions are still on them, and leftovers of ended processes swept.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mysql.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/support/temp_database.hpp"

namespace {

using vorel::test::DbKind;
using vorel::test::DbServer;
using vorel::test::TempDatabase;

// An open session on a database, left open on purpose.
struct Session {
  // At most one of the two handles is set, and the methods pick the client library by which one is
  // non-null.
  PGconn* pg = nullptr;
  MYSQL* my = nullptr;
  Session(DbKind kind, const DbServer& s) {
    if (kind == DbKind::PostgreSQL) {
      const std::string port = std::to_string(s.port);
      const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
      const char* values[] = {s.host.c_str(),     port.c_str(),       s.user.c_str(),
                              s.password.c_str(), s.database.c_str(), nullptr};
      // The arrays pair up by index and both end in nullptr; the final 0 makes libpq take the
      // database name literally, not as a connection string.
      pg = PQconnectdbParams(keys, values, 0);
    } else {
      my = mysql_init(nullptr);
      if (!mysql_real_connect(my, s.host.c_str(), s.user.c_str(), s.password.c_str(), s.database.c_str(),
                              static_cast<unsigned>(s.port), nullptr, 0)) {
        // The handle from mysql_init must be freed even when the login fails; nulling it tells
        // ok() and the destructor that there is no session.
        mysql_close(my);
        my = nullptr;
      }
    }
  }
  // libpq returns a connection object even for a failed login, so its status has to be asked,
  // while a failed MariaDB login leaves `my` null.
  bool ok() const { return pg ? PQstatus(pg) == CONNECTION_OK : my != nullptr; }
  // Runs a statement; false when it failed.
  bool run(const std::string& sql) {
    if (pg) {
      PGresult* r = PQexec(pg, sql.c_str());
      // A statement without rows ends in PGRES_COMMAND_OK, a SELECT in PGRES_TUPLES_OK.
      const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
      PQclear(r);
      return good;
    }
    if (mysql_query(my, sql.c_str()) != 0) return false;
    // A pending result set has to be fetched and freed, or the next statement on this session
    // fails as out of sync.
    if (MYSQL_RES* res = mysql_store_result(my)) mysql_free_result(res);
    return true;
  }
  ~Session() {
    if (pg) PQfinish(pg);
    if (my) mysql_close(my);
  }
};

// Asks the server's catalogue through a fresh session on the admin database, so it needs no login
// to `name` itself. A failed login or query also gives false.
bool exists(DbKind kind, const DbServer& admin, const std::string& name) {
  Session s(kind, admin);
  const std::string sql = kind == DbKind::PostgreSQL
                              ? "SELECT 1 FROM pg_database WHERE datname = '" + name + "'"
                              : "SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + name + "'";
  if (s.pg) {
    PGresult* r = PQexec(s.pg, sql.c_str());
    const bool found = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    PQclear(r);
    return found;
  }
  if (!s.my || mysql_query(s.my, sql.c_str()) != 0) return false;
  MYSQL_RES* res = mysql_store_result(s.my);
  const bool found = res && mysql_num_rows(res) == 1;
  if (res) mysql_free_result(res);
  return found;
}

// A process id that no process has now: a child that has been reaped.
long endedPid() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stdio buffers the child inherited from the test program.
  if (child == 0) ::_exit(0);
  // Until it is waited for, the ended child remains a zombie and its id still counts as in use.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Writes a non-negative id in the form isTempDbName() reads back, lowest digit first, each put in
// front: 4194304 gives "2hwcg". The do-while makes 0 come out as "0".
std::string base36(long n) {
  std::string s;
  do {
    s.insert(s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
    n /= 36;
  } while (n);
  return s;
}

class OwnDatabase : public ::testing::TestWithParam<DbKind> {};

TEST_P(OwnDatabase, IsNewReachableAndGoneAfterwardsEvenWithSessionsOpen) {
  std::string name;
  DbServer admin;
  {
    TempDatabase db;
    VOREL_REQUIRE_OWN_DB(db, GetParam());
    // Copied out of the block, because the last check needs both after `db` is gone.
    name = db.name();
    admin = db.admin();
    EXPECT_EQ(db.server().database, name);
    EXPECT_NE(admin.database, name);
    EXPECT_TRUE(exists(GetParam(), admin, name));

    TempDatabase second;
    std::string why;
    ASSERT_TRUE(second.create(GetParam(), admin, why)) << why;
    EXPECT_NE(second.name(), name);

    // A session that stays open on the database, in the middle of a
    // transaction that holds a table: the drop must not wait for it.
    Session open(GetParam(), db.server());
    ASSERT_TRUE(open.ok());
    ASSERT_TRUE(open.run("CREATE TABLE t (a INT)"));
    ASSERT_TRUE(open.run(GetParam() == DbKind::PostgreSQL ? "BEGIN" : "START TRANSACTION"));
    ASSERT_TRUE(open.run("SELECT * FROM t"));

    // The move must leave `second` empty, or two objects would own and drop the same database.
    TempDatabase moved = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_TRUE(exists(GetParam(), admin, moved.name()));
    const std::string movedName = moved.name();
    moved.drop();
    EXPECT_FALSE(exists(GetParam(), admin, movedName));
  }
  EXPECT_FALSE(exists(GetParam(), admin, name));
}

TEST_P(OwnDatabase, LeftoversOfEndedProcessesAreDroppedAndNothingElse) {
  DbServer admin;
  VOREL_REQUIRE_DB(admin, GetParam());
  const std::string dead = "vt_" + base36(endedPid()) + "_zzzz0";
  const std::string live = "vt_" + base36(::getpid()) + "_zzzz1";
  // Holds an ended process's id just as `dead` does, so only the prefix "vtx_" keeps it from being
  // swept.
  const std::string foreign = "vtx_" + base36(endedPid()) + "_zzzz2";
  std::string why;
  for (const auto& n : {dead, live, foreign}) {
    // Clears a namesake from an earlier run; the result is ignored, since the CREATE below is what
    // must succeed.
    vorel::test::adminStatement(GetParam(), admin, "DROP DATABASE IF EXISTS " + n, why);
    ASSERT_TRUE(vorel::test::adminStatement(GetParam(), admin, "CREATE DATABASE " + n, why)) << why;
  }
  // At least 1, not exactly 1: the sweep also takes leftovers of other ended tests.
  EXPECT_GE(vorel::test::dropLeftoverDatabases(GetParam(), admin, why), 1) << why;
  EXPECT_FALSE(exists(GetParam(), admin, dead));
  EXPECT_TRUE(exists(GetParam(), admin, live));
  EXPECT_TRUE(exists(GetParam(), admin, foreign));
  EXPECT_TRUE(exists(GetParam(), admin, admin.database));
  // The sweep spares these two, so they are dropped by hand.
  for (const auto& n : {live, foreign}) vorel::test::adminStatement(GetParam(), admin, "DROP DATABASE " + n, why);
}

INSTANTIATE_TEST_SUITE_P(Servers, OwnDatabase, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB),
                         vorel::test::paramName);

}  // namespace
