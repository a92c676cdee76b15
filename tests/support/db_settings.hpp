// Connection settings of the throwaway database servers for `db` tests.
//
// `scripts/dbservers start` runs a PostgreSQL and a MariaDB server on
// 127.0.0.1 and writes their settings to a file of KEY=VALUE lines:
//   PG_HOST PG_PORT PG_USER PG_PASSWORD PG_DATABASE   (and PG_PID)
//   MY_HOST MY_PORT MY_USER MY_PASSWORD MY_DATABASE   (and MY_PID)
//   DB_DIR
// The file is found through env VOREL_DB_SETTINGS, else at
// <build dir>/dbservers.env, else at <source dir>/build/dbservers.env.
// Each test user logs in with its password over TCP and may create and drop
// databases; `database` is an empty database that the user owns.
//
// Use in a test (link vorel_test_support):
//
//   TEST(PgConnection, Connects) {
//     VOREL_REQUIRE_PG(server);       // declares vorel::test::DbServer server
//     connect(server.host, server.port, server.user, server.password, ...);
//   }
//
//   void SetUp() override { VOREL_REQUIRE_DB(server_, vorel::test::DbKind::MariaDB); }
//
// When the settings are missing or the server does not accept TCP connections,
// the test fails if env CI is set (CI must prove the servers are up) and is
// skipped otherwise. Tests run in parallel processes against the same servers:
// name the databases and tables a test creates with uniqueDbName().
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace vorel::test {

enum class DbKind { PostgreSQL, MariaDB };

// "PostgreSQL" or "MariaDB", as the messages spell the servers.
const char* kindName(DbKind kind);
// For INSTANTIATE_TEST_SUITE_P: each case is named after its server.
std::string paramName(const ::testing::TestParamInfo<DbKind>& info);

struct DbServer {
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
  std::string database;
};

struct DbSettings {
  DbServer pg;
  DbServer my;
  std::string dir;  // the servers' temporary folder
};

// Where the settings file is looked for (see above); the path is returned even
// when no file is there.
std::string dbSettingsPath();

// Reads a settings file. Returns nothing and says why in `why` when the file is
// missing or lacks a key or holds a bad port.
std::optional<DbSettings> loadDbSettings(const std::string& path, std::string& why);

// True when env CI is set to anything but "", "0" or "false".
bool ciMode();

// The settings of one server, provided it accepts a TCP connection now.
std::optional<DbServer> reachableDbServer(DbKind kind, std::string& why);

// A lower-case identifier unique across the processes of a test run, for
// databases and tables: <prefix>_<pid>_<random>_<counter>, the prefix
// lower-cased, plus at most 26 characters.
std::string uniqueDbName(std::string_view prefix);

}  // namespace vorel::test

// Assigns the server's settings to `target` (a DbServer), or fails (CI) or
// skips the current test. Usable in a test body and in SetUp().
#define VOREL_REQUIRE_DB(target, kind)                                             \
  do {                                                                             \
    std::string vorelWhy_;                                                         \
    if (auto vorelServer_ = ::vorel::test::reachableDbServer((kind), vorelWhy_)) { \
      (target) = *vorelServer_;                                                    \
    } else if (::vorel::test::ciMode()) {                                          \
      FAIL() << vorelWhy_;                                                         \
    } else {                                                                       \
      GTEST_SKIP() << vorelWhy_;                                                   \
    }                                                                              \
  } while (false)

#define VOREL_REQUIRE_PG(var)  \
  ::vorel::test::DbServer var; \
  VOREL_REQUIRE_DB(var, ::vorel::test::DbKind::PostgreSQL)

#define VOREL_REQUIRE_MY(var)  \
  ::vorel::test::DbServer var; \
  VOREL_REQUIRE_DB(var, ::vorel::test::DbKind::MariaDB)
