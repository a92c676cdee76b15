// What the SQL work-area benchmarks share: the clock, medians, and the
// driver's connection to a test server.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/pgsql/pgs_session.hpp"
#include "source/sql/registry.hpp"
#include "tests/support/db_settings.hpp"

namespace vorel::bench {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The connection text of the driver for a test server.
inline std::string connectText(const test::DbServer& server) {
  return "HST=" + server.host + ";PRT=" + std::to_string(server.port) + ";DTB=" + server.database +
         ";UID=" + server.user + ";PWD=" + server.password;
}

// The test server of `kind` when it answers; otherwise the line saying why
// this server's figures are skipped.
inline std::optional<test::DbServer> benchServer(test::DbKind kind, const char* label) {
  std::string why;
  auto server = test::reachableDbServer(kind, why);
  if (!server) std::printf("%-10s skipped: %s\n", label, why.c_str());
  return server;
}

// A connection of the driver to `server`, made the active one; null, with
// the skip line, when it cannot be made. `fullSetUp` makes the catalogue
// tables as the program's own connections do.
inline sql::SR_CONNECTION* benchConnection(test::DbKind kind, const char* label, const test::DbServer& server,
                                           bool fullSetUp) {
  sql::AddConnectionArgs a;
  a.nType = kind == test::DbKind::PostgreSQL ? 4 : 3;
  a.cConnect = connectText(server);
  a.lNoSetEnv = !fullSetUp;
  const int id = sql::SR_ADDCONNECTION(a);
  if (id <= 0) {
    std::printf("%-10s skipped: no connection\n", label);
    return nullptr;
  }
  sql::SR_SETACTIVECONNECTION(platform::Value(id));
  return sql::SR_GETCONNECTION(platform::Value(id));
}

// A libpq session of its own to `server`, for the figures of the client
// library alone.
inline sql::PgsSessionPtr directPgSession(const test::DbServer& server) {
  return sql::PGSCONNECT({{"host", server.host},
                          {"port", std::to_string(server.port)},
                          {"dbname", server.database},
                          {"user", server.user},
                          {"password", server.password}});
}

}  // namespace vorel::bench
