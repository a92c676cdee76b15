#pragma once
// Logins to the test servers with the client libraries themselves, outside
// every layer under test, each connection owned by its handle.

#include <libpq-fe.h>
#include <mysql.h>

#include <memory>
#include <string>

#include "tests/support/db_settings.hpp"

namespace vorel::test {

struct PgFinish {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConn = std::unique_ptr<PGconn, PgFinish>;

struct MyClose {
  void operator()(MYSQL* m) const { mysql_close(m); }
};
using MyConn = std::unique_ptr<MYSQL, MyClose>;

// The connection as libpq made it, also when the login failed (PQstatus and
// PQerrorMessage tell).
PgConn pgConnect(const DbServer& server);
// The connection, or nothing with the client's error text in `why`.
MyConn myConnect(const DbServer& server, std::string& why);

}  // namespace vorel::test
