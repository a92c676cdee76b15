// A database of its own for each test that connects.
//
// Tests run in parallel processes (ctest -j) against the same two servers.
// Anything that sets a database up, as adding a connection does with the
// layer's catalogue tables, would race with the other tests if they shared
// one database, so every such test makes a fresh one and drops it again:
//
//   TEST(Startup, Connects) {
//     VOREL_REQUIRE_OWN_PG(pg);         // pg: DbServer whose `database` is new
//     connect(pg.host, pg.port, pg.user, pg.password, pg.database);
//   }
//
//   struct F : ::testing::Test {
//     vorel::test::TempDatabase db_;
//     void SetUp() override { VOREL_REQUIRE_OWN_DB(db_, vorel::test::DbKind::MariaDB); }
//   };
//
// The names are short (at most 18 characters), so that they fit the 20
// columns vorel.ini keeps for a database name, and all begin "vt_" followed by
// the creating process's id: databases left behind by a process that has
// ended (a crashed or killed test) are dropped by the next test that creates
// one. Nothing else on the server is ever dropped.
#pragma once

#include <string>
#include <vector>

#include "tests/support/db_settings.hpp"

namespace vorel::test {

// Runs one statement on the server as the test user, in `server.database`,
// with the client library itself (outside every layer under test). False with
// the server's message in `why` when the login or the statement fails.
bool adminStatement(DbKind kind, const DbServer& server, const std::string& sql, std::string& why);
// The same for a query: the first column of each row, NULL as empty text.
bool adminQuery(DbKind kind, const DbServer& server, const std::string& sql, std::vector<std::string>& column,
                std::string& why);
// Runs the statements in order in one session (so session settings made by
// the first ones hold for the rest) and gives the rows of the last one, each
// as its columns joined by "|", NULL as "<null>".
bool adminRows(DbKind kind, const DbServer& server, const std::vector<std::string>& statements,
               std::vector<std::string>& rows, std::string& why);

// A name for a database of this process: "vt_", the process id and a
// per-process salt and counter, lower-case letters, digits and "_" only.
std::string tempDbName();

// Whether `name` has the form tempDbName() makes; the process id it holds in `pid`.
bool isTempDbName(const std::string& name, long& pid);

// Drops every database of the form tempDbName() makes whose process has
// ended. Returns how many were dropped; -1 (with `why`) when the server could
// not be asked.
int dropLeftoverDatabases(DbKind kind, const DbServer& server, std::string& why);

// Owns one database: created by create(), dropped by the destructor (also
// when sessions on it are still open, e.g. of a program that was killed).
class TempDatabase {
 public:
  TempDatabase() = default;
  ~TempDatabase() { drop(); }
  TempDatabase(TempDatabase&& other) noexcept { *this = std::move(other); }
  TempDatabase& operator=(TempDatabase&& other) noexcept;
  TempDatabase(const TempDatabase&) = delete;
  TempDatabase& operator=(const TempDatabase&) = delete;

  // Creates a new empty database on `admin` (its `database` is where the
  // statements are sent from); `options` follow the name in the CREATE
  // DATABASE. False with the reason in `why`.
  bool create(DbKind kind, const DbServer& admin, std::string& why, const std::string& options = {});
  // Drops the database now; nothing when there is none.
  void drop();

  explicit operator bool() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  DbKind kind() const { return kind_; }
  // The server's settings with `database` set to this database.
  const DbServer& server() const { return server_; }
  // The settings to log in with for administration (the original database).
  const DbServer& admin() const { return admin_; }

 private:
  DbKind kind_ = DbKind::PostgreSQL;
  DbServer admin_;
  DbServer server_;
  std::string name_;
};

}  // namespace vorel::test

// Requires the server (failing under CI, else skipping, as VOREL_REQUIRE_DB)
// and creates `target` (a TempDatabase) on it; a database that cannot be
// created fails the test.
#define VOREL_REQUIRE_OWN_DB(target, kind)                                                 \
  do {                                                                                     \
    ::vorel::test::DbServer vorelAdmin_;                                                   \
    VOREL_REQUIRE_DB(vorelAdmin_, (kind));                                                 \
    std::string vorelCreateWhy_;                                                           \
    ASSERT_TRUE((target).create((kind), vorelAdmin_, vorelCreateWhy_)) << vorelCreateWhy_; \
  } while (false)

// Declares `var` (a const DbServer&) naming a fresh database on the server;
// the database lives until the end of the enclosing scope.
#define VOREL_REQUIRE_OWN_PG(var)                                    \
  ::vorel::test::TempDatabase var##Db_;                              \
  VOREL_REQUIRE_OWN_DB(var##Db_, ::vorel::test::DbKind::PostgreSQL); \
  const ::vorel::test::DbServer& var = var##Db_.server()

#define VOREL_REQUIRE_OWN_MY(var)                                 \
  ::vorel::test::TempDatabase var##Db_;                           \
  VOREL_REQUIRE_OWN_DB(var##Db_, ::vorel::test::DbKind::MariaDB); \
  const ::vorel::test::DbServer& var = var##Db_.server()
